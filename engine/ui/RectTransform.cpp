/*
 * Turns anchors, pivot, size delta and anchored position into a cached local rectangle and a
 * Transform position, lazily, when something reads them. A setter only stores its value and marks
 * the cache dirty; the next reader calls EnsureLayout, which refreshes the parent chain first and
 * runs Compute if anything changed. Version numbers carry changes downwards: a child compares its
 * parent's version with the one it last used. The cache fields are mutable because const getters
 * fill them.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"

namespace kestrix::engine {

void RectTransform::OnDestroy() {
    // Children and sibling components keep a pointer to this one; make them let go.
    for (Transform* child : transform()->children()) {
        // A child caches this pointer in parentRect_, which would dangle after destruction.
        if (auto* rt = child->gameObject()->GetComponent<RectTransform>()) rt->ForgetParentOf(this);
    }
    if (graphic_ != nullptr) graphic_->rect_ = nullptr;
    if (group_ != nullptr) group_->rect_ = nullptr;
    if (mask_ != nullptr) mask_->rect_ = nullptr;
    if (hook_ != nullptr) hook_->hookRect_ = nullptr;
    if (canvasHere_ != nullptr) canvasHere_->rect_ = nullptr;
    if (layout_ != nullptr) layout_->rect_ = nullptr;
    layout_ = nullptr;
    graphic_ = nullptr;
    group_ = nullptr;
    mask_ = nullptr;
    hook_ = nullptr;
    canvasHere_ = nullptr;
}

// Clearing parentTransform_ along with the pointer makes the next parentRect() see a different
// parent Transform and search again. Children that cached some other parent are left untouched.
void RectTransform::ForgetParentOf(const RectTransform* gone) const {
    if (parentRect_ == gone) {
        parentRect_ = nullptr;
        parentTransform_ = nullptr;
        dirty_ = true;
    }
}

void RectTransform::Awake() {
    canvasHere_ = gameObject()->GetComponent<Canvas>();
    Vector3 p = transform()->localPosition();
    lastWritten_ = {p.x, p.y};
}

Vector2 RectTransform::anchoredPosition() const {
    EnsureLayout();
    return anchoredPosition_;
}

// Like the other setters, runs EnsureLayout before storing, so a direct Transform move still
// waiting is read back under the old values and not mixed with the new ones.
void RectTransform::SetAnchorMin(Vector2 v) {
    EnsureLayout();
    anchorMin_ = v;
    MarkDirty();
}
void RectTransform::SetAnchorMax(Vector2 v) {
    EnsureLayout();
    anchorMax_ = v;
    MarkDirty();
}
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    EnsureLayout();
    anchorMin_ = min;
    anchorMax_ = max;
    MarkDirty();
}
void RectTransform::SetPivot(Vector2 v) {
    EnsureLayout();
    pivot_ = v;
    MarkDirty();
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
    EnsureLayout();  // picks up a pending direct move first, so it is not applied on top
    anchoredPosition_ = v;
    MarkDirty();
}
void RectTransform::SetSizeDelta(Vector2 v) {
    EnsureLayout();
    sizeDelta_ = v;
    MarkDirty();
}

Vector2 RectTransform::offsetMin() const {
    Vector2 ap = anchoredPosition();
    return {ap.x - sizeDelta_.x * pivot_.x, ap.y - sizeDelta_.y * pivot_.y};
}

Vector2 RectTransform::offsetMax() const {
    Vector2 ap = anchoredPosition();
    return {ap.x + sizeDelta_.x * (1.0f - pivot_.x), ap.y + sizeDelta_.y * (1.0f - pivot_.y)};
}

// Moves the lower-left corner and leaves the upper-right one in place. With pivot 0.5, position 10
// and size delta 100 the offsets are -40 and 60; setting the minimum to -20 gives d = 20, size
// delta 80 and position 20, so the maximum is still 20 + 40 = 60.
void RectTransform::SetOffsetMin(Vector2 v) {
    Vector2 d = v - offsetMin();
    sizeDelta_ -= d;
    anchoredPosition_ += Vector2{d.x * (1.0f - pivot_.x), d.y * (1.0f - pivot_.y)};
    MarkDirty();
}

// The mirror case: size delta grows by d and the position shifts by d times the pivot, which keeps
// offsetMin where it was.
void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 d = v - offsetMax();
    sizeDelta_ += d;
    anchoredPosition_ += Vector2{d.x * pivot_.x, d.y * pivot_.y};
    MarkDirty();
}

// Takes the anchor span off the wanted size. In a parent 800 wide with anchors 0.25 and 0.75 the
// span is 400, so a size of 500 stores a size delta of 100. Without a parent rectangle the span
// counts as zero.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    EnsureLayout();
    const RectTransform* p = parentRect();
    Vector2 parentSize = p != nullptr ? p->size() : Vector2{};
    if (axis == Axis::Horizontal) {
        sizeDelta_.x = size - parentSize.x * (anchorMax_.x - anchorMin_.x);
    } else {
        sizeDelta_.y = size - parentSize.y * (anchorMax_.y - anchorMin_.y);
    }
    MarkDirty();
}

// The pivot is kept: with zero size delta and position it lands at its own fraction of the parent,
// so the parent is covered whatever the pivot is.
void RectTransform::SetFullScreen() {
    transform()->SetLocalScale({1, 1, 1});
    EnsureLayout();
    anchorMin_ = {0, 0};
    anchorMax_ = {1, 1};
    sizeDelta_ = {0, 0};
    anchoredPosition_ = {0, 0};
    MarkDirty();
}

// The component search runs only when the parent Transform differs from the cached one.
// Reparenting is noticed here, on the next query, and marks the layout dirty.
RectTransform* RectTransform::parentRect() const {
    Transform* pt = transform()->parent();
    if (pt == nullptr) {
        if (parentTransform_ != nullptr) {
            parentTransform_ = nullptr;
            parentRect_ = nullptr;
            dirty_ = true;
        }
        return nullptr;
    }
    if (pt != parentTransform_) {
        parentTransform_ = pt;
        parentRect_ = pt->gameObject()->GetComponent<RectTransform>();
        dirty_ = true;
    }
    return parentRect_;
}

Canvas* RectTransform::canvas() const {
    Canvas* found = nullptr;
    for (const RectTransform* r = this; r != nullptr; r = r->parentRect()) {
        // Keeps walking after a hit, so with nested canvases the outermost one wins.
        if (r->canvasHere_ != nullptr) found = r->canvasHere_;
    }
    return found;
}

void RectTransform::EnsureLayout() const {
    if (gameObject() == nullptr) return;
    RectTransform* p = parentRect();
    // The parent must be current first, because Compute reads its rect_ directly and the version
    // check below relies on its version_.
    if (p != nullptr) p->EnsureLayout();
    Vector3 lp = transform()->localPosition();
    // Before the first layout there is no written position to compare with, so a difference then
    // is not taken as a move.
    if (laidOut_ && (lp.x != lastWritten_.x || lp.y != lastWritten_.y)) {
        // Moved through the Transform (a tween, SetLocalPosition): keep that move.
        anchoredPosition_ += Vector2{lp.x - lastWritten_.x, lp.y - lastWritten_.y};
        dirty_ = true;
    }
    // Versions start at 1, so 0 stands for having no parent rectangle.
    uint32_t pv = p != nullptr ? p->version_ : 0;
    if (!dirty_ && laidOut_ && pv == parentVersion_) return;
    parentVersion_ = pv;
    Compute(p);
}

// Works in the parent's local space. For a parent from x 0 to 800, anchors 0.25 and 0.75 give 200
// and 600, a span of 400; size delta 100 makes the width 500; with pivot 0.5 and position 10 the
// pivot lands at 200 + 200 + 10 = 410 and the local rectangle starts at -250.
void RectTransform::Compute(const RectTransform* parent) const {
    RectF pr = parent != nullptr ? parent->rect_ : RectF{};
    Vector2 aMin{pr.x + anchorMin_.x * pr.w, pr.y + anchorMin_.y * pr.h};
    Vector2 aMax{pr.x + anchorMax_.x * pr.w, pr.y + anchorMax_.y * pr.h};
    Vector2 span = aMax - aMin;
    Vector2 sz = span + sizeDelta_;
    Vector2 pivotPos{aMin.x + span.x * pivot_.x + anchoredPosition_.x,
                     aMin.y + span.y * pivot_.y + anchoredPosition_.y};
    RectF r{-pivot_.x * sz.x, -pivot_.y * sz.y, sz.x, sz.y};
    dirty_ = false;
    laidOut_ = true;
    // The version grows only for a different rectangle, so a pure move does not make the children
    // recompute.
    if (!(r == rect_)) {
        rect_ = r;
        ++version_;
    }
    Vector3 lp = transform()->localPosition();
    if (lp.x != pivotPos.x || lp.y != pivotPos.y) {
        transform()->SetLocalPosition({pivotPos.x, pivotPos.y, lp.z});
        // A moved pivot moves the children's world rectangles, not their local ones.
    }
    // Remembers exactly what layout asked for; EnsureLayout treats a later difference from it as
    // an outside move.
    lastWritten_ = pivotPos;
}

RectF RectTransform::rect() const {
    EnsureLayout();
    return rect_;
}

Vector2 RectTransform::size() const {
    EnsureLayout();
    return {rect_.w, rect_.h};
}

std::array<Vector2, 4> RectTransform::GetWorldCorners() const {
    EnsureLayout();
    // Read after EnsureLayout, since Compute may have just moved the Transform.
    const Matrix2D& m = transform()->localToWorldMatrix();
    const RectF& r = rect_;
    return {m.TransformPoint({r.x, r.y}), m.TransformPoint({r.x, r.y + r.h}), m.TransformPoint({r.x + r.w, r.y + r.h}),
            m.TransformPoint({r.x + r.w, r.y})};
}

// For a turned element this box is larger than the element itself; ContainsWorldPoint gives the
// exact test.
RectF RectTransform::worldRect() const {
    auto c = GetWorldCorners();
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Vector2 RectTransform::WorldToLocal(Vector2 canvasPoint) const {
    return transform()->worldToLocalMatrix().TransformPoint(canvasPoint);
}

bool RectTransform::ContainsWorldPoint(Vector2 canvasPoint) const {
    EnsureLayout();
    const Matrix2D& m = transform()->localToWorldMatrix();
    // A determinant near zero has no usable inverse.
    if (std::fabs(m.a * m.d - m.b * m.c) < 1e-12f) return false;  // scaled to nothing
    Vector2 p = m.Inverse().TransformPoint(canvasPoint);
    const RectF& r = rect_;
    // All four edges count as inside, so a point on a border shared by two elements hits both.
    return p.x >= r.x && p.y >= r.y && p.x <= r.x + r.w && p.y <= r.y + r.h;
}

}  // namespace kestrix::engine
