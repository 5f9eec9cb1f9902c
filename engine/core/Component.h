#pragma once

#include <cstddef>
#include <type_traits>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace kestrix::engine {

class GameObject;
class Transform;

/// Behaviour attached to a GameObject. The engine calls the lifecycle hooks:
/// Awake at creation, OnEnable/OnDisable as it becomes (in)active, Start once
/// before its first Update, Update and LateUpdate every frame while active,
/// OnDestroy when it goes away.
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    [[nodiscard]] GameObject* gameObject() const { return gameObject_; }
    [[nodiscard]] Transform* transform() const;

    [[nodiscard]] bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    /// Enabled and its object active in the hierarchy.
    [[nodiscard]] bool isActiveAndEnabled() const;

    /// Starts a routine owned by this component; it runs at once up to its first wait.
    /// A component that is not active and enabled cannot start routines (returns null).
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(Coroutine routine);
    void StopAllCoroutines();
    [[nodiscard]] bool IsRoutineRunning(Coroutine routine) const;

    template <class T>
    T* GetComponent() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}

protected:
    /// Called once right after the component is attached, before Awake; the
    /// single-instance bases register themselves here.
    virtual void OnAttached() {}

private:
    friend class World;
    friend class GameObject;
    template <class T>
    friend T* ComponentAs(Component* c);
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool started_ = false;
    // False when the class keeps the empty base hook: the frame loop skips the call.
    bool callsUpdate_ = true;
    bool callsLateUpdate_ = true;
    const void* typeKey_ = nullptr;  // the class it was added as (see ComponentTypeKey)
    bool enableNotified_ = false;    // OnEnable delivered and not yet matched by OnDisable
    size_t worldIndex_ = 0;          // position in the world's update list
};

/// One address per component class: lets a lookup of a final class compare
/// keys instead of walking the type hierarchy.
template <class T>
const void* ComponentTypeKey() {
    static const char key = 0;
    return &key;
}

/// `c` as a T, or null. For a final class the class it was added as decides
/// (nothing can derive from it), without a dynamic_cast.
template <class T>
T* ComponentAs(Component* c);

/// Whether T replaces Component's empty Update / LateUpdate (decided when the
/// component is added). A hook this code cannot see counts as replaced.
template <class T>
T* ComponentAs(Component* c) {
    if constexpr (std::is_final_v<T>) {
        return c->typeKey_ == ComponentTypeKey<std::remove_cv_t<T>>() ? static_cast<T*>(c) : nullptr;
    } else {
        return dynamic_cast<T*>(c);
    }
}

template <class T>
constexpr bool OverridesUpdate() {
    if constexpr (requires { &T::Update; }) {
        return !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    } else {
        return true;
    }
}
template <class T>
constexpr bool OverridesLateUpdate() {
    if constexpr (requires { &T::LateUpdate; }) {
        return !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
    } else {
        return true;
    }
}

}  // namespace kestrix::engine
