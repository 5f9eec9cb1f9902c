/*
 * Clears, reads back and saves the surface a frame is drawn on, which is either an SDL renderer or
 * the program's own rasteriser. When raster_ is set it takes precedence: clearing and reading go
 * to its buffer, and the SDL renderer is used otherwise. Both paths place the canvas by
 * letterbox_, so that must match the real output size before a frame begins. Saving builds on
 * reading: the canvas pixels are copied out, encoded to PNG in memory, then written to disk in one
 * step.
 */
#include "engine/render/RenderTarget.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/render/SoftwareRasterizer.h"

namespace kestrix::engine {

// Defined here rather than in the header because raster_ needs the complete SoftwareRasterizer
// type to be destroyed.
RenderTarget::RenderTarget() = default;
RenderTarget::~RenderTarget() { DestroyRenderer(); }

// Takes ownership of the renderer and destroys the previous one first. Null leaves the target
// without a renderer and letterbox_ as it was.
void RenderTarget::SetRenderer(SDL_Renderer* renderer) {
    DestroyRenderer();
    if (renderer == nullptr) return;
    context_ = std::make_shared<RendererContext>();
    context_->renderer = renderer;
    SDL_RendererInfo info{};
    // A failed query counts as not software, since info.flags is only read after success.
    context_->software = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // Must come after context_ is filled, because renderer() reads through it.
    RefreshOutputSize();
}

// Weak references expire only if context_ is the last strong one, so a copy kept elsewhere would
// still hold the dead renderer pointer.
void RenderTarget::DestroyRenderer() {
    if (!context_) return;
    SDL_Renderer* r = context_->renderer;
    // Expire the textures' weak references first: SDL frees their copies with the renderer.
    context_.reset();
    if (r != nullptr) SDL_DestroyRenderer(r);
}

void RenderTarget::StopRasterizer() { raster_.reset(); }

void RenderTarget::UseRasterizer(int width, int height) {
    if (raster_) {
        raster_->Resize(width, height);
    } else {
        raster_ = std::make_unique<SoftwareRasterizer>(width, height);
    }
    // Uses the size the rasteriser reports, not the arguments, so the letterbox matches the actual
    // buffer.
    letterbox_ = Letterbox::Fit(raster_->width(), raster_->height());
}

void RenderTarget::Flush() {
    if (raster_) raster_->Flush();
}

void RenderTarget::RefreshOutputSize() {
    int w = kCanvasWidth, h = kCanvasHeight;
    if (renderer() != nullptr && SDL_GetRendererOutputSize(renderer(), &w, &h) != 0) {
        Log::Warning("renderer output size unknown: %s", SDL_GetError());
        w = kCanvasWidth;
        h = kCanvasHeight;
    }
    letterbox_ = Letterbox::Fit(w, h);
    // A window drawn by our rasteriser keeps its buffer at the output size.
    if (raster_ && renderer() != nullptr && (raster_->width() != w || raster_->height() != h)) raster_->Resize(w, h);
}

void RenderTarget::BeginFrame(Color canvasColor) {
    if (raster_) {
        RectF v = letterbox_.Viewport();
        Color32 c = ToColor32(canvasColor);
        c.a = 255;
        // The bars, then the canvas: every pixel written once.
        const int w = raster_->width(), h = raster_->height();
        const int x0 = static_cast<int>(v.x), y0 = static_cast<int>(v.y);
        const int x1 = x0 + static_cast<int>(v.w), y1 = y0 + static_cast<int>(v.h);
        const Color32 bar{0, 0, 0, 255};
        // These rectangles are left, top, right, bottom edges, unlike SDL's x, y, width, height.
        // With a viewport of 0, 40, 1280, 720 in a 1280x800 buffer, the bars are rows 0 to 40 and
        // 760 to 800, both side bars have zero width, and the canvas is {0, 40, 1280, 760}.
        raster_->Fill({0, 0, w, y0}, bar);
        raster_->Fill({0, y1, w, h}, bar);
        raster_->Fill({0, y0, x0, y1}, bar);
        raster_->Fill({x1, y0, w, y1}, bar);
        raster_->Fill({x0, y0, x1, y1}, c);
        return;
    }
    SDL_Renderer* r = renderer();
    if (r == nullptr) return;
    // A viewport or clip left from earlier drawing would shift or cut the canvas fill below.
    SDL_RenderSetViewport(r, nullptr);
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    RectF v = letterbox_.Viewport();
    SDL_Rect rect{static_cast<int>(v.x), static_cast<int>(v.y), static_cast<int>(v.w), static_cast<int>(v.h)};
    Color32 c = ToColor32(canvasColor);
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, 255);
    SDL_RenderFillRect(r, &rect);
}

// On false, out is untouched unless SDL's own read fails, by which time it has already been
// replaced.
bool RenderTarget::ReadPixels(Image& out) const {
    if (raster_) {
        // Recorded drawing reaches the pixels only once flushed.
        raster_->Flush();
        RectF v = letterbox_.Viewport();
        const int x0 = static_cast<int>(v.x), y0 = static_cast<int>(v.y);
        const int w = std::min(static_cast<int>(v.w), raster_->width() - x0);
        const int h = std::min(static_cast<int>(v.h), raster_->height() - y0);
        if (w <= 0 || h <= 0 || x0 < 0 || y0 < 0) {
            Log::Error("read pixels: empty canvas area");
            return false;
        }
        out = Image(w, h);
        const uint8_t* src = raster_->pixels();
        const size_t pitch = static_cast<size_t>(raster_->width()) * 4;
        for (int y = 0; y < h; ++y) {
            // Rows are copied singly because the buffer can be wider than the canvas. With y0 = 40
            // and w = 1280, row y = 2 comes from buffer row 42 and lands at byte 10240.
            std::memcpy(out.rgba.data() + static_cast<size_t>(y) * w * 4, src + (y0 + y) * pitch + x0 * 4,
                        static_cast<size_t>(w) * 4);
        }
        for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
        return true;
    }
    SDL_Renderer* r = renderer();
    if (r == nullptr) {
        Log::Error("read pixels: no renderer");
        return false;
    }
    RectF v = letterbox_.Viewport();
    SDL_Rect rect{static_cast<int>(v.x), static_cast<int>(v.y), static_cast<int>(v.w), static_cast<int>(v.h)};
    if (rect.w <= 0 || rect.h <= 0) {
        Log::Error("read pixels: empty canvas area");
        return false;
    }
    out = Image(rect.w, rect.h);
    SDL_RenderSetClipRect(r, nullptr);
    if (SDL_RenderReadPixels(r, &rect, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), rect.w * 4) != 0) {
        Log::Error("read pixels failed: %s", SDL_GetError());
        return false;
    }
    // Screenshots are opaque pictures whatever the renderer left in alpha.
    for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
    return true;
}

bool RenderTarget::SavePNG(const std::filesystem::path& path) const {
    Image image;
    if (!ReadPixels(image)) return false;
    // The surface borrows image's pixels without copying them, so image must outlive it.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(image.rgba.data(), image.width, image.height, 32,
                                                        image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (s == nullptr) {
        Log::Error("screenshot %s: %s", path.c_str(), SDL_GetError());
        return false;
    }
    // Encoded in memory and written through the atomic writer: a full disk or a
    // missing folder is an error here, never a picture cut short in place.
    std::string png;
    SDL_RWops* out = SDL_AllocRW();
    if (out == nullptr) {
        SDL_FreeSurface(s);
        Log::Error("screenshot %s: not written: %s", path.c_str(), SDL_GetError());
        return false;
    }
    out->type = SDL_RWOPS_UNKNOWN;
    // The callbacks capture nothing, as SDL wants plain function pointers, so they reach the
    // string through this pointer.
    out->hidden.unknown.data1 = &png;
    out->size = [](SDL_RWops* rw) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::string*>(rw->hidden.unknown.data1)->size());
    };
    // Appending only: a tell answers, a real seek is refused.
    out->seek = [](SDL_RWops* rw, Sint64 offset, int whence) -> Sint64 {
        // Writes only append, so the current position equals the string's size.
        if (offset == 0 && (whence == RW_SEEK_CUR || whence == RW_SEEK_END))
            return static_cast<Sint64>(static_cast<std::string*>(rw->hidden.unknown.data1)->size());
        return SDL_SetError("screenshot buffer cannot seek");
    };
    out->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    // SDL expects the number of objects written, not bytes.
    out->write = [](SDL_RWops* rw, const void* data, size_t size, size_t count) -> size_t {
        static_cast<std::string*>(rw->hidden.unknown.data1)->append(static_cast<const char*>(data), size * count);
        return count;
    };
    out->close = [](SDL_RWops* rw) -> int {
        SDL_FreeRW(rw);
        return 0;
    };
    // The final 1 makes SDL_image close the stream, which frees it, so out must not be used
    // afterwards; png remains.
    const int rc = IMG_SavePNG_RW(s, out, 1);
    SDL_FreeSurface(s);
    if (rc != 0) {
        Log::Error("screenshot %s: not written: cannot encode: %s", path.c_str(), IMG_GetError());
        return false;
    }
    std::string error;
    if (!WriteFileAtomically(path, png, error, AtomicWriteStop::None, FileAccess::Readable)) {
        Log::Error("screenshot %s: not written: %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

}  // namespace kestrix::engine
