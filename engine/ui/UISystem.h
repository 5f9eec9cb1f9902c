#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTypes.h"

namespace kestrix::engine {

class Canvas;
class DrawList;
class RectTransform;
class TextTextureCache;
class TextureStore;
struct UIDrawContext;

/// The world's interface: the canvases, their layout and their drawing.
///
/// In FramePhase::Render it lays out every canvas and appends the UI to the
/// renderer's screen draw list (sorting layer UI, order = canvas sorting
/// order), back to front: canvases by sorting order, inside a canvas parents
/// before children and siblings in sibling order. Group alpha and masks are
/// applied on the way. Nothing is drawn, and no font is touched, unless the
/// world renders (or BuildDrawList is called, as screenshots do).
class UISystem : public WorldSystem, public ScreenDrawer {
public:
    UISystem();
    ~UISystem() override;

    /// The current world's UI system, created on first use (null without a world).
    static UISystem* Current();

    void OnWorldShutdown() override;
    /// The renderer's screen pass: lays out and appends every canvas.
    void DrawScreen(DrawList& screen) override;

    /// Size of the screen the canvases are scaled to, in draw list pixels
    /// (the letterboxed canvas: 1280x720 unless set otherwise).
    void SetScreenSize(Vector2 pixels);
    [[nodiscard]] Vector2 screenSize() const { return screenSize_; }

    /// Root canvases, back to front.
    [[nodiscard]] const std::vector<Canvas*>& canvases();

    /// Brings every canvas's layout up to date (cheap when nothing changed).
    void UpdateLayout();

    /// Appends the whole UI to `list` (a Screen list), laying it out first.
    void BuildDrawList(DrawList& list, TextureStore& textures);

    [[nodiscard]] TextTextureCache& textCache();
    /// Output pixels per canvas unit that texts are rasterised at, so they
    /// stay sharp in a window bigger than the canvas. By default it follows
    /// the render system's target (its letterbox scale, in quarter steps,
    /// 1..4); a value set here replaces that (0 goes back to following).
    void SetTextPixelScale(float scale) { fixedTextScale_ = scale; }
    [[nodiscard]] float textPixelScale() const { return textScale_; }
    /// How many elements the last BuildDrawList visited and drew.
    [[nodiscard]] int lastVisited() const { return lastVisited_; }
    [[nodiscard]] int lastDrawn() const { return lastDrawn_; }

    // Canvas registration (Canvas::OnEnable / OnDisable).
    void Register(Canvas* canvas);
    void Unregister(Canvas* canvas);
    [[nodiscard]] uint64_t NextSerial() { return ++serial_; }
    void MarkOrderDirty() { orderDirty_ = true; }

private:
    void DrawNode(RectTransform* node, UIDrawContext& ctx);

    std::vector<Canvas*> canvases_;
    std::unique_ptr<TextTextureCache> textCache_;
    float fixedTextScale_ = 0.0f;
    float textScale_ = 1.0f;
    Vector2 screenSize_{static_cast<float>(kCanvasWidth), static_cast<float>(kCanvasHeight)};
    uint64_t serial_ = 0;
    bool orderDirty_ = false;
    bool shuttingDown_ = false;
    bool drawerRegistered_ = false;
    int lastVisited_ = 0;
    int lastDrawn_ = 0;
};

}  // namespace kestrix::engine
