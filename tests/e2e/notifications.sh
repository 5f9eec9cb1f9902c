#!/usr/bin/env bash
# notifications.sh KESTRIX: started from a notification, the game says so on stdout before the
# fight, reports the opening to tracking, and leaves this start's two reminders in the data dir;
# the fight is the same fight as without the switch, and a second start replaces the schedule.
set -u
bin=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/.local/share"
mkdir -p "$XDG_DATA_HOME"
data="$tmp/data"
run() { "$bin" --battle --headless --frames 30 --data-dir "$data" "$@" >"$tmp/out" 2>"$tmp/err"; }
entries() {
  python3 - "$data/notifications.json" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
print(" ".join("%d:%s" % (n["id"], n["info"]) for n in doc["notifications"]))
PY
}
# How many times the opening reached the event log (one JSON line an event).
opened_events() { cat "$data"/analytics/event_log.jsonl 2>/dev/null | grep -c '"event":"OPEN_BY_NOTIFICATION"'; }
fail() { echo "$1"; echo "--- stdout"; cat "$tmp/out"; echo "--- stderr"; tail -5 "$tmp/err"; exit 1; }

run --from-notification || fail "exit $?"
[ "$(grep -c '^opened from a notification$' "$tmp/out")" = 1 ] || fail "not one 'opened from a notification' line"
[ "$(head -1 "$tmp/out")" = "opened from a notification" ] || fail "the line does not come before the fight"
grep -q '^battle: ' "$tmp/out" || fail "no battle: line"
[ "$(opened_events)" = 1 ] || fail "the opening was not tracked once"
battle=$(grep '^battle: ' "$tmp/out")
got=$(entries) || fail "no readable schedule in $data"
[ "$got" = "1:Free Lucky Spin! 2:Tournament 3:Great Reward!" ] || fail "schedule holds: $got"

run || fail "second run: exit $?"
grep -q 'opened from a notification' "$tmp/out" && fail "the line without the switch"
[ "$(opened_events)" = 1 ] || fail "the opening tracked without the switch"
[ "$(grep '^battle: ' "$tmp/out")" = "$battle" ] || fail "the fight changed with the switch"
got=$(entries) || fail "no readable schedule after the second start"
[ "$got" = "1:Free Lucky Spin! 2:Tournament 3:Great Reward!" ] || fail "second start's schedule holds: $got"
echo "ok: line, tracking, two reminders, same fight"
