#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace kestrix {

/// A weak reference to a scene node: reads null once the node's object is gone.
/// (Transforms live inside their objects, so the object is what is tracked.)
class NodeRef {
public:
    NodeRef() = default;
    NodeRef(std::nullptr_t) {}                                                            // NOLINT
    NodeRef(engine::Transform* t) : object_(t != nullptr ? t->gameObject() : nullptr) {}  // NOLINT
    NodeRef(engine::GameObject* go) : object_(go) {}                                      // NOLINT

    [[nodiscard]] engine::Transform* Get() const {
        engine::GameObject* go = object_.Get();
        return go != nullptr ? go->transform() : nullptr;
    }
    [[nodiscard]] engine::GameObject* gameObject() const { return object_.Get(); }
    engine::Transform* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator engine::Transform*() const { return Get(); }  // NOLINT

private:
    engine::Ref<engine::GameObject> object_;
};

}  // namespace kestrix
