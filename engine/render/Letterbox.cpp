/*
 * Computes how a fixed-size canvas is scaled and centred in an output, and converts points between
 * the two. Fit fills in the scale and offsets that the other methods read, so both conversions and
 * the matrix agree.
 */
#include "engine/render/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace kestrix::engine {

Letterbox Letterbox::Fit(int outputWidth, int outputHeight, int canvasWidth, int canvasHeight) {
    Letterbox box;
    box.canvasWidth = std::max(1, canvasWidth);
    box.canvasHeight = std::max(1, canvasHeight);
    box.outputWidth = std::max(1, outputWidth);
    box.outputHeight = std::max(1, outputHeight);
    // With a 1280x720 canvas in a 1920x1200 output, sx is 1.5 and sy about 1.67. The smaller one
    // wins, giving a 1920x1080 picture with offsetY 60. Sizes were raised to at least 1 above, so
    // neither these divisions nor the one in OutputToCanvas meets a zero.
    float sx = static_cast<float>(box.outputWidth) / static_cast<float>(box.canvasWidth);
    float sy = static_cast<float>(box.outputHeight) / static_cast<float>(box.canvasHeight);
    box.scale = std::min(sx, sy);
    // Whole-pixel offsets keep bars and canvas edges crisp.
    box.offsetX = std::floor((static_cast<float>(box.outputWidth) - box.canvasWidth * box.scale) * 0.5f);
    box.offsetY = std::floor((static_cast<float>(box.outputHeight) - box.canvasHeight * box.scale) * 0.5f);
    return box;
}

RectF Letterbox::Viewport() const {
    float w = std::round(canvasWidth * scale);
    float h = std::round(canvasHeight * scale);
    return {offsetX, offsetY, std::min(w, outputWidth - offsetX), std::min(h, outputHeight - offsetY)};
}

Vector2 Letterbox::OutputToCanvas(Vector2 output) const {
    return {(output.x - offsetX) / scale, (output.y - offsetY) / scale};
}

Vector2 Letterbox::CanvasToOutput(Vector2 canvas) const {
    return {canvas.x * scale + offsetX, canvas.y * scale + offsetY};
}

bool Letterbox::OnCanvas(Vector2 output) const {
    Vector2 c = OutputToCanvas(output);
    return c.x >= 0.0f && c.y >= 0.0f && c.x < static_cast<float>(canvasWidth) &&
           c.y < static_cast<float>(canvasHeight);
}

Matrix2D Letterbox::CanvasToOutputMatrix() const { return {scale, 0.0f, 0.0f, scale, offsetX, offsetY}; }

}  // namespace kestrix::engine
