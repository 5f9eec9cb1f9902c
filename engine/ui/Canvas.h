#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/RenderTypes.h"

namespace kestrix::engine {

class RectTransform;

enum class CanvasScaleMode : uint8_t {
    ConstantPixelSize,    // one canvas unit = `constantScaleFactor` screen pixels
    ScaleWithScreenSize,  // the reference resolution is stretched to the screen
};

/// Root of an interface tree drawn over the world in screen space. Several
/// canvases draw back to front by `sortingOrder` (ties: the one enabled
/// first is drawn first) and are hit-tested front to back.
///
/// The screen the UI draws into is the letterboxed 16:9 canvas of the
/// renderer (1280x720 pixels), so with the default reference resolution one
/// canvas unit is one reference pixel. Put canvases on root objects: the
/// canvas rectangle is (0,0)-(size) in canvas units, y up.
class Canvas : public Component {
public:
    Canvas() = default;

    [[nodiscard]] int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order);

    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{static_cast<float>(kCanvasWidth), static_cast<float>(kCanvasHeight)};
    /// 0 matches the width, 1 the height, in between a logarithmic blend.
    float matchWidthOrHeight = 1.0f;
    float constantScaleFactor = 1.0f;

    /// Screen pixels per canvas unit for the UI system's screen size.
    [[nodiscard]] float scaleFactor() const;
    /// Size of the canvas rectangle in canvas units.
    [[nodiscard]] Vector2 size() const;
    [[nodiscard]] RectTransform* rectTransform() const { return rect_; }

    /// Screen pixels (y down, as the draw list and pointer events use) to canvas units (y up), and back.
    [[nodiscard]] Vector2 ScreenToCanvas(Vector2 screen) const;
    [[nodiscard]] Vector2 CanvasToScreen(Vector2 canvas) const;

    /// Brings the root rectangle in line with the screen size (the UI system calls it).
    void Refresh();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// Order among canvases with the same sortingOrder (enable order).
    [[nodiscard]] uint64_t enableSerial() const { return enableSerial_; }

private:
    friend class RectTransform;
    RectTransform* rect_ = nullptr;
    int sortingOrder_ = 0;
    uint64_t enableSerial_ = 0;
    bool registered_ = false;
};

}  // namespace kestrix::engine
