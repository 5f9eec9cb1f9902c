#!/usr/bin/env bash
# Sets up a fresh machine, builds the game and starts it. Extra arguments go to kestrix.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target kestrix
exec build/default/kestrix "$@"
