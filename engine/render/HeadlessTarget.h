#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "engine/render/RenderTarget.h"

struct SDL_Surface;

namespace kestrix::engine {

/// What draws an off-screen target.
enum class HeadlessBackend : uint8_t {
    /// Our SoftwareRasterizer (the default): exact fill rule, all filters, several threads.
    Rasterizer,
    /// SDL's software renderer into a surface, kept to compare pictures against.
    SdlSoftware,
};

/// Off-screen drawing into memory: no window and no video driver needed
/// (works with SDL_VIDEODRIVER=dummy). Output is identical across runs and
/// thread counts, so screenshots and tests use it.
///
///   auto target = HeadlessTarget::Create();
///   target->BeginFrame();  ... draw (RenderSystem::RenderTo) ...
///   target->SavePNG("shot.png");
class HeadlessTarget : public RenderTarget {
public:
    /// nullptr with a log line when the buffer, surface or renderer cannot be made.
    [[nodiscard]] static std::unique_ptr<HeadlessTarget> Create(int width = kCanvasWidth, int height = kCanvasHeight,
                                                                HeadlessBackend backend = HeadlessBackend::Rasterizer);
    ~HeadlessTarget() override;

    /// The whole output, bars included (RGBA32). With the rasteriser it shows
    /// its buffer, complete once drawing is flushed (RenderTo and ReadPixels do that).
    [[nodiscard]] SDL_Surface* surface() const { return surface_; }
    [[nodiscard]] HeadlessBackend backend() const { return backend_; }

private:
    struct Token {};

public:
    /// Use Create.
    explicit HeadlessTarget(Token /*unused*/) {}

private:
    SDL_Surface* surface_ = nullptr;
    HeadlessBackend backend_ = HeadlessBackend::Rasterizer;
};

}  // namespace kestrix::engine
