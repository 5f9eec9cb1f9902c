#pragma once

#include <string>
#include <string_view>

#include "engine/core/Math.h"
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

}  // namespace kestrix::hud
