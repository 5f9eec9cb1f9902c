/*
 * Opens the SDL window, keeps a renderer on it, shows finished frames and converts positions
 * between window and canvas. CreateRenderer chooses hardware or software drawing, at creation and
 * again after a device reset, and that choice sets the path Present takes: software frames are
 * uploaded to one texture and copied, hardware ones are simply presented. Window sizes are in
 * points and output sizes in pixels, so each conversion between window and canvas scales between
 * the two as well as going through the letterbox.
 */
#include "engine/render/Display.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/ProceduralTextures.h"
#include "engine/render/SoftwareRasterizer.h"

namespace kestrix::engine {

namespace {
// The window icon: a ki orb with a bright core on a dark rounded tile.
Image MakeIcon() {
    constexpr int kSize = 64;
    Image tile = procedural::RoundedRect(kSize, kSize, 14.0f, 3.0f, Color{0.08f, 0.08f, 0.12f, 1.0f},
                                         Color{0.35f, 0.75f, 1.0f, 1.0f});
    Image glow = procedural::RadialGlow(kSize, 1.6f);
    Image core = procedural::SoftCircle(kSize, 0.35f);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // The tile is painted in place, and only its first three channels are written below,
            // so its alpha keeps the rounded outline.
            uint8_t* d = tile.At(x, y);
            const float g = glow.At(x, y)[3] / 255.0f * 0.9f;
            // Core shrunk to the middle third of the orb.
            int cx = std::clamp(32 + (x - 32) * 3, 0, kSize - 1), cy = std::clamp(32 + (y - 32) * 3, 0, kSize - 1);
            // Reading three times as far from the centre shrinks the circle: x = 22 reads column 2
            // and x = 42 reads column 62. Further out the clamp repeats the edge column.
            const float c = core.At(cx, cy)[3] / 255.0f;
            const float rgb[3] = {0.35f, 0.75f, 1.0f};
            for (int k = 0; k < 3; ++k) {
                // Glow is added first, then the sum is blended towards white by the core's alpha,
                // so c = 1 gives pure white whatever lies below. The sum can pass 1 (1.0 + 0.9),
                // hence the min before the cast to a byte.
                float v = d[k] / 255.0f + rgb[k] * g;
                v = v * (1.0f - c) + c;
                d[k] = static_cast<uint8_t>(std::min(1.0f, v) * 255.0f + 0.5f);
            }
        }
    }
    return tile;
}

void SetIcon(SDL_Window* window) {
    Image icon = MakeIcon();
    // The surface borrows the pixels of `icon` without copying them, so `icon` must outlive it.
    // SDL_SetWindowIcon takes its own copy, which lets both go at the end of this function.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(icon.rgba.data(), icon.width, icon.height, 32, icon.width * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (s == nullptr) return;
    SDL_SetWindowIcon(window, s);
    SDL_FreeSurface(s);
}
}  // namespace

std::unique_ptr<Display> Display::Create(const DisplayOptions& options) {
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          std::max(1, options.width), std::max(1, options.height), flags);
    if (window == nullptr) {
        Log::Error("cannot open a window: %s", SDL_GetError());
        return nullptr;
    }
    // From here the Display owns the window, so the early return below closes it through the
    // destructor. window_ and options_ must be set before CreateRenderer, which reads both.
    auto display = std::make_unique<Display>(Token{});
    display->window_ = window;
    display->options_ = options;
    display->fullscreen_ = options.fullscreen;
    SDL_SetWindowMinimumSize(window, 320, 180);
    SetIcon(window);
    if (!display->CreateRenderer()) return nullptr;
    return display;
}

Display::~Display() {
    // The renderer draws into the window, so it goes first. frame_ needs no call of its own
    // because a renderer's textures are freed with it.
    DestroyRenderer();
    if (window_ != nullptr) SDL_DestroyWindow(window_);
}

bool Display::CreateRenderer() {
    SDL_Renderer* r = nullptr;
    // Cleared on each call, so a rebuild after a device reset tries hardware again even if the
    // last renderer was a software one, unless forceSoftware is set.
    software_ = false;
    Uint32 sync = options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    if (!options_.forceSoftware) {
        r = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | sync);
        if (r == nullptr) Log::Warning("no hardware renderer (%s); drawing in software", SDL_GetError());
    }
    // Reached both when software is forced and when the hardware attempt failed.
    if (r == nullptr) {
        r = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | sync);
        software_ = true;
    }
    if (r == nullptr) {
        Log::Error("cannot create a renderer: %s", SDL_GetError());
        return false;
    }
    SetRenderer(r);
    frame_ = nullptr;  // any older one went with the old renderer
    frameContext_.reset();
    if (software_) {
        // SDL's software triangles are slow and shear textures: draw with ours, present one copy.
        UseRasterizer(outputWidth(), outputHeight());
    } else {
        // A rebuild can go from software to hardware; a rasteriser left in place would make
        // Present keep copying its pixels over the frame.
        StopRasterizer();
    }
    return true;
}

bool Display::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_WINDOWEVENT:
            if (event.window.windowID != SDL_GetWindowID(window_)) return false;
            // A move to another display can change the pixels per point while the size in points
            // stays the same, so it needs a new measurement too.
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_RESIZED ||
                event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
                RefreshOutputSize();
                return true;
            }
            return false;
        case SDL_KEYDOWN: {
            // A held key sends repeats, which would flip fullscreen back and forth.
            if (event.key.repeat != 0) return false;
            const SDL_Keycode key = event.key.keysym.sym;
            const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
            if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) {
                ToggleFullscreen();
                return true;
            }
            return false;
        }
        case SDL_RENDER_DEVICE_RESET:
            // The device lost every texture: start a new renderer; textures re-upload when drawn.
            DestroyRenderer();
            if (!CreateRenderer()) Log::Error("renderer lost and not recreated");
            return true;
        default: return false;
    }
}

void Display::ToggleFullscreen() { SetFullscreen(!fullscreen_); }

void Display::SetFullscreen(bool on) {
    // SDL returns 0 on success. fullscreen_ changes only then, so after a failure the next toggle
    // still starts from the window's real state.
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning("fullscreen %s failed: %s", on ? "on" : "off", SDL_GetError());
        return;
    }
    fullscreen_ = on;
    // Measured at once, so conversions made before the resize event arrives already use the new
    // size.
    RefreshOutputSize();
}

void Display::Present() {
    SDL_Renderer* r = renderer();
    if (r == nullptr) return;
    if (SoftwareRasterizer* raster = rasterizer()) {
        raster->Flush();
        const int w = raster->width(), h = raster->height();
        // The texture is reusable only on the renderer that made it and at the same size. The weak
        // pointer no longer matches context_ once the renderer has been replaced.
        if (frame_ != nullptr && (frameContext_.lock() != context_ || frameWidth_ != w || frameHeight_ != h)) {
            // Destroyed by hand only when just the size changed. With a new renderer the texture
            // is already gone, and the stale pointer must only be dropped.
            if (frameContext_.lock() == context_) SDL_DestroyTexture(frame_);
            frame_ = nullptr;
        }
        if (frame_ == nullptr) {
            frame_ = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, w, h);
            if (frame_ == nullptr) {
                Log::Error("no frame texture %dx%d: %s", w, h, SDL_GetError());
                return;
            }
            // The copy replaces what is on the output; the alpha in the rasteriser's pixels must
            // not blend with it.
            SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
            frameContext_ = context_;
            frameWidth_ = w;
            frameHeight_ = h;
        }
        // The last argument is the length of a row in bytes, four per pixel: 5120 for a width of
        // 1280.
        SDL_UpdateTexture(frame_, nullptr, raster->pixels(), w * 4);
        // Viewport and clip persist on an SDL renderer, so both are cleared to let the copy cover
        // the whole output.
        SDL_RenderSetViewport(r, nullptr);
        SDL_RenderSetClipRect(r, nullptr);
        SDL_RenderCopy(r, frame_, nullptr, nullptr);
    }
    SDL_RenderPresent(r);
}

Vector2 WindowPointToCanvas(Vector2 windowPoint, int windowW, int windowH, const Letterbox& box) {
    // On a window of 1280 points drawn at 2560 pixels the factor is 2, so x = 640 becomes pixel
    // 1280 before the letterbox is applied. A zero window size uses 1 to avoid dividing by zero.
    float sx = windowW > 0 ? static_cast<float>(box.outputWidth) / static_cast<float>(windowW) : 1.0f;
    float sy = windowH > 0 ? static_cast<float>(box.outputHeight) / static_cast<float>(windowH) : 1.0f;
    return box.OutputToCanvas({windowPoint.x * sx, windowPoint.y * sy});
}

Vector2 Display::WindowToCanvas(Vector2 windowPoint) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return WindowPointToCanvas(windowPoint, w, h, letterbox_);
}

Vector2 Display::CanvasToWindow(Vector2 canvas) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    Vector2 out = letterbox_.CanvasToOutput(canvas);
    // The inverse of WindowPointToCanvas: the letterbox comes first, then pixels shrink to points,
    // with the same guard for a zero size.
    float sx = letterbox_.outputWidth > 0 ? static_cast<float>(w) / static_cast<float>(letterbox_.outputWidth) : 1.0f;
    float sy = letterbox_.outputHeight > 0 ? static_cast<float>(h) / static_cast<float>(letterbox_.outputHeight) : 1.0f;
    return {out.x * sx, out.y * sy};
}

Vector2 Display::NormalizedToCanvas(Vector2 normalized) const {
    // Fractions scale straight to output pixels, so the window's size in points is not needed
    // here.
    return letterbox_.OutputToCanvas({normalized.x * static_cast<float>(letterbox_.outputWidth),
                                      normalized.y * static_cast<float>(letterbox_.outputHeight)});
}

}  // namespace kestrix::engine
