#include "modes/GlobalData.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace kestrix {

namespace {
// The one name for which the first object wins: the interface's input must not change hands.
constexpr const char* kKeepFirst = "!EventSystem";
}  // namespace

engine::GameObject* GlobalData::Find(const std::string& name) {
    GlobalDataCache* registry = GlobalDataCache::I();
    if (registry == nullptr) return nullptr;
    auto it = registry->cache.find(name);
    return it != registry->cache.end() ? it->second.Get() : nullptr;
}

void GlobalData::Awake() {
    engine::GameObject* self = gameObject();
    // Only a root object can outlive its scene; a child goes with its parent.
    if (self->transform()->parent() == nullptr) engine::DontDestroyOnLoad(self);
    GlobalDataCache* registry = GlobalDataCache::I();
    if (registry == nullptr) return;
    const std::string& name = self->name();
    engine::GameObject* old = Find(name);
    if (old != nullptr && old != self && !old->IsDestroyPending()) {
        if (name == kKeepFirst) {
            // Off at once and gone at the end of the frame: destroying an object inside its own
            // component's creation would pull it out from under the caller.
            self->SetActive(false);
            ownerWorld()->Destroy(self);
            return;
        }
        if (GlobalData* previous = old->GetComponent<GlobalData>()) previous->registeredAs_.clear();
        ownerWorld()->DestroyImmediate(old);
    }
    registry->cache[name] = self;
    registeredAs_ = name;
}

void GlobalData::OnDestroy() {
    if (registeredAs_.empty()) return;
    GlobalDataCache* registry = GlobalDataCache::I();
    if (registry == nullptr) return;
    auto it = registry->cache.find(registeredAs_);
    if (it != registry->cache.end() && it->second.Get() == gameObject()) registry->cache.erase(it);
}

}  // namespace kestrix
