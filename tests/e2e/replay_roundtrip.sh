#!/usr/bin/env bash
# replay_roundtrip.sh KESTRIX: records an autoplayed fight, plays it back (must match),
# then plays back a tampered and a broken file (must be reported, not crash).
set -u
bin=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/.local/share"
mkdir -p "$XDG_DATA_HOME"
fail() { echo "FAIL: $*"; tail -3 "$tmp/out" 2>/dev/null; exit 1; }

"$bin" --battle --mode VERSUS --player 2 --npc 3 --map 1 --difficulty HARD --headless --autoplay --seed 9 \
  --frames 3000 --record "$tmp/fight.replay" >"$tmp/out" 2>&1 || fail "record run exited $?"
[ -s "$tmp/fight.replay" ] || fail "no replay written"

"$bin" --headless --replay "$tmp/fight.replay" >"$tmp/out" 2>&1 || fail "replay exited $?"
grep -q "replay: ok" "$tmp/out" || fail "replay did not report ok"

# Flip the buttons of one recorded input: the fight must end elsewhere, and say so.
python3 - "$tmp/fight.replay" "$tmp/tampered.replay" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
assert d["input"], "no input recorded"
e = d["input"][len(d["input"]) // 3]
e[3] ^= 1; e[4] ^= 1
json.dump(d, open(sys.argv[2], "w"))
PY
"$bin" --headless --replay "$tmp/tampered.replay" >"$tmp/out" 2>&1
rc=$?
[ $rc -eq 3 ] || fail "tampered replay exited $rc, want 3"
grep -q "replay: MISMATCH" "$tmp/out" || fail "no mismatch reported"

# A file from before the rules were kept plays on rules derived as before.
python3 - "$tmp/fight.replay" "$tmp/old.replay" "$tmp/other.replay" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
assert d["version"] == 2 and d["rules"]["playerId"] >= 0, "rules not recorded"
old = dict(d); del old["rules"]; old["version"] = 1
json.dump(old, open(sys.argv[2], "w"))
d["rules"]["playerId"] += 1  # rules for another fighter than the choices prepare
json.dump(d, open(sys.argv[3], "w"))
PY
"$bin" --headless --replay "$tmp/old.replay" >"$tmp/out" 2>&1 || fail "replay without rules exited $?"
grep -q "replay: ok" "$tmp/out" || fail "replay without rules did not report ok"
"$bin" --headless --replay "$tmp/other.replay" >"$tmp/out" 2>&1
rc=$?
[ $rc -eq 1 ] || fail "replay with disagreeing rules exited $rc, want 1"
grep -q "the battle was prepared for" "$tmp/out" || fail "no clear message for disagreeing rules"

printf '{"format":"kestrix-replay","version":1,"seed":"x"}' >"$tmp/broken.replay"
"$bin" --headless --replay "$tmp/broken.replay" >"$tmp/out" 2>&1
rc=$?
[ $rc -eq 1 ] || fail "broken replay exited $rc, want 1"
grep -q "not a valid replay" "$tmp/out" || fail "no clear message for a broken replay"
echo "ok: record, replay, old, disagreeing, tampered and broken replays"
