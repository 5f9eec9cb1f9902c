/*
 * Hands out instances of named templates and reuses those given back before building new ones.
 * prefabs_ holds a PrefabPool per template, byPath_ maps a path to its index there, and instances_
 * records whether an object is out and in which life. Spawn takes or makes an object, places and
 * activates it, then tells its listeners; Despawn goes the other way, and Update does so for
 * timers that have come due. Objects can be destroyed from outside, so they are kept as handles
 * and resolved at use. When the root dies, the tables are dropped and the pool starts over.
 */
#include "engine/pool/SpawnPool.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/pool/IPoolable.h"

namespace kestrix::engine {
namespace {
// Same slack as the routine waits: 1/30 s steps summed in doubles.
constexpr double kTimeEpsilon = 1e-6;

// Null means the object no longer exists. FindInstance accepts null, so a lookup that follows
// needs no check of its own.
GameObject* Alive(Handle h) {
    Object* o = ResolveHandle(h);
    // Handles here only ever name GameObjects.
    return static_cast<GameObject*>(o);
}
}  // namespace

SpawnPool::SpawnPool(std::string name, GameObject* root) : name_(std::move(name)) {
    if (root == nullptr) {
        root = GameObject::Create(name_ + "Pool");
    }
    root_ = root;
    // Starting sizes, not limits.
    timed_.reserve(64);
    due_.reserve(64);
    listeners_.reserve(32);
    instances_.reserve(64);
}

SpawnPool::~SpawnPool() = default;

bool SpawnPool::RootAlive() const { return root_.Get() != nullptr; }

GameObject* SpawnPool::root() {
    // Has to come before RootTransform: once a new root exists, RootAlive is true again and the
    // records of the old one would never be dropped.
    ResetIfRootGone();
    RootTransform();
    return root_.Get();
}

// Forgets the records but destroys nothing; an object handed out before this is refused by Despawn
// as not from this pool.
void SpawnPool::Adopt(GameObject* root) {
    Reset();
    root_ = root;
}

Transform* SpawnPool::RootTransform() {
    GameObject* r = root_.Get();
    if (r == nullptr) {
        r = GameObject::Create(name_ + "Pool");
        root_ = r;
    }
    return r->transform();
}

void SpawnPool::ResetIfRootGone() {
    // Instances and timers exist only for registered templates, so without any there is nothing to
    // drop.
    if (!RootAlive() && !prefabs_.empty()) Reset();
}

// These go together, because byPath_ and the instance records hold indexes into prefabs_.
void SpawnPool::Reset() {
    prefabs_.clear();
    byPath_.clear();
    instances_.clear();
    timed_.clear();
}

// ---- templates ------------------------------------------------------------------

PrefabPool* SpawnPool::FindPool(std::string_view path) {
    auto it = byPath_.find(path);
    return it != byPath_.end() ? prefabs_[it->second].get() : nullptr;
}

const PrefabPool* SpawnPool::FindPrefabPool(std::string_view path) const {
    auto it = byPath_.find(path);
    return it != byPath_.end() ? prefabs_[it->second].get() : nullptr;
}

bool SpawnPool::HasPrefabPool(std::string_view path) const { return FindPrefabPool(path) != nullptr; }

// Expects a path that is not registered yet; both callers look it up first. Indexes stay valid
// because prefabs_ only grows until Reset empties it.
PrefabPool* SpawnPool::Register(std::string_view path, int preloadAmount) {
    if (!Templates::Has(path)) {
        Log::Error("Pool %s: no template \"%.*s\"", name_.c_str(), static_cast<int>(path.size()), path.data());
        return nullptr;
    }
    const auto id = static_cast<uint32_t>(prefabs_.size());
    prefabs_.push_back(std::make_unique<PrefabPool>(std::string(path), std::max(0, preloadAmount)));
    byPath_.emplace(std::string(path), id);
    PrefabPool* pool = prefabs_.back().get();
    pool->id_ = id;
    pool->all_.reserve(static_cast<size_t>(std::max(1, preloadAmount)));
    pool->free_.reserve(static_cast<size_t>(std::max(1, preloadAmount)));
    for (int i = 0; i < preloadAmount; ++i) {
        GameObject* go = MakeInstance(id);
        // The template stays registered with the instances made so far.
        if (go == nullptr) break;
        pool->free_.push_back(go->GetHandle());
    }
    return pool;
}

bool SpawnPool::AddPrefabPool(std::string_view path, int preloadAmount) {
    ResetIfRootGone();
    if (FindPool(path) != nullptr) return true;
    return Register(path, preloadAmount) != nullptr;
}

// Counts instances in use as well as waiting ones: with a minimum of 10 and 4 alive, 3 of them
// spawned, it makes 6.
void SpawnPool::Prewarm(int minimum) {
    ResetIfRootGone();
    for (uint32_t id = 0; id < prefabs_.size(); ++id) {
        PrefabPool& pool = *prefabs_[id];
        int live = static_cast<int>(
            std::count_if(pool.all_.begin(), pool.all_.end(), [](Handle h) { return Alive(h) != nullptr; }));
        std::vector<Handle> made;
        for (; live < minimum; ++live) {
            GameObject* go = MakeInstance(id);
            if (go == nullptr) break;
            made.push_back(go->GetHandle());
        }
        // Behind the waiting ones: the instances already in use are handed out first.
        pool.free_.insert(pool.free_.begin(), made.begin(), made.end());
    }
}

// Gives back an inactive object under the root, recorded but not in free_. The caller decides:
// Spawn hands it out, Register and Prewarm add it to the free list.
GameObject* SpawnPool::MakeInstance(uint32_t prefab) {
    PrefabPool& pool = *prefabs_[prefab];
    GameObject* go = Instantiate(pool.path_);
    if (go == nullptr) return nullptr;  // Instantiate logged it
    // all_ is never empty again after the first push below, so only the first instance sets the
    // scale.
    if (pool.all_.empty()) pool.templateScale_ = go->transform()->localScale();
    go->SetActive(false);
    go->transform()->SetParent(RootTransform(), false);
    // Dead handles are dropped whenever an instance is made, so all_ does not pile them up.
    std::erase_if(pool.all_, [](Handle h) { return Alive(h) == nullptr; });
    pool.all_.push_back(go->GetHandle());
    // Room for every instance to come back without the free list growing mid-battle.
    pool.free_.reserve(pool.all_.size());
    instances_[go->GetInstanceID()] = Instance{go->GetHandle(), prefab, 0, false};
    return go;
}

// ---- spawning ---------------------------------------------------------------------

GameObject* SpawnPool::TakeWaiting(PrefabPool& pool) {
    while (!pool.free_.empty()) {
        // The most recently returned instance goes out first. A handle is popped even if it proves
        // unusable, which clears dead ones on the way.
        const Handle h = pool.free_.back();
        pool.free_.pop_back();
        GameObject* go = Alive(h);
        // Destroyed by others, or on its way out this frame: skip it.
        if (go != nullptr && !go->IsDestroyPending()) return go;
    }
    return nullptr;
}

GameObject* SpawnPool::Spawn(std::string_view path, Vector3 position, float eulerZ, Transform* parent) {
    ResetIfRootGone();
    PrefabPool* pool = FindPool(path);
    // An unknown path is registered without preloading, and its first instance is made just below.
    if (pool == nullptr) pool = Register(path, 0);
    if (pool == nullptr) return nullptr;
    GameObject* go = TakeWaiting(*pool);
    if (go == nullptr) {
        go = MakeInstance(pool->id_);
        if (go == nullptr) return nullptr;
    }
    Instance* rec = FindInstance(go);
    if (rec == nullptr) return nullptr;  // cannot happen: every instance made here is recorded
    // Recorded before the callbacks run, so an OnSpawned that gives the object straight back is
    // not refused.
    rec->spawned = true;
    // Tells one use of the object from the next. A timer set in life 3 no longer matches after a
    // return and a new spawn, which is life 4.
    ++rec->life;

    Transform* t = go->transform();
    Transform* wanted = parent != nullptr ? parent : RootTransform();
    if (t->parent() != wanted) t->SetParent(wanted, false);
    // Placed before it is activated, so nothing that starts on activation sees the position of the
    // previous use.
    t->SetPosition(position);
    t->SetEulerZ(eulerZ);
    go->SetActive(true);
    Notify(go, true);
    return go;
}

// ---- giving back --------------------------------------------------------------------

const SpawnPool::Instance* SpawnPool::FindInstance(const GameObject* go) const {
    if (go == nullptr) return nullptr;
    auto it = instances_.find(go->GetInstanceID());
    // The handle is compared too, since a record can outlive its object and the ID alone would not
    // tell a newer object from the old one.
    if (it == instances_.end() || it->second.handle != go->GetHandle()) return nullptr;
    return &it->second;
}

SpawnPool::Instance* SpawnPool::FindInstance(const GameObject* go) {
    return const_cast<Instance*>(std::as_const(*this).FindInstance(go));
}

SpawnPool::Instance* SpawnPool::CheckGiveBack(GameObject* go, const char* what) {
    ResetIfRootGone();
    if (go == nullptr) {
        Log::Warning("Pool %s: %s of no object refused", name_.c_str(), what);
        return nullptr;
    }
    Instance* rec = FindInstance(go);
    if (rec == nullptr) {
        Log::Warning("Pool %s: %s of \"%s\" refused: not from this pool", name_.c_str(), what, go->name().c_str());
        return nullptr;
    }
    // Without this an object given back twice would sit in free_ twice and be handed to two
    // callers at once.
    if (!rec->spawned) {
        Log::Warning("Pool %s: %s of \"%s\" refused: back in the pool already", name_.c_str(), what,
                     go->name().c_str());
        return nullptr;
    }
    return rec;
}

bool SpawnPool::Despawn(GameObject* instance) {
    Instance* rec = CheckGiveBack(instance, "Despawn");
    if (rec == nullptr) return false;
    // Cleared before the callbacks, so a Despawn of the same object from its own OnDespawned is
    // refused instead of recursing.
    rec->spawned = false;
    const uint32_t prefab = rec->prefab;
    const Handle handle = rec->handle;
    // OnDespawned may spawn from this pool (a blast leaves its hit effect), so
    // no reference into the tables is held across it.
    Notify(instance, false);
    // Follows Notify, which is to reach the components while they are still active.
    instance->SetActive(false);
    Transform* rootTransform = RootTransform();
    if (instance->transform()->parent() != rootTransform) instance->transform()->SetParent(rootTransform, false);
    // Comes last, so a Spawn made inside OnDespawned cannot pick this same instance. The index is
    // checked because a callback may have led to a Reset.
    if (prefab < prefabs_.size()) prefabs_[prefab]->free_.push_back(handle);
    return true;
}

bool SpawnPool::Despawn(GameObject* instance, float delaySeconds) {
    if (delaySeconds <= 0.0f) return Despawn(instance);
    Instance* rec = CheckGiveBack(instance, "Despawn");
    if (rec == nullptr) return false;
    // Nothing stops several timers for one life: the earliest gives the object back and the others
    // are then stale.
    timed_.push_back({rec->handle, rec->life, Time::timeAsDouble() + delaySeconds});
    return true;
}

void SpawnPool::DespawnAll() {
    ResetIfRootGone();
    // Collected first: OnDespawned may add instances.
    std::vector<Handle> out;
    for (const auto& [index, rec] : instances_) {
        if (rec.spawned) out.push_back(rec.handle);
    }
    for (Handle h : out) {
        GameObject* go = Alive(h);
        const Instance* rec = FindInstance(go);
        // Looked up again because an earlier callback may have destroyed this object or given it
        // back.
        if (rec != nullptr && rec->spawned) Despawn(go);
    }
}

void SpawnPool::Update(double now) {
    if (timed_.empty()) return;
    if (!RootAlive()) {
        ResetIfRootGone();
        timed_.clear();
        return;
    }
    // Due ones move out in order first: their OnDespawned may schedule more.
    due_.clear();
    // Timers to keep close up in place and in order. With now at 3 and timers due at 1, 5 and 2,
    // due_ receives 1 and 2 while timed_ shrinks to 5.
    size_t keep = 0;
    for (size_t i = 0; i < timed_.size(); ++i) {
        // If the summed steps leave now at 0.9999999, a timer due at 1.0 still fires in this frame
        // and not in the next.
        if (now + kTimeEpsilon >= timed_[i].at) {
            due_.push_back(timed_[i]);
        } else {
            timed_[keep++] = timed_[i];
        }
    }
    timed_.resize(keep);
    // Timers that callbacks add go into timed_ and wait for the next Update.
    for (size_t i = 0; i < due_.size(); ++i) {
        const TimedDespawn d = due_[i];
        GameObject* go = Alive(d.handle);
        const Instance* rec = FindInstance(go);
        // Given back early (and maybe handed out again since): this timer is stale.
        if (rec == nullptr || !rec->spawned || rec->life != d.life) continue;
        Despawn(go);
    }
    due_.clear();
}

// ---- queries ----------------------------------------------------------------------

bool SpawnPool::IsSpawned(const GameObject* instance) const {
    // A const query cannot reset the tables, so it treats the records of a dead root as absent.
    if (!RootAlive()) return false;
    const Instance* rec = FindInstance(instance);
    return rec != nullptr && rec->spawned;
}

int SpawnPool::CountSpawned(std::string_view path) const {
    const PrefabPool* pool = RootAlive() ? FindPrefabPool(path) : nullptr;
    if (pool == nullptr) return 0;
    int n = 0;
    for (Handle h : pool->all_) {
        const GameObject* go = Alive(h);
        const Instance* rec = FindInstance(go);
        if (rec != nullptr && rec->spawned) ++n;
    }
    return n;
}

int SpawnPool::CountTotal(std::string_view path) const {
    const PrefabPool* pool = RootAlive() ? FindPrefabPool(path) : nullptr;
    if (pool == nullptr) return 0;
    // Waiting and spawned instances both count; handles of destroyed ones do not.
    return static_cast<int>(
        std::count_if(pool->all_.begin(), pool->all_.end(), [](Handle h) { return Alive(h) != nullptr; }));
}

// ---- notifications --------------------------------------------------------------------

void SpawnPool::Notify(GameObject* go, bool spawned) {
    // Listeners of this call sit above `start`; a nested Spawn/Despawn from a
    // callback stacks its own above ours and trims them again.
    const size_t start = listeners_.size();
    go->GetComponentsInChildren<IPoolable>(listeners_);
    const size_t end = listeners_.size();
    for (size_t i = start; i < end; ++i) {
        // Fetched by index each time, since a nested call may grow listeners_ and move its
        // storage.
        IPoolable* p = listeners_[i];
        if (spawned) {
            p->OnSpawned(*this);
        } else {
            p->OnDespawned(*this);
        }
    }
    listeners_.resize(start);
}

}  // namespace kestrix::engine
