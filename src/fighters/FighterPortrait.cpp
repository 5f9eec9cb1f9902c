/*
 * Gives a UI skeleton view a fighter's set, skin and looping animation. The record overload passes
 * its fields to the other one and adds a warning that names the fighter when that fails.
 */
#include "fighters/FighterPortrait.h"

#include "engine/core/Log.h"
#include "engine/ui/UISkeleton.h"
#include "fighters/FighterEnums.h"

namespace kestrix {

bool ApplyFighterLookToUISkeleton(engine::UISkeleton& view, int skeletonSetIndex, std::string_view skinName,
                                  std::string_view animation) {
    if (view.setCount() == 0) view.AddSkeletonSets();
    // Leaves before SetAnimation, so a failed look does not change the running animation either.
    if (!view.ShowLook(skeletonSetIndex, skinName)) return false;  // ShowLook logged why
    // An empty name means the default idle, "idle_3_1".
    if (animation.empty()) animation = AnimationIndex::sAnimationName[AnimationIndex::IDLE];
    view.SetAnimation(animation, true, true);
    return true;
}

bool ApplyFighterLookToUISkeleton(engine::UISkeleton& view, const ConfigFighterRecord& record,
                                  std::string_view animation) {
    if (ApplyFighterLookToUISkeleton(view, record.skeleton_set_index, record.skin_name, animation)) return true;
    engine::Log::Warning("fighter %s: no portrait look (skeleton_set_index %d, skin_name \"%s\")", record.name.c_str(),
                         record.skeleton_set_index, record.skin_name.c_str());
    return false;
}

}  // namespace kestrix
