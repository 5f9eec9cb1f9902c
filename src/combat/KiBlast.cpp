/*
 * Flies projectiles, resolves what they strike and registers the templates they are made from.
 * StartSkill copies the owner's hit data, Update casts a ray over the coming step before moving,
 * and CheckHit passes that copy to the victim and returns the blast to its pool. OnDespawned then
 * shows the impact effect. CounterKi replaces the start and the hit rules.
 */
#include "combat/KiBlast.h"

#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "combat/CheckAtkCollider.h"
#include "combat/SpecialSkills.h"
#include "effects/EffectComponents.h"
#include "effects/EffectRenderer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Physics2D.h"
#include "engine/pool/SpawnPool.h"
#include "engine/resources/Records.h"
#include "engine/resources/Resources.h"
#include "engine/tween/Tween.h"
#include "fighters/BaseCharacter.h"

namespace kestrix {

using engine::Vector2;

void KiBlast::TakeHitData(HitDataIndexName index) {
    const BaseCharacter* o = owner.Get();
    const HitData* h = o != nullptr ? o->GetHitData(index) : nullptr;
    // hitData keeps its old contents when the lookup fails, so this flag has to be tested before
    // hitData is read.
    hasHitData = h != nullptr;
    if (h != nullptr) hitData = *h;  // a copy: the owner may be gone before the blast lands
}

void KiBlast::StartSkill(BaseCharacter* skillOwner) {
    BaseSkill::StartSkill(skillOwner);
    // Cleared on each start, so a caller that wants the S3 rules must set it after StartSkill.
    IsS3Skill = false;
    TakeHitData(HitDataIndexName::NORMAL_MOVE);
    // A reused object may still carry the scale of its last flight, so it is reset before the
    // tween starts.
    transform()->SetLocalScale({1, 1, 1});
    if (autoScale > 0.0f) (void)engine::Tween::Scale(transform(), autoScale, lifeTime).SetDelay(AutoScaleDelayTime);
    if (skillOwner != nullptr) {
        if (auto* look = gameObject()->GetComponent<EffectLook>()) look->color = skillOwner->KiColor();
    }
}

// Call it after StartSkill, which sets the owner to look in and would otherwise replace the choice
// with NORMAL_MOVE.
void KiBlast::SetHitData(HitDataIndexName hit, float /*multi*/) { TakeHitData(hit); }

void KiBlast::GetDestroy() { ReturnToPool(); }

void KiBlast::ReturnToPool() {
    // An inactive blast counts as already returned, which makes a second call harmless, for
    // example when another blast has just destroyed this one.
    if (!gameObject()->activeSelf()) return;
    // A blast without a pool, or one its pool does not take back, is destroyed instead.
    if (pool_ != nullptr && pool_->Despawn(gameObject())) return;
    engine::Destroy(gameObject());
}

// The despawn is booked at spawn time, so a blast that strikes nothing still goes back after
// lifeTime. isCollider is cleared because the object may have struck something in an earlier
// flight.
void KiBlast::OnSpawned(engine::SpawnPool& pool) {
    pool_ = &pool;
    isCollider = false;
    (void)pool.Despawn(gameObject(), lifeTime);
}

void KiBlast::OnDespawned(engine::SpawnPool& pool) {
    // A blast that runs out of time without striking anything shows no impact.
    if (isCollider && hasHitData && !hitData.hitFx.empty()) {
        engine::GameObject* fx = pool.Spawn(hitData.hitFx, transform()->position(), 0.0f);
        // The impact takes the blast's colour (drawing only).
        const EffectLook* mine = GetComponent<EffectLook>();
        if (EffectLook* look = fx != nullptr ? fx->GetComponent<EffectLook>() : nullptr;
            look != nullptr && mine != nullptr)
            look->color = mine->color;
    }
}

void KiBlast::Update() {
    if (!_mTrans) _mTrans = transform();
    Vector2 move = transform()->right() * (moveSpeed * engine::Time::deltaTime());
    // The ray covers exactly the step about to be made: speed 500 and dt 0.02 give a ray of 10, so
    // a thin target is not jumped over. Once the owner is gone the blast flies on without hit
    // tests.
    if (owner) CheckHit(move);
    transform()->SetPosition(transform()->position() + engine::Vector3(move));
}

BaseCharacter* KiBlast::VictimOf(engine::GameObject* struck) {
    if (struck == nullptr) return nullptr;
    auto* area = struck->GetComponent<HitboxArea>();
    return area != nullptr ? area->parent.Get() : nullptr;
}

void KiBlast::CheckHit(Vector2 move) {
    float len = move.Magnitude();
    if (len <= 0.0f) return;  // a zero-length ray is refused by the physics library
    engine::Vector3 pos = transform()->position();
    engine::RaycastHit2D hit = engine::Physics2D::Raycast(pos.XY(), move / len, len, targetMask);
    if (!hit) return;
    isCollider = true;
    if (hit.gameObject->CompareTag("KI_BLAST")) {
        auto* other = hit.gameObject->GetComponent<BaseSkill>();
        // Blasts of the same owner pass through each other.
        if (other == nullptr || other->GetOwner() == GetOwner()) return;
        // An ordinary blast cannot remove a super one and flies on. In the other cases the struck
        // blast goes here and this one goes below.
        if (other->IsSuperSkill && !IsSuperSkill) return;
        other->GetDestroy();
    } else if (BaseCharacter* victim = VictimOf(hit.gameObject)) {
        if (IsS3Skill) {
            BaseCharacter* counterOwner = victim->_oppenent.Get();
            // S3 hits are counted on the victim's opponent and take effect while the counter is 0
            // or 1. From 2 on, a blast only raises the counter. Without an opponent there is no
            // count, and the hit goes through.
            if (counterOwner == nullptr || counterOwner->S3UltimateHitCounter <= 1) {
                if (hasHitData) victim->OnGetHit(hitData, pos);
            }
            if (counterOwner != nullptr) ++counterOwner->S3UltimateHitCounter;
        } else if (hasHitData) {
            victim->OnGetHit(hitData, pos);
        }
    }
    ReturnToPool();
}

// Calls the BaseSkill start directly, skipping KiBlast's, so no scale tween is started for a
// counter shot.
void CounterKi::StartSkill(BaseCharacter* skillOwner) {
    BaseSkill::StartSkill(skillOwner);
    TakeHitData(HitDataIndexName::COUNTER_ATK);
    if (skillOwner != nullptr) {
        if (auto* look = gameObject()->GetComponent<EffectLook>()) look->color = skillOwner->KiColor();
    }
}

void CounterKi::CheckHit(Vector2 move) {
    float len = move.Magnitude();
    if (len <= 0.0f) return;
    engine::Vector3 pos = transform()->position();
    engine::RaycastHit2D hit = engine::Physics2D::Raycast(pos.XY(), move / len, len, targetMask);
    if (!hit) return;
    isCollider = true;
    if (hit.gameObject->CompareTag("KI_BLAST")) {
        // No check of owner or super skill here: whatever blast it meets is told to go, and the
        // counter shot is spent too.
        if (auto* other = hit.gameObject->GetComponent<BaseSkill>()) other->GetDestroy();
    } else if (BaseCharacter* victim = VictimOf(hit.gameObject)) {
        if (hasHitData) victim->OnGetHit(hitData, pos);
    }
    ReturnToPool();
}

// ---- templates ----

namespace {

// A missing key and a value of the wrong type both give the fallback.
float Number(const nlohmann::json& j, const char* key, float fallback) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<float>() : fallback;
}

Vector2 Vec(const nlohmann::json& j, const char* key, Vector2 fallback) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_object()) return fallback;
    // Each axis falls back on its own: only x = 30 over a default of (10, 10) gives (30, 10).
    return {Number(*it, "x", fallback.x), Number(*it, "y", fallback.y)};
}

// One document's settings, with defaults for what it leaves out. The factory keeps a copy, so the
// JSON is not needed after registration.
struct SkillTemplate {
    std::string name;
    bool counter = false;
    bool isSuperSkill = false;
    float moveSpeed = 500.0f;
    float lifeTime = 5.0f;
    float autoScale = 0.0f;
    float autoScaleDelay = 0.5f;
    bool hasCollider = false;
    Vector2 size{10, 10};
    Vector2 offset{0, 0};
    std::string tag;
    // Not owned: it must stay valid as long as the template can be instantiated.
    const EffectDesign* design = nullptr;
};

void RegisterOne(const std::string& path, const nlohmann::json& json) {
    SkillTemplate t;
    // "Effects/Foo" becomes "Foo". Without a slash, npos + 1 wraps to 0 and the whole path is
    // kept.
    t.name = path.substr(path.rfind('/') + 1);
    t.counter = engine::JsonOr(json, "component", std::string()) == "CounterKi";
    t.isSuperSkill = engine::JsonOr(json, "isSuperSkill", false);
    if (auto s = json.find("settings"); s != json.end() && s->is_object()) {
        t.moveSpeed = Number(*s, "moveSpeed", t.moveSpeed);
        t.lifeTime = Number(*s, "lifeTime", t.lifeTime);
        t.autoScale = Number(*s, "autoScale", t.autoScale);
        t.autoScaleDelay = Number(*s, "AutoScaleDelayTime", t.autoScaleDelay);
    }
    if (auto c = json.find("collider"); c != json.end() && c->is_object()) {
        t.hasCollider = true;
        t.size = Vec(*c, "size", t.size);
        t.offset = Vec(*c, "offset", t.offset);
        t.tag = engine::JsonOr(*c, "tag", std::string());
    }
    t.design = FindEffectDesign(path);
    engine::Templates::Register(path, [t]() {
        engine::GameObject* go = engine::GameObject::Create(t.name);
        go->SetLayer(engine::Layers::Skill);
        go->SetTag(t.tag);
        go->AddComponent<EffectLook>();
        go->AddComponent<EffectRenderer>()->SetDesign(t.design);
        if (t.hasCollider) go->AddComponent<engine::BoxCollider2D>(t.size, t.offset)->SetIsTrigger(true);
        // The cast gives both branches of the conditional the same pointer type.
        KiBlast* skill = t.counter ? static_cast<KiBlast*>(go->AddComponent<CounterKi>()) : go->AddComponent<KiBlast>();
        skill->IsSuperSkill = t.isSuperSkill;
        skill->moveSpeed = t.moveSpeed;
        skill->lifeTime = t.lifeTime;
        skill->autoScale = t.autoScale;
        skill->AutoScaleDelayTime = t.autoScaleDelay;
        return go;
    });
}

}  // namespace

void RegisterSkillTemplates() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const std::string& path : engine::Resources::ListDir("Effects")) {
            // A template already registered under this path is kept.
            if (engine::Templates::Has(path)) continue;
            auto json = engine::Resources::LoadJson(path);
            // A document that does not load is skipped, so it does not stop the ones after it.
            if (!json || !json->is_object()) continue;
            std::string component = engine::JsonOr(*json, "component", std::string());
            if (component == "KiBlast" || component == "CounterKi") RegisterOne(path, *json);
        }
    });
    // Outside the once block, so it runs on every call.
    RegisterSpecialSkillTemplates();
}

}  // namespace kestrix
