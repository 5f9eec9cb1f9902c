#pragma once

#include <memory>
#include <string>

#include "fighters/BasicState.h"
#include "fighters/CharacterInfo.h"

namespace kestrix {

class BaseCharacter;
class PlayerControl;
class NpcControl;

/// Which ultimate a form uses: "S1", "S2", "S3" (case-sensitive), else the standard one.
enum class UltimateKind { Standard, S1, S2, S3 };
[[nodiscard]] UltimateKind UltimateKindOf(const std::string& ultimateCustom);

/// The ultimate move state of one form. The charge, release and clash phases
/// come with the ultimate-move work; until then the state reports the form's
/// cost and refuses entry, so no fighter starts an ultimate it cannot play.
class FighterUltimateMoveState : public BasicState {
public:
    FighterUltimateMoveState(BaseCharacter* owner, UltimateKind kind)
        : BasicState(StateID::UltimateMoveStateID), kind_(kind), owner_(owner) {}
    void LoadData() override;
    /// False until the ultimate phases exist (see the class note).
    [[nodiscard]] bool CanEnterState() override { return false; }

    [[nodiscard]] UltimateKind kind() const { return kind_; }
    /// The ki the form's variant costs.
    [[nodiscard]] float kiCost() const { return kiCost_; }

protected:
    UltimateKind kind_;
    float kiCost_ = 0.0f;
    BaseCharacter* owner_;
};

class PlayerUltimateMoveState : public FighterUltimateMoveState {
public:
    PlayerUltimateMoveState(PlayerControl* parent, UltimateKind kind);
    /// Entered anyway (forced), it hands back to idle at once.
    void CheckNextState() override;

private:
    PlayerControl* parent_;
};

class NPCUltimateMoveState : public FighterUltimateMoveState {
public:
    NPCUltimateMoveState(NpcControl* parent, UltimateKind kind);
    /// Entered anyway (forced), it hands back to idle at once.
    void CheckNextState() override;
    void ExitState() override;

private:
    NpcControl* parent_;
};

/// The ultimate state object for a form (the plain class carries the variant kind).
[[nodiscard]] std::unique_ptr<PlayerUltimateMoveState> MakePlayerUltimateState(PlayerControl* parent,
                                                                               const std::string& ultimateCustom);
[[nodiscard]] std::unique_ptr<NPCUltimateMoveState> MakeNPCUltimateState(NpcControl* parent,
                                                                         const std::string& ultimateCustom);

}  // namespace kestrix
