/*
 * Builds the object trees for the player's and the opponent's fighters and fits a built one to its
 * skeleton set. Registration stores two factories that share one builder; they differ in fighter
 * component, body layers and whether an AI is added. Sizes come from a body table loaded on first
 * use: the builder takes the row of the standard body, and ApplyFighterBody later overwrites those
 * boxes with the row of the set in use. It finds the parts by the child names given at build time,
 * so BODY and ATK_COLLIDER must match in both places.
 */
#include "fighters/FighterTemplates.h"

#include <mutex>
#include <string>
#include <vector>

#include "ai/AIControl.h"
#include "combat/CheckAtkCollider.h"
#include "combat/KiBlast.h"
#include "effects/FightStaging.h"
#include "effects/FighterEffectSpam.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Layers.h"
#include "engine/resources/Records.h"
#include "engine/resources/Resources.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonGhost.h"
#include "fighters/AudioHandle.h"
#include "fighters/FighterAnimator.h"
#include "fighters/FighterMoveController2D.h"
#include "fighters/NpcControl.h"
#include "fighters/PlayerControl.h"
#include "modes/GameConfig.h"

namespace kestrix {

namespace {

/// One row of "Config/FighterBodies".
struct FighterBody {
    int32_t skeleton_set_index = 0;
    std::string body;
    engine::Vector2 bodyBox{22, 50};
    engine::Vector2 colliderSize{22, 50};
    engine::Vector2 attackBox{28, 32};
    engine::Vector2 attackBoxOffset{19, 3};
    float height = 52.0f;
};
KX_RECORD(FighterBody, skeleton_set_index, body, bodyBox, colliderSize, attackBox, attackBoxOffset, height)

struct FighterBodies {
    std::vector<FighterBody> records;
};
KX_RECORD(FighterBodies, records)

// Boxes and heights in world units; a fighter is about 50 high.
constexpr float kMaxBodySize = 10000.0f;

// Clamps each axis on its own and gives the check the field name with its axis, such as
// "bodyBox.x". A width of -5 becomes 0 and one of 20000 becomes 10000.
void Size(engine::RecordCheck& check, const char* field, engine::Vector2& v) {
    const std::string name(field);
    check.Clamp((name + ".x").c_str(), v.x, 0.0f, kMaxBodySize);
    check.Clamp((name + ".y").c_str(), v.y, 0.0f, kMaxBodySize);
}

void KxCheckRecord(FighterBody& b, engine::RecordCheck& check) {
    check.Clamp("skeleton_set_index", b.skeleton_set_index, 0, 1 << 20);
    Size(check, "bodyBox", b.bodyBox);
    Size(check, "colliderSize", b.colliderSize);
    Size(check, "attackBox", b.attackBox);
    // An offset may be negative, unlike a size, so its range runs both ways from zero.
    check.Clamp("attackBoxOffset.x", b.attackBoxOffset.x, -kMaxBodySize, kMaxBodySize);
    check.Clamp("attackBoxOffset.y", b.attackBoxOffset.y, -kMaxBodySize, kMaxBodySize);
    check.Clamp("height", b.height, 0.0f, kMaxBodySize);
}

constexpr const char* kBodiesPath = "Config/FighterBodies";
constexpr const char* kEffectSetPath = "Effects/FighterEffectSet";
// A skeleton set index to look up, not a position in the table.
constexpr int kStandardBody = 1;

// The bodies table is read once per process and never changed afterwards.
const FighterBodies& Bodies() {
    // The static local is initialised by the first caller while concurrent callers wait. A failed
    // load is therefore logged once and not tried again.
    static const FighterBodies kBodies = [] {
        FighterBodies b;
        if (!engine::LoadRecord(kBodiesPath, b)) engine::Log::Error("Fighter templates: %s not loaded", kBodiesPath);
        return b;
    }();
    return kBodies;
}

// Linear search in which the first row wins if two share an index. The pointer leads into the
// static table, so it stays valid after the call; null means there is no such row.
const FighterBody* FindBody(int skeletonSetIndex) {
    for (const FighterBody& b : Bodies().records) {
        if (b.skeleton_set_index == skeletonSetIndex) return &b;
    }
    return nullptr;
}

engine::GameObject* Child(engine::GameObject* parent, const char* name, int layer) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->SetLayer(layer);
    go->transform()->SetParent(parent->transform(), false);
    return go;
}

template <class Fighter>
engine::GameObject* BuildFighter(const char* rootName, bool isPlayer) {
    int ownLayer = isPlayer ? engine::Layers::P1Body : engine::Layers::P2Body;
    int opLayer = isPlayer ? engine::Layers::P2Body : engine::Layers::P1Body;
    // One mask serves the fighter, its attack box and its mover, so all three aim at the same
    // side. For the player it holds the P2 body layer, for the opponent the P1 body layer.
    uint32_t opMask = engine::LayerMask(opLayer);
    // The struct's defaults stand in when the table has no standard row, so a fighter is still
    // built, with a 22 by 50 body box.
    FighterBody standard;
    if (const FighterBody* b = FindBody(kStandardBody)) standard = *b;

    engine::GameObject* root = engine::GameObject::Create(rootName);
    // The fighter component comes first so the boxes below find it when they wake.
    auto* fighter = root->AddComponent<Fighter>();
    fighter->opMask = opMask;

    // The body must be the root's first child (the effect spawner relies on it).
    engine::GameObject* body = Child(root, "BODY", ownLayer);
    body->AddComponent<engine::BoxCollider2D>(standard.bodyBox);
    body->AddComponent<HitboxArea>();

    engine::GameObject* sprite = Child(body, "SPRITE", ownLayer);
    auto* skeleton = sprite->AddComponent<engine::SkeletonAnimation>();
    skeleton->AddSkeletonSets();
    // The inverse of the configured sprite scale: a scale of 4 would give 0.25.
    skeleton->SetSkeletonScale(1.0f / GameConfig::RESKIN_CONFIG_SPRITE_SCALE);
    sprite->AddComponent<engine::SkeletonGhost>();

    Child(body, "SHADOW", ownLayer);

    engine::GameObject* atk = Child(body, "ATK_COLLIDER", engine::Layers::Default);
    atk->transform()->SetLocalPosition(standard.attackBoxOffset);
    atk->AddComponent<engine::BoxCollider2D>(standard.attackBox);
    atk->AddComponent<CheckAtkCollider>()->opMask = opMask;
    // The attack box starts switched off, so a newly built fighter has no active one until
    // something enables it.
    atk->SetActive(false);

    auto* mover = root->AddComponent<FighterMoveController2D>();
    mover->EnemyMask = opMask;
    mover->colliderSize = standard.colliderSize;
    root->AddComponent<FighterAnimator>();
    root->AddComponent<AudioHandle>();
    auto* fx = root->AddComponent<FighterEffectSpam>();
    if (!fx->LoadSet(kEffectSetPath)) engine::Log::Error("Fighter templates: %s not loaded", kEffectSetPath);
    root->AddComponent<FightStaging>();
    // NpcControl::InitFighter looks this component up on the root, so it has to be there before
    // the opponent is initialised.
    if (!isPlayer) root->AddComponent<AIControl>();
    return root;
}

}  // namespace

// Later calls find the flag set and do nothing, and concurrent ones wait for the first to finish.
// If registration throws, the flag stays unset and the next call runs it again.
void RegisterFighterTemplates() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterSkillTemplates();
        engine::Templates::Register(GameConfig::PLAYER_PREFAB_PATH,
                                    [] { return BuildFighter<PlayerControl>("PLAYER", true); });
        engine::Templates::Register(GameConfig::NPC_PREFAB_PATH, [] { return BuildFighter<NpcControl>("AI", false); });
    });
}

bool CheckFighterBodies() {
    // Loads into a local record, so the table the fighters use is left untouched.
    FighterBodies bodies;
    return engine::LoadRecord(kBodiesPath, bodies);
}

void ApplyFighterBody(engine::GameObject* fighter, int skeletonSetIndex) {
    // The row is looked up before anything is changed, so an unknown set cannot leave a fighter
    // half resized.
    const FighterBody* b = FindBody(skeletonSetIndex);
    if (b == nullptr) {
        engine::Log::Error("Fighter templates: no body for skeleton set %d in %s", skeletonSetIndex, kBodiesPath);
        return;
    }
    engine::Transform* body = fighter->transform()->Find("BODY");
    // Without a BODY the mover keeps its size too, since the body box and the edge box are meant
    // to change together.
    if (body == nullptr) return;
    if (auto* box = body->gameObject()->GetComponent<engine::BoxCollider2D>()) box->SetSize(b->bodyBox);
    if (auto* mover = fighter->GetComponent<FighterMoveController2D>()) mover->colliderSize = b->colliderSize;
    if (engine::Transform* atk = body->Find("ATK_COLLIDER")) {
        atk->SetLocalPosition(b->attackBoxOffset);
        if (auto* box = atk->gameObject()->GetComponent<engine::BoxCollider2D>()) box->SetSize(b->attackBox);
    }
}

}  // namespace kestrix
