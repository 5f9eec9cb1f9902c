#pragma once

#include "engine/core/Math.h"
#include "fighters/BasicState.h"
#include "fighters/CharacterInfo.h"

namespace kestrix {

class BaseCharacter;
class PlayerControl;
class NpcControl;

// Movement, defence, hit-reaction and end states. Each state's work lives in a
// shared Fighter* class; the Player* and NPC* classes add only their decision
// point (input or the AI).

class FighterIdleState : public BasicState {
public:
    explicit FighterIdleState(BaseCharacter* owner) : BasicState(StateID::IdleStateID), owner_(owner) {}
    void EnterState() override;
    void ExcuseState() override;

protected:
    BaseCharacter* owner_;
};

class PlayerIdleState final : public FighterIdleState {
public:
    explicit PlayerIdleState(PlayerControl* parent);
    void CheckNextState() override;

private:
    PlayerControl* _parent;
};

class NPCIdleState final : public FighterIdleState {
public:
    explicit NPCIdleState(NpcControl* parent);
    void CheckNextState() override;

private:
    NpcControl* _parent;
};

/// Free flight with a smoothed velocity towards the commanded direction.
class FighterMoveState : public BasicState {
public:
    explicit FighterMoveState(BaseCharacter* owner) : BasicState(StateID::MoveStateID), owner_(owner) {}
    void LoadData() override;
    void ExcuseState() override;

    engine::Vector2 _velocity{0, 0};
    float smoothedMovementFactor = 20.0f;
    engine::Vector2 moveSpeed{150.0f, 100.0f};
    float timeSpamFX = 0.0f;

protected:
    /// The commanded direction this frame: the stick or the AI's moveDirection.
    [[nodiscard]] virtual engine::Vector2 Command() const = 0;
    BaseCharacter* owner_;
};

class PlayerMoveState final : public FighterMoveState {
public:
    explicit PlayerMoveState(PlayerControl* parent);
    void EnterState() override;
    void CheckNextState() override;

private:
    [[nodiscard]] engine::Vector2 Command() const override;
    PlayerControl* _parent;
};

class NPCMoveState final : public FighterMoveState {
public:
    explicit NPCMoveState(NpcControl* parent);
    void CheckNextState() override;

    engine::Vector2 moveDirection{0, 0};  ///< written by the AI

private:
    [[nodiscard]] engine::Vector2 Command() const override { return moveDirection; }
    NpcControl* _parent;
};

/// The teleport next to a knocked-away (or ultimate-charging) opponent.
class FighterDashState : public BasicState {
public:
    explicit FighterDashState(BaseCharacter* owner) : BasicState(StateID::DashStateID), owner_(owner) {}
    void LoadData() override;
    [[nodiscard]] bool CanEnterState() override;
    void EnterState() override;
    void ExcuseState() override;

    DashStateData stateData;
    float _runStateTime = 0.0f;
    bool isAtk = false;
    /// Where the last arrival was, relative to the opponent (tests).
    engine::Vector2 lastOffset{0, 0};

protected:
    BaseCharacter* owner_;
};

class PlayerDashState final : public FighterDashState {
public:
    explicit PlayerDashState(PlayerControl* parent);
    void CheckNextState() override;

private:
    PlayerControl* _parent;
};

class NPCDashState final : public FighterDashState {
public:
    explicit NPCDashState(NpcControl* parent);
    void CheckNextState() override;
    /// Chains a teleport (the enter steps, without leaving the state).
    void ResetDash() { EnterState(); }

private:
    NpcControl* _parent;
};

class FighterBlockState : public BasicState {
public:
    explicit FighterBlockState(BaseCharacter* owner) : BasicState(StateID::BlockStateID), owner_(owner) {}
    void EnterState() override;
    /// Hit while blocking: face the attacker.
    void ReloadState(const ReloadStateParam* reloadData) override;

protected:
    BaseCharacter* owner_;
};

class PlayerBlockState final : public FighterBlockState {
public:
    explicit PlayerBlockState(PlayerControl* parent);
    void CheckNextState() override;

private:
    PlayerControl* _parent;
};

class NPCBlockState final : public FighterBlockState {
public:
    explicit NPCBlockState(NpcControl* parent);
    void ReloadState(const ReloadStateParam* reloadData) override;
    void ExcuseState() override;
    void CheckNextState() override;
    /// Raises the remaining block time to at least t (never lowers it).
    void SetBlockTime(float t) {
        if (blockTime < t) blockTime = t;
    }

    float blockTime = 0.0f;

private:
    NpcControl* _parent;
};

/// Ki charging; with full ki and a further form, the transformation.
class FighterChargeEnergyState : public BasicState {
public:
    explicit FighterChargeEnergyState(BaseCharacter* owner) : BasicState(StateID::ChargeEnergyStateID), owner_(owner) {}
    void EnterState() override;
    void ExcuseState() override;
    void ExitState() override;

    bool isActiveCharge = false;
    float waitTime = 0.0f;
    bool isMaxKi = false;

protected:
    BaseCharacter* owner_;
};

class PlayerChargeEnergyState final : public FighterChargeEnergyState {
public:
    explicit PlayerChargeEnergyState(PlayerControl* parent);
    void CheckNextState() override;

private:
    PlayerControl* _parent;
};

class NPCChargeEnergyState final : public FighterChargeEnergyState {
public:
    explicit NPCChargeEnergyState(NpcControl* parent);
    void CheckNextState() override;

private:
    NpcControl* _parent;
};

/// Knocked back on the spot.
class FighterHitNormalState : public BasicState {
public:
    explicit FighterHitNormalState(BaseCharacter* owner) : BasicState(StateID::HitNormalStateID), owner_(owner) {}
    void EnterState() override;
    void ReloadState(const ReloadStateParam* reloadData) override;
    void ExcuseState() override;

    HitData hitData;
    engine::Vector2 hitDirection{0, 0};
    float _runStateTime = 0.0f;
    float _hitSpeed = 0.0f;

protected:
    void Begin();
    BaseCharacter* owner_;
};

class PlayerHitNormalState final : public FighterHitNormalState {
public:
    explicit PlayerHitNormalState(PlayerControl* parent);
    void CheckNextState() override;

private:
    PlayerControl* _parent;
};

class NPCHitNormalState final : public FighterHitNormalState {
public:
    explicit NPCHitNormalState(NpcControl* parent);
    void EnterState() override;
    void CheckNextState() override;

private:
    NpcControl* _parent;
};

/// Knocked away: bounces off the map's sides and ceiling, lies down on landing.
class FighterHitHardState : public BasicState {
public:
    /// Its own tumble: sideways hits share the index's default name and must not flip the fighter.
    static constexpr const char* kTumbleAnimation = "Hit_Tumble";

    explicit FighterHitHardState(BaseCharacter* owner) : BasicState(StateID::HitHardStateID), owner_(owner) {}
    void EnterState() override;
    void ReloadState(const ReloadStateParam* reloadData) override;
    void ExcuseState() override;
    void ExitState() override;

    HitData hitData;
    engine::Vector2 hitDirection{0, 0};
    float _runStateTime = 0.0f;
    float _hitSpeed = 0.0f;

protected:
    void PlayKnockedAway();
    BaseCharacter* owner_;
};

class PlayerHitHardState final : public FighterHitHardState {
public:
    explicit PlayerHitHardState(PlayerControl* parent);
    void CheckNextState() override;

private:
    PlayerControl* _parent;
};

class NPCHitHardState final : public FighterHitHardState {
public:
    explicit NPCHitHardState(NpcControl* parent);
    void EnterState() override;
    void CheckNextState() override;

private:
    NpcControl* _parent;
};

/// Lies on the ground, or falls there first when killed in the air. Never left.
class FighterDeadState : public BasicState {
public:
    explicit FighterDeadState(BaseCharacter* owner) : BasicState(StateID::NullStateID), owner_(owner) {}
    void EnterState() override;
    void ExcuseState() override;

    float gravity = 900.0f;
    float friction = 300.0f;
    engine::Vector2 _velocity{0, 0};

protected:
    void LieDown();
    bool lying_ = false;
    BaseCharacter* owner_;
};

class PlayerDeadState final : public FighterDeadState {
public:
    explicit PlayerDeadState(PlayerControl* parent);
};

class NPCDeadState final : public FighterDeadState {
public:
    explicit NPCDeadState(NpcControl* parent);
};

/// The survivor's pose (after landing when airborne). Never left.
class FighterWinState : public BasicState {
public:
    explicit FighterWinState(BaseCharacter* owner) : BasicState(StateID::NullStateID), owner_(owner) {}
    void EnterState() override;
    void ExcuseState() override;

    float gravity = 500.0f;
    engine::Vector2 _velocity{0, 0};

protected:
    /// The player's records the win in the game flow; the opponent's the loss.
    virtual void RecordResult() = 0;
    BaseCharacter* owner_;
};

class PlayerWinState final : public FighterWinState {
public:
    explicit PlayerWinState(PlayerControl* parent);

private:
    void RecordResult() override;
};

class NPCWinState final : public FighterWinState {
public:
    explicit NPCWinState(NpcControl* parent);

private:
    void RecordResult() override;
};

}  // namespace kestrix
