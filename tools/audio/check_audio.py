#!/usr/bin/env python3
"""Checks the generated audio.

    python3 tools/audio/check_audio.py            # render twice, compare, check WAVs and committed OGGs
    python3 tools/audio/check_audio.py --quick    # render once (no determinism check)
    python3 tools/audio/check_audio.py --wav-dir D  # check an existing WAV render only

Per clip: not silent, not clipped, level within its budget (effects up to
-1 dBFS, music about -6 dBFS), one-shots start and end quietly, loops meet
end-to-start without a step or a jump in level. Committed files: every
expected clip is present, listed in the manifest, decodes to the listed
length and stays unclipped after encoding; the folders stay under 8 MB.
"""
import argparse
import json
import math
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.dont_write_bytecode = True  # keep the source folder clean

import dsp  # noqa: E402
import synth  # noqa: E402

SIZE_LIMIT = 8 * 1024 * 1024


def expected_paths():
    out = ["Sounds/Fighter/%s_%d" % (n.lower(), v) for n in synth.FIGHTER_SOUNDS for v in (1, 2, 3)]
    out += ["Sounds/Menu/%s" % n.lower() for n, _ in synth.MENU_SOUNDS]
    out += ["Music/%s" % t for t in synth.music.TRACKS]
    return sorted(out)


def rms(x):
    return math.sqrt(sum(v * v for v in x) / max(1, len(x)))


def dbfs(v):
    return 20 * math.log10(max(v, 1e-12))


def check_channel(rel, ch, sr, loops, is_music, errors):
    n = len(ch)
    pk = max(abs(v) for v in ch)
    if dbfs(rms(ch)) < -40 or dbfs(pk) < -12:
        errors.append("%s: too quiet (peak %.1f dBFS, rms %.1f dBFS)" % (rel, dbfs(pk), dbfs(rms(ch))))
    if sum(1 for v in ch if abs(v) >= 0.999):
        errors.append("%s: clipped samples" % rel)
    limit = -5.9 if is_music else -0.9
    if dbfs(pk) > limit:
        errors.append("%s: peak %.2f dBFS above %.1f" % (rel, dbfs(pk), limit))
    if abs(sum(ch) / n) > 0.01:
        errors.append("%s: DC offset" % rel)
    steps = sorted(abs(ch[i] - ch[i - 1]) for i in range(1, n))
    typical = steps[int(0.999 * (len(steps) - 1))]
    if loops:
        seam = abs(ch[0] - ch[-1])
        if seam > max(0.01, 1.5 * typical):
            errors.append("%s: loop seam step %.4f (typical %.4f)" % (rel, seam, typical))
        w = max(1, int(0.05 * sr))
        a, b = rms(ch[-w:]), rms(ch[:w])
        # music may land a downbeat right at the loop point; sustained effects may not jump
        if not is_music and abs(dbfs(a) - dbfs(b)) > 6:
            errors.append("%s: loop seam level jump %.1f -> %.1f dBFS" % (rel, dbfs(a), dbfs(b)))
        if not is_music and abs(ch[0]) > 0.02:
            errors.append("%s: loop does not start at a zero crossing (%.4f)" % (rel, ch[0]))
    else:
        if abs(ch[0]) > 0.05:
            errors.append("%s: starts with a click (%.3f)" % (rel, ch[0]))
        if abs(ch[-1]) > 0.01:
            errors.append("%s: ends abruptly (%.3f)" % (rel, ch[-1]))
    return pk


def check_wavs(wav_dir, manifest, errors):
    for e in manifest:
        rel = e["path"]
        path = Path(wav_dir) / (rel + ".wav")
        if not path.exists():
            errors.append("%s: WAV missing" % rel)
            continue
        sr, chans = dsp.read_wav(path)
        if len(chans[0]) != e.get("frames") or abs(len(chans[0]) / sr - e["seconds"]) > 0.002:
            errors.append("%s: length %.3f s, manifest says %.3f" % (rel, len(chans[0]) / sr, e["seconds"]))
        is_music = rel.startswith("Music/")
        pk = max(check_channel(rel, ch, sr, e["loop"], is_music, errors) for ch in chans)
        if is_music and dbfs(pk) < -6.5:
            errors.append("%s: music peak %.2f dBFS, expected about -6" % (rel, dbfs(pk)))


def compare_dirs(a, b, errors):
    fa = sorted(p.relative_to(a) for p in Path(a).rglob("*.wav"))
    fb = sorted(p.relative_to(b) for p in Path(b).rglob("*.wav"))
    if fa != fb:
        errors.append("determinism: the two renders produced different file sets")
    same = 0
    for rel in fa:
        if (Path(a) / rel).read_bytes() != (Path(b) / rel).read_bytes():
            errors.append("determinism: %s differs between renders" % rel)
        else:
            same += 1
    print("determinism: %d of %d WAVs byte-identical across two renders" % (same, len(fa)))


def check_committed(errors):
    man = json.loads(synth.MANIFEST.read_text())["clips"]
    paths = sorted(e["path"] for e in man)
    if paths != expected_paths():
        missing = set(expected_paths()) - set(paths)
        extra = set(paths) - set(expected_paths())
        errors.append("manifest: missing %s, unexpected %s" % (sorted(missing), sorted(extra)))
    for e in man:
        for field in ("path", "seconds", "loop", "description"):
            if field not in e:
                errors.append("manifest: %s lacks %s" % (e.get("path"), field))
    total = 0
    with tempfile.TemporaryDirectory(prefix="kestrix-ogg-") as tmp:
        for e in man:
            ogg = synth.CONTENT / (e["path"] + ".ogg")
            if not ogg.exists():
                errors.append("%s: OGG missing" % e["path"])
                continue
            total += ogg.stat().st_size
            wav = Path(tmp) / "x.wav"
            subprocess.run(["sndfile-convert", "-pcm16", str(ogg), str(wav)], check=True,
                           stdout=subprocess.DEVNULL)
            sr, chans = dsp.read_wav(wav)
            secs = len(chans[0]) / sr
            if len(chans[0]) != e.get("frames"):
                errors.append("%s: OGG decodes to %d frames, manifest says %s" % (e["path"], len(chans[0]), e.get("frames")))
            if abs(secs - e["seconds"]) > 0.002:
                errors.append("%s: OGG decodes to %.3f s, manifest says %.3f" % (e["path"], secs, e["seconds"]))
            pk = max(max(abs(v) for v in ch) for ch in chans)
            if pk >= 0.99:
                errors.append("%s: OGG clips after decoding (peak %.3f)" % (e["path"], pk))
            if shutil.which("soxi"):
                out = subprocess.run(["soxi", "-D", str(ogg)], capture_output=True, text=True).stdout
                if out.strip() and abs(float(out) - e["seconds"]) > 0.002:
                    errors.append("%s: soxi length %s differs" % (e["path"], out.strip()))
    folders = sum(f.stat().st_size for d in ("Sounds", "Music") for f in (synth.CONTENT / d).rglob("*") if f.is_file())
    print("committed: %d clips, %.2f MB of OGG, %.2f MB in content/Sounds + content/Music"
          % (len(man), total / 1e6, folders / 1e6))
    if folders > SIZE_LIMIT:
        errors.append("size: %.2f MB exceeds the 8 MB budget" % (folders / 1e6))


def render(dirname):
    subprocess.run([sys.executable, str(HERE / "synth.py"), "--wav-only", dirname], check=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--wav-dir")
    ap.add_argument("--quick", action="store_true")
    args = ap.parse_args()
    errors = []
    with tempfile.TemporaryDirectory(prefix="kestrix-check-") as tmp:
        if args.wav_dir:
            wav_dir = args.wav_dir
        else:
            wav_dir = str(Path(tmp) / "a")
            render(wav_dir)
            if not args.quick:
                render(str(Path(tmp) / "b"))
                compare_dirs(wav_dir, str(Path(tmp) / "b"), errors)
        man = json.loads(synth.MANIFEST.read_text())["clips"] if synth.MANIFEST.exists() else []
        if not man:
            errors.append("manifest missing: run synth.py")
        check_wavs(wav_dir, man, errors)
        print("checked %d WAVs" % len(man))
        if not args.wav_dir:
            check_committed(errors)
        # the render must match what is committed
        for e in man:
            wav = Path(wav_dir) / (e["path"] + ".wav")
            if wav.exists():
                import hashlib
                if hashlib.sha256(wav.read_bytes()).hexdigest()[:16] != e.get("pcmHash"):
                    errors.append("%s: render differs from the committed clip (run synth.py)" % e["path"])
    for err in errors:
        print("FAIL", err)
    print("OK" if not errors else "%d problem(s)" % len(errors))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
