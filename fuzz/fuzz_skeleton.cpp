// Skeleton files: parse, then pose and play every animation a little.
#include "FuzzSupport.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kestrix::fuzz::QuietLogs();
    using namespace kestrix::engine;
    auto skeletonData = SkeletonData::ParseText(kestrix::fuzz::AsText(data, size), "fuzz");
    // Input the parser rejects is a normal outcome, so the run ends here and the code below sees
    // only data that parsed.
    if (!skeletonData) return 0;
    Skeleton skeleton(skeletonData);
    AnimationState state(skeletonData);
    for (const auto& skin : skeletonData->skins()) skeleton.SetSkin(skin.name);
    for (const auto& anim : skeletonData->animations()) {
        state.SetAnimation(anim.name, true);
        // Three steps of 0.4 s feed 1.2 s into each animation; world transforms are rebuilt after
        // each pose is applied, as they depend on it.
        for (int i = 0; i < 3; ++i) {
            state.Update(0.4f);
            state.Apply(skeleton);
            skeleton.UpdateWorldTransform();
        }
    }
    return 0;
}
