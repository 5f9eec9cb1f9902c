#pragma once

#include <cstdint>

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace kestrix::engine {

enum class ImageType : uint8_t {
    Simple,  // the sprite stretched over the rectangle
    Sliced,  // nine-slice: corners keep their size, edges and middle stretch
    Filled,  // cut horizontally to `fillAmount` (gauges)
};

enum class FillOrigin : uint8_t { Left, Right };

/// Borders of a nine-slice sprite in sprite pixels.
struct SliceBorder {
    float left = 0.0f;
    float bottom = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    bool operator==(const SliceBorder&) const = default;
};

/// An interface picture: a sprite (texture region) or, without one, a plain
/// colour rectangle, tinted by `color`. (Named UIImage because the renderer's
/// `Image` is the CPU pixel buffer.)
class UIImage : public Graphic {
public:
    UIImage() = default;

    /// No texture (the white one) draws a plain colour rectangle.
    Sprite sprite;
    ImageType type = ImageType::Simple;
    /// Filled images: the kept share, 0..1, measured from `fillOrigin`.
    float fillAmount = 1.0f;
    FillOrigin fillOrigin = FillOrigin::Left;
    /// Simple and filled images keep the sprite's aspect inside the rectangle.
    bool preserveAspect = false;
    /// Draw the texture's greyscale copy.
    bool greyscale = false;
    /// Sliced images: borders in sprite pixels. A border pixel takes
    /// 1 / `pixelsPerUnitMultiplier` canvas units (2 draws the corners at half size).
    SliceBorder sliceBorder;
    float pixelsPerUnitMultiplier = 1.0f;

    void SetSprite(const Sprite& s) { sprite = s; }
    void SetFillAmount(float amount) { fillAmount = Mathf::Clamp01(amount); }
    /// Sizes the rectangle to the sprite's pixel size.
    void SetNativeSize();
    /// A rounded white panel (tint it with `color`), nine-sliced so the corners stay round.
    void SetRoundedPanel(float radius);

    /// The part of `rect` / `uv` a horizontal fill keeps.
    static void CutFill(float amount, FillOrigin origin, RectF& rect, UvRect& uv);

    void Draw(UIDrawContext& ctx) override;

    /// Rectangle and uv a Simple or Filled image draws (local, y up); false when nothing shows.
    [[nodiscard]] bool SimpleGeometry(const TextureStore& store, RectF& rect, UvRect& uv) const;
};

}  // namespace kestrix::engine
