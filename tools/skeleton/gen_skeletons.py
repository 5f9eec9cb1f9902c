#!/usr/bin/env python3
"""Generates the fighter skeleton sets: content/Skeletons/<body>.json and the
set index content/Skeletons/SkeletonSets.json.

    python3 tools/skeleton/gen_skeletons.py          # write the files
    python3 tools/skeleton/gen_skeletons.py --check  # fail if they are out of date

To look at the result, `python3 tools/skeleton/contact_sheet.py` draws the roster on one image
(`--silhouette` for the black shapes). Every pair of fighters of one set must differ in two of
head, build, outfit and accessories (klooks.look_alikes); the tool lists the pairs that do not
and `--check` fails on them.

Standard library only and deterministic: the same inputs give the same bytes.
Inputs: content/Art/FighterLooks.json (one skin per look; built-in samples
while it is missing) and content/Config/FighterBodies.json (body heights).
The output is generated: change this tool, never the JSON.
"""

import argparse
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import kanim  # noqa: E402
import kbody  # noqa: E402
import klooks  # noqa: E402
from kgeom import r, shadow_of  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
CONTENT = os.path.join(ROOT, "content")
OUT_DIR = os.path.join(CONTENT, "Skeletons")
LOOKS = os.path.join(CONTENT, "Art", "FighterLooks.json")
BODIES = os.path.join(CONTENT, "Config", "FighterBodies.json")

SET_ORDER = ["slim", "standard", "heavy"]  # position = skeleton_set_index
SHADE_FILL = "#b8b8b8"  # 0.72 grey: the shadow is the part's colour at 0.72 lightness
GLOW_ALPHA = 0.85
FORMAT_VERSION = 1


def load_json(path):
    if not os.path.exists(path):
        return None
    with open(path, encoding="utf-8") as f:
        return json.load(f)


# ------------------------------------------------------------------ attachments

def shape_json(prims, angle, grow=0.0, color=None):
    shapes = [p.to_json(angle) for p in prims]
    att = shapes[0] if len(shapes) == 1 else {"type": "shapes", "shapes": shapes}
    if grow:
        att["grow"] = r(grow)
    if color:
        att["color"] = color
    return att


def layers_of(body, slot, variants, flags):
    """{slot name: {attachment name: attachment}} for a part's four layers."""
    angle = body.angle(body.slot_bone(slot))
    out = {slot: {}, slot + "_line": {}, slot + "_shade": {}, slot + "_glow": {}}
    for vname, prims in variants.items():
        out[slot][vname] = shape_json(prims, angle, color=flags.get("fill"))
        if flags.get("line", True):
            out[slot + "_line"][vname] = shape_json(prims, angle, grow=kbody.OUTLINE * body.s)
        if flags.get("glow", True):
            out[slot + "_glow"][vname] = shape_json(prims, angle, grow=kbody.GLOW * body.s)
        if flags.get("shade", True):
            shadows = [s for s in (shadow_of(p) for p in prims) if s is not None]
            if shadows:
                out[slot + "_shade"][vname] = shape_json(shadows, angle, color=SHADE_FILL)
    return {k: v for k, v in out.items() if v}


# ------------------------------------------------------------------ slots

def slot_flags(body, name):
    if name in body.parts:
        p = body.parts[name]
        return dict(line=p.line, shade=p.shade, glow=p.glow, blend=p.blend)
    return dict(kbody.PLAIN.get(name, {}))


def default_attachment(body, name):
    if name in body.parts:
        return body.parts[name].default
    return name


def build_slots(body, palette):
    """Slots back to front: every glow first (a halo behind the whole body),
    then per group the merged outlines, bases and shadows, then each detail."""
    slots = []
    neutral = dict(klooks.roles(palette), outline=palette["outline"])

    def slot(name, bone, att, color, blend="normal"):
        s = {"name": name, "bone": bone, "color": color, "attachment": att}
        if blend != "normal":
            s["blend"] = blend
        slots.append(s)

    def role_color(name):
        if name in body.parts:
            return neutral[body.parts[name].role]
        return neutral["secondary"]

    for _, parts, details in kbody.GROUPS:
        for name in parts + details:
            if slot_flags(body, name).get("glow", True):
                slot(name + "_glow", body.slot_bone(name), default_attachment(body, name), "#ffffff00", "additive")
    for _, parts, details in kbody.GROUPS:
        for suffix in ("_line", "", "_shade"):
            for name in parts:
                f = slot_flags(body, name)
                if suffix == "_line" and not f.get("line", True):
                    continue
                if suffix == "_shade" and not f.get("shade", True):
                    continue
                color = neutral["outline"] if suffix == "_line" else role_color(name)
                slot(name + suffix, body.slot_bone(name), default_attachment(body, name), color)
        for name in details:
            f = slot_flags(body, name)
            for suffix in ("_line", "", "_shade"):
                if suffix == "_line" and not f.get("line", True):
                    continue
                if suffix == "_shade" and not f.get("shade", True):
                    continue
                color = neutral["outline"] if suffix == "_line" else role_color(name)
                slot(name + suffix, body.slot_bone(name), default_attachment(body, name), color,
                     f.get("blend", "normal") if suffix == "" else "normal")
    return slots


# ------------------------------------------------------------------ skins

def default_skin(body):
    atts = {}
    for name, part in body.parts.items():
        atts.update(layers_of(body, name, part.variants, slot_flags(body, name)))
    return {"name": "default", "attachments": atts}


def skin_for(body, look, slot_names, prev_look=None):
    colors = dict(klooks.NEUTRAL)
    colors.update(look.get("colors") or {})
    roles = klooks.roles(colors)
    atts = {}
    slot_roles = {name: part.role for name, part in body.parts.items()}
    hr = body.d["head_r"]

    build = look.get("build") or ""
    if build:
        # Same bones, other proportions: every body part of the skin is redrawn.
        built = kbody.Body(body.kind, body.height(), build)
        for name, part in built.parts.items():
            atts.update(layers_of(body, name, part.variants, slot_flags(body, name)))
        body = built
    hair = look.get("hair") or "bald"
    for slot, prims in klooks.hair_shapes(hair, hr, look.get("cut") or 0).items():
        atts.update(layers_of(body, slot, {slot: prims}, slot_flags(body, slot)))
        slot_roles[slot] = klooks.HEADGEAR_ROLE.get(hair, "accent") if slot == "headgear" else "hair"
    # The form before's hair as "hair_prev": the transformation shows it until its burst.
    prev = prev_look or look
    prev_hair = prev.get("hair") or "bald"
    for slot, prims in klooks.hair_shapes(prev_hair, hr, prev.get("cut") or 0).items():
        for layer, variants in layers_of(body, slot, {"hair_prev": prims}, slot_flags(body, slot)).items():
            atts.setdefault(layer, {}).update(variants)
        if slot not in slot_roles:
            slot_roles[slot] = klooks.HEADGEAR_ROLE.get(prev_hair, "accent") if slot == "headgear" else "hair"
    for extra in look.get("extras") or []:
        shapes, roles_of, overrides, recolour = klooks.extra_shapes(extra, body)
        for slot, prims in shapes.items():
            atts.update(layers_of(body, slot, {slot: prims}, slot_flags(body, slot)))
            slot_roles[slot] = roles_of[slot]
        for part, variants in overrides.items():
            atts.update(layers_of(body, part, variants, slot_flags(body, part)))
        slot_roles.update(recolour)

    factor = float(colors.get("shadowFactor", 0.72))
    slot_colors = {}
    for slot, role in slot_roles.items():
        if slot not in slot_names:
            continue
        c = roles[role]
        slot_colors[slot] = c
        if slot + "_shade" in slot_names:
            slot_colors[slot + "_shade"] = klooks.shade(c, factor / 0.72) if abs(factor - 0.72) > 1e-6 else c
        if slot + "_line" in slot_names:
            slot_colors[slot + "_line"] = colors.get("outline", klooks.NEUTRAL["outline"])
        if look.get("glowOutline") and slot + "_glow" in slot_names:
            glow = look.get("glowColor") or colors["accent"]
            slot_colors[slot + "_glow"] = klooks.rgb_to_hex(klooks.hex_to_rgb(glow), GLOW_ALPHA)
    skin = {"name": look["skin"]}
    if atts:
        skin["attachments"] = atts
    skin["slotColors"] = dict(sorted(slot_colors.items()))
    return skin


# ------------------------------------------------------------------ animations

def anim_json(body, a, slot_names):
    keys = a["keys"]
    times = [t for t, _, _ in keys]
    chans = []
    for _, pose, _ in keys:
        for ch in pose:
            if ch not in chans:
                chans.append(ch)
    per_bone = {}
    for ch in chans:
        bone, kind = kanim.bone_of(ch)
        per_bone.setdefault(bone, {})[kind] = ch
    bones = {}
    for bone in [b.name for b in body.bones]:
        if bone not in per_bone:
            continue
        m = per_bone[bone]
        tl = {}
        if "r" in m:
            tl["rotate"] = [_key(t, {"angle": r(p.get(m["r"], 0.0))}, c) for t, p, c in keys]
        if "x" in m or "y" in m:
            tl["translate"] = [_key(t, {"x": r(_units(body, p.get(m.get("x", ""), 0.0))),
                                        "y": r(_units(body, p.get(m.get("y", ""), 0.0)))}, c) for t, p, c in keys]
        if "sx" in m or "sy" in m:
            tl["scale"] = [_key(t, {"x": r(p.get(m.get("sx", ""), 1.0)), "y": r(p.get(m.get("sy", ""), 1.0))}, c)
                           for t, p, c in keys]
        if any(_moves(v) for v in tl.values()):
            bones[bone] = tl
    out = {"duration": r(max(times))}
    out["bones"] = bones
    slots = {}
    for t, part, variant in a["attachments"]:
        for suffix in ("", "_line", "_shade", "_glow"):
            name = part + suffix
            if name in slot_names:
                slots.setdefault(name, {"attachment": []})["attachment"].append({"time": r(t), "name": variant})
    if slots:
        out["slots"] = slots
    if a["events"]:
        out["events"] = [{"time": r(t), "name": n} for t, n in a["events"]]
    return out


def _units(body, v):
    """A translation in this body's units (poses are written for the standard body)."""
    if v == kanim.LYING_Y:
        return body.ground + body.d["chest_half"] * 0.95
    return v * body.s


def _key(t, values, curve):
    k = {"time": r(t)}
    k.update(values)
    if curve != kanim.LINEAR:
        k["curve"] = curve
    return k


def _moves(keys):
    vals = [tuple(v for k, v in key.items() if k not in ("time", "curve")) for key in keys]
    return any(v != vals[0] for v in vals) or any(x not in (0.0, 1.0) for x in vals[0])


# ------------------------------------------------------------------ document

def bone_json(body):
    out = []
    by = body.bone_by
    for b in body.bones:
        j = {"name": b.name}
        if b.parent:
            p = by[b.parent]
            local = kgeom_rot((b.pos[0] - p.pos[0], b.pos[1] - p.pos[1]), -p.angle)
            j["parent"] = b.parent
            j["x"], j["y"] = r(local[0]), r(local[1])
            j["rotation"] = r(b.angle - p.angle)
        else:
            j["x"], j["y"] = r(b.pos[0]), r(b.pos[1])
            if b.angle:
                j["rotation"] = r(b.angle)
        if b.length:
            j["length"] = r(b.length)
        out.append(j)
    return out


def kgeom_rot(p, deg):
    from kgeom import rot
    return rot(p, deg)


def build_set(kind, height, looks, set_index):
    body = kbody.Body(kind, height)
    slots = build_slots(body, klooks.NEUTRAL)
    slot_names = {s["name"] for s in slots}
    skins = [default_skin(body)]
    seen = {"default"}
    forms = {(l.get("fighter"), l.get("form", 0)): l for l in looks}
    for look in looks:
        if look.get("skeleton_set_index") != set_index and look.get("skin") != "Stickman":
            continue
        if look["skin"] in seen:
            continue
        seen.add(look["skin"])
        prev = forms.get((look.get("fighter"), look.get("form", 0) - 1)) if look.get("fighter") else None
        skins.append(skin_for(body, look, slot_names, prev))
    anims = kanim.animations()
    kanim.check_loops(anims)
    doc = {
        "skeleton": {"name": kind, "format": FORMAT_VERSION, "height": r(body.height()),
                     "generator": "tools/skeleton/gen_skeletons.py"},
        "bones": bone_json(body),
        "slots": slots,
        "skins": skins,
        "events": {"Hit": {}},
        "animations": {a["name"]: anim_json(body, a, slot_names) for a in anims},
    }
    return doc, body


def dump(doc):
    """Compact but diffable: one line per bone, slot, skin and animation."""
    def j(v):
        return json.dumps(v, separators=(",", ":"), ensure_ascii=False)
    lines = ["{"]
    lines.append('"skeleton":' + j(doc["skeleton"]) + ",")
    for key in ("bones", "slots", "skins"):
        lines.append('"%s":[' % key)
        items = doc[key]
        for i, item in enumerate(items):
            lines.append(j(item) + ("," if i + 1 < len(items) else ""))
        lines.append("],")
    lines.append('"events":' + j(doc["events"]) + ",")
    lines.append('"animations":{')
    names = list(doc["animations"])
    for i, n in enumerate(names):
        lines.append(j(n) + ":" + j(doc["animations"][n]) + ("," if i + 1 < len(names) else ""))
    lines.append("}")
    lines.append("}")
    return "\n".join(lines) + "\n"


def outputs():
    looks_doc = load_json(LOOKS)
    looks = looks_doc["skins"] if looks_doc else klooks.SAMPLE_LOOKS
    heights = {}
    bodies_doc = load_json(BODIES)
    if bodies_doc:
        for rec in bodies_doc.get("records", []):
            heights[rec.get("body")] = rec.get("height")
    files = {}
    built = {}
    for index, kind in enumerate(SET_ORDER):
        doc, body = build_set(kind, heights.get(kind), looks, index)
        files["%s.json" % kind] = dump(doc)
        built[kind] = (doc, body)
    index_doc = {"sets": ["Skeletons/" + k for k in SET_ORDER],
                 "comment": "skeleton_set_index -> resource path; generated by tools/skeleton/gen_skeletons.py"}
    files["SkeletonSets.json"] = json.dumps(index_doc, indent=2) + "\n"
    return files, built


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--check", action="store_true", help="exit 1 when the committed files differ")
    args = ap.parse_args()
    files, _ = outputs()
    looks_doc = load_json(LOOKS)
    alike = klooks.look_alikes(looks_doc["skins"]) if looks_doc else []
    for a, b, same in alike:
        print("too alike: %s and %s share %s (change two of head, build, outfit, accessories)"
              % (a, b, ", ".join(same)))
    if args.check:
        if alike:
            return 1
        stale = []
        for name, text in files.items():
            path = os.path.join(OUT_DIR, name)
            if not os.path.exists(path) or open(path, encoding="utf-8").read() != text:
                stale.append(name)
        if stale:
            print("out of date: " + ", ".join(stale) + " (run tools/skeleton/gen_skeletons.py)")
            return 1
        print("skeletons up to date")
        return 0
    os.makedirs(OUT_DIR, exist_ok=True)
    for name, text in files.items():
        with open(os.path.join(OUT_DIR, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
        print("wrote content/Skeletons/%s (%d KB)" % (name, (len(text) + 1023) // 1024))
    return 0


if __name__ == "__main__":
    sys.exit(main())
