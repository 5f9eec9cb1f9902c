#!/usr/bin/env bash
# Every C++ file as .clang-format lays it out; prints the files that are not.
# Fix with: git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
tool=$(command -v clang-format || command -v clang-format-14 || true)
if [ -z "$tool" ]; then
    echo "check-format: clang-format not found (scripts/install-deps.sh installs it)" >&2
    exit 1
fi
bad=$(git ls-files '*.cpp' '*.h' | xargs -P 4 -n 40 "$tool" --dry-run 2>&1 | grep -o '^[^:]*:[0-9]*:[0-9]*: warning' | cut -d: -f1 | sort -u || true)
if [ -n "$bad" ]; then
    echo "check-format: not formatted ($("$tool" --version | grep -o '[0-9][0-9.]*' | head -1)):" >&2
    echo "$bad" >&2
    exit 1
fi
echo "check-format: ok"
