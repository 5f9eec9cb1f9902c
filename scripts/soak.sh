#!/usr/bin/env bash
# Soak: the asan preset's kestrix-sim (AddressSanitizer + UBSan, no recover)
# plays MATCHES whole matches (default 200) on every core; any sanitizer
# report, a leak or a failed exit fails the run.
#   scripts/soak.sh            # 200 matches, as CI runs it
#   scripts/soak.sh 1000       # a longer local run
# SOAK_BUILD_DIR builds elsewhere than build/asan; SOAK_SEED picks the batch.
set -euo pipefail
cd "$(dirname "$0")/.."
matches=${1:-200}
dir=${SOAK_BUILD_DIR:-build/asan}
seed=${SOAK_SEED:-1}
if [ "$dir" = build/asan ]; then
  cmake --preset asan >/dev/null
else
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRIX_SANITIZE=ON -DKESTRIX_BENCH=OFF >/dev/null
fi
# Only the simulator: the suite under the sanitizers is a separate, longer run.
cmake --build "$dir" --target kestrix-sim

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
summary=$(python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print("%d matches (%d unfinished), %d frames, state hash %s" % (d["matches"], d["unfinished"], d["frames_total"], d["state_hash"]))' "$tmp/out.json")
echo "soak: $summary on $threads threads in ${took}s, no sanitizer report"
