#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
# The fight's include rule and the layout need no build: fail fast.
scripts/check-includes.sh
scripts/check-format.sh
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi
# Tests and benchmarks are required here: a missing package fails the configure instead of skipping them.
cmake --preset default -DKESTRIX_WERROR=$werror -DKESTRIX_TESTS=ON -DKESTRIX_BENCH=ON >/dev/null
cmake --build --preset default
# Every core: the preset keeps 4 jobs for runs by hand on a busy machine.
ctest --preset default -j "$(nproc)"
# CI also plays 200 whole matches on the sanitizer build of the simulator (scripts/soak.sh).
if [ "${CI:-}" = "true" ]; then scripts/soak.sh 200; fi
