/*
 * Draws one of several skeleton sets inside a UI rectangle. Update only advances the active set's
 * animation clock. Draw turns that time into a pose, builds the mesh through a matrix that fits
 * the setup-pose box into the rectangle, and hands it to the drawer. The box is cached and
 * measured again after a set or skin change. Measuring borrows the same skeleton and mesh that
 * drawing uses, so the matrix has to be computed before the animation is applied.
 */
#include "engine/ui/UISkeleton.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/resources/Resources.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/ui/RectTransform.h"

namespace kestrix::engine {

// A skeleton and its track, built from the same data. Sets are held by pointer, so a Set stays at
// its address when the vector grows.
struct UISkeleton::Set {
    std::unique_ptr<Skeleton> skeleton;
    std::unique_ptr<AnimationState> state;
};

UISkeleton::UISkeleton() { raycastTarget = false; }
UISkeleton::~UISkeleton() = default;

// Needs no upper bound check: `active_` only takes checked indices, and sets are never removed.
UISkeleton::Set* UISkeleton::Active() const {
    return active_ < 0 ? nullptr : sets_[static_cast<size_t>(active_)].get();
}

int UISkeleton::AddSkeletonSet(std::string_view resourcePath) {
    auto data = SkeletonData::Load(resourcePath);
    if (!data) return -1;  // Load logged why
    return AddSkeletonSet(std::move(data));
}

int UISkeleton::AddSkeletonSet(std::shared_ptr<const SkeletonData> data) {
    if (!data) {
        Log::Error("UISkeleton: null skeleton data");
        return -1;
    }
    auto set = std::make_unique<Set>();
    // The skeleton copies the shared pointer before the next line moves it away; swapped, the
    // skeleton would get a null one.
    set->skeleton = std::make_unique<Skeleton>(data);
    set->state = std::make_unique<AnimationState>(std::move(data));
    sets_.push_back(std::move(set));
    const int index = setCount() - 1;
    if (active_ < 0) {
        active_ = index;
        boundsDirty_ = true;
    }
    return index;
}

int UISkeleton::AddSkeletonSets(std::string_view indexPath) {
    return ReadSkeletonSetIndex(
        indexPath, [this](const std::string& path) { return AddSkeletonSet(path); }, listed_);
}

// A failed entry adds no set, so list positions and set indices drift apart: starting empty, if
// the second of three entries fails, the third has set index 1.
int UISkeleton::ListedSet(int position) const {
    return position < 0 || position >= static_cast<int>(listed_.size()) ? -1 : listed_[static_cast<size_t>(position)];
}

bool UISkeleton::SetActiveSet(int index) {
    if (index < 0 || index >= setCount()) {
        Log::Error("UISkeleton on %s: no skeleton set %d (has %d)",
                   gameObject() != nullptr ? gameObject()->name().c_str() : "?", index, setCount());
        return false;
    }
    // Choosing the set already shown keeps its measured box. Each set has its own skin and track,
    // so neither carries over on a switch.
    if (index != active_) {
        active_ = index;
        boundsDirty_ = true;
    }
    return true;
}

bool UISkeleton::SetSkin(std::string_view name) {
    Set* s = Active();
    if (s == nullptr || !s->skeleton->SetSkin(name)) return false;
    s->skeleton->SetSlotsToSetupPose();
    // The box is measured from the mesh of the current skin, so another skin needs a new
    // measurement.
    boundsDirty_ = true;
    return true;
}

const TrackEntry* UISkeleton::SetAnimation(std::string_view name, bool loop, bool forceRestart) {
    Set* s = Active();
    if (s == nullptr) {
        Log::Error("UISkeleton: no skeleton set to play \"%.*s\"", static_cast<int>(name.size()), name.data());
        return nullptr;
    }
    return s->state->SetAnimation(name, loop, forceRestart);
}

std::string_view UISkeleton::currentAnimation() const {
    const Set* s = Active();
    if (s == nullptr || s->state->current() == nullptr) return {};
    return s->state->current()->name();
}

void UISkeleton::ResetPose() {
    Set* s = Active();
    if (s == nullptr) return;
    s->skeleton->SetToSetupPose();
    if (const TrackEntry* e = s->state->current()) {
        // A copy, so the name does not depend on the entry that the restart replaces.
        const std::string name = e->name();
        s->state->SetAnimation(name, e->loop, true);
    }
}

bool UISkeleton::ShowLook(int listedPosition, std::string_view skin) {
    const int set = ListedSet(listedPosition);
    if (set < 0) {
        Log::Error("UISkeleton on %s: skeleton set %d is not loaded",
                   gameObject() != nullptr ? gameObject()->name().c_str() : "?", listedPosition);
        return false;
    }
    // The skin is looked up in the target set, not the active one, and before anything changes, so
    // a failure leaves the view untouched.
    const Set& target = *sets_[static_cast<size_t>(set)];
    if (target.skeleton->data().FindSkin(skin) == nullptr) {
        Log::Error("UISkeleton on %s: skeleton set %d has no skin \"%.*s\"",
                   gameObject() != nullptr ? gameObject()->name().c_str() : "?", listedPosition,
                   static_cast<int>(skin.size()), skin.data());
        return false;
    }
    // The set comes first because the next two calls act on whichever set is active. The animation
    // that restarts is the target set's own.
    SetActiveSet(set);
    SetSkin(skin);
    ResetPose();
    return true;
}

const Skeleton* UISkeleton::skeleton() const {
    const Set* s = Active();
    return s != nullptr ? s->skeleton.get() : nullptr;
}

AnimationState* UISkeleton::state() {
    Set* s = Active();
    return s != nullptr ? s->state.get() : nullptr;
}

RectF UISkeleton::fitBounds() const {
    const Set* s = Active();
    if (s == nullptr) return {};
    if (!boundsDirty_) return bounds_;
    boundsDirty_ = false;
    // The setup pose with this skin: the animation overwrites it at the next draw.
    Skeleton& sk = *s->skeleton;
    // Although const, this moves the live skeleton out of its animated pose; Draw applies the
    // track again afterwards.
    sk.SetToSetupPose();
    sk.UpdateWorldTransform();
    mesh_.Build(sk, Matrix2D{}, Color::White());
    // The limits start inverted so that the first vertex replaces all four. Without vertices x1
    // stays below x0 and the box is empty.
    float x0 = std::numeric_limits<float>::max(), y0 = x0;
    float x1 = -x0, y1 = -x0;
    for (const SkeletonVertex& v : mesh_.vertices()) {
        x0 = std::min(x0, v.position.x);
        y0 = std::min(y0, v.position.y);
        x1 = std::max(x1, v.position.x);
        y1 = std::max(y1, v.position.y);
    }
    bounds_ = x1 >= x0 ? RectF{x0, y0, x1 - x0, y1 - y0} : RectF{};
    return bounds_;
}

Matrix2D UISkeleton::SkeletonToCanvas() const {
    if (rect_ == nullptr) return {};
    const RectF r = rect_->rect();
    const RectF b = fitBounds();
    float k = fixedScale;
    if (fit == UISkeletonFit::Contain) {
        k = 0.0f;
        // The tighter side decides: a 200x300 rectangle with fill 0.9 and a 100x200 box gives
        // min(1.8, 1.35) = 1.35. An empty box keeps k at 0, which collapses the drawing to a
        // point.
        if (b.w > 0.0f && b.h > 0.0f) k = std::min(r.w * fill / b.w, r.h * fill / b.h);
    }
    Vector2 at{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    Vector2 from{b.x + b.w * 0.5f, b.y + b.h * 0.5f};
    if (anchor == UISkeletonAnchor::Feet) {
        // Half of the unfilled height goes below the feet: 300 high with fill 0.9 leaves about 15.
        // A fixed scale has no margin.
        const float margin = fit == UISkeletonFit::Contain ? r.h * (1.0f - fill) * 0.5f : 0.0f;
        at.y = r.y + margin;
        from.y = b.y;
    }
    // Read from the right: the box's reference point moves to the origin, is scaled and perhaps
    // mirrored there, then moves to its place. Mirroring at the origin is what keeps a flipped
    // figure centred.
    Matrix2D place = Matrix2D::TRS(at, 0.0f, {flipX ? -k : k, k}) * Matrix2D::TRS(-from, 0.0f, {1.0f, 1.0f});
    return rect_->transform()->localToWorldMatrix() * place;
}

void UISkeleton::Update() {
    Set* s = Active();
    if (s == nullptr) return;
    const float dt = unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    // A negative time scale holds the animation still instead of running it backwards.
    s->state->Update(dt * std::max(0.0f, timeScale));
}

void UISkeleton::Draw(UIDrawContext& ctx) {
    Set* s = Active();
    if (s == nullptr || rect_ == nullptr) return;
    Color tint = ctx.Faded(drawColor());
    if (tint.a <= 0.0f) return;
    if (ctx.clipped) {
        // Scrolled out of its window: not posed, not built (a long grid draws only what shows).
        auto corners = rect_->GetWorldCorners();
        Vector2 p0 = ctx.canvasToScreen.TransformPoint(corners[0]);
        RectF box{p0.x, p0.y, 0.0f, 0.0f};
        for (const auto& c : corners) {
            Vector2 p = ctx.canvasToScreen.TransformPoint(c);
            // The far edges are taken before box.x and box.y move, because the width and height
            // are relative to them.
            float x1 = std::max(box.x + box.w, p.x), y1 = std::max(box.y + box.h, p.y);
            box.x = std::min(box.x, p.x);
            box.y = std::min(box.y, p.y);
            box.w = x1 - box.x;
            box.h = y1 - box.y;
        }
        // A pose may reach past its rectangle (a raised fist): a quarter more on each side.
        box = {box.x - box.w * 0.25f, box.y - box.h * 0.25f, box.w * 1.5f, box.h * 1.5f};
        if (!ctx.MayShow(box)) return;
    }
    // Must come before Apply: the fit may put the skeleton in its setup pose, which would wipe out
    // the animated one.
    const Matrix2D toScreen = ctx.canvasToScreen * SkeletonToCanvas();
    s->state->Apply(*s->skeleton);
    s->skeleton->UpdateWorldTransform();
    mesh_.Build(*s->skeleton, toScreen, tint);
    if (greyscale || stateGreyscale()) {
        for (SkeletonVertex& v : mesh_.mutableVertices()) {
            // The weights add up to 1, so white stays white, while pure red becomes 0.299 in all
            // three channels. Alpha is kept, so fading still works.
            const float l = 0.299f * v.color.r + 0.587f * v.color.g + 0.114f * v.color.b;
            v.color = {l, l, l, v.color.a};
        }
    }
    drawer_.Add(mesh_, ctx.list, ctx.key);
}

}  // namespace kestrix::engine
