"""Animations shared by every skeleton set.

A pose is a dict of channel -> value, all relative to the setup pose:
rotations in degrees added to the bone's setup rotation ("ua_f": front upper
arm), translations in standard-body units ("root_y"), scales as factors
("root_sx"). Positive rotation is counter-clockwise; the fighter faces +x, so
a negative "waist" leans forward and +90 on an upper arm points it forward.

Every animation the game plays is here, under the names the fighter code asks
for. "Hit" events sit on the contact frame of the attacks whose hits the
animator maps; no other animation carries one.
"""

import math

# Channel prefix -> bone.
BONES = {
    "root": "root", "hip": "hip", "waist": "waist", "chest": "chest", "head": "head", "hair": "hair",
    "ua_f": "upper_arm_f", "fa_f": "fore_arm_f", "hd_f": "hand_f", "ua_b": "upper_arm_b", "fa_b": "fore_arm_b",
    "hd_b": "hand_b", "th_f": "thigh_f", "sh_f": "shin_f", "ft_f": "foot_f", "th_b": "thigh_b", "sh_b": "shin_b",
    "ft_b": "foot_b", "cape": "cape", "scarf": "scarf", "tail": "tail",
}

# Curves (on a key: how it moves to the next key).
LINEAR = "linear"
STEP = "stepped"
EASE = [0.42, 0.0, 0.58, 1.0]       # breathing, settling
EASE_OUT = [0.15, 0.75, 0.35, 1.0]  # fast start, soft landing: strikes, recoveries
EASE_IN = [0.55, 0.0, 0.85, 0.35]   # slow start, fast end: wind-ups
SNAP = [0.05, 0.95, 0.2, 1.0]       # almost instant: hit reactions

# Channels that are translations or scales (all others rotate).
def _kind(ch):
    if ch.endswith("_x") or ch.endswith("_y"):
        return "t"
    if ch.endswith("_sx") or ch.endswith("_sy"):
        return "s"
    return "r"


def P(base=None, **kw):
    """A pose: `base` with some channels replaced."""
    out = dict(base or {})
    out.update(kw)
    return out


# ------------------------------------------------------------------ base poses

STAND = dict(ua_f=8, fa_f=14, ua_b=4, fa_b=10, th_f=3, th_b=-3, head=0, cape=2, tail=0)

STANCE = dict(
    hip_y=-1.0, waist=-5, chest=-3, head=7,
    ua_f=62, fa_f=100, hd_f=6, ua_b=42, fa_b=112, hd_b=4,
    th_f=26, sh_f=-36, ft_f=12, th_b=-14, sh_b=-24, ft_b=16,
    cape=-4, scarf=-6, tail=6,
)

# The breath in of the fighting stance.
STANCE_IN = P(STANCE, root_y=0.9, hip_y=-0.3, chest=-1, waist=-4, head=5, ua_f=58, fa_f=104, ua_b=39, fa_b=115,
              th_f=23, sh_f=-31, th_b=-12, sh_b=-20, cape=-8, scarf=-10, tail=12)

GUARD = P(STANCE, hip_y=-1.6, waist=-9, chest=-5, head=-6, ua_f=102, fa_f=72, ua_b=118, fa_b=62,
          th_f=44, sh_f=-72, ft_f=20, th_b=10, sh_b=-48)

CHARGE = P(STANCE, hip_y=-1.8, waist=4, chest=9, head=14, ua_f=-18, fa_f=16, hd_f=-8, ua_b=-24, fa_b=18, hd_b=-8,
           th_f=24, sh_f=-16, ft_f=6, th_b=-22, sh_b=-12, ft_b=10, cape=14, scarf=-18, tail=18)

FLY_FORWARD = P(STANCE, root=-38, waist=-4, chest=0, head=30, ua_f=-30, fa_f=18, ua_b=-38, fa_b=14,
                th_f=-8, sh_f=-28, ft_f=-20, th_b=-24, sh_b=-22, ft_b=-24, cape=-58, scarf=-40, tail=-30)

FLY_BACK = P(STANCE, root=18, waist=2, chest=4, head=-12, ua_f=74, fa_f=92, ua_b=64, fa_b=98,
             th_f=38, sh_f=-46, ft_f=18, th_b=18, sh_b=-34, cape=20, scarf=14, tail=20)

FLY_UP = P(STANCE, root=-4, waist=3, chest=4, head=14, ua_f=-22, fa_f=8, ua_b=-28, fa_b=6, th_f=2, sh_f=-8,
           ft_f=-30, th_b=-6, sh_b=-14, ft_b=-32, cape=-12, scarf=-24, tail=-12)

FLY_DOWN = P(STANCE, root=8, waist=-10, chest=-4, head=-6, ua_f=148, fa_f=24, ua_b=136, fa_b=30,
             th_f=44, sh_f=-64, ft_f=22, th_b=22, sh_b=-56, ft_b=18, cape=34, scarf=30, tail=34)

# The win: chest out, chin up, the front fist pumped high in front of the face, the back fist on the hip,
# feet planted wide; it reads in profile because the raised arm clears the head.
PROUD = P(STAND, root_y=1.0, waist=6, chest=10, head=14, ua_f=122, fa_f=66, hd_f=0, ua_b=-34, fa_b=104, hd_b=16,
          th_f=16, sh_f=-10, th_b=-16, sh_b=-4, cape=-10, scarf=-24, tail=-12)

# Lying on the back, head behind: the body centre sinks until the back touches
# the ground line ("lying_y" is worked out per body type).
LYING_Y = "lying_y"
LYING = dict(root=90, root_y=LYING_Y, root_x=0.0, waist=2, chest=0, head=-6, ua_f=12, fa_f=8, ua_b=6, fa_b=4,
             th_f=4, sh_f=-6, ft_f=-30, th_b=-2, sh_b=-4, ft_b=-30, cape=-80, scarf=-30, tail=-40)


def tremble(pose, t0, t1, step, amount, channels, curve=LINEAR, grow=0.0):
    """Keys that shake `channels` of `pose` back and forth from t0 to t1 (exclusive)."""
    keys = []
    n = int(round((t1 - t0) / step))
    for i in range(n):
        k = 1.0 + grow * i / max(1, n - 1)
        sign = 1 if i % 2 == 0 else -1
        shaken = dict(pose)
        for ch, a in channels.items():
            shaken[ch] = shaken.get(ch, 0.0) + sign * a * amount * k
        keys.append((round(t0 + i * step, 4), shaken, curve))
    return keys


def A(name, keys, loop=False, events=(), attachments=()):
    return dict(name=name, loop=loop, keys=keys, events=list(events), attachments=list(attachments))


def hands(t, left=None, right=None):
    """Attachment keys for the hands: "palm" or "fist"."""
    out = []
    if right:
        out.append((t, "hand_f", right))
    if left:
        out.append((t, "hand_b", left))
    return out


HAIR_SLOTS = ("hair", "hair_back", "headgear")


def prev_hair(t, variant):
    """Attachment keys switching the hair slots to `variant` (None: each slot's own attachment)."""
    return [(t, slot, variant or slot) for slot in HAIR_SLOTS]


def animations():
    anims = []

    # -------------------------------------------------------------- idles (loops: first key = last key)
    anims.append(A("idle_3_1", [(0.0, STANCE, EASE), (0.6, STANCE_IN, EASE), (1.2, STANCE, LINEAR)], loop=True))
    relaxed_in = P(STAND, root_y=0.6, chest=2, head=-2, ua_f=5, fa_f=18, ua_b=2, fa_b=13, cape=-2, tail=8)
    anims.append(A("idle_1_1", [(0.0, STAND, EASE), (0.7, relaxed_in, EASE), (1.4, STAND, LINEAR)], loop=True))
    folded = P(STAND, waist=2, chest=4, head=6, ua_f=38, fa_f=124, hd_f=10, ua_b=30, fa_b=118, th_f=8, sh_f=-10,
               th_b=-4, sh_b=-6)
    folded_in = P(folded, root_y=0.8, chest=5.5, head=4, ua_f=36, ua_b=28, cape=-4, tail=10)
    anims.append(A("idle_2_1", [(0.0, folded, EASE), (0.5, folded_in, EASE), (1.0, folded, LINEAR)], loop=True))

    # -------------------------------------------------------------- show-up, prepare, win
    crouch = P(STANCE, hip_y=-2.6, waist=-14, chest=-6, head=-12, ua_f=30, fa_f=120, ua_b=24, fa_b=124,
               th_f=40, sh_f=-62, th_b=4, sh_b=-48)
    pump = P(PROUD, root_y=2.6, chest=13, head=18, ua_f=146, fa_f=34, th_f=8, sh_f=-4, th_b=-10, sh_b=-2)
    anims.append(A("Tranform_2_2", [
        (0.0, STANCE, EASE_IN), (0.15, crouch, EASE_OUT), (0.32, pump, EASE),
        (0.5, PROUD, EASE), (0.75, P(PROUD, root_y=1.4, chest=11, head=15), EASE), (1.0, PROUD, LINEAR)]))
    tense = P(STAND, hip_y=-1.8, waist=-6, head=-8, ua_f=-12, fa_f=34, ua_b=-16, fa_b=30, th_f=14, sh_f=-24,
              th_b=-10, sh_b=-16)
    anims.append(A("Tranform_2_1", [(0.0, STAND, EASE_IN), (0.2, tense, EASE_OUT), (0.5, STANCE, LINEAR)]))

    # -------------------------------------------------------------- guard and counter
    anims.append(A("Block", [(0.0, STANCE, SNAP), (0.08, GUARD, EASE), (0.3, P(GUARD, root_x=-0.6), LINEAR)]))
    push_wind = P(STANCE, waist=9, chest=4, ua_f=-18, fa_f=104, ua_b=-14, fa_b=102, th_f=18)
    push = P(STANCE, root_x=1.5, waist=-16, chest=-6, head=6, ua_f=88, fa_f=2, hd_f=-10, ua_b=84, fa_b=6, hd_b=-10,
             th_f=34, sh_f=-30, th_b=-24, sh_b=-10, cape=-26, scarf=-24)
    anims.append(A("Push", [(0.0, STANCE, EASE_IN), (0.06, push_wind, SNAP), (0.14, push, EASE),
                            (0.38, P(push, root_x=1.1, waist=-14), EASE), (0.6, STANCE, LINEAR)],
                   attachments=hands(0.06, "palm", "palm") + hands(0.5, "fist", "fist")))
    lunge_guard = P(GUARD, root_x=-0.5, waist=-4)
    elbow = P(GUARD, root_x=2.0, waist=-22, chest=-8, head=4, ua_f=82, fa_f=24, ua_b=108, fa_b=66,
              th_f=30, sh_f=-40, th_b=-26, sh_b=-14, cape=-30, scarf=-30)
    anims.append(A("Counter_prepare", [(0.0, STANCE, EASE_IN), (0.06, lunge_guard, SNAP), (0.12, elbow, EASE_OUT),
                                       (0.3, P(elbow, waist=-20), EASE), (0.55, GUARD, LINEAR)],
                   events=[(0.12, "Hit")]))

    # -------------------------------------------------------------- ki charge and transformation
    shake = {"chest": 1.6, "root_x": 0.35, "head": 1.2, "ua_f": 1.5, "ua_b": -1.5}
    anims.append(A("buff_power_2_1_2", [(0.0, STANCE, EASE_IN)] + tremble(CHARGE, 0.25, 2.95, 0.1, 1.0, shake) +
                   [(2.95, CHARGE, LINEAR)]))
    curl = P(STANCE, hip_y=-3.0, waist=-26, chest=-12, head=-20, ua_f=18, fa_f=128, ua_b=14, fa_b=130,
             th_f=44, sh_f=-70, th_b=8, sh_b=-52, cape=20, tail=20)
    burst = P(STAND, root_y=1.6, waist=8, chest=12, head=16, ua_f=138, fa_f=12, hd_f=-10, ua_b=150, fa_b=16, hd_b=-10,
              th_f=22, sh_f=-12, th_b=-22, sh_b=-8, cape=-40, scarf=-40, tail=-30)
    anims.append(A("Tranform_1_1", [(0.0, STANCE, EASE_IN)] +
                   tremble(curl, 0.2, 0.86, 0.06, 1.0, {"chest": 1.4, "root_x": 0.4, "head": 1.0}, grow=1.5) +
                   [(0.86, curl, SNAP), (0.95, burst, EASE), (1.3, P(burst, root_y=1.2, chest=10), LINEAR)],
                   # The skin changes as the state begins; the form before's hair ("hair_prev" in every
                   # skin) stays on through the curl and the new one appears with the burst.
                   attachments=hands(0.95, "palm", "palm") + prev_hair(0.0, "hair_prev") + prev_hair(0.88, None)))

    # -------------------------------------------------------------- flying and jumping (into the pose, then hold)
    for name, pose in (("Move_Up", FLY_UP), ("Move_Down", FLY_DOWN), ("Move_Forward", FLY_FORWARD),
                       ("Move_Back", FLY_BACK)):
        anims.append(A(name, [(0.0, STANCE, EASE_OUT), (0.16, pose, LINEAR)]))
    spring = P(STANCE, hip_y=-2.4, waist=-10, th_f=48, sh_f=-80, th_b=18, sh_b=-70, ua_f=20, ua_b=10)
    up = P(STAND, root_y=1.0, waist=2, head=10, ua_f=150, fa_f=20, ua_b=140, fa_b=24, th_f=4, sh_f=-6, ft_f=-28,
           th_b=-8, sh_b=-12, ft_b=-30, cape=-24, tail=-20)
    anims.append(A("Jump_Up_1_1", [(0.0, STANCE, EASE_IN), (0.07, spring, SNAP), (0.16, up, EASE),
                                   (0.35, P(up, ua_f=140, ua_b=132), LINEAR)]))
    falling = P(STANCE, waist=-4, head=-4, ua_f=78, fa_f=30, ua_b=104, fa_b=24, th_f=36, sh_f=-52, th_b=12, sh_b=-44,
                cape=30, scarf=26, tail=26)
    anims.append(A("Jump_Down_1_1", [(0.0, STANCE, EASE_OUT), (0.18, falling, EASE), (0.3, P(falling, ua_f=84), LINEAR)]))

    # -------------------------------------------------------------- the four-hit combo
    # Every step: a coil away from the target (anticipation), the torso driving through on the "Hit"
    # frame, an overshoot past the contact pose (follow-through), then back to the stance.
    jab_wind = P(STANCE, root_x=-1.3, hip_y=-1.5, waist=11, chest=8, head=3, ua_f=36, fa_f=132, ua_b=50, fa_b=112,
                 th_f=32, sh_f=-46, th_b=-10, cape=4, scarf=2)
    jab = P(STANCE, root_x=2.3, hip_y=-1.2, waist=-18, chest=-11, head=10, ua_f=92, fa_f=0, hd_f=0, ua_b=30,
            fa_b=126, th_f=34, sh_f=-38, th_b=-24, sh_b=-18, cape=-18, scarf=-20)
    anims.append(A("Atk_Combo_0", [(0.0, STANCE, EASE_IN), (0.06, jab_wind, SNAP), (0.1, jab, EASE_OUT),
                                   (0.17, P(jab, root_x=2.7, waist=-23, chest=-14, head=12, ua_f=97), EASE),
                                   (0.36, STANCE, LINEAR)],
                   events=[(0.1, "Hit")]))
    cross_wind = P(STANCE, root_x=-1.2, hip_y=-1.6, waist=15, chest=12, head=2, ua_b=18, fa_b=134, ua_f=60,
                   fa_f=104, th_f=30, sh_f=-44, th_b=-8, cape=6, scarf=4)
    cross = P(STANCE, root_x=2.8, hip_y=-1.3, waist=-25, chest=-15, head=11, ua_b=94, fa_b=0, hd_b=0, ua_f=30,
              fa_f=124, th_f=38, sh_f=-34, th_b=-30, sh_b=-16, cape=-22, scarf=-22)
    anims.append(A("Atk_Combo_7", [(0.0, STANCE, EASE_IN), (0.06, cross_wind, SNAP), (0.1, cross, EASE_OUT),
                                   (0.19, P(cross, root_x=3.2, waist=-30, chest=-18, head=13, ua_b=99), EASE),
                                   (0.36, STANCE, LINEAR)],
                   events=[(0.1, "Hit")]))
    chamber = P(STANCE, root_x=-0.9, waist=-8, chest=-6, head=4, th_f=104, sh_f=-118, ft_f=10, th_b=-8,
                ua_f=40, fa_f=110, ua_b=56, fa_b=96)
    kick = P(STANCE, root_x=1.9, waist=22, chest=9, head=-8, th_f=96, sh_f=-4, ft_f=-10, th_b=-20, sh_b=-12,
             ua_f=22, fa_f=84, ua_b=80, fa_b=56, cape=12, scarf=-14)
    anims.append(A("Atk_Combo_2", [(0.0, STANCE, EASE_IN), (0.07, chamber, SNAP), (0.12, kick, EASE_OUT),
                                   (0.21, P(kick, root_x=2.3, waist=27, chest=12, th_f=100, sh_f=-2), EASE),
                                   (0.4, STANCE, LINEAR)],
                   events=[(0.12, "Hit")]))
    hammer_wind = P(STANCE, root_y=2.0, root_x=-1.2, waist=22, chest=12, head=12, ua_f=174, fa_f=30, ua_b=168,
                    fa_b=34, th_f=36, sh_f=-52, th_b=-6, cape=18, scarf=12)
    hammer = P(STANCE, root_y=-1.4, root_x=2.6, hip_y=-1.6, waist=-34, chest=-15, head=-3, ua_f=72, fa_f=2,
               ua_b=66, fa_b=6, th_f=44, sh_f=-52, th_b=-30, sh_b=-18, cape=-32, scarf=-36)
    anims.append(A("Atk_Combo_3", [(0.0, STANCE, EASE_IN), (0.09, hammer_wind, SNAP), (0.16, hammer, EASE_OUT),
                                   (0.29, P(hammer, root_y=-1.9, waist=-41, chest=-19, head=-7, ua_f=54, ua_b=50),
                                    EASE), (0.55, STANCE, LINEAR)],
                   events=[(0.16, "Hit")]))

    # -------------------------------------------------------------- strong attack
    dash = P(STANCE, root=-30, root_x=1.0, waist=-6, chest=-4, head=26, ua_f=86, fa_f=6, hd_f=0, ua_b=-40, fa_b=30,
             th_f=-10, sh_f=-30, th_b=-32, sh_b=-26, ft_b=-20, cape=-60, scarf=-44, tail=-30)
    anims.append(A("Atk_Strong_Dash", [(0.0, STANCE, EASE_IN), (0.05, dash, EASE), (0.5, P(dash, root=-32), LINEAR)],
                   events=[(0.08, "Hit")]))
    upper_wind = P(STANCE, hip_y=-3.0, waist=-12, chest=-6, head=-4, ua_f=-12, fa_f=84, ua_b=40, fa_b=118,
                   th_f=42, sh_f=-74, th_b=0, sh_b=-46)
    uppercut = P(STANCE, root_y=2.6, root_x=1.2, waist=20, chest=10, head=12, ua_f=160, fa_f=38, hd_f=0,
                 ua_b=30, fa_b=120, th_f=46, sh_f=-70, th_b=-22, sh_b=-10, cape=-20, scarf=-30)
    anims.append(A("Atk_Strong_1", [(0.0, STANCE, EASE_IN), (0.07, upper_wind, LINEAR), (0.14, uppercut, EASE_OUT),
                                    (0.3, P(uppercut, root_y=3.0, ua_f=170), EASE), (0.5, STANCE, LINEAR)],
                   events=[(0.14, "Hit")]))

    # -------------------------------------------------------------- teleport attacks
    fk_chamber = P(STANCE, waist=10, th_f=100, sh_f=-118, th_b=-4, ua_f=48, ua_b=60)
    flying_kick = P(STANCE, root=14, root_x=1.8, root_y=1.0, waist=22, head=-8, th_f=118, sh_f=-2, ft_f=-12,
                    th_b=-30, sh_b=-40, ua_f=20, fa_f=90, ua_b=82, fa_b=50, cape=0, scarf=-20)
    anims.append(A("Atk_Combo_1", [(0.0, STANCE, EASE_IN), (0.06, fk_chamber, LINEAR), (0.12, flying_kick, EASE_OUT),
                                   (0.3, P(flying_kick, th_f=114), EASE), (0.5, STANCE, LINEAR)],
                   events=[(0.12, "Hit")]))
    axe_wind = P(STANCE, root=10, root_y=1.0, waist=14, chest=6, ua_f=176, fa_f=22, ua_b=168, fa_b=28,
                 th_f=50, sh_f=-80, th_b=-4, sh_b=-40)
    axe = P(STANCE, root=-24, root_y=-1.2, waist=-34, chest=-14, head=-8, ua_f=34, fa_f=4, ua_b=28, fa_b=8,
            th_f=30, sh_f=-40, th_b=-30, sh_b=-20, cape=30, scarf=20)
    anims.append(A("Atk_Combo_4", [(0.0, STANCE, EASE_IN), (0.06, axe_wind, LINEAR), (0.12, axe, EASE_OUT),
                                   (0.28, P(axe, waist=-36), EASE), (0.5, STANCE, LINEAR)],
                   events=[(0.12, "Hit")]))
    spin_wind = P(STANCE, waist=12, chest=6, ua_f=40, ua_b=30, th_f=20)
    spin_mid = P(STANCE, root=-200, root_y=1.2, waist=6, th_f=100, sh_f=-30, th_b=-10, ua_f=30, ua_b=90)
    heel = P(STANCE, root=-340, root_y=1.4, root_x=1.6, waist=14, head=-4, th_f=104, sh_f=-2, ft_f=-10,
             th_b=-26, sh_b=-30, ua_f=24, fa_f=90, ua_b=70, fa_b=50, cape=-40)
    anims.append(A("Atk_Combo_5", [(0.0, STANCE, EASE_IN), (0.04, spin_wind, LINEAR), (0.09, spin_mid, LINEAR),
                                   (0.12, heel, EASE_OUT), (0.26, P(heel, root=-360), EASE),
                                   (0.5, P(STANCE, root=-360), LINEAR)],
                   events=[(0.12, "Hit")]))

    # -------------------------------------------------------------- ki blasts (no hit event: the projectile deals it)
    for name, arm, other in (("Normal_Skill_0", "b", "f"), ("Normal_Skill_1", "f", "b")):
        wind = P(STANCE, waist=8, chest=4, **{"ua_" + arm: 12, "fa_" + arm: 104})
        shot = P(STANCE, root_x=1.0, waist=-15, chest=-8, head=6, th_f=32, th_b=-22, cape=-12, scarf=-16,
                 **{"ua_" + arm: 90, "fa_" + arm: 0, "hd_" + arm: -12, "ua_" + other: 22, "fa_" + other: 124})
        palm = {"b": dict(left="palm"), "f": dict(right="palm")}[arm]
        fist = {"b": dict(left="fist"), "f": dict(right="fist")}[arm]
        anims.append(A(name, [(0.0, STANCE, EASE_IN), (0.04, wind, SNAP), (0.09, shot, EASE),
                              (0.2, P(shot, waist=-13), EASE), (0.32, STANCE, LINEAR)],
                       attachments=hands(0.04, **palm) + hands(0.28, **fist)))

    # -------------------------------------------------------------- ultimate: long charge, then the release
    gather = P(STANCE, hip_y=-2.2, waist=14, chest=6, head=-2, ua_f=-42, fa_f=92, hd_f=-20, ua_b=-46, fa_b=96,
               hd_b=-20, th_f=36, sh_f=-44, th_b=-30, sh_b=-20, cape=20, scarf=10, tail=16)
    release = P(STANCE, root_x=1.6, hip_y=-1.6, waist=-18, chest=-7, head=4, ua_f=90, fa_f=0, hd_f=-12, ua_b=87,
                fa_b=4, hd_b=-12, th_f=38, sh_f=-36, th_b=-30, sh_b=-14, cape=-36, scarf=-40, tail=-26)
    anims.append(A("Skill_Ultimate_1", [(0.0, STANCE, EASE_IN)] +
                   tremble(gather, 0.25, 0.85, 0.1, 1.0, {"chest": 1.5, "root_x": 0.3, "ua_f": 1.2}, grow=1.0) +
                   [(0.85, gather, SNAP), (0.95, release, EASE)] +
                   tremble(release, 1.05, 2.25, 0.1, 1.0, {"ua_f": 1.8, "ua_b": -1.8, "root_x": 0.35}) +
                   [(2.25, release, EASE), (2.4, P(release, waist=-14), LINEAR)],
                   attachments=hands(0.25, "palm", "palm")))

    # -------------------------------------------------------------- hit reactions: snap hard, then recover
    crumple = P(STANCE, root_y=-1.2, hip_y=-2.0, waist=-30, chest=-14, head=-22, ua_f=132, fa_f=30, ua_b=142, fa_b=28,
                th_f=42, sh_f=-64, th_b=22, sh_b=-54, cape=30, scarf=24, tail=24)
    anims.append(A("Hit_Normal_0", [(0.0, STANCE, SNAP), (0.04, crumple, EASE), (0.14, P(crumple, waist=-26), EASE),
                                    (0.4, STANCE, LINEAR)],
                   attachments=[(0.0, "eye", "eye_hurt"), (0.3, "eye", "eye")]))
    thrown = P(STANCE, root=18, root_x=-2.0, waist=12, chest=8, head=20, ua_f=100, fa_f=26, ua_b=78, fa_b=18,
               th_f=46, sh_f=-40, th_b=26, sh_b=-30, cape=30, scarf=36, tail=30)
    anims.append(A("Hit_Normal_1", [(0.0, STANCE, SNAP), (0.04, thrown, EASE), (0.16, P(thrown, root=14), EASE),
                                    (0.45, STANCE, LINEAR)],
                   attachments=[(0.0, "eye", "eye_hurt"), (0.34, "eye", "eye")]))
    # Knocked away: thrown back, tucked into a backward somersault that hops clear of the floor (upside
    # down the head would dip below it), and opened out still reeling (the last pose holds while the
    # knock-back slides on). As long as "Hit_Normal_1", which it stands in for on hard hits, and with
    # no events, so the fight plays out the same.
    tuck = P(thrown, root_y=7.0, waist=-24, chest=-12, head=-16, ua_f=64, fa_f=118, ua_b=56, fa_b=122,
             th_f=112, sh_f=-132, ft_f=10, th_b=98, sh_b=-126, ft_b=14, cape=50, scarf=44, tail=40)
    reel = P(thrown, root=372, root_x=-1.6, waist=10, head=16, ua_f=118, fa_f=22, ua_b=96, fa_b=16,
             th_f=40, sh_f=-52, th_b=30, sh_b=-40)
    anims.append(A("Hit_Tumble", [(0.0, STANCE, SNAP), (0.04, P(thrown, root=30), EASE_IN),
                                  (0.12, P(tuck, root=130), LINEAR), (0.24, P(tuck, root=262), LINEAR),
                                  (0.34, P(reel, root=352, root_y=2.0), EASE_OUT), (0.45, reel, LINEAR)],
                   attachments=[(0.0, "eye", "eye_hurt")]))
    tumble_a = P(thrown, root=34)
    tumble_b = P(thrown, root=200, th_f=70, sh_f=-90, th_b=50, sh_b=-80, ua_f=150, ua_b=120)
    anims.append(A("Hit_die", [(0.0, tumble_a, EASE_OUT), (0.22, tumble_b, LINEAR), (0.42, P(LYING, root=380), EASE),
                               (0.62, P(LYING, root=450), EASE), (1.0, P(LYING, root=450, head=-4), LINEAR)],
                   attachments=[(0.0, "eye", "eye_ko")]))

    # -------------------------------------------------------------- teleport: squash, stretch, snap back
    squash = P(STANCE, hip_y=-2.0, root_sx=1.18, root_sy=0.78)
    stretch = P(STANCE, root_sx=0.45, root_sy=1.5, root_y=2.0)
    anims.append(A("Teleport", [(0.0, STANCE, EASE_IN), (0.06, squash, SNAP), (0.12, stretch, EASE),
                                (0.2, P(squash, root_sx=1.08, root_sy=0.9), EASE), (0.25, STANCE, LINEAR)]))
    return anims


def channels_of(pose):
    return [ch for ch in pose]


def bone_of(ch):
    for prefix in sorted(BONES, key=len, reverse=True):
        if ch == prefix or ch.startswith(prefix + "_"):
            rest = ch[len(prefix):]
            if rest in ("", "_x", "_y", "_sx", "_sy"):
                return BONES[prefix], rest.lstrip("_") or "r"
    raise ValueError("unknown channel " + ch)


def check_loops(anims):
    for a in anims:
        if a["loop"]:
            first, last = a["keys"][0][1], a["keys"][-1][1]
            assert first == last, a["name"] + ": a loop must end on its first pose"
    return True


def duration(a):
    return max(t for t, _, _ in a["keys"])


__all__ = ["animations", "bone_of", "check_loops", "duration", "math"]
