#include "engine/render/RenderTarget.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>

#include "engine/core/Log.h"

namespace kestrix::engine {

RenderTarget::~RenderTarget() { DestroyRenderer(); }

void RenderTarget::SetRenderer(SDL_Renderer* renderer) {
    DestroyRenderer();
    if (renderer == nullptr) return;
    context_ = std::make_shared<RendererContext>();
    context_->renderer = renderer;
    SDL_RendererInfo info{};
    context_->software = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    RefreshOutputSize();
}

void RenderTarget::DestroyRenderer() {
    if (!context_) return;
    SDL_Renderer* r = context_->renderer;
    // Expire the textures' weak references first: SDL frees their copies with the renderer.
    context_.reset();
    if (r != nullptr) SDL_DestroyRenderer(r);
}

void RenderTarget::RefreshOutputSize() {
    int w = kCanvasWidth, h = kCanvasHeight;
    if (renderer() != nullptr && SDL_GetRendererOutputSize(renderer(), &w, &h) != 0) {
        Log::Warning("renderer output size unknown: %s", SDL_GetError());
        w = kCanvasWidth;
        h = kCanvasHeight;
    }
    letterbox_ = Letterbox::Fit(w, h);
}

void RenderTarget::BeginFrame(Color canvasColor) {
    SDL_Renderer* r = renderer();
    if (r == nullptr) return;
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

bool RenderTarget::ReadPixels(Image& out) const {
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
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(image.rgba.data(), image.width, image.height, 32,
                                                        image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (s == nullptr) {
        Log::Error("screenshot %s: %s", path.c_str(), SDL_GetError());
        return false;
    }
    int rc = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) {
        Log::Error("screenshot %s: cannot write: %s", path.c_str(), IMG_GetError());
        return false;
    }
    return true;
}

}  // namespace kestrix::engine
