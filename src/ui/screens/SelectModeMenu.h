#pragma once

#include <array>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "ui/menus/BaseUIMenu.h"
#include "ui/screens/ModeMenuRules.h"

namespace kestrix::engine {
class Button;
class GameObject;
}  // namespace kestrix::engine

namespace kestrix {

/// The mode menu: one button per mode, the difficulty, the mode's rules and reward, Continue.
class SelectModeMenu : public BaseUIMenu {
public:
    /// The selected mode's button tint.
    static constexpr engine::Color sSelectedColor{0.94509804f, 1.0f, 0.0f, 1.0f};

    ModeMenuState state;

    void Preload() override;
    void Init(const std::any& initParams) override;
    void UpdateUI() override;

    void OnModeButton(GameMode mode);
    void OnDifficultyButton();
    void OnContinue();
    void GoBack();

private:
    void Refresh();
    std::array<engine::Ref<engine::Button>, 6> modeButtons_;
};

}  // namespace kestrix
