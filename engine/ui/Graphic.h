#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/RenderTypes.h"

namespace kestrix::engine {

class DrawList;
class RectTransform;
class TextureStore;
class UISystem;

/// What a Graphic needs to submit its quads: the screen draw list, the
/// textures, the canvas-to-screen mapping and the accumulated group alpha.
struct UIDrawContext {
    DrawList& list;
    TextureStore& textures;
    UISystem& ui;
    /// Canvas units (y up) -> draw list pixels (y down).
    Matrix2D canvasToScreen;
    SortKey key;
    float alpha = 1.0f;
    /// The masks' clip in draw-list pixels (nested masks intersected), when one is on.
    bool clipped = false;
    RectF clip{};

    /// `local` (lower-left corner, y up) of an element whose canvas matrix is
    /// `world`, textured with `uv` (v0 at the upper edge).
    void Quad(TextureHandle texture, const Matrix2D& world, RectF local, UvRect uv, Color color) const;
    /// Whether a draw-list pixel box can show at all under the current clip (costly elements skip themselves).
    [[nodiscard]] bool MayShow(const RectF& screenBox) const {
        return !clipped || (screenBox.x < clip.x + clip.w && clip.x < screenBox.x + screenBox.w &&
                            screenBox.y < clip.y + clip.h && clip.y < screenBox.y + screenBox.h);
    }
    /// The colour with the group alpha applied.
    [[nodiscard]] Color Faded(Color c) const { return {c.r, c.g, c.b, c.a * alpha}; }
};

/// Extra drawing on top of an element's children (the input field's caret).
class UIDrawHook {
public:
    virtual ~UIDrawHook() = default;
    virtual void DrawAfterChildren(UIDrawContext& ctx) = 0;

protected:
    /// Registers `this` to draw after `rect`'s children (call from the owner's Awake).
    void AttachHook(RectTransform* rect);
    void DetachHook();

private:
    friend class RectTransform;
    RectTransform* hookRect_ = nullptr;
};

/// Base of the drawn interface elements (images, texts). One per object; it
/// brings a RectTransform with it when the object has none.
class Graphic : public Component {
public:
    Graphic() = default;

    /// The element's own colour; tween it in place (Tween::Fade(&g->color, ...).BindTo(g)).
    Color color = Color::White();
    /// Whether pointers hit this element (a transparent element still blocks when set).
    bool raycastTarget = true;

    [[nodiscard]] RectTransform* rectTransform() const { return rect_; }

    /// Multiplied into the colour when drawing (selectables set their state colour here).
    void SetStateTint(Color tint) { stateTint_ = tint; }
    [[nodiscard]] Color stateTint() const { return stateTint_; }
    /// Draw the greyscale look (disabled buttons); images honour it, texts ignore it.
    void SetStateGreyscale(bool on) { stateGreyscale_ = on; }
    [[nodiscard]] bool stateGreyscale() const { return stateGreyscale_; }

    /// The colour that reaches the screen before group alpha.
    [[nodiscard]] Color drawColor() const { return color * stateTint_; }

    /// Whether a canvas-space point hits this element.
    [[nodiscard]] virtual bool Raycast(Vector2 canvasPoint) const;
    virtual void Draw(UIDrawContext& ctx) = 0;

    void Awake() override;
    void OnDestroy() override;

protected:
    friend class RectTransform;
    RectTransform* rect_ = nullptr;

private:
    Color stateTint_ = Color::White();
    bool stateGreyscale_ = false;
};

}  // namespace kestrix::engine
