#pragma once

#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Font.h"

namespace kestrix::engine {
class Button;
class GameObject;
class RectTransform;
class Text;
class Transform;
class UIImage;
}  // namespace kestrix::engine

namespace kestrix::hud {

// The battle interface's look: dark translucent panels, one warm accent,
// bright gauges, Bebas Neue for every number and title.
inline constexpr const char* kAccent = "#ffc83d";
inline constexpr const char* kInk = "#15141a";  // outlines and the darkest panels
inline constexpr const char* kPanel = "#0e0d14";
inline constexpr const char* kPaper = "#f4f1ea";  // text on dark
inline constexpr const char* kHpBright = "#5cf08f";
inline constexpr const char* kHpLow = "#ff4b4b";
inline constexpr const char* kTrailing = "#ff8a3d";  // the damage bar trailing the HP bar

/// A colour from "#rrggbb", with `alpha`.
[[nodiscard]] engine::Color Hex(const char* text, float alpha = 1.0f);

/// Puts an element at `pos` from its anchor (canvas units, y up), pivot and anchor at `corner`.
void Pin(engine::GameObject* go, engine::Vector2 corner, engine::Vector2 pos, engine::Vector2 size);
/// Anchors and pivot given separately.
void Place(engine::GameObject* go, engine::Vector2 anchor, engine::Vector2 pivot, engine::Vector2 pos,
           engine::Vector2 size);

/// A picture that pointers go through (decoration: only buttons take presses).
engine::UIImage* Image(std::string name, engine::Transform* parent, engine::Color color);
/// A rounded panel that pointers go through.
engine::UIImage* Panel(std::string name, engine::Transform* parent, engine::Color color, float radius);
/// A text that pointers go through, outlined in ink.
engine::Text* Label(std::string name, engine::Transform* parent, std::string_view text, int size, engine::FontFace face,
                    engine::Color color, int outline);
/// A rounded button with a Bebas label that reacts to hover and press (tint and a small grow).
engine::Button* RoundButton(std::string name, engine::Transform* parent, std::string_view label, engine::Color fill,
                            engine::Color labelColor, int labelSize, float radius);
/// A rounded button of a menu over the fight, walked to with keys and pads: a
/// RoundButton with a FocusLook, so the one Enter would press is plain to see.
engine::Button* MenuButton(std::string name, engine::Transform* parent, std::string_view label, int labelSize,
                           engine::Vector2 size);

/// Relative luminance contrast of two colours (1 to 21), their alpha ignored.
[[nodiscard]] float Contrast(engine::Color a, engine::Color b);

/// Makes the focused button (the one keys, pads and Enter act on) stand out:
/// the accent fill with an ink label, a larger size and a marker on each side;
/// the others keep a dark fill with a light label. A pointer entering a button
/// focuses it, so the mark follows the mouse as well.
class FocusLook : public engine::Component {
public:
    engine::Color restFill;
    engine::Color focusFill;
    engine::Color restLabel;
    engine::Color focusLabel;
    float focusScale = 1.1f;

    void Awake() override;
    void LateUpdate() override;

    [[nodiscard]] bool focused() const;
    /// The marker on the left (0) or right (1) side.
    [[nodiscard]] engine::Text* marker(int side) const;

private:
    engine::Ref<engine::Button> button_;
    engine::Ref<engine::UIImage> fill_;
    engine::Ref<engine::Text> label_;
    engine::Ref<engine::Text> markers_[2];
    bool wasInside_ = false;
};

}  // namespace kestrix::hud
