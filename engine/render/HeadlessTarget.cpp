/*
 * Builds off-screen render targets over an in-memory RGBA surface and tears them down again.
 * Create checks the size, then takes one of two routes: the rasteriser backend wraps the
 * rasteriser's pixels in a surface, while the SDL backend makes a surface first and a software
 * renderer that draws into it. Either way the finished target holds the surface until its
 * destructor, and a failed step logs and returns null.
 */
#include "engine/render/HeadlessTarget.h"

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/render/SoftwareRasterizer.h"

namespace kestrix::engine {

std::unique_ptr<HeadlessTarget> HeadlessTarget::Create(int width, int height, HeadlessBackend backend) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        Log::Error("headless target: bad size %dx%d", width, height);
        return nullptr;
    }
    auto target = std::make_unique<HeadlessTarget>(Token{});
    target->backend_ = backend;
    if (backend == HeadlessBackend::Rasterizer) {
        target->UseRasterizer(width, height);
        SoftwareRasterizer* raster = target->rasterizer();
        // A surface over the rasteriser's own buffer: no copy, always current after a flush.
        target->surface_ = SDL_CreateRGBSurfaceWithFormatFrom(raster->pixels(), raster->width(), raster->height(), 32,
                                                              raster->width() * 4, SDL_PIXELFORMAT_RGBA32);
        if (target->surface_ == nullptr) {
            Log::Error("headless target: no surface: %s", SDL_GetError());
            return nullptr;
        }
        return target;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        Log::Error("headless target: no surface: %s", SDL_GetError());
        return nullptr;
    }
    // The target does not hold the surface yet, so a failure here has to free it by hand. After
    // the assignment to surface_ below, the destructor does that.
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (renderer == nullptr) {
        Log::Error("headless target: no software renderer: %s", SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    target->surface_ = surface;
    target->SetRenderer(renderer);
    return target;
}

HeadlessTarget::~HeadlessTarget() {
    // The renderer draws into the surface: it goes first.
    DestroyRenderer();
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
}

}  // namespace kestrix::engine
