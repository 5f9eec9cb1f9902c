#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default 600),
# all at once (FUZZ_JOBS=1 runs them one after the other).
# New inputs go to <build>/corpus/<target>; crashes to <build>/crashes/.
# FUZZ_BUILD_DIR builds elsewhere than build/fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
build=${FUZZ_BUILD_DIR:-build/fuzz}
jobs=${FUZZ_JOBS:-0}
scripts/install-deps.sh
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTRIX_FUZZ=ON -DKESTRIX_TESTS=OFF -DKESTRIX_BENCH=OFF >/dev/null
targets=(records skeleton prefs input replay)
cmake --build "$build" --target "${targets[@]/#/fuzz_}"
mkdir -p "$build/crashes"
# The prefs and replay targets write scratch files: keep them in memory when we can.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

# Inputs up to 4 KiB by default; the controls file nests deep only in longer ones
# (5000 levels is 10 KB), so its target may grow inputs further.
declare -A max_len=([input]=65536)

run() {
  local t=$1
  mkdir -p "$build/corpus/$t"
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -artifact_prefix="$build/crashes/$t-" \
    ${max_len[$t]:+-max_len=${max_len[$t]}} "$build/corpus/$t" "fuzz/corpus/$t" >"$build/$t.log" 2>&1
}

status=0
declare -A pids
for t in "${targets[@]}"; do
  echo "fuzz_$t: ${seconds}s"
  if [ "$jobs" = 1 ]; then
    run "$t" || { echo "fuzz_$t found a problem: see $build/$t.log and $build/crashes/"; status=1; }
  else
    run "$t" &
    pids[$t]=$!
  fi
done
for t in "${!pids[@]}"; do
  wait "${pids[$t]}" || { echo "fuzz_$t found a problem: see $build/$t.log and $build/crashes/"; status=1; }
done
for t in "${targets[@]}"; do
  echo "fuzz_$t: $(grep -E '^Done' "$build/$t.log" || echo 'no summary (see the log)')"
done
exit $status
