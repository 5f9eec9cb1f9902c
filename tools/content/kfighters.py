"""Per-form fighter records (CharacterInfo) and the look of every skin.

Body space: the fighter's root is the centre of its body box (about 22 x 50
for the standard set), +x points to the side it faces, so a hand is near
(16, 3) and the feet at y = -25.
"""

from kcommon import (HIT_INDEX, HIT_TYPE, HIT_DIRECTION, SOUND, SOUND_INDEX, r, vec2, vec3, rgba,
                     hsl_hex, hex_hsl, lighten, mix)
from kroster import SLIM, STANDARD, HEAVY, BODY_NAMES, form_names, fighter_slug, image_name

# Combo animation sets: every name comes from the default animation table, so
# each skeleton set already carries it. "E" leaves the names empty to use the defaults.
COMBO_SETS = {
    "A": ["Atk_Combo_0", "Atk_Combo_7", "Atk_Combo_2", "Atk_Combo_3"],
    "B": ["Atk_Combo_0", "Atk_Combo_2", "Atk_Combo_7", "Atk_Combo_3"],
    "C": ["Atk_Combo_7", "Atk_Combo_0", "Atk_Combo_2", "Atk_Combo_3"],
    "E": ["", "", "", ""],
}

ULTIMATE_ANIMATION = "Skill_Ultimate_1"

HAND = {SLIM: (15.0, 4.0), STANDARD: (16.0, 3.0), HEAVY: (19.0, 2.0)}
HEAD_TOP = {SLIM: 27.0, STANDARD: 27.0, HEAVY: 29.0}

NORMAL_BLAST = {SLIM: "Effects/KiNeedle", STANDARD: "Effects/KiBlast", HEAVY: "Effects/KiBlastHeavy"}


def P(prefab, t, offset, auto_destroy):
    """A Projectile / ParticleEffect spawn description."""
    return {"prefab": prefab, "timeCreate": r(t), "offset": vec3(*offset), "isAutoDestroy": auto_destroy}


def ki_color_hex(f, k):
    """Accent / ki colour of form k: brighter and more saturated per form."""
    h = f["hue"]
    if f["name"] in ("GOD BLACK RENDO",):
        return hsl_hex(h, 0.82, 0.42 + 0.06 * k)
    return hsl_hex(h, min(1.0, 0.80 + 0.05 * k), min(0.78, 0.55 + 0.06 * k))


# Per-fighter strength on top of that curve: HP and damage grow (or shrink) by this share.
# Measured with kestrix-sim, MEDIUM against MEDIUM with random fighters
# (scripts/balance.sh): what the curve alone leaves, matchups and ultimate kinds decide.
BALANCE = {
    "Rendo": +0.057, "Jexa": +0.035, "Oru": +0.052, "Thessa": -0.072, "Gorran": +0.030, "Miro": -0.046,
    "Vask": +0.056, "Ilune": +0.020, "Dro": +0.051, "Blue Rendo": -0.045, "Sirel": +0.020, "Kovack": +0.039,
    "Auric": -0.061, "Zephra": +0.067, "Krelm": +0.027, "Future Krelm": +0.036, "Krelm3": +0.069,
    "Blue Talsk": -0.070, "Pell": -0.023, "Lirra": -0.092, "Dessel Vyrn": +0.057, "Tibbi": -0.017,
    "Quenn": -0.019, "Rendo Vyrn9": -0.016, "Hollis": +0.005, "Tarn": +0.022, "Nyxa": +0.044, "Boss2": -0.075,
    "Skarn": +0.051, "Orrin": +0.033, "Maelis": +0.000, "Brakka": -0.002, "Wendt": -0.015, "Sevra": +0.031,
    "Kurdane": -0.026, "Frostwick": +0.006, "Mistral": -0.080, "Boss4": -0.014, "Boss8": -0.059,
    "GOD BLACK RENDO": +0.015, "Black Rendo": +0.046,
}


def stats(f, k):
    """Numbers of form k. Tiers and forms add little each: a fighter with fewer
    forms starts a little stronger, so every fighter's last form ends up close
    to the others' (measured with kestrix-sim, no fighter should dominate)."""
    body, t, n = f["body"], f["tier"], f["forms"]
    spare = 0.05 * (4 - n)
    hp = [960, 1000, 1060][body] * (1 + 0.02 * (t - 1)) * (1 + 0.08 * k + spare)
    spd = [215.0, 195.0, 172.0][body] * (1 + 0.02 * (t - 1)) * (1 + 0.04 * k)
    dmg = [1.0, 1.0, 1.04][body] * (1 + 0.02 * (t - 1)) * (1 + 0.07 * k + spare)
    tune = 1 + BALANCE.get(f["name"], 0.0)
    hp *= tune
    dmg *= tune
    tm = [0.93, 1.0, 1.1][body] * (1 - 0.03 * k)
    return {
        "maxHP": int(round(hp / 10.0) * 10),
        "def": [8, 12, 18][body] + 3 * (t - 1) + 5 * k,
        "maxKI": 100.0 + 10.0 * k,
        "spd": (spd, spd * 0.8),
        "dmg": dmg,
        "tm": tm,
    }


def hit(index, hit_type, direction, dame, fx, sound, push, friction, stun, move, can_counter, break_block):
    return {
        "index": HIT_INDEX[index],
        "hitType": HIT_TYPE[hit_type],
        "hitDirection": HIT_DIRECTION[direction],
        "dame": int(round(dame)),
        "hitFx": fx,
        "hitSound": SOUND[sound],
        "pushForce": r(push),
        "friction": r(friction),
        "stunTime": r(stun),
        "moveTime": r(move),
        "canCounter": can_counter,
        "canBreakBlock": break_block,
    }


def ultimate_damage(kind, n_proj, dm):
    """(ULTIMATE_MOVE_0, ULTIMATE_MOVE_1) damage for an ultimate kind."""
    if kind == "B":
        return 125 * dm, 17 * dm
    if kind == "G":
        return 190 * dm, 17 * dm
    if kind == "S1":
        return 120 * dm, 18 * dm
    if kind == "S2":
        return 230.0 / n_proj * dm, 15 * dm
    return 105 * dm, 15 * dm  # S3: only two shots of a ring deal their hit


def volley_count(f, k):
    return min(8, 5 + k + (1 if f["tier"] >= 3 else 0))


def ring_count(f, k):
    return min(12, 8 + 2 * k)


def hit_list(f, k, st, kind):
    dm = st["dmg"]
    um0, um1 = ultimate_damage(kind, volley_count(f, k), dm)
    return [
        hit("ATK_COMBO_1", "Normal", "Horizontal", 18 * dm, "Effects/HitSparkNormal", "HIT_1", 70, 8, 0.45, 0.12, True, False),
        hit("ATK_COMBO_2", "Normal", "Vertical", 20 * dm, "Effects/HitSparkNormal", "HIT_1", 70, 8, 0.45, 0.12, True, False),
        hit("ATK_COMBO_3", "Normal", "Horizontal", 24 * dm, "Effects/HitSparkNormal", "HIT_2", 80, 8, 0.45, 0.12, True, False),
        hit("ATK_COMBO_4", "Hard", "Horizontal", 38 * dm, "Effects/HitSparkHard", "HIT_4", 420, 2.5, 0.9, 0.6, True, False),
        hit("NORMAL_MOVE", "Normal", "Horizontal", 22 * dm, "Effects/HitSparkKi", "HIT_2", 110, 7, 0.35, 0.12, False, False),
        hit("ULTIMATE_MOVE_0", "Hard", "Horizontal", um0, "Effects/HitSparkUltimate", "HIT_5", 520, 2.2, 1.1, 0.7, False, False),
        hit("SUPER_ATK_1", "Hard", "Horizontal", 55 * dm, "Effects/HitSparkHard", "HIT_4", 480, 2.4, 1.0, 0.6, True, True),
        hit("SUPER_ATK_PUSH", "Broken", "Horizontal", 16 * dm, "Effects/HitSparkBroken", "HIT_2", 60, 8, 0.5, 0.1, True, True),
        hit("DASH_ATK", "Hard", "Vertical", 40 * dm, "Effects/HitSparkHard", "HIT_4", 460, 2.4, 0.9, 0.6, False, False),
        hit("COUNTER", "Hard", "Horizontal", 28 * dm, "Effects/HitSparkCounter", "HIT_4", 380, 2.5, 0.8, 0.5, False, False),
        hit("COUNTER_ATK", "Hard", "Horizontal", 34 * dm, "Effects/HitSparkCounter", "HIT_4", 440, 2.4, 0.9, 0.6, False, False),
        hit("ULTIMATE_MOVE_1", "Normal", "Horizontal", um1, "Effects/HitSparkBeam", "HIT_2", 40, 10, 0.3, 0.08, False, False),
        hit("ULTIMATE_MOVE_LOSE", "Hard", "Horizontal", 70 * dm, "Effects/HitSparkUltimate", "HIT_5", 500, 2.2, 1.2, 0.7, False, False),
    ]


SOUND_VOLUME = {"KI_CHARGE_LOOP": 0.55, "FINAL_SKILL_LAUNCH": 0.85, "FINAL_SKILL_CHARGE": 0.75, "HIT_4": 0.8,
                "HIT_5": 0.85, "GROUND_SMASH": 0.8, "TRANSFORM": 0.85}


def sound_list(f, k):
    pitch = [1.06, 1.0, 0.92][f["body"]] * (1 - 0.02 * k)
    out = []
    for name in SOUND_INDEX[1:]:
        out.append({
            "soundIndex": SOUND[name],
            "clip": "Sounds/Fighter/%s_%d" % (name.lower(), f["timbre"]),
            "volume": r(SOUND_VOLUME.get(name, 0.7)),
            "pitch": r(pitch),
            "isLoop": name == "KI_CHARGE_LOOP",
        })
    return out


def big_form(f, k):
    """Boss and heavy late forms get the heavier beam and orb."""
    return f["body"] == HEAVY or (f["tier"] >= 4 and k >= 1)


def character_info(f, k):
    st = stats(f, k)
    tm = st["tm"]
    body = f["body"]
    kind = f["ults"][k]
    hand = HAND[body]
    hand3 = (hand[0], hand[1], 0.0)
    ki = ki_color_hex(f, k)
    forms = form_names(f)
    n_volley = volley_count(f, k)
    n_ring = ring_count(f, k)
    beam = "Effects/BeamHeavy" if big_form(f, k) else "Effects/Beam"
    orb = "Effects/OrbGreat" if big_form(f, k) else "Effects/Orb"
    push = 32.0 + 3.0 * k + 2.0 * (f["tier"] - 1)

    if kind == "G":
        standard_projectile = P("Effects/GiantBlast", 1.0, (hand[0] + 4, hand[1], 0), True)
        standard_end, standard_charge = 1.9, 0.9
    else:
        standard_projectile = P(beam, 1.15, (hand[0] + 4, hand[1], 0), False)
        standard_end, standard_charge = 3.2, 1.0

    combo_base = [
        # spdMax, sound, friction, moveTime, endTime, changeTime
        (230.0, "ATK_1", 1500.0, 0.12, 0.42, 0.20),
        (200.0, "ATK_2", 1400.0, 0.12, 0.42, 0.20),
        (240.0, "ATK_1", 1500.0, 0.13, 0.46, 0.22),
        (280.0, "ATK_3", 1600.0, 0.15, 0.62, 0.34),
    ]
    atk = []
    for spd, snd, fr, mv, end, chg in combo_base:
        atk.append({
            "spdMax": r(spd / tm),
            "atkSound": SOUND[snd],
            "friction": r(fr / tm),
            "moveTime": r(mv * tm),
            "endTime": r(end * tm),
            "changeTime": r(chg * tm),
        })

    counter_proj = [P("Effects/CounterWave", 0.12, (hand[0] - 2, hand[1], 0), True)]
    if f["finger"]:
        counter_proj.insert(0, P("Effects/FingerBeam", 0.05, hand3, True))

    info = {
        "fighterName": forms[k],
        "animatorController": forms[k],
        "maxHP": st["maxHP"],
        "def": st["def"],
        "maxKI": r(st["maxKI"]),
        "moveSpd": vec2(*st["spd"]),
        "kiColor": rgba(ki, 1.0),
        "ghostColor": rgba(ki, 0.45),
        "normalMoveData": {
            "projectile": P(NORMAL_BLAST[body], 0.1 * tm, hand3, True),
            "particleFx": P("Effects/KiMuzzle", 0.08 * tm, hand3, True),
            "endTime": r(0.32 * tm),
            "kiCost": r(6.0),
        },
        "ultimateMoveData": {
            "projectile": standard_projectile,
            "prepareFx": [P("Effects/UltimateChargeGlow", 0.05, hand3, False)],
            "auraFx": [P("Effects/UltimateAuraBurst", standard_projectile["timeCreate"] - 0.05, (0, 0, 0), True)],
            "endTime": r(standard_end),
            "chargeEnergyTime": r(standard_charge),
            "pushSpeed": r(push),
            "kiCost": r(60.0),
            "animationName": ULTIMATE_ANIMATION,
            "isShowAura": True,
        },
        "ultimateMoveS1Data": {
            "projectile": P(orb, 1.5, (0, HEAD_TOP[body] + 36, 0), False),
            "endTime": r(2.2),
            "chargeEnergyTime": r(1.2),
            "pushSpeed": r(push - 2.0),
            "animationName": ULTIMATE_ANIMATION,
            "kiCost": r(60.0),
            "isShowAura": True,
        },
        "ultimateMoveS2Data": {
            "projectile": P("Effects/UltimateBlast", 0.9, (hand[0] + 2, 26.0, 0), True),
            "endTime": r(2.4),
            "chargeEnergyTime": r(0.8),
            "pushSpeed": r(push),
            "animationName": ULTIMATE_ANIMATION,
            "kiCost": r(55.0),
            "isShowAura": True,
            "numProjectile": n_volley,
            "randomPos": True,
            "chargeAuraPrefab": P("Effects/ChargeAuraRing", 0.0, (0, 0, 0), True),
        },
        "ultimateMoveS3Data": {
            "projectile": P("Effects/RingBlast", 1.0, (0, 0, 0), True),
            "endTime": r(1.8),
            "chargeEnergyTime": r(0.9),
            "pushSpeed": r(push),
            "animationName": ULTIMATE_ANIMATION,
            "kiCost": r(50.0),
            "isShowAura": True,
            "numProjectile": n_ring,
            "chargeAuraPrefab": P("Effects/ChargeAuraRing", 0.0, (0, 0, 0), True),
        },
        "superMoveData": {
            "pushSound": SOUND["ATK_2"],
            "atkSound": SOUND["ATK_3"],
            "moveTime": r(0.42),
            "endMoveTime": r(0.6),
            "endAtkTime": r(0.5 * tm),
            "spdMax": r(640.0 / tm),
            "friction": r(3.0),
        },
        "chargeEnergyData": {
            "recoverySpd": r(28.0 + 4.0 * k + 2.0 * (f["tier"] - 1)),
            "waitTime": r(0.35 * tm),
            "tranformTime": r(1.3),
        },
        "atkData": atk,
        "counterStateData": {
            "spd": r(140.0),
            "moveTime": r(0.18),
            "friction": r(0.86),
            "endTime": r(0.55),
            "counterTime": r(0.75),
            "projectile": counter_proj,
            "particleFx": [P("Effects/CounterFlash", 0.02, (hand[0] - 6, hand[1], 0), True)],
        },
        "dashStateData": {
            "waitTime": r(0.18),
            "changeTime": r(0.5),
            "endTime": r(0.75),
            "kiCost": r(10.0 if f["tier"] < 4 else 8.0),
        },
        "hitDataList": hit_list(f, k, st, kind),
        "soundData": sound_list(f, k),
        "ultimateCustom": kind if kind in ("S1", "S2", "S3") else "",
        "comboAttackList": list(COMBO_SETS[f["combo"]]),
    }
    return info


# ---------------------------------------------------------------------------
# Looks

HAIR_SHAPES = {
    "spikes_up": "a mass of large spikes pointing up and back",
    "spikes_back": "long spikes swept straight back",
    "crest": "one tall swept crest over the brow",
    "mohawk": "a narrow ridge from brow to nape",
    "ponytail": "tied tail hanging behind the head",
    "topknot": "a knot on the crown, shaved sides",
    "long_flow": "long hair flowing past the shoulders",
    "bob": "rounded chin-length block",
    "braids": "two thick braids over the shoulders",
    "hood": "a pointed hood hiding the hair",
    "horns": "two curved horns (helm or natural)",
    "helm": "a closed rounded helmet with a brow ridge",
    "crown": "a ring of upright points above the hair",
    "bald": "shaved head, the skull line only",
    "bandana": "a tied head cloth with trailing ends",
    "cap": "a round cap with a short brim",
}

EXTRAS = {
    "cape": "a cape from the shoulders to the knees",
    "tail": "a thick tail from the lower back",
    "shoulder_pads": "oversized pauldrons widening the shoulder line",
    "sash": "a wide waist sash with trailing ends",
    "gauntlets": "heavy forearm gauntlets, enlarged fists",
    "scarf": "a long scarf trailing from the neck",
    "belt": "a broad belt with a buckle plate",
    "long_coat": "a coat whose skirts reach the knees",
    "wrist_bands": "thick bands at the wrists",
    "armor_plate": "a chest plate over the torso",
    "boots_heavy": "big boots enlarging the feet",
    "sleeveless": "bare arms, torso shape only",
    "wings_small": "two small swept fins at the shoulder blades",
    "blade_hand": "a ki blade grown from the right hand",
}

OUTLINE = "#15141a"


def form_look(f, k):
    forms = form_names(f)
    hairs = f["hairs"]
    hair_shape = hairs[min(k, len(hairs) - 1)]
    accent = ki_color_hex(f, k)
    extras = list(f["extras"])
    for kk in range(k + 1):
        for e in f["form_extras"].get(kk, []):
            if e not in extras:
                extras.append(e)
    hair = f["hair"]
    primary, secondary = f["primary"], f["secondary"]
    if k > 0:
        # Transformed hair catches the ki light; the costume keeps its colours.
        hair = mix(hair, lighten(accent, 0.15), min(0.75, 0.35 + 0.2 * k))
        secondary = mix(secondary, accent, 0.15 * k)
    changes = []
    if k > 0:
        prev = hairs[min(k - 1, len(hairs) - 1)]
        changes.append("accent brighter (%s)" % accent)
        if prev != hair_shape:
            changes.append("hair %s -> %s" % (prev, hair_shape))
        changes.append("hair tinted towards the ki colour")
        changes.append("glow outline")
        new_extras = f["form_extras"].get(k, [])
        if new_extras:
            changes.append("adds " + ", ".join(new_extras))
    h, s, l = hex_hsl(accent)
    return {
        "skin": forms[k],
        "fighter": f["name"],
        "form": k,
        "formRecord": forms[k],
        "skeleton_set_index": f["body"],
        "body": BODY_NAMES[f["body"]],
        "colors": {
            "primary": primary,
            "secondary": secondary,
            "accent": accent,
            "skin": f["skin"],
            "hair": hair,
            "outline": OUTLINE,
            "shadowFactor": 0.72,
        },
        "hair": hair_shape,
        "extras": extras,
        "glowOutline": k > 0,
        "glowColor": hsl_hex(h, s, min(0.85, l + 0.2)) if k > 0 else None,
        "auraStrength": r(1.0 + 0.25 * k),
        "changesFromPreviousForm": changes,
    }


STICKMAN_LOOK = {
    "skin": "Stickman",
    "fighter": "",
    "form": 0,
    "formRecord": "",
    "skeleton_set_index": 0,
    "body": "slim",
    "colors": {"primary": "#3a3a42", "secondary": "#2a2a30", "accent": "#9a9aa6", "skin": "#4a4a52",
               "hair": "#3a3a42", "outline": OUTLINE, "shadowFactor": 0.72},
    "hair": "bald",
    "extras": [],
    "glowOutline": False,
    "glowColor": None,
    "auraStrength": 1.0,
    "changesFromPreviousForm": [],
}


def avatar(f):
    look = form_look(f, 0)
    c = look["colors"]
    return {
        "image": image_name(f),
        "fighter": f["name"],
        "skin": look["skin"],
        "style": "bust",
        "background": mix("#101018", c["accent"], 0.22),
        "backgroundEdge": mix("#06060a", c["accent"], 0.08),
        "rim": c["accent"],
        "primary": c["primary"],
        "secondary": c["secondary"],
        "skinTone": c["skin"],
        "hairColor": c["hair"],
        "hair": look["hair"],
        "eyes": lighten(c["accent"], 0.1),
        "outline": OUTLINE,
        "mark": "",
    }


BLACK_AVATAR = {
    "image": "black",
    "fighter": "",
    "skin": "Stickman",
    "style": "silhouette",
    "background": "#0e0e12",
    "backgroundEdge": "#050507",
    "rim": "#4a4a56",
    "primary": "#000000",
    "secondary": "#000000",
    "skinTone": "#000000",
    "hairColor": "#000000",
    "hair": "spikes_up",
    "eyes": "#000000",
    "outline": "#2a2a32",
    "mark": "?",
}
