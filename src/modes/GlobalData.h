#pragma once

#include <map>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Singleton.h"

namespace kestrix::engine {
class GameObject;
}

namespace kestrix {

/// Keeps its object through scene loads and makes it the one of its name: when an object of that
/// name is registered already, the older one goes, except for "!EventSystem", where the newcomer
/// goes and the first one stays. The registry is the world's, so worlds never share objects.
class GlobalData : public engine::Component {
public:
    /// The registered object of `name` (null when none or gone).
    [[nodiscard]] static engine::GameObject* Find(const std::string& name);

    void Awake() override;
    void OnDestroy() override;

private:
    std::string registeredAs_;
};

/// The world's registry of GlobalData objects by name.
class GlobalDataCache : public engine::Singleton<GlobalDataCache> {
public:
    std::map<std::string, engine::Ref<engine::GameObject>> cache;
};

}  // namespace kestrix
