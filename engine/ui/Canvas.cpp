/*
 * Ties an interface root to the UI system and converts between screen pixels and canvas units.
 * Awake claims a RectTransform on the same object, enabling and disabling add the canvas to the UI
 * system and take it out, and Refresh refits the root rectangle to the screen. Size and both
 * conversions share scaleFactor() and one screen size, so layout and pointer positions agree.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace kestrix::engine {

void Canvas::Awake() {
    rect_ = gameObject()->GetComponent<RectTransform>();
    if (rect_ == nullptr) rect_ = gameObject()->AddComponent<RectTransform>();
    rect_->canvasHere_ = this;
    Refresh();
}

void Canvas::OnEnable() {
    if (UISystem* ui = UISystem::Current()) {
        enableSerial_ = ui->NextSerial();
        ui->Register(this);
        registered_ = true;
    }
}

void Canvas::OnDisable() {
    // The flag makes a second call harmless: OnDestroy calls this again after a normal disable.
    if (!registered_) return;
    registered_ = false;
    if (World* w = World::Current()) {
        if (UISystem* ui = w->FindService<UISystem>()) ui->Unregister(this);
    }
}

void Canvas::OnDestroy() {
    OnDisable();
    if (rect_ != nullptr && rect_->canvasHere_ == this) rect_->canvasHere_ = nullptr;
    rect_ = nullptr;
}

void Canvas::SetSortingOrder(int order) {
    if (order == sortingOrder_) return;
    sortingOrder_ = order;
    if (World* w = World::Current()) {
        if (UISystem* ui = w->FindService<UISystem>()) ui->MarkOrderDirty();
    }
}

namespace {
Vector2 ScreenSizeNow() {
    if (World* w = World::Current()) {
        if (UISystem* ui = w->FindService<UISystem>()) return ui->screenSize();
    }
    return {static_cast<float>(kCanvasWidth), static_cast<float>(kCanvasHeight)};
}
}  // namespace

float Canvas::scaleFactor() const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) return constantScaleFactor > 0.0f ? constantScaleFactor : 1.0f;
    Vector2 screen = ScreenSizeNow();
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f) {
        return 1.0f;
    }
    // Blend in log space so that halving one side and doubling the other cancel out.
    float lw = std::log2(screen.x / referenceResolution.x);
    float lh = std::log2(screen.y / referenceResolution.y);
    float m = Mathf::Clamp01(matchWidthOrHeight);
    // Reference 640x720 on a 1280x720 screen gives lw = 1 and lh = 0: m = 0 scales by 2, m = 1 by
    // 1, and m = 0.5 by about 1.41.
    return std::exp2(lw + (lh - lw) * m);
}

Vector2 Canvas::size() const {
    Vector2 screen = ScreenSizeNow();
    float s = scaleFactor();
    return {screen.x / s, screen.y / s};
}

Vector2 Canvas::ScreenToCanvas(Vector2 screen) const {
    float s = scaleFactor();
    Vector2 sz = ScreenSizeNow();
    // The y axis flips here: at scale 2 on a 720 pixel high screen, (100, 20) becomes (50, 350),
    // and CanvasToScreen turns it back.
    return {screen.x / s, (sz.y - screen.y) / s};
}

Vector2 Canvas::CanvasToScreen(Vector2 canvas) const {
    float s = scaleFactor();
    Vector2 sz = ScreenSizeNow();
    return {canvas.x * s, sz.y - canvas.y * s};
}

void Canvas::Refresh() {
    if (rect_ == nullptr) return;
    Vector2 sz = size();
    if (rect_->transform()->parent() != nullptr && rect_->parentRect() != nullptr)
        return;  // nested: laid out as a child
    // An unchanged root returns early, so it is not marked dirty again.
    if (rect_->anchorMin_ == Vector2{} && rect_->anchorMax_ == Vector2{} && rect_->sizeDelta_ == sz &&
        rect_->pivot_ == Vector2{0.5f, 0.5f} && rect_->laidOut_ && rect_->anchoredPosition_ == sz * 0.5f) {
        return;
    }
    rect_->EnsureLayout();
    rect_->anchorMin_ = {};
    rect_->anchorMax_ = {};
    rect_->pivot_ = {0.5f, 0.5f};
    rect_->sizeDelta_ = sz;
    // With anchors at zero and a centred pivot, half the size puts the lower left corner at (0,
    // 0).
    rect_->anchoredPosition_ = sz * 0.5f;
    rect_->MarkDirty();
}

}  // namespace kestrix::engine
