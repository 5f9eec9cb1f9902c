#pragma once

#include <array>
#include <memory>

#include "combat/AttackStates.h"
#include "combat/NormalMoveStates.h"
#include "combat/UltimateMoveStates.h"
#include "fighters/BaseCharacter.h"
#include "fighters/FighterStates.h"

namespace kestrix {

class AIControl;

/// The opponent: the player's kind of states, with the AI deciding where the
/// player's would read the controls. Keeps the AI informed of the player's states.
class NpcControl : public BaseCharacter {
public:
    NpcControl();
    ~NpcControl() override;

    int32_t currentAtkIndex = 0;
    engine::Ref<AIControl> aiControl;
    std::unique_ptr<NPCIdleState> idleState;
    std::unique_ptr<NPCMoveState> moveState;
    /// Slots 0..3 hold the combo steps; 4 and 5 stay empty.
    std::array<std::unique_ptr<NPCAtkComboState>, 6> atkComboState;
    std::unique_ptr<NPCDashState> dashState;
    std::unique_ptr<NPCBlockState> blockState;
    std::unique_ptr<NPCCounterState> counterState;
    std::unique_ptr<NPCChargeEnergyState> chargeEnergyState;
    std::unique_ptr<NPCNormalMoveState> normalMoveState;
    std::unique_ptr<NPCUltimateMoveState> ultimateMoveState;
    std::unique_ptr<NPCSuperMoveState> superMoveState;
    std::unique_ptr<NPCHitNormalState> hitNormalState;
    std::unique_ptr<NPCHitHardState> hitHardState;
    std::unique_ptr<NPCDeadState> deadState;
    std::unique_ptr<NPCWinState> winState;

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
    void OnHitReactionEntered(bool hard) override;

private:
    void CreateStates();
};

}  // namespace kestrix
