#pragma once

#include <cxxabi.h>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace kestrix::engine {

/// The unqualified, readable name of a type ("GameManager" for kestrix::GameManager).
template <class T>
std::string TypeName() {
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : typeid(T).name();
    std::free(demangled);
    size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

/// Forgets every single instance of the current world (plain ones are destroyed).
/// A new world starts with none, so this is only needed to start over inside one world.
void ResetAllSingletons();
namespace detail {
/// A process-wide slot number per single-instance type, the same in every world.
size_t NextSingletonSlot();
template <class T>
size_t SingletonSlot() {
    static const size_t slot = NextSingletonSlot();
    return slot;
}
}  // namespace detail

/// A component with one instance per world: I() returns the stored one, else
/// finds an active one in the loaded scenes, else creates it on a new object
/// named "[@" + type name + "]". Never returns null while a world exists.
template <class T>
class SingletonMono : public Component {
public:
    static T* I() {
        World* w = World::Current();
        if (w == nullptr) return nullptr;
        if (void* stored = w->SingleInstance(Slot())) return static_cast<T*>(stored);
        if (T* found = w->FindObjectOfType<T>()) {
            w->SetSingleInstance(Slot(), found);
            return found;
        }
        GameObject* go = w->CreateGameObject("[@" + TypeName<T>() + "]");
        T* made = go->AddComponent<T>();
        w->SetSingleInstance(Slot(), made);
        return made;
    }
    /// The stored instance without searching or creating (may be null).
    static T* Peek() {
        World* w = World::Current();
        return w != nullptr ? static_cast<T*>(w->SingleInstance(Slot())) : nullptr;
    }
    static void ResetInstanceForTests() {
        if (World* w = World::Current()) w->SetSingleInstance(Slot(), nullptr);
    }

protected:
    ~SingletonMono() override {
        World* w = this->ownerWorld();
        if (w != nullptr && w->SingleInstance(Slot()) == static_cast<void*>(this))
            w->SetSingleInstance(Slot(), nullptr);
    }

private:
    static size_t Slot() { return detail::SingletonSlot<SingletonMono>(); }
};

/// A component that registers itself in its world when attached if none is
/// registered there, unregisters at destruction, and is never created on demand.
template <class T>
class ManualSingletonMono : public Component {
public:
    static T* I() {
        World* w = World::Current();
        return w != nullptr ? static_cast<T*>(w->SingleInstance(Slot())) : nullptr;
    }
    static void ResetInstanceForTests() {
        if (World* w = World::Current()) w->SetSingleInstance(Slot(), nullptr);
    }

protected:
    void OnAttached() override {
        World* w = this->ownerWorld();
        if (w != nullptr && w->SingleInstance(Slot()) == nullptr) w->SetSingleInstance(Slot(), static_cast<T*>(this));
    }
    ~ManualSingletonMono() override {
        World* w = this->ownerWorld();
        if (w != nullptr && w->SingleInstance(Slot()) == static_cast<void*>(this))
            w->SetSingleInstance(Slot(), nullptr);
    }

private:
    static size_t Slot() { return detail::SingletonSlot<ManualSingletonMono>(); }
};

/// A plain object made the first time the class is used in a world, owned by
/// that world (destroyed with it, after its objects). Null with no world.
template <class T>
class Singleton {
public:
    static T* I() {
        World* w = World::Current();
        if (w == nullptr) return nullptr;
        if (void* stored = w->SingleInstance(Slot())) return static_cast<T*>(stored);
        T* made = new T();
        w->SetSingleInstance(Slot(), made, [](void* p) { delete static_cast<T*>(p); });
        return made;
    }
    static void ResetInstanceForTests() {
        if (World* w = World::Current()) w->SetSingleInstance(Slot(), nullptr);
    }

protected:
    Singleton() = default;

private:
    static size_t Slot() { return detail::SingletonSlot<Singleton>(); }
};

}  // namespace kestrix::engine
