/*
 * Forwards static tween calls to the TweenManager of whichever world is current, so gameplay code
 * needs no manager pointer. The manager is looked up again on each call and no state is kept here,
 * so a change of world takes effect at the next call. Without a world, creation yields a null
 * handle, on which chained setters do nothing, and the kill and count calls yield 0.
 */
#include "engine/tween/Tween.h"

#include "engine/tween/TweenManager.h"

namespace kestrix::engine {

TweenHandle Tween::Move(Transform* transform, Vector3 to, float duration) {
    TweenManager* m = TweenManager::Current();
    return m != nullptr ? m->Move(transform, to, duration) : TweenHandle{};
}

TweenHandle Tween::MoveLocal(Transform* transform, Vector3 to, float duration) {
    TweenManager* m = TweenManager::Current();
    return m != nullptr ? m->MoveLocal(transform, to, duration) : TweenHandle{};
}

TweenHandle Tween::Scale(Transform* transform, Vector3 to, float duration) {
    TweenManager* m = TweenManager::Current();
    return m != nullptr ? m->Scale(transform, to, duration) : TweenHandle{};
}

TweenHandle Tween::Scale(Transform* transform, float uniform, float duration) {
    TweenManager* m = TweenManager::Current();
    return m != nullptr ? m->Scale(transform, uniform, duration) : TweenHandle{};
}

TweenHandle Tween::ScaleAxis(Transform* transform, int axis, float to, float duration) {
    TweenManager* m = TweenManager::Current();
    return m != nullptr ? m->ScaleAxis(transform, axis, to, duration) : TweenHandle{};
}

// The angle is a target, not an amount to turn by: the manager interpolates from the angle read at
// the start to this one.
TweenHandle Tween::Rotate(Transform* transform, float degrees, float duration) {
    TweenManager* m = TweenManager::Current();
    return m != nullptr ? m->Rotate(transform, degrees, duration) : TweenHandle{};
}

TweenHandle Tween::RotateLocal(Transform* transform, float degrees, float duration) {
    TweenManager* m = TweenManager::Current();
    return m != nullptr ? m->RotateLocal(transform, degrees, duration) : TweenHandle{};
}

TweenHandle Tween::Fade(Color* color, float toAlpha, float duration) {
    TweenManager* m = TweenManager::Current();
    return m != nullptr ? m->Fade(color, toAlpha, duration) : TweenHandle{};
}

TweenHandle Tween::Fade(std::function<Color()> getter, std::function<void(Color)> setter, float toAlpha,
                        float duration) {
    TweenManager* m = TweenManager::Current();
    // The callables are moved only on the branch that has a manager; otherwise they are simply
    // dropped with the parameters.
    return m != nullptr ? m->Fade(std::move(getter), std::move(setter), toAlpha, duration) : TweenHandle{};
}

TweenHandle Tween::Fade(float* groupAlpha, float toAlpha, float duration) {
    TweenManager* m = TweenManager::Current();
    return m != nullptr ? m->Fade(groupAlpha, toAlpha, duration) : TweenHandle{};
}

TweenHandle Tween::ColorTo(Color* color, Color to, float duration) {
    TweenManager* m = TweenManager::Current();
    return m != nullptr ? m->ColorTo(color, to, duration) : TweenHandle{};
}

TweenHandle Tween::To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration) {
    TweenManager* m = TweenManager::Current();
    return m != nullptr ? m->To(std::move(getter), std::move(setter), to, duration) : TweenHandle{};
}

TweenHandle Tween::To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 to,
                      float duration) {
    TweenManager* m = TweenManager::Current();
    return m != nullptr ? m->To(std::move(getter), std::move(setter), to, duration) : TweenHandle{};
}

// Unlike To, there is no getter: the start is fixed by the caller instead of being read when the
// delay ends.
TweenHandle Tween::Value(float from, float to, float duration, std::function<void(float)> onStep) {
    TweenManager* m = TweenManager::Current();
    return m != nullptr ? m->Value(from, to, duration, std::move(onStep)) : TweenHandle{};
}

// Matches the address stored as the tween's key. The static type of the argument picks the
// overload, so a pointer held as Object goes to the one below, which also matches by handle.
int Tween::Kill(const void* target, bool complete) {
    TweenManager* m = TweenManager::Current();
    return m != nullptr ? m->Kill(target, complete) : 0;
}

int Tween::Kill(const Object* owner, bool complete) {
    TweenManager* m = TweenManager::Current();
    return m != nullptr ? m->Kill(owner, complete) : 0;
}

int Tween::KillAll(bool complete) {
    TweenManager* m = TweenManager::Current();
    return m != nullptr ? m->KillAll(complete) : 0;
}

// Asks the manager on each call, so the count belongs to the current world alone.
int Tween::ActiveCount() {
    TweenManager* m = TweenManager::Current();
    return m != nullptr ? m->ActiveCount() : 0;
}

}  // namespace kestrix::engine
