#pragma once

#include <array>
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/input/InputTypes.h"

namespace kestrix::engine {
class GameObject;
class Text;
class UIImage;
}  // namespace kestrix::engine

namespace kestrix {

/// What a command-line battle (no menus in its world) shows once the end-of-fight
/// sequence has named its result menu: WIN or LOSE, both fighters'
/// names and final HP, and "press a key or tap" to leave
/// (InGameGUI::leaveRequested). Presses count only after a short moment, so
/// the last mashed attack does not skip it.
class EndScreen : public engine::Component {
public:
    static constexpr float kInputDelaySeconds = 0.8f;

    void Awake() override;
    void LateUpdate() override;

    [[nodiscard]] bool shown() const { return shown_; }
    [[nodiscard]] engine::Text* title() const;
    [[nodiscard]] engine::Text* row(int side) const;
    /// The panel the result sits on (tests).
    [[nodiscard]] engine::UIImage* panel() const;
    /// Leaves as a key press or a tap would.
    void Dismiss();

private:
    void Show();
    [[nodiscard]] bool AnyDevicePress();

    engine::Ref<engine::GameObject> root_;
    engine::Ref<engine::UIImage> panel_;
    engine::Ref<engine::Text> title_;
    engine::Ref<engine::Text> subtitle_;
    engine::Ref<engine::Text> prompt_;
    std::array<engine::Ref<engine::Text>, 2> rows_{};
    std::array<engine::Ref<engine::Text>, 2> hpTexts_{};
    std::array<engine::Ref<engine::UIImage>, 2> hpBars_{};
    bool shown_ = false;
    float shownAt_ = 0.0f;
    engine::ButtonMask lastButtons_ = 0;
    engine::MenuMask lastMenu_ = 0;
};

}  // namespace kestrix
