#pragma once

#include <cstdint>

#include "engine/core/Object.h"
#include "ui/menus/BaseUIMenu.h"

namespace kestrix::engine {
class GameObject;
class Text;
}  // namespace kestrix::engine

namespace kestrix {

class DailyTaskPanel;

/// The hub of the menu scene: start (the mode menu), collection, lucky spin, settings, the daily
/// tasks' panel, the seasonal gift and the calendar, with the lucky spin's free-spin countdown. Opening
/// it lets the daily rewards check the day.
class MainMenu : public BaseUIMenu {
public:
    engine::Ref<engine::GameObject> DailyTaskNotify;
    engine::Ref<engine::GameObject> CasinoNotify;
    engine::Ref<engine::Text> CasinoText;
    engine::Ref<engine::GameObject> DailyTaskPanel;
    engine::Ref<engine::GameObject> GiftNotify;
    /// How many times the menu was shown after a battle in this run.
    int32_t mShowCounter = 0;

    void Preload() override;
    void Init(const std::any& initParams) override;
    void Update() override;
    /// Badges: a claimable daily task, the seasonal gift ready.
    void UpdateUI() override;

    /// Time left until the next free spin (negative once it is due), from the engine clock.
    [[nodiscard]] static int64_t FreeSpinRemainingMicros();
    /// "{0:D2}:{1:D2}:{2:D2}": hours, minutes and seconds of `seconds`.
    [[nodiscard]] static std::string FormatCountdown(int64_t seconds);
    void ToggleDailyTaskPanel();

private:
    void ShowFreeSpin();
    void Tick();
    kestrix::DailyTaskPanel* tasks_ = nullptr;
    bool counting_ = false;
    bool freeNextFrame_ = false;
    int64_t shownSeconds_ = -1;
};

}  // namespace kestrix
