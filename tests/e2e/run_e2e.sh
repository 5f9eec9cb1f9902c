#!/usr/bin/env bash
# run_e2e.sh BINARY expect-exit CODE -- ARGS...
# run_e2e.sh BINARY expect-output TEXT -- ARGS...
# run_e2e.sh BINARY expect-repeat TEXT -- ARGS...   (two runs print the same lines containing TEXT)
# run_e2e.sh BINARY expect-refusal TEXT -- ARGS...  (exit 2 with TEXT, and no fight played)
# Runs the binary with a private HOME and checks its exit status or output.
set -u
bin=$1; mode=$2; want=$3; shift 3
[ "$1" = "--" ] && shift
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/.local/share"
mkdir -p "$XDG_DATA_HOME"
args=()
for a in "$@"; do args+=("${a//@TMP@/$tmp}"); done
if [ "${E2E_XVFB:-}" = 1 ]; then
  unset SDL_VIDEODRIVER
  xvfb-run -a -s "-screen 0 1280x720x24" "$bin" "${args[@]}" >"$tmp/out" 2>&1
else
  "$bin" "${args[@]}" >"$tmp/out" 2>&1
fi
rc=$?
case $mode in
  expect-exit)
    if [ "$rc" != "$want" ]; then echo "exit $rc, want $want"; tail -5 "$tmp/out"; exit 1; fi ;;
  expect-output)
    if [ "$rc" != 0 ]; then echo "exit $rc"; tail -5 "$tmp/out"; exit 1; fi
    grep -qF -- "$want" "$tmp/out" || { echo "output lacks: $want"; tail -5 "$tmp/out"; exit 1; } ;;
  expect-png)
    # want = the --screenshot path inside the private dir; must be a real picture.
    if [ "$rc" != 0 ]; then echo "exit $rc"; tail -5 "$tmp/out"; exit 1; fi
    f="$tmp/$want"
    [ -s "$f" ] || { echo "no picture at $want"; tail -5 "$tmp/out"; exit 1; }
    size=$(stat -c %s "$f")
    [ "$size" -gt 20000 ] || { echo "picture $want is only $size bytes (blank?)"; exit 1; } ;;
  expect-repeat)
    if [ "$rc" != 0 ]; then echo "exit $rc"; tail -5 "$tmp/out"; exit 1; fi
    "$bin" "${args[@]}" >"$tmp/out2" 2>&1 || { echo "second run failed"; exit 1; }
    grep -F -- "$want" "$tmp/out" >"$tmp/a"; grep -F -- "$want" "$tmp/out2" >"$tmp/b"
    [ -s "$tmp/a" ] || { echo "output lacks: $want"; tail -5 "$tmp/out"; exit 1; }
    cmp -s "$tmp/a" "$tmp/b" || { echo "the two runs differ"; diff "$tmp/a" "$tmp/b" | head -5; exit 1; } ;;
  expect-refusal)
    if [ "$rc" != 2 ]; then echo "exit $rc, want 2"; tail -5 "$tmp/out"; exit 1; fi
    grep -qF -- "$want" "$tmp/out" || { echo "output lacks: $want"; tail -5 "$tmp/out"; exit 1; }
    if grep -q '^battle:' "$tmp/out"; then echo "a fight was played"; exit 1; fi ;;
  *) echo "bad mode $mode"; exit 2 ;;
esac
echo "ok: $bin $* -> $rc"
