#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace kestrix::engine {

class Scene;
class World;

/// A node of a scene: name, tag, layer, active flag, a Transform, and the
/// components it owns. Objects are owned by the world; hold a Ref to keep one.
class GameObject : public Object {
public:
    ~GameObject() override;

    /// Creates an object in the current world's active scene (or the scene being built).
    static GameObject* Create(std::string name = "GameObject");
    /// First active object with that name in the loaded scenes.
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    [[nodiscard]] const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    [[nodiscard]] const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    [[nodiscard]] bool CompareTag(std::string_view t) const { return tag_ == t; }
    [[nodiscard]] int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer & 31; }

    [[nodiscard]] bool activeSelf() const { return activeSelf_; }
    [[nodiscard]] bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);

    [[nodiscard]] Transform* transform() { return &transform_; }
    [[nodiscard]] const Transform* transform() const { return &transform_; }
    [[nodiscard]] Scene* scene() const { return scene_; }
    [[nodiscard]] World* world() const { return worldRef_; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        Component* base = raw;
        base->callsUpdate_ = OverridesUpdate<T>();
        base->callsLateUpdate_ = OverridesLateUpdate<T>();
        base->typeKey_ = ComponentTypeKey<T>();
        Attach(std::move(owned));
        return raw;
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (auto* t = ComponentAs<T>(c.get()); t != nullptr && !c->IsDestroyPending()) return t;
        }
        return nullptr;
    }

    /// Searches this object and its descendants, depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (includeInactive || activeInHierarchy_) {
            if (T* t = GetComponent<T>()) return t;
        }
        for (Transform* child : transform_.children()) {
            if (T* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }

    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (includeInactive || activeInHierarchy_) {
            for (const auto& c : components_) {
                if (auto* t = ComponentAs<T>(c.get()); t != nullptr && !c->IsDestroyPending()) out.push_back(t);
            }
        }
        for (Transform* child : transform_.children()) {
            child->gameObject()->GetComponentsInChildren<T>(out, includeInactive);
        }
    }

    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t != nullptr; t = t->parent()) {
            if (T* c = t->gameObject()->GetComponent<T>()) return c;
        }
        return nullptr;
    }

    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class World;
    friend class Scene;
    friend class Transform;
    friend void DontDestroyOnLoad(GameObject*);
    explicit GameObject(World* world, std::string name);
    void Attach(std::unique_ptr<Component> component);
    void RefreshActiveInHierarchy(bool parentActive);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    Scene* scene_ = nullptr;
    World* worldRef_ = nullptr;
    size_t worldIndex_ = 0;  // position in the world's object list
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_ != nullptr ? gameObject_->GetComponent<T>() : nullptr;
}

/// Marks an object (and its children) or a component for destruction at the end of the frame.
void Destroy(Object* object);
/// Destroys an object after `delaySeconds` of game time.
void Destroy(Object* object, float delaySeconds);
/// Destroys at once; for tools and tests, never inside a frame's update.
void DestroyImmediate(Object* object);
/// Keeps a root object alive across scene loads.
void DontDestroyOnLoad(GameObject* object);

}  // namespace kestrix::engine
