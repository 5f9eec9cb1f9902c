/*
 * Takes a fighter's effects from the battle's pool, places them relative to the body and gives the
 * lasting ones back. Init comes after ApplySet or LoadSet and before any spawn: it registers the
 * templates those calls filled in, picks up the pool and builds the marker node that turns body
 * offsets into world positions. One-shot effects are placed and then not tracked here, while both
 * auras and the ground effects go into objectSpawn, which HideAll empties in one go. Effects from
 * MakeDirect bypass the pool and hang under the body.
 */
#include "effects/FighterEffectSpam.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/Transform.h"
#include "engine/pool/PoolManager.h"
#include "engine/pool/SpawnPool.h"
#include "engine/resources/Resources.h"
#include "effects/EffectComponents.h"
#include "effects/EffectDesign.h"
#include "engine/resources/Records.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonGhost.h"
#include "fighters/AudioHandle.h"
#include "fighters/BaseCharacter.h"
#include "modes/GameConfig.h"

namespace kestrix {

using engine::GameObject;
using engine::Vector3;

// A strength of 1.5 comes out as 1 and a time of -0.2 as 0. The colour's alpha is not checked, so
// it keeps what the content gives.
void KxCheckRecord(HitFlashLook& look, engine::RecordCheck& check) {
    check.Clamp("color.r", look.color.r, 0.0f, 1.0f);
    check.Clamp("color.g", look.color.g, 0.0f, 1.0f);
    check.Clamp("color.b", look.color.b, 0.0f, 1.0f);
    check.Clamp("strength", look.strength, 0.0f, 1.0f);
    // Longer than a second would be a glow, not a flash.
    check.Clamp("time", look.time, 0.0f, 1.0f);
}

// Copied slot by slot, so a new field in FighterEffectSet needs its own line here or the component
// keeps its default. A call after Init changes what later spawns ask for, but registers no
// templates and does not rebuild the super aura.
void FighterEffectSpam::ApplySet(const FighterEffectSet& set) {
    ghostPrefab = set.ghostPrefab;
    auraPrefab = set.auraPrefab;
    chargeKiGround1Prefab = set.chargeKiGround1Prefab;
    chargeKiGround2Prefab = set.chargeKiGround2Prefab;
    tranformAuraPrefab = set.tranformAuraPrefab;
    superAuraFx = set.superAuraFx;
    jumpFXPrefab = set.jumpFXPrefab;
    moveFXPrefab = set.moveFXPrefab;
    smokeFXPrefab = set.smokeFXPrefab;
    groundSmash = set.groundSmash;
    blockFxPrefab = set.blockFxPrefab;
    UltraFXPrefab = set.UltraFXPrefab;
    hitFlash = set.hitFlash;
}

bool FighterEffectSpam::LoadSet(std::string_view resourcePath) {
    auto json = engine::Resources::LoadJson(resourcePath);
    if (!json) return false;
    FighterEffectSet set;
    // A set that parses with problems is still applied and gives false, so false does not prove
    // that the old slots were kept. They stay untouched when no JSON could be loaded.
    bool ok = engine::ParseRecord(*json, set, resourcePath);
    ApplySet(set);
    return ok;
}

void FighterEffectSpam::Init() {
    RegisterEffectTemplates();
    objectSpawn.clear();
    engine::Transform* root = transform();
    // The body is taken by position, as the first child. Without it a first Init ends before the
    // pool is set, and SpawnPrefab then returns null to its callers.
    if (root->childCount() == 0) {
        engine::Log::Error("FighterEffectSpam: %s has no body node", gameObject()->name().c_str());
        return;
    }
    audioHandle = GetComponent<AudioHandle>();
    _trans = root->GetChild(0);
    _spriteTrans = _trans->Find("SPRITE");
    // The marker has an identity local transform under the body, so the body's mirroring, tilt and
    // scale are already part of any world position read from it.
    GameObject* point = GameObject::Create("SpamEffPoint");
    point->transform()->SetParent(_trans.Get(), false);
    point->transform()->SetLocalPosition({0, 0, 0});
    point->transform()->SetLocalScale({1, 1, 1});
    _tmpTrans = point->transform();
    effectPool = &engine::PoolManager::Pools(GameConfig::EFFECT_POOL_NAME);

    AddNewPrefab(ghostPrefab, 10);
    // superAuraFx and UltraFXPrefab are left out because MakeDirect instantiates them outside the
    // pool.
    for (const FighterEffectItem* item :
         {&auraPrefab, &tranformAuraPrefab, &chargeKiGround1Prefab, &chargeKiGround2Prefab, &jumpFXPrefab,
          &smokeFXPrefab, &moveFXPrefab, &groundSmash, &blockFxPrefab}) {
        AddNewPrefab(item->prefab, 1);
    }
    // Made once and hidden, so a full ki bar later only switches it on. With an empty slot the
    // reference stays unset and ShowSuperFX does nothing.
    if (GameObject* fx = MakeDirect(superAuraFx)) {
        fx->SetActive(false);
        mSuperAuraFXGO = fx;
    }
    // The skeleton's after-images take the ghost template's timing and blend.
    const EffectDesign* ghost = ghostPrefab.empty() ? nullptr : FindEffectDesign(ghostPrefab);
    // Kept for TintGhost, which takes the after-images' opacity from it; null when the slot is
    // empty or names no known design.
    ghostDesign_ = ghost;
    if (auto* trail = gameObject()->GetComponentInChildren<engine::SkeletonGhost>(true);
        trail != nullptr && ghost != nullptr) {
        trail->SetFadeTime(ghost->ghostFadeTime);
        trail->SetSpawnInterval(ghost->ghostInterval);
        trail->SetAdditive(ghost->blend == engine::BlendMode::Additive);
    }
}

void FighterEffectSpam::TintGhost(engine::Color ghostColor, engine::Color kiColor) {
    auto* trail = gameObject()->GetComponentInChildren<engine::SkeletonGhost>(true);
    if (trail == nullptr) return;
    // Alpha doubles as the "is set" mark: a ghost colour with alpha 0 gives way to the ki colour.
    // The ki colour's own alpha is dropped for the design's, or for 0.5 when Init found no design.
    if (ghostColor.a > 0.0f) {
        trail->SetColor(ghostColor);
        return;
    }
    trail->SetColor({kiColor.r, kiColor.g, kiColor.b, ghostDesign_ != nullptr ? ghostDesign_->ghostAlpha : 0.5f});
}

// Callers may repeat a template, as LoadLevelPower does when several hits share one effect; the
// repeat ends at HasPrefabPool.
void FighterEffectSpam::AddNewPrefab(std::string_view prefab, int preloadAmount) {
    if (effectPool == nullptr || prefab.empty() || effectPool->HasPrefabPool(prefab)) return;
    if (!effectPool->AddPrefabPool(prefab, preloadAmount)) return;
}

GameObject* FighterEffectSpam::SpawnPrefab(std::string_view prefab) {
    if (effectPool == nullptr || prefab.empty()) return nullptr;
    GameObject* go = effectPool->Spawn(prefab, Vector3{}, 0.0f);
    // Effects in the fighter's ki colour, their drawn parts too (drawing only; the caller may recolour).
    const auto* fighter = go != nullptr ? GetComponent<BaseCharacter>() : nullptr;
    if (fighter != nullptr) {
        const engine::Color ki = fighter->KiColor();
        // flipX goes back to false because SpawnMoveFX and SpawnBlockFX change it on pooled
        // instances, which can return here for another use.
        if (auto* look = go->GetComponent<EffectLook>()) {
            look->color = ki;
            look->flipX = false;
        }
        for (engine::Transform* child : go->transform()->children()) {
            if (auto* look = child->gameObject()->GetComponent<EffectLook>()) look->color = ki;
        }
    }
    return go;
}

void FighterEffectSpam::DespawnPrefab(GameObject* node) {
    // A null node is passed over, so DespawnPrefabs can hand on references that no longer resolve.
    if (effectPool != nullptr && node != nullptr) (void)effectPool->Despawn(node);
}

void FighterEffectSpam::DespawnPrefabs(const std::vector<engine::Ref<GameObject>>& list) {
    for (const auto& ref : list) DespawnPrefab(ref.Get());
}

Vector3 FighterEffectSpam::CalculatorSpawnPosition(Vector3 offset) {
    engine::Transform* point = _tmpTrans.Get();
    if (point == nullptr) return transform()->position() + offset;
    // The marker is shared and moves with each call, so read its position at once. Under a body
    // scaled {-1, 1, 1} without tilt, offset {10, 0, 0} lands 10 units to the left. The fallback
    // above adds the offset unmirrored.
    point->SetLocalPosition(offset);
    return point->position();
}

GameObject* FighterEffectSpam::SpawnAt(const FighterEffectItem& item, Vector3 position) {
    GameObject* go = SpawnPrefab(item.prefab);
    if (go != nullptr) go->transform()->SetPosition(position);
    return go;
}

GameObject* FighterEffectSpam::MakeDirect(const FighterEffectItem& item) {
    if (item.prefab.empty() || !_trans) return nullptr;
    GameObject* fx = engine::Instantiate(item.prefab);
    if (fx == nullptr) return nullptr;
    engine::Transform* t = fx->transform();
    t->SetPosition(CalculatorSpawnPosition(item.offset));
    // The new object has no parent yet, so the marker's world angle can be written as a local one.
    // Parenting comes last and keeps the world placement; done earlier, the body's tilt would
    // count twice.
    t->SetLocalEulerZ(_tmpTrans->eulerZ());
    t->SetLocalScale(Vector3::Scale(t->localScale(), effectScaleSize));
    t->SetParent(_trans.Get(), true);
    return fx;
}

void FighterEffectSpam::ShowAura(bool isShow, bool isOnGround, engine::Color color) {
    if (!isShow) {
        // The loop has to be stopped by hand; the start sound is left to play out.
        if (AudioHandle* audio = audioHandle.Get()) audio->StopSoundSmooth(SoundIndex::KI_CHARGE_LOOP);
        HideAll();
        return;
    }
    auraShown = true;
    auraColor = color;
    if (AudioHandle* audio = audioHandle.Get()) {
        audio->PlaySound(SoundIndex::KI_CHARGE_START);
        audio->PlaySound(SoundIndex::KI_CHARGE_LOOP);
    }
    if (GameObject* aura = SpawnPrefab(auraPrefab.prefab)) {
        // Written after SpawnPrefab has applied the ki colour, so the caller's colour wins on the
        // aura itself, while its child parts keep the ki colour.
        if (auto* look = aura->GetComponent<EffectLook>()) look->color = color;
        engine::Transform* t = aura->transform();
        if (_spriteTrans) t->SetPosition(_spriteTrans->position());
        if (_trans) t->SetLocalEulerZ(_trans->localEulerZ());
        if (auto* follow = aura->GetComponent<RotateFollow>()) follow->SetTarget(_trans.Get(), _spriteTrans.Get());
        // effectPool cannot be null here, since SpawnPrefab just returned an instance from it.
        const engine::PrefabPool* pool = effectPool->FindPrefabPool(auraPrefab.prefab);
        // Scaling starts from the template, not from the instance, so reuse cannot add up:
        // template scale 2 with effectScaleSize 1.5 gives 3 at each showing, not 4.5 at the
        // second.
        Vector3 base = pool != nullptr ? pool->templateScale() : Vector3{1, 1, 1};
        t->SetLocalScale(Vector3::Scale(base, effectScaleSize));
        objectSpawn.emplace_back(aura);
    }
    if (isOnGround) {
        for (const FighterEffectItem* item : {&chargeKiGround1Prefab, &chargeKiGround2Prefab}) {
            if (GameObject* go = SpawnAt(*item, CalculatorSpawnPosition(item->offset))) objectSpawn.emplace_back(go);
        }
    }
}

void FighterEffectSpam::ShowAuraTranform(bool isShow, engine::Color color) {
    if (!isShow) {
        HideAll();
        return;
    }
    // Unlike ShowAura this plays no sound, adds no ground effects and sets no follow target:
    // position and angle are taken once, at the spawn.
    transformAuraShown = true;
    if (GameObject* aura = SpawnPrefab(tranformAuraPrefab.prefab)) {
        if (auto* look = aura->GetComponent<EffectLook>()) look->color = color;
        engine::Transform* t = aura->transform();
        if (_spriteTrans) t->SetPosition(_spriteTrans->position());
        if (_trans) t->SetLocalEulerZ(_trans->localEulerZ());
        const engine::PrefabPool* pool = effectPool->FindPrefabPool(tranformAuraPrefab.prefab);
        Vector3 base = pool != nullptr ? pool->templateScale() : Vector3{1, 1, 1};
        t->SetLocalScale(Vector3::Scale(base, effectScaleSize));
        objectSpawn.emplace_back(aura);
    }
}

// Both hides empty the one list: hiding either aura removes the other and the ground effects too.
void FighterEffectSpam::HideAll() {
    auraShown = false;
    transformAuraShown = false;
    DespawnPrefabs(objectSpawn);
    objectSpawn.clear();
}

void FighterEffectSpam::ShowSuperFX(bool isShow) {
    GameObject* fx = mSuperAuraFXGO.Get();
    if (fx == nullptr) return;
    // SetKI calls this on each ki change, so it has to stay cheap and bear repeated calls with the
    // same value.
    superFxShown = isShow;
    fx->SetActive(isShow);
}

void FighterEffectSpam::SpawnJumpFX() {
    // Counts requests, so it rises even when no instance could be spawned. The instance is not put
    // in objectSpawn, and hiding an aura leaves it alone.
    ++jumpFxCount;
    if (AudioHandle* audio = audioHandle.Get()) audio->PlaySound(SoundIndex::JUMP);
    SpawnAt(jumpFXPrefab, CalculatorSpawnPosition(jumpFXPrefab.offset));
}

void FighterEffectSpam::SpawnMoveFX(bool isFlip) {
    ++moveFxCount;
    if (GameObject* go = SpawnAt(moveFXPrefab, CalculatorSpawnPosition(moveFXPrefab.offset))) {
        // Has to follow the spawn, which resets flipX.
        if (auto* look = go->GetComponent<EffectLook>()) look->flipX = isFlip;
    }
}

void FighterEffectSpam::SpawnSmokeFX() {
    ++smokeFxCount;
    SpawnAt(smokeFXPrefab, CalculatorSpawnPosition(smokeFXPrefab.offset));
}

void FighterEffectSpam::SpawnBlockFX(Vector3 position) {
    ++blockFxCount;
    // The striker spawns it: the shield arc bulges back towards the striker.
    if (GameObject* go = SpawnAt(blockFxPrefab, position)) {
        // A striker at x = 0 hitting at x = 40 gets a flipped arc; one at x = 80 gets it
        // unflipped.
        if (auto* look = go->GetComponent<EffectLook>()) look->flipX = transform()->position().x < position.x;
    }
}

void FighterEffectSpam::AddUltraFX() {
    // No reference is kept: the effect stays under the body, and the flag rises only if it was
    // really made.
    if (MakeDirect(UltraFXPrefab) != nullptr) ultraFxAdded = true;
}

}  // namespace kestrix
