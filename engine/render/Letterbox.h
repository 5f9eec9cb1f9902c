#pragma once

#include "engine/core/Math.h"
#include "engine/render/RenderTypes.h"

namespace kestrix::engine {

/// Where the 16:9 canvas sits inside an output of any size: scaled to fit,
/// centred, black bars on the remaining sides.
struct Letterbox {
    float scale = 1.0f;    // output pixels per canvas pixel
    float offsetX = 0.0f;  // output pixel of the canvas's left edge
    float offsetY = 0.0f;  // output pixel of the canvas's top edge
    int outputWidth = kCanvasWidth;
    int outputHeight = kCanvasHeight;

    /// The largest canvas placement that fits `outputWidth` x `outputHeight`.
    [[nodiscard]] static Letterbox Fit(int outputWidth, int outputHeight, int canvasWidth = kCanvasWidth,
                                       int canvasHeight = kCanvasHeight);

    /// The canvas rectangle in output pixels (rounded to whole pixels).
    [[nodiscard]] RectF Viewport() const;
    /// Output pixel -> canvas pixel (may fall outside 0..1280 / 0..720 over the bars).
    [[nodiscard]] Vector2 OutputToCanvas(Vector2 output) const;
    [[nodiscard]] Vector2 CanvasToOutput(Vector2 canvas) const;
    /// Whether an output pixel lies on the canvas rather than a bar.
    [[nodiscard]] bool OnCanvas(Vector2 output) const;
    /// Canvas pixel -> output pixel as an affine matrix.
    [[nodiscard]] Matrix2D CanvasToOutputMatrix() const;

    int canvasWidth = kCanvasWidth;
    int canvasHeight = kCanvasHeight;
};

}  // namespace kestrix::engine
