"""Skins: hair and headgear silhouettes, costume extras, palettes.

All shapes are original, simple and bold: convex pieces only, so each piece
gets a clean cel shadow and a grown outline copy.
"""

from kgeom import Prim, add, mul, polar

# ------------------------------------------------------------------ colours


def hex_to_rgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def rgb_to_hex(c, alpha=None):
    s = "#" + "".join("%02x" % max(0, min(255, int(round(v * 255)))) for v in c)
    if alpha is not None:
        s += "%02x" % max(0, min(255, int(round(alpha * 255))))
    return s


def shade(h, k):
    return rgb_to_hex(tuple(v * k for v in hex_to_rgb(h)))


def roles(colors):
    """Colour of every part role for one palette."""
    p, s, a = colors["primary"], colors["secondary"], colors["accent"]
    return {
        "primary": p, "secondary": s, "accent": a, "skin": colors["skin"], "hair": colors["hair"],
        "dark": "#1b1a22", "boot": shade(p, 0.72), "belt": shade(s, 0.55), "cape": shade(p, 0.82),
        "gauntlet": s, "armor": s, "white": "#ffffff",
    }


# The neutral palette of the default skin (and of "Stickman" when no looks file exists).
NEUTRAL = {"primary": "#3a3a42", "secondary": "#2a2a30", "accent": "#9a9aa6", "skin": "#4a4a52",
           "hair": "#3a3a42", "outline": "#15141a", "shadowFactor": 0.72}


# ------------------------------------------------------------------ hair and headgear
# Shapes in the hair bone's setup frame: origin at the head centre, x the
# facing side, y up; R is the head radius.

def _pt(a, k, R):
    return polar(a, k * R)


def _cap(R, a0=30, a1=215, k=1.08, lift=0.0):
    pts = [add(_pt(a0 + (a1 - a0) * i / 10.0, k, R), (0.0, lift * R)) for i in range(11)]
    return Prim.poly(pts)


def _spike(R, a, length, half_w, lean, base=0.92):
    return Prim.poly([_pt(a - half_w, base, R), _pt(a + half_w, base, R), _pt(a + lean, length, R)])


def _crest(R, cut):
    """The crest hair and its cuts: 0 one tall swept blade, 1 swept far back with trailing
    spikes, 2 a split three-tongued flame."""
    if cut == 1:
        return [_cap(R), Prim.poly([(0.75 * R, 0.72 * R), (0.05 * R, 1.14 * R), (-1.45 * R, 2.05 * R),
                                    (-1.4 * R, 0.95 * R), (-0.9 * R, 0.5 * R)]),
                _spike(R, 178, 2.05, 15, 12), _spike(R, 204, 1.8, 13, 8)]
    if cut == 2:
        return [_cap(R), Prim.poly([(0.85 * R, 0.7 * R), (0.05 * R, 1.12 * R), (0.55 * R, 2.55 * R)]),
                Prim.poly([(0.3 * R, 1.0 * R), (-0.7 * R, 0.95 * R), (-0.45 * R, 2.95 * R)]),
                Prim.poly([(-0.45 * R, 0.95 * R), (-1.05 * R, 0.45 * R), (-1.55 * R, 2.25 * R)])]
    return [_cap(R), Prim.poly([(0.8 * R, 0.7 * R), (0.1 * R, 1.12 * R), (-0.5 * R, 2.5 * R),
                                (-1.05 * R, 1.5 * R), (-0.95 * R, 0.6 * R)]),
            _spike(R, 160, 1.75, 16, 18)]


HAIR_CUTS = {"crest": 3, "crown": 2, "helm": 2}  # shapes with more than one cut, and how many


def hair_shapes(kind, R, cut=0):
    """Returns {slot: [Prim]} for slots hair, hair_back and headgear (with colour roles).
    `cut` picks one of the shape's cuts (HAIR_CUTS); shapes with one cut ignore it."""
    out = {}
    cut = cut % HAIR_CUTS.get(kind, 1)
    if kind == "bald":
        return out
    if kind == "spikes_up":
        out["hair"] = [_cap(R)] + [_spike(R, a, L, 15, lean) for a, L, lean in
                                   ((58, 1.5, 14), (84, 2.15, 22), (110, 2.35, 24), (136, 2.2, 24),
                                    (162, 1.9, 20), (190, 1.5, 14))]
    elif kind == "spikes_back":
        tips = [(-2.6, 1.0), (-2.85, 0.35), (-2.55, -0.3), (-2.0, -0.9)]
        bases = [(70, 110), (105, 145), (140, 180), (170, 215)]
        out["hair"] = [_cap(R)] + [Prim.poly([_pt(b0, 0.95, R), _pt(b1, 0.95, R), mul(t, R)])
                                   for (b0, b1), t in zip(bases, tips)]
    elif kind == "crest":
        out["hair"] = _crest(R, cut)
    elif kind == "mohawk":
        out["hair"] = [_cap(R, 60, 200, 1.02)]
        heights = (1.45, 1.7, 1.68, 1.4)
        for i, h in enumerate(heights):
            a0, a1 = 50 + i * 38, 50 + (i + 1) * 38 + 2
            out["hair"].append(Prim.poly([_pt(a0, 0.9, R), _pt(a1, 0.9, R), _pt(a1 - 4, h, R), _pt(a0 + 4, h, R)]))
    elif kind == "ponytail":
        knot = _pt(192, 1.02, R)
        mid = (-1.9 * R, -0.9 * R)
        end = (-2.05 * R, -2.35 * R)
        out["hair"] = [_cap(R)]
        out["hair_back"] = [Prim.circle(knot, 0.44 * R), Prim.capsule(knot, 0.48 * R, mid, 0.4 * R),
                            Prim.capsule(mid, 0.4 * R, end, 0.17 * R)]
    elif kind == "topknot":
        out["hair"] = [_cap(R, 55, 200, 1.03), Prim.circle(_pt(104, 1.3, R), 0.46 * R),
                       Prim.rbox(_pt(102, 0.98, R), 0.55 * R, 0.3 * R, 0.1 * R, 12)]
    elif kind == "long_flow":
        out["hair"] = [_cap(R, 25, 215, 1.1)]
        out["hair_back"] = [Prim.poly([_pt(75, 1.05, R), _pt(125, 1.15, R), _pt(170, 1.18, R),
                                       (-1.6 * R, -1.45 * R), (-1.25 * R, -2.95 * R), (-0.4 * R, -2.65 * R),
                                       (-0.05 * R, -0.6 * R)])]
    elif kind == "bob":
        out["hair"] = [Prim.poly([_pt(a, 1.14, R) for a in range(25, 201, 15)] + [(0.86 * R, 0.36 * R)]),
                       Prim.rbox((-0.55 * R, -0.2 * R), 1.25 * R, 2.0 * R, 0.5 * R)]
    elif kind == "braids":
        out["hair"] = [_cap(R)]
        beads = []
        for dx, k in ((0.0, 1.0), (0.42, 0.9)):
            for i in range(4):
                c = (-0.95 * R - 0.05 * i * R + dx * R, -0.65 * R - 0.62 * i * R)
                beads.append(Prim.circle(c, (0.43 - 0.05 * i) * R * k))
        out["hair_back"] = beads
    elif kind == "hood":
        out["hair"] = [Prim.poly([(0.55 * R, 1.18 * R), _pt(100, 1.25, R), (-0.9 * R, 1.7 * R), (-1.45 * R, 0.2 * R),
                                  (-1.3 * R, -1.05 * R), (-0.2 * R, -1.28 * R)]),
                       Prim.capsule((0.1 * R, 1.12 * R), 0.24 * R, (0.98 * R, 0.45 * R), 0.22 * R)]
    elif kind == "horns":
        out["hair"] = [_cap(R, 40, 210, 1.04)]

        def horn(a, dirs):
            p = _pt(a, 0.86, R)
            pieces, rads = [], (0.46, 0.36, 0.24, 0.12)
            for (dx, dy), ra, rb in zip(dirs, rads, rads[1:] + (0.05,)):
                q = add(p, (dx * R, dy * R))
                pieces.append(Prim.capsule(p, ra * R, q, rb * R))
                p = q
            return pieces
        # Ram-like: out from the temples, sweeping forward and up, tips turning back.
        out["hair"] += horn(62, ((0.55, 0.32), (0.42, 0.42), (0.05, 0.5)))
        out["hair_back"] = horn(100, ((0.35, 0.45), (0.3, 0.45), (-0.05, 0.45)))
    elif kind == "helm":
        out["hair"] = [Prim.ellipse((-0.05 * R, 0.2 * R), 1.17 * R, 1.05 * R),
                       Prim.rbox((-0.85 * R, -0.55 * R), 0.75 * R, 1.0 * R, 0.3 * R, 10)]
        out["headgear"] = [Prim.capsule((0.15 * R, 0.52 * R), 0.21 * R, (1.22 * R, 0.3 * R), 0.19 * R)]
        if cut == 1:
            # A war helm: a tall fin from brow to nape.
            out["hair"] += [Prim.poly([(0.55 * R, 0.95 * R), (-0.45 * R, 1.12 * R), (-0.25 * R, 2.3 * R)]),
                            Prim.poly([(-0.25 * R, 1.12 * R), (-1.1 * R, 0.65 * R), (-1.4 * R, 1.8 * R)])]
    elif kind == "crown":
        # Cut 1 wears the crown over the crest of its family.
        out["hair"] = _crest(R, 0) if cut == 1 else [_cap(R, 35, 212, 1.07)]
        band_y = 0.98 * R
        out["headgear"] = [Prim.rbox((-0.06 * R, band_y), 1.95 * R, 0.4 * R, 0.12 * R, -6)]
        for i in range(5):
            x = -0.85 * R + i * 0.4 * R
            y = band_y + 0.1 * R - x * 0.1
            out["headgear"].append(Prim.poly([(x - 0.17 * R, y), (x + 0.17 * R, y), (x, y + (0.75 if i % 2 == 0 else 0.55) * R)]))
    elif kind == "bandana":
        out["hair"] = [_cap(R, 60, 205, 1.03)]
        knot = (-1.12 * R, 0.45 * R)
        out["headgear"] = [Prim.rbox((0.05 * R, 0.62 * R), 2.28 * R, 0.52 * R, 0.2 * R, -14),
                           Prim.circle(knot, 0.31 * R),
                           Prim.capsule(knot, 0.26 * R, (-1.95 * R, -0.25 * R), 0.14 * R),
                           Prim.capsule(knot, 0.24 * R, (-1.65 * R, -0.8 * R), 0.13 * R)]
    elif kind == "cap":
        out["hair"] = [Prim.ellipse((-0.95 * R, -0.12 * R), 0.42 * R, 0.56 * R)]
        out["headgear"] = [Prim.poly([add(_pt(a, 1.1, R), (0.0, 0.12 * R)) for a in range(0, 181, 15)]),
                           Prim.capsule((0.3 * R, 0.58 * R), 0.22 * R, (1.7 * R, 0.46 * R), 0.2 * R)]
    else:
        raise ValueError("unknown hair shape " + kind)
    return out


HEADGEAR_ROLE = {"helm": "accent", "crown": "accent", "bandana": "accent", "cap": "primary"}


# ------------------------------------------------------------------ extras

def extra_shapes(kind, body):
    """Returns ({slot: [Prim]}, {slot: role}, {part: {variant: [Prim]}} overrides, {part: role} recolours)."""
    d, s = body.d, body.s
    ch, ph, cl = d["chest_half"], d["pelvis_half"], body.chest_len
    shapes, slot_roles, overrides, recolour = {}, {}, {}, {}
    if kind == "cape":
        knee_y = body.hip_y - d["thigh"]
        L = (body.shoulder_y + 1.2) - knee_y
        shapes["cape"] = [Prim.poly([(0.9, 0.9), (-1.6, 1.5), (-ch * 0.55 - 3.2 * s, -L), (-ch * 0.05, -L - 0.5),
                                     (0.9, -L * 0.5)])]
        slot_roles["cape"] = "cape"
    elif kind == "tail":
        p0 = (0.0, 0.0)
        p1 = add(p0, polar(-140, 6.0 * s))
        p2 = add(p1, polar(-178, 5.2 * s))
        p3 = add(p2, polar(148, 4.2 * s))
        shapes["tail"] = [Prim.capsule(p0, 2.0 * s, p1, 1.7 * s), Prim.capsule(p1, 1.7 * s, p2, 1.3 * s),
                          Prim.capsule(p2, 1.3 * s, p3, 0.75 * s)]
        slot_roles["tail"] = "hair"
    elif kind == "shoulder_pads":
        for side in ("b", "f"):
            bn = body.bone("upper_arm_" + side)
            ur = d["upper_r"][0]
            shapes["pad_" + side] = [Prim.ellipse(add(polar(bn.angle, ur * 0.45), (0.0, 0.35 * s)), ur * 1.75, ur * 1.25,
                                                  bn.angle + 90)]
            slot_roles["pad_" + side] = "armor"
    elif kind == "sash":
        shapes["sash"] = [Prim.rbox((0.0, 1.4 * s), ph * 2 + 0.9 * s, 2.7 * s, 1.0 * s),
                          Prim.capsule((-ph, 1.1 * s), 1.05 * s, (-ph - 2.2 * s, -6.8 * s), 0.6 * s),
                          Prim.capsule((-ph + 0.4 * s, 0.7 * s), 0.95 * s, (-ph - 0.4 * s, -7.8 * s), 0.5 * s)]
        slot_roles["sash"] = "accent"
    elif kind == "gauntlets":
        for side in ("b", "f"):
            name = "fore_arm_" + side
            bn = body.bone(name)
            r1, r2 = d["fore_r"]
            overrides[name] = {name: [Prim.capsule((0.0, 0.0), r1 * 1.05, polar(bn.angle, bn.length), r2 * 1.45),
                                      Prim.rbox(polar(bn.angle, bn.length * 0.62), bn.length * 0.62, r2 * 3.2,
                                                r2 * 0.9, bn.angle)]}
            overrides["hand_" + side] = {"fist": body.fist(side, 1.3), "palm": body.palm(side, 1.2)}
            recolour[name] = "gauntlet"
            recolour["hand_" + side] = "gauntlet"
    elif kind == "scarf":
        nr = d["neck_r"]
        shapes["scarf"] = [Prim.rbox((0.35, cl + 0.4 * s), nr * 2 + 2.4 * s, 2.8 * s, 1.2 * s, -6)]
        a = polar(175, 5.5 * s)
        b = add(a, polar(200, 6.5 * s))
        shapes["scarf_tail"] = [Prim.capsule((0.0, 0.0), 1.35 * s, a, 1.05 * s), Prim.capsule(a, 1.05 * s, b, 0.55 * s)]
        slot_roles["scarf"] = slot_roles["scarf_tail"] = "accent"
    elif kind == "belt":
        shapes["belt"] = [Prim.rbox((0.0, 1.7 * s), ph * 2 + 0.7 * s, 2.3 * s, 0.6 * s),
                          Prim.rbox((ph * 0.82, 1.7 * s), 2.5 * s, 2.9 * s, 0.5 * s)]
        slot_roles["belt"] = "belt"
    elif kind == "long_coat":
        L2 = d["thigh"] * 0.92
        top = 3.3 * s  # above the pelvis, so the skirt hangs from the waist
        shapes["coat"] = [Prim.poly([(ph * 1.05, top), (ph * 1.3, -L2 * 0.92), (-ph * 0.35, -L2), (-ph * 0.95, top)])]
        shapes["coat_back"] = [Prim.poly([(-ph * 0.2, top), (-ph * 1.12, top), (-ph * 2.0, -L2 * 1.02), (-ph * 0.1, -L2 * 1.05)])]
        slot_roles["coat"] = slot_roles["coat_back"] = "primary"
    elif kind == "wrist_bands":
        for side in ("b", "f"):
            bn = body.bone("fore_arm_" + side)
            r2 = d["fore_r"][1]
            shapes["band_" + side] = [Prim.rbox(polar(bn.angle, bn.length * 0.8), 2.3 * s, r2 * 2 + 1.2 * s, 0.55 * s,
                                                bn.angle)]
            slot_roles["band_" + side] = "accent"
    elif kind == "armor_plate":
        shapes["armor"] = [Prim.rbox((ch * 0.18, cl * 0.52), ch * 1.75, cl * 0.82, 2.4 * s),
                           Prim.ellipse((ch * 0.1, cl * 0.86), ch * 0.95, 1.6 * s)]
        slot_roles["armor"] = "armor"
    elif kind == "boots_heavy":
        for side in ("b", "f"):
            overrides["foot_" + side] = {"foot_" + side: body.foot(side, 1.35)}
            bn = body.bone("shin_" + side)
            r2 = d["shin_r"][1]
            shapes["boot_" + side] = [Prim.rbox(polar(bn.angle, bn.length * 0.8), bn.length * 0.42, r2 * 2 + 1.8 * s,
                                                1.0 * s, bn.angle)]
            slot_roles["boot_" + side] = "boot"
    elif kind == "sleeveless":
        recolour["upper_arm_b"] = recolour["upper_arm_f"] = "skin"
    elif kind == "wings_small":
        shapes["wings"] = [Prim.poly([(-ch * 0.6, cl * 0.8), (-ch * 0.85, cl * 0.42), (-ch * 1.5 - 5.5 * s, cl * 1.45)]),
                           Prim.poly([(-ch * 0.7, cl * 0.55), (-ch * 0.85, cl * 0.22), (-ch * 1.5 - 4.0 * s, cl * 0.72)])]
        slot_roles["wings"] = "accent"
    elif kind == "blade_hand":
        bn = body.bone("hand_f")
        hr = d["hand_r"]
        base, tip = polar(bn.angle, hr * 1.1), polar(bn.angle, hr + 15.0 * s)
        side = polar(bn.angle + 90, 1.0 * s)
        shapes["blade"] = [Prim.poly([add(base, side), add(base, mul(side, -1)), add(tip, mul(side, 0.15)),
                                      add(lerp_pt(base, tip, 0.8), mul(side, 0.9))])]
        core_side = mul(side, 0.4)
        shapes["blade_core"] = [Prim.poly([add(base, core_side), add(base, mul(core_side, -1)),
                                           lerp_pt(base, tip, 0.93)])]
        slot_roles["blade"] = "accent"
        slot_roles["blade_core"] = "white"
    else:
        raise ValueError("unknown extra " + kind)
    return shapes, slot_roles, overrides, recolour


def lerp_pt(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)


# ------------------------------------------------------------------ distinct silhouettes

OUTFITS = {"cape", "long_coat", "armor_plate", "sleeveless", "shoulder_pads"}


def aspects(look):
    """What a silhouette is told apart by: head, proportions, outfit shape, accessories."""
    extras = set(look.get("extras") or [])
    hair = look.get("hair") or "bald"
    return {"head": (hair, (look.get("cut") or 0) % HAIR_CUTS.get(hair, 1)), "build": look.get("build") or "",
            "outfit": frozenset(extras & OUTFITS), "accessory": frozenset(extras - OUTFITS)}


def look_alikes(looks, needed=2):
    """Pairs of base forms of one skeleton set that differ in fewer than `needed` aspects."""
    base = [l for l in looks if l.get("fighter") and l.get("form", 0) == 0]
    out = []
    for i, a in enumerate(base):
        for b in base[i + 1:]:
            if a["skeleton_set_index"] != b["skeleton_set_index"]:
                continue
            pa, pb = aspects(a), aspects(b)
            same = [k for k in pa if pa[k] == pb[k]]
            if len(pa) - len(same) < needed:
                out.append((a["fighter"], b["fighter"], same))
    return out


# ------------------------------------------------------------------ sample looks
# Used only while content/Art/FighterLooks.json does not exist.

SAMPLE_LOOKS = [
    {"skin": "Stickman", "skeleton_set_index": 0, "colors": NEUTRAL, "hair": "bald", "extras": [],
     "glowOutline": False, "glowColor": None},
    {"skin": "Sample_Slim", "skeleton_set_index": 0,
     "colors": {"primary": "#7a2f24", "secondary": "#2d2a2e", "accent": "#e87430", "skin": "#c68a63",
                "hair": "#d8d0c0", "outline": "#15141a", "shadowFactor": 0.72},
     "hair": "ponytail", "extras": ["scarf"], "glowOutline": False, "glowColor": None},
    {"skin": "Sample_Standard", "skeleton_set_index": 1,
     "colors": {"primary": "#2b4c8c", "secondary": "#e8e2d0", "accent": "#309ce8", "skin": "#e0b48c",
                "hair": "#2a2320", "outline": "#15141a", "shadowFactor": 0.72},
     "hair": "spikes_up", "extras": ["sash", "wrist_bands"], "glowOutline": True, "glowColor": "#a5d6f8"},
    {"skin": "Sample_Heavy", "skeleton_set_index": 2,
     "colors": {"primary": "#3d5a2a", "secondary": "#6b4a2a", "accent": "#a6e830", "skin": "#b07850",
                "hair": "#202018", "outline": "#15141a", "shadowFactor": 0.72},
     "hair": "horns", "extras": ["shoulder_pads", "belt", "boots_heavy"], "glowOutline": False, "glowColor": None},
]
