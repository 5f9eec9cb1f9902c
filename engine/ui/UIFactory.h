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

/// Builders for interface trees (templates and tests). Every element is a
/// GameObject with a RectTransform, parented without moving it and centred
/// on its parent unless placed otherwise.
namespace UI {

/// A root object with a Canvas (and its RectTransform).
GameObject* CreateCanvas(std::string name, int sortingOrder = 0);
/// A bare rectangle of `size` at `anchoredPosition` under `parent`.
GameObject* CreateElement(std::string name, Transform* parent, Vector2 anchoredPosition = {},
                          Vector2 size = {100.0f, 100.0f});
/// A stretched rectangle covering its parent (a layer, a full-screen overlay).
GameObject* CreateFullScreen(std::string name, Transform* parent);
UIImage* CreateImage(std::string name, Transform* parent, Color color, Vector2 anchoredPosition = {},
                     Vector2 size = {100.0f, 100.0f});
Text* CreateText(std::string name, Transform* parent, std::string_view text, int fontSize = 24,
                 FontFace font = FontFace::Body, Vector2 anchoredPosition = {}, Vector2 size = {200.0f, 50.0f});
/// An image with a Button and a centred label child named "Text" (label may be empty: no child).
Button* CreateButton(std::string name, Transform* parent, std::string_view label, Vector2 anchoredPosition = {},
                     Vector2 size = {200.0f, 60.0f});

}  // namespace UI

}  // namespace kestrix::engine
