/*
 * Runs what a fighter does outside its attacks: idling, flying, teleporting, blocking, charging,
 * being hit, dying and winning. The shared Fighter* classes act on the character through owner_,
 * while the Player* classes choose the next state from the input and most NPC* classes leave that
 * choice to the AI. The fighter holds its state objects and reuses them, so timers and flags have
 * to be reset on entry. Motion goes through the fighter's mover, whose velocity and contact flags
 * (grounded, wall, sky) are read back to continue a movement, bounce or land. Tuning values come
 * from the current power level's data or from the hitData of the blow, which must be filled in
 * before a hit state starts.
 */
#include "fighters/FighterStates.h"

#include <algorithm>
#include <cmath>

#include "ai/AIControl.h"
#include "battle/MapInfo.h"
#include "effects/FighterEffectSpam.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "fighters/FighterAnimator.h"
#include "fighters/FighterMoveController2D.h"
#include "fighters/NpcControl.h"
#include "fighters/PlayerControl.h"
#include "battle/InGameManager.h"

namespace kestrix {

using engine::Time;
using engine::Vector2;

namespace {

// The clamp keeps a long frame from overshooting: with a factor of 20 and a frame of 0.1 s, t
// would be 2 and is cut to 1, which lands exactly on b.
float Lerp(float a, float b, float t) { return a + (b - a) * engine::Mathf::Clamp(t, 0.0f, 1.0f); }

FighterMoveController2D* Mover(BaseCharacter* f) { return f->moveHandler.Get(); }

void Move(BaseCharacter* f, Vector2 delta) {
    // A fighter without a mover simply stays where it is.
    if (FighterMoveController2D* m = Mover(f)) m->move(delta);
}

FighterEffectSpam* Fx(BaseCharacter* f) { return f->effectSpam.Get(); }

AIControl* Ai(NpcControl* n) { return n->aiControl.Get(); }

// In the air the body leans toward the opponent, and the attack box hangs off it, so the
// body keeps its turn; only the drawn skeleton is turned back to stand upright.
void KeepFigureUpright(BaseCharacter* f, bool upright) {
    // Any link of this chain may be absent; without a parent node there is no tilt to cancel and
    // nothing is changed.
    FighterAnimator* a = f->animator.Get();
    engine::SkeletonAnimation* sk = a != nullptr ? a->ActiveSkeleton() : nullptr;
    engine::Transform* node = sk != nullptr ? sk->transform() : nullptr;
    engine::Transform* parent = node != nullptr ? node->parent() : nullptr;
    if (parent == nullptr) return;
    float angle = 0.0f;
    if (upright) {
        Vector2 up = parent->up();
        // The parent's lean from vertical, counter-clockwise positive. An up vector of (-1, 0)
        // gives atan2(1, 0), or 90 degrees, and the skeleton then gets -90 to cancel it.
        float tilt = std::atan2(-up.x, up.y) * engine::kRad2Deg;
        // Under a mirrored parent a local turn reads the other way round.
        engine::Vector3 s = parent->lossyScale();
        angle = s.x * s.y < 0.0f ? tilt : -tilt;
    }
    // With upright false the angle is still 0 here, so the same line takes the correction away
    // again. The node is written only when its angle really changes.
    if (node->localEulerZ() != angle) node->SetLocalEulerZ(angle);
}

// Where the body box fits inside the map's ground, walls and ceiling, as the mover's clamp keeps it.
Vector2 InsideMap(const FighterMoveController2D& m, Vector2 at) {
    const MapInfo* map = m.mapInfo.Get();
    if (map == nullptr) return at;
    // Half the body box, so that its edges and not its centre stop at the map's borders. Without a
    // collider the position itself is clamped.
    Vector2 h{0, 0};
    if (const engine::BoxCollider2D* box = m.bodyBoxCollider.Get()) h = box->size() * 0.5f;
    // The outer max is applied last, so on a map narrower than the body the left border wins, and
    // likewise the ground in the next line. Example: with ground 0 and a half height of 40, a
    // wanted y of -10 becomes 40.
    at.x = std::max(map->left + h.x, std::min(at.x, map->right - h.x));
    at.y = std::max(map->ground + h.y, std::min(at.y, map->sky - h.y));
    return at;
}

}  // namespace

// ---- idle ----

void FighterIdleState::EnterState() { owner_->PlayAnimation(AnimationIndex::IDLE); }
void FighterIdleState::ExcuseState() { owner_->UpdateFacingEnemy(); }

PlayerIdleState::PlayerIdleState(PlayerControl* parent) : FighterIdleState(parent), _parent(parent) {}

// The first matching control wins, so the order is the priority. A ki press uses up the frame even
// when normalMoveState refuses it: attack, movement and teleport are then not looked at. Teleport
// comes last, so it needs a centred stick here.
void PlayerIdleState::CheckNextState() {
    const InputManager& in = *_parent->inputCtr;
    if (in.blockHold) {
        _parent->ChangeState(_parent->blockState.get());
    } else if (in.charge) {
        _parent->ChangeState(_parent->chargeEnergyState.get());
    } else if (in.ki) {
        if (_parent->normalMoveState->CanEnterState()) _parent->ChangeState(_parent->normalMoveState.get());
    } else if (in.attack) {
        _parent->ChangeState(_parent->atkComboState[0].get());
    } else if (in.moveX != 0.0f || in.moveY != 0.0f) {
        _parent->ChangeState(_parent->moveState.get());
    } else if (in.teleport && _parent->dashState->CanEnterState()) {
        _parent->ChangeState(_parent->dashState.get());
    }
}

NPCIdleState::NPCIdleState(NpcControl* parent) : FighterIdleState(parent), _parent(parent) {}

void NPCIdleState::CheckNextState() {
    // Without an AI nothing is decided and the fighter goes on idling.
    if (AIControl* ai = Ai(_parent)) ai->IdleStateThinking();
}

// ---- move ----

void FighterMoveState::LoadData() { moveSpeed = owner_->currentPowerData().moveSpd; }

void FighterMoveState::ExcuseState() {
    float dt = Time::deltaTime();
    Vector2 c = Command();
    // Closes a share of dt * 20 of the gap to the wanted speed each frame. With dt 0.02 that is
    // 0.4, so a start from 0 towards 150 gives 60, then 96.
    _velocity.x = Lerp(_velocity.x, c.x * moveSpeed.x, dt * smoothedMovementFactor);
    float opY = owner_->GetOpDirection().y;
    // Climbing or diving towards the opponent's height is 50 units faster than moving away from
    // it: with moveSpeed.y at 100, a full command aims for 150 instead of 100. At equal height
    // there is no bonus.
    bool towardOpponent = (opY < 0.0f && c.y < 0.0f) || (opY > 0.0f && c.y > 0.0f);
    float targetY = towardOpponent ? c.y * (moveSpeed.y + 50.0f) : c.y * moveSpeed.y;
    _velocity.y = Lerp(_velocity.y, targetY, dt * smoothedMovementFactor);
    Move(owner_, _velocity * dt);
    // The next frame smooths from the velocity the mover ended up with, not from the one asked
    // for.
    if (FighterMoveController2D* m = Mover(owner_)) _velocity = m->velocity;
    owner_->UpdateFacingEnemy();

    bool grounded = owner_->IsGrounded();
    // An exact diagonal counts as horizontal. With no command at all neither branch applies, and
    // the last animation keeps running while the velocity fades.
    if (std::fabs(c.x) < std::fabs(c.y)) {
        if (c.y > 0.0f) {
            owner_->PlayAnimation(AnimationIndex::MOVE_UP);
        } else if (c.y < 0.0f) {
            owner_->PlayAnimation(grounded ? AnimationIndex::IDLE : AnimationIndex::MOVE_DOWN);
        }
    } else if (c.x != 0.0f) {
        // Forward and back are relative to the facing, which was updated just above.
        bool forward = owner_->isFacingRight ? c.x > 0.0f : c.x < 0.0f;
        if (forward) {
            owner_->PlayAnimation(AnimationIndex::MOVE_FORWARD);
            // timeSpamFX spaces out the ground effects: one can spawn only once it has dropped
            // below zero, then it is set to 0.1 s for forward movement or 0.2 s for backward
            // movement.
            if (grounded && timeSpamFX < 0.0f) {
                if (FighterEffectSpam* fx = Fx(owner_)) fx->SpawnMoveFX(!owner_->isFacingRight);
                timeSpamFX = 0.1f;
            }
        } else {
            owner_->PlayAnimation(AnimationIndex::MOVE_BACK);
            if (grounded && timeSpamFX < 0.0f) {
                if (FighterEffectSpam* fx = Fx(owner_)) fx->SpawnSmokeFX();
                timeSpamFX = 0.2f;
            }
        }
    }
    if (FighterMoveController2D* m = Mover(owner_); m != nullptr && m->becameGroundedThisFrame()) {
        if (FighterEffectSpam* fx = Fx(owner_)) fx->SpawnJumpFX();
    }
    // Stops counting once negative, so a long flight leaves the timer just below zero and ready
    // for the next step on the ground.
    if (timeSpamFX >= 0.0f) timeSpamFX -= dt;
}

PlayerMoveState::PlayerMoveState(PlayerControl* parent) : FighterMoveState(parent), _parent(parent) {}

// Picks up the speed the mover already has, so that smoothing starts from it instead of from the
// _velocity left by the previous visit. NPCMoveState does not do this.
void PlayerMoveState::EnterState() {
    if (FighterMoveController2D* m = Mover(_parent)) _velocity = m->velocity;
}

Vector2 PlayerMoveState::Command() const { return {_parent->inputCtr->moveX, _parent->inputCtr->moveY}; }

// Same priority idea as in idle, but teleport is tested before the centred stick. A refused ki or
// teleport press keeps the fighter in this state for the frame, even if the stick was let go.
void PlayerMoveState::CheckNextState() {
    const InputManager& in = *_parent->inputCtr;
    if (in.blockHold) {
        _parent->ChangeState(_parent->blockState.get());
    } else if (in.charge) {
        _parent->ChangeState(_parent->chargeEnergyState.get());
    } else if (in.ki) {
        if (_parent->normalMoveState->CanEnterState()) _parent->ChangeState(_parent->normalMoveState.get());
    } else if (in.attack) {
        _parent->ChangeState(_parent->atkComboState[0].get());
    } else if (in.teleport) {
        if (_parent->dashState->CanEnterState()) _parent->ChangeState(_parent->dashState.get());
    } else if (in.moveX == 0.0f && in.moveY == 0.0f) {
        _parent->ChangeState(_parent->idleState.get());
    }
}

NPCMoveState::NPCMoveState(NpcControl* parent) : FighterMoveState(parent), _parent(parent) {}

void NPCMoveState::CheckNextState() {
    if (AIControl* ai = Ai(_parent)) ai->MoveStateThinking();
}

// ---- teleport ----

void FighterDashState::LoadData() { stateData = owner_->currentPowerData().dashStateData; }

bool FighterDashState::CanEnterState() {
    // canBeDashAtk belongs to the opponent; FighterHitHardState raises it on entry and drops it on
    // landing or exit. Ki exactly equal to the cost is enough.
    const BaseCharacter* op = owner_->_oppenent.Get();
    return op != nullptr && op->canBeDashAtk && owner_->KI() >= stateData.kiCost;
}

// Also called directly to chain another teleport from within the state, so it must reset
// everything a new one needs. The ki is taken without a check; callers have to ask CanEnterState
// first.
void FighterDashState::EnterState() {
    owner_->PlayAnimation(AnimationIndex::TELEPORT);
    _runStateTime = 0.0f;
    isAtk = false;
    owner_->PlaySound(SoundIndex::TELEPORT);
    owner_->SetKI(owner_->KI() - stateData.kiCost);
    owner_->Report(BattleEventKind::Teleport);
}

void FighterDashState::ExcuseState() {
    // isAtk makes the jump happen once per teleport. It is set even when there is no opponent, in
    // which case the state just runs out its time.
    if (!isAtk && _runStateTime > stateData.waitTime) {
        if (BaseCharacter* op = owner_->_oppenent.Get()) {
            Vector2 opPos = op->transform()->position().XY();
            Vector2 arrival = opPos;
            // CalDashPosition is used as an offset from the opponent, and the sum is then pulled
            // inside the map. Without a mover the arrival is the opponent's own position.
            if (FighterMoveController2D* m = Mover(owner_)) arrival = InsideMap(*m, opPos + m->CalDashPosition(opPos));
            // The attack's direction follows where the fighter really arrived.
            Vector2 offset = arrival - opPos;
            // Example: the opponent is at height 50, the planned offset is (30, -60) and the
            // lowest allowed height is 40. The fighter arrives at 40, the offset becomes (30,
            // -10), and a horizontal attack is chosen where the plan would have given a vertical
            // one.
            lastOffset = offset;
            // The move is in the plane only; depth is kept.
            engine::Vector3 p = owner_->transform()->position();
            owner_->transform()->SetPosition({arrival.x, arrival.y, p.z});
            owner_->UpdateFacingEnemy();
            AnimationIndex::eAnimationIndex atk;
            // Ties go to the vertical attacks, so a zero offset plays TELEPORT_ATK_UP. From below
            // the opponent the attack goes up, from above it goes down; the horizontal pair
            // depends on the side of arrival, not on the facing.
            if (std::fabs(offset.x) <= std::fabs(offset.y)) {
                atk = offset.y <= 0.0f ? AnimationIndex::TELEPORT_ATK_UP : AnimationIndex::TELEPORT_ATK_DOWN;
            } else {
                atk = offset.x <= 0.0f ? AnimationIndex::TELEPORT_ATK_FORWARD : AnimationIndex::TELEPORT_ATK_BACK;
            }
            owner_->PlayAnimation(atk);
        }
        isAtk = true;
    }
    _runStateTime += Time::deltaTime();
}

PlayerDashState::PlayerDashState(PlayerControl* parent) : FighterDashState(parent), _parent(parent) {}

void PlayerDashState::CheckNextState() {
    // The end is tested first, so a chain is possible only between changeTime and endTime.
    // Chaining calls EnterState directly, which rewinds the clock without going through
    // ChangeState.
    if (_runStateTime > stateData.endTime) {
        _parent->ChangeState(_parent->idleState.get());
    } else if (_runStateTime > stateData.changeTime && _parent->inputCtr->teleport && CanEnterState()) {
        EnterState();
    }
}

NPCDashState::NPCDashState(NpcControl* parent) : FighterDashState(parent), _parent(parent) {}

void NPCDashState::CheckNextState() {
    AIControl* ai = Ai(_parent);
    // At the end the AI closes its task and decides what follows; only a fighter without one goes
    // to idle by itself. Between changeTime and endTime the AI is asked on each check whether to
    // go on, and ResetDash lets it chain.
    if (_runStateTime > stateData.endTime) {
        if (ai != nullptr) {
            ai->EndCurrentTask();
        } else {
            _parent->ChangeState(_parent->idleState.get());
        }
    } else if (_runStateTime > stateData.changeTime && ai != nullptr) {
        ai->DashAtkThinging();
    }
}

// ---- block ----

void FighterBlockState::EnterState() {
    owner_->PlaySound(SoundIndex::JUMP);
    owner_->PlayAnimation(AnimationIndex::BLOCK);
}

void FighterBlockState::ReloadState(const ReloadStateParam* /*reloadData*/) { owner_->ForceFacingEnemy(); }

PlayerBlockState::PlayerBlockState(PlayerControl* parent) : FighterBlockState(parent), _parent(parent) {}

void PlayerBlockState::CheckNextState() {
    // The block lasts exactly as long as the control is held; there is no minimum time.
    if (!_parent->inputCtr->blockHold) _parent->ChangeState(_parent->idleState.get());
}

NPCBlockState::NPCBlockState(NpcControl* parent) : FighterBlockState(parent), _parent(parent) {}

void NPCBlockState::ReloadState(const ReloadStateParam* reloadData) {
    // Turn to the opponent first, then extend the block, so the AI decides with the new time
    // already set. Under alertAtkCombo, 0.2 s left becomes 0.4 s, while 0.7 s stays as it is.
    FighterBlockState::ReloadState(reloadData);
    AIControl* ai = Ai(_parent);
    if (ai == nullptr) return;
    if (ai->alertAtkCombo) SetBlockTime(0.4f);
    ai->BlockStateThinking();
}

void NPCBlockState::ExcuseState() { blockTime -= Time::deltaTime(); }

void NPCBlockState::CheckNextState() {
    // A remaining time of exactly 0 still blocks; it has to be counted below zero.
    if (blockTime >= 0.0f) return;
    if (AIControl* ai = Ai(_parent)) {
        ai->EndCurrentTask();
    } else {
        _parent->ChangeState(_parent->idleState.get());
    }
}

// ---- charge and transformation ----

void FighterChargeEnergyState::EnterState() {
    // Entry picks one of three cases: ki below the maximum starts a charge, full ki at the last
    // power level only poses, and full ki with a level left transforms.
    isMaxKi = false;
    const CharacterInfo& info = owner_->currentPowerData();
    if (owner_->KI() < info.maxKI) {
        owner_->PlayAnimation(AnimationIndex::CHARGE);
        waitTime = info.chargeEnergyData.waitTime;
        isActiveCharge = false;
    } else if (owner_->isMaxPowerLevel()) {
        isMaxKi = true;
        owner_->PlayAnimation(AnimationIndex::IDLE);
        // The wind-up counts as over: releasing the control ends the charge at once.
        waitTime = -1.0f;
    } else {
        // The cost is paid before the level changes. ExcuseState later compares what is left with
        // the new level's maximum, so charging can carry on in the new form.
        owner_->SetKI(owner_->KI() - 50.0f);
        owner_->PowerUpLevel();
        // Fetched again because PowerUpLevel changes which data is current; colour and duration
        // must be those of the new form, not of info.
        const CharacterInfo& next = owner_->currentPowerData();
        if (FighterEffectSpam* fx = Fx(owner_)) fx->ShowAuraTranform(true, next.kiColor);
        owner_->PlayAnimation(AnimationIndex::TRANSFORM);
        owner_->PlaySound(SoundIndex::TRANSFORM);
        waitTime = next.chargeEnergyData.tranformTime;
        isActiveCharge = false;
    }
    KeepFigureUpright(owner_, true);
}

void FighterChargeEnergyState::ExcuseState() {
    if (!isMaxKi) {
        const CharacterInfo& info = owner_->currentPowerData();
        if (!isActiveCharge) {
            // Wind-up and transformation share this countdown. When it is over, the looping part
            // starts and the transformation aura is turned off, whether or not one was shown.
            // waitTime then stays negative, which PlayerChargeEnergyState needs to accept a
            // release.
            if (waitTime < 0.0f) {
                isActiveCharge = true;
                owner_->Cue(CameraCue::Shake);
                owner_->PlayAnimation(AnimationIndex::CHARGE);
                if (FighterEffectSpam* fx = Fx(owner_)) {
                    fx->ShowAuraTranform(false, info.kiColor);
                    fx->ShowAura(true, owner_->IsGrounded(), info.kiColor);
                }
            }
            waitTime -= Time::deltaTime();
        } else if (owner_->KI() >= info.maxKI) {
            // Filling up here does not transform. That choice is made only in EnterState, so the
            // fighter has to leave the charge and start it again.
            isMaxKi = true;
            if (FighterEffectSpam* fx = Fx(owner_)) fx->ShowAura(false, owner_->IsGrounded(), info.kiColor);
            owner_->PlayAnimation(AnimationIndex::IDLE);
        } else {
            // recoverySpd is ki per second: 50 with a frame of 0.02 s adds 1.
            owner_->SetKI(owner_->KI() + Time::deltaTime() * info.chargeEnergyData.recoverySpd);
        }
    }
    // Facing can change the body's lean, so the skeleton is straightened after it, and again each
    // frame.
    owner_->UpdateFacingEnemy();
    KeepFigureUpright(owner_, true);
}

void FighterChargeEnergyState::ExitState() {
    // The charge can be left in any phase, so the skeleton's turn and both auras are undone
    // whatever was active.
    KeepFigureUpright(owner_, false);
    if (FighterEffectSpam* fx = Fx(owner_)) {
        engine::Color c = owner_->currentPowerData().kiColor;
        fx->ShowAuraTranform(false, c);
        fx->ShowAura(false, owner_->IsGrounded(), c);
    }
}

PlayerChargeEnergyState::PlayerChargeEnergyState(PlayerControl* parent)
    : FighterChargeEnergyState(parent), _parent(parent) {}

void PlayerChargeEnergyState::CheckNextState() {
    const InputManager& in = *_parent->inputCtr;
    // A block press, ki or attack can break off the charge even during the wind-up. Merely letting
    // go cannot: the fighter stays until waitTime is below zero. A refused ultimate also keeps it
    // charging.
    if (in.blockPress) {
        _parent->ChangeState(_parent->counterState.get());
    } else if (in.ki) {
        if (_parent->ultimateMoveState->CanEnterState()) _parent->ChangeState(_parent->ultimateMoveState.get());
    } else if (in.attack) {
        _parent->ChangeState(_parent->superMoveState.get());
    } else if (in.charge) {
        // stay
    } else if (waitTime < 0.0f) {
        _parent->ChangeState(_parent->idleState.get());
    }
}

NPCChargeEnergyState::NPCChargeEnergyState(NpcControl* parent) : FighterChargeEnergyState(parent), _parent(parent) {}

void NPCChargeEnergyState::CheckNextState() {
    // isMaxKi tells the AI that staying longer brings no more ki.
    if (AIControl* ai = Ai(_parent)) ai->ChargeEnergyStateThinking(isMaxKi);
}

// ---- hit normal ----

void FighterHitNormalState::Begin() {
    // Shared by the first hit and by hits that land during the stun, so each new blow restarts
    // both the push and the stun clock.
    owner_->ForceFacingEnemy();
    // The blow's own hitDirection only selects the animation; any other value leaves the current
    // one running. The push uses the state's field of the same name.
    if (hitData.hitDirection == HitDirection::Vertical) {
        owner_->PlayAnimation(AnimationIndex::HIT_NORMAL_0);
    } else if (hitData.hitDirection == HitDirection::Horizontal) {
        owner_->PlayAnimation(AnimationIndex::HIT_NORMAL_1);
    }
    // Opposite to the fighter's own attack direction, and so away from the opponent it was just
    // turned to. Normalizing leaves the speed to pushForce alone.
    hitDirection = (-owner_->GetAtkDirection()).XY().Normalized();
    _runStateTime = 0.0f;
    _hitSpeed = hitData.pushForce;
}

void FighterHitNormalState::EnterState() { Begin(); }
void FighterHitNormalState::ReloadState(const ReloadStateParam* /*reloadData*/) { Begin(); }

void FighterHitNormalState::ExcuseState() {
    float dt = Time::deltaTime();
    // moveTime limits the push and stunTime the whole state, so the fighter can stand still for
    // the rest of its stun.
    if (_runStateTime < hitData.moveTime) {
        Move(owner_, hitDirection * _hitSpeed * dt);
        if (_hitSpeed > 0.0f) {
            // Friction takes a share of the present speed, so the push fades quickly at first and
            // then slowly. With friction 5 and dt 0.02, a speed of 300 goes to 270, then 243.
            _hitSpeed -= hitData.friction * _hitSpeed * dt;
        } else {
            _hitSpeed = 0.0f;
        }
    }
    _runStateTime += dt;
}

// Past its stun an opponent's hit reaction ends its AI task, which decides
// where it goes; without an AI it stands up.
static void NpcStunOver(NpcControl* npc) {
    if (AIControl* ai = Ai(npc)) {
        ai->EndCurrentTask();
    } else {
        npc->ChangeState(npc->idleState.get());
    }
}

PlayerHitNormalState::PlayerHitNormalState(PlayerControl* parent) : FighterHitNormalState(parent), _parent(parent) {}

void PlayerHitNormalState::CheckNextState() {
    if (_runStateTime > hitData.stunTime) _parent->ChangeState(_parent->idleState.get());
}

NPCHitNormalState::NPCHitNormalState(NpcControl* parent) : FighterHitNormalState(parent), _parent(parent) {}

void NPCHitNormalState::EnterState() {
    FighterHitNormalState::EnterState();
    // Drops whatever the AI was doing, as its plan no longer fits. A further hit during the stun
    // goes through ReloadState and does not stop a task again.
    if (AIControl* ai = Ai(_parent)) ai->ForceStopTask();
}

void NPCHitNormalState::CheckNextState() {
    if (_runStateTime > hitData.stunTime) NpcStunOver(_parent);
}

// ---- hit hard ----

void FighterHitHardState::PlayKnockedAway() {
    if (FighterAnimator* a = owner_->animator.Get()) a->PlayPreferred(AnimationIndex::HIT_HARD, kTumbleAnimation);
}

void FighterHitHardState::EnterState() {
    // Opens the window in which the opponent's FighterDashState::CanEnterState accepts a teleport.
    owner_->canBeDashAtk = true;
    owner_->ForceFacingEnemy();
    PlayKnockedAway();
    owner_->SetGhosting(true);
    _hitSpeed = hitData.pushForce;
    _runStateTime = 0.0f;
    hitDirection = (-owner_->GetAtkDirection()).XY().Normalized();
}

void FighterHitHardState::ReloadState(const ReloadStateParam* /*reloadData*/) {
    // Restarts the flight with the new blow but leaves canBeDashAtk alone: still true when hit in
    // the air, false once the fighter has landed.
    owner_->ForceFacingEnemy();
    owner_->SetGhosting(true);
    PlayKnockedAway();
    owner_->UpdateFacingEnemy();
    hitDirection = (-owner_->GetAtkDirection()).XY().Normalized();
    _runStateTime = 0.0f;
    _hitSpeed = hitData.pushForce;
}

void FighterHitHardState::ExcuseState() {
    float dt = Time::deltaTime();
    if (_runStateTime >= hitData.moveTime) {
        owner_->SetGhosting(false);
    } else {
        if (FighterMoveController2D* m = Mover(owner_)) {
            // The contact flags come from an earlier move, since this frame's Move follows below.
            // Only the blocked axis is reversed: (0.6, 0.8) at a wall becomes (-0.6, 0.8) and
            // keeps its speed.
            if (m->hitWall()) hitDirection.x = -hitDirection.x;
            if (m->hitSky()) hitDirection.y = -hitDirection.y;
            if (m->becameGroundedThisFrame()) {
                // Landing removes the sideways part, so the body does not slide along the ground,
                // and closes the teleport window. The stun clock runs on unchanged.
                hitDirection.x = 0.0f;
                owner_->PlayAnimation(AnimationIndex::DEAD);
                if (FighterEffectSpam* fx = Fx(owner_)) fx->SpawnGroundSmashFX();
                owner_->UpdateFacingEnemy();
                owner_->canBeDashAtk = false;
                owner_->PlaySound(SoundIndex::GROUND_SMASH);
            }
        }
        Move(owner_, hitDirection * _hitSpeed * dt);
        if (_hitSpeed > 0.0f) {
            _hitSpeed -= hitData.friction * _hitSpeed * dt;
        } else {
            _hitSpeed = 0.0f;
        }
    }
    _runStateTime += dt;
}

void FighterHitHardState::ExitState() {
    // The state may end before landing or before moveTime is over, so both flags are cleared here
    // as well.
    owner_->canBeDashAtk = false;
    owner_->SetGhosting(false);
}

PlayerHitHardState::PlayerHitHardState(PlayerControl* parent) : FighterHitHardState(parent), _parent(parent) {}

void PlayerHitHardState::CheckNextState() {
    if (_runStateTime > hitData.stunTime) _parent->ChangeState(_parent->idleState.get());
}

NPCHitHardState::NPCHitHardState(NpcControl* parent) : FighterHitHardState(parent), _parent(parent) {}

void NPCHitHardState::EnterState() {
    FighterHitHardState::EnterState();
    if (AIControl* ai = Ai(_parent)) ai->ForceStopTask();
}

void NPCHitHardState::CheckNextState() {
    if (_runStateTime > hitData.stunTime) NpcStunOver(_parent);
}

// ---- dead ----

void FighterDeadState::LieDown() {
    // Set first so that ExcuseState cannot report the same landing twice; DeadLanded is to be told
    // once per death.
    lying_ = true;
    owner_->PlayAnimation(AnimationIndex::DEAD);
    if (FighterEffectSpam* fx = Fx(owner_)) fx->SpawnGroundSmashFX();
    owner_->UpdateFacingEnemy();
    owner_->PlaySound(SoundIndex::GROUND_SMASH);
    InGameManager::DeadLanded(owner_);
}

void FighterDeadState::EnterState() {
    lying_ = false;
    if (owner_->IsGrounded()) {
        LieDown();
        return;
    }
    owner_->SetGhosting(true);
    owner_->PlayAnimation(AnimationIndex::FALL);
    // Thrown backwards, against the facing. With a friction of 300 per second the 500 would take
    // about 1.7 s to fade.
    _velocity.x = owner_->isFacingRight ? -500.0f : 500.0f;
}

void FighterDeadState::ExcuseState() {
    FighterMoveController2D* m = Mover(owner_);
    if (m == nullptr) return;
    // The mover's flags describe where the last frame's fall ended.
    if (m->becameGroundedThisFrame() && !lying_) {
        owner_->SetGhosting(false);
        LieDown();
        return;
    }
    if (m->isGrounded()) return;
    float dt = Time::deltaTime();
    _velocity.y -= gravity * dt;
    float slow = friction * dt;
    // Slows towards zero without crossing it. With dt 0.02 the step is 6: -500 becomes -494, and
    // -4 becomes 0 instead of swinging to 2.
    _velocity.x = std::fabs(_velocity.x) <= slow ? 0.0f : _velocity.x - std::copysign(slow, _velocity.x);
    m->move(_velocity * dt);
    _velocity = m->velocity;
}

PlayerDeadState::PlayerDeadState(PlayerControl* parent) : FighterDeadState(parent) {}
NPCDeadState::NPCDeadState(NpcControl* parent) : FighterDeadState(parent) {}

// ---- win ----

void FighterWinState::EnterState() {
    // The result is reported on entry, so it does not wait for an airborne winner to land.
    RecordResult();
    owner_->StopFacingEnemy();
    owner_->PlayAnimation(owner_->IsGrounded() ? AnimationIndex::WIN : AnimationIndex::MOVE_DOWN);
}

void FighterWinState::ExcuseState() {
    FighterMoveController2D* m = Mover(owner_);
    // Without a mover an airborne winner keeps the MOVE_DOWN pose, since landing is learned only
    // from the mover's flags.
    if (m == nullptr) return;
    if (m->becameGroundedThisFrame()) {
        owner_->PlayAnimation(AnimationIndex::WIN);
        return;
    }
    // On the ground there is nothing left to do; gravity is applied only while still falling.
    if (m->isGrounded()) return;
    float dt = Time::deltaTime();
    _velocity.y -= gravity * dt;
    m->move(_velocity * dt);
    _velocity = m->velocity;
}

PlayerWinState::PlayerWinState(PlayerControl* parent) : FighterWinState(parent) {}

// The game flow hears the win (and the HP it carries) through the battle's events.
void PlayerWinState::RecordResult() { owner_->Report(BattleEventKind::Win, owner_->HP()); }

NPCWinState::NPCWinState(NpcControl* parent) : FighterWinState(parent) {}

// The same Win event as the player's, carrying this fighter's HP; what differs is which fighter
// reports it.
void NPCWinState::RecordResult() { owner_->Report(BattleEventKind::Win, owner_->HP()); }

}  // namespace kestrix
