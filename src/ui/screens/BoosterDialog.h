#pragma once

#include <array>

#include "engine/core/Object.h"
#include "ui/menus/DialogManager.h"

namespace kestrix::engine {
class Text;
class UIImage;
}  // namespace kestrix::engine

namespace kestrix {

/// The boosters before a fight (power, HP, ki): one from each chosen stock goes into the match; an
/// empty one can be paid for with a rewarded video.
class BoosterDialog : public BaseDialog {
public:
    std::array<engine::Ref<engine::Text>, 3> BoosterRemainText;
    std::array<engine::Ref<engine::Text>, 3> BoosterUseText;
    std::array<engine::Ref<engine::UIImage>, 3> BoosterImage;
    std::array<bool, 3> mUsed{};

    void Awake() override;
    void Setup(const DialogParams* dialogParams) override;

    void OnBooster(int booster);
    void OnNext();
    void Refresh();
};

}  // namespace kestrix
