#!/usr/bin/env bash
# monkey.sh KESTRIX: the monkey runs the game and its fights without a crash, and one seed makes
# one run: the same menu and dialog lines, the same fight.
set -u
bin=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/.local/share"
mkdir -p "$XDG_DATA_HOME"
run() {  # run NAME ARGS...: exit 0 required; keeps the lines that must repeat
    local name=$1
    shift
    local d="$tmp/$name.d"
    mkdir -p "$d"
    "$bin" --headless --print-menus --data-dir "$d" "$@" >"$tmp/$name.out" 2>"$tmp/$name.err"
    local rc=$?
    if [ "$rc" != 0 ]; then echo "$name: exit $rc"; tail -5 "$tmp/$name.err"; exit 1; fi
    grep -E '^(menu: |dialog: |battle: )' "$tmp/$name.out" >"$tmp/$name.lines"
}
run game1 --monkey 3000 --seed 5
run game2 --monkey 3000 --seed 5
cmp -s "$tmp/game1.lines" "$tmp/game2.lines" || { echo "the same seed wandered differently"; diff "$tmp/game1.lines" "$tmp/game2.lines" | head; exit 1; }
run fight1 --battle --monkey 2500 --seed 4 --mode VERSUS
run fight2 --battle --monkey 2500 --seed 4 --mode VERSUS
grep -q '^battle: ' "$tmp/fight1.lines" || { echo "no battle line"; exit 1; }
cmp -s "$tmp/fight1.lines" "$tmp/fight2.lines" || { echo "the same seed fought differently"; diff "$tmp/fight1.lines" "$tmp/fight2.lines"; exit 1; }
echo "monkey: $(sort -u "$tmp/game1.lines" | grep -c '') distinct menu lines; fight: $(cat "$tmp/fight1.lines")"
