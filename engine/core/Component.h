#pragma once

#include <cstddef>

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
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool started_ = false;
    bool enableNotified_ = false;  // OnEnable delivered and not yet matched by OnDisable
    size_t worldIndex_ = 0;        // position in the world's update list
};

}  // namespace kestrix::engine
