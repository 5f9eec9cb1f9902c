/*
 * Runs a fighter's melee moves: the combo step, the strong dash attack and the counter. LoadData
 * copies the tuning of the owner's current form into stateData, EnterState resets the run, and
 * ExcuseState moves the fighter and advances _runStateTime. ReloadState is how a hit is reported
 * to the running state; it flips the flags that ExcuseState and CheckNextState branch on. The
 * player variants pick the next state from input, while the NPC variants leave the choice to
 * AIControl when there is one. LoadData has to come before EnterState, which already reads speeds
 * and sounds from stateData.
 */
#include "combat/AttackStates.h"

#include <cmath>

#include "ai/AIControl.h"
#include "combat/BaseSkill.h"
#include "effects/FighterEffectSpam.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "fighters/FighterAnimator.h"
#include "fighters/FighterMoveController2D.h"
#include "fighters/NpcControl.h"
#include "fighters/PlayerControl.h"

namespace kestrix {

using engine::Time;
using engine::Vector2;

namespace {

void MoveAtk(BaseCharacter* f, Vector2 delta) {
    if (FighterMoveController2D* m = f->moveHandler.Get()) m->moveATK(delta);
}

void Play(BaseCharacter* f, AnimationIndex::eAnimationIndex index, const std::string& custom) {
    if (FighterAnimator* a = f->animator.Get()) a->Play(index, custom);
}

// Angle of v in the XY plane, in degrees from the positive x axis: (0, 1) gives 90 and (-1, 0)
// gives 180. A zero vector has no angle and gives 0.
float DegreesOf(engine::Vector3 v) {
    return (v.x != 0.0f || v.y != 0.0f) ? std::atan2(v.y, v.x) * engine::kRad2Deg : 0.0f;
}

}  // namespace

// ---- combo step ----

void FighterAtkComboState::LoadData() {
    const auto& atk = owner_->currentPowerData().atkData;
    // The sign is tested before the cast, because -1 as size_t would be a huge index.
    if (_comboIndex >= 0 && static_cast<size_t>(_comboIndex) < atk.size()) {
        stateData = atk[static_cast<size_t>(_comboIndex)];
    } else {
        // Content error: the form lists fewer than four combo steps; the step then does nothing and ends at once.
        engine::Log::Error("%s: no atkData for combo step %d", owner_->gameObject()->name().c_str(), _comboIndex);
        // Overwrites what an earlier LoadData left, so a step missing from this form does not run
        // on another form's data.
        stateData = AtkStateData{};
    }
}

void FighterAtkComboState::EnterState() {
    _runStateTime = 0.0f;
    _atkSpeed = stateData.spdMax;
    _atkDirection = owner_->GetAtkDirection().XY();
    _isHitOP = false;
    _isHitBlock = false;
    const auto& names = owner_->currentPowerData().comboAttackList;
    static const std::string kNone;
    // A list shorter than the combo falls back to kNone instead of reading past its end.
    const std::string& name =
        static_cast<size_t>(_comboIndex) < names.size() ? names[static_cast<size_t>(_comboIndex)] : kNone;
    // Relies on the combo entries being consecutive in the enum: step 2 plays ATK_COMBO_0 + 2.
    Play(owner_, static_cast<AnimationIndex::eAnimationIndex>(AnimationIndex::ATK_COMBO_0 + _comboIndex), name);
    owner_->UpdateFacingEnemy();
    owner_->PlaySound(stateData.atkSound);
}

void FighterAtkComboState::ExcuseState() {
    float dt = Time::deltaTime();
    // The lunge stops at the first reported hit or block, or when moveTime is up. Speed drops by a
    // fixed amount per second after each move: at speed 100, friction 200 and dt 0.1 the fighter
    // moves 10 and goes on at 80.
    if (!_isHitOP && !_isHitBlock && _runStateTime < stateData.moveTime) {
        MoveAtk(owner_, _atkDirection * _atkSpeed * dt);
        if (_atkSpeed <= 0.0f) {
            _atkSpeed = 0.0f;
        } else {
            _atkSpeed -= stateData.friction * dt;
        }
    } else {
        owner_->SetGhosting(false);
    }
    _runStateTime += dt;
}

void FighterAtkComboState::ExitState() {
    // KI for a landed step is paid here, so it is given once per step however often the hit was
    // reported. A full bar gets nothing.
    if (_isHitOP && owner_->KI() < owner_->currentPowerData().maxKI) owner_->SetKI(owner_->KI() + 5.0f);
    owner_->SetGhosting(false);
}

void FighterAtkComboState::ReloadState(const ReloadStateParam* reloadData) {
    // The cast gives null for a null pointer as well as for another param type. Both cases clear
    // the flags, even ones set by an earlier report.
    const auto* p = dynamic_cast<const AtkReloadParam*>(reloadData);
    _isHitOP = p != nullptr && p->isHitOP;
    _isHitBlock = p != nullptr && p->isHitBlock;
}

PlayerAtkComboState::PlayerAtkComboState(PlayerControl* parent, int comboIndex)
    : FighterAtkComboState(parent, comboIndex), _parent(parent) {}

// Input counts only between changeTime and endTime. With 0.2 and 0.5, an attack at 0.3 starts the
// next step, while at 0.6 the fighter goes to idle or move whatever is pressed. endTime is tested
// first, so a long frame that jumps past both times ends the combo.
void PlayerAtkComboState::CheckNextState() {
    const InputManager& in = *_parent->inputCtr;
    if (_runStateTime > stateData.endTime) {
        if (in.moveX == 0.0f && in.moveY == 0.0f) {
            _parent->ChangeState(_parent->idleState.get());
        } else {
            _parent->ChangeState(_parent->moveState.get());
        }
    } else if (_runStateTime > stateData.changeTime) {
        // Steps before the last can only chain into the next one, which keeps the index + 1 inside
        // the array. The last step opens block, charge and ki instead, in that order of priority.
        if (_comboIndex < GameConfig::MAX_ATK_COMBO - 1) {
            if (in.attack) _parent->ChangeState(_parent->atkComboState[static_cast<size_t>(_comboIndex + 1)].get());
        } else if (in.blockHold) {
            _parent->ChangeState(_parent->blockState.get());
        } else if (in.charge) {
            _parent->ChangeState(_parent->chargeEnergyState.get());
        } else if (in.ki && _parent->normalMoveState->CanEnterState()) {
            _parent->ChangeState(_parent->normalMoveState.get());
        }
    }
}

NPCAtkComboState::NPCAtkComboState(NpcControl* parent, int comboIndex)
    : FighterAtkComboState(parent, comboIndex), _parent(parent) {}

void NPCAtkComboState::EnterState() {
    FighterAtkComboState::EnterState();
    // The parent keeps this object and enters it again, so a flag left set would stop the AI from
    // being asked the next time.
    isAiThinking = false;
}

void NPCAtkComboState::CheckNextState() {
    if (_runStateTime > stateData.endTime) {
        _parent->ChangeState(_parent->idleState.get());
    } else if (_runStateTime > stateData.changeTime && !isAiThinking) {
        // Limits the AI to one question per entry. The flag is raised before the call, because a
        // re-entry from inside the call clears it and a later write would undo that. If the AI
        // does not change state, endTime leads to idle.
        isAiThinking = true;
        if (AIControl* ai = _parent->aiControl.Get()) ai->AtkComboThinking(_comboIndex, _isHitOP, _isHitBlock);
    }
}

// ---- strong attack ----

void FighterSuperMoveState::LoadData() { stateData = owner_->currentPowerData().superMoveData; }

// Starts the dash phase. The strong-hit phase follows only if ReloadState is called; otherwise the
// move ends as a plain dash.
void FighterSuperMoveState::EnterState() {
    _runStateTime = 0.0f;
    _pushSpeed = stateData.spdMax;
    _atkDirection = owner_->GetAtkDirection().XY();
    _isHitOP = false;
    owner_->PlayAnimation(AnimationIndex::SUPER_ATK_DASH);
    owner_->SetGhosting(true);
    owner_->PlaySound(stateData.pushSound);
    owner_->Cue(CameraCue::Shake);
}

void FighterSuperMoveState::ExcuseState() {
    float dt = Time::deltaTime();
    if (!_isHitOP && _runStateTime < stateData.moveTime) {
        MoveAtk(owner_, _atkDirection * _pushSpeed * dt);
        if (_pushSpeed <= 0.0f) {
            _pushSpeed = 0.0f;
        } else {
            // Friction here takes a share of the current speed, unlike the combo step's fixed
            // amount: at speed 100, friction 2 and dt 0.1 it goes to 80, then 64.
            _pushSpeed -= stateData.friction * _pushSpeed * dt;
        }
    } else {
        owner_->SetGhosting(false);
    }
    _runStateTime += dt;
}

void FighterSuperMoveState::ReloadState(const ReloadStateParam* /*reloadData*/) {
    _isHitOP = true;
    // The hit phase is timed from the contact, not from the start of the dash, so endAtkTime does
    // not depend on how far the dash got.
    _runStateTime = 0.0f;
    owner_->SetGhosting(false);
    owner_->PlayAnimation(AnimationIndex::SUPER_ATK);
    owner_->PlaySound(stateData.atkSound);
}

void FighterSuperMoveState::ExitState() { owner_->SetGhosting(false); }

// Each phase has its own limit. With endMoveTime 0.6 and endAtkTime 0.9, a time of 0.7 ends a dash
// that missed but not a hit.
bool FighterSuperMoveState::Ended() const {
    return _runStateTime > (_isHitOP ? stateData.endAtkTime : stateData.endMoveTime);
}

PlayerSuperMoveState::PlayerSuperMoveState(PlayerControl* parent) : FighterSuperMoveState(parent), _parent(parent) {}

void PlayerSuperMoveState::CheckNextState() {
    if (Ended()) _parent->ChangeState(_parent->idleState.get());
}

NPCSuperMoveState::NPCSuperMoveState(NpcControl* parent) : FighterSuperMoveState(parent), _parent(parent) {}

// Nothing records that the AI was asked, so it is called on each check after the end until it
// leaves this state.
void NPCSuperMoveState::CheckNextState() {
    if (!Ended()) return;
    AIControl* ai = _parent->aiControl.Get();
    if (ai == nullptr) {
        _parent->ChangeState(_parent->idleState.get());
    } else if (_isHitOP) {
        ai->StrongAtkThinging();
    } else {
        ai->EndCurrentTask();
    }
}

// ---- counter ----

void FighterCounterState::LoadData() {
    stateData = owner_->currentPowerData().counterStateData;
    // Must follow the assignment above, since it walks the lists in stateData.
    AddPrefabs();
}

void FighterCounterState::AddPrefabs() {
    FighterEffectSpam* fx = owner_->effectSpam.Get();
    // Without an effect pool there is nothing to register, and the two Spawn methods then create
    // nothing either.
    if (fx == nullptr) return;
    for (const ParticleEffect& p : stateData.particleFx) fx->AddNewPrefab(p.prefab, 1);
    for (const Projectile& p : stateData.projectile) fx->AddNewPrefab(p.prefab, 1);
}

void FighterCounterState::EnterState() {
    // Stays true through the triggered part too; only ExitState clears it.
    owner_->canCounterAtk = true;
    owner_->PlayAnimation(AnimationIndex::COUNTER_PREPARE);
    owner_->SetGhosting(true);
    owner_->PlaySound(SoundIndex::COUNTER);
    counterActive = false;
    _runStateTime = 0.0f;
    spawnProjectileIndex = 0;
    spawnFXIndex = 0;
    _counterSpeed = stateData.spd;
    _counterDirection = owner_->GetAtkDirection().XY();
}

void FighterCounterState::ExcuseState() {
    if (!counterActive) {
        if (_runStateTime >= stateData.moveTime) {
            owner_->SetGhosting(false);
        } else {
            MoveAtk(owner_, _counterDirection * _counterSpeed * Time::deltaTime());
            // A factor per call, not scaled by deltaTime: 0.9 takes 100 to 90, then 81. Values are
            // not interchangeable with the friction of the other states.
            _counterSpeed *= stateData.friction;
        }
    } else {
        for (size_t i = 0; i < stateData.projectile.size(); ++i) {
            // Spawns each entry once, provided the list is sorted by timeCreate. With times 0.1
            // and 0.3, a run time of 0.2 spawns entry 0 and raises the index to 1; at 0.35 entry 0
            // is skipped and entry 1 spawns. An entry placed after a later one would be passed
            // over.
            if (stateData.projectile[i].timeCreate < _runStateTime && spawnProjectileIndex <= static_cast<int>(i)) {
                SpawnProjectile(static_cast<int>(i));
                ++spawnProjectileIndex;
            }
        }
        for (size_t i = 0; i < stateData.particleFx.size(); ++i) {
            // Same scheme and same need for sorted times, with its own index so effects and
            // projectiles advance independently.
            if (stateData.particleFx[i].timeCreate < _runStateTime && spawnFXIndex <= static_cast<int>(i)) {
                SpawnFX(static_cast<int>(i));
                ++spawnFXIndex;
            }
        }
    }
    _runStateTime += Time::deltaTime();
}

// Restarting the clock makes timeCreate and counterTime count from the trigger. The spawn indices
// are reset only in EnterState, so a second trigger within one run does not fire spent entries
// again.
void FighterCounterState::ReloadState(const ReloadStateParam* /*reloadData*/) {
    counterActive = true;
    _runStateTime = 0.0f;
    owner_->PlayAnimation(AnimationIndex::COUNTER);
    owner_->SetGhosting(false);
    owner_->ForceFacingEnemy();
}

void FighterCounterState::ExitState() {
    owner_->canCounterAtk = false;
    owner_->SetGhosting(false);
}

void FighterCounterState::SpawnProjectile(int i) {
    const Projectile& p = stateData.projectile[static_cast<size_t>(i)];
    FighterEffectSpam* fx = owner_->effectSpam.Get();
    engine::GameObject* go = fx != nullptr ? fx->SpawnPrefab(p.prefab) : nullptr;
    // The shot is dropped when no object comes back. ExcuseState advances the index anyway, so it
    // is not tried again.
    if (go == nullptr) return;
    go->transform()->SetPosition(owner_->CalculatorSpawnPosition(p.offset));
    go->transform()->SetEulerZ(DegreesOf(owner_->GetAtkDirection()));
    if (BaseSkill* skill = go->GetComponent<BaseSkill>()) {
        // Started last, once position and rotation are set, because a projectile flies along its
        // own right axis.
        skill->StartSkill(owner_);
    } else {
        engine::Log::Error("Counter projectile %s has no BaseSkill", p.prefab.c_str());
    }
}

void FighterCounterState::SpawnFX(int i) {
    const ParticleEffect& p = stateData.particleFx[static_cast<size_t>(i)];
    FighterEffectSpam* fx = owner_->effectSpam.Get();
    engine::GameObject* go = fx != nullptr ? fx->SpawnPrefab(p.prefab) : nullptr;
    if (go == nullptr) return;
    go->transform()->SetPosition(owner_->CalculatorSpawnPosition(p.offset));
    go->transform()->SetEulerZ(DegreesOf(owner_->GetAtkDirection()));
}

PlayerCounterState::PlayerCounterState(PlayerControl* parent) : FighterCounterState(parent), _parent(parent) {}

// An untriggered counter runs to endTime and can pass straight into a held block. A triggered one
// is timed by counterTime and goes to idle.
void PlayerCounterState::CheckNextState() {
    if (!counterActive && _runStateTime > stateData.endTime) {
        if (_parent->inputCtr->blockHold) {
            _parent->ChangeState(_parent->blockState.get());
        } else {
            _parent->ChangeState(_parent->idleState.get());
        }
    } else if (counterActive && _runStateTime > stateData.counterTime) {
        _parent->ChangeState(_parent->idleState.get());
    }
}

NPCCounterState::NPCCounterState(NpcControl* parent) : FighterCounterState(parent), _parent(parent) {}

// The AI plans a follow-up only after a triggered counter; an untriggered one just closes the
// current task.
void NPCCounterState::CheckNextState() {
    bool ended = counterActive ? _runStateTime > stateData.counterTime : _runStateTime > stateData.endTime;
    if (!ended) return;
    AIControl* ai = _parent->aiControl.Get();
    if (ai == nullptr) {
        _parent->ChangeState(_parent->idleState.get());
    } else if (counterActive) {
        ai->CounterThinging();
    } else {
        ai->EndCurrentTask();
    }
}

}  // namespace kestrix
