/*
 * Keeps the enabled canvases in drawing order and turns their element trees into draw list entries
 * when the renderer asks for the screen. DrawNode carries alpha and clip down the tree in one
 * shared context and puts them back on the way up, so siblings do not affect each other. Sorting
 * waits until the list of canvases is next read. Once the world shuts down, registering and screen
 * drawing do nothing.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextTextureCache.h"

namespace kestrix::engine {

/// Sorting order of the UI's screen drawer among other screen drawers.
static constexpr int kUIDrawerOrder = 100;

UISystem::UISystem() : textCache_(std::make_unique<TextTextureCache>()) {}

UISystem::~UISystem() = default;

UISystem* UISystem::Current() {
    World* w = World::Current();
    return w != nullptr ? &w->Service<UISystem>() : nullptr;
}

void UISystem::OnWorldShutdown() {
    // Set first, so a canvas enabled during shutdown is not registered again. The services are
    // looked up with FindService and may already be absent.
    shuttingDown_ = true;
    if (World* w = World::Current()) {
        if (drawerRegistered_) {
            if (auto* rs = w->FindService<RenderSystem>()) rs->RemoveScreenDrawer(this);
        }
        textCache_->Clear(w->FindService<TextureStore>());
    }
    drawerRegistered_ = false;
    canvases_.clear();
}

void UISystem::SetScreenSize(Vector2 pixels) {
    if (pixels.x <= 0.0f || pixels.y <= 0.0f) return;
    screenSize_ = pixels;
}

void UISystem::Register(Canvas* canvas) {
    if (canvas == nullptr || shuttingDown_) return;
    // A canvas registered twice is kept once, but the order is still marked dirty because its
    // serial or sorting order may differ now.
    if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) canvases_.push_back(canvas);
    orderDirty_ = true;
    // Without a world the flag stays false, so the next registration tries again.
    if (!drawerRegistered_) {
        if (World* w = World::Current()) {
            w->Service<RenderSystem>().AddScreenDrawer(this, kUIDrawerOrder);
            drawerRegistered_ = true;
        }
    }
}

// Erasing keeps the others in their order, so no new sort is needed.
void UISystem::Unregister(Canvas* canvas) { std::erase(canvases_, canvas); }

const std::vector<Canvas*>& UISystem::canvases() {
    if (orderDirty_) {
        orderDirty_ = false;
        std::stable_sort(canvases_.begin(), canvases_.end(), [](const Canvas* a, const Canvas* b) {
            // Ties go to the canvas with the lower serial: orders 0, 10, 0 with serials 1, 2, 3
            // are drawn as 1, 3, 2.
            if (a->sortingOrder() != b->sortingOrder()) return a->sortingOrder() < b->sortingOrder();
            return a->enableSerial() < b->enableSerial();
        });
    }
    return canvases_;
}

namespace {
// Parents are laid out before their children. A child without a RectTransform ends its branch, and
// nothing below it is visited.
void LayoutTree(RectTransform* node) {
    if (!node->gameObject()->activeInHierarchy()) return;
    node->EnsureLayout();
    if (LayoutGroup* g = node->layoutGroup(); g != nullptr && g->enabled()) g->Relayout();
    for (Transform* child : node->transform()->children()) {
        if (auto* rt = child->gameObject()->GetComponent<RectTransform>()) LayoutTree(rt);
    }
}
}  // namespace

void UISystem::UpdateLayout() {
    for (Canvas* c : canvases()) {
        c->Refresh();
        if (RectTransform* root = c->rectTransform()) LayoutTree(root);
    }
}

void UISystem::DrawNode(RectTransform* node, UIDrawContext& ctx) {
    GameObject* go = node->gameObject();
    if (!go->activeInHierarchy()) return;
    ++lastVisited_;
    if (LayoutGroup* lg = node->layoutGroup(); lg != nullptr && lg->enabled()) lg->Relayout();
    const float savedAlpha = ctx.alpha;
    if (CanvasGroup* g = node->canvasGroup(); g != nullptr && g->enabled()) {
        // Nested groups multiply: 0.5 inside 0.5 gives 0.25, or 0.5 if the inner one ignores its
        // parents.
        ctx.alpha = g->ignoreParentGroups ? g->alpha : ctx.alpha * g->alpha;
    }
    bool clipped = false;
    const bool savedClipped = ctx.clipped;
    const RectF savedClip = ctx.clip;
    if (RectMask* m = node->rectMask(); m != nullptr && m->enabled()) {
        auto corners = node->GetWorldCorners();
        Vector2 first = ctx.canvasToScreen.TransformPoint(corners[0]);
        // The clip is the upright box around the transformed corners, so a rotated mask clips to
        // its bounding box.
        float x0 = first.x, x1 = first.x, y0 = first.y, y1 = first.y;
        for (const auto& p : corners) {
            Vector2 s = ctx.canvasToScreen.TransformPoint(p);
            x0 = std::min(x0, s.x);
            x1 = std::max(x1, s.x);
            y0 = std::min(y0, s.y);
            y1 = std::max(y1, s.y);
        }
        ctx.list.PushClip({x0, y0, x1 - x0, y1 - y0});
        clipped = true;
        RectF own{x0, y0, x1 - x0, y1 - y0};
        if (ctx.clipped) {
            float ix0 = std::max(own.x, ctx.clip.x), iy0 = std::max(own.y, ctx.clip.y);
            float ix1 = std::min(own.x + own.w, ctx.clip.x + ctx.clip.w);
            float iy1 = std::min(own.y + own.h, ctx.clip.y + ctx.clip.h);
            // `ctx.clip` holds the overlap with the outer masks, for elements that test their own
            // visibility. An outer span 0..100 and an inner 80..150 leave a width of 20; an inner
            // 120..150 would give -20, cut to 0.
            own = {ix0, iy0, std::max(0.0f, ix1 - ix0), std::max(0.0f, iy1 - iy0)};
        }
        ctx.clip = own;
        ctx.clipped = true;
    }
    // The node's own graphic goes in before its children, so they cover it.
    if (Graphic* g = node->graphic(); g != nullptr && g->isActiveAndEnabled()) {
        g->Draw(ctx);
        ++lastDrawn_;
    }
    for (Transform* child : go->transform()->children()) {
        if (auto* rt = child->gameObject()->GetComponent<RectTransform>()) DrawNode(rt, ctx);
    }
    // Runs while this node's clip and alpha still apply, so the hook's drawing is masked like the
    // children.
    if (UIDrawHook* hook = node->drawHook()) hook->DrawAfterChildren(ctx);
    if (clipped) ctx.list.PopClip();
    ctx.alpha = savedAlpha;
    ctx.clipped = savedClipped;
    ctx.clip = savedClip;
}

void UISystem::BuildDrawList(DrawList& list, TextureStore& textures) {
    float k = fixedTextScale_;
    if (k <= 0.0f) {
        k = 1.0f;
        if (World* w = World::Current()) {
            if (auto* rs = w->FindService<RenderSystem>(); rs != nullptr && rs->target() != nullptr) {
                k = rs->target()->letterbox().scale;
            }
        }
        // Quarter steps: a window dragged wider does not re-render every text each frame.
        k = std::round(k * 4.0f) / 4.0f;
    }
    // A followed scale of 1.6 was rounded to 1.5 above. A fixed scale skips the rounding but is
    // held to 1..4 as well.
    textScale_ = std::clamp(k, 1.0f, 4.0f);
    lastVisited_ = 0;
    lastDrawn_ = 0;
    float h = screenSize_.y;
    for (Canvas* c : canvases()) {
        c->Refresh();
        RectTransform* root = c->rectTransform();
        if (root == nullptr) continue;
        float s = c->scaleFactor();
        // Flips y from canvas up to screen down: with height 720 and scale 2, canvas y 100 lands
        // at 720 - 200 = 520.
        UIDrawContext ctx{
            list, textures, *this, Matrix2D{s, 0, 0, -s, 0, h}, SortKey{SortingLayer::UI, c->sortingOrder(), 0.0f},
            1.0f};
        DrawNode(root, ctx);
    }
}

void UISystem::DrawScreen(DrawList& screen) {
    if (shuttingDown_) return;
    TextureStore& store = Textures::Store();
    BuildDrawList(screen, store);
    // Swept after the build, when this frame's elements have been drawn. Calling BuildDrawList
    // directly does not sweep.
    textCache_->Sweep(store);
}

TextTextureCache& UISystem::textCache() { return *textCache_; }

}  // namespace kestrix::engine
