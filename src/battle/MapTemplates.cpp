#include "battle/MapTemplates.h"

#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/Transform.h"
#include "engine/resources/MathRecords.h"
#include "engine/resources/Records.h"
#include "engine/resources/Resources.h"
#include "battle/Backdrop.h"
#include "battle/MapInfo.h"

namespace kestrix {

namespace {

struct MapInfoRecord {
    float left = -600.0f;
    float right = 600.0f;
    float sky = 400.0f;
    float ground = 0.0f;
    engine::Vector3 p2SpawmPoint{80, 25, 0};
    engine::Vector3 p1SpawmPoint{-80, 25, 0};
};
KX_RECORD(MapInfoRecord, left, right, sky, ground, p2SpawmPoint, p1SpawmPoint)

engine::Transform* SpawnPoint(engine::GameObject* root, const char* name, engine::Vector3 local) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->transform()->SetParent(root->transform(), false);
    go->transform()->SetLocalPosition(local);
    return go->transform();
}

void RegisterMap(const std::string& path) {
    auto json = engine::Resources::LoadJson(path);
    if (!json || !json->is_object()) return;
    MapInfoRecord info;
    if (auto it = json->find("MapInfo"); it != json->end()) {
        (void)engine::ParseRecord(*it, info, path + ".MapInfo");
    } else {
        engine::Log::Warning("%s: no MapInfo, using defaults", path.c_str());
    }
    std::string name = json->value("name", path.substr(path.rfind('/') + 1));
    std::string tag = json->value("tag", std::string("MAP"));
    // The backdrop description is shared by every instance of the map.
    std::shared_ptr<const BackdropDescription> backdrop;
    if (auto it = json->find("backdrop"); it != json->end() && it->is_object())
        backdrop = std::make_shared<const BackdropDescription>(ParseBackdrop(*it, path));
    engine::Templates::Register(path, [=]() {
        engine::GameObject* root = engine::GameObject::Create(name);
        root->SetTag(tag);
        auto* map = root->AddComponent<MapInfo>();
        map->left = info.left;
        map->right = info.right;
        map->sky = info.sky;
        map->ground = info.ground;
        map->p1SpawmPoint = SpawnPoint(root, "P1SpawmPoint", info.p1SpawmPoint);
        map->p2SpawmPoint = SpawnPoint(root, "P2SpawmPoint", info.p2SpawmPoint);
        if (backdrop) BuildBackdrop(root, backdrop);
        return root;
    });
}

}  // namespace

void RegisterMapTemplates() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const std::string& path : engine::Resources::ListDir("Map")) {
            if (!engine::Templates::Has(path)) RegisterMap(path);
        }
    });
}

}  // namespace kestrix
