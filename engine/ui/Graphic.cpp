/*
 * Turns an element's local rectangle into a screen quad, and ties hooks and graphics to their
 * RectTransform. Both ties are raw pointers kept on each side, and the first object to claim a
 * slot keeps it. An object that lets go clears the slot only while it still points to that object.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/DrawList.h"
#include "engine/ui/RectTransform.h"

namespace kestrix::engine {

void UIDrawContext::Quad(TextureHandle texture, const Matrix2D& world, RectF local, UvRect uv, Color c) const {
    // The right-hand factor applies first: local to canvas through world, then canvas to draw-list
    // pixels.
    Matrix2D m = canvasToScreen * world;
    // Upper-left, upper-right, lower-right, lower-left in the element's y-up space,
    // matched to (u0,v0) (u1,v0) (u1,v1) (u0,v1).
    std::array<Vector2, 4> corners{m.TransformPoint({local.x, local.y + local.h}),
                                   m.TransformPoint({local.x + local.w, local.y + local.h}),
                                   m.TransformPoint({local.x + local.w, local.y}),
                                   m.TransformPoint({local.x, local.y})};
    list.AddQuad(texture, corners, uv, Faded(c), BlendMode::Normal, key);
}

void UIDrawHook::AttachHook(RectTransform* rect) {
    if (rect == nullptr || rect->hook_ != nullptr) return;
    rect->hook_ = this;
    hookRect_ = rect;
}

void UIDrawHook::DetachHook() {
    // A hook that AttachHook turned away has a null hookRect_, so it cannot clear the slot of the
    // hook that got there first.
    if (hookRect_ != nullptr && hookRect_->hook_ == this) hookRect_->hook_ = nullptr;
    hookRect_ = nullptr;
}

void Graphic::Awake() {
    rect_ = gameObject()->GetComponent<RectTransform>();
    if (rect_ == nullptr) rect_ = gameObject()->AddComponent<RectTransform>();
    if (rect_->graphic_ == nullptr) {
        rect_->graphic_ = this;
    } else {
        Log::Warning("UI element '%s' has two graphics; only the first is drawn and hit", gameObject()->name().c_str());
    }
}

void Graphic::OnDestroy() {
    if (rect_ != nullptr && rect_->graphic_ == this) rect_->graphic_ = nullptr;
    rect_ = nullptr;
}

bool Graphic::Raycast(Vector2 canvasPoint) const { return rect_ != nullptr && rect_->ContainsWorldPoint(canvasPoint); }

}  // namespace kestrix::engine
