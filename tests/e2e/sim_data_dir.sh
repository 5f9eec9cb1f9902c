#!/usr/bin/env bash
# sim_data_dir.sh KESTRIX_SIM: a batch leaves the user's data dir exactly as it was (here it holds
# a prefs file the game could not read, which opening would move aside) and leaves nothing
# behind in the temp dir.
set -u
bin=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" TMPDIR="$tmp/tmp"
unset XDG_DATA_HOME
user="$HOME/.local/share/Tavro/Kestrix"
mkdir -p "$user" "$TMPDIR"
printf '{ not a store' >"$user/prefs.json"
before=$(cd "$HOME" && find . | sort)
"$bin" --matches 4 --seed 5 --threads 2 --max-frames 300 --json >"$tmp/out" 2>"$tmp/err" || {
  echo "kestrix-sim failed"; tail -5 "$tmp/err"; exit 1; }
grep -q '"matches": 4' "$tmp/out" || { echo "no summary"; cat "$tmp/out"; exit 1; }
after=$(cd "$HOME" && find . | sort)
[ "$before" = "$after" ] || { echo "the data dir changed:"; diff <(echo "$before") <(echo "$after"); exit 1; }
[ "$(cat "$user/prefs.json")" = '{ not a store' ] || { echo "prefs.json was rewritten"; exit 1; }
left=$(ls -A "$TMPDIR")
[ -z "$left" ] || { echo "left in the temp dir: $left"; exit 1; }
echo "ok: the data dir and the temp dir are as they were"
