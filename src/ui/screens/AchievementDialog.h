#pragma once

#include "engine/core/Object.h"
#include "ui/menus/DialogManager.h"

namespace kestrix::engine {
class Text;
class UIImage;
}  // namespace kestrix::engine

namespace kestrix {

/// The video-watching badge: the lifetime number of rewarded videos watched, up to
/// kGoal, as "N/30" and as a bar. Registered; nothing in the game opens it yet.
class AchievementDialog : public BaseDialog {
public:
    static constexpr int kGoal = 30;

    engine::Ref<engine::Text> CurrentAdsWatched;
    engine::Ref<engine::UIImage> ProgressBar;

    void Awake() override;
    void Setup(const DialogParams* dialogParams) override;

    /// The count shown for a lifetime count: held to 0..kGoal (a damaged record can hold anything).
    [[nodiscard]] static int Shown(int watched);
};

}  // namespace kestrix
