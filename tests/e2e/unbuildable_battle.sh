#!/usr/bin/env bash
# unbuildable_battle.sh KESTRIX KESTRIX_SIM CONTENT_DIR
# Content a battle cannot be built from (no maps, no fighters, a fighter with no forms, a missing or
# escaping map, no usable skeleton) ends the run: status 1 and one line saying why, never a fight
# that runs on with nobody in it. Each case damages a copy of the content.
set -u
kestrix=$1; sim=$2; content=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/.local/share"
mkdir -p "$XDG_DATA_HOME"
failed=0

# damage NAME PYTHON: a copy of the content (documents copied, sounds and pictures linked) changed by PYTHON,
# which sees load(path) and save(path, doc) relative to the copy.
damage() {
    local dir="$tmp/$1"
    mkdir -p "$dir"
    for entry in "$content"/*; do
        case $(basename "$entry") in
            Sounds|Music|Art|UI) ln -s "$entry" "$dir/" ;;
            *) cp -r "$entry" "$dir/" ;;
        esac
    done
    python3 - "$dir" "$2" <<'PY'
import json, os, sys
root, code = sys.argv[1], sys.argv[2]
def load(p): return json.load(open(os.path.join(root, p)))
def save(p, d): json.dump(d, open(os.path.join(root, p), "w"), indent=1)
exec(code)
PY
}

# expect NAME WANT BINARY ARGS...: status 1, WANT in the output, no outcome line, within the time limit.
expect() {
    local name=$1 want=$2; shift 2
    local out="$tmp/$name.out"
    KESTRIX_CONTENT_DIR="$tmp/${name%%.*}" timeout 60 "$@" >"$out" 2>&1
    local rc=$?
    if [ "$rc" != 1 ]; then
        echo "FAIL $name: exit $rc, want 1"; tail -5 "$out"; failed=1; return
    fi
    if ! grep -qF -- "$want" "$out"; then
        echo "FAIL $name: output lacks: $want"; tail -5 "$out"; failed=1; return
    fi
    if grep -q '^battle:' "$out"; then
        echo "FAIL $name: a fight was reported"; grep '^battle:' "$out"; failed=1; return
    fi
    echo "ok: $name -> $(grep -F -- "$want" "$out" | head -1)"
}

damage nomaps 't = load("DataTable/ConfigBattleMap.json"); t["records"] = []; save("DataTable/ConfigBattleMap.json", t)'
damage nofighters 't = load("DataTable/ConfigFighter.json"); t["records"] = []; save("DataTable/ConfigFighter.json", t)'
damage noforms 't = load("DataTable/ConfigFighter.json"); t["records"][0]["level_data"] = "Nobody_1"; save("DataTable/ConfigFighter.json", t)'
damage nomap 't = load("DataTable/ConfigBattleMap.json"); t["records"][0]["prefab"] = "NoSuchMap"; save("DataTable/ConfigBattleMap.json", t)'
damage escape 't = load("DataTable/ConfigBattleMap.json"); t["records"][0]["prefab"] = "../../etc/x"; save("DataTable/ConfigBattleMap.json", t)'
damage noskeletons '
for s in load("Skeletons/SkeletonSets.json")["sets"]: save(s + ".json", {"bones": 5})'
# Fighter 0 uses set 1: a radius of 1.6e16 fails that set alone, and must not hand the fighter set 2.
damage hugeradius '
s = load("Skeletons/standard.json")
s["skins"][0]["attachments"]["pelvis"]["pelvis"]["radius"] = 1.6e16
save("Skeletons/standard.json", s)'

# In a window (E2E_XVFB=1, under an X server of its own): a clean exit with the reason, not a frozen fight.
if [ "${E2E_XVFB:-}" = 1 ]; then
    unset SDL_VIDEODRIVER
    expect noforms.window "kestrix: battle: fighter 0 (" xvfb-run -a -s "-screen 0 1280x720x24" "$kestrix" --battle --player 0 --npc 1
    exit $failed
fi

battle=(--battle --headless --frames 300 --seed 1)
expect nomaps "kestrix: battle: the map table DataTable/ConfigBattleMap is empty" "$kestrix" "${battle[@]}" --map -1
expect nofighters "kestrix: battle: the fighter table DataTable/ConfigFighter is empty" "$kestrix" "${battle[@]}" --player -1 --npc -1
expect noforms "kestrix: battle: fighter 0 (" "$kestrix" "${battle[@]}" --player 0 --npc 1
expect noforms.no-frames "has no power-level record (level_data \"Nobody_1\")" "$kestrix" --battle --headless --player 0 --npc 1
expect nomap "kestrix: battle: DataTable/ConfigBattleMap map 0: no map Map/NoSuchMap" "$kestrix" "${battle[@]}" --map 0
expect escape "kestrix: battle: DataTable/ConfigBattleMap map 0: prefab \"../../etc/x\" is not a file name in Map/" "$kestrix" "${battle[@]}" --map 0
expect noskeletons "has no usable skeleton set" "$kestrix" "${battle[@]}" --player 0 --npc 1
expect hugeradius "kestrix: battle: fighter 0 (" "$kestrix" "${battle[@]}" --player 0 --npc 2 --autoplay
expect hugeradius.reason "\"radius\" = 1.6e+16 is outside" "$kestrix" "${battle[@]}" --player 0 --npc 2

# The simulator refuses what it can see in the tables and ends a batch whose match cannot be built.
sim_args=(--matches 3 --seed 1 --threads 2 --json)
expect nomaps.sim "kestrix-sim: no playable fighter or map in the tables" "$sim" "${sim_args[@]}"
expect noforms.sim "kestrix-sim: match 0 (player 0, npc 1, map 0): fighter 0 (" "$sim" "${sim_args[@]}" --player 0 --npc 1 --map 0
expect escape.sim "prefab \"../../etc/x\" is not a file name in Map/" "$sim" "${sim_args[@]}" --map 0
expect noskeletons.sim "has no usable skeleton set" "$sim" "${sim_args[@]}"

exit $failed
