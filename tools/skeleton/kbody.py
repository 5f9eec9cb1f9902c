"""Body types: proportions, bones and the body parts every skin shares.

Skeleton space: origin at the centre of the fighter's body box, y up, the
fighter facing +x. Feet rest at -height/2 and the top of the head is at
+height/2, so the drawn body fills the body box of Config/FighterBodies.
"""

import math

from kgeom import Prim, add, polar

# Per body type, in world units. `height` is replaced by FighterBodies when
# that file gives one. Half-widths are front-to-back depths of the profile.
BODY_TYPES = {
    "slim": dict(
        height=50.0, foot_r=1.55, foot_len=5.6, shin=11.2, thigh=11.0, head_r=5.5, neck=1.3,
        chest_half=5.3, waist_half=3.9, pelvis_half=4.5, shoulder_drop=1.7,
        upper=9.2, fore=8.8, upper_r=(2.05, 1.75), fore_r=(1.8, 1.5), hand_r=2.15,
        thigh_r=(2.8, 2.15), shin_r=(2.15, 1.6), neck_r=1.7,
    ),
    "standard": dict(
        height=52.0, foot_r=1.8, foot_len=6.2, shin=10.4, thigh=10.4, head_r=6.1, neck=1.0,
        chest_half=6.9, waist_half=5.2, pelvis_half=5.6, shoulder_drop=1.9,
        upper=8.9, fore=8.3, upper_r=(2.6, 2.15), fore_r=(2.25, 1.85), hand_r=2.55,
        thigh_r=(3.3, 2.6), shin_r=(2.6, 1.95), neck_r=2.1,
    ),
    "heavy": dict(
        height=56.0, foot_r=2.3, foot_len=7.2, shin=9.4, thigh=9.4, head_r=6.3, neck=0.5,
        chest_half=9.6, waist_half=7.8, pelvis_half=7.3, shoulder_drop=2.6,
        upper=9.6, fore=9.1, upper_r=(3.5, 3.0), fore_r=(3.35, 3.05), hand_r=3.4,
        thigh_r=(4.0, 3.2), shin_r=(3.2, 2.6), neck_r=3.0,
    ),
}

# Builds reshape a skin's body on its set's bones: factors on the part sizes that no bone
# depends on (depths, limb and hand radii). "yoke" adds a shoulder mass, "belly" a round gut.
BUILDS = {
    "": {},
    "lean": dict(chest_half=0.84, waist_half=0.78, pelvis_half=0.9, upper_r=0.8, fore_r=0.82, hand_r=0.92,
                 thigh_r=0.82, shin_r=0.86, neck_r=0.85),
    "broad": dict(chest_half=1.2, waist_half=0.9, upper_r=1.24, fore_r=1.2, hand_r=1.14, thigh_r=1.06,
                  neck_r=1.18, yoke=True),
    "stout": dict(chest_half=1.08, waist_half=1.3, pelvis_half=1.18, upper_r=1.1, fore_r=1.08, hand_r=1.06,
                  thigh_r=1.22, shin_r=1.14, neck_r=1.12, belly=True),
}

# Outline and glow growth at the standard scale (scaled with the body).
OUTLINE = 1.2
GLOW = 2.9


class Bone:
    def __init__(self, name, parent, pos, angle, length=0.0):
        self.name, self.parent, self.pos, self.angle, self.length = name, parent, pos, angle, length

    def end(self):
        return add(self.pos, polar(self.angle, self.length))


class Part:
    """One drawn piece on one bone: variants of convex shapes (in the bone's
    setup frame), a colour role, and which layers it gets."""

    def __init__(self, name, bone, variants, role, default=None, line=True, shade=True, glow=True,
                 blend="normal", fill=None):
        self.name = name
        self.bone = bone
        self.variants = variants  # variant name -> [Prim]
        self.role = role
        self.default = default or next(iter(variants))
        self.line, self.shade, self.glow = line, shade, glow
        self.blend = blend
        self.fill = fill  # fixed base fill instead of white x slot colour


# Draw groups, back to front. Parts of a group share one outline pass (their
# outlines merge into one silhouette); details follow, each with its own outline.
GROUPS = [
    ("far", [], ["cape", "coat_back", "scarf_tail", "hair_back", "tail", "wings"]),
    ("back", ["upper_arm_b", "fore_arm_b", "hand_b", "thigh_b", "shin_b", "foot_b"], ["pad_b", "band_b", "boot_b"]),
    ("body", ["pelvis", "waist", "chest", "neck", "head"],
     ["armor", "belt", "sash", "scarf", "hair", "headgear", "eye"]),
    ("front_leg", ["thigh_f", "shin_f", "foot_f"], ["boot_f"]),
    ("coat", [], ["coat"]),
    ("front_arm", ["upper_arm_f", "fore_arm_f", "hand_f"], ["pad_f", "band_f", "blade", "blade_core"]),
]

# Which bone each optional slot sits on (parts of the default body carry their own).
SLOT_BONES = {
    "cape": "cape", "coat_back": "hip", "scarf_tail": "scarf", "hair_back": "hair", "tail": "tail",
    "wings": "chest", "pad_b": "upper_arm_b", "band_b": "fore_arm_b", "boot_b": "shin_b", "armor": "chest",
    "belt": "hip", "sash": "hip", "scarf": "chest", "hair": "hair", "headgear": "hair", "eye": "head",
    "boot_f": "shin_f", "coat": "hip", "pad_f": "upper_arm_f", "band_f": "fore_arm_f", "blade": "hand_f",
    "blade_core": "hand_f",
}

# Slots drawn without outline, shadow or glow.
PLAIN = {"eye": dict(line=False, shade=False, glow=False),
         "blade_core": dict(line=False, shade=False, glow=False, blend="additive")}


class Body:
    def __init__(self, kind, height=None, build=""):
        d = dict(BODY_TYPES[kind])
        if height:
            d["height"] = float(height)
        self.kind = kind
        self.d = d
        self.s = d["height"] / 52.0  # scale of translations and outlines
        self._bones()
        if build not in BUILDS:
            raise ValueError("unknown build " + build)
        self.build = dict(BUILDS[build])
        for key, k in self.build.items():
            if key in d and isinstance(d[key], tuple):
                d[key] = tuple(v * k for v in d[key])
            elif key in d:
                d[key] = d[key] * k
        self._parts()

    # ------------------------------------------------------------------ bones
    def _bones(self):
        d = self.d
        H = d["height"]
        self.ground = -H / 2
        self.foot_h = 2 * d["foot_r"] + 0.3
        ankle_y = self.ground + self.foot_h
        knee_y = ankle_y + d["shin"]
        hip_y = knee_y + d["thigh"]
        neck_y = H / 2 - 2 * d["head_r"] - d["neck"]
        torso = neck_y - hip_y
        waist_len = torso * 0.45
        chest_len = torso - waist_len
        shoulder_y = neck_y - d["shoulder_drop"]
        self.hip_y, self.neck_y, self.shoulder_y = hip_y, neck_y, shoulder_y
        self.waist_len, self.chest_len = waist_len, chest_len
        self.head_c = (0.55, neck_y + d["neck"] + d["head_r"])  # skeleton space

        b = []

        def bone(name, parent, pos, angle, length=0.0):
            b.append(Bone(name, parent, pos, angle, length))
            return b[-1]

        bone("root", None, (0.0, 0.0), 0.0)
        bone("hip", "root", (0.0, hip_y), 0.0, d["pelvis_half"])
        bone("waist", "hip", (0.0, hip_y), 90.0, waist_len)
        chest = bone("chest", "waist", (0.0, hip_y + waist_len), 90.0, chest_len)
        head = bone("head", "chest", (0.25, neck_y), 90.0, 2 * d["head_r"] + d["neck"])
        bone("hair", "head", self.head_c, 90.0, d["head_r"])
        for side, dx, up_a, fo_a in (("b", -0.7, -97.0, -91.0), ("f", 0.7, -84.0, -88.0)):
            ua = bone("upper_arm_" + side, "chest", (dx, shoulder_y), up_a, d["upper"])
            fa = bone("fore_arm_" + side, "upper_arm_" + side, ua.end(), fo_a, d["fore"])
            bone("hand_" + side, "fore_arm_" + side, fa.end(), fo_a, d["hand_r"] * 2)
        for side, dx, th_a in (("b", -0.9, -93.0), ("f", 0.9, -87.0)):
            th = bone("thigh_" + side, "hip", (dx, hip_y - 0.6), th_a, d["thigh"])
            sh = bone("shin_" + side, "thigh_" + side, th.end(), -90.0, d["shin"])
            bone("foot_" + side, "shin_" + side, sh.end(), 0.0, d["foot_len"])
        bone("cape", "chest", (-d["chest_half"] * 0.55, shoulder_y + 1.2), -90.0, H * 0.45)
        bone("scarf", "chest", (-d["neck_r"] * 0.8, neck_y - 0.3), 175.0, 12.0 * self.s)
        bone("tail", "hip", (-d["pelvis_half"] * 0.9, hip_y - 1.0), -140.0, 12.0 * self.s)
        self.bones = b
        self.bone_by = {x.name: x for x in b}
        del chest, head

    def bone(self, name):
        return self.bone_by[name]

    # ------------------------------------------------------------------ parts
    def limb(self, name, radii):
        bn = self.bone(name)
        return [Prim.capsule((0.0, 0.0), radii[0], polar(bn.angle, bn.length), radii[1])]

    def fist(self, side, k=1.0):
        bn = self.bone("hand_" + side)
        hr = self.d["hand_r"] * k
        c = polar(bn.angle, hr * 0.55)
        return [Prim.rbox(c, hr * 2.2, hr * 2.0, hr * 0.85, bn.angle)]

    def palm(self, side, k=1.0):
        bn = self.bone("hand_" + side)
        hr = self.d["hand_r"] * k
        return [Prim.ellipse(polar(bn.angle, hr * 1.0), hr * 1.45, hr * 0.82, bn.angle),
                Prim.circle(add(polar(bn.angle, hr * 0.35), polar(bn.angle + 90, hr * 0.75)), hr * 0.48)]

    def foot(self, side, k=1.0):
        d = self.d
        fr = d["foot_r"] * k
        y = -self.foot_h + fr  # the sole stays on the ground whatever the boot size
        return [Prim.capsule((-0.9 * k, y), fr, (d["foot_len"] * k, y + 0.15), fr * 0.9)]

    def _parts(self):
        d, s = self.d, self.s
        P = {}

        def part(name, bone, variants, role, **kw):
            if not isinstance(variants, dict):
                variants = {name: variants}
            P[name] = Part(name, bone, variants, role, **kw)

        ph = d["pelvis_half"]
        part("pelvis", "hip", [Prim.rbox((0.0, -0.6 * s), ph * 2, 7.0 * s, 2.8 * s)], "secondary")
        wh = d["waist_half"]
        waist = [Prim.rbox((0.0, self.waist_len * 0.5), wh * 2, self.waist_len + 2.2 * s, 3.0 * s)]
        if self.build.get("belly"):
            waist.append(Prim.ellipse((wh * 0.4, self.waist_len * 0.5), wh * 1.05, self.waist_len * 0.72))
        part("waist", "waist", waist, "primary")
        ch = d["chest_half"]
        cl = self.chest_len
        chest = [Prim.rbox((0.2, cl * 0.48), ch * 2, cl + 2.4 * s, 3.6 * s)]
        if self.kind == "heavy":
            # A barrel chest and a shoulder mass: the heavy silhouette's wedge.
            chest.append(Prim.ellipse((1.4, cl * 0.6), ch * 0.95, cl * 0.5))
            chest.append(Prim.ellipse((0.2, cl * 0.84), ch * 1.02, cl * 0.26))
        elif self.kind == "slim":
            chest.append(Prim.ellipse((0.6, cl * 0.7), ch * 0.8, cl * 0.36))
        if self.build.get("yoke"):
            chest.append(Prim.ellipse((0.0, cl * 0.86), ch * 1.12, cl * 0.3))
        part("chest", "chest", chest, "primary")
        nr = d["neck_r"]
        part("neck", "chest", [Prim.capsule((0.35, cl - 1.0), nr, (0.5, cl + d["neck"] + 1.8), nr * 0.95)], "skin")
        hr = d["head_r"]
        hc = (self.head_c[0] - 0.25, self.head_c[1] - self.neck_y)  # head bone frame
        part("head", "head", [Prim.circle(hc, hr),
                              Prim.ellipse(add(hc, (hr * 0.32, -hr * 0.45)), hr * 0.72, hr * 0.56, -12.0)], "skin")
        ey = add(hc, (hr * 0.58, hr * 0.12))
        part("eye", "head", {
            "eye": [Prim.ellipse(ey, max(1.0, hr * 0.17), max(0.62, hr * 0.1), -8.0)],
            "eye_hurt": [Prim.capsule(add(ey, (-0.9 * s, 0.55 * s)), 0.42 * s, add(ey, (0.7 * s, 0.0)), 0.42 * s),
                         Prim.capsule(add(ey, (-0.9 * s, -0.55 * s)), 0.42 * s, add(ey, (0.7 * s, 0.0)), 0.42 * s)],
            "eye_ko": [Prim.capsule(add(ey, (-0.8 * s, 0.8 * s)), 0.4 * s, add(ey, (0.8 * s, -0.8 * s)), 0.4 * s),
                       Prim.capsule(add(ey, (-0.8 * s, -0.8 * s)), 0.4 * s, add(ey, (0.8 * s, 0.8 * s)), 0.4 * s)],
        }, "dark", default="eye", **PLAIN["eye"])
        for side in ("b", "f"):
            part("upper_arm_" + side, "upper_arm_" + side, self.limb("upper_arm_" + side, d["upper_r"]), "primary")
            part("fore_arm_" + side, "fore_arm_" + side, self.limb("fore_arm_" + side, d["fore_r"]), "skin")
            part("hand_" + side, "hand_" + side, {"fist": self.fist(side), "palm": self.palm(side)}, "skin",
                 default="fist")
            part("thigh_" + side, "thigh_" + side, self.limb("thigh_" + side, d["thigh_r"]), "secondary")
            part("shin_" + side, "shin_" + side, self.limb("shin_" + side, d["shin_r"]), "secondary")
            part("foot_" + side, "foot_" + side, self.foot(side), "boot")
        self.parts = P

    def slot_bone(self, name):
        if name in self.parts:
            return self.parts[name].bone
        return SLOT_BONES[name]

    def angle(self, bone_name):
        return self.bone(bone_name).angle

    def height(self):
        return self.d["height"]


def body_extent(body):
    """Lowest and highest point of the default body's shapes in the setup pose."""
    lo, hi = math.inf, -math.inf
    for p in body.parts.values():
        bn = body.bone(p.bone)
        for prim in p.variants[p.default]:
            for q in prim.outline():
                y = bn.pos[1] + q[1]
                lo, hi = min(lo, y), max(hi, y)
    return lo, hi
