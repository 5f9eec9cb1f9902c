/*
 * Component that owns several skeleton sets, each a Skeleton paired with an AnimationState, and
 * plays and draws the active one. Update only advances the clock and marks the pose stale;
 * RefreshPose does the posing when the skeleton is next read, so several changes in a frame cost
 * one pose. Submit builds the mesh from that pose, blends in the hit flash and hands the result to
 * the drawer.
 */
#include "engine/skeleton/SkeletonAnimation.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/resources/Resources.h"

namespace kestrix::engine {

SkeletonAnimation::SkeletonAnimation() { SetSortingLayer(SortingLayer::Fighters); }
SkeletonAnimation::~SkeletonAnimation() = default;

int SkeletonAnimation::AddSkeletonSet(std::string_view resourcePath) {
    auto data = SkeletonData::Load(resourcePath);
    if (!data) return -1;  // Load logged why
    return AddSkeletonSet(std::move(data));
}

int SkeletonAnimation::AddSkeletonSet(std::shared_ptr<const SkeletonData> data) {
    if (!data) {
        Log::Error("SkeletonAnimation: null skeleton data");
        return -1;
    }
    Set set;
    // Skeleton and state share the same data object, which AnimationState::Apply insists on.
    set.skeleton = std::make_unique<Skeleton>(data);
    // Flip and time scale set earlier on the component carry over to sets added later.
    set.skeleton->SetFlipX(flipX_);
    set.state = std::make_unique<AnimationState>(std::move(data));
    set.state->SetTimeScale(timeScale_);
    const int index = static_cast<int>(sets_.size());
    // Only the active set's callbacks reach the component's listeners.
    set.state->OnStart.Add([this, index](const TrackEntry& e) {
        if (index == active_) OnStart.Invoke(e);
    });
    set.state->OnEnd.Add([this, index](const TrackEntry& e) {
        if (index == active_) OnEnd.Invoke(e);
    });
    set.state->OnComplete.Add([this, index](const TrackEntry& e) {
        if (index == active_) OnComplete.Invoke(e);
    });
    set.state->OnEvent.Add([this, index](const TrackEntry& e, const SkeletonEvent& ev) {
        if (index == active_) OnEvent.Invoke(e, ev);
    });
    sets_.push_back(std::move(set));
    // The first set added becomes active by itself.
    if (active_ < 0) {
        active_ = index;
        poseDirty_ = true;
    }
    return index;
}

int SkeletonAnimation::AddSkeletonSets(std::string_view indexPath) {
    return ReadSkeletonSetIndex(
        indexPath, [this](const std::string& path) { return AddSkeletonSet(path); }, listed_);
}

int SkeletonAnimation::ListedSet(int position) const {
    return position < 0 || position >= listedCount() ? -1 : listed_[static_cast<size_t>(position)];
}

bool SkeletonAnimation::SetActiveSet(int index) {
    if (index < 0 || index >= setCount()) {
        Log::Error("SkeletonAnimation on %s: no skeleton set %d (has %d)",
                   gameObject() != nullptr ? gameObject()->name().c_str() : "?", index, setCount());
        return false;
    }
    if (index != active_) {
        active_ = index;
        // Needed even if the new set was posed before: every state counts its serials from 1, so
        // equal serials in two sets would hide the switch from RefreshPose.
        poseDirty_ = true;
    }
    return true;
}

Skeleton* SkeletonAnimation::activeSkeleton() const {
    return active_ < 0 ? nullptr : sets_[static_cast<size_t>(active_)].skeleton.get();
}
AnimationState* SkeletonAnimation::activeState() const {
    return active_ < 0 ? nullptr : sets_[static_cast<size_t>(active_)].state.get();
}
// Poses first if needed, unlike skeleton(int), which returns the set as it stands.
Skeleton* SkeletonAnimation::skeleton() {
    RefreshPose();
    return activeSkeleton();
}
const Skeleton* SkeletonAnimation::skeleton() const {
    RefreshPose();
    return activeSkeleton();
}
AnimationState* SkeletonAnimation::state() {
    // The caller may change the track: what was shown until now stays the pose
    // of the track as it was, and the next read poses the new state.
    RefreshPose();
    poseDirty_ = true;
    return activeState();
}
// Read-only access cannot change the track, so it neither poses nor marks the pose stale.
const AnimationState* SkeletonAnimation::state() const { return activeState(); }
Skeleton* SkeletonAnimation::skeleton(int set) {
    return set < 0 || set >= setCount() ? nullptr : sets_[static_cast<size_t>(set)].skeleton.get();
}
AnimationState* SkeletonAnimation::state(int set) {
    return set < 0 || set >= setCount() ? nullptr : sets_[static_cast<size_t>(set)].state.get();
}

const TrackEntry* SkeletonAnimation::SetAnimation(std::string_view name, bool loop, bool forceRestart) {
    AnimationState* s = activeState();
    if (s == nullptr) {
        Log::Error("SkeletonAnimation: no skeleton set to play \"%.*s\"", static_cast<int>(name.size()), name.data());
        return nullptr;
    }
    // No stale mark is needed: a new entry has a new serial, which RefreshPose notices.
    return s->SetAnimation(name, loop, forceRestart);
}

// The view points at the name inside the animation data, and is empty when nothing plays.
std::string_view SkeletonAnimation::currentAnimation() const {
    const AnimationState* s = state();
    if (s == nullptr || s->current() == nullptr) return {};
    return s->current()->name();
}

bool SkeletonAnimation::SetSkin(std::string_view name) {
    Skeleton* sk = activeSkeleton();
    if (sk == nullptr) return false;
    if (!sk->SetSkin(name)) return false;
    // Skin colours apply only at a slot reset, so it is done at once. That also drops slot changes
    // made by the animation, and the stale mark makes the next read apply them again.
    sk->SetSlotsToSetupPose();
    poseDirty_ = true;
    return true;
}

void SkeletonAnimation::SetTimeScale(float scale) {
    timeScale_ = scale < 0.0f ? 0.0f : scale;
    for (Set& s : sets_) s.state->SetTimeScale(timeScale_);
}

void SkeletonAnimation::SetFlipX(bool flip) {
    if (flip == flipX_) return;
    flipX_ = flip;
    for (Set& s : sets_) s.skeleton->SetFlipX(flip);
    poseDirty_ = true;
}

// Const because reads trigger it; only the cached pose changes. Without a track, Apply leaves the
// bones alone, but the world transforms are still rebuilt, so a flip shows. Serial 0 stands for no
// track.
void SkeletonAnimation::Pose(const Set& set) const {
    set.state->Apply(*set.skeleton);
    set.skeleton->UpdateWorldTransform();
    const TrackEntry* e = set.state->current();
    posedSerial_ = e != nullptr ? e->serial : 0;
    poseDirty_ = false;
}

void SkeletonAnimation::Update() {
    if (active_ < 0) return;
    sets_[static_cast<size_t>(active_)].state->Update(Time::deltaTime());
    // Posed when read; a callback may have switched the active set meanwhile.
    poseDirty_ = true;
}

void SkeletonAnimation::RefreshPose() const {
    if (active_ < 0) return;
    const Set& set = sets_[static_cast<size_t>(active_)];
    const TrackEntry* e = set.state->current();
    uint32_t serial = e != nullptr ? e->serial : 0;
    // The serial test catches tracks that were set or cleared without marking the pose stale.
    if (poseDirty_ || serial != posedSerial_) Pose(set);
}

Matrix2D SkeletonAnimation::SkeletonToWorld() const {
    Matrix2D m = transform()->localToWorldMatrix();
    // The offset is added in world units, so the object's rotation and scale do not affect it. The
    // skeleton scale is multiplied on the right and acts first: with the object at x = 5, offset 2
    // and scale 2, a skeleton point at 3 lands on 5 + 2 + 6 = 13.
    m.tx += drawOffset_.x;
    m.ty += drawOffset_.y;
    if (skeletonScale_ != 1.0f) m = m * Matrix2D::TRS({0, 0}, 0.0f, {skeletonScale_, skeletonScale_});
    return m;
}

void SkeletonAnimation::BuildMesh(SkeletonMesh& out, Color tint) const {
    const Skeleton* sk = skeleton();  // posed as of now
    if (sk == nullptr) {
        out.Clear();
        return;
    }
    out.Build(*sk, SkeletonToWorld(), tint * color_);
}

// A new flash replaces a running one. Zero or negative seconds turn it off.
void SkeletonAnimation::Flash(Color color, float strength, float seconds) {
    flashColor_ = color;
    flashStrength_ = Mathf::Clamp01(strength);
    flashSeconds_ = seconds > 0.0f ? seconds : 0.0f;
    flashStart_ = Time::timeAsDouble();
}

float SkeletonAnimation::flashAmount() const {
    if (flashSeconds_ <= 0.0f || flashStrength_ <= 0.0f) return 0.0f;
    // Subtracted in double: a float clock loses fine steps as the running time grows.
    const double age = Time::timeAsDouble() - flashStart_;
    if (age < 0.0 || age >= flashSeconds_) return 0.0f;
    // Full on the frame of the hit, then a quick ease out: a pop, not a fade.
    const float p = static_cast<float>(age) / flashSeconds_;
    // Halfway through, p * p is 0.25, so a strength of 0.8 still gives 0.6.
    return flashStrength_ * (1.0f - p * p);
}

void SkeletonAnimation::Submit(DrawList& list) {
    if (activeSkeleton() == nullptr) return;
    // The scratch mesh is rebuilt on each call, so flash colours do not build up from frame to
    // frame.
    BuildMesh(scratch_, Color::White());
    if (const float k = flashAmount(); k > 0.0f) {
        for (SkeletonVertex& v : scratch_.mutableVertices()) {
            // The darkest colours (outlines) hold, so the lit body keeps its silhouette.
            const float luma = 0.299f * v.color.r + 0.587f * v.color.g + 0.114f * v.color.b;
            // The weight is 0 up to the outline limit and reaches the full k at 0.1 above it; 0.05
            // above gives half of k. Alpha is kept, so transparent parts stay transparent.
            const float w = k * Mathf::Clamp01((luma - kFlashOutlineLuma) / 0.1f);
            v.color = {Mathf::Lerp(v.color.r, flashColor_.r, w), Mathf::Lerp(v.color.g, flashColor_.g, w),
                       Mathf::Lerp(v.color.b, flashColor_.b, w), v.color.a};
        }
    }
    drawer_.Add(scratch_, list, MakeSortKey());
}

}  // namespace kestrix::engine
