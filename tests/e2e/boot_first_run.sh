#!/usr/bin/env bash
# boot_first_run.sh KESTRIX: a bare start on a fresh data dir plays the first-run battle (its overlay
# opens the blank battle menu) and shows no main menu before it; the next start opens the main menu.
set -u
bin=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/.local/share"
mkdir -p "$XDG_DATA_HOME"
data="$tmp/data"
mkdir -p "$data"
fail() { echo "$1"; echo "--- menu lines"; grep -E '^(menu|dialog):' "$tmp/out"; tail -3 "$tmp/err"; exit 1; }
run() { timeout 60 "$bin" --headless --frames 600 --print-menus --data-dir "$data" >"$tmp/out" 2>"$tmp/err"; }

run || fail "first start: exit $?"
first=$(grep -m1 -nE '^menu: push (EmptyMenu|MainMenu)' "$tmp/out")
case "$first" in
  *"menu: push EmptyMenu") ;;
  *) fail "first start: the first menu is not the battle's EmptyMenu (${first:-none})" ;;
esac
grep -q '^menu: push MainMenu' "$tmp/out" && fail "first start: the main menu came before the first-run battle"

run || fail "second start: exit $?"
grep -q '^menu: push MainMenu' "$tmp/out" || fail "second start: no main menu"
grep -q '^menu: push EmptyMenu' "$tmp/out" && fail "second start: a battle instead of the main menu"
echo "ok: first start into the first-run battle, the next one to the main menu"
