#!/usr/bin/env bash
# giftd.sh KESTRIX KESTRIX-GIFTD: the operators' side and the player's side of a gift code.
# Codes are added, listed and revoked in a database; `serve` publishes them on a free loopback port;
# `kestrix --redeem` pays a code once, refuses it the second time and refuses a revoked one.
set -u
k=$1
g=$2
tmp=$(mktemp -d)
gp=
trap '[ -n "$gp" ] && kill "$gp" 2>/dev/null; rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/.local/share"
mkdir -p "$XDG_DATA_HOME"
db="$tmp/codes.db"
fail() {
  echo "$1"
  [ -f "$tmp/log" ] && { echo "--- service log"; cat "$tmp/log"; }
  exit 1
}

"$g" add 'ab/../cd' --diamond 5 --db "$db" 2>"$tmp/e" && fail "a malformed code was added"
grep -q "malformed code" "$tmp/e" || fail "no reason given for a malformed code: $(cat "$tmp/e")"
[ -e "$db" ] && fail "a refused add created the database"
"$g" add KX7Q2M9A --diamond 50 --db "$db" >/dev/null || fail "add failed"
"$g" add KX7Q2M9A --diamond 50 --db "$db" 2>/dev/null && fail "a code was added twice"
"$g" add OLDCODE1 --diamond 5 --fighter Rendo --db "$db" >/dev/null || fail "add with a fighter failed"
"$g" add NEGATIVE --diamond -5 --db "$db" 2>/dev/null && fail "a negative amount was added"
"$g" revoke OLDCODE1 --db "$db" >/dev/null || fail "revoke failed"
"$g" list --db "$db" >"$tmp/list" || fail "list failed"
grep -q '^KX7Q2M9A diamond=50 udid=any expires=never$' "$tmp/list" || fail "list: $(cat "$tmp/list")"
grep -q '^OLDCODE1 diamond=5 fighter=Rendo .* revoked$' "$tmp/list" || fail "list: $(cat "$tmp/list")"

"$g" serve --db "$db" --port 0 >"$tmp/log" 2>&1 &
gp=$!
port=
for _ in $(seq 100); do
  port=$(sed -n 's|.*serving .* on http://127.0.0.1:\([0-9]*\)/$|\1|p' "$tmp/log")
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || fail "the service did not start"
export KESTRIX_GIFT_CODE_URL="http://127.0.0.1:$port/"
data="$tmp/data"
"$k" --redeem KX7Q2M9A --data-dir "$data" >"$tmp/a" 2>/dev/null || fail "first redeem failed: $(cat "$tmp/a")"
grep -qx 'Receive gift success!! 50 Diamond' "$tmp/a" || fail "first redeem: $(cat "$tmp/a")"
grep -qE '^progress: .*diamond=[0-9]+->[0-9]+.*gift_code.UsedGiftCode\+=KX7Q2M9A' "$tmp/a" || fail "first redeem: $(cat "$tmp/a")"
"$k" --redeem KX7Q2M9A --data-dir "$data" >"$tmp/b" 2>/dev/null && fail "second redeem succeeded"
grep -qx 'Giftcode error: UsedGiftCode!!' "$tmp/b" || fail "second redeem: $(cat "$tmp/b")"
grep -qx 'progress: none' "$tmp/b" || fail "second redeem changed something: $(cat "$tmp/b")"
"$k" --redeem OLDCODE1 --data-dir "$data" >"$tmp/c" 2>/dev/null && fail "a revoked code paid"
grep -qx 'Giftcode error: Invalid_GiftCode!!' "$tmp/c" || fail "revoked code: $(cat "$tmp/c")"
# Two lookups reached the service (the used code was refused without one), each logged.
[ "$(grep -c ' lookup ' "$tmp/log")" -eq 2 ] || fail "expected 2 logged lookups"
grep -q 'lookup OLDCODE1 from 127.0.0.1: revoked 404' "$tmp/log" || fail "the revoked lookup is not logged"
kill -TERM "$gp"
wait "$gp" || fail "the service did not stop cleanly on TERM"
gp=
grep -q 'kestrix-giftd: stopped' "$tmp/log" || fail "no stop line"
echo "giftd: codes added, listed, revoked; one paid once, its second use and a revoked one refused"
