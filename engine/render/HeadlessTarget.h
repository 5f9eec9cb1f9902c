#pragma once

#include <filesystem>
#include <memory>

#include "engine/render/RenderTarget.h"

struct SDL_Surface;

namespace kestrix::engine {

/// Off-screen drawing with SDL's software renderer into a surface: no
/// window and no video driver needed (works with SDL_VIDEODRIVER=dummy).
/// Output is identical across runs, so screenshots and tests use it.
///
///   auto target = HeadlessTarget::Create();
///   target->BeginFrame();  ... draw (RenderSystem::RenderTo) ...
///   target->SavePNG("shot.png");
class HeadlessTarget : public RenderTarget {
public:
    /// nullptr with a log line when SDL cannot make the surface or renderer.
    [[nodiscard]] static std::unique_ptr<HeadlessTarget> Create(int width = kCanvasWidth, int height = kCanvasHeight);
    ~HeadlessTarget() override;

    [[nodiscard]] SDL_Surface* surface() const { return surface_; }

private:
    struct Token {};

public:
    /// Use Create.
    explicit HeadlessTarget(Token /*unused*/) {}

private:
    SDL_Surface* surface_ = nullptr;
};

}  // namespace kestrix::engine
