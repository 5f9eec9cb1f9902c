#!/usr/bin/env bash
# menu_walk.sh KESTRIX [window]: the walk through the game with keys only (menu signals, no taps).
# Run 1 on a fresh data dir skips the tutorial of the first-run battle, mashes attacks and lands on
# the main menu.
# Run 2 on the same data dir goes from the main menu through arcade, versus, survival and training:
# the mode menu, the fighter selection (versus and training pick an opponent too), the boosters, the
# versus screen and the fight, then the result menu (claim, or main menu after a defeat; training is
# left through the pause menu's Exit) and back to the main menu. The menu lines must come in the
# expected order and the save must show what was played. "window" runs both in a window under Xvfb.
set -u
bin=$1
where=${2:-headless}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/.local/share"
# The walk's presses are timed for menus without advertisements: no videos to offer, no interstitials.
export KESTRIX_ADS_VIDEO=unavailable KESTRIX_ADS_INTERSTITIAL=off
mkdir -p "$XDG_DATA_HOME"
data="$tmp/data"
mkdir -p "$data"
here=$(cd "$(dirname "$0")" && pwd)
if [ "$where" = window ] && ! command -v xvfb-run >/dev/null; then
  echo "skipped: no xvfb-run for the window walk"
  exit 77
fi

fail() {
  echo "$1"
  [ -f "$tmp/out" ] && { echo "--- menu lines"; grep -E '^(menu|dialog):' "$tmp/out" | tail -40; }
  [ -f "$tmp/err" ] && tail -5 "$tmp/err"
  exit 1
}
# One start of the game on the data dir: run FRAMES SCRIPT. A fixed clock and seed make it one run.
run() {
  local args=(--fast --seed 1 --now 2027-03-01T12:00:00 --print-menus --data-dir "$data" --frames "$1"
              --input-script "$2")
  if [ "$where" = window ]; then
    (unset SDL_VIDEODRIVER; timeout 600 xvfb-run -a -s "-screen 0 1280x720x24" "$bin" "${args[@]}") >"$tmp/out" 2>"$tmp/err"
  else
    timeout 120 "$bin" --headless "${args[@]}" >"$tmp/out" 2>"$tmp/err"
  fi
}
# The opened menus and shown dialogs, one a line.
opened() { grep -E '^(menu: push|dialog: show) ' "$tmp/out" | sed -E 's/^(menu: push|dialog: show) //'; }
save() { "$bin" --dump-save --data-dir "$data" 2>/dev/null; }

# Run 1: the first-run battle (its tutorial skipped with MENU_BACK, the end message confirmed),
# then the main menu.
python3 - "$tmp/first.txt" <<'EOF'
import sys
with open(sys.argv[1], "w") as out:
    print("200 MENU_BACK down\n202 MENU_BACK up\n240 MENU_CONFIRM down\n242 MENU_CONFIRM up", file=out)
    print("320 Horizontal 1", file=out)
    for f in range(330, 1400, 8):
        print(f, "ATK down", file=out); print(f + 2, "ATK up", file=out)
EOF
run 1500 "$tmp/first.txt" || fail "run 1: exit $?"
# Back from the first battle, the main menu offers the first daily reward (left unclaimed here).
[ "$(opened | tr '\n' ' ')" = "EmptyMenu MessageDialog MainMenu DailyRewardDialog " ] ||
  fail "run 1: want the first-run battle's EmptyMenu, the tutorial's end message, then MainMenu; got: $(opened | tr '\n' ' ')"
save | python3 -c 'import json,sys; sys.exit(0 if json.load(sys.stdin)["records"]["game_data"]["ShowControlTutorial"] else 1)' ||
  fail "run 1: the tutorial battle is not recorded as shown"

# Run 2: the script, made here so its frames read as steps. The frame counts are the game's: the
# navigation veil fades in and out in 0.3 s each (9 frames) and blocks input meanwhile.
python3 - "$tmp/walk.txt" <<'EOF'
import sys
ev, f = [], 60  # the main menu is up at frame 28 and its veil gone soon after
NAV = 40        # after a press that navigates (veil in, push, veil out) and a margin
STEP = 8        # after a press that moves the focus or changes the screen in place
FIGHT = 3600    # mashing until the fight is surely over: fights here last 2000 to 2700 frames
def press(sig, n=1, gap=STEP):
    global f
    for _ in range(n):
        ev.append((f, sig + " down")); ev.append((f + 2, sig + " up")); f += gap
def mash(n):  # walk in and attack every 8 frames
    global f
    ev.append((f, "Horizontal 1"))
    for g in range(f + 10, f + n, 8):
        ev.append((g, "ATK down")); ev.append((g + 2, "ATK up"))
    ev.append((f + n, "Horizontal 0")); f += n + 10
def walk(ups, pick, choose_opponent, boosters, leave, rating=False):
    press("MENU_CONFIRM", gap=NAV)              # MainMenu: Start -> SelectModeMenu
    # The focus starts on Continue: left to the lowest mode (Training), up to this one and pick it,
    # right (Difficulty; Continue where the mode has no difficulty), down to Continue.
    press("MENU_LEFT"); press("MENU_UP", ups); press("MENU_CONFIRM")
    press("MENU_RIGHT"); press("MENU_DOWN")
    press("MENU_CONFIRM", gap=NAV)              # Continue -> SelectFighterMenu, on the last fighter
    press(pick); press("MENU_CONFIRM")          # the fighter next to it
    press("MENU_DOWN", 9)                       # down the grid's rows to its button
    if choose_opponent:
        press("MENU_CONFIRM", gap=20)           # Choose -> the opponent, on the preselected one
        press("MENU_CONFIRM"); press("MENU_DOWN", 9)
    press("MENU_CONFIRM", gap=30)               # Fight -> BoosterDialog (training: the versus screen)
    if boosters:
        press("MENU_CONFIRM", gap=10)           # Next -> the versus screen, then the battle
    if leave == "result":
        mash(FIGHT)
        if rating:                              # the first won match asks for a rating: not now
            press("MENU_BACK", gap=20)
        # RewardMenu: after a win Claim is its only button; after a defeat the focus is on a
        # rebirth with Main Menu on its left. The second confirm must not pay again.
        press("MENU_LEFT"); press("MENU_CONFIRM", gap=3); press("MENU_CONFIRM", gap=150)
    else:
        mash(600)                               # training has no end:
        press("PAUSE", gap=30)                  # PauseMenu, on Resume
        press("MENU_DOWN"); press("MENU_CONFIRM", gap=150)  # Exit -> the menu scene
    press("MENU_BACK", gap=NAV)                 # SelectModeMenu -> MainMenu
walk(4, "MENU_RIGHT", False, True, "result", True)  # ARCADE with fighter 1, won
# The first return to the main menu after a battle offers the first daily reward: claim it, close the notice.
press("MENU_CONFIRM", gap=20); press("MENU_CONFIRM", gap=20)
walk(5, "MENU_RIGHT", True, True, "result")    # VERSUS, fighter 2 against the preselected 1
walk(3, "MENU_LEFT", False, True, "result")    # SURVIVAL with fighter 1
walk(0, "MENU_RIGHT", True, False, "pause")    # TRANING, fighter 2 against 1
with open(sys.argv[1], "w") as out:
    for frame, event in sorted(ev, key=lambda e: e[0]):
        print(frame, event, file=out)
    print("# frames", f + 30, file=out)
EOF
frames=$(sed -n 's/^# frames //p' "$tmp/walk.txt")
run "$frames" "$tmp/walk.txt" || fail "run 2: exit $?"
fight="SelectModeMenu SelectFighterMenu BoosterDialog PrepareFightMenu EmptyMenu RewardMenu SelectModeMenu MainMenu"
won="SelectModeMenu SelectFighterMenu BoosterDialog PrepareFightMenu EmptyMenu RewardMenu RatingDialog SelectModeMenu MainMenu"
want="MainMenu $won DailyRewardDialog MessageDialog $fight $fight SelectModeMenu SelectFighterMenu PrepareFightMenu EmptyMenu PauseMenu SelectModeMenu MainMenu "
got=$(opened | tr '\n' ' ')
[ "$got" = "$want" ] || fail "run 2: the walk went astray
want: $want
got:  $got"
tail -1 "$tmp/out" | grep -qx 'menu: push MainMenu' || fail "run 2: the walk does not end on the main menu"

# What was played is in the save: the fighter of the last start, one daily mission each for arcade
# (2), versus (1) and survival (3), zeni only for what was won, once (the arcade win pays 20, claimed
# with a double confirm, and the versus win 27; the survival defeat pays nothing) and the first daily
# reward (50), no boosters spent or left. Menus and advertisements draw from a stream of their own, so they
# do not change the fights.
save | python3 -c '
import json, sys
p = json.load(sys.stdin)["progress_record"]
checks = [
    ("lastHeroChoose", p["lastHeroChoose"], 2),
    ("daily missions", {k: v["n"] for k, v in p["dt"].items()}, {"1": 1, "2": 1, "3": 1}),
    ("zeni", p["vire"], 97),
    ("diamonds", p["diamond"], 0),
    ("boosters", [p["boostPower"], p["boostHp"], p["boostKi"]], [0, 0, 0]),
]
bad = [f"{name}: {got} (want {want})" for name, got, want in checks if got != want]
print("\n".join(bad) if bad else "save: " + ", ".join(f"{n}={g}" for n, g, _ in checks))
sys.exit(1 if bad else 0)' || fail "run 2: the save does not show the walk"
echo "ok: $where walk of $frames frames: first-run battle, then arcade, versus, survival and training back to the main menu"
