#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "fighters/BasicState.h"
#include "modes/GameConfig.h"

namespace kestrix {

/// The state objects of one side. `Types` names that side's class for each
/// state (the player's and the opponent's differ only in their decision points),
/// so both fighter classes share one declaration and one construction.
template <class Types>
struct FighterStateSet {
    std::unique_ptr<typename Types::Idle> idleState;
    std::unique_ptr<typename Types::Move> moveState;
    /// Slots 0..3 hold the combo steps; 4 and 5 stay empty.
    std::array<std::unique_ptr<typename Types::AtkCombo>, 6> atkComboState;
    std::unique_ptr<typename Types::Dash> dashState;
    std::unique_ptr<typename Types::Block> blockState;
    std::unique_ptr<typename Types::Counter> counterState;
    std::unique_ptr<typename Types::ChargeEnergy> chargeEnergyState;
    std::unique_ptr<typename Types::NormalMove> normalMoveState;
    std::unique_ptr<typename Types::UltimateMove> ultimateMoveState;
    std::unique_ptr<typename Types::SuperMove> superMoveState;
    std::unique_ptr<typename Types::HitNormal> hitNormalState;
    std::unique_ptr<typename Types::HitHard> hitHardState;
    std::unique_ptr<typename Types::Dead> deadState;
    std::unique_ptr<typename Types::Win> winState;

    /// The states whose data the form's records fill, in the order they are filled.
    void CollectStates(std::vector<BasicState*>& out) const {
        out.push_back(idleState.get());
        out.push_back(moveState.get());
        for (int i = 0; i < GameConfig::MAX_ATK_COMBO; ++i) out.push_back(atkComboState[static_cast<size_t>(i)].get());
        out.push_back(dashState.get());
        out.push_back(superMoveState.get());
        out.push_back(counterState.get());
        out.push_back(normalMoveState.get());
        out.push_back(ultimateMoveState.get());
    }

protected:
    /// Puts `next` in place of the ultimate state; the old one is kept alive in
    /// `retired`, since a pending delayed change may still point at it.
    void ReplaceUltimate(std::unique_ptr<typename Types::UltimateMove> next,
                         std::vector<std::unique_ptr<BasicState>>& retired) {
        if (ultimateMoveState) retired.push_back(std::move(ultimateMoveState));
        ultimateMoveState = std::move(next);
    }

    /// Every state but the ultimate, whose class depends on the form's record.
    template <class Owner>
    void CreateStateObjects(Owner* owner) {
        idleState = std::make_unique<typename Types::Idle>(owner);
        moveState = std::make_unique<typename Types::Move>(owner);
        for (int i = 0; i < GameConfig::MAX_ATK_COMBO; ++i) {
            atkComboState[static_cast<size_t>(i)] = std::make_unique<typename Types::AtkCombo>(owner, i);
        }
        dashState = std::make_unique<typename Types::Dash>(owner);
        blockState = std::make_unique<typename Types::Block>(owner);
        counterState = std::make_unique<typename Types::Counter>(owner);
        chargeEnergyState = std::make_unique<typename Types::ChargeEnergy>(owner);
        normalMoveState = std::make_unique<typename Types::NormalMove>(owner);
        superMoveState = std::make_unique<typename Types::SuperMove>(owner);
        hitNormalState = std::make_unique<typename Types::HitNormal>(owner);
        hitHardState = std::make_unique<typename Types::HitHard>(owner);
        deadState = std::make_unique<typename Types::Dead>(owner);
        winState = std::make_unique<typename Types::Win>(owner);
    }
};

}  // namespace kestrix
