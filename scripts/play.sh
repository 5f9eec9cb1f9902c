#!/usr/bin/env bash
# Sets up a fresh machine, builds the game and starts it. Arguments go to kestrix
# (none: a versus fight, fighter 0 against fighter 1).
set -euo pipefail
cd "$(dirname "$0")/.."
# Only what building and playing need: the tests and benchmarks are left out when their packages are missing.
scripts/install-deps.sh play
cmake --preset default >/dev/null
cmake --build --preset default --target kestrix
# Until the menus exist, a plain start goes straight into a versus fight.
if [ $# -eq 0 ]; then
  set -- --battle --mode VERSUS --player 0 --npc 1 --map 0 --difficulty MEDIUM
fi
exec build/default/kestrix "$@"
