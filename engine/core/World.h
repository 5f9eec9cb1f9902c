#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace kestrix::engine {

class World;
namespace detail {
// Constant-initialised, so reading it from any file is one thread-local load.
extern constinit thread_local World* tCurrentWorld;
}  // namespace detail

/// Steps of a frame where engine systems do their work, in frame order.
enum class FramePhase : uint8_t {
    BeginFrame,   // after platform events: input snapshot
    Tweens,       // after routines
    PhysicsSync,  // after LateUpdate: collider transforms into the physics world
    EndFrame,     // after deferred destroys: background job completions
    Render,       // skipped headless
};

/// A per-world engine service (tweens, pools, physics, input...). Created on
/// first use through World::Service<T>() and destroyed with the world.
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    virtual void OnPhase(FramePhase /*phase*/) {}
    /// Called when the world is about to destroy its objects (before OnDestroy calls).
    virtual void OnWorldShutdown() {}
};

/// One running game: objects, scenes, time, routines and systems. Everything
/// in the engine reads the current world of its thread, so independent worlds
/// can run on several threads at once.
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The current world of this thread (set by constructing one or MakeCurrent).
    static World* Current() { return detail::tCurrentWorld; }
    void MakeCurrent();
    /// Unique in the process for its whole run (never reused, unlike addresses).
    [[nodiscard]] uint32_t id() const { return id_; }

    /// Runs one whole frame that took `realSeconds` of real time.
    void Step(double realSeconds);
    /// Whether the Render phase runs in Step.
    void SetRenderingEnabled(bool enabled) { renderingEnabled_ = enabled; }

    [[nodiscard]] TimeState& time() { return time_; }
    [[nodiscard]] const TimeState& time() const { return time_; }
    [[nodiscard]] SceneManager& scenes() { return *scenes_; }

    GameObject* CreateGameObject(std::string name);

    template <class T>
    T& Service() {
        const void* id = TypeKey<T>();
        for (auto& s : systems_) {
            if (s.key == id) return *static_cast<T*>(s.system.get());
        }
        auto owned = std::make_unique<T>();
        T* raw = owned.get();
        systems_.push_back({id, std::move(owned)});
        return *raw;
    }
    template <class T>
    T* FindService() const {
        const void* id = TypeKey<T>();
        for (const auto& s : systems_) {
            if (s.key == id) return static_cast<T*>(s.system.get());
        }
        return nullptr;
    }

    /// First active, enabled component of type T in the loaded scenes.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Component* c : components_) {
            if (c == nullptr || c->IsDestroyPending()) continue;
            if (!includeInactive && !c->isActiveAndEnabled()) continue;
            if (auto* t = ComponentAs<T>(c)) return t;
        }
        return nullptr;
    }
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
        for (Component* c : components_) {
            if (c == nullptr || c->IsDestroyPending()) continue;
            if (!includeInactive && !c->isActiveAndEnabled()) continue;
            if (auto* t = ComponentAs<T>(c)) out.push_back(t);
        }
    }

    [[nodiscard]] const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    [[nodiscard]] size_t ObjectCount() const;
    [[nodiscard]] size_t ComponentCount() const;

    void Destroy(Object* object, float delaySeconds = 0.0f);
    void DestroyImmediate(Object* object);
    /// Destroys every object of `scene` now (used by scene loads).
    void DestroySceneObjects(Scene* scene);

    void SendApplicationFocus(bool hasFocus);
    void SendApplicationPause(bool paused);

    [[nodiscard]] Object* Resolve(Handle h) const;
    /// Replaces what a handle of another world does when resolved here (it still
    /// reads null). Without one, debug builds log and abort; tests put one in.
    void SetForeignHandleHook(std::function<void(Handle)> hook) { foreignHandleHook_ = std::move(hook); }

    // Single instances (engine/core/Singleton.h): one slot per type, numbered
    // process-wide, so a lookup is an index and no instance leaks between worlds.
    [[nodiscard]] void* SingleInstance(size_t slot) const {
        return slot < singles_.size() ? singles_[slot].instance : nullptr;
    }
    /// Stores `instance` (null clears). With `destroy` the world owns it: it is
    /// destroyed when replaced, cleared, or with the world after its objects.
    void SetSingleInstance(size_t slot, void* instance, void (*destroy)(void*) = nullptr);
    /// Forgets every stored instance and destroys the owned ones, newest first.
    void ClearSingleInstances();

    // Routines (used by Component and the wait awaitables).
    Coroutine StartRoutine(Component* owner, Routine routine);
    void StopRoutine(Coroutine routine);
    void StopRoutinesOf(Component* owner);
    [[nodiscard]] bool IsRoutineRunning(Coroutine routine) const;
    /// True while the world is being torn down (its objects are destroyed in turn).
    [[nodiscard]] bool shuttingDown() const { return shuttingDown_; }
    [[nodiscard]] size_t RunningRoutineCount() const;

private:
    friend class GameObject;
    friend class Component;
    friend class SceneManager;
    friend void detail::SuspendOn(Routine::Handle, RoutineWait);

    template <class T>
    static const void* TypeKey() {
        static const char key = 0;
        return &key;
    }

    struct SystemSlot {
        const void* key;
        std::unique_ptr<WorldSystem> system;
    };
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    struct SingleSlot {
        void* instance = nullptr;
        void (*destroy)(void*) = nullptr;
    };
    struct DelayedDestroy {
        Handle handle;
        double at;
    };

    Handle Register(Object* object);
    Object* ForeignHandle(Handle h) const;
    void Unregister(Object* object);
    void RegisterComponent(Component* c);
    /// The component may have become active and enabled: the frame loop looks at it again.
    void MarkComponentLive(const Component* c);
    void RunPhase(FramePhase phase);
    void UpdateComponents(bool late);
    void VisitComponent(size_t index, bool late);
    void ResumeRoutines();
    void ProcessDestroys();
    void DestroyNow(GameObject* go);
    void DestroyComponentNow(Component* c);
    void NotifyDestroy(GameObject* go);
    // OnDisable (if enabled), routines stopped, OnDestroy.
    void Retire(Component* c);
    void Compact();

    uint32_t id_;
    TimeState time_;
    std::unique_ptr<SceneManager> scenes_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;  // creation order; null once destroyed
    // One byte per component, beside the list so the frame loop passes the
    // idle ones (pooled, inactive, empty hooks) without reading them.
    std::vector<uint8_t> componentFlags_;
    std::vector<Object*> pendingDestroy_;
    std::vector<DelayedDestroy> delayedDestroy_;
    std::vector<SystemSlot> systems_;
    std::vector<SingleSlot> singles_;
    std::vector<size_t> ownedSingles_;  // slots of owned instances, in creation order
    std::function<void(Handle)> foreignHandleHook_;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::vector<std::unique_ptr<RoutineEntry>> spareRoutines_;  // finished entries, reused by StartRoutine
    uint32_t nextRoutineId_ = 1;
    bool renderingEnabled_ = false;
    bool needsCompact_ = false;
    bool shuttingDown_ = false;
    World* previous_ = nullptr;
};

/// The routine bookkeeping the scheduler keeps for each started routine.
struct RoutineEntry {
    uint32_t id = 0;
    Component* owner = nullptr;
    Routine::Handle root{};
    Routine::Handle leaf{};
    RoutineWait wait;
    bool running = false;  // being resumed right now
    bool stopRequested = false;
    bool finished = false;
};

}  // namespace kestrix::engine
