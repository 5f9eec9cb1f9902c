#include "engine/skeleton/SkeletonGhost.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/core/Transform.h"

namespace kestrix::engine {

void SkeletonGhost::Awake() { (void)target(); }

SkeletonAnimation* SkeletonGhost::target() const {
    if (SkeletonAnimation* t = target_.Get()) return t;
    if (gameObject() == nullptr) return nullptr;
    SkeletonAnimation* found = gameObject()->GetComponentInChildren<SkeletonAnimation>();
    if (found != nullptr) target_ = found;
    return found;
}

void SkeletonGhost::SetGhosting(bool on) {
    if (on && !ghosting_) sinceCapture_ = interval_;  // the first copy comes on the next LateUpdate
    ghosting_ = on;
}

void SkeletonGhost::SetMaxGhosts(int count) {
    count = std::clamp(count, 1, 64);
    ghosts_.resize(static_cast<size_t>(count));
    next_ %= ghosts_.size();
}

void SkeletonGhost::ClearGhosts() {
    for (Ghost& g : ghosts_) g.live = false;
}

void SkeletonGhost::Capture() {
    SkeletonAnimation* t = target();
    if (t == nullptr || t->skeleton() == nullptr) return;
    Ghost& g = ghosts_[next_];
    next_ = (next_ + 1) % ghosts_.size();
    t->RefreshPose();
    t->BuildMesh(g.mesh, Color::White());
    g.age = 0.0f;
    g.live = !g.mesh.empty();
}

void SkeletonGhost::LateUpdate() {
    float dt = Time::deltaTime();
    for (Ghost& g : ghosts_) {
        if (!g.live) continue;
        g.age += dt;
        if (g.age >= fadeTime_) g.live = false;
    }
    if (!ghosting_) return;
    sinceCapture_ += dt;
    if (sinceCapture_ >= interval_) {
        sinceCapture_ = interval_ > 0.0f ? std::min(sinceCapture_ - interval_, interval_) : 0.0f;
        Capture();
    }
}

const SkeletonGhost::Ghost* SkeletonGhost::Live(int liveIndex) const {
    int n = 0;
    for (const Ghost& g : ghosts_) {
        if (!g.live) continue;
        if (n++ == liveIndex) return &g;
    }
    return nullptr;
}

int SkeletonGhost::ghostCount() const {
    return static_cast<int>(std::count_if(ghosts_.begin(), ghosts_.end(), [](const Ghost& g) { return g.live; }));
}

float SkeletonGhost::ghostFade(int liveIndex) const {
    const Ghost* g = Live(liveIndex);
    return g == nullptr ? 0.0f : std::clamp(1.0f - g->age / fadeTime_, 0.0f, 1.0f);
}

const SkeletonMesh* SkeletonGhost::ghostMesh(int liveIndex) const {
    const Ghost* g = Live(liveIndex);
    return g == nullptr ? nullptr : &g->mesh;
}

void SkeletonGhost::Submit(DrawList& list) {
    SortKey key = MakeSortKey();
    if (const SkeletonAnimation* t = target()) {
        key = t->MakeSortKey();
        key.order -= 1;
    }
    for (const Ghost& g : ghosts_) {
        if (!g.live) continue;
        Color c = color_;
        c.a *= std::clamp(1.0f - g.age / fadeTime_, 0.0f, 1.0f);
        if (c.a <= 0.0f) continue;
        drawer_.Add(g.mesh, list, key, &c, additive_);
    }
}

}  // namespace kestrix::engine
