/*
 * Switches a component on and off and passes its coroutine requests to the world. Two flags work
 * together: enabled_ holds what was asked for, while enableNotified_ records that OnEnable was
 * delivered and not yet answered by OnDisable. GameObject uses the same pair when an object's
 * active state changes, so both paths agree on which hook is due.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace kestrix::engine {

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ != nullptr ? gameObject_->transform() : nullptr; }

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ != nullptr && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    if (gameObject_ == nullptr || IsDestroyPending()) return;
    if (value && gameObject_->world() != nullptr) gameObject_->world()->MarkComponentLive(this);
    // Enabling under an inactive object stores the flag without a hook;
    // GameObject::RefreshActiveInHierarchy delivers OnEnable once the object becomes active.
    if (value && gameObject_->activeInHierarchy() && !enableNotified_) {
        enableNotified_ = true;
        OnEnable();
    } else if (!value && enableNotified_) {
        // Cleared before the hook, so a SetEnabled call made inside OnDisable already sees the
        // component as off.
        enableNotified_ = false;
        gameObject_->world()->StopRoutinesOf(this);
        OnDisable();
    }
}

Coroutine Component::StartCoroutine(Routine routine) {
    if (!isActiveAndEnabled() || IsDestroyPending()) {
        Log::Warning("StartCoroutine on inactive component of '%s' ignored",
                     gameObject_ != nullptr ? gameObject_->name().c_str() : "?");
        return {};
    }
    return gameObject_->world()->StartRoutine(this, std::move(routine));
}

void Component::StopCoroutine(Coroutine routine) {
    if (gameObject_ != nullptr) gameObject_->world()->StopRoutine(routine);
}

void Component::StopAllCoroutines() {
    if (gameObject_ != nullptr) gameObject_->world()->StopRoutinesOf(this);
}

bool Component::IsRoutineRunning(Coroutine routine) const {
    return gameObject_ != nullptr && gameObject_->world()->IsRoutineRunning(routine);
}

}  // namespace kestrix::engine
