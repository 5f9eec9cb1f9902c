/*
 * Scrolls a content rectangle inside a view by changing the content's anchored position. Drags,
 * the wheel, selection following and the glide after a release all compute a wanted position and
 * pass it to SetContentPosition, which applies the axis switches and reports changes. The edge
 * rules come from ContentBounds and CalculateOffset, which measure in the view's local space.
 * LateUpdate runs following first, then springs or glides when nothing else holds the content, and
 * last samples the speed a drag will leave behind.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace kestrix::engine {
namespace {

// A critically damped spring towards `target`.
float SmoothDamp(float current, float target, float& vel, float smoothTime, float dt) {
    // The floor keeps omega finite when the smoothing time is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (vel + omega * change) * dt;
    vel = (vel - omega * temp) * e;
    float out = target + (change + temp) * e;
    if ((target - current > 0.0f) == (out > target)) {  // never overshoot
        out = target;
        vel = 0.0f;
    }
    return out;
}

// Pull past the edge, resisting more the farther it goes (never past one view size).
float RubberDelta(float over, float viewSize) {
    // Avoids dividing by an empty view.
    if (viewSize <= 0.0f) return 0.0f;
    // In a view of 550 a pull of 100 gives 1 - 1 / 1.1, about 0.09 of the view, so 50 units. The
    // sign follows `over`.
    return (1.0f - 1.0f / (std::fabs(over) * 0.55f / viewSize + 1.0f)) * viewSize * Mathf::Sign(over);
}

// Returns a reference, so the per-axis loops can write through it; 0 is x and any other index is
// y.
float& Axis(Vector2& v, int a) { return a == 0 ? v.x : v.y; }

}  // namespace

// Without a viewport the scroll view's own rectangle is the window.
RectTransform* ScrollView::View() const {
    if (RectTransform* v = viewport.Get()) return v;
    return gameObject()->GetComponent<RectTransform>();
}

// Gives content and view boxes in the view's local space, so a scaled or turned content is
// measured as it appears in the window. Returns false, with both boxes untouched, when either
// rectangle is absent.
bool ScrollView::ContentBounds(Bounds& cb, Bounds& vb) const {
    RectTransform* c = content.Get();
    RectTransform* v = View();
    if (c == nullptr || v == nullptr) return false;
    RectF vr = v->rect();
    vb = {{vr.x, vr.y}, {vr.x + vr.w, vr.y + vr.h}};
    auto corners = c->GetWorldCorners();
    Matrix2D toView = v->transform()->worldToLocalMatrix();
    Vector2 first = toView.TransformPoint(corners[0]);
    cb = {first, first};
    for (const auto& p : corners) {
        Vector2 l = toView.TransformPoint(p);
        cb.min = {std::min(cb.min.x, l.x), std::min(cb.min.y, l.y)};
        cb.max = {std::max(cb.max.x, l.x), std::max(cb.max.y, l.y)};
    }
    // Content smaller than the window is held against the side its pivot is on.
    Vector2 pivot = c->pivot();
    for (int a = 0; a < 2; ++a) {
        float cs = Axis(cb.max, a) - Axis(cb.min, a);
        float vs = Axis(vb.max, a) - Axis(vb.min, a);
        // Pads small content up to the view size, so later code can count on content at least as
        // large as the view. For a height of 200 in a view of 300 with pivot 1, the bottom drops
        // by 100 and the top stays, which holds the content at the top.
        if (cs < vs) {
            float excess = vs - cs;
            Axis(cb.min, a) -= excess * Axis(pivot, a);
            Axis(cb.max, a) += excess * (1.0f - Axis(pivot, a));
        }
    }
    return true;
}

// The correction that closes any gap at an edge once the content has moved by `delta`. With a view
// of 0 to 300 and content of -100 to 500, a delta of 150 puts the low edge at 50, so the answer is
// -50. Only one side can gap at a time, because ContentBounds pads small content. Disabled axes
// give 0.
Vector2 ScrollView::CalculateOffset(Vector2 delta) const {
    Vector2 off{};
    if (movementType == MovementType::Unrestricted) return off;
    Bounds cb, vb;
    if (!ContentBounds(cb, vb)) return off;
    const bool enabled[2] = {horizontal, vertical};
    for (int a = 0; a < 2; ++a) {
        if (!enabled[a]) continue;
        float cMin = Axis(cb.min, a) + Axis(delta, a), cMax = Axis(cb.max, a) + Axis(delta, a);
        float minOffset = Axis(vb.min, a) - cMin;
        float maxOffset = Axis(vb.max, a) - cMax;
        if (minOffset < -0.001f) {
            Axis(off, a) = minOffset;
        } else if (maxOffset > 0.001f) {
            Axis(off, a) = maxOffset;
        }
    }
    return off;
}

// 0 means the lower or left edges meet, 1 the upper or right ones. Content from -150 to 450 in a
// view of 0 to 300 gives 150 / 300 = 0.5. An axis with nothing to scroll reports 0, and a pull
// past an edge gives values outside 0 to 1.
Vector2 ScrollView::normalizedPosition() const {
    Bounds cb, vb;
    if (!ContentBounds(cb, vb)) return {};
    Vector2 out{};
    for (int a = 0; a < 2; ++a) {
        float cs = Axis(cb.max, a) - Axis(cb.min, a), vs = Axis(vb.max, a) - Axis(vb.min, a);
        if (cs <= vs + 0.001f) continue;
        Axis(out, a) = (Axis(vb.min, a) - Axis(cb.min, a)) / (cs - vs);
    }
    return out;
}

// The inverse of normalizedPosition: finds where the content's low edge should be and shifts by
// the difference. Values are clamped to 0 to 1; axes that are disabled or whose content fits are
// left alone.
void ScrollView::SetNormalizedPosition(Vector2 value) {
    RectTransform* c = content.Get();
    Bounds cb, vb;
    if (c == nullptr || !ContentBounds(cb, vb)) return;
    Vector2 pos = c->anchoredPosition();
    const bool enabled[2] = {horizontal, vertical};
    for (int a = 0; a < 2; ++a) {
        if (!enabled[a]) continue;
        float cs = Axis(cb.max, a) - Axis(cb.min, a), vs = Axis(vb.max, a) - Axis(vb.min, a);
        if (cs <= vs) continue;
        float wantMin = Axis(vb.min, a) - Mathf::Clamp01(Axis(value, a)) * (cs - vs);
        Axis(pos, a) += wantMin - Axis(cb.min, a);
    }
    // Leftover speed would carry the content away from the requested place in the next LateUpdate.
    velocity_ = {};
    SetContentPosition(pos);
}

// A disabled axis keeps its current value whatever the caller asks. An unchanged position returns
// early, so onValueChanged is raised only for real moves.
void ScrollView::SetContentPosition(Vector2 pos) {
    RectTransform* c = content.Get();
    if (c == nullptr) return;
    Vector2 cur = c->anchoredPosition();
    if (!horizontal) pos.x = cur.x;
    if (!vertical) pos.y = cur.y;
    if (pos == cur) return;
    c->SetAnchoredPosition(pos);
    onValueChanged.Invoke(normalizedPosition());
}

// Only computes the position; callers decide whether to jump or ease to it. An element already in
// view, margin included, gives no shift of its own. Without an element the current position comes
// back, and without content zero.
Vector2 ScrollView::ContentPositionShowing(const RectTransform* element) const {
    RectTransform* c = content.Get();
    RectTransform* v = View();
    if (c == nullptr || v == nullptr || element == nullptr) return c != nullptr ? c->anchoredPosition() : Vector2{};
    Vector2 pos = c->anchoredPosition();
    RectF vr = v->rect();
    Matrix2D toView = v->transform()->worldToLocalMatrix();
    auto corners = element->GetWorldCorners();
    Vector2 lo = toView.TransformPoint(corners[0]), hi = lo;
    for (const auto& p : corners) {
        Vector2 l = toView.TransformPoint(p);
        lo = {std::min(lo.x, l.x), std::min(lo.y, l.y)};
        hi = {std::max(hi.x, l.x), std::max(hi.y, l.y)};
    }
    lo -= Vector2{followMargin, followMargin};
    hi += Vector2{followMargin, followMargin};
    Vector2 delta{};
    // x: the left edge wins when the element is wider than the window; y: the top edge.
    if (horizontal) {
        // In a view of 0 to 300, an element spanning 320 to 400 with its margin gives a shift of
        // -100, just enough to bring its right edge in.
        if (hi.x - lo.x > vr.w || lo.x < vr.x) {
            delta.x = vr.x - lo.x;
        } else if (hi.x > vr.x + vr.w) {
            delta.x = vr.x + vr.w - hi.x;
        }
    }
    if (vertical) {
        if (hi.y - lo.y > vr.h || hi.y > vr.y + vr.h) {
            delta.y = vr.y + vr.h - hi.y;
        } else if (lo.y < vr.y) {
            delta.y = vr.y - lo.y;
        }
    }
    Vector2 want = pos + delta;
    // Pulls the result back to the edges, so the margin around a first or last element does not
    // open a gap.
    if (movementType != MovementType::Unrestricted) want += CalculateOffset(want - pos);
    return want;
}

// Jumps at once; a running follow is cancelled because it would otherwise pull the content back to
// its own target.
void ScrollView::ScrollIntoView(const RectTransform* element) {
    following_ = false;
    velocity_ = {};
    SetContentPosition(ContentPositionShowing(element));
}

// Starts an eased scroll when the selection moves to an element inside the content, then advances
// it every frame until followTime has passed.
void ScrollView::FollowSelection(float dt) {
    if (followSelection) {
        World* w = World::Current();
        const EventSystem* es = w != nullptr ? w->FindService<EventSystem>() : nullptr;
        // The serial changes are handled once each. It is recorded even when the selection is not
        // followed, so a pointer selection does not start a scroll later.
        if (es != nullptr && es->selectionSerial() != seenSelection_) {
            seenSelection_ = es->selectionSerial();
            const GameObject* sel = es->selected();
            RectTransform* c = content.Get();
            RectTransform* rt = sel != nullptr ? sel->GetComponent<RectTransform>() : nullptr;
            bool inside = false;
            for (const RectTransform* r = rt; r != nullptr && c != nullptr; r = r->parentRect()) {
                // The content object itself does not count as inside; only its descendants do.
                if (r == c) inside = r != rt;
            }
            // An element picked by pointer is not scrolled to, and a drag in progress keeps
            // control.
            if (inside && !es->selectionFromPointer() && !dragging_) {
                followed_ = rt;
                following_ = true;
                followStart_ = c->anchoredPosition();
                followElapsed_ = 0.0f;
            }
        }
    }
    if (!following_) return;
    RectTransform* c = content.Get();
    RectTransform* target = followed_.Get();
    // Gives up when the target is gone or hidden, or when a drag takes over.
    if (c == nullptr || target == nullptr || !target->gameObject()->activeInHierarchy() || dragging_) {
        following_ = false;
        return;
    }
    velocity_ = {};
    Vector2 want = ContentPositionShowing(target);
    followElapsed_ += dt;
    // Also covers a followTime of zero, which would otherwise divide by zero below.
    if (followTime <= 0.0f || followElapsed_ >= followTime) {
        SetContentPosition(want);
        following_ = false;
        return;
    }
    // Ease out from where it started; the target is taken again each frame, so a layout change is followed.
    float t = followElapsed_ / followTime;
    // Fast at first, slow at the end: halfway through the time, k is already 0.75.
    float k = 1.0f - (1.0f - t) * (1.0f - t);
    SetContentPosition(followStart_ + (want - followStart_) * k);
}

// Taking hold stops both a follow and a glide. If content or view is absent, dragging_ stays false
// and OnDrag ignores the gesture.
void ScrollView::OnBeginDrag(PointerEventData& e) {
    RectTransform* c = content.Get();
    RectTransform* v = View();
    if (c == nullptr || v == nullptr) return;
    following_ = false;
    velocity_ = {};
    dragging_ = true;
    // From where the pointer went down, so the list stays under the finger.
    pointerStartLocal_ = v->WorldToLocal(e.pressPosition);
    contentStart_ = c->anchoredPosition();
}

// Computes the position from the start of the drag instead of adding up deltas, so after an edge
// has held the content back it meets the finger again at the same spot.
void ScrollView::OnDrag(PointerEventData& e) {
    if (!dragging_) return;
    RectTransform* c = content.Get();
    RectTransform* v = View();
    if (c == nullptr || v == nullptr) return;
    Vector2 local = v->WorldToLocal(e.position);
    Vector2 pos = contentStart_ + (local - pointerStartLocal_);
    // CalculateOffset expects a shift from where the content is now, not from where the drag
    // began.
    Vector2 off = CalculateOffset(pos - c->anchoredPosition());
    pos += off;
    if (movementType == MovementType::Elastic) {
        RectF vr = v->rect();
        // `off` has already put the content on the edge; subtracting the damped pull lets it out
        // again. A pull 100 past the edge of a 550 view has off -100 and ends 50 past it.
        if (off.x != 0.0f) pos.x -= RubberDelta(off.x, vr.w);
        if (off.y != 0.0f) pos.y -= RubberDelta(off.y, vr.h);
    }
    SetContentPosition(pos);
}

// velocity_ is kept, so LateUpdate carries the motion on after the release.
void ScrollView::OnEndDrag(PointerEventData& /*e*/) { dragging_ = false; }

void ScrollView::OnScroll(PointerEventData& e) {
    RectTransform* c = content.Get();
    if (c == nullptr) return;
    Vector2 d = e.scrollDelta;
    // With a single scroll axis, a mostly crosswise wheel movement drives that axis.
    if (vertical && !horizontal && std::fabs(d.x) > std::fabs(d.y)) d = {0.0f, d.x};
    // The minus cancels the one below, so turning the wheel away moves the content right and shows
    // what is on the left.
    if (horizontal && !vertical && std::fabs(d.y) > std::fabs(d.x)) d = {-d.y, 0.0f};
    // Wheel away from the user shows what is above: the content goes down.
    Vector2 pos = c->anchoredPosition() + Vector2{-d.x, -d.y} * scrollSensitivity;
    // Elastic content is held to the edges here too; the wheel does not stretch it.
    if (movementType != MovementType::Unrestricted) pos += CalculateOffset(pos - c->anchoredPosition());
    velocity_ = {};
    following_ = false;
    SetContentPosition(pos);
}

void ScrollView::OnDisable() {
    following_ = false;
    dragging_ = false;
    velocity_ = {};
    // Otherwise the first drag frame after enabling again could measure speed against an old
    // position.
    hasPrev_ = false;
}

void ScrollView::LateUpdate() {
    RectTransform* c = content.Get();
    if (c == nullptr) return;
    float dt = Time::unscaledDeltaTime();
    FollowSelection(dt);
    Vector2 pos = c->anchoredPosition();
    if (!dragging_ && !following_ && dt > 0.0f) {
        // A zero shift asks how far out of bounds the content is right now, for example after a
        // stretched drag or a change of size.
        Vector2 off = CalculateOffset({});
        // At rest nothing is written, so no change is reported.
        if (off.x != 0.0f || off.y != 0.0f || velocity_.x != 0.0f || velocity_.y != 0.0f) {
            const bool enabled[2] = {horizontal, vertical};
            for (int a = 0; a < 2; ++a) {
                float& v = Axis(velocity_, a);
                if (!enabled[a]) {
                    v = 0.0f;
                    continue;
                }
                float& p = Axis(pos, a);
                if (movementType == MovementType::Elastic && Axis(off, a) != 0.0f) {
                    if (std::fabs(Axis(off, a)) < 0.5f) {
                        p += Axis(off, a);  // the spring's tail: settle on the edge
                        v = 0.0f;
                        continue;
                    }
                    // The spring aims at the edge, which is the current position plus its offset,
                    // and carries its speed over in velocity_ between frames.
                    p = SmoothDamp(p, p + Axis(off, a), v, elasticity, dt);
                    if (std::fabs(v) < 1.0f) v = 0.0f;
                } else if (inertia) {
                    // decelerationRate is the share of speed kept per second, and the power makes
                    // it independent of frame rate: at 0.25 a half-second frame keeps half, and
                    // two of them keep a quarter.
                    v *= std::pow(decelerationRate, dt);
                    if (std::fabs(v) < 1.0f) v = 0.0f;
                    p += v * dt;
                } else {
                    v = 0.0f;
                }
            }
            // Runs after the glide step, so a glide that would cross the edge ends on it and loses
            // its speed on that axis only.
            if (movementType == MovementType::Clamped) {
                Vector2 clampOff = CalculateOffset(pos - c->anchoredPosition());
                pos += clampOff;
                if (clampOff.x != 0.0f) velocity_.x = 0.0f;
                if (clampOff.y != 0.0f) velocity_.y = 0.0f;
            }
            SetContentPosition(pos);
        }
    }
    Vector2 now = c->anchoredPosition();
    // Measures how the content really moved, resistance included, and blends it in to smooth out
    // uneven frames: at dt 0.02 the speed goes a fifth of the way to the new value, and from 0.1
    // up it takes it whole.
    if (dragging_ && inertia && hasPrev_ && dt > 0.0f) {
        Vector2 v = (now - prevPosition_) / dt;
        float k = std::min(1.0f, dt * 10.0f);
        velocity_ = velocity_ + (v - velocity_) * k;
    }
    // Recorded on frames without a drag too, so the first frame of a drag has a fresh position to
    // measure from.
    prevPosition_ = now;
    hasPrev_ = true;
}

}  // namespace kestrix::engine
