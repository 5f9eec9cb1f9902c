#include "battle/MapTemplates.h"

#include <cmath>
#include <memory>
#include <optional>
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

// Far beyond any authored map; keeps every bound and spawn finite.
constexpr float kMaxMapCoordinate = 100000.0f;

void BoundPoint(engine::RecordCheck& check, const char* field, engine::Vector3& p, engine::Vector3 fallback) {
    const auto sane = [](float v) { return std::isfinite(v) && std::fabs(v) <= kMaxMapCoordinate; };
    if (sane(p.x) && sane(p.y) && sane(p.z)) return;
    check.Require(false, field, "must hold finite numbers within +-100000, default kept");
    p = fallback;
}

void KxCheckRecord(MapInfoRecord& m, engine::RecordCheck& check) {
    const MapInfoRecord defaults;
    check.Clamp("left", m.left, -kMaxMapCoordinate, kMaxMapCoordinate);
    check.Clamp("right", m.right, -kMaxMapCoordinate, kMaxMapCoordinate);
    check.Clamp("sky", m.sky, -kMaxMapCoordinate, kMaxMapCoordinate);
    check.Clamp("ground", m.ground, -kMaxMapCoordinate, kMaxMapCoordinate);
    // The mover clamps positions between the edges, which needs them in order.
    if (!(m.left < m.right)) {
        check.Require(false, "right", "must be right of 'left', both defaults kept");
        m.left = defaults.left;
        m.right = defaults.right;
    }
    if (!(m.ground < m.sky)) {
        check.Require(false, "sky", "must be above 'ground', both defaults kept");
        m.ground = defaults.ground;
        m.sky = defaults.sky;
    }
    BoundPoint(check, "p2SpawmPoint", m.p2SpawmPoint, defaults.p2SpawmPoint);
    BoundPoint(check, "p1SpawmPoint", m.p1SpawmPoint, defaults.p1SpawmPoint);
}

/// The top of a content/Map document; "backdrop" is read by ParseBackdrop.
struct MapDocument {
    std::optional<std::string> name;
    std::string tag = "MAP";
    std::optional<MapInfoRecord> MapInfo;
    std::optional<nlohmann::json> backdrop;
};
KX_RECORD(MapDocument, name, tag, MapInfo, backdrop)

engine::Transform* SpawnPoint(engine::GameObject* root, const char* name, engine::Vector3 local) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->transform()->SetParent(root->transform(), false);
    go->transform()->SetLocalPosition(local);
    return go->transform();
}

void RegisterMap(const std::string& path) {
    auto json = engine::Resources::LoadJson(path);
    if (!json) return;
    MapDocument doc;
    if (!engine::ParseRecord(*json, doc, path)) return;
    if (!json->contains("MapInfo")) engine::Log::Warning("%s: no MapInfo, using defaults", path.c_str());
    const MapInfoRecord info = doc.MapInfo.value_or(MapInfoRecord{});
    const std::string name = doc.name.value_or(path.substr(path.rfind('/') + 1));
    const std::string tag = doc.tag;
    // The backdrop description is shared by every instance of the map.
    std::shared_ptr<const BackdropDescription> backdrop;
    if (doc.backdrop && doc.backdrop->is_object())
        backdrop = std::make_shared<const BackdropDescription>(ParseBackdrop(*doc.backdrop, path));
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
