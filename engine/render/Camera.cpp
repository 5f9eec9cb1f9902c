/*
 * Maps between world units, canvas pixels and a 0..1 viewport for an orthographic view.
 * WorldToCanvasMatrix holds the mapping and the point conversions all go through it or its
 * inverse, so the two directions agree. It is built afresh from the transform on each call, so
 * moving the object needs no notice.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace kestrix::engine {

namespace {
constexpr float kMinSize = 1e-3f;
}

Camera::~Camera() {
    if (system_ != nullptr) system_->Unregister(this);
}

void Camera::OnAttached() {
    if (World* w = World::Current()) w->Service<RenderSystem>().Register(this);
}

// NaN and infinity fall back to kMinSize too. The size is a divisor in WorldToCanvasMatrix, so it
// must stay above zero.
void Camera::SetOrthographicSize(float size) {
    // A zero or negative size would collapse or mirror the view.
    orthographicSize_ = std::isfinite(size) && size > kMinSize ? size : kMinSize;
}

Matrix2D Camera::WorldToCanvasMatrix() const {
    const Transform* t = transform();
    Vector3 p = t->position();
    // Position and roll of the rig; its scale does not zoom (orthographicSize does).
    Matrix2D view = Matrix2D::TRS({p.x, p.y}, t->eulerZ(), {1.0f, 1.0f}).Inverse();
    // With the default size 5, halfWidth is 8.89, so sx = 640 / 8.89 = 72 and sy = 360 / 5 = 72: a
    // world unit is equally long both ways.
    const float sx = static_cast<float>(kCanvasWidth) * 0.5f / halfWidth();
    const float sy = static_cast<float>(kCanvasHeight) * 0.5f / orthographicSize_;
    // The minus turns y up into y down: at size 5, a point 5 above the camera lands on row 360 - 5
    // * 72 = 0.
    Matrix2D toCanvas{sx, 0.0f, 0.0f, -sy, kCanvasWidth * 0.5f, kCanvasHeight * 0.5f};
    return toCanvas * view;
}

Vector2 Camera::WorldToCanvasPoint(Vector3 world) const { return WorldToCanvasMatrix().TransformPoint(world.XY()); }

Vector3 Camera::CanvasToWorldPoint(Vector2 canvas) const {
    Vector2 w = WorldToCanvasMatrix().Inverse().TransformPoint(canvas);
    return {w.x, w.y, 0.0f};
}

Vector2 Camera::WorldToViewportPoint(Vector3 world) const {
    Vector2 c = WorldToCanvasPoint(world);
    return {c.x / kCanvasWidth, 1.0f - c.y / kCanvasHeight};
}

Vector3 Camera::ViewportToWorldPoint(Vector2 viewport) const {
    return CanvasToWorldPoint({viewport.x * kCanvasWidth, (1.0f - viewport.y) * kCanvasHeight});
}

Camera* Camera::main() {
    World* w = World::Current();
    if (w == nullptr) return nullptr;
    RenderSystem* rs = w->FindService<RenderSystem>();
    return rs != nullptr ? rs->MainCamera() : nullptr;
}

}  // namespace kestrix::engine
