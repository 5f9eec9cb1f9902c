#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/RenderTarget.h"

struct SDL_Texture;
struct SDL_Window;
union SDL_Event;

namespace kestrix::engine {

struct DisplayOptions {
    std::string title = "Kestrix";
    int width = kCanvasWidth;  // window size in screen points
    int height = kCanvasHeight;
    bool fullscreen = false;  // desktop fullscreen
    bool resizable = true;
    /// Off by default: the host paces frames itself.
    bool vsync = false;
    /// Skips the hardware renderer (tests, broken drivers).
    bool forceSoftware = false;
};

/// The game window: a resizable, high-DPI aware window whose renderer draws
/// the 16:9 canvas letterboxed (black bars), with a fullscreen toggle.
///
/// The runtime owns the SDL event loop: it passes each event to
/// HandleEvent, which deals with resizes, F11 / Alt+Enter and renderer
/// resets. A frame is RenderSystem drawing into the display, then Present().
class Display : public RenderTarget {
public:
    /// Needs SDL_INIT_VIDEO. nullptr with a log line when no window or renderer can be made.
    [[nodiscard]] static std::unique_ptr<Display> Create(const DisplayOptions& options = {});
    ~Display() override;

    /// Returns true when the event was the display's own business (resize,
    /// fullscreen keys, renderer reset); other events are left to the caller.
    bool HandleEvent(const SDL_Event& event);

    void ToggleFullscreen();
    void SetFullscreen(bool on);
    [[nodiscard]] bool fullscreen() const { return fullscreen_; }
    /// Whether drawing fell back to (or was forced to) software: frames are
    /// then drawn by our rasteriser and shown as one streamed texture.
    [[nodiscard]] bool isSoftware() const { return software_; }

    void Present();

    /// Window coordinates (screen points, as mouse events give them) -> canvas pixels.
    [[nodiscard]] Vector2 WindowToCanvas(Vector2 windowPoint) const;
    [[nodiscard]] Vector2 CanvasToWindow(Vector2 canvas) const;
    /// Touch events give 0..1 over the window; -> canvas pixels.
    [[nodiscard]] Vector2 NormalizedToCanvas(Vector2 normalized) const;

    [[nodiscard]] SDL_Window* window() const { return window_; }

private:
    struct Token {};

public:
    /// Use Create.
    explicit Display(Token /*unused*/) {}

private:
    bool CreateRenderer();

    SDL_Window* window_ = nullptr;
    // The software frame's texture on the current renderer (freed with it).
    SDL_Texture* frame_ = nullptr;
    std::weak_ptr<RendererContext> frameContext_;
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    DisplayOptions options_;
    bool fullscreen_ = false;
    bool software_ = false;
};

/// Window points -> output pixels -> canvas, for a window `windowW` x `windowH`
/// points drawn at `outputW` x `outputH` pixels (they differ on high-DPI screens).
[[nodiscard]] Vector2 WindowPointToCanvas(Vector2 windowPoint, int windowW, int windowH, const Letterbox& box);

}  // namespace kestrix::engine
