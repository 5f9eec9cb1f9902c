#!/usr/bin/env bash
# house_ads.sh KESTRIX: a booster bought with a rewarded video against the house ads, by keys. After
# the first-run battle the walk opens the booster dialog before a versus fight, asks for the KI
# booster's video and says Watch; the card runs 1 s. Watched to the end the booster and the view are
# in the save and "WATCH_ADS" (type "BOOSTER") then "USE_BOOSTER" are in both analytics files;
# cancelled or failing, the video pays nothing, tracks nothing and the booster dialog is back in charge.
set -u
bin=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/.local/share"
mkdir -p "$XDG_DATA_HOME"
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "$1"; echo "--- stdout"; tail -8 "$tmp/out"; echo "--- stderr"; tail -5 "$tmp/err"; exit 1; }
run() { timeout 120 "$bin" --headless --fast --seed 1 --now 2027-03-01T12:00:00 --print-menus "$@" >"$tmp/out" 2>"$tmp/err"; }

run --frames 1200 --input-script "$here/mash_attack.txt" --data-dir "$tmp/first" || fail "first run: exit $?"
python3 - "$tmp/walk.txt" <<'PY'
import sys
ev, f = [], 60
def press(sig, n=1, gap=8):
    global f
    for _ in range(n):
        ev.append((f, sig + " down")); ev.append((f + 2, sig + " up")); f += gap
press("MENU_CONFIRM", gap=40)                     # MainMenu: Start
press("MENU_CONFIRM", gap=40)                     # SelectModeMenu: Continue (versus)
press("MENU_RIGHT"); press("MENU_CONFIRM")        # a fighter
press("MENU_DOWN", 9); press("MENU_CONFIRM", gap=30)  # Choose: the opponent
press("MENU_CONFIRM"); press("MENU_DOWN", 9); press("MENU_CONFIRM", gap=40)  # Fight: BoosterDialog
press("MENU_UP", gap=12); press("MENU_CONFIRM", gap=40)  # KI's video button: the question
press("MENU_CONFIRM", gap=180)                    # Watch: the card, watched or not
with open(sys.argv[1], "w") as out:
    for frame, event in ev:
        print(frame, event, file=out)
    print("# frames", f, file=out)
PY
frames=$(sed -n 's/^# frames //p' "$tmp/walk.txt")
counts() {  # boostKi rewardVideoView totalAdsWatched, then the analytics lines of the video
  "$bin" --dump-save --data-dir "$1" 2>/dev/null | python3 -c '
import json, sys
p = json.load(sys.stdin)["progress_record"]
print(p["boostKi"], p["rewardVideoView"], p["totalAdsWatched"])'
  for f in app_events event_log; do
    grep -ho '"event":"\(WATCH_ADS\|USE_BOOSTER\)"[^}]*}' "$1/analytics/$f.jsonl" | tr '\n' ' '; echo
  done
}
for outcome in ready cancel fail; do
  d="$tmp/$outcome"; cp -r "$tmp/first" "$d"
  KESTRIX_ADS_VIDEO=$outcome KESTRIX_ADS_VIDEO_SECONDS=1 KESTRIX_ADS_INTERSTITIAL=off \
    run --frames "$frames" --input-script "$tmp/walk.txt" --data-dir "$d" || fail "$outcome: exit $?"
  grep -qx 'dialog: show BoosterDialog' "$tmp/out" || fail "$outcome: the booster dialog did not open"
  got=$(counts "$d")
  case $outcome in
    ready)
      want='1 1 1
"event":"WATCH_ADS","time":"T","params":{"User_Playing_Time":1,"User_Pay_Type":"Free","User_Collection":3,"Ads_Type":"BOOSTER"} "event":"USE_BOOSTER","time":"T","params":{"User_Playing_Time":1,"User_Pay_Type":"Free","User_Collection":3,"Booster":"KI","Mode":"VERSUS"} 
"event":"WATCH_ADS","time":"T","params":{"User_Playing_Time":"1","User_Pay_Type":"Free","User_Collection":"3","Ads_Type":"BOOSTER"} "event":"USE_BOOSTER","time":"T","params":{"User_Playing_Time":"1","User_Pay_Type":"Free","User_Collection":"3","Booster":"KI","Mode":"VERSUS"} ' ;;
    *) want='0 0 0' ;;  # and no lines of the video in either file
  esac
  got=$(sed -E 's/"time":"[^"]*"/"time":"T"/g' <<<"$got")
  [ "$got" = "$want" ] || fail "$outcome: want
$want
got
$got"
done
echo "ok: the KI booster by video: paid and tracked when watched, nothing when cancelled or failing"
