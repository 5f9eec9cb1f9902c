/*
 * Builds named box objects for physics tests and turns hits back into names, so that tests can
 * compare readable strings.
 */
#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Layers.h"
#include "engine/physics/RaycastHit2D.h"

namespace kestrix::test {

/// An object at `pos` carrying a box collider.
inline engine::GameObject* MakeBox(const std::string& name, engine::Vector2 pos, engine::Vector2 size,
                                   int layer = engine::Layers::Default, float degrees = 0.0f,
                                   engine::Vector2 offset = {}) {
    engine::GameObject* go = engine::GameObject::Create(name);
    // Layer and pose come before the collider, which therefore starts out with both in place.
    go->SetLayer(layer);
    go->transform()->SetPosition(pos);
    go->transform()->SetLocalEulerZ(degrees);
    go->AddComponent<engine::BoxCollider2D>(size, offset);
    return go;
}

inline std::string NameOf(const engine::RaycastHit2D& hit) {
    // A hit without an object gets a placeholder, so a failed lookup shows as a mismatch.
    return hit.gameObject != nullptr ? hit.gameObject->name() : std::string("<none>");
}

}  // namespace kestrix::test
