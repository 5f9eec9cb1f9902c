#include "engine/render/HeadlessTarget.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace kestrix::engine {

std::unique_ptr<HeadlessTarget> HeadlessTarget::Create(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::Error("headless target: bad size %dx%d", width, height);
        return nullptr;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        Log::Error("headless target: no surface: %s", SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (renderer == nullptr) {
        Log::Error("headless target: no software renderer: %s", SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    auto target = std::make_unique<HeadlessTarget>(Token{});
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
