#!/usr/bin/env bash
# run_e2e.sh BINARY expect-exit CODE -- ARGS...
# run_e2e.sh BINARY expect-output TEXT -- ARGS...
# run_e2e.sh BINARY expect-repeat TEXT -- ARGS...   (two runs print the same lines containing TEXT)
# run_e2e.sh BINARY expect-refusal TEXT -- ARGS...  (exit 2 with TEXT, and no fight played)
# run_e2e.sh BINARY expect-failure CODE|TEXT -- ARGS...  (exit CODE with TEXT; nothing claims to be written)
# Runs the binary with a private HOME and checks its exit status or output.
# Before "--", set-up words build hostile surroundings (@TMP@ is the private folder):
#   mkdir DIR | fifo PATH | symlink TARGET PATH | copy FILE PATH | readonly-dir DIR | file-limit KB
# readonly-dir runs the binary as an unprivileged user when run as root (root writes anywhere);
# file-limit caps the size of any file it writes, as a full disk would (writes fail with EFBIG).
set -u
bin=$1; mode=$2; want=$3; shift 3
tmp=$(mktemp -d)
trap 'chmod -R u+w "$tmp" 2>/dev/null; rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/.local/share"
mkdir -p "$XDG_DATA_HOME"
at() { echo "${1//@TMP@/$tmp}"; }
want=$(at "$want")
limit=unlimited; unprivileged=0
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  case $1 in
    mkdir) mkdir -p "$(at "$2")"; shift 2 ;;
    fifo) mkdir -p "$(dirname "$(at "$2")")"; mkfifo "$(at "$2")"; shift 2 ;;
    symlink) mkdir -p "$(dirname "$(at "$3")")"; ln -s "$(at "$2")" "$(at "$3")"; shift 3 ;;
    copy) mkdir -p "$(dirname "$(at "$3")")"; cp "$(at "$2")" "$(at "$3")"; shift 3 ;;
    readonly-dir) mkdir -p "$(at "$2")"; chmod 555 "$(at "$2")"; unprivileged=1; shift 2 ;;
    file-limit) limit=$2; shift 2 ;;
    *) echo "bad set-up word $1"; exit 2 ;;
  esac
done
[ "${1:-}" = "--" ] && shift
args=()
for a in "$@"; do args+=("$(at "$a")"); done
runner=()
if [ "$unprivileged" = 1 ] && [ "$(id -u)" = 0 ]; then
  chmod 755 "$tmp"; chown -R 65534:65534 "$tmp/home"
  runner=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
# Output goes through a pipe, so a file-size limit applies to what the binary writes, not to its log.
if [ "${E2E_XVFB:-}" = 1 ]; then
  unset SDL_VIDEODRIVER
  xvfb-run -a -s "-screen 0 1280x720x24" "$bin" "${args[@]}" >"$tmp/out" 2>&1
else
  (trap '' XFSZ; ulimit -f "$limit"; exec "${runner[@]}" "$bin" "${args[@]}") 2>&1 | cat >"$tmp/out"
fi
rc=${PIPESTATUS[0]:-$?}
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
  expect-failure)
    code=${want%%|*}; text=${want#*|}
    if [ "$rc" != "$code" ]; then echo "exit $rc, want $code"; tail -5 "$tmp/out"; exit 1; fi
    grep -qF -- "$text" "$tmp/out" || { echo "output lacks: $text"; tail -5 "$tmp/out"; exit 1; }
    if grep -qE 'written to|recorded [0-9]+ frames' "$tmp/out"; then echo "claims a file was written"; exit 1; fi ;;
  *) echo "bad mode $mode"; exit 2 ;;
esac
echo "ok: $bin $* -> $rc"
