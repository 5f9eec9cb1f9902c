#pragma once

#include "engine/core/Object.h"
#include "engine/core/Singleton.h"

namespace kestrix::engine {
class Button;
class GameObject;
class Text;
}  // namespace kestrix::engine

namespace kestrix {

/// The battle's pause keys, and the pause itself where no menus run (`kestrix --battle`):
/// a translucent overlay "PAUSED" with Resume and Exit. The pause button, Escape or P, or a
/// pad's Start while the pause button is up open the menus' "PauseMenu" when this world has
/// them, else the overlay; the same keys resume.
/// Opening pauses both fighters (their sounds) and holds the pause request on
/// the world's time (scale 0, whatever else is held); Resume undoes both; Exit
/// asks to leave the battle (InGameGUI::leaveRequested).
class PauseOverlay : public engine::ManualSingletonMono<PauseOverlay> {
public:
    /// Off while a replay is recorded or played back: a pause is not part of one.
    bool allowed = true;

    engine::Ref<engine::Button> ResumeButton;
    engine::Ref<engine::Button> ExitButton;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    /// Pauses with the menus' pause menu when they run, else with the overlay; false when
    /// pausing is not possible now.
    bool RequestPause();
    /// Pauses with the overlay; false when pausing is not possible now.
    bool Open();
    void Resume();
    void Exit();
    [[nodiscard]] bool isOpen() const { return open_; }
    /// Whether the fight is at a point where it may pause (the pause button is up).
    [[nodiscard]] bool CanPause() const;
    /// The pause was taken or given back this frame (by a menu): the pause key counts once.
    void NoteToggled();

private:
    engine::Ref<engine::GameObject> root_;
    engine::Ref<engine::Text> exitLabel_;
    bool open_ = false;
    int toggledFrame_ = -1;
};

}  // namespace kestrix
