/*
 * Creates, finds, activates and destroys objects, mostly by handing the work to the current world,
 * which owns them. An active change starts in SetActive and runs down the hierarchy through
 * RefreshActiveInHierarchy, which delivers OnEnable and OnDisable to the components on the way.
 * Attach brings a new component into the same scheme. The static functions depend on a current
 * world and return null, an empty list or nothing done without one.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace kestrix::engine {

Object::~Object() = default;

Object* ResolveHandle(Handle h) {
    World* w = World::Current();
    return w != nullptr ? w->Resolve(h) : nullptr;
}

GameObject::GameObject(World* world, std::string name) : name_(std::move(name)), transform_(this), worldRef_(world) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name) {
    World* w = World::Current();
    if (w == nullptr) {
        Log::Error("GameObject::Create('%s') with no current world", name.c_str());
        return nullptr;
    }
    return w->CreateGameObject(std::move(name));
}

namespace {
bool InLoadedScene(const GameObject& go) { return go.scene() != nullptr && go.scene()->isLoaded(); }
}  // namespace

GameObject* GameObject::Find(std::string_view name) {
    World* w = World::Current();
    if (w == nullptr) return nullptr;
    for (const auto& go : w->objects()) {
        // Empty slots in the world's list are skipped. With duplicate names the entry nearest the
        // front of the list wins.
        if (go && !go->IsDestroyPending() && go->activeInHierarchy() && go->name() == name && InLoadedScene(*go))
            return go.get();
    }
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    World* w = World::Current();
    if (w == nullptr) return nullptr;
    for (const auto& go : w->objects()) {
        if (go && !go->IsDestroyPending() && go->activeInHierarchy() && go->tag() == tag && InLoadedScene(*go))
            return go.get();
    }
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    World* w = World::Current();
    if (w == nullptr) return out;
    for (const auto& go : w->objects()) {
        if (go && !go->IsDestroyPending() && go->activeInHierarchy() && go->tag() == tag && InLoadedScene(*go))
            out.push_back(go.get());
    }
    return out;
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    Transform* p = transform_.parent();
    // An object without a parent counts as having an active one. Under an inactive parent,
    // SetActive(true) sets activeSelf_ but the effective state stays false, so no hook runs until
    // the parent is activated.
    RefreshActiveInHierarchy(p == nullptr || p->gameObject()->activeInHierarchy());
}

// Compares the effective state with the stored one and notifies components when it changed. The
// children are visited either way, and each makes its own comparison, so an unchanged branch gets
// no hooks.
void GameObject::RefreshActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_;
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        // Index loop: a callback may add components to this object.
        for (size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            if (c->IsDestroyPending()) continue;
            if (now) worldRef_->MarkComponentLive(c);
            if (now && c->enabled_ && !c->enableNotified_) {
                // Set before the call: if OnEnable disables its own component, SetEnabled finds
                // the flag set and delivers the matching OnDisable.
                c->enableNotified_ = true;
                c->OnEnable();
            } else if (!now && c->enableNotified_) {
                c->enableNotified_ = false;
                // Routines end before OnDisable runs, and StartCoroutine refuses new ones from
                // that hook because the object is already inactive.
                worldRef_->StopRoutinesOf(c);
                c->OnDisable();
            }
        }
    }
    // Index loop without a copy (this runs on every pool spawn): a callback that
    // re-parents a child shortens the list, which the bound check tolerates.
    const auto& kids = transform_.children();
    for (size_t i = 0; i < kids.size(); ++i) kids[i]->gameObject()->RefreshActiveInHierarchy(activeInHierarchy_);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->gameObject_ = this;
    // Stored and registered before any hook runs, so OnAttached and Awake can already find the
    // component through GetComponent and reach the world.
    components_.push_back(std::move(component));
    worldRef_->RegisterComponent(c);
    c->OnAttached();
    c->Awake();
    // Awake runs even on an inactive object, but OnEnable does not. The state is read after Awake
    // because that hook may disable or destroy the component, or have had OnEnable delivered
    // already by switching it off and on.
    if (activeInHierarchy_ && c->enabled_ && !c->enableNotified_ && !c->IsDestroyPending()) {
        c->enableNotified_ = true;
        c->OnEnable();
    }
}

void Destroy(Object* object) {
    if (object == nullptr) return;
    if (World* w = World::Current()) w->Destroy(object, 0.0f);
}

void Destroy(Object* object, float delaySeconds) {
    if (object == nullptr) return;
    if (World* w = World::Current()) w->Destroy(object, delaySeconds);
}

void DestroyImmediate(Object* object) {
    if (object == nullptr) return;
    if (World* w = World::Current()) w->DestroyImmediate(object);
}

void DontDestroyOnLoad(GameObject* object) {
    if (object == nullptr) return;
    World* w = World::Current();
    if (w == nullptr) return;
    Transform* root = object->transform()->root();
    if (root != object->transform()) {
        Log::Warning("DontDestroyOnLoad only works for root objects ('%s')", object->name().c_str());
        return;
    }
    // Walks the whole subtree with an explicit stack, since each object stores its own scene
    // pointer and moving the root alone would leave its descendants in the old scene.
    std::vector<Transform*> stack{root};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        t->gameObject()->scene_ = w->scenes().PersistentScene();
        for (Transform* c : t->children()) stack.push_back(c);
    }
}

}  // namespace kestrix::engine
