#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "battle/NodeRef.h"
#include "engine/resources/MathRecords.h"
#include "engine/resources/RecordFields.h"

namespace kestrix::engine {
class SpawnPool;
}

namespace kestrix {

class AudioHandle;
struct EffectDesign;

/// An effect slot of the fighter template: the effect's template path and where it
/// goes in the body's frame (mirrors with the facing).
struct FighterEffectItem {
    std::string prefab;
    engine::Vector3 offset{0, 0, 0};
};
KX_RECORD(FighterEffectItem, prefab, offset)

/// How a struck body lights up for one kind of hit (drawn by FightStaging).
struct HitFlashLook {
    engine::Color color{1, 1, 1, 1};
    float strength = 0.6f;  ///< how far the colours lean towards `color` on the frame of the hit (0..1)
    float time = 0.1f;      ///< game seconds until it is gone
};
KX_RECORD(HitFlashLook, color, strength, time)
void KxCheckRecord(HitFlashLook& look, engine::RecordCheck& check);

/// One look per kind of hit a fighter can take.
struct HitFlashSet {
    HitFlashLook normal;
    HitFlashLook hard;
    HitFlashLook broken;
    HitFlashLook block{{0.8f, 0.9f, 1.0f, 1.0f}, 0.3f, 0.1f};
    HitFlashLook counter;
};
KX_RECORD(HitFlashSet, normal, hard, broken, block, counter)

/// The template settings of FighterEffectSpam, as content/Effects/FighterEffectSet holds them.
struct FighterEffectSet {
    std::string ghostPrefab;
    FighterEffectItem auraPrefab;
    FighterEffectItem chargeKiGround1Prefab;
    FighterEffectItem chargeKiGround2Prefab;
    FighterEffectItem tranformAuraPrefab;
    FighterEffectItem superAuraFx;
    FighterEffectItem jumpFXPrefab;
    FighterEffectItem moveFXPrefab;
    FighterEffectItem smokeFXPrefab;
    FighterEffectItem groundSmash;
    FighterEffectItem blockFxPrefab;
    FighterEffectItem UltraFXPrefab;
    HitFlashSet hitFlash;
};
KX_RECORD(FighterEffectSet, ghostPrefab, auraPrefab, chargeKiGround1Prefab, chargeKiGround2Prefab, tranformAuraPrefab,
          superAuraFx, jumpFXPrefab, moveFXPrefab, smokeFXPrefab, groundSmash, blockFxPrefab, UltraFXPrefab, hitFlash)

/// A fighter's visual effects: registers its effect templates with the battle's
/// pool "InGameEffect", takes instances at body-relative offsets and gives them
/// back, and keeps the persistent ones (ki aura, transformation aura, full-ki
/// effect). Works without a pool or templates (logs, spawns nothing).
class FighterEffectSpam : public engine::Component {
public:
    // Template settings (filled by the fighter template, e.g. from ApplySet).
    std::string ghostPrefab;
    FighterEffectItem auraPrefab;
    FighterEffectItem chargeKiGround1Prefab;
    FighterEffectItem chargeKiGround2Prefab;
    FighterEffectItem tranformAuraPrefab;
    FighterEffectItem superAuraFx;
    FighterEffectItem jumpFXPrefab;
    FighterEffectItem moveFXPrefab;
    FighterEffectItem smokeFXPrefab;
    FighterEffectItem groundSmash;
    FighterEffectItem blockFxPrefab;
    FighterEffectItem UltraFXPrefab;
    /// How the body flashes when struck (FightStaging draws it).
    HitFlashSet hitFlash;

    NodeRef _trans;        ///< the fighter's first child (the body)
    NodeRef _spriteTrans;  ///< "SPRITE" under _trans
    NodeRef _tmpTrans;     ///< "SpamEffPoint" under _trans
    engine::Ref<AudioHandle> audioHandle;
    engine::SpawnPool* effectPool = nullptr;
    std::vector<engine::Ref<engine::GameObject>> objectSpawn;  ///< auras now shown
    engine::Vector3 effectScaleSize{1, 1, 1};
    engine::Ref<engine::GameObject> mSuperAuraFXGO;

    // Data the calls keep (read by tests and the later drawing).
    bool auraShown = false;
    bool transformAuraShown = false;
    bool superFxShown = false;
    engine::Color auraColor{1, 1, 1, 1};
    int jumpFxCount = 0, moveFxCount = 0, smokeFxCount = 0, blockFxCount = 0;
    bool ultraFxAdded = false;

    /// Copies the slots of a FighterEffectSet (content/Effects/FighterEffectSet).
    void ApplySet(const FighterEffectSet& set);
    /// Loads and applies a set by resource path; false (one log line) when missing.
    bool LoadSet(std::string_view resourcePath);

    void Init();
    /// Registers a template with the pool with `preloadAmount` instances (first count stands).
    void AddNewPrefab(std::string_view prefab, int preloadAmount);
    /// An instance from the pool at the world origin, no rotation; null when unavailable.
    engine::GameObject* SpawnPrefab(std::string_view prefab);
    void DespawnPrefab(engine::GameObject* node);
    /// Gives back every instance of the list, in order; the caller clears the list.
    void DespawnPrefabs(const std::vector<engine::Ref<engine::GameObject>>& list);
    /// World position of `offset` in the body's frame.
    engine::Vector3 CalculatorSpawnPosition(engine::Vector3 offset);
    void ShowAura(bool isShow, bool isOnGround, engine::Color color);
    void ShowAuraTranform(bool isShow, engine::Color color);
    void ShowSuperFX(bool isShow);
    void SpawnJumpFX();
    void SpawnMoveFX(bool isFlip);
    void SpawnSmokeFX();
    void SpawnBlockFX(engine::Vector3 position);
    void SpawnGroundSmashFX() {}
    void AddUltraFX();
    void SetBodySize(engine::Vector3 /*size*/) {}
    /// Colours the after-images of the next dash or teleport: `ghostColor` when
    /// it is set, else `kiColor` at the after-image template's opacity. Drawing only.
    void TintGhost(engine::Color ghostColor, engine::Color kiColor);

private:
    const EffectDesign* ghostDesign_ = nullptr;
    engine::GameObject* SpawnAt(const FighterEffectItem& item, engine::Vector3 position);
    engine::GameObject* MakeDirect(const FighterEffectItem& item);
    void HideAll();
};

}  // namespace kestrix
