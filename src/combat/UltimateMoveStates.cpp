#include "combat/UltimateMoveStates.h"

#include "ai/AIControl.h"
#include "fighters/NpcControl.h"
#include "fighters/PlayerControl.h"

namespace kestrix {

UltimateKind UltimateKindOf(const std::string& ultimateCustom) {
    if (ultimateCustom == "S1") return UltimateKind::S1;
    if (ultimateCustom == "S2") return UltimateKind::S2;
    if (ultimateCustom == "S3") return UltimateKind::S3;
    return UltimateKind::Standard;
}

void FighterUltimateMoveState::LoadData() {
    const CharacterInfo& info = owner_->currentPowerData();
    switch (kind_) {
        case UltimateKind::Standard: kiCost_ = info.ultimateMoveData.kiCost; break;
        case UltimateKind::S1: kiCost_ = info.ultimateMoveS1Data.kiCost; break;
        case UltimateKind::S2: kiCost_ = info.ultimateMoveS2Data.kiCost; break;
        case UltimateKind::S3: kiCost_ = info.ultimateMoveS3Data.kiCost; break;
    }
}

PlayerUltimateMoveState::PlayerUltimateMoveState(PlayerControl* parent, UltimateKind kind)
    : FighterUltimateMoveState(parent, kind), parent_(parent) {}

void PlayerUltimateMoveState::CheckNextState() { parent_->ChangeState(parent_->idleState.get()); }

NPCUltimateMoveState::NPCUltimateMoveState(NpcControl* parent, UltimateKind kind)
    : FighterUltimateMoveState(parent, kind), parent_(parent) {}

void NPCUltimateMoveState::CheckNextState() { parent_->ChangeState(parent_->idleState.get()); }

void NPCUltimateMoveState::ExitState() {
    if (AIControl* ai = parent_->aiControl.Get()) ai->CompleteTask();
}

std::unique_ptr<PlayerUltimateMoveState> MakePlayerUltimateState(PlayerControl* parent,
                                                                 const std::string& ultimateCustom) {
    return std::make_unique<PlayerUltimateMoveState>(parent, UltimateKindOf(ultimateCustom));
}

std::unique_ptr<NPCUltimateMoveState> MakeNPCUltimateState(NpcControl* parent, const std::string& ultimateCustom) {
    return std::make_unique<NPCUltimateMoveState>(parent, UltimateKindOf(ultimateCustom));
}

}  // namespace kestrix
