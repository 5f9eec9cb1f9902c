#!/usr/bin/env bash
# The fight (fighters, combat, ai) reads its rules and reports through events: it includes
# only the engine, data, effects, battle and its own folders, and of the modes only the
# game's shared constants. Prints each offending line; status 1 when there is any.
set -euo pipefail
cd "$(dirname "$0")/.."
allowed='^(engine|data|effects|battle|fighters|combat|ai)/|^modes/GameConfig\.h$'
bad=0
while IFS= read -r line; do
    file=${line%%:*}
    header=$(sed -E 's/.*#include[[:space:]]*"([^"]+)".*/\1/' <<<"${line#*:}")
    header=${header#src/}
    # A header next to the file that includes it.
    [[ "$header" != */* && -f "$(dirname "$file")/$header" ]] && continue
    if ! grep -qE "$allowed" <<<"$header"; then
        echo "include rule: $line"
        bad=1
    fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' src/fighters src/combat src/ai)
if [ $bad -eq 0 ]; then echo "include rule: the fight includes only engine, data, effects, battle and itself"; fi
exit $bad
