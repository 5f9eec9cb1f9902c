#pragma once

#include <array>
#include <memory>

#include "combat/AttackStates.h"
#include "combat/NormalMoveStates.h"
#include "combat/UltimateMoveStates.h"
#include "fighters/BaseCharacter.h"
#include "fighters/FighterStateSet.h"
#include "fighters/FighterStates.h"

namespace kestrix {

class AIControl;

/// The opponent: the player's kind of states, with the AI deciding where the
/// player's would read the controls. Keeps the AI informed of the player's states.
/// The opponent's state classes.
struct NpcStateTypes {
    using Idle = NPCIdleState;
    using Move = NPCMoveState;
    using AtkCombo = NPCAtkComboState;
    using Dash = NPCDashState;
    using Block = NPCBlockState;
    using Counter = NPCCounterState;
    using ChargeEnergy = NPCChargeEnergyState;
    using NormalMove = NPCNormalMoveState;
    using UltimateMove = NPCUltimateMoveState;
    using SuperMove = NPCSuperMoveState;
    using HitNormal = NPCHitNormalState;
    using HitHard = NPCHitHardState;
    using Dead = NPCDeadState;
    using Win = NPCWinState;
};

class NpcControl : public BaseCharacter, public FighterStateSet<NpcStateTypes> {
public:
    NpcControl();
    ~NpcControl() override;

    int32_t currentAtkIndex = 0;
    engine::Ref<AIControl> aiControl;

    void InitFighter(const std::vector<CharacterInfo>& lvPowerInfo, const ConfigFighterRecord& config) override;
    void StartFight() override;
    void OnGetHit(const HitData& hit, engine::Vector3 position) override;
    void hitOpponent(engine::Vector3 position) override;
    void OnDead() override;
    void OnWin() override;
    void OnPause() override;
    void OnResume() override;
    /// Sets the alert matching the player's new state (combo, strong, ki blast, counter).
    void AlertAI(StateID stateID) override;
    void AlertUltimateMove() override;

    /// KI == maxKI exactly.
    [[nodiscard]] bool IsMaxKi() const { return KI() == maxKI; }
    void SetAtkIndex(int index) { currentAtkIndex = index; }

    void OnGetDame(int32_t dame) override;
    [[nodiscard]] bool IsPlayerSide() const override { return false; }

    void Update() override;

protected:
    [[nodiscard]] int32_t ApplyHpMultipliers(int32_t recordMaxHP) const override;
    void MakeUltimateState(const std::string& ultimateCustom) override;
    void CollectDataStates(std::vector<BasicState*>& out) override;
    [[nodiscard]] bool ReapplyKiOnPowerUp() const override { return true; }

private:
    void CreateStates();
};

}  // namespace kestrix
