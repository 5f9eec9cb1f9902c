#pragma once

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "ui/menus/BaseUIMenu.h"

namespace kestrix::engine {
class RectTransform;
class UISkeleton;
}  // namespace kestrix::engine

namespace kestrix {

/// The versus screen before a battle: the two fighters slide in from their sides, then the battle
/// is entered behind the battle overlay.
class PrepareFightMenu : public BaseUIMenu {
public:
    static constexpr float kSlideSeconds = 1.0f;
    static constexpr float kBetweenSeconds = 0.5f;
    static constexpr float kHoldSeconds = 3.0f;
    /// Where the portraits end, from their own side's edge.
    static constexpr float kPlayerX = 250.0f;
    static constexpr float kOpponentX = -250.0f;

    engine::Ref<engine::UISkeleton> PlayerImage;
    engine::Ref<engine::UISkeleton> NPCImage;

    void Preload() override;
    void Init(const std::any& initParams) override;
    void OnPopped() override;

    /// Whether the battle has been asked for in this showing.
    [[nodiscard]] bool enteredBattle() const { return entered_; }

private:
    engine::Routine Sequence();
    void EnterBattle();
    engine::Vector2 playerStart_{};
    engine::Vector2 npcStart_{};
    bool entered_ = false;
};

}  // namespace kestrix
