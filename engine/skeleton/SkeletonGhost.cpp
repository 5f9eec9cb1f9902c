/*
 * Records a trail of skeleton copies in a ring and draws them while they fade. LateUpdate ages the
 * live copies and, while ghosting is on, calls Capture, which stores the inputs of the pose in the
 * next slot. Submit and the per-copy readers go through BuildPending, which poses a scratch
 * skeleton from those inputs and fills the slot's mesh; as the readers are const, ring and scratch
 * are mutable.
 */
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
    // The clamp keeps the size at 1 or more for this modulo. Shrinking from 6 to 4 with next_ at 5
    // continues at slot 1.
    next_ %= ghosts_.size();
}

void SkeletonGhost::ClearGhosts() {
    for (Ghost& g : ghosts_) {
        g.live = false;
        g.pending = false;
        g.pose.data.reset();
    }
}

void SkeletonGhost::Capture() {
    SkeletonAnimation* t = target();
    if (t == nullptr || t->activeSet() < 0) return;
    // With the defaults, six slots at 0.05 s come round after about 0.3 s, later than the 0.25 s
    // fade, so a reused slot has normally expired.
    Ghost& g = ghosts_[next_];
    next_ = (next_ + 1) % ghosts_.size();
    g.age = 0.0f;
    const Skeleton* sk = t->skeleton(t->activeSet());
    const TrackEntry* track = t->state(t->activeSet())->current();
    if (track == nullptr) {
        // Without a track the pose is whatever was last shown: copy it now.
        t->BuildMesh(g.mesh, Color::White());
        g.pending = false;
        g.live = !g.mesh.empty();
        return;
    }
    PoseInputs& p = g.pose;
    // Holds the skeleton data until the mesh is built; skin and animation are plain pointers and
    // have to stay valid that long.
    p.data = sk->sharedData();
    p.skin = &sk->skin();
    p.animation = track->animation;
    p.time = track->animationTime();
    p.position = sk->position();
    p.scaleX = sk->scaleX();
    p.scaleY = sk->scaleY();
    p.flipX = sk->flipX();
    p.flipY = sk->flipY();
    p.toWorld = t->SkeletonToWorld();
    p.tint = Color::White() * t->color();
    g.pending = true;
    g.live = true;  // until built: a pose with nothing visible is dropped then
}

void SkeletonGhost::BuildPending() const {
    for (Ghost& g : ghosts_) {
        if (!g.pending) continue;
        g.pending = false;
        if (!g.live) {
            g.pose.data.reset();
            continue;
        }
        PoseInputs& p = g.pose;
        if (!scratch_ || &scratch_->data() != p.data.get()) scratch_ = std::make_unique<Skeleton>(p.data);
        Skeleton& sk = *scratch_;
        if (&sk.skin() != p.skin) sk.SetSkin(*p.skin);
        sk.SetPosition(p.position);
        sk.SetScale(p.scaleX, p.scaleY);
        sk.SetFlipX(p.flipX);
        sk.SetFlipY(p.flipY);
        // What AnimationState::Apply does for the track at that time.
        sk.SetBonesToSetupPose();
        // Apply touches only keyed bones and slots, so without the reset a pose left in the
        // scratch skeleton by an earlier copy would show through.
        sk.SetSlotsToSetupPose();
        p.animation->Apply(sk, p.time);
        sk.UpdateWorldTransform();
        g.mesh.Build(sk, p.toWorld, p.tint);
        g.live = !g.mesh.empty();
        p.data.reset();
    }
}

void SkeletonGhost::LateUpdate() {
    float dt = Time::deltaTime();
    for (Ghost& g : ghosts_) {
        if (!g.live) continue;
        g.age += dt;
        if (g.age >= fadeTime_) {
            g.live = false;
            g.pending = false;
            g.pose.data.reset();
        }
    }
    if (!ghosting_) return;
    sinceCapture_ += dt;
    if (sinceCapture_ >= interval_) {
        // The overshoot carries over, capped at one interval: 0.12 s at an interval of 0.05 s
        // leaves 0.05, so a long frame yields one copy now and one on the next update, not a
        // burst.
        sinceCapture_ = interval_ > 0.0f ? std::min(sinceCapture_ - interval_, interval_) : 0.0f;
        Capture();
    }
}

const SkeletonGhost::Ghost* SkeletonGhost::Live(int liveIndex) const {
    BuildPending();
    int n = 0;
    for (const Ghost& g : ghosts_) {
        if (!g.live) continue;
        // Indices count live copies, not ring slots; one out of range ends in null.
        if (n++ == liveIndex) return &g;
    }
    return nullptr;
}

int SkeletonGhost::ghostCount() const {
    BuildPending();
    return static_cast<int>(std::count_if(ghosts_.begin(), ghosts_.end(), [](const Ghost& g) { return g.live; }));
}

float SkeletonGhost::ghostFade(int liveIndex) const {
    const Ghost* g = Live(liveIndex);
    // SetFadeTime keeps the divisor at 0.01 or more; the clamp matters when the fade is shortened
    // below a copy's age before the next LateUpdate.
    return g == nullptr ? 0.0f : std::clamp(1.0f - g->age / fadeTime_, 0.0f, 1.0f);
}

const SkeletonMesh* SkeletonGhost::ghostMesh(int liveIndex) const {
    const Ghost* g = Live(liveIndex);
    return g == nullptr ? nullptr : &g->mesh;
}

void SkeletonGhost::Submit(DrawList& list) {
    // Comes first because building can clear live on a copy that turns out empty.
    BuildPending();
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
