/*
 * Holds the authored data of a fighter's forms as plain structs that nest into CharacterInfo, one
 * per power level. Each struct is followed by a KX_RECORD line naming its fields and has a
 * KxCheckRecord overload that pulls its numbers into range after a read. BaseCharacter keeps the
 * forms in levelPowerInfo, indexed by power level from 0, so with three entries level 2 is the
 * last. States take their own part of the current form in LoadData. The ReloadStateParam types are
 * not authored data: they carry flags into a running state's ReloadState.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/resources/MathRecords.h"
#include "engine/resources/RecordFields.h"
#include "fighters/FighterEnums.h"

namespace kestrix {

// Authored per-form fighter data. Templates and clips are resource paths;
// an empty path means none. Records are read-only once loaded.

/// What to spawn, when (seconds after the state began) and where (body space).
struct ParticleEffect {
    std::string prefab;
    float timeCreate = 0.0f;
    // Each axis is held within 10000 either way; negative values are valid, unlike for times and
    // speeds.
    engine::Vector3 offset{};
    bool isAutoDestroy = false;
};
// The field list is written by hand, so a field added to the struct must be added here as well.
KX_RECORD(ParticleEffect, prefab, timeCreate, offset, isAutoDestroy)

struct Projectile {
    // Same fields as ParticleEffect but a separate type, so the two cannot be swapped by mistake
    // and each has its own check.
    std::string prefab;
    float timeCreate = 0.0f;
    engine::Vector3 offset{};
    bool isAutoDestroy = false;
};
KX_RECORD(Projectile, prefab, timeCreate, offset, isAutoDestroy)

struct NormalMoveData {
    Projectile projectile;
    ParticleEffect particleFx;
    float endTime = 0.0f;
    // Kept between 0 and 100000, so a negative cost cannot turn into a gain of ki.
    float kiCost = 0.0f;
};
KX_RECORD(NormalMoveData, projectile, particleFx, endTime, kiCost)

struct UltimateMoveData {
    Projectile projectile;
    std::vector<ParticleEffect> prepareFx;
    std::vector<ParticleEffect> auraFx;
    // The four ultimate records share the names endTime, chargeEnergyTime, pushSpeed and kiCost
    // because one template checks them all; renaming one in a single struct stops that template
    // compiling.
    float endTime = 0.0f;
    float chargeEnergyTime = 0.0f;
    float pushSpeed = 0.0f;
    float kiCost = 0.0f;
    std::string animationName;
    bool isShowAura = false;
};
KX_RECORD(UltimateMoveData, projectile, prepareFx, auraFx, endTime, chargeEnergyTime, pushSpeed, kiCost, animationName,
          isShowAura)

struct UltimateMoveS1Data {
    Projectile projectile;
    float endTime = 0.0f;
    float chargeEnergyTime = 0.0f;
    float pushSpeed = 0.0f;
    std::string animationName;
    float kiCost = 0.0f;
    bool isShowAura = false;
};
KX_RECORD(UltimateMoveS1Data, projectile, endTime, chargeEnergyTime, pushSpeed, animationName, kiCost, isShowAura)

struct UltimateMoveS2Data {
    Projectile projectile;
    float endTime = 0.0f;
    float chargeEnergyTime = 0.0f;
    float pushSpeed = 0.0f;
    std::string animationName;
    float kiCost = 0.0f;
    bool isShowAura = false;
    // Kept between 0 and 64: an authored 200 becomes 64, and 0 stays 0.
    int32_t numProjectile = 0;
    bool randomPos = true;
    // A whole effect record rather than a bare path, so it brings its own spawn time and offset.
    ParticleEffect chargeAuraPrefab;
};
KX_RECORD(UltimateMoveS2Data, projectile, endTime, chargeEnergyTime, pushSpeed, animationName, kiCost, isShowAura,
          numProjectile, randomPos, chargeAuraPrefab)

struct UltimateMoveS3Data {
    Projectile projectile;
    float endTime = 0.0f;
    float chargeEnergyTime = 0.0f;
    float pushSpeed = 0.0f;
    std::string animationName;
    float kiCost = 0.0f;
    bool isShowAura = false;
    int32_t numProjectile = 0;
    ParticleEffect chargeAuraPrefab;
};
KX_RECORD(UltimateMoveS3Data, projectile, endTime, chargeEnergyTime, pushSpeed, animationName, kiCost, isShowAura,
          numProjectile, chargeAuraPrefab)

struct SuperMoveData {
    SoundIndex pushSound = SoundIndex::None;
    SoundIndex atkSound = SoundIndex::None;
    float moveTime = 0.0f;
    float endMoveTime = 0.0f;
    float endAtkTime = 0.0f;
    float spdMax = 0.0f;
    // Proportional decay per second, unlike the friction of AtkStateData and CounterStateData;
    // values cannot be carried from one to another.
    float friction = 0.0f;
};
KX_RECORD(SuperMoveData, pushSound, atkSound, moveTime, endMoveTime, endAtkTime, spdMax, friction)

struct ChargeEnergyData {
    float recoverySpd = 0.0f;
    float waitTime = 0.0f;
    float tranformTime = 0.0f;
};
KX_RECORD(ChargeEnergyData, recoverySpd, waitTime, tranformTime)

struct AtkStateData {
    float spdMax = 0.0f;
    SoundIndex atkSound = SoundIndex::None;
    // Linear here: units per second squared taken off the lunge's speed.
    float friction = 0.0f;
    float moveTime = 0.0f;
    float endTime = 0.0f;
    float changeTime = 0.0f;
};
KX_RECORD(AtkStateData, spdMax, atkSound, friction, moveTime, endTime, changeTime)

struct CounterStateData {
    float spd = 0.0f;
    float moveTime = 0.0f;
    // A factor applied per frame, held to 0..1: at 0.9 a speed of 100 becomes 90, then 81. Smaller
    // values therefore brake harder.
    float friction = 0.0f;
    float endTime = 0.0f;
    float counterTime = 0.0f;
    std::vector<Projectile> projectile;
    std::vector<ParticleEffect> particleFx;
};
KX_RECORD(CounterStateData, spd, moveTime, friction, endTime, counterTime, projectile, particleFx)

struct DashStateData {
    float waitTime = 0.0f;
    float changeTime = 0.0f;
    float endTime = 0.0f;
    float kiCost = 0.0f;
};
KX_RECORD(DashStateData, waitTime, changeTime, endTime, kiCost)

struct HitData {
    // The key GetHitData searches by. A number outside the enumeration becomes NONE.
    HitDataIndexName index = HitDataIndexName::NONE;
    HitType hitType = HitType::Normal;
    // An unknown number falls back to Horizontal, not to None, which is a valid value of its own.
    HitDirection hitDirection = HitDirection::Horizontal;
    // Held to 0..1000000, so a negative figure becomes 0 and cannot heal.
    int32_t dame = 0;
    std::string hitFx;
    SoundIndex hitSound = SoundIndex::None;
    float pushForce = 0.0f;
    float friction = 0.0f;
    float stunTime = 0.0f;
    float moveTime = 0.0f;
    bool canCounter = false;
    bool canBreakBlock = false;
};
KX_RECORD(HitData, index, hitType, hitDirection, dame, hitFx, hitSound, pushForce, friction, stunTime, moveTime,
          canCounter, canBreakBlock)

struct SoundData {
    SoundIndex soundIndex = SoundIndex::None;
    std::string clip;
    float volume = 0.7f;
    // Held to 0.05..20, so an authored 0 is raised to 0.05.
    float pitch = 1.0f;
    bool isLoop = false;
};
KX_RECORD(SoundData, soundIndex, clip, volume, pitch, isLoop)

/// One power level (form) of one fighter.
struct CharacterInfo {
    std::string fighterName;
    std::string animatorController;
    // The default of 0 is below the checked minimum of 1.
    int32_t maxHP = 0;
    int32_t def = 0;
    float maxKI = 0.0f;
    engine::Vector2 moveSpd{};
    engine::Color kiColor{0, 0, 0, 0};
    engine::Color ghostColor{0, 0, 0, 0};
    NormalMoveData normalMoveData;
    UltimateMoveData ultimateMoveData;
    UltimateMoveS1Data ultimateMoveS1Data;
    UltimateMoveS2Data ultimateMoveS2Data;
    UltimateMoveS3Data ultimateMoveS3Data;
    SuperMoveData superMoveData;
    ChargeEnergyData chargeEnergyData;
    std::vector<AtkStateData> atkData;
    CounterStateData counterStateData;
    DashStateData dashStateData;
    // Order matters when an index occurs twice: GetHitData returns the first match.
    std::vector<HitData> hitDataList;
    std::vector<SoundData> soundData;
    // Chooses the ultimate state: "S1", "S2" or "S3" for the custom ones, and any other text,
    // including an empty one, for the standard one.
    std::string ultimateCustom;
    std::vector<std::string> comboAttackList;
};
KX_RECORD(CharacterInfo, fighterName, animatorController, maxHP, def, maxKI, moveSpd, kiColor, ghostColor,
          normalMoveData, ultimateMoveData, ultimateMoveS1Data, ultimateMoveS2Data, ultimateMoveS3Data, superMoveData,
          chargeEnergyData, atkData, counterStateData, dashStateData, hitDataList, soundData, ultimateCustom,
          comboAttackList)

// Bounds of authored numbers, far beyond any form and checked after each read
// (CharacterInfo.cpp): a number out of bounds is logged and brought inside them.
void KxCheckRecord(ParticleEffect& r, engine::RecordCheck& check);
// The record comes by non-const reference because out-of-range values are corrected in place.
void KxCheckRecord(Projectile& r, engine::RecordCheck& check);
void KxCheckRecord(NormalMoveData& r, engine::RecordCheck& check);
void KxCheckRecord(UltimateMoveData& r, engine::RecordCheck& check);
void KxCheckRecord(UltimateMoveS1Data& r, engine::RecordCheck& check);
void KxCheckRecord(UltimateMoveS2Data& r, engine::RecordCheck& check);
void KxCheckRecord(UltimateMoveS3Data& r, engine::RecordCheck& check);
void KxCheckRecord(SuperMoveData& r, engine::RecordCheck& check);
void KxCheckRecord(ChargeEnergyData& r, engine::RecordCheck& check);
void KxCheckRecord(AtkStateData& r, engine::RecordCheck& check);
void KxCheckRecord(CounterStateData& r, engine::RecordCheck& check);
void KxCheckRecord(DashStateData& r, engine::RecordCheck& check);
void KxCheckRecord(HitData& r, engine::RecordCheck& check);
void KxCheckRecord(SoundData& r, engine::RecordCheck& check);
// Covers only the form's own numbers and colours; the nested records rely on their own overloads.
void KxCheckRecord(CharacterInfo& r, engine::RecordCheck& check);

// Parameters a state receives when something happens to it from outside its update.
struct ReloadStateParam {
    // Makes the type polymorphic, so a state given a base pointer can find out the derived type
    // with dynamic_cast.
    virtual ~ReloadStateParam() = default;
};

struct AtkReloadParam : ReloadStateParam {
    AtkReloadParam(bool isHitOP_, bool isHitBlock_) : isHitOP(isHitOP_), isHitBlock(isHitBlock_) {}
    bool isHitOP;
    bool isHitBlock;
};

struct SuperSkillReloadParam : ReloadStateParam {
    // Three bools in a row: swapped arguments still compile, so keep the order. (true, false,
    // false) sets only isEndSkill.
    SuperSkillReloadParam(bool isEndSkill_, bool isHitSuperSkill_, bool isLosehitFight_)
        : isEndSkill(isEndSkill_), isHitSuperSkill(isHitSuperSkill_), isLosehitFight(isLosehitFight_) {}
    bool isEndSkill;
    bool isHitSuperSkill;
    bool isLosehitFight;
};

}  // namespace kestrix
