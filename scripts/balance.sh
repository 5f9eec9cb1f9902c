#!/usr/bin/env bash
# balance.sh [--build DIR] [--matches N] [--ladder-matches N] [--seed S] [--threads T]
#
# The balance check, measured with kestrix-sim on the content as it stands:
#   fighters  every fighter wins 0.40-0.60 of its MEDIUM-against-MEDIUM matches, the free
#             starters (price 0) at least 0.45;
#   ladder    each difficulty beats the one below in at least 60 % of matches and HELL beats
#             EASY in at least 90 %, both ways round (the stronger as the autoplayer against
#             the weaker opponent, and the weaker autoplayer against the stronger opponent);
#   ultimates against EASY the player's ultimates go off (landed share >= 0.7); 400 matches
#             hold at least 20 beam clashes;
#   content   kestrix --validate-content passes.
# Prints a table per check and PASS/FAIL per rule; exits 1 when any rule fails.
set -uo pipefail
cd "$(dirname "$0")/.."

build=build/default
matches=6000
ladder=1000
seed=1
threads=all
while [ $# -gt 0 ]; do
    case "$1" in
        --build) build=$2; shift 2 ;;
        --matches) matches=$2; shift 2 ;;
        --ladder-matches) ladder=$2; shift 2 ;;
        --seed) seed=$2; shift 2 ;;
        --threads) threads=$2; shift 2 ;;
        -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "balance.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
sim="$build/kestrix-sim"
game="$build/kestrix"
for b in "$sim" "$game"; do
    [ -x "$b" ] || { echo "balance.sh: $b is missing (build first)" >&2; exit 2; }
done
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

run() {  # run OUT ARGS...: one batch's JSON into $tmp/OUT
    local out=$1
    shift
    "$sim" --seed "$seed" --threads "$threads" --json "$@" >"$tmp/$out" 2>/dev/null ||
        { echo "balance.sh: kestrix-sim $* failed" >&2; exit 2; }
}

run fighters.json --matches "$matches" --difficulty MEDIUM --player-skill MEDIUM
levels="EASY MEDIUM HARD HELL"
for p in $levels; do
    for d in $levels; do
        [ "$p" = "$d" ] || run "ladder-$p-$d.json" --matches "$ladder" --player-skill "$p" --difficulty "$d"
    done
done
run easy.json --matches 400 --difficulty EASY
run clashes.json --matches 400
"$game" --validate-content >"$tmp/validate.txt" 2>&1
validate=$?

python3 - "$tmp" "$validate" "content/DataTable/ConfigFighter.json" <<'PY'
import json, os, sys

tmp, validate, table = sys.argv[1], int(sys.argv[2]), sys.argv[3]
load = lambda name: json.load(open(os.path.join(tmp, name)))
failed = []

def rule(ok, text):
    print(("PASS " if ok else "FAIL ") + text)
    if not ok:
        failed.append(text)

rows = json.load(open(table))["records"]
starters = {i for i, r in enumerate(rows) if r["unlock_price"] == 0 and r["price_type"] == 0}
batch = load("fighters.json")
print("fighters: %d matches, MEDIUM against MEDIUM, seed %d, state %s"
      % (batch["matches"], batch["seed"], batch["state_hash"]))
print("%4s  %-18s %7s %6s %6s" % ("id", "name", "matches", "wins", "rate"))
fighters = sorted(batch["fighters"], key=lambda f: f["wins"] / f["matches"])
for f in fighters:
    rate = f["wins"] / f["matches"]
    mark = " starter" if f["id"] in starters else ""
    print("%4d  %-18s %7d %6d %6.3f%s" % (f["id"], f["name"], f["matches"], f["wins"], rate, mark))
low, high = fighters[0], fighters[-1]
rate = lambda f: f["wins"] / f["matches"]
rule(all(0.40 <= rate(f) <= 0.60 for f in fighters),
     "every fighter wins 0.40-0.60 (lowest %s %.3f, highest %s %.3f)"
     % (low["name"], rate(low), high["name"], rate(high)))
firsts = [f for f in fighters if f["id"] in starters]
worst = min(firsts, key=rate) if firsts else None
rule(worst is not None and rate(worst) >= 0.45,
     "the free starters win at least 0.45 (%s)" % ", ".join("%s %.3f" % (f["name"], rate(f)) for f in firsts))

levels = ["EASY", "MEDIUM", "HARD", "HELL"]
print()
print("ladder: player wins per batch (rows: the autoplayer's skill, columns: the opponent's difficulty)")
print("%-8s" % "" + "".join("%9s" % d for d in levels))
for p in levels:
    cells = []
    for d in levels:
        if p == d:
            cells.append("%9s" % "-")
        else:
            j = load("ladder-%s-%s.json" % (p, d))
            cells.append("%9.3f" % (j["player_wins"] / j["matches"]))
    print("%-8s" % p + "".join(cells))

def beats(strong, weak):
    a = load("ladder-%s-%s.json" % (strong, weak))
    b = load("ladder-%s-%s.json" % (weak, strong))
    return a["player_wins"] / a["matches"], b["npc_wins"] / b["matches"]

for weak, strong in zip(levels, levels[1:]):
    as_player, as_npc = beats(strong, weak)
    rule(min(as_player, as_npc) >= 0.60, "%s beats %s in at least 60 %% (as the player %.3f, as the opponent %.3f)"
         % (strong, weak, as_player, as_npc))
as_player, as_npc = beats("HELL", "EASY")
rule(min(as_player, as_npc) >= 0.90,
     "HELL beats EASY in at least 90 %% (as the player %.3f, as the opponent %.3f)" % (as_player, as_npc))

print()
easy, clashes = load("easy.json"), load("clashes.json")
print("ultimates: against EASY %d matches, %d ultimates, the player's %d, landed share %.3f; "
      "MEDIUM %d matches, %d ultimates, %d clashes, %d knock-outs by ultimate"
      % (easy["matches"], easy["ultimates"], easy["player_ultimates"], easy["player_ultimate_landed_share"],
         clashes["matches"], clashes["ultimates"], clashes["clashes"], clashes["knockouts_by_ultimate"]))
rule(easy["player_ultimate_landed_share"] >= 0.7,
     "against EASY the player's ultimates go off (landed share %.3f >= 0.7)" % easy["player_ultimate_landed_share"])
rule(clashes["clashes"] >= 20, "400 matches hold at least 20 clashes (%d)" % clashes["clashes"])

print()
rule(validate == 0, "kestrix --validate-content")
print()
print("balance: %s" % ("FAIL (%d rules)" % len(failed) if failed else "PASS"))
sys.exit(1 if failed else 0)
PY
