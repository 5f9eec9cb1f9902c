/*
 * Runs a fighter's ki blast as a timed state. LoadData copies the move's data and registers its
 * two prefabs; entering pays the ki and starts a clock, which ExcuseState advances to release the
 * particle effect and the projectile once each as their times pass. SpawnAtOffset places both, and
 * StartSkill then ties the projectile to its owner. The player and NPC variants differ in what
 * follows once endTime has passed, and ResetMove lets an NPC shoot again without an exit.
 */
#include "combat/NormalMoveStates.h"

#include <cmath>

#include "ai/AIControl.h"
#include "combat/BaseSkill.h"
#include "effects/FighterEffectSpam.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "fighters/NpcControl.h"
#include "fighters/PlayerControl.h"

namespace kestrix {

namespace {

// Angle of v in the x-y plane, in degrees: (0, 1) gives 90 and (-1, 0) gives 180. A zero vector
// has no direction and gives 0.
float DegreesOf(engine::Vector3 v) {
    return (v.x != 0.0f || v.y != 0.0f) ? std::atan2(v.y, v.x) * engine::kRad2Deg : 0.0f;
}

engine::GameObject* SpawnAtOffset(BaseCharacter* owner, const std::string& prefab, engine::Vector3 offset) {
    FighterEffectSpam* fx = owner->effectSpam.Get();
    engine::GameObject* go = fx != nullptr ? fx->SpawnPrefab(prefab) : nullptr;
    if (go == nullptr) return nullptr;
    // Position and rotation are set before the object is returned, so a projectile is already
    // aimed when StartSkill runs on it.
    go->transform()->SetPosition(owner->CalculatorSpawnPosition(offset));
    go->transform()->SetEulerZ(DegreesOf(owner->GetOpDirection()));
    return go;
}

}  // namespace

void FighterNormalMoveState::LoadData() {
    stateData = owner_->currentPowerData().normalMoveData;
    if (FighterEffectSpam* fx = owner_->effectSpam.Get()) {
        fx->AddNewPrefab(stateData.projectile.prefab, 5);
        fx->AddNewPrefab(stateData.particleFx.prefab, 3);
    }
}

bool FighterNormalMoveState::CanEnterState() { return owner_->KI() >= stateData.kiCost; }

void FighterNormalMoveState::EnterState() {
    if (!owner_->OnTutorial()) owner_->SetKI(owner_->KI() - stateData.kiCost);
    BeginShot();
}

void FighterNormalMoveState::BeginShot() {
    owner_->ForceFacingEnemy();
    owner_->PlaySound(SoundIndex::NORMAL_SKILL);
    owner_->PlayAnimation(isLeftHand ? AnimationIndex::NORMAL_SKILL_0 : AnimationIndex::NORMAL_SKILL_1);
    isSpawnParticle = false;
    isSpawnProjectile = false;
    _runStateTime = 0.0f;
}

void FighterNormalMoveState::ExcuseState() {
    _runStateTime += engine::Time::deltaTime();
    // The test is strict: with timeCreate 0.2 the effect appears on the first frame whose clock is
    // above 0.2, and the flag keeps it to once per shot.
    if (!isSpawnParticle && stateData.particleFx.timeCreate < _runStateTime) {
        isSpawnParticle = true;
        SpawnParticleFX();
    }
    if (!isSpawnProjectile && stateData.projectile.timeCreate < _runStateTime) {
        isSpawnProjectile = true;
        SpawnProjectile();
    }
}

void FighterNormalMoveState::ExitState() { isLeftHand = !isLeftHand; }

void FighterNormalMoveState::SpawnParticleFX() {
    (void)SpawnAtOffset(owner_, stateData.particleFx.prefab, stateData.particleFx.offset);
}

void FighterNormalMoveState::SpawnProjectile() {
    engine::GameObject* go = SpawnAtOffset(owner_, stateData.projectile.prefab, stateData.projectile.offset);
    if (go == nullptr) return;
    if (BaseSkill* skill = go->GetComponent<BaseSkill>()) {
        skill->StartSkill(owner_);
    } else {
        engine::Log::Error("Ki blast %s has no BaseSkill", stateData.projectile.prefab.c_str());
    }
}

PlayerNormalMoveState::PlayerNormalMoveState(PlayerControl* parent) : FighterNormalMoveState(parent), _parent(parent) {}

void PlayerNormalMoveState::CheckNextState() {
    if (_runStateTime > stateData.endTime) _parent->ChangeState(_parent->idleState.get());
}

NPCNormalMoveState::NPCNormalMoveState(NpcControl* parent) : FighterNormalMoveState(parent), _parent(parent) {}

void NPCNormalMoveState::CheckNextState() {
    if (_runStateTime <= stateData.endTime) return;
    if (AIControl* ai = _parent->aiControl.Get()) {
        ai->NormalMoveThinging();
    } else {
        _parent->ChangeState(_parent->idleState.get());
    }
}

void NPCNormalMoveState::ResetMove() {
    // This path does not go through ExitState, so the hand is switched here.
    isLeftHand = !isLeftHand;
    owner_->SetKI(owner_->KI() - stateData.kiCost);
    BeginShot();
}

}  // namespace kestrix
