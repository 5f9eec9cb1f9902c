#pragma once

#include "fighters/BasicState.h"
#include "fighters/CharacterInfo.h"

namespace kestrix {

class BaseCharacter;
class PlayerControl;
class NpcControl;

/// The ki blast: one shot per entry, alternating hands.
class FighterNormalMoveState : public BasicState {
public:
    explicit FighterNormalMoveState(BaseCharacter* owner) : BasicState(StateID::NormalMoveStateID), owner_(owner) {}
    void LoadData() override;
    /// Ki >= kiCost.
    [[nodiscard]] bool CanEnterState() override;
    void EnterState() override;
    void ExcuseState() override;
    void ExitState() override;

    void SpawnParticleFX();
    void SpawnProjectile();

    bool isLeftHand = false;
    float _runStateTime = 0.0f;
    NormalMoveData stateData;
    bool isSpawnParticle = false;
    bool isSpawnProjectile = false;

protected:
    /// The enter steps after the ki payment (face, sound, animation, timers).
    void BeginShot();
    BaseCharacter* owner_;
};

class PlayerNormalMoveState final : public FighterNormalMoveState {
public:
    explicit PlayerNormalMoveState(PlayerControl* parent);
    void CheckNextState() override;

private:
    PlayerControl* _parent;
};

class NPCNormalMoveState final : public FighterNormalMoveState {
public:
    explicit NPCNormalMoveState(NpcControl* parent);
    void CheckNextState() override;
    /// Fires again without leaving the state (other hand; pays ki even in the tutorial).
    void ResetMove();

private:
    NpcControl* _parent;
};

}  // namespace kestrix
