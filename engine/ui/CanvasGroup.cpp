/*
 * Links groups and masks to the RectTransform of their object and answers what the groups above an
 * element allow. The three static queries share one upward walk, which skips disabled groups and
 * ends after a group that ignores its parents; with no group found, alpha is 1 and input is
 * allowed.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace kestrix::engine {

void CanvasGroup::OnDestroy() {
    if (rect_ != nullptr && rect_->group_ == this) rect_->group_ = nullptr;
    rect_ = nullptr;
}

void CanvasGroup::Awake() {
    rect_ = gameObject()->GetComponent<RectTransform>();
    if (rect_ == nullptr) rect_ = gameObject()->AddComponent<RectTransform>();
    // The first group to wake keeps the slot, which is why OnDestroy clears it only when it still
    // points here.
    if (rect_->group_ == nullptr) rect_->group_ = this;
}

namespace {
template <class F>
void ForEachGroupUp(const GameObject* go, F&& f) {
    for (const Transform* t = go != nullptr ? go->transform() : nullptr; t != nullptr; t = t->parent()) {
        const auto* g = t->gameObject()->GetComponent<CanvasGroup>();
        if (g == nullptr || !g->enabled()) continue;
        if (!f(*g)) return;
        // Tested after the callback, so the group's own setting still counts: 0.5 under an
        // ignoring 0.8 gives 0.4, whatever lies above.
        if (g->ignoreParentGroups) return;
    }
}
}  // namespace

float CanvasGroup::EffectiveAlpha(const GameObject* go) {
    float a = 1.0f;
    ForEachGroupUp(go, [&](const CanvasGroup& g) {
        a *= g.alpha;
        return true;
    });
    return a;
}

bool CanvasGroup::AllowsInteraction(const GameObject* go) {
    bool ok = true;
    ForEachGroupUp(go, [&](const CanvasGroup& g) {
        ok = g.interactable;
        return ok;
    });
    return ok;
}

bool CanvasGroup::AllowsRaycasts(const GameObject* go) {
    bool ok = true;
    ForEachGroupUp(go, [&](const CanvasGroup& g) {
        ok = g.blocksRaycasts;
        return ok;
    });
    return ok;
}

void RectMask::OnDestroy() {
    if (rect_ != nullptr && rect_->mask_ == this) rect_->mask_ = nullptr;
    rect_ = nullptr;
}

void RectMask::Awake() {
    rect_ = gameObject()->GetComponent<RectTransform>();
    if (rect_ == nullptr) rect_ = gameObject()->AddComponent<RectTransform>();
    if (rect_->mask_ == nullptr) rect_->mask_ = this;
}

}  // namespace kestrix::engine
