#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/RenderTypes.h"

namespace kestrix::engine {

class RenderSystem;

/// Orthographic camera. Its object's world position and z rotation place the
/// view; `orthographicSize` is half the visible height in world units and the
/// width follows the canvas's 16:9. Canvas coordinates are the 1280x720
/// reference pixels, y down.
class Camera : public Component {
public:
    ~Camera() override;

    [[nodiscard]] float orthographicSize() const { return orthographicSize_; }
    void SetOrthographicSize(float size);
    [[nodiscard]] Color backgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(Color c) { backgroundColor_ = c; }
    /// Among several cameras the lowest depth is the main one.
    [[nodiscard]] int depth() const { return depth_; }
    void SetDepth(int depth) { depth_ = depth; }

    /// Width over height of the view (the canvas's).
    [[nodiscard]] static constexpr float aspect() {
        return static_cast<float>(kCanvasWidth) / static_cast<float>(kCanvasHeight);
    }
    [[nodiscard]] float halfWidth() const { return orthographicSize_ * aspect(); }

    /// World -> canvas pixels, from the camera's current placement.
    [[nodiscard]] Matrix2D WorldToCanvasMatrix() const;
    [[nodiscard]] Vector2 WorldToCanvasPoint(Vector3 world) const;
    [[nodiscard]] Vector3 CanvasToWorldPoint(Vector2 canvas) const;
    /// World -> viewport (0..1, origin bottom-left).
    [[nodiscard]] Vector2 WorldToViewportPoint(Vector3 world) const;
    [[nodiscard]] Vector3 ViewportToWorldPoint(Vector2 viewport) const;

    /// The current world's main camera: the active camera with the lowest
    /// depth (the first made among equals); nullptr when there is none.
    [[nodiscard]] static Camera* main();

protected:
    void OnAttached() override;

private:
    friend class RenderSystem;
    RenderSystem* system_ = nullptr;
    float orthographicSize_ = 5.0f;
    Color backgroundColor_{0.0f, 0.0f, 0.0f, 1.0f};
    int depth_ = 0;
};

}  // namespace kestrix::engine
