#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerEvents.h"

namespace kestrix::engine {

class RectTransform;

enum class MovementType : uint8_t {
    Unrestricted,  // the content may leave the viewport
    Elastic,       // it may be pulled past the edges, resisting, and springs back
    Clamped,       // it stops at the edges
};

/// A window (`viewport`, this object's rectangle unless set; give it a
/// RectMask to clip) onto a larger `content` rectangle, its child, moved by
/// dragging, with inertia after release, and by the mouse wheel. Motion runs
/// on real time so lists scroll in a paused game.
///
/// With `followSelection`, when keys, a pad or code select an element inside
/// the content, the view scrolls until the element (plus `followMargin`) is
/// fully inside the window, or its upper-left part when it is larger than the
/// window: easing out over `followTime` seconds of real time, or at once when 0. A
/// press's selection is not followed (the finger is already on it).
class ScrollView : public Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    ScrollView() = default;

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = false;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    /// Seconds the content takes to spring back inside.
    float elasticity = 0.1f;
    bool inertia = true;
    /// Share of the speed kept after one second of coasting.
    float decelerationRate = 0.135f;
    /// Canvas units per wheel notch.
    float scrollSensitivity = 40.0f;
    bool followSelection = true;
    /// Seconds of real time the ease towards a followed element takes; 0 moves at once.
    float followTime = 0.1f;
    float followMargin = 0.0f;

    /// Raised with normalizedPosition whenever the content moves.
    Event<Vector2> onValueChanged;

    /// 0..1 per axis: x 0 = left edge shown, y 0 = bottom shown, 1 = top shown.
    [[nodiscard]] Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 value);
    [[nodiscard]] Vector2 velocity() const { return velocity_; }
    void StopMovement() { velocity_ = {}; }
    [[nodiscard]] bool dragging() const { return dragging_; }
    /// Whether the view is easing towards a selected element.
    [[nodiscard]] bool following() const { return following_; }

    /// Scrolls so `element` (inside the content) is fully in the window, at once.
    void ScrollIntoView(const RectTransform* element);
    /// Where the content would have to be for `element` to be fully in the window (clamped to the edges).
    [[nodiscard]] Vector2 ContentPositionShowing(const RectTransform* element) const;
    /// How far the content would have to move to be back inside if it moved
    /// by `delta` (zero when it would be in bounds), in viewport units.
    [[nodiscard]] Vector2 CalculateOffset(Vector2 delta) const;

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    struct Bounds {
        Vector2 min, max;
    };
    [[nodiscard]] RectTransform* View() const;
    [[nodiscard]] bool ContentBounds(Bounds& content, Bounds& view) const;
    void SetContentPosition(Vector2 pos);
    void FollowSelection(float dt);

    Vector2 velocity_{};
    Vector2 pointerStartLocal_{};
    Vector2 contentStart_{};
    Vector2 prevPosition_{};
    Ref<RectTransform> followed_;
    Vector2 followStart_{};
    float followElapsed_ = 0.0f;
    uint32_t seenSelection_ = 0;
    bool dragging_ = false;
    bool hasPrev_ = false;
    bool following_ = false;
};

}  // namespace kestrix::engine
