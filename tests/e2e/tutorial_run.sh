#!/usr/bin/env bash
# tutorial_run.sh KESTRIX: a fresh install plays the tutorial to its end and reaches the main menu,
# headless, on scripted input: every lesson done as a player would (the move in two holds that add
# up, three separate attack presses, a blocked shot, a charge, two ki shots, the ultimate, a counter,
# the teleport in the frozen lesson), the end message confirmed, the fight won, then the main menu.
# Run 2 skips at the first lesson: only the end message, no lesson reported, and the fight still starts.
set -u
bin=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/.local/share"
mkdir -p "$XDG_DATA_HOME"

fail() {
  echo "$1"
  [ -f "$tmp/out" ] && grep -E '^(menu|dialog):' "$tmp/out" | tail -20
  [ -f "$tmp/err" ] && grep -E 'tutorial' "$tmp/err"
  exit 1
}
run() {  # run NAME FRAMES SCRIPT on a fresh data dir of its own
  rm -rf "$tmp/$1.d" && mkdir -p "$tmp/$1.d"
  timeout 120 "$bin" --headless --seed 1 --now 2027-03-01T12:00:00 --print-menus --print-events \
    --data-dir "$tmp/$1.d" --frames "$2" --input-script "$3" >"$tmp/out" 2>"$tmp/err"
}

lessons() {  # lessons NAME: the steps of the "DONE_TUTORIAL" events in that run's analytics, in order
  cat "$tmp/$1.d"/analytics/event_log*.jsonl 2>/dev/null | python3 -c '
import json, sys
for line in sys.stdin:
    e = json.loads(line)
    if e.get("event") == "DONE_TUTORIAL":
        print(e["params"]["step"], end=" ")'
}

# The frames are the game's: the tutorial starts at frame 161, when the opening hands over.
python3 - "$tmp/play.txt" "$tmp/skip.txt" <<'PY'
import sys
def script(path, events):
    with open(path, "w") as out:
        for frame, event in sorted(events, key=lambda e: e[0]):
            print(frame, event, file=out)
ev = []
def press(f, b, n=2): ev.extend([(f, b + " down"), (f + n, b + " up")])
def hold(f, b, n): ev.extend([(f, b + " down"), (f + n, b + " up")])
def mash(f, until):  # walk in and attack every 8 frames
    ev.append((f, "Horizontal 1"))
    for g in range(f + 10, until, 8): press(g, "ATK")
    ev.append((until, "Horizontal 0"))
ev += [(180, "Horizontal 1"), (210, "Horizontal 0"), (220, "Horizontal -1"), (258, "Horizontal 0")]  # 1 s + 1.27 s
for f in (290, 300, 310): press(f, "ATK")
hold(318, "BLOCK", 100)   # held as the lesson begins: the first shot is blocked
hold(440, "CHARGE", 70)
for f in (540, 555): press(f, "KI")
hold(600, "CHARGE", 110)  # full ki: the charge transforms first, then KI fires the ultimate
press(680, "KI"); press(695, "KI")
hold(745, "CHARGE", 150)  # the counter: charge held, block pressed as the opponent attacks
for f in range(752, 890, 10): press(f, "BLOCK")
press(915, "TELEPORT")    # the game is frozen from frame 906
press(960, "MENU_CONFIRM")
mash(1040, 3000)
script(sys.argv[1], ev)
ev = []
press(200, "MENU_BACK")   # Backspace or a pad's B
press(240, "MENU_CONFIRM")
mash(320, 2400)
script(sys.argv[2], ev)
PY

run play 2400 "$tmp/play.txt" || fail "play: exit $?"
steps=$(lessons play)
[ "$steps" = "0 1 2 3 4 5 6 " ] || fail "play: lessons reported: '$steps' (want 0 to 6 in order)"
grep -q 'tutorial: frozen for the teleport' "$tmp/err" || fail "play: no frozen teleport lesson"
grep -q '"event":"teleport","side":"player"' "$tmp/out" || fail "play: the player never teleported"
opened=$(grep -E '^(menu: push|dialog: show) ' "$tmp/out" | sed -E 's/^(menu: push|dialog: show) //' | tr '\n' ' ')
# Back on the main menu after the first battle, the first daily reward is offered.
[ "$opened" = "EmptyMenu MessageDialog MainMenu DailyRewardDialog " ] ||
  fail "play: want EmptyMenu MessageDialog MainMenu DailyRewardDialog, got: $opened"
grep -q '"event":"win","side":"player"' "$tmp/out" || fail "play: the fight after the tutorial was not won"
grep '^menu: ' "$tmp/out" | tail -1 | grep -qx 'menu: push MainMenu' || fail "play: does not end on the main menu"
playframe=$(grep -oE 'end message at frame [0-9]+' "$tmp/err" | grep -oE '[0-9]+$')

run skip 2400 "$tmp/skip.txt" || fail "skip: exit $?"
[ -z "$(lessons skip)" ] || fail "skip: a lesson was reported although none was done"
opened=$(grep -E '^(menu: push|dialog: show) ' "$tmp/out" | sed -E 's/^(menu: push|dialog: show) //' | tr '\n' ' ')
[ "$opened" = "EmptyMenu MessageDialog MainMenu DailyRewardDialog " ] ||
  fail "skip: want EmptyMenu MessageDialog MainMenu DailyRewardDialog, got: $opened"
echo "ok: tutorial played (lessons $steps; end message at frame $playframe) and skipped, both to the main menu"
