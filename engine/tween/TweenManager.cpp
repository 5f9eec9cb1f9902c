/*
 * Runs tweens from pooled slots and implements the handles that configure them. A creation call
 * fills a slot and appends an entry to active_; once per frame the Tweens phase advances the
 * clocks, and each due tween reads its start value once, writes an eased value and is released at
 * its end. An index plus a generation identifies a tween, so handles and entries left from an
 * earlier use of a slot fail the lookup. Getters, setters and completion callbacks may create or
 * kill tweens, so liveness is checked again after user code runs.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace kestrix::engine {
namespace {
// Frame times are floats summed in doubles; without slack a 0.2 s tween at
// 1/30 s could land one frame late.
constexpr double kTimeEpsilon = 1e-5;
}  // namespace

TweenManager::TweenManager() {
    // Slots live in fixed chunks that never move. References to a slot therefore stay valid when a
    // callback creates tweens and the chunk list grows.
    chunks_.push_back(std::make_unique<Slot[]>(kChunk));
    free_.reserve(kChunk);
    active_.reserve(kChunk * 2);
}

TweenManager::~TweenManager() = default;

TweenManager* TweenManager::Current() {
    World* w = World::Current();
    return w != nullptr ? &w->Service<TweenManager>() : nullptr;
}

// ---- creation -----------------------------------------------------------------

TweenHandle TweenManager::Create(Property property, const void* target) {
    // Dropping dead entries frees room without growing the vector. It must not happen during
    // Advance, which walks active_ by position and would skip entries if they shifted.
    if (!advancing_ && active_.size() >= active_.capacity() && active_.size() > static_cast<size_t>(aliveCount_)) {
        CompactActive();  // drop entries of tweens killed outside a frame
    }
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = slotCount_++;
        if (index / kChunk >= chunks_.size()) {
            chunks_.push_back(std::make_unique<Slot[]>(kChunk));
            const size_t total = chunks_.size() * kChunk;
            free_.reserve(total);
            // Twice the slot count, because entries of killed tweens stay in active_ until the
            // next compaction, while their slots may already be in use again.
            active_.reserve(total * 2);
        }
    }
    Slot& s = SlotAt(index);
    // The generation must survive the reset. If a slot was released at generation 3 it now holds
    // 4, so the new handle carries 4 and old handles with 3 no longer match.
    const uint32_t generation = s.generation;
    s = Slot{};
    s.generation = generation;
    s.alive = true;
    s.property = property;
    s.target = target;
    // Advance skips a tween in the frame that made it: one created in frame 10 first gains time in
    // frame 11.
    s.createdFrame = Time::frameCount();
    active_.push_back({index, generation});
    ++aliveCount_;
    return {index, generation};
}

// Keys the tween by the transform's address for Kill, but reaches the transform through its
// GameObject's handle, so a destroyed object is noticed instead of dereferenced. Expects `to` to
// hold four floats; callers pad unused ones with 0.
TweenHandle TweenManager::CreateForTransform(Property property, Transform* transform, const float* to,
                                             const char* what) {
    if (transform == nullptr) {
        Log::Warning("Tween %s: no transform given", what);
        return {};
    }
    TweenHandle h = Create(property, transform);
    Slot& s = SlotAt(h.index);
    s.subject = transform->gameObject()->GetHandle();
    std::copy(to, to + 4, s.to);
    return h;
}

TweenHandle TweenManager::Move(Transform* transform, Vector3 to, float duration) {
    const float v[4] = {to.x, to.y, to.z, 0};
    TweenHandle h = CreateForTransform(Property::Position, transform, v, "Move");
    if (!h.IsNull()) SlotAt(h.index).duration = duration;
    return h;
}

TweenHandle TweenManager::MoveLocal(Transform* transform, Vector3 to, float duration) {
    const float v[4] = {to.x, to.y, to.z, 0};
    TweenHandle h = CreateForTransform(Property::LocalPosition, transform, v, "MoveLocal");
    if (!h.IsNull()) SlotAt(h.index).duration = duration;
    return h;
}

TweenHandle TweenManager::Scale(Transform* transform, Vector3 to, float duration) {
    const float v[4] = {to.x, to.y, to.z, 0};
    TweenHandle h = CreateForTransform(Property::LocalScale, transform, v, "Scale");
    if (!h.IsNull()) SlotAt(h.index).duration = duration;
    return h;
}

TweenHandle TweenManager::Scale(Transform* transform, float uniform, float duration) {
    return Scale(transform, Vector3{uniform, uniform, uniform}, duration);
}

TweenHandle TweenManager::ScaleAxis(Transform* transform, int axis, float to, float duration) {
    if (axis < 0 || axis > 2) {
        Log::Warning("Tween ScaleAxis: axis %d is not 0, 1 or 2", axis);
        return {};
    }
    const float v[4] = {to, 0, 0, 0};
    TweenHandle h = CreateForTransform(Property::ScaleAxis, transform, v, "ScaleAxis");
    if (!h.IsNull()) {
        SlotAt(h.index).duration = duration;
        // The axis is kept in the slot because the end value sits in component 0 whichever axis is
        // driven.
        SlotAt(h.index).axis = static_cast<uint8_t>(axis);
    }
    return h;
}

// Degrees are interpolated as plain numbers with no wrap to the shorter way round: from a reading
// of 350 to a target of 10, the halfway value is 180.
TweenHandle TweenManager::Rotate(Transform* transform, float degrees, float duration) {
    const float v[4] = {degrees, 0, 0, 0};
    TweenHandle h = CreateForTransform(Property::EulerZ, transform, v, "Rotate");
    if (!h.IsNull()) SlotAt(h.index).duration = duration;
    return h;
}

TweenHandle TweenManager::RotateLocal(Transform* transform, float degrees, float duration) {
    const float v[4] = {degrees, 0, 0, 0};
    TweenHandle h = CreateForTransform(Property::LocalEulerZ, transform, v, "RotateLocal");
    if (!h.IsNull()) SlotAt(h.index).duration = duration;
    return h;
}

// Shared by the tweens that write straight through a raw pointer. No subject handle is set, so the
// pointed-to value must stay valid while the tween lives; BindTo can tie it to an owning object.
// `count` is at most 4, the size of the value arrays.
TweenHandle TweenManager::PointerTween(Property property, void* target, const float* to, int count, float duration,
                                       const char* what) {
    if (target == nullptr) {
        Log::Warning("Tween %s: no target given", what);
        return {};
    }
    TweenHandle h = Create(property, target);
    Slot& s = SlotAt(h.index);
    s.data = target;
    for (int i = 0; i < count; ++i) s.to[i] = to[i];
    s.duration = duration;
    return h;
}

TweenHandle TweenManager::Fade(Color* color, float toAlpha, float duration) {
    return PointerTween(Property::ColorAlpha, color, &toAlpha, 1, duration, "Fade");
}

TweenHandle TweenManager::Fade(std::function<Color()> getter, std::function<void(Color)> setter, float toAlpha,
                               float duration) {
    if (!getter || !setter) {
        Log::Warning("Tween Fade: getter or setter missing");
        return {};
    }
    // Callback tweens have no target key, so Kill by target cannot find them until SetTarget gives
    // them one.
    TweenHandle h = Create(Property::Custom, nullptr);
    Slot& s = SlotAt(h.index);
    // This copy has to come before the move below, since both closures need the getter.
    s.read = [get = getter](float* v) { v[0] = get().a; };
    // Reads the colour afresh for each write and replaces only alpha, so changes made to red,
    // green and blue during the fade are kept.
    s.write = [get = std::move(getter), set = std::move(setter)](const float* v) {
        Color c = get();
        c.a = v[0];
        set(c);
    };
    s.to[0] = toAlpha;
    s.duration = duration;
    return h;
}

TweenHandle TweenManager::Fade(float* groupAlpha, float toAlpha, float duration) {
    return PointerTween(Property::Float, groupAlpha, &toAlpha, 1, duration, "Fade");
}

TweenHandle TweenManager::ColorTo(Color* color, Color to, float duration) {
    const float rgba[4] = {to.r, to.g, to.b, to.a};
    return PointerTween(Property::ColorRgba, color, rgba, 4, duration, "ColorTo");
}

TweenHandle TweenManager::To(std::function<float()> getter, std::function<void(float)> setter, float to,
                             float duration) {
    if (!getter || !setter) {
        Log::Warning("Tween To: getter or setter missing");
        return {};
    }
    TweenHandle h = Create(Property::Custom, nullptr);
    Slot& s = SlotAt(h.index);
    s.read = [get = std::move(getter)](float* v) { v[0] = get(); };
    s.write = [set = std::move(setter)](const float* v) { set(v[0]); };
    s.to[0] = to;
    s.duration = duration;
    return h;
}

TweenHandle TweenManager::To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 to,
                             float duration) {
    if (!getter || !setter) {
        Log::Warning("Tween To: getter or setter missing");
        return {};
    }
    TweenHandle h = Create(Property::Custom, nullptr);
    Slot& s = SlotAt(h.index);
    // Called once, when the delay ends, to capture the start; the setter runs at each step.
    s.read = [get = std::move(getter)](float* v) {
        const Vector3 p = get();
        v[0] = p.x;
        v[1] = p.y;
        v[2] = p.z;
    };
    s.write = [set = std::move(setter)](const float* v) { set(Vector3{v[0], v[1], v[2]}); };
    s.to[0] = to.x;
    s.to[1] = to.y;
    s.to[2] = to.z;
    s.duration = duration;
    return h;
}

TweenHandle TweenManager::Value(float from, float to, float duration, std::function<void(float)> onStep) {
    if (!onStep) {
        Log::Warning("Tween Value: no step callback given");
        return {};
    }
    TweenHandle h = Create(Property::Custom, nullptr);
    Slot& s = SlotAt(h.index);
    s.write = [step = std::move(onStep)](const float* v) { step(v[0]); };  // no read: `from` is fixed
    s.from[0] = from;
    s.to[0] = to;
    s.duration = duration;
    return h;
}

// ---- lookup -----------------------------------------------------------------------

TweenManager::Slot* TweenManager::Find(TweenHandle handle) {
    // The range check comes first because SlotAt would otherwise look in a chunk that may not
    // exist. Index 0 is reserved for the null handle.
    if (handle.index == 0 || handle.index >= slotCount_) return nullptr;
    Slot& s = SlotAt(handle.index);
    return s.alive && s.generation == handle.generation ? &s : nullptr;
}

const TweenManager::Slot* TweenManager::Find(TweenHandle handle) const {
    if (handle.index == 0 || handle.index >= slotCount_) return nullptr;
    const Slot& s = SlotAt(handle.index);
    return s.alive && s.generation == handle.generation ? &s : nullptr;
}

// Does no range check, so the index must come from an entry or a handle already found.
bool TweenManager::StillAlive(uint32_t index, uint32_t generation) const {
    const Slot& s = SlotAt(index);
    return s.alive && s.generation == generation;
}

bool TweenManager::IsActive(TweenHandle handle) const { return Find(handle) != nullptr; }

bool TweenManager::TargetsAlive(const Slot& slot) const {
    // An object on its way out this frame counts as gone: nothing animates it any more.
    auto alive = [](Handle h) {
        // A null handle means nothing to watch, so a pointer or callback tween without an owner
        // passes.
        if (h.IsNull()) return true;
        const Object* o = ResolveHandle(h);
        return o != nullptr && !o->IsDestroyPending();
    };
    return alive(slot.subject) && alive(slot.owner);
}

Transform* TweenManager::SubjectTransform(const Slot& slot) const {
    // The subject is always a GameObject: only the transform tweens set it.
    Object* o = ResolveHandle(slot.subject);
    return o != nullptr ? static_cast<GameObject*>(o)->transform() : nullptr;
}

// ---- values -----------------------------------------------------------------------

void TweenManager::CallRead(uint32_t index, float* values) {
    Slot& s = SlotAt(index);
    ++s.callDepth;
    s.read(values);
    EndCall(index);
}

void TweenManager::CallWrite(uint32_t index, const float* values) {
    Slot& s = SlotAt(index);
    ++s.callDepth;
    s.write(values);
    EndCall(index);
}

void TweenManager::EndCall(uint32_t index) {
    Slot& s = SlotAt(index);
    // Only the outermost call may free the slot; at a lower level the function is still on the
    // stack.
    if (--s.callDepth == 0 && s.releasePending) {
        // Killed from inside its own getter/setter: the release waited for the call to return.
        s.releasePending = false;
        s.read = nullptr;
        s.write = nullptr;
        s.onComplete = nullptr;
        free_.push_back(index);
    }
}

// Captures the start value into `from`. Single-number properties use component 0 only, matching
// what Apply writes back.
void TweenManager::ReadCurrent(uint32_t index) {
    Slot& s = SlotAt(index);
    switch (s.property) {
        case Property::Position:
        case Property::LocalPosition:
        case Property::LocalScale:
        case Property::ScaleAxis:
        case Property::EulerZ:
        case Property::LocalEulerZ: {
            Transform* t = SubjectTransform(s);
            if (t == nullptr) return;
            Vector3 v;
            if (s.property == Property::Position) v = t->position();
            if (s.property == Property::LocalPosition) v = t->localPosition();
            if (s.property == Property::LocalScale) v = t->localScale();
            if (s.property == Property::ScaleAxis) {
                const Vector3 sc = t->localScale();
                v.x = s.axis == 0 ? sc.x : (s.axis == 1 ? sc.y : sc.z);
            }
            if (s.property == Property::EulerZ) v.x = t->eulerZ();
            if (s.property == Property::LocalEulerZ) v.x = t->localEulerZ();
            s.from[0] = v.x;
            s.from[1] = v.y;
            s.from[2] = v.z;
            return;
        }
        case Property::ColorAlpha: s.from[0] = static_cast<Color*>(s.data)->a; return;
        case Property::ColorRgba: {
            const Color c = *static_cast<Color*>(s.data);
            s.from[0] = c.r;
            s.from[1] = c.g;
            s.from[2] = c.b;
            s.from[3] = c.a;
            return;
        }
        case Property::Float: s.from[0] = *static_cast<float*>(s.data); return;
        case Property::Custom:
            // Value tweens have no reader and keep the `from` they were given.
            if (s.read) {
                // The getter fills a local buffer first, so the slot is written only if the tween
                // survived the call.
                float v[4] = {};
                CallRead(index, v);
                // The getter may have killed this tween; its slot then keeps no values.
                Slot& after = SlotAt(index);
                if (after.alive) std::copy(v, v + 4, after.from);
            }
            return;
    }
}

// Turns a leg number and its linear progress into a value and writes it. On odd yoyo legs progress
// is mirrored before easing, so the way back retraces the same curve: with a linear ease from 0 to
// 10, leg 1 at progress 0.25 gives 7.5. Eased values outside 0 to 1 extrapolate, so 1.1 would give
// 11.
void TweenManager::Apply(uint32_t index, int leg, float legProgress) {
    Slot& s = SlotAt(index);
    const bool forward = s.loopType == LoopType::Restart || leg % 2 == 0;
    const float e = EaseValue(s.ease, forward ? legProgress : 1.0f - legProgress);
    float v[4];
    for (int i = 0; i < 4; ++i) {
        // Exact ends: a yoyo must come back to the very value it left.
        v[i] = e == 0.0f ? s.from[i] : (e == 1.0f ? s.to[i] : s.from[i] + (s.to[i] - s.from[i]) * e);
    }
    switch (s.property) {
        case Property::Position:
        case Property::LocalPosition:
        case Property::LocalScale:
        case Property::ScaleAxis:
        case Property::EulerZ:
        case Property::LocalEulerZ: {
            Transform* t = SubjectTransform(s);
            if (t == nullptr) return;
            if (s.property == Property::Position) t->SetPosition({v[0], v[1], v[2]});
            if (s.property == Property::LocalPosition) t->SetLocalPosition({v[0], v[1], v[2]});
            if (s.property == Property::LocalScale) t->SetLocalScale({v[0], v[1], v[2]});
            if (s.property == Property::ScaleAxis) {
                // Re-reads the scale and replaces one component, so tweens on different axes of
                // one transform can run together.
                Vector3 sc = t->localScale();
                (s.axis == 0 ? sc.x : (s.axis == 1 ? sc.y : sc.z)) = v[0];
                t->SetLocalScale(sc);
            }
            if (s.property == Property::EulerZ) t->SetEulerZ(v[0]);
            if (s.property == Property::LocalEulerZ) t->SetLocalEulerZ(v[0]);
            return;
        }
        // Touches alpha alone, whereas the case below overwrites all four channels at every step.
        case Property::ColorAlpha: static_cast<Color*>(s.data)->a = v[0]; return;
        case Property::ColorRgba: *static_cast<Color*>(s.data) = Color{v[0], v[1], v[2], v[3]}; return;
        case Property::Float: *static_cast<float*>(s.data) = v[0]; return;
        case Property::Custom: CallWrite(index, v); return;
    }
}

// ---- timeline ---------------------------------------------------------------------

void TweenManager::Evaluate(uint32_t index) {
    Slot* s = &SlotAt(index);
    const uint32_t generation = s->generation;
    const double active = s->elapsed - s->delay;
    if (active + kTimeEpsilon < 0.0) return;  // still in its delay
    if (!s->started) {
        s->started = true;
        ReadCurrent(index);
        // The getter may have killed the tween, and its slot may then be free, so nothing more may
        // be written.
        if (!StillAlive(index, generation)) return;
    }
    const double duration = s->duration;
    // A duration of zero or less finishes at the first evaluation, even for an endless tween,
    // which also keeps the divisions below away from zero.
    const bool finished = duration <= 0.0 || (s->loops > 0 && active + kTimeEpsilon >= duration * s->loops);
    int leg = 0;
    float progress = 1.0f;
    if (finished) {
        // Finishing applies the last leg at full progress: two yoyo legs end on leg 1, back at the
        // start value.
        leg = s->loops > 0 ? s->loops - 1 : 0;
    } else {
        const double legs = std::floor((active + kTimeEpsilon) / duration);
        // The clamp is needed because the epsilon can round up to a leg that has not quite begun:
        // active 0.499995 with duration 0.5 counts as leg 1, with progress just below 0.
        progress = static_cast<float>(std::clamp((active - legs * duration) / duration, 0.0, 1.0));
        // An endless tween only needs the parity of its leg.
        leg = s->loops > 0 ? static_cast<int>(legs) : static_cast<int>(std::fmod(legs, 2.0));
        if (s->loops < 0 && legs >= 2.0) {
            // Keep an endless tween's clock small; whole there-and-back pairs change nothing.
            s->elapsed -= 2.0 * duration * std::floor(legs / 2.0);
        }
    }
    Apply(index, leg, progress);
    // The setter may have killed the tween; without this check Finish could release a newer tween
    // in the same slot.
    if (finished && StillAlive(index, generation)) Finish(index, true);
}

// Writes the final value without releasing the slot; Kill does that afterwards. A tween still in
// its delay reads its start value first, because a yoyo with an even number of legs ends there.
void TweenManager::JumpToEnd(uint32_t index) {
    Slot& s = SlotAt(index);
    const uint32_t generation = s.generation;
    if (!s.started) {
        s.started = true;
        ReadCurrent(index);
        if (!StillAlive(index, generation)) return;
    }
    Slot& now = SlotAt(index);
    int leg = now.loops > 0 ? now.loops - 1 : 0;
    if (now.loops < 0 && now.duration > 0.0f) {
        // An endless tween ends the leg it is in.
        const double active = std::max(0.0, now.elapsed - now.delay);
        // With duration 1 and active time 3.4, three legs are done, so the parity is 1 and a yoyo
        // jumps back to its start value.
        leg = static_cast<int>(std::fmod(std::floor(active / now.duration), 2.0));
    }
    Apply(index, leg, 1.0f);
}

// Takes the callback out before releasing, because Release clears it and the slot may be reused.
// By the time the callback runs its tween is already inactive, so it can start another on the same
// target. With `callComplete` false the callback is discarded.
void TweenManager::Finish(uint32_t index, bool callComplete) {
    std::function<void()> done = std::move(SlotAt(index).onComplete);
    SlotAt(index).onComplete = nullptr;
    Release(index);
    if (callComplete && done) done();
}

void TweenManager::Release(uint32_t index) {
    Slot& s = SlotAt(index);
    // Guards against pushing one slot onto the free list twice, which would hand it to two tweens.
    if (!s.alive) return;
    s.alive = false;
    // Outdates existing handles and entries at once. The entry in active_ stays until compaction
    // and is skipped by its generation.
    ++s.generation;
    --aliveCount_;
    if (s.callDepth > 0) {
        s.releasePending = true;  // EndCall frees it once its getter/setter returns
        return;
    }
    s.read = nullptr;
    s.write = nullptr;
    s.onComplete = nullptr;
    free_.push_back(index);
}

// Runs one pass over the tweens in creation order, which compaction preserves, so when two drive
// the same property the later-made one writes last.
void TweenManager::Advance(float scaledDelta, float unscaledDelta, int frame) {
    advancing_ = true;
    // Tweens made during this pass wait for the next frame; so do their entries.
    const size_t n = active_.size();
    for (size_t i = 0; i < n; ++i) {
        // Copied by value, since a callback that creates a tween can reallocate active_.
        const Entry e = active_[i];
        Slot& s = SlotAt(e.index);
        // The slot may have been released and reused earlier in this pass; a matching generation
        // shows that the entry still means this tween.
        if (!s.alive || s.generation != e.generation) continue;
        if (s.createdFrame >= frame) continue;
        if (!TargetsAlive(s)) {
            // Released directly, so a vanished target or owner does not trigger the completion
            // callback.
            Release(e.index);
            continue;
        }
        // The delay is counted on the same clock, so a realtime tween also waits in unscaled time.
        s.elapsed += s.realtime ? unscaledDelta : scaledDelta;
        Evaluate(e.index);
    }
    advancing_ = false;
    CompactActive();
}

void TweenManager::CompactActive() {
    std::erase_if(active_, [this](const Entry& e) { return !StillAlive(e.index, e.generation); });
}

void TweenManager::OnPhase(FramePhase phase) {
    // The other phases are ignored, so a tween's clock moves at most once each time the Tweens
    // phase arrives.
    if (phase != FramePhase::Tweens) return;
    Advance(Time::deltaTime(), Time::unscaledDeltaTime(), Time::frameCount());
}

void TweenManager::OnWorldShutdown() {
    // Objects are about to go; nothing completes, nothing is touched.
    for (const Entry& e : active_) {
        // Release leaves active_ unchanged, so the loop may walk it directly, and it calls no
        // completion callback.
        if (StillAlive(e.index, e.generation)) Release(e.index);
    }
    active_.clear();
}

// ---- control ------------------------------------------------------------------------

bool TweenManager::Kill(TweenHandle handle, bool complete) {
    Slot* s = Find(handle);
    if (s == nullptr) return false;
    if (!complete || !TargetsAlive(*s)) {
        Finish(handle.index, false);
        return true;
    }
    JumpToEnd(handle.index);
    // The final write can run a setter that kills this tween itself; it still counts as killed
    // here.
    if (StillAlive(handle.index, handle.generation)) Finish(handle.index, true);
    return true;
}

int TweenManager::Kill(const void* target, bool complete) {
    // Callback tweens store a null key by default, so a null target would otherwise match
    // unrelated ones.
    if (target == nullptr) return 0;
    int killed = 0;
    // Only the tweens present now: completions may start new ones on the same target.
    const size_t n = active_.size();
    for (size_t i = 0; i < n; ++i) {
        const Entry e = active_[i];
        if (!StillAlive(e.index, e.generation) || SlotAt(e.index).target != target) continue;
        if (Kill(TweenHandle{e.index, e.generation}, complete)) ++killed;
    }
    return killed;
}

int TweenManager::Kill(const Object* owner, bool complete) {
    if (owner == nullptr) return 0;
    const Handle h = owner->GetHandle();
    int killed = 0;
    const size_t n = active_.size();
    for (size_t i = 0; i < n; ++i) {
        const Entry e = active_[i];
        if (!StillAlive(e.index, e.generation)) continue;
        const Slot& s = SlotAt(e.index);
        // An object matches by address as the key, as the GameObject whose transform is driven, or
        // as the bound owner. The null test matters because pointer tweens have a null subject,
        // which would equal a null handle.
        const bool match = s.target == owner || (!h.IsNull() && (s.subject == h || s.owner == h));
        if (match && Kill(TweenHandle{e.index, e.generation}, complete)) ++killed;
    }
    return killed;
}

int TweenManager::KillAll(bool complete) {
    int killed = 0;
    const size_t n = active_.size();
    for (size_t i = 0; i < n; ++i) {
        const Entry e = active_[i];
        if (StillAlive(e.index, e.generation) && Kill(TweenHandle{e.index, e.generation}, complete)) ++killed;
    }
    return killed;
}

// ---- TweenHandle ------------------------------------------------------------------------

namespace {
// Used by handles, which refer only to tweens that already exist. FindService can report that
// there is no manager, unlike Service in Current, which returns a reference.
TweenManager* ExistingManager() {
    World* w = World::Current();
    return w != nullptr ? w->FindService<TweenManager>() : nullptr;
}
}  // namespace

bool TweenHandle::IsActive() const {
    TweenManager* m = ExistingManager();
    return m != nullptr && m->IsActive(*this);
}

// Like the other setters, looks the slot up anew and returns the handle even when the tween is
// gone, so a chain can continue. The curve may change midway; the next evaluation uses it with the
// same elapsed time.
TweenHandle TweenHandle::SetEase(Ease ease) const {
    if (TweenManager* m = ExistingManager()) {
        if (auto* s = m->Find(*this)) s->ease = ease;
    }
    return *this;
}

TweenHandle TweenHandle::SetDelay(float seconds) const {
    if (TweenManager* m = ExistingManager()) {
        // A negative delay becomes 0. Elapsed time is kept, so raising the delay to 0.5 on a tween
        // at 0.3 holds it until the clock catches up, without reading its start value again.
        if (auto* s = m->Find(*this)) s->delay = std::max(0.0f, seconds);
    }
    return *this;
}

TweenHandle TweenHandle::SetLoops(int loops, LoopType type) const {
    if (TweenManager* m = ExistingManager()) {
        if (auto* s = m->Find(*this)) {
            // Any negative count becomes -1 and 0 becomes 1. Evaluate relies on this: a count of 0
            // with a positive duration would never finish.
            s->loops = loops < 0 ? -1 : std::max(1, loops);
            s->loopType = type;
        }
    }
    return *this;
}

TweenHandle TweenHandle::SetRealtime(bool realtime) const {
    if (TweenManager* m = ExistingManager()) {
        // Affects later time steps only; time already elapsed is kept.
        if (auto* s = m->Find(*this)) s->realtime = realtime;
    }
    return *this;
}

TweenHandle TweenHandle::OnComplete(std::function<void()> callback) const {
    if (TweenManager* m = ExistingManager()) {
        // A tween has one callback, so a second call replaces the first.
        if (auto* s = m->Find(*this)) s->onComplete = std::move(callback);
    }
    return *this;
}

TweenHandle TweenHandle::SetTarget(const void* target) const {
    if (TweenManager* m = ExistingManager()) {
        // Changes only the key that Kill compares, not the value being animated.
        if (auto* s = m->Find(*this)) s->target = target;
    }
    return *this;
}

TweenHandle TweenHandle::BindTo(const Object* owner) const {
    if (TweenManager* m = ExistingManager()) {
        // Stores a handle, not the pointer, so a destroyed owner can be detected at the next
        // advance. Passing null removes the binding.
        if (auto* s = m->Find(*this)) s->owner = owner != nullptr ? owner->GetHandle() : Handle{};
    }
    return *this;
}

void TweenHandle::Kill(bool complete) const {
    if (TweenManager* m = ExistingManager()) m->Kill(*this, complete);
}

}  // namespace kestrix::engine
