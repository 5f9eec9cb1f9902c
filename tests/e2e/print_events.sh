#!/usr/bin/env bash
# print_events.sh KESTRIX: an autoplayed fight with --print-events prints its outcome line and,
# beside it and the progress line, only battle events, each one JSON object on one line with "frame" and "event".
set -u
bin=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/.local/share"
mkdir -p "$XDG_DATA_HOME"
"$bin" --battle --headless --autoplay --frames 9000 --seed 2 --mode VERSUS --player 0 --npc 1 --map 0 \
  --print-events >"$tmp/out" 2>"$tmp/err"
rc=$?
if [ "$rc" != 0 ]; then echo "exit $rc"; tail -5 "$tmp/err"; exit 1; fi
python3 - "$tmp/out" <<'PY'
import json, sys
lines = open(sys.argv[1]).read().splitlines()
outcomes = [l for l in lines if l.startswith("battle: ")]
if len(outcomes) != 1:
    sys.exit(f"want one outcome line, got {len(outcomes)}")
progress = [l for l in lines if l.startswith("progress: ")]
if len(progress) != 1:
    sys.exit(f"want one progress line, got {len(progress)}")
events, last = 0, -1
for n, line in enumerate(lines, 1):
    if line.startswith("battle: ") or line.startswith("progress: "):
        continue
    try:
        e = json.loads(line)
    except ValueError as err:
        sys.exit(f"line {n} is not JSON ({err}): {line}")
    if not isinstance(e, dict) or not isinstance(e.get("frame"), int) or not isinstance(e.get("event"), str):
        sys.exit(f"line {n} lacks an integer frame or an event name: {line}")
    if e["frame"] < last:
        sys.exit(f"line {n} goes back in time: {line}")
    last = e["frame"]
    events += 1
print(f"ok: {events} event lines, outcome: {outcomes[0]}")
PY
