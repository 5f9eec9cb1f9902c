#pragma once

#include <string_view>

#include "data/ConfigRecords.h"

namespace kestrix {
namespace engine {
class UISkeleton;
}

/// A fighter's look on a menu portrait or preview: the skeleton set its record
/// names (by its place in the set index, as the fight picks it), its skin, the
/// pose reset and `animation` looping (the fight's idle when empty). A view
/// without sets gets the game's sets first. False when its set or skin is
/// missing (logged, naming the fighter); the view then keeps its last look.
bool ApplyFighterLookToUISkeleton(engine::UISkeleton& view, const ConfigFighterRecord& record,
                                  std::string_view animation = {});
/// The same for a set position and skin name (the random choice shows "Stickman" of set 0).
bool ApplyFighterLookToUISkeleton(engine::UISkeleton& view, int skeletonSetIndex, std::string_view skinName,
                                  std::string_view animation = {});

}  // namespace kestrix
