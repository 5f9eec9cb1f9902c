#!/usr/bin/env python3
"""How far the fight's effects sit above the battle music, as the game plays them.

    python3 tools/audio/mix_levels.py              # renders the WAVs into a temporary folder first
    python3 tools/audio/mix_levels.py --wav DIR    # or reads `synth.py --wav-only DIR` output

Levels are short-term RMS over 100 ms windows, in dBFS, times the play volume: an effect counts
at its loudest window (what the ear catches), the music at its 95th-percentile window (its loud
bars, not its average). Effect volumes come from the fighter records (content/CharacterInfo), the
music's from AudioManager's table (src/services/AudioManager.cpp).
Standard library only.
"""

import argparse
import glob
import json
import math
import os
import re
import statistics
import subprocess
import sys
import tempfile
import wave
from array import array

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
WINDOW = 0.1
# The sounds that land on top of the music in every exchange.
FIGHT_KEYS = ("atk_", "hit_", "normal_skill", "final_skill_launch", "counter", "ground_smash", "teleport")


def read_wav(path):
    with wave.open(path, "rb") as w:
        n, ch, sr = w.getnframes(), w.getnchannels(), w.getframerate()
        data = array("h", w.readframes(n))
    if sys.byteorder == "big":
        data.byteswap()
    return [v / 32768.0 for v in data], ch, sr


def window_levels(samples, ch, sr):
    """dBFS of each 100 ms window (channels' power averaged)."""
    step = max(1, int(sr * WINDOW)) * ch
    out = []
    for i in range(0, len(samples) - step + 1, step):
        block = samples[i:i + step]
        p = sum(v * v for v in block) / len(block)
        out.append(10 * math.log10(p) if p > 1e-12 else -120.0)
    return out or [-120.0]


def db(volume):
    return 20 * math.log10(volume) if volume > 0 else -120.0


def play_volumes():
    """Clip resource path -> the volume the fighter records play it at (most common)."""
    seen = {}
    for path in glob.glob(os.path.join(ROOT, "content", "CharacterInfo", "*.json")):
        with open(path, encoding="utf-8") as f:
            for s in json.load(f).get("soundData", []):
                seen.setdefault(s["clip"], []).append(s["volume"])
    return {clip: statistics.mode(v) for clip, v in seen.items()}


def music_volume(resource):
    with open(os.path.join(ROOT, "src", "services", "AudioManager.cpp"), encoding="utf-8") as f:
        m = re.search(r'"%s",\s*([0-9.]+)f' % re.escape(resource), f.read())
    return float(m.group(1)) if m else 1.0


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--wav", help="folder written by synth.py --wav-only (default: render one now)")
    ap.add_argument("--music", default="Music/battle")
    args = ap.parse_args()
    tmp = None
    wav_dir = args.wav
    if wav_dir is None:
        tmp = tempfile.TemporaryDirectory()
        wav_dir = tmp.name
        subprocess.run([sys.executable, os.path.join(HERE, "synth.py"), "--wav-only", wav_dir], check=True,
                       stdout=subprocess.DEVNULL)
    samples, ch, sr = read_wav(os.path.join(wav_dir, args.music + ".wav"))
    levels = sorted(window_levels(samples, ch, sr))
    music = levels[int(0.95 * (len(levels) - 1))] + db(music_volume(args.music))
    volumes = play_volumes()
    rows = []
    for path in sorted(glob.glob(os.path.join(wav_dir, "Sounds", "Fighter", "*.wav"))):
        clip = "Sounds/Fighter/" + os.path.splitext(os.path.basename(path))[0]
        if clip not in volumes or not os.path.basename(path).startswith(FIGHT_KEYS):
            continue
        s, c, r = read_wav(path)
        rows.append((max(window_levels(s, c, r)) + db(volumes[clip]), clip))
    if not rows:
        print("mix_levels: no fighter clips found under %s" % wav_dir, file=sys.stderr)
        return 1
    gaps = [lv - music for lv, _ in rows]
    print("music %s at volume %.2f: %.1f dBFS (95th percentile of 100 ms windows)"
          % (args.music, music_volume(args.music), music))
    print("fight effects (%d clips, at their play volumes): median %.1f dBFS, quietest %.1f (%s)"
          % (len(rows), statistics.median(lv for lv, _ in rows), min(rows)[0], min(rows)[1]))
    print("effects above music: median %.1f dB, quietest clip %.1f dB" % (statistics.median(gaps), min(gaps)))
    if tmp:
        tmp.cleanup()
    return 0


if __name__ == "__main__":
    sys.exit(main())
