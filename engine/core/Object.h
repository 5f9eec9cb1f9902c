#pragma once

#include <cstdint>

namespace kestrix::engine {

class World;

/// Generation-checked id of a live engine object. Index 0 is never used, so a
/// default handle is null. `world` is the id of the world that made it: a
/// handle only resolves in its own world.
struct Handle {
    uint32_t index = 0;
    uint32_t generation = 0;
    uint32_t world = 0;
    constexpr bool operator==(const Handle&) const = default;
    [[nodiscard]] constexpr bool IsNull() const { return index == 0; }
};

/// Base of GameObject and Component: something a Ref can point at.
class Object {
public:
    Object() = default;
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    [[nodiscard]] Handle GetHandle() const { return handle_; }
    [[nodiscard]] uint32_t GetInstanceID() const { return handle_.index; }
    /// The world that registered this object (null before it is registered).
    [[nodiscard]] World* ownerWorld() const { return world_; }
    /// True from Destroy until the end of the frame, when the object goes away.
    [[nodiscard]] bool IsDestroyPending() const { return destroyPending_; }

private:
    friend class World;
    friend class GameObject;
    Handle handle_{};
    World* world_ = nullptr;
    bool destroyPending_ = false;
};

/// Resolves a handle in the current thread's world (null when gone; a handle of
/// another world is a bug: it aborts in debug builds and reads null otherwise).
Object* ResolveHandle(Handle h);

/// A weak handle: reads as null once its object has been destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT: Ref r = nullptr reads naturally
    Ref(T* p) : handle_(p != nullptr ? static_cast<const Object*>(p)->GetHandle() : Handle{}) {}  // NOLINT

    [[nodiscard]] T* Get() const { return handle_.IsNull() ? nullptr : static_cast<T*>(ResolveHandle(handle_)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator T*() const { return Get(); }  // NOLINT: lets a Ref stand where a pointer is read
    bool operator==(const Ref& o) const { return handle_ == o.handle_; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    void Reset() { handle_ = {}; }
    [[nodiscard]] Handle GetHandle() const { return handle_; }

private:
    Handle handle_{};
};

}  // namespace kestrix::engine
