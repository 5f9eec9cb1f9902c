/*
 * Declares the player's fighter, which joins the common character base to a set of states built
 * from the classes named in PlayerStateTypes. InitFighter must run first, since Update does
 * nothing without an input reader and a current state. Each Update then reads the controls before
 * running the state, so the state acts on this frame's input. State changes go through
 * ChangeState, which also tells the opponent.
 */
#pragma once

#include <array>
#include <memory>

#include "combat/AttackStates.h"
#include "combat/NormalMoveStates.h"
#include "combat/UltimateMoveStates.h"
#include "fighters/BaseCharacter.h"
#include "fighters/FighterStateSet.h"
#include "fighters/FighterStates.h"
#include "fighters/InputManager.h"

namespace kestrix {

/// The player's fighter: states driven by the touch controls, read once per frame.
/// The player's state classes.
struct PlayerStateTypes {
    using Idle = PlayerIdleState;
    using Move = PlayerMoveState;
    using AtkCombo = PlayerAtkComboState;
    using Dash = PlayerDashState;
    using Block = PlayerBlockState;
    using Counter = PlayerCounterState;
    using ChargeEnergy = PlayerChargeEnergyState;
    using NormalMove = PlayerNormalMoveState;
    using UltimateMove = PlayerUltimateMoveState;
    using SuperMove = PlayerSuperMoveState;
    using HitNormal = PlayerHitNormalState;
    using HitHard = PlayerHitHardState;
    using Dead = PlayerDeadState;
    using Win = PlayerWinState;
};

class PlayerControl : public BaseCharacter, public FighterStateSet<PlayerStateTypes> {
public:
    PlayerControl();
    ~PlayerControl() override;

    // Owned here and null until InitFighter creates it; a repeated InitFighter replaces the
    // reader, so pointers to the old one must not be kept.
    std::unique_ptr<InputManager> inputCtr;

    void InitFighter(const std::vector<CharacterInfo>& lvPowerInfo, const ConfigFighterRecord& config) override;
    void StartFight() override;
    void OnGetHit(const HitData& hit, engine::Vector3 position) override;
    void hitOpponent(engine::Vector3 position) override;
    void OnDead() override;
    void OnWin() override;
    void OnPause() override;
    void OnResume() override;
    /// Exit, enter, then the opponent's AI learns the new state.
    void ChangeState(BasicState* nextState) override;

    // Factors stack: 100 damage becomes 120 on HELL, then 60 in a tutorial match.
    void OnGetDame(int32_t dame) override;
    [[nodiscard]] bool IsPlayerSide() const override { return true; }

    void Update() override;

protected:
    // Boost and EASY stack: 1000 becomes 1500, then 1800.
    [[nodiscard]] int32_t ApplyHpMultipliers(int32_t recordMaxHP) const override;
    void MakeUltimateState(const std::string& ultimateCustom) override;
    void CollectDataStates(std::vector<BasicState*>& out) override;

private:
    void CreateStates();
};

}  // namespace kestrix
