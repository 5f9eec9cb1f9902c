#pragma once

#include <filesystem>
#include <memory>

#include "engine/core/Math.h"
#include "engine/render/Letterbox.h"
#include "engine/render/Texture.h"

struct SDL_Renderer;

namespace kestrix::engine {

class SoftwareRasterizer;

/// A live SDL renderer. Textures uploaded to it hold a weak reference, so
/// when the renderer goes away they know their copies went with it.
struct RendererContext {
    SDL_Renderer* renderer = nullptr;
    /// SDL's software renderer turns axis-aligned quads into rectangle
    /// copies (rounded texel rectangles, no mirroring, additive lost when
    /// untextured); the batcher then splits such quads into fans.
    bool software = false;
};

/// Something the frame is drawn into: a window (Display) or an off-screen
/// buffer (HeadlessTarget). The canvas (1280x720) is letterboxed into its
/// output. Drawing goes through SDL's renderer, or through our
/// SoftwareRasterizer when the target has one (then renderer() may be null).
class RenderTarget {
public:
    virtual ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    [[nodiscard]] SDL_Renderer* renderer() const { return context_ ? context_->renderer : nullptr; }
    [[nodiscard]] const std::shared_ptr<RendererContext>& context() const { return context_; }
    /// Our own rasteriser when this target draws through it (off-screen
    /// targets, the window's software fallback); nullptr when SDL draws.
    [[nodiscard]] SoftwareRasterizer* rasterizer() const { return raster_.get(); }

    /// Output size in pixels (a high-DPI window reports its real pixels).
    [[nodiscard]] int outputWidth() const { return letterbox_.outputWidth; }
    [[nodiscard]] int outputHeight() const { return letterbox_.outputHeight; }
    [[nodiscard]] const Letterbox& letterbox() const { return letterbox_; }

    /// Clears the whole output to black (the bars) and the canvas to `canvasColor`.
    void BeginFrame(Color canvasColor = Color::Black());
    /// Finishes drawing recorded so far (the rasteriser works in batches); no-op for SDL renderers.
    void Flush();
    /// Copies the canvas area of what has been drawn so far (call before presenting).
    [[nodiscard]] bool ReadPixels(Image& out) const;
    /// ReadPixels and write a PNG; false with a log line on failure.
    [[nodiscard]] bool SavePNG(const std::filesystem::path& path) const;

protected:
    RenderTarget();
    /// Re-reads the output size and recomputes the letterbox.
    void RefreshOutputSize();
    void SetRenderer(SDL_Renderer* renderer);
    /// Destroys the renderer (its textures go with it).
    void DestroyRenderer();
    /// Draws through our rasteriser into a `width` x `height` buffer from now on.
    void UseRasterizer(int width, int height);
    void StopRasterizer();

    std::shared_ptr<RendererContext> context_;
    std::unique_ptr<SoftwareRasterizer> raster_;
    Letterbox letterbox_;
};

}  // namespace kestrix::engine
