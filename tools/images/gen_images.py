#!/usr/bin/env python3
"""Draws the fighters' menu avatars, the interface icons and the menu art into content/UI/.

Run from anywhere: python3 tools/images/gen_images.py [--only NAME ...] [--sheet PATH]
Standard library only; the output is byte-for-byte repeatable.
"""

import argparse
import json
import os
import re
import sys
from concurrent.futures import ProcessPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from raster import png_bytes, png_rgb  # noqa: E402
import avatars  # noqa: E402
import icons  # noqa: E402
import menus  # noqa: E402
import rewards  # noqa: E402

menus.ITEMS.update(rewards.ITEMS)

ROOT = os.path.dirname(os.path.dirname(HERE))
CONTENT = os.path.join(ROOT, "content")
AVATAR_DIR = os.path.join(CONTENT, "UI", "MenuAvatar")
ICON_DIR = os.path.join(CONTENT, "UI", "Icons")
MENU_DIR = os.path.join(CONTENT, "UI", "Menu")


def family(image):
    """Fighters of one line (Rendo, Blue Rendo, Black Rendo...) share a hair variant."""
    name = image.lower()
    for prefix in ("god_black_", "black_", "blue_", "future_"):
        if name.startswith(prefix):
            name = name[len(prefix):]
    return re.sub(r"\d+$", "", name.split("_")[0])


def _mix(a, b, t):
    pa = [int(a[i:i + 2], 16) for i in (1, 3, 5)]
    pb = [int(b[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join("%02x" % int(round(x + (y - x) * t)) for x, y in zip(pa, pb))


def form_avatar(base, look):
    """The base avatar entry repainted in a transformed form's look."""
    c = look["colors"]
    av = dict(base)
    av.update({
        "skin": look["skin"],
        "background": _mix("#101018", c["accent"], 0.34),
        "backgroundEdge": _mix("#06060a", c["accent"], 0.14),
        "rim": c["accent"],
        "primary": c["primary"],
        "secondary": c["secondary"],
        "skinTone": c["skin"],
        "hairColor": c["hair"],
        "hair": look["hair"],
        "eyes": _mix(c["accent"], "#ffffff", 0.35),
    })
    return av


def plan_avatars():
    with open(os.path.join(CONTENT, "Art", "Avatars.json"), encoding="utf-8") as f:
        images = json.load(f)["images"]
    with open(os.path.join(CONTENT, "Art", "FighterLooks.json"), encoding="utf-8") as f:
        looks = {s["skin"]: s for s in json.load(f)["skins"]}
    # Fighters sharing a hair keyword get different cuts of it, in roster order;
    # members of one family keep the family's cut and differ in small details.
    families = {}
    members = {}
    jobs = []
    for av in images:
        fam = family(av["image"])
        keyed = families.setdefault(av["hair"], [])
        if fam not in keyed:
            keyed.append(fam)
        variant = keyed.index(fam)
        sub = members.get((av["hair"], fam), 0)
        members[(av["hair"], fam)] = sub + 1
        jobs.append(("avatar", av["image"], av, looks.get(av["skin"]), variant, sub))
    # Every transformed form gets its own avatar, "<image>_<form>" (form 2, 3, 4): the HUD swaps to
    # it when the fighter transforms. The base avatar's framing stays; colours, hair, extras and the
    # glow outline come from the form's look.
    taken = {av["image"] for av in images}
    for av in images:
        if not av.get("fighter"):
            continue
        for look in sorted((s for s in looks.values() if s.get("fighter") == av["fighter"] and s.get("form", 0) > 0),
                           key=lambda s: s["form"]):
            name = "%s_%d" % (av["image"], look["form"] + 1)
            if name in taken:
                raise SystemExit("avatar %s of %s clashes with another image" % (name, look["skin"]))
            taken.add(name)
            form_av = form_avatar(av, look)
            fam = family(av["image"])
            keyed = families.setdefault(form_av["hair"], [])
            if fam not in keyed:
                keyed.append(fam)
            jobs.append(("avatar", name, form_av, look, keyed.index(fam), 0))
    if not any(av["image"] == "Stickman" for av in images):
        stick = looks.get("Stickman", {}).get("colors", {})
        jobs.append(("stickman", "Stickman", stick))
    return jobs


def run_job(job):
    kind, name = job[0], job[1]
    if kind == "avatar":
        rows = avatars.render_avatar(*job[2:])
        return os.path.join(AVATAR_DIR, name + ".png"), avatars.SIZE, avatars.SIZE, rows, False
    if kind == "stickman":
        rows = icons.stickman_avatar(job[2])
        return os.path.join(AVATAR_DIR, name + ".png"), avatars.SIZE, avatars.SIZE, rows, False
    if kind == "menu":
        folder, render = menus.ITEMS[name]
        w, h, rows, opaque = render()
        return os.path.join(CONTENT, "UI", folder, name + ".png"), w, h, rows, opaque
    size, rows = icons.ICONS[name]()
    return os.path.join(ICON_DIR, name + ".png"), size, size, rows, False


def contact_sheet(results, path, cell=128, cols=8):
    """Overview of every output, half size, for eyeballing (not shipped)."""
    items = results
    rows_n = (len(items) + cols - 1) // cols
    W, H = cols * cell, rows_n * cell
    canvas = [bytearray([40, 40, 48, 255] * W) for _ in range(H)]
    for i, (_, w, h, rows, _) in enumerate(items):
        ox, oy = (i % cols) * cell, (i // cols) * cell
        step = max(1, -(-max(w, h) // cell))
        for y in range(min(cell, h // step)):
            src = rows[y * step]
            line = canvas[oy + y]
            for x in range(min(cell, w // step)):
                o = x * step * 4
                a = src[o + 3]
                d = (ox + x) * 4
                for k in range(3):
                    line[d + k] = (src[o + k] * a + line[d + k] * (255 - a)) // 255
    with open(path, "wb") as f:
        f.write(png_bytes(W, H, [bytes(r) for r in canvas]))


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--only", nargs="*", help="render just these avatar/icon names")
    ap.add_argument("--sheet", help="also write a contact sheet PNG of the outputs here")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    args = ap.parse_args()

    # the backdrops are the slowest jobs: start them first
    jobs = [("menu", name) for name in menus.ITEMS] + plan_avatars() + [("icon", name) for name in icons.ICONS]
    if args.only:
        jobs = [j for j in jobs if j[1] in args.only]
    os.makedirs(AVATAR_DIR, exist_ok=True)
    os.makedirs(ICON_DIR, exist_ok=True)
    os.makedirs(MENU_DIR, exist_ok=True)
    if args.jobs > 1 and len(jobs) > 1:
        with ProcessPoolExecutor(max_workers=args.jobs) as ex:
            results = list(ex.map(run_job, jobs))
    else:
        results = [run_job(j) for j in jobs]
    for path, w, h, rows, opaque in results:
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(png_rgb(w, h, rows) if opaque else png_bytes(w, h, rows))
    if args.sheet:
        contact_sheet(results, args.sheet)
    print("wrote %d images under %s" % (len(results), os.path.relpath(os.path.join(CONTENT, "UI"), ROOT)))


if __name__ == "__main__":
    main()
