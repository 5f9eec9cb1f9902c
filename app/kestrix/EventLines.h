#pragma once

#include <cstdio>

namespace kestrix {
class BattleEvents;
}

namespace kestrix::app {

/// Prints every event of `events` to `out` as one JSON line, as it happens; returns the
/// subscription's token.
int PrintEventLines(BattleEvents& events, std::FILE* out);

}  // namespace kestrix::app
