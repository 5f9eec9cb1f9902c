#include "fighters/CharacterInfo.h"

#include <cstdint>
#include <string>

namespace kestrix {

namespace {

// Generous bounds: ten to a hundred times the largest authored figure, small enough
// that sums, multipliers and the HUD's integer readings of them stay in range.
constexpr float kMaxSeconds = 60.0f;        // any spawn time, move, wait, stun or end time
constexpr float kMaxSpeed = 10000.0f;       // world units per second (a map is about 1600 wide)
constexpr float kMaxOffset = 10000.0f;      // spawn points in body space
constexpr float kMaxDecay = 10000.0f;       // proportional decay, per second
constexpr float kMaxDeceleration = 1.0e6f;  // linear decrease of a lunge, units per second squared
constexpr int32_t kMaxPoints = 1000000;     // HP, defence and damage
constexpr float kMaxKi = 100000.0f;         // ki capacity, costs and gain per second
constexpr int32_t kMaxProjectiles = 64;     // one volley or ring
constexpr float kMinPitch = 0.05f, kMaxPitch = 20.0f;

void Seconds(engine::RecordCheck& check, const char* field, float& v) { check.Clamp(field, v, 0.0f, kMaxSeconds); }
void Speed(engine::RecordCheck& check, const char* field, float& v) { check.Clamp(field, v, 0.0f, kMaxSpeed); }
void Ki(engine::RecordCheck& check, const char* field, float& v) { check.Clamp(field, v, 0.0f, kMaxKi); }

void Offset(engine::RecordCheck& check, engine::Vector3& v) {
    check.Clamp("offset.x", v.x, -kMaxOffset, kMaxOffset);
    check.Clamp("offset.y", v.y, -kMaxOffset, kMaxOffset);
    check.Clamp("offset.z", v.z, -kMaxOffset, kMaxOffset);
}

void Unit(engine::RecordCheck& check, const std::string& field, engine::Color& c) {
    check.Clamp((field + ".r").c_str(), c.r, 0.0f, 1.0f);
    check.Clamp((field + ".g").c_str(), c.g, 0.0f, 1.0f);
    check.Clamp((field + ".b").c_str(), c.b, 0.0f, 1.0f);
    check.Clamp((field + ".a").c_str(), c.a, 0.0f, 1.0f);
}

// Enumerations are authored as numbers; one outside the enumeration reads as none.
void Sound(engine::RecordCheck& check, const char* field, SoundIndex& v) {
    check.Enum(field, v, SoundIndex::None, SoundIndex::GROUND_SMASH, SoundIndex::None);
}

template <class Ultimate>
void UltimateNumbers(Ultimate& r, engine::RecordCheck& check) {
    Seconds(check, "endTime", r.endTime);
    Seconds(check, "chargeEnergyTime", r.chargeEnergyTime);
    Speed(check, "pushSpeed", r.pushSpeed);
    Ki(check, "kiCost", r.kiCost);
}

}  // namespace

void KxCheckRecord(ParticleEffect& r, engine::RecordCheck& check) {
    Seconds(check, "timeCreate", r.timeCreate);
    Offset(check, r.offset);
}

void KxCheckRecord(Projectile& r, engine::RecordCheck& check) {
    Seconds(check, "timeCreate", r.timeCreate);
    Offset(check, r.offset);
}

void KxCheckRecord(NormalMoveData& r, engine::RecordCheck& check) {
    Seconds(check, "endTime", r.endTime);
    Ki(check, "kiCost", r.kiCost);
}

void KxCheckRecord(UltimateMoveData& r, engine::RecordCheck& check) { UltimateNumbers(r, check); }
void KxCheckRecord(UltimateMoveS1Data& r, engine::RecordCheck& check) { UltimateNumbers(r, check); }

void KxCheckRecord(UltimateMoveS2Data& r, engine::RecordCheck& check) {
    UltimateNumbers(r, check);
    check.Clamp("numProjectile", r.numProjectile, 0, kMaxProjectiles);
}

void KxCheckRecord(UltimateMoveS3Data& r, engine::RecordCheck& check) {
    UltimateNumbers(r, check);
    check.Clamp("numProjectile", r.numProjectile, 0, kMaxProjectiles);
}

void KxCheckRecord(SuperMoveData& r, engine::RecordCheck& check) {
    Sound(check, "pushSound", r.pushSound);
    Sound(check, "atkSound", r.atkSound);
    Seconds(check, "moveTime", r.moveTime);
    Seconds(check, "endMoveTime", r.endMoveTime);
    Seconds(check, "endAtkTime", r.endAtkTime);
    Speed(check, "spdMax", r.spdMax);
    check.Clamp("friction", r.friction, 0.0f, kMaxDecay);
}

void KxCheckRecord(ChargeEnergyData& r, engine::RecordCheck& check) {
    Ki(check, "recoverySpd", r.recoverySpd);
    Seconds(check, "waitTime", r.waitTime);
    Seconds(check, "tranformTime", r.tranformTime);
}

void KxCheckRecord(AtkStateData& r, engine::RecordCheck& check) {
    Speed(check, "spdMax", r.spdMax);
    Sound(check, "atkSound", r.atkSound);
    check.Clamp("friction", r.friction, 0.0f, kMaxDeceleration);
    Seconds(check, "moveTime", r.moveTime);
    Seconds(check, "endTime", r.endTime);
    Seconds(check, "changeTime", r.changeTime);
}

void KxCheckRecord(CounterStateData& r, engine::RecordCheck& check) {
    Speed(check, "spd", r.spd);
    Seconds(check, "moveTime", r.moveTime);
    // A factor per frame: above 1 the speed would grow every frame without end.
    check.Clamp("friction", r.friction, 0.0f, 1.0f);
    Seconds(check, "endTime", r.endTime);
    Seconds(check, "counterTime", r.counterTime);
}

void KxCheckRecord(DashStateData& r, engine::RecordCheck& check) {
    Seconds(check, "waitTime", r.waitTime);
    Seconds(check, "changeTime", r.changeTime);
    Seconds(check, "endTime", r.endTime);
    Ki(check, "kiCost", r.kiCost);
}

void KxCheckRecord(HitData& r, engine::RecordCheck& check) {
    // An unknown index is no hit at all rather than some other one.
    check.Enum("index", r.index, HitDataIndexName::NONE, HitDataIndexName::ULTIMATE_MOVE_LOSE, HitDataIndexName::NONE);
    check.Enum("hitType", r.hitType, HitType::Normal, HitType::Broken, HitType::Normal);
    check.Enum("hitDirection", r.hitDirection, HitDirection::Horizontal, HitDirection::None, HitDirection::Horizontal);
    check.Clamp("dame", r.dame, 0, kMaxPoints);
    Sound(check, "hitSound", r.hitSound);
    Speed(check, "pushForce", r.pushForce);
    check.Clamp("friction", r.friction, 0.0f, kMaxDecay);
    Seconds(check, "stunTime", r.stunTime);
    Seconds(check, "moveTime", r.moveTime);
}

void KxCheckRecord(SoundData& r, engine::RecordCheck& check) {
    Sound(check, "soundIndex", r.soundIndex);
    check.Clamp("volume", r.volume, 0.0f, 1.0f);
    check.Clamp("pitch", r.pitch, kMinPitch, kMaxPitch);
}

void KxCheckRecord(CharacterInfo& r, engine::RecordCheck& check) {
    check.Clamp("maxHP", r.maxHP, 1, kMaxPoints);
    check.Clamp("def", r.def, 0, kMaxPoints);
    // Charging, transforming and the full-ki effect all compare against it: never 0.
    check.Clamp("maxKI", r.maxKI, 1.0f, kMaxKi);
    check.Clamp("moveSpd.x", r.moveSpd.x, 0.0f, kMaxSpeed);
    check.Clamp("moveSpd.y", r.moveSpd.y, 0.0f, kMaxSpeed);
    Unit(check, "kiColor", r.kiColor);
    Unit(check, "ghostColor", r.ghostColor);
}

}  // namespace kestrix
