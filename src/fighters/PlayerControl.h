#pragma once

#include <array>
#include <memory>

#include "combat/AttackStates.h"
#include "combat/NormalMoveStates.h"
#include "combat/UltimateMoveStates.h"
#include "fighters/BaseCharacter.h"
#include "fighters/FighterStates.h"
#include "fighters/InputManager.h"

namespace kestrix {

/// The player's fighter: states driven by the touch controls, read once per frame.
class PlayerControl : public BaseCharacter {
public:
    PlayerControl();
    ~PlayerControl() override;

    std::unique_ptr<InputManager> inputCtr;
    std::unique_ptr<PlayerIdleState> idleState;
    std::unique_ptr<PlayerMoveState> moveState;
    /// Slots 0..3 hold the combo steps; 4 and 5 stay empty.
    std::array<std::unique_ptr<PlayerAtkComboState>, 6> atkComboState;
    std::unique_ptr<PlayerDashState> dashState;
    std::unique_ptr<PlayerBlockState> blockState;
    std::unique_ptr<PlayerCounterState> counterState;
    std::unique_ptr<PlayerChargeEnergyState> chargeEnergyState;
    std::unique_ptr<PlayerNormalMoveState> normalMoveState;
    std::unique_ptr<PlayerUltimateMoveState> ultimateMoveState;
    std::unique_ptr<PlayerSuperMoveState> superMoveState;
    std::unique_ptr<PlayerHitNormalState> hitNormalState;
    std::unique_ptr<PlayerHitHardState> hitHardState;
    std::unique_ptr<PlayerDeadState> deadState;
    std::unique_ptr<PlayerWinState> winState;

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

    void OnGetDame(int32_t dame) override;
    [[nodiscard]] bool IsPlayerSide() const override { return true; }

    void Update() override;

protected:
    [[nodiscard]] int32_t ApplyHpMultipliers(int32_t recordMaxHP) const override;
    void MakeUltimateState(const std::string& ultimateCustom) override;
    void CollectDataStates(std::vector<BasicState*>& out) override;

private:
    void CreateStates();
};

}  // namespace kestrix
