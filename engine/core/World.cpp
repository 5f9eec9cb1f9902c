/*
 * Owns the objects, routines and single instances of one game world and runs its frames. Step
 * makes the world current on the thread, advances time, then runs updates, routines, late updates
 * and destruction in a fixed order, with system phases between. Objects are reached through
 * handles whose generation tells a live object from an earlier user of the slot. Destruction
 * leaves null entries in the lists, so indexes hold through a frame, until Compact closes the gaps
 * at its end.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include "engine/core/Log.h"

namespace kestrix::engine {
namespace detail {
constinit thread_local World* tCurrentWorld = nullptr;
}
namespace {
std::atomic<uint32_t> gNextWorldId{1};
// Every live world, so one that goes away is never restored as current later
// through another's `previous_` (worlds may end in any order).
std::mutex gLiveMutex;
std::vector<World*> gLive;
// Doubles accumulate 1/30 s steps with rounding error; without slack a
// one-second wait could take 31 frames instead of 30.
constexpr double kWaitEpsilon = 1e-6;
}  // namespace

// Becomes current at once and remembers the world it displaced, which the destructor can put back.
World::World()
    : id_(gNextWorldId.fetch_add(1, std::memory_order_relaxed)), scenes_(std::make_unique<SceneManager>(*this)) {
    previous_ = detail::tCurrentWorld;
    detail::tCurrentWorld = this;
    slots_.push_back({});  // index 0 is the null handle
    std::lock_guard lock(gLiveMutex);
    gLive.push_back(this);
}

// Tears down with this world current, so code run on the way out finds it. After the systems'
// shutdown hook, objects go first, then leftover routines, systems, single instances and scenes,
// so each stage can still use the later ones.
World::~World() {
    World* before = detail::tCurrentWorld;
    detail::tCurrentWorld = this;
    shuttingDown_ = true;
    for (auto& s : systems_) s.system->OnWorldShutdown();
    // Handles, not pointers: an OnDestroy may free another root, whose handle then resolves to
    // null.
    std::vector<Handle> roots;
    for (const auto& go : objects_) {
        if (go && go->transform()->parent() == nullptr) roots.push_back(go->GetHandle());
    }
    for (Handle h : roots) {
        if (auto* go = dynamic_cast<GameObject*>(Resolve(h))) DestroyNow(go);
    }
    for (auto& r : routines_) {
        if (r && !r->finished && r->root) r->root.destroy();
    }
    routines_.clear();
    objects_.clear();
    components_.clear();
    componentFlags_.clear();
    while (!systems_.empty()) systems_.pop_back();  // reverse creation order
    ClearSingleInstances();
    scenes_.reset();
    std::lock_guard lock(gLiveMutex);
    std::erase(gLive, this);
    for (World* w : gLive) {
        if (w->previous_ == this) w->previous_ = previous_;
    }
    detail::tCurrentWorld = before == this ? previous_ : before;
}

void World::MakeCurrent() { detail::tCurrentWorld = this; }

// Puts the object in a slot and stamps it with its handle. A freed slot is taken again before the
// table grows; its generation was raised on release, so handles to the former object don't match
// the new one.
Handle World::Register(Object* object) {
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    slots_[index].object = object;
    object->handle_ = {index, slots_[index].generation, id_};
    object->world_ = this;
    return object->handle_;
}

// A handle whose generation has passed does nothing, so a slot can't be put on the free list
// twice. Leaves world_ set for the destructor.
void World::Unregister(Object* object) {
    Handle h = object->handle_;
    if (h.index == 0 || h.index >= slots_.size() || slots_[h.index].generation != h.generation) return;
    slots_[h.index].object = nullptr;
    ++slots_[h.index].generation;
    freeSlots_.push_back(h.index);
    object->handle_ = {};
}

Object* World::Resolve(Handle h) const {
    if (h.index == 0) return nullptr;
    if (h.world != id_) [[unlikely]]
        return ForeignHandle(h);
    if (h.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[h.index];
    return s.generation == h.generation ? s.object : nullptr;
}

Object* World::ForeignHandle(Handle h) const {
    if (foreignHandleHook_) {
        foreignHandleHook_(h);
        return nullptr;
    }
#ifndef NDEBUG
    // Its slot number means nothing here: reading it would hand out another world's object.
    Log::Error("handle %u/%u made in world %u was resolved in world %u", h.index, h.generation, h.world, id_);
    std::abort();
#else
    return nullptr;
#endif
}

// Stores, replaces or, with null, clears a slot. Passing destroy hands ownership to the world;
// without it, as for components, the world only points at the instance. An owned old instance is
// destroyed unless the same pointer is stored again.
void World::SetSingleInstance(size_t slot, void* instance, void (*destroy)(void*)) {
    if (slot >= singles_.size()) {
        if (instance == nullptr) return;
        singles_.resize(slot + 1);
    }
    SingleSlot old = std::exchange(singles_[slot], SingleSlot{instance, instance != nullptr ? destroy : nullptr});
    if (old.destroy != nullptr) std::erase(ownedSingles_, slot);
    if (singles_[slot].destroy != nullptr) ownedSingles_.push_back(slot);
    // Last, with the table consistent: the destructor may use other single instances.
    if (old.destroy != nullptr && old.instance != instance) old.destroy(old.instance);
}

void World::ClearSingleInstances() {
    // Instances stored without a destroy function belong elsewhere and are only forgotten.
    for (SingleSlot& s : singles_) {
        if (s.destroy == nullptr) s.instance = nullptr;
    }
    // A destructor may make another instance; that one goes too.
    while (!ownedSingles_.empty()) {
        // The latest stored goes first. The slot is emptied before the destructor runs, so a
        // lookup from inside it can't return the dying instance.
        const size_t slot = ownedSingles_.back();
        ownedSingles_.pop_back();
        SingleSlot old = std::exchange(singles_[slot], SingleSlot{});
        if (old.instance != nullptr) old.destroy(old.instance);
    }
}

GameObject* World::CreateGameObject(std::string name) {
    std::unique_ptr<GameObject> go(new GameObject(this, std::move(name)));
    Register(go.get());
    go->scene_ = scenes_->SceneForNewObjects();
    go->worldIndex_ = objects_.size();
    GameObject* raw = go.get();
    objects_.push_back(std::move(go));
    return raw;
}

namespace {
// componentFlags_ bits. MaybeLive is cleared by the frame loop once it finds the
// component inactive, disabled or destroyed, and set again by anything that
// could make it active and enabled; the loop still checks the real state.
constexpr uint8_t kMaybeLive = 1;
constexpr uint8_t kNoUpdate = 2;  // started, and Update is the empty base hook
constexpr uint8_t kNoLate = 4;    // LateUpdate is the empty base hook
}  // namespace

// Flags stay parallel to components_, one byte per entry. kNoUpdate is left off even when there is
// no Update, so that the first pass visits the component and runs Start.
void World::RegisterComponent(Component* c) {
    Register(c);
    c->worldIndex_ = components_.size();
    components_.push_back(c);
    componentFlags_.push_back(static_cast<uint8_t>(kMaybeLive | (c->callsLateUpdate_ ? 0 : kNoLate)));
}

void World::MarkComponentLive(const Component* c) {
    if (c->worldIndex_ < components_.size() && components_[c->worldIndex_] == c)
        componentFlags_[c->worldIndex_] |= kMaybeLive;
}

size_t World::ObjectCount() const {
    return static_cast<size_t>(
        std::count_if(objects_.begin(), objects_.end(), [](const auto& o) { return o != nullptr; }));
}

size_t World::ComponentCount() const {
    return static_cast<size_t>(
        std::count_if(components_.begin(), components_.end(), [](auto* c) { return c != nullptr; }));
}

// Routines resume after Update, the tween phase precedes LateUpdate, and queued destruction
// follows them all, so an object passed to Destroy in Update exists until ProcessDestroys. Compact
// is last because it renumbers the lists the passes walk by index.
void World::Step(double realSeconds) {
    World* before = detail::tCurrentWorld;
    detail::tCurrentWorld = this;
    time_.Advance(realSeconds);
    RunPhase(FramePhase::BeginFrame);
    UpdateComponents(false);
    ResumeRoutines();
    RunPhase(FramePhase::Tweens);
    UpdateComponents(true);
    RunPhase(FramePhase::PhysicsSync);
    ProcessDestroys();
    scenes_->EndOfFrame();
    RunPhase(FramePhase::EndFrame);
    if (renderingEnabled_) RunPhase(FramePhase::Render);
    Compact();
    detail::tCurrentWorld = before;
}

void World::RunPhase(FramePhase phase) {
    // Index loop: a system may create another system while running.
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i].system->OnPhase(phase);
}

namespace {
static_assert(std::endian::native == std::endian::little, "flag words are read low byte first");
// Bit 0 of each byte of `word` set where that component is to be visited:
// MaybeLive and not the pass's skip bit (kNoUpdate = bit 1, kNoLate = bit 2).
uint64_t VisitMask(uint64_t word, bool late) {
    constexpr uint64_t kLow = 0x0101010101010101ull;
    // The shift brings each byte's skip bit down to bit 0, and kLow drops what slid in from the
    // byte above. A byte of 5 (MaybeLive and kNoLate) gives 0 in the late pass, as 5 >> 2 has bit
    // 0 set, and 1 in the update pass, as 5 >> 1 is 2.
    return word & ~(word >> (late ? 2 : 1)) & kLow;
}
}  // namespace

void World::UpdateComponents(bool late) {
    // Components created during this pass wait for the next frame.
    const size_t n = components_.size();
    // Eight flags at a time: most components are idle, and a word of idle ones
    // is one test. The word is read again after each visit, since an update
    // may wake or retire a later component of the same word.
    for (size_t base = 0; base < n; base += 8) {
        // The last word may be short: with 10 components it holds 2, and the bytes not copied stay
        // 0 and so are never visited.
        const size_t count = std::min<size_t>(8, n - base);
        size_t next = 0;  // first byte of this word not yet passed
        while (next < count) {
            uint64_t word = 0;
            std::memcpy(&word, componentFlags_.data() + base, count);
            // The shift masks off bytes already passed, so a component can't be visited twice in a
            // pass; next is at most 7 here, keeping the shift below 64.
            const uint64_t visit = VisitMask(word, late) & (~0ull << (8 * next));
            if (visit == 0) break;
            const size_t k = static_cast<size_t>(std::countr_zero(visit)) / 8;
            VisitComponent(base + k, late);
            next = k + 1;
        }
    }
}

void World::VisitComponent(size_t i, bool late) {
    Component* c = components_[i];
    if (c == nullptr) return;
    if (c->IsDestroyPending() || !c->enabled_ || c->gameObject_ == nullptr || !c->gameObject_->activeInHierarchy()) {
        componentFlags_[i] &= static_cast<uint8_t>(~kMaybeLive);
        return;
    }
    if (!late) {
        if (!c->started_) {
            c->started_ = true;
            if (!c->callsUpdate_) componentFlags_[i] |= kNoUpdate;
            c->Start();
            // Start may have destroyed or disabled the component. The entry is compared first,
            // since it goes null when the component is freed and c must not be read then.
            if (components_[i] != c || c->IsDestroyPending() || !c->isActiveAndEnabled()) return;
        }
        // An empty hook is skipped; Start still came first.
        if (c->callsUpdate_) c->Update();
    } else if (c->started_) {
        c->LateUpdate();
    }
}

// ---- routines ---------------------------------------------------------------

Coroutine World::StartRoutine(Component* owner, Routine routine) {
    // Takes over the coroutine frame and runs its first step before returning, so a routine may
    // already be done by then. An empty routine gives a default Coroutine.
    Routine::Handle h = routine.Release();
    if (!h) return {};
    std::unique_ptr<RoutineEntry> entry;
    if (!spareRoutines_.empty()) {
        entry = std::move(spareRoutines_.back());
        spareRoutines_.pop_back();
    } else {
        entry = std::make_unique<RoutineEntry>();
    }
    entry->id = nextRoutineId_++;
    entry->owner = owner;
    entry->root = h;
    entry->leaf = h;
    h.promise().entry = entry.get();
    // The entry lives on the heap, so e holds when the step starts other routines and routines_
    // grows.
    RoutineEntry* e = entry.get();
    routines_.push_back(std::move(entry));
    const uint32_t id = e->id;
    // While set, a stop only sets stopRequested: destroying a coroutine frame that is executing is
    // undefined.
    e->running = true;
    h.resume();
    e->running = false;
    if (e->root.promise().done || e->stopRequested) {
        e->finished = true;
        e->root.destroy();
        e->root = {};
    }
    return {id};
}

void World::ResumeRoutines() {
    const size_t n = routines_.size();
    const int frame = time_.frameCount;
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry* e = routines_[i].get();
        if (e == nullptr || e->finished || e->running) continue;
        // An owner on its way out this frame gets no more steps.
        if (e->owner != nullptr && e->owner->IsDestroyPending()) continue;
        // A routine moves on at most once a frame, never in the frame its wait began.
        if (frame <= e->wait.frame) continue;
        bool ready = false;
        switch (e->wait.kind) {
            case RoutineWait::Kind::None:
            case RoutineWait::Kind::NextFrame: ready = true; break;
            case RoutineWait::Kind::GameSeconds: ready = time_.time + kWaitEpsilon >= e->wait.until; break;
            case RoutineWait::Kind::RealSeconds: ready = time_.realtime + kWaitEpsilon >= e->wait.until; break;
            case RoutineWait::Kind::Until: ready = !e->wait.predicate || e->wait.predicate(); break;
            case RoutineWait::Kind::Routine: ready = !IsRoutineRunning({e->wait.routineId}); break;
        }
        // The predicate may have stopped this routine.
        if (!ready || e->finished) continue;
        e->wait = RoutineWait{};
        e->wait.frame = frame;
        e->running = true;
        e->leaf.resume();
        e->running = false;
        if (e->root.promise().done || e->stopRequested) {
            e->finished = true;
            e->root.destroy();
            e->root = {};
        }
    }
}

// Stopping destroys the coroutine frame and with it its locals, so a ScopedTimeScale held there
// releases its request. Unknown, finished or zero ids do nothing. The entry itself stays until
// Compact.
void World::StopRoutine(Coroutine routine) {
    if (routine.id == 0) return;
    for (auto& r : routines_) {
        RoutineEntry* e = r.get();
        if (e == nullptr || e->id != routine.id || e->finished) continue;
        if (e->running) {
            e->stopRequested = true;  // destroyed once it suspends
        } else {
            e->finished = true;
            e->root.destroy();
            e->root = {};
        }
        return;
    }
}

void World::StopRoutinesOf(Component* owner) {
    for (auto& r : routines_) {
        RoutineEntry* e = r.get();
        if (e == nullptr || e->owner != owner || e->finished) continue;
        if (e->running) {
            e->stopRequested = true;
        } else {
            e->finished = true;
            e->root.destroy();
            e->root = {};
        }
    }
}

// False as soon as a stop is requested, even while the last step is still running;
// RunningRoutineCount counts such a routine until it is finished.
bool World::IsRoutineRunning(Coroutine routine) const {
    if (routine.id == 0) return false;
    for (const auto& r : routines_) {
        if (r && r->id == routine.id) return !r->finished && !r->stopRequested;
    }
    return false;
}

size_t World::RunningRoutineCount() const {
    return static_cast<size_t>(
        std::count_if(routines_.begin(), routines_.end(), [](const auto& r) { return r && !r->finished; }));
}

// ---- destruction --------------------------------------------------------------

void World::Destroy(Object* object, float delaySeconds) {
    if (object == nullptr || Resolve(object->GetHandle()) != object) return;
    if (delaySeconds > 0.0f) {
        // Due in scaled game time: a 2 s delay asked for at time 10 is due at 12, and a scale of 0
        // holds it off. Until then the object isn't marked and runs as usual.
        delayedDestroy_.push_back({object->GetHandle(), time_.time + delaySeconds});
        return;
    }
    if (object->destroyPending_) return;
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        std::vector<GameObject*> stack{go};
        // Marks the whole subtree now so updates and routine steps skip it, but queues just the
        // top object, as DestroyNow takes the descendants.
        while (!stack.empty()) {
            GameObject* g = stack.back();
            stack.pop_back();
            g->destroyPending_ = true;
            for (auto& c : g->components_) c->destroyPending_ = true;
            for (Transform* t : g->transform()->children()) stack.push_back(t->gameObject());
        }
    } else {
        object->destroyPending_ = true;
    }
    pendingDestroy_.push_back(object);
}

void World::DestroyImmediate(Object* object) {
    if (object == nullptr || Resolve(object->GetHandle()) != object) return;
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        DestroyNow(go);
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        DestroyComponentNow(c);
    }
}

void World::ProcessDestroys() {
    if (!delayedDestroy_.empty()) {
        std::vector<DelayedDestroy> due;
        std::erase_if(delayedDestroy_, [&](const DelayedDestroy& d) {
            if (time_.time + kWaitEpsilon < d.at) return false;
            due.push_back(d);
            return true;
        });
        // An object gone in the meantime resolves to null, which Destroy ignores. The rest join
        // the queue handled below in this same frame.
        for (const auto& d : due) Destroy(Resolve(d.handle), 0.0f);
    }
    // OnDestroy may destroy more objects; keep going until none is left.
    while (!pendingDestroy_.empty()) {
        // Taken as handles because freeing one entry may free a later one, such as a child queued
        // along with its parent.
        std::vector<Handle> batch;
        batch.reserve(pendingDestroy_.size());
        for (Object* o : pendingDestroy_) batch.push_back(o->GetHandle());
        pendingDestroy_.clear();
        for (Handle h : batch) {
            Object* o = Resolve(h);
            if (o == nullptr) continue;
            if (auto* go = dynamic_cast<GameObject*>(o)) {
                DestroyNow(go);
            } else if (auto* c = dynamic_cast<Component*>(o)) {
                DestroyComponentNow(c);
            }
        }
    }
}

void World::NotifyDestroy(GameObject* go) {
    // A copy, since a callback may change the child list during the walk. Descendants are told
    // before their parents, and the walk itself frees nothing.
    std::vector<Transform*> kids = go->transform()->children();
    for (Transform* t : kids) NotifyDestroy(t->gameObject());
    for (size_t i = 0; i < go->components_.size(); ++i) Retire(go->components_[i].get());
}

void World::Retire(Component* c) {
    c->destroyPending_ = true;
    if (c->enableNotified_) {
        c->enableNotified_ = false;
        StopRoutinesOf(c);
        c->OnDisable();
    }
    // Catches routines started by OnDisable and those of a component that was never enabled.
    StopRoutinesOf(c);
    c->OnDestroy();
}

void World::DestroyNow(GameObject* go) {
    if (Resolve(go->GetHandle()) != go) return;
    go->destroyPending_ = true;
    NotifyDestroy(go);
    // Free children first; each detaches itself from this object.
    while (!go->transform()->children().empty()) {
        GameObject* child = go->transform()->children().back()->gameObject();
        if (Resolve(child->GetHandle()) == child) {
            DestroyNow(child);
        } else {
            child->transform()->DetachFromParent();
        }
    }
    go->transform()->DetachFromParent();
    for (auto& c : go->components_) {
        // Set to null, not erased: an update pass may be walking this list by index.
        if (c->worldIndex_ < components_.size() && components_[c->worldIndex_] == c.get())
            components_[c->worldIndex_] = nullptr;
        Unregister(c.get());
    }
    size_t index = go->worldIndex_;
    Unregister(go);
    needsCompact_ = true;
    if (index < objects_.size() && objects_[index].get() == go) {
        objects_[index].reset();
    }
}

void World::DestroyComponentNow(Component* c) {
    if (Resolve(c->GetHandle()) != c) return;
    Retire(c);
    if (c->worldIndex_ < components_.size() && components_[c->worldIndex_] == c) components_[c->worldIndex_] = nullptr;
    Unregister(c);
    needsCompact_ = true;
    GameObject* go = c->gameObject_;
    if (go != nullptr) {
        std::erase_if(go->components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    }
}

void World::DestroySceneObjects(Scene* scene) {
    // Roots are enough, since a child shares its parent's scene and goes with it. They are
    // collected first because callbacks may change objects_ during the loop.
    std::vector<Handle> roots;
    for (const auto& go : objects_) {
        if (go && go->scene_ == scene && go->transform()->parent() == nullptr) roots.push_back(go->GetHandle());
    }
    for (Handle h : roots) {
        if (auto* go = dynamic_cast<GameObject*>(Resolve(h))) DestroyNow(go);
    }
}

void World::Compact() {
    if (needsCompact_) {
        needsCompact_ = false;
        std::erase_if(objects_, [](const auto& o) { return o == nullptr; });
        for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->worldIndex_ = i;
        // Slides live entries down over the gaps in order: A, null, B becomes A at 0 and B at 1.
        // Flags move with their component and worldIndex_ follows, as MarkComponentLive and the
        // destroy code rely on both.
        size_t kept = 0;
        for (size_t i = 0; i < components_.size(); ++i) {
            if (components_[i] == nullptr) continue;
            components_[kept] = components_[i];
            componentFlags_[kept] = componentFlags_[i];
            components_[kept]->worldIndex_ = kept;
            ++kept;
        }
        components_.resize(kept);
        componentFlags_.resize(kept);
    }
    // Finished entries are reset and kept for StartRoutine to reuse, sparing an allocation; a
    // running one is left alone.
    for (auto& r : routines_) {
        if (r == nullptr || !r->finished || r->running) continue;
        *r = RoutineEntry{};
        spareRoutines_.push_back(std::move(r));
    }
    std::erase_if(routines_, [](const auto& r) { return r == nullptr; });
}

void World::SendApplicationFocus(bool hasFocus) {
    // Components added by a callback are past n and aren't told. Entries are read afresh each
    // time, as a callback may destroy a later one.
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        if (Component* c = components_[i]; c != nullptr && c->isActiveAndEnabled()) c->OnApplicationFocus(hasFocus);
    }
}

void World::SendApplicationPause(bool paused) {
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        if (Component* c = components_[i]; c != nullptr && c->isActiveAndEnabled()) c->OnApplicationPause(paused);
    }
}

}  // namespace kestrix::engine
