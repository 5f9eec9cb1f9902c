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

    /// Raised with normalizedPosition whenever the content moves.
    Event<Vector2> onValueChanged;

    /// 0..1 per axis: x 0 = left edge shown, y 0 = bottom shown, 1 = top shown.
    [[nodiscard]] Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 value);
    [[nodiscard]] Vector2 velocity() const { return velocity_; }
    void StopMovement() { velocity_ = {}; }
    [[nodiscard]] bool dragging() const { return dragging_; }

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

    Vector2 velocity_{};
    Vector2 pointerStartLocal_{};
    Vector2 contentStart_{};
    Vector2 prevPosition_{};
    bool dragging_ = false;
    bool hasPrev_ = false;
};

}  // namespace kestrix::engine
