#include "EventLines.h"

#include "battle/BattleEvents.h"

namespace kestrix::app {

int PrintEventLines(BattleEvents& events, std::FILE* out) {
    return events.Subscribe([out](const BattleEvent& e) {
        if (IsGaugeEvent(e.kind)) return;  // every frame a gauge moves: noise on a terminal
        std::fprintf(out, "%s\n", BattleEventJson(e).c_str());
    });
}

}  // namespace kestrix::app
