#!/usr/bin/env python3
"""Draws the whole roster on one image, one cell per skin, grouped by body set.

    python3 tools/skeleton/contact_sheet.py                      # base forms, idle, /tmp/roster.png
    python3 tools/skeleton/contact_sheet.py --forms all --out /tmp/all.png
    python3 tools/skeleton/contact_sheet.py --animation Hit_Normal_1 --time 0.3
    python3 tools/skeleton/contact_sheet.py --silhouette          # black shapes: does each one read?

Each cell is a headless screenshot of the skeleton viewer
(`kestrix --viewer SET --skin SKIN --animation NAME --headless --screenshot`),
cropped to the fighter and labelled; ImageMagick's `montage` joins them.
Needs a built game (build/default/kestrix, or --game PATH) and ImageMagick.
The sheet is for looking at, not shipped.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
LOOKS = os.path.join(ROOT, "content", "Art", "FighterLooks.json")
SETS = ["slim", "standard", "heavy"]
FPS = 30
# The viewer frames a standing fighter in the middle of a 1280x720 shot.
CROP = "400x470+440+110"
FONTS = ["/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
         "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf"]


def skins(forms):
    with open(LOOKS, encoding="utf-8") as f:
        looks = [s for s in json.load(f)["skins"] if s.get("fighter")]
    if forms == "base":
        looks = [s for s in looks if s["form"] == 0]
    elif forms != "all":
        looks = [s for s in looks if s["fighter"] in forms.split(",")]
    return sorted(looks, key=lambda s: s["skeleton_set_index"])


def shoot(game, look, args, tmp):
    out = os.path.join(tmp, look["skin"] + ".png")
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", ALSOFT_DRIVERS="null")
    frames = max(1, int(round(args.time * FPS)))
    cmd = [game, "--viewer", SETS[look["skeleton_set_index"]], "--skin", look["skin"], "--animation",
           args.animation, "--headless", "--frames", str(frames), "--screenshot", out]
    subprocess.run(cmd, env=env, cwd=ROOT, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    cell = os.path.join(tmp, "cell_" + look["skin"] + ".png")
    crop = ["convert", out, "-crop", CROP, "+repage"]
    if args.silhouette:
        # The backdrop is a vertical gradient the fighter never reaches the left edge of: stretch that
        # edge into a clean backdrop and keep what differs from it (the ground shadow shows a little).
        crop += ["(", "+clone", "-crop", "1x%s+0+0" % CROP.split("x")[1].split("+")[0], "+repage", "-scale",
                 CROP.split("+")[0] + "!", ")", "-compose", "difference", "-composite", "-colorspace", "gray",
                 "-threshold", "3%",
                 # Holes (parts close to the sky's colour) are filled: only what the outside reaches is backdrop.
                 "-fill", "red", "-draw", "color 0,0 floodfill", "-fill", "black", "+opaque", "red",
                 "-fill", "white", "-opaque", "red"]
    subprocess.run(crop + [cell], check=True)
    return cell


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--out", default="/tmp/roster.png")
    ap.add_argument("--forms", default="base", help="base (default), all, or fighter names joined by commas")
    ap.add_argument("--animation", default="idle_3_1")
    ap.add_argument("--time", type=float, default=0.1, help="seconds into the animation (default 0.1)")
    ap.add_argument("--silhouette", action="store_true", help="fill every figure black on white")
    ap.add_argument("--columns", type=int, default=10)
    ap.add_argument("--game", default=os.path.join(ROOT, "build", "default", "kestrix"))
    ap.add_argument("--jobs", type=int, default=8)
    args = ap.parse_args()
    if not os.path.exists(args.game):
        print("contact_sheet: no game at %s (build it, or pass --game)" % args.game, file=sys.stderr)
        return 1
    if shutil.which("montage") is None:
        print("contact_sheet: ImageMagick's montage is not installed", file=sys.stderr)
        return 1
    looks = skins(args.forms)
    if not looks:
        print("contact_sheet: no skin matches --forms %s" % args.forms, file=sys.stderr)
        return 1
    with tempfile.TemporaryDirectory() as tmp:
        with ThreadPoolExecutor(max_workers=args.jobs) as ex:
            cells = list(ex.map(lambda s: shoot(args.game, s, args, tmp), looks))
        cmd = ["montage"]
        for look, cell in zip(looks, cells):
            cmd += ["-label", "%s (%s)" % (look["skin"], look["body"]), cell]
        font = next((f for f in FONTS if os.path.exists(f)), None)
        if font:
            cmd += ["-font", font]
        cmd += ["-tile", "%dx" % args.columns, "-geometry", "200x235+4+4", "-pointsize", "13",
                "-background", "#20222a", "-fill", "#e8ecf4", args.out]
        subprocess.run(cmd, check=True)
    print("wrote %s (%d skins)" % (args.out, len(looks)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
