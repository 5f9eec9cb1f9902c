#pragma once

#include <any>

#include "engine/core/Object.h"
#include "ui/menus/BaseUIMenu.h"

namespace kestrix::engine {
class Button;
class Text;
}  // namespace kestrix::engine

namespace kestrix {

/// The battle's pause menu, pushed by the HUD's pause button (and Escape, P or a pad's Start)
/// when the menus run. While it is up (settings opened from it included) the fighters are paused
/// and the world's time holds the pause request; Resume or Close give both back, Exit leaves the
/// battle for the menus (a tournament match counted as lost, once).
class PauseMenu : public BaseUIMenu {
public:
    static constexpr const char* kIdentifier = "PauseMenu";

    engine::Ref<engine::Button> HelpButton, ExitButton, ResumeButton, HomeButton, SettingButton, CloseButton;

    void Preload() override;
    void Init(const std::any& initParams) override;

    void OnResume();
    void OnExit();
    void OnHelp();
    void OnSetting();

    /// The pause menu holding the fight now (settings may be over it), or null.
    [[nodiscard]] static PauseMenu* Holding();
    /// Whether this world's menus can show the pause menu (else the battle's own overlay stands in).
    [[nodiscard]] static bool Available();

private:
    bool holding_ = false;
};

}  // namespace kestrix
