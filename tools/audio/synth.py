#!/usr/bin/env python3
"""Renders every Kestrix fighter sound, interface sound and music loop from code.

    python3 tools/audio/synth.py                 # render, encode OGG into content/, write manifest
    python3 tools/audio/synth.py --wav-only DIR  # only write the 16-bit WAVs into DIR

Standard library only; output is deterministic (every clip has its own
random generator seeded from its name). Encoding needs `sndfile-convert`
(Debian package sndfile-programs).
"""
import argparse
import hashlib
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time
import zlib
from array import array
from multiprocessing import Pool
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.dont_write_bytecode = True  # keep the source folder clean

import dsp  # noqa: E402
import music  # noqa: E402
import sfx  # noqa: E402

ROOT = HERE.parent.parent
CONTENT = ROOT / "content"
MANIFEST = CONTENT / "Sounds" / "manifest.json"
SR_FX = 22050

# Fighter sound keys in their enumeration order (value = position + 1).
FIGHTER_SOUNDS = ["TELEPORT", "KI_CHARGE_START", "KI_CHARGE_LOOP", "JUMP", "ATK_1", "ATK_2", "ATK_3",
                  "HIT_1", "HIT_2", "HIT_3", "HIT_4", "HIT_5", "NORMAL_SKILL", "FINAL_SKILL_CHARGE",
                  "FINAL_SKILL_LAUNCH", "TRANSFORM", "COUNTER", "GROUND_SMASH"]
# Interface sound keys with their enumeration values.
MENU_SOUNDS = [("BACK", 0), ("FIGHT", 1), ("READY", 2), ("KO", 3), ("CLICK", 4), ("CHOOSE", 5),
               ("YOU_WIN", 6), ("YOU_LOSE", 7)]
MUSIC_KEYS = {"battle": "BATTLE", "battle_2": "BATTLE", "menu": "MAIN"}

# Peak level per fighter sound (dBFS): impacts loudest, the charge loop sits lower.
# Bright, crackly clips get extra room because Vorbis overshoots their peaks.
FIGHTER_PEAK = {"KI_CHARGE_LOOP": -4.0, "ATK_1": -3.0, "ATK_2": -3.0, "ATK_3": -2.5, "JUMP": -3.5,
                "TELEPORT": -2.5, "KI_CHARGE_START": -2.0, "FINAL_SKILL_CHARGE": -2.0,
                "TRANSFORM": -2.2, "COUNTER": -1.8, "GROUND_SMASH": -1.6, "HIT_4": -1.4}
DEFAULT_FIGHTER_PEAK = -1.0


def rng_for(name):
    return random.Random(zlib.crc32(name.encode("utf-8")))


def fighter_jobs():
    return [("fighter", name, v) for name in FIGHTER_SOUNDS for v in (1, 2, 3)]


def menu_jobs():
    return [("menu", name, idx) for name, idx in MENU_SOUNDS]


def stem_jobs():
    return [("stem", track, stem) for track in music.TRACKS for stem in music.STEMS]


def dc_block(sig, loops):
    if loops:
        return dsp.rotate_to_zero_crossing(dsp.circular(dsp.hp1, sig, len(sig), SR_FX, 20.0))
    return dsp.fade(dsp.hp1(sig, SR_FX, 20.0), SR_FX, 0, 0.01)


def render_job(job):
    """Worker: renders one sound clip or one music stem."""
    kind = job[0]
    if kind == "fighter":
        _, name, v = job
        rel = "Sounds/Fighter/%s_%d" % (name.lower(), v)
        sig, loops, desc = sfx.render_fighter(name, v, SR_FX, rng_for(rel))
        sig = dc_block(sig, loops)
        sig = dsp.normalize(sig, dsp.db(FIGHTER_PEAK.get(name, DEFAULT_FIGHTER_PEAK)))
        meta = {"key": name, "index": FIGHTER_SOUNDS.index(name) + 1, "variant": v}
        return rel, [sig], SR_FX, loops, desc, meta
    if kind == "menu":
        _, name, idx = job
        rel = "Sounds/Menu/%s" % name.lower()
        fn, desc, pk = sfx.MENU_DESIGNS[name]
        sig = dsp.normalize(dc_block(fn(SR_FX, rng_for(rel)), False), dsp.db(pk))
        return rel, [sig], SR_FX, False, desc, {"key": name, "index": idx}
    if kind == "stem":
        _, track, stem = job
        bus = music.render_stem(track, stem, rng_for("Music/%s/%s" % (track, stem)))
        bus.L, bus.R, bus.send = array("d", bus.L), array("d", bus.R), array("d", bus.send)
        return job, bus
    raise ValueError(job)


def master_job(args):
    track, buses = args
    left, right = music.master(track, buses)
    t, _, _, desc = music.TRACKS[track]
    meta = {"key": MUSIC_KEYS[track], "bpm": t.bpm, "bars": t.bars, "musicalKey": t.key}
    return "Music/%s" % track, [left, right], music.SR, True, desc, meta


def write_clip(result, wav_dir):
    rel, chans, sr, loops, desc, meta = result
    path = Path(wav_dir) / (rel + ".wav")
    path.parent.mkdir(parents=True, exist_ok=True)
    dsp.write_wav(path, chans, sr)
    digest = hashlib.sha256(path.read_bytes()).hexdigest()[:16]
    entry = {"path": rel, "seconds": round(len(chans[0]) / sr, 3), "frames": len(chans[0]), "loop": bool(loops),
             "description": desc, "sampleRate": sr, "channels": len(chans), "pcmHash": digest}
    entry.update(meta)
    return entry


def render_all(wav_dir, jobs_n):
    t0 = time.time()
    with Pool(jobs_n) as pool:
        jobs = stem_jobs() + fighter_jobs() + menu_jobs()
        results = pool.map(render_job, jobs, chunksize=1)
        entries = []
        stems = {}
        for job, res in zip(jobs, results):
            if job[0] == "stem":
                stems.setdefault(job[1], []).append(res[1])
            else:
                entries.append(write_clip(res, wav_dir))
        masters = pool.map(master_job, [(tr, stems[tr]) for tr in music.TRACKS], chunksize=1)
    for res in masters:
        entries.append(write_clip(res, wav_dir))
    entries.sort(key=lambda e: e["path"])
    print("rendered %d clips in %.1f s" % (len(entries), time.time() - t0))
    return entries


def encode(args):
    wav, ogg = args
    ogg.parent.mkdir(parents=True, exist_ok=True)
    tmp = ogg.with_name(ogg.stem + ".tmp.ogg")
    # encode exactly the 16-bit render, handed over as float (see write_float_wav)
    sr, chans = dsp.read_wav(wav)
    fwav = wav.with_name(wav.stem + ".f32.wav")
    dsp.write_float_wav(fwav, chans, sr)
    subprocess.run(["sndfile-convert", "-vorbis", str(fwav), str(tmp)], check=True,
                   stdout=subprocess.DEVNULL)
    fwav.unlink()
    os.replace(tmp, ogg)
    return ogg


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--wav-only", metavar="DIR", help="write WAVs into DIR and stop")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--force", action="store_true", help="re-encode clips whose audio did not change")
    args = ap.parse_args()

    if args.wav_only:
        render_all(args.wav_only, args.jobs)
        return 0

    if shutil.which("sndfile-convert") is None:
        print("sndfile-convert not found: apt-get install -y sndfile-programs", file=sys.stderr)
        return 1
    old = {}
    if MANIFEST.exists():
        old = {e["path"]: e for e in json.loads(MANIFEST.read_text())["clips"]}
    with tempfile.TemporaryDirectory(prefix="kestrix-audio-") as tmp:
        entries = render_all(tmp, args.jobs)
        todo = []
        for e in entries:
            ogg = CONTENT / (e["path"] + ".ogg")
            prev = old.get(e["path"])
            # Vorbis streams carry a random serial number, so unchanged audio is
            # not re-encoded: the committed files only change when the sound does.
            if args.force or not ogg.exists() or not prev or prev.get("pcmHash") != e["pcmHash"]:
                todo.append((Path(tmp) / (e["path"] + ".wav"), ogg))
        with Pool(args.jobs) as pool:
            pool.map(encode, todo, chunksize=1)
    keep = {CONTENT / (e["path"] + ".ogg") for e in entries}
    for folder in (CONTENT / "Sounds", CONTENT / "Music"):
        for f in folder.rglob("*.ogg"):
            if f not in keep:
                f.unlink()
    total = sum(f.stat().st_size for f in keep)
    for e in entries:
        e["bytes"] = (CONTENT / (e["path"] + ".ogg")).stat().st_size
    MANIFEST.parent.mkdir(parents=True, exist_ok=True)
    MANIFEST.write_text(json.dumps({"clips": entries}, indent=2) + "\n")
    print("encoded %d of %d clips; %d files, %.2f MB" % (len(todo), len(entries), len(keep), total / 1e6))
    return 0


if __name__ == "__main__":
    sys.exit(main())
