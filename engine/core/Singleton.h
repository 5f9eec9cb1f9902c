#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <memory>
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

/// Resets every single instance of this thread (tests, and between simulated matches).
void ResetAllSingletons();
namespace detail {
void RegisterSingletonReset(void (*reset)());
}

/// A component with one instance: I() returns the stored one, else finds an
/// active one in the loaded scenes, else creates it on a new object named
/// "[@" + type name + "]". Never returns null while a world exists.
template <class T>
class SingletonMono : public Component {
public:
    static T* I() {
        if (sInstance != nullptr) return sInstance;
        World* w = World::Current();
        if (w == nullptr) return nullptr;
        if (T* found = w->FindObjectOfType<T>()) {
            Store(found);
            return found;
        }
        GameObject* go = w->CreateGameObject("[@" + TypeName<T>() + "]");
        T* made = go->AddComponent<T>();
        Store(made);
        return made;
    }
    /// The stored instance without searching or creating (may be null).
    static T* Peek() { return sInstance; }
    static void ResetInstanceForTests() { sInstance = nullptr; }

protected:
    ~SingletonMono() override {
        if (sInstance == static_cast<void*>(this)) sInstance = nullptr;
    }

private:
    static void Store(T* t) {
        sInstance = t;
        static thread_local bool registered = false;
        if (!registered) {
            registered = true;
            detail::RegisterSingletonReset(&SingletonMono::ResetInstanceForTests);
        }
    }
    static inline thread_local T* sInstance = nullptr;
};

/// A component that registers itself at creation when no instance is
/// registered, unregisters at destruction, and is never created on demand.
template <class T>
class ManualSingletonMono : public Component {
public:
    static T* I() { return sInstance; }
    static void ResetInstanceForTests() { sInstance = nullptr; }

protected:
    void OnAttached() override {
        if (sInstance == nullptr) {
            sInstance = static_cast<T*>(this);
            static thread_local bool registered = false;
            if (!registered) {
                registered = true;
                detail::RegisterSingletonReset(&ManualSingletonMono::ResetInstanceForTests);
            }
        }
    }
    ~ManualSingletonMono() override {
        if (sInstance == static_cast<void*>(this)) sInstance = nullptr;
    }

private:
    static inline thread_local T* sInstance = nullptr;
};

/// A plain object constructed the first time the class is used.
template <class T>
class Singleton {
public:
    static T* I() {
        if (!sInstance) {
            sInstance = std::make_unique<T>();
            static thread_local bool registered = false;
            if (!registered) {
                registered = true;
                detail::RegisterSingletonReset(&Singleton::ResetInstanceForTests);
            }
        }
        return sInstance.get();
    }
    static void ResetInstanceForTests() { sInstance.reset(); }

protected:
    Singleton() = default;

private:
    static inline thread_local std::unique_ptr<T> sInstance;
};

}  // namespace kestrix::engine
