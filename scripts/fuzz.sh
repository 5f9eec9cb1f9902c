#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default 600).
# New inputs go to build/fuzz/corpus/<target>; crashes to build/fuzz/crashes/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
scripts/install-deps.sh
CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTRIX_FUZZ=ON -DKESTRIX_TESTS=OFF -DKESTRIX_BENCH=OFF >/dev/null
targets=(records skeleton prefs input)
cmake --build build/fuzz --target "${targets[@]/#/fuzz_}"
mkdir -p build/fuzz/crashes
status=0
for t in "${targets[@]}"; do
  mkdir -p "build/fuzz/corpus/$t"
  echo "fuzz_$t: ${seconds}s"
  if ! build/fuzz/fuzz/fuzz_$t -max_total_time="$seconds" -artifact_prefix=build/fuzz/crashes/$t- \
       "build/fuzz/corpus/$t" "fuzz/corpus/$t" >"build/fuzz/$t.log" 2>&1; then
    echo "fuzz_$t found a problem: see build/fuzz/$t.log and build/fuzz/crashes/"
    status=1
  fi
  grep -E '^Done' "build/fuzz/$t.log" || true
done
exit $status
