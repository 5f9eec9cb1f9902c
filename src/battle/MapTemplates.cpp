/*
 * Turns the JSON documents of the Map folder into templates that build a battle map on demand.
 * Registration runs once per process: each document is parsed, its bounds and spawn points are
 * checked, and the result is stored in a builder under the document's path. Instantiating that
 * path later creates a tagged root with a MapInfo, two spawn children and, where described, a
 * backdrop. Templates must be registered before a battle looks up its map.
 */
#include "battle/MapTemplates.h"

#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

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

// These defaults are also the fallback values that the check below restores.
struct MapInfoRecord {
    float left = -600.0f;
    float right = 600.0f;
    float sky = 400.0f;
    float ground = 0.0f;
    engine::Vector3 p2SpawmPoint{80, 25, 0};
    engine::Vector3 p1SpawmPoint{-80, 25, 0};
};
KX_RECORD(MapInfoRecord, left, right, sky, ground, p2SpawmPoint, p1SpawmPoint)

constexpr const char* kMapTag = "MAP";

// Far beyond any authored map; keeps every bound and spawn finite.
constexpr float kMaxMapCoordinate = 100000.0f;

// One bad coordinate replaces the whole point, so a spawn never mixes authored and default values:
// {80, 200000, 0} becomes the fallback, not {80, 25, 0} pieced together.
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
        // Both edges are reset together because one default may not fit the other value: with left
        // 700 and right 650, restoring only right to 600 would still leave them reversed. Equal
        // edges land here too, such as 200000 and 300000 both clamped to 100000.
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
    // Kept as raw JSON, since the backdrop has its own parser.
    std::optional<nlohmann::json> backdrop;
};
KX_RECORD(MapDocument, name, tag, MapInfo, backdrop)

void KxCheckRecord(MapDocument& d, engine::RecordCheck& check) {
    // The fighters, the camera and the AI find the map by this tag.
    check.Require(d.tag == kMapTag, "tag", "= \"" + d.tag + "\" must be \"MAP\"");
    check.Require(!d.backdrop || d.backdrop->is_object(), "backdrop", "must be an object");
}

/// What a map template is built from.
struct MapTemplateData {
    std::string name;
    std::string tag;
    MapInfoRecord info;
    // Shared by every instance of the map.
    std::shared_ptr<const BackdropDescription> backdrop;
};

std::optional<MapTemplateData> ReadMap(const nlohmann::json& json, const std::string& path) {
    MapDocument doc;
    if (!engine::ParseRecord(json, doc, path)) return std::nullopt;
    // A missing block is only worth a warning; the map is still built with default bounds and
    // spawns.
    if (!json.contains("MapInfo")) engine::Log::Warning("%s: no MapInfo, using defaults", path.c_str());
    MapTemplateData out;
    out.info = doc.MapInfo.value_or(MapInfoRecord{});
    // Without a name the last path segment serves: "Map/Foo" gives "Foo". With no slash, rfind
    // returns npos, and adding 1 wraps to 0, which keeps the whole path.
    out.name = doc.name.value_or(path.substr(path.rfind('/') + 1));
    out.tag = doc.tag;
    if (doc.backdrop && doc.backdrop->is_object())
        out.backdrop = std::make_shared<const BackdropDescription>(ParseBackdrop(*doc.backdrop, path));
    return out;
}

// The point is local to the map root, so it moves with the map; the battle reads its world
// position.
engine::Transform* SpawnPoint(engine::GameObject* root, const char* name, engine::Vector3 local) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->transform()->SetParent(root->transform(), false);
    go->transform()->SetLocalPosition(local);
    return go->transform();
}

// A document that fails to load or parse leaves its path unregistered, and InitBattle then fails
// when it picks that map.
void RegisterMap(const std::string& path) {
    auto json = engine::Resources::LoadJson(path);
    if (!json) return;
    std::optional<MapTemplateData> read = ReadMap(*json, path);
    if (!read) return;
    // The builder owns the parsed data, so later instances need no file access.
    engine::Templates::Register(path, [map = std::move(*read)]() {
        engine::GameObject* root = engine::GameObject::Create(map.name);
        root->SetTag(map.tag);
        auto* info = root->AddComponent<MapInfo>();
        info->left = map.info.left;
        info->right = map.info.right;
        info->sky = map.info.sky;
        info->ground = map.info.ground;
        info->p1SpawmPoint = SpawnPoint(root, "P1SpawmPoint", map.info.p1SpawmPoint);
        info->p2SpawmPoint = SpawnPoint(root, "P2SpawmPoint", map.info.p2SpawmPoint);
        if (map.backdrop) BuildBackdrop(root, map.backdrop);
        return root;
    });
}

}  // namespace

// Uses the same reading as registration but discards the result, so nothing is registered.
bool CheckMapDocument(const nlohmann::json& doc, const std::string& path) { return ReadMap(doc, path).has_value(); }

void RegisterMapTemplates() {
    static std::once_flag once;
    // Concurrent callers wait here until the first has finished, so each returns with the
    // registration done.
    std::call_once(once, [] {
        for (const std::string& path : engine::Resources::ListDir("Map")) {
            // A template already registered under this path is kept.
            if (!engine::Templates::Has(path)) RegisterMap(path);
        }
    });
}

}  // namespace kestrix
