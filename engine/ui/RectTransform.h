#pragma once

#include <array>
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/RenderTypes.h"

namespace kestrix::engine {

class Canvas;
class CanvasGroup;
class Graphic;
class LayoutGroup;
class RectMask;
class UIDrawHook;

/// Layout of an interface element inside its parent's rectangle. Units are
/// canvas units (reference pixels of 1280x720), y up, origin at the canvas's
/// bottom-left corner; the UI system converts to the draw list's y-down pixels.
///
/// The anchors are fractions of the parent rectangle (0,0 bottom-left, 1,1
/// top-right); when they differ the element stretches with the parent. The
/// element's size is the anchor span plus `sizeDelta`; the pivot (0..1 of the
/// element) sits at the anchor reference point plus `anchoredPosition`, and
/// is what the Transform's scale and rotation turn around.
///
/// The layout drives the Transform's local position (x, y). Moving the
/// Transform directly (a tween) is read back as a change of anchoredPosition.
/// Results are cached and recomputed only after a change of the element, its
/// parent's rectangle, or its parent.
class RectTransform final : public Component {
public:
    enum class Axis : uint8_t { Horizontal = 0, Vertical = 1 };

    RectTransform() = default;

    [[nodiscard]] Vector2 anchorMin() const { return anchorMin_; }
    [[nodiscard]] Vector2 anchorMax() const { return anchorMax_; }
    [[nodiscard]] Vector2 pivot() const { return pivot_; }
    [[nodiscard]] Vector2 anchoredPosition() const;
    [[nodiscard]] Vector2 sizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetSizeDelta(Vector2 v);

    /// Lower-left corner relative to the lower-left anchor.
    [[nodiscard]] Vector2 offsetMin() const;
    /// Upper-right corner relative to the upper-right anchor.
    [[nodiscard]] Vector2 offsetMax() const;
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);

    /// Makes the size along `axis` exactly `size`, keeping the anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    /// Anchors (0,0)-(1,1), zero offsets, scale 1: covers the parent.
    void SetFullScreen();

    /// Local rectangle around the pivot (x, y = lower-left corner).
    [[nodiscard]] RectF rect() const;
    [[nodiscard]] Vector2 size() const;
    /// Canvas-space corners: lower-left, upper-left, upper-right, lower-right.
    [[nodiscard]] std::array<Vector2, 4> GetWorldCorners() const;
    /// Canvas-space bounding box of the corners.
    [[nodiscard]] RectF worldRect() const;
    [[nodiscard]] Vector2 WorldToLocal(Vector2 canvasPoint) const;
    /// Whether a canvas-space point falls inside the (possibly turned or scaled) rectangle.
    [[nodiscard]] bool ContainsWorldPoint(Vector2 canvasPoint) const;

    /// The RectTransform of the parent object, if it has one.
    [[nodiscard]] RectTransform* parentRect() const;
    /// The root canvas above (or on) this element, if any.
    [[nodiscard]] Canvas* canvas() const;

    /// Brings the cached layout up to date (parents first).
    void EnsureLayout() const;
    /// Grows whenever the computed rectangle changes.
    [[nodiscard]] uint32_t layoutVersion() const {
        EnsureLayout();
        return version_;
    }

    // Sibling components of the same object that the UI system visits; they
    // register themselves so a frame's walk does not search component lists.
    [[nodiscard]] Graphic* graphic() const { return graphic_; }
    [[nodiscard]] CanvasGroup* canvasGroup() const { return group_; }
    [[nodiscard]] RectMask* rectMask() const { return mask_; }
    [[nodiscard]] UIDrawHook* drawHook() const { return hook_; }
    [[nodiscard]] LayoutGroup* layoutGroup() const { return layout_; }

    void Awake() override;
    void OnDestroy() override;

private:
    friend class Canvas;
    friend class Graphic;
    friend class CanvasGroup;
    friend class RectMask;
    friend class UIDrawHook;
    friend class LayoutGroup;

    void MarkDirty() { dirty_ = true; }
    void Compute(const RectTransform* parent) const;
    void ForgetParentOf(const RectTransform* gone) const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    mutable Vector2 anchoredPosition_{};
    Vector2 sizeDelta_{100.0f, 100.0f};

    // Cached layout.
    mutable RectF rect_{};
    mutable Vector2 lastWritten_{};
    mutable const void* parentTransform_ = nullptr;  // Transform the cache was computed under
    mutable RectTransform* parentRect_ = nullptr;
    mutable uint32_t parentVersion_ = 0;
    mutable uint32_t version_ = 1;
    mutable bool dirty_ = true;
    mutable bool laidOut_ = false;

    Graphic* graphic_ = nullptr;
    CanvasGroup* group_ = nullptr;
    RectMask* mask_ = nullptr;
    UIDrawHook* hook_ = nullptr;
    LayoutGroup* layout_ = nullptr;
    Canvas* canvasHere_ = nullptr;  // a Canvas component on this object
};

}  // namespace kestrix::engine
