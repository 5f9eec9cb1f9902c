#!/usr/bin/env bash
# Soak: the asan preset's kestrix-sim (AddressSanitizer + UBSan, no recover)
# plays MATCHES whole matches (default 200) on every core, then the game itself
# runs a monkey through its menus and fights for MONKEY frames (default 20000);
# any sanitizer report, a leak, a match paid twice or a failed exit fails the run.
#   scripts/soak.sh            # 200 matches and 20000 monkey frames, as CI runs it
#   scripts/soak.sh 1000 60000 # a longer local run
# SOAK_BUILD_DIR builds elsewhere than build/asan; SOAK_SEED picks the batch and the monkey.
set -euo pipefail
cd "$(dirname "$0")/.."
matches=${1:-200}
monkey=${2:-20000}
dir=${SOAK_BUILD_DIR:-build/asan}
seed=${SOAK_SEED:-1}
if [ "$dir" = build/asan ]; then
  cmake --preset asan >/dev/null
else
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRIX_SANITIZE=ON -DKESTRIX_BENCH=OFF >/dev/null
fi
# Only the simulator and the game: the suite under the sanitizers is a separate, longer run.
cmake --build "$dir" --target kestrix-sim kestrix

tmp=$(mktemp -d -t kestrix-soak.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:halt_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
threads=$(nproc 2>/dev/null || echo 2)
start=$(date +%s)
status=0
"$dir/kestrix-sim" --matches "$matches" --seed "$seed" --threads "$threads" --data-dir "$tmp" --json \
  >"$tmp/out.json" 2>"$tmp/err.log" || status=$?
took=$(( $(date +%s) - start ))
if grep -qE "ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: (Address|Undefined|Leak)" "$tmp/err.log"; then
  grep -E -A30 "ERROR: (Address|Leak)Sanitizer|runtime error:" "$tmp/err.log" | head -60
  echo "soak: sanitizer report after ${took}s"
  exit 1
fi
if [ "$status" -ne 0 ]; then
  tail -20 "$tmp/err.log"
  echo "soak: kestrix-sim exited $status after ${took}s"
  exit 1
fi
# The monkey on a data dir past its first run (the first start plays the first-run battle).
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
mkdir -p "$tmp/game"
mstart=$(date +%s)
mstatus=0
"$dir/kestrix" --headless --frames 600 --data-dir "$tmp/game" >"$tmp/first.out" 2>"$tmp/first.log" || mstatus=$?
if [ "$mstatus" -eq 0 ]; then
  "$dir/kestrix" --headless --monkey "$monkey" --seed "$seed" --data-dir "$tmp/game" >"$tmp/monkey.out" 2>"$tmp/monkey.log" ||
    mstatus=$?
fi
mtook=$(( $(date +%s) - mstart ))
if grep -qE "ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: (Address|Undefined|Leak)" "$tmp/first.log" "$tmp/monkey.log" 2>/dev/null; then
  grep -hE -A30 "ERROR: (Address|Leak)Sanitizer|runtime error:" "$tmp/first.log" "$tmp/monkey.log" | head -60
  echo "soak: sanitizer report in the monkey run after ${mtook}s"
  exit 1
fi
if [ "$mstatus" -ne 0 ]; then
  tail -5 "$tmp/monkey.out" "$tmp/monkey.log" 2>/dev/null
  echo "soak: the monkey run exited $mstatus after ${mtook}s"
  exit 1
fi
echo "soak: $(grep '^monkey: ' "$tmp/monkey.out" | head -1 | cut -c1-160) in ${mtook}s, no sanitizer report"
summary=$(python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print("%d matches (%d unfinished), %d frames, state hash %s" % (d["matches"], d["unfinished"], d["frames_total"], d["state_hash"]))' "$tmp/out.json")
echo "soak: $summary on $threads threads in ${took}s, no sanitizer report"
