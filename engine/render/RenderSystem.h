#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderTypes.h"

struct SDL_Vertex;
struct SDL_Renderer;

namespace kestrix::engine {

class Camera;
class Renderer;
class RenderTarget;
class SoftwareRasterizer;
class TextureStore;

/// Something that draws on the screen-space (canvas) list each frame: the
/// UI canvas, debug overlays. Lower `order` draws first.
class ScreenDrawer {
public:
    virtual ~ScreenDrawer() = default;
    virtual void DrawScreen(DrawList& screen) = 0;
};

struct RenderStats {
    uint32_t worldItems = 0;
    uint32_t screenItems = 0;
    uint32_t batches = 0;  // runs of one texture, blend and clip (SDL_RenderGeometry calls)
    uint32_t vertices = 0;
};

/// Draws a world each frame in FramePhase::Render: collects every active
/// Renderer into the world list, lets screen drawers fill the screen list,
/// sorts both, maps the world through the main camera and the letterbox, and
/// hands consecutive items with the same texture, blend and clip to SDL in
/// one SDL_RenderGeometry call. Targets drawn by our SoftwareRasterizer
/// (off-screen ones, a window's software fallback) get the items recorded in
/// order and rasterised once per list instead. Presenting is left to the caller.
///
/// World::Current()->Service<RenderSystem>().
class RenderSystem : public WorldSystem {
public:
    RenderSystem();
    ~RenderSystem() override;

    /// Where the Render phase draws; nullptr (the default) draws nothing.
    void SetTarget(RenderTarget* target) { target_ = target; }
    [[nodiscard]] RenderTarget* target() const { return target_; }

    void AddScreenDrawer(ScreenDrawer* drawer, int order = 0);
    void RemoveScreenDrawer(ScreenDrawer* drawer);

    void OnPhase(FramePhase phase) override;
    void OnWorldShutdown() override;

    /// Collects and draws one frame into the current target (no present).
    void RenderFrame();
    /// The same into `target` (headless screenshots), leaving the current target as it was.
    void RenderTo(RenderTarget& target);
    /// Saves the canvas to `path` right after the next drawn frame (before it is presented).
    void RequestScreenshot(std::filesystem::path path);
    [[nodiscard]] bool ScreenshotPending() const { return !screenshotPath_.empty(); }
    /// Result of the last requested screenshot.
    [[nodiscard]] bool lastScreenshotOk() const { return lastScreenshotOk_; }

    /// The lists of the frame being drawn (filled during RenderFrame); extra
    /// world items may be added by code that is not a Renderer before drawing.
    [[nodiscard]] DrawList& worldList() { return world_; }
    [[nodiscard]] DrawList& screenList() { return screen_; }

    [[nodiscard]] const RenderStats& stats() const { return stats_; }

    /// Draws sorted `list` into `target`: world lists through `worldToCanvas`
    /// (ignored for screen lists), then the letterbox. Used by RenderFrame and by
    /// code that draws without a world (tests, loading screens).
    void Draw(RenderTarget& target, TextureStore& store, const DrawList& list, const Matrix2D& worldToCanvas);

    // Registry (Renderer and Camera call these).
    void Register(Renderer* renderer);
    void Unregister(Renderer* renderer);
    void Register(Camera* camera);
    void Unregister(Camera* camera);
    [[nodiscard]] Camera* MainCamera() const;
    [[nodiscard]] size_t RendererCount() const;

private:
    void Collect();
    /// Rewrites scratchIndices_ so no two consecutive triangles form an axis-aligned rectangle.
    void SplitRectanglePairs(size_t& vertexCount);
    bool IsCopyable(const TextureStore& store, const DrawItem& item, const std::vector<Vertex>& vertices,
                    const std::vector<uint16_t>& indices, const Matrix2D& m) const;
    bool DrawAsCopy(SDL_Renderer* r, TextureStore& store, RenderTarget& target, const DrawItem& item,
                    const std::vector<Vertex>& vertices, const std::vector<uint16_t>& indices, const Matrix2D& m,
                    const RectF& viewport, const std::vector<RectF>& clips, DrawSpace space,
                    const Matrix2D& canvasToOutput);
    void Compact();
    void DrawRaster(SoftwareRasterizer& raster, TextureStore& store, const DrawList& list, const Matrix2D& m,
                    const Matrix2D& canvasToOutput, const RectF& viewport);

    struct Drawer {
        ScreenDrawer* drawer;
        int order;
        uint32_t sequence;
    };

    RenderTarget* target_ = nullptr;
    DrawList world_{DrawSpace::World};
    DrawList screen_{DrawSpace::Screen};
    std::vector<Renderer*> renderers_;  // registration order; null once gone
    std::vector<Camera*> cameras_;
    std::vector<Drawer> drawers_;
    std::vector<SDL_Vertex> scratchVertices_;
    std::vector<int> scratchIndices_;
    std::vector<int> scratchFanIndices_;
    std::vector<Vertex> rasterVertices_;
    uint32_t drawerSequence_ = 0;
    bool needsCompact_ = false;
    bool deferRasterFlush_ = false;  // RenderTo flushes once after both lists
    std::filesystem::path screenshotPath_;
    bool lastScreenshotOk_ = false;
    RenderStats stats_;
};

/// Saving the picture on screen.
namespace Screenshot {
/// The canvas of `target` as drawn so far (call after drawing, before presenting).
[[nodiscard]] bool Save(const RenderTarget& target, const std::filesystem::path& path);
/// Draws the current world into a fresh off-screen 1280x720 software target and
/// saves it; works headless with no window (SDL_VIDEODRIVER=dummy).
[[nodiscard]] bool Save(const std::filesystem::path& path);
}  // namespace Screenshot

}  // namespace kestrix::engine
