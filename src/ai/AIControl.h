#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "battle/NodeRef.h"
#include "data/ConfigRecords.h"
#include "fighters/FighterEnums.h"

namespace kestrix {

class NpcControl;
class MapInfo;
class BasicState;

enum class TaskIndex : int32_t {
    None = 0,
    WantToAtk = 1,
    WantToStrongAtk = 2,
    WantToCounter = 3,
    WantToUltimateMove = 4,
    WantToTransform = 5,
    WantToChargeEnergy = 6,
    WantToNormalMove = 7,
};

/// Decides what the AI-driven fighter does. It never runs on its own: the NPC's
/// states call it at their decision points and it answers by changing the NPC's
/// state (at once or after a delay) or by setting a task.
///
/// The delayed change ticks every 0.05 s of game time; only one is tracked and
/// ForceStopTask cancels it. Every rate test draws from the world's seeded random
/// source, so a fight stays a function of the seed and the input.
class AIControl : public engine::Component {
public:
    engine::Ref<NpcControl> _parent;
    NodeRef _mTrans;
    engine::Ref<MapInfo> _currentMap;
    ConfigAIRecord aiParam;
    bool hasAiParam = false;  ///< false when the drawn profile was missing
    TaskIndex currentTask = TaskIndex::None;
    bool isChangingState = false;
    bool alertNormalMove = false;
    bool alertUltimateMove = false;
    bool alertAtkCombo = false;
    bool alertAtkStrong = false;
    bool alertCounter = false;
    float mCurrentDelay = -1.0f;

    /// Caches the fighter, its transform and the map; draws nothing itself:
    /// aiParam = the profile GameManager.GetEnemyAILevel() names.
    void InitData();

    // Decision points of the NPC's states.
    void IdleStateThinking();
    void MoveStateThinking();
    void ChargeEnergyStateThinking(bool isMaxKi);
    void BlockStateThinking();
    void AtkComboThinking(int comboIndex, bool isHitOp, bool isHitGuard);
    void StrongAtkThinging();
    void CounterThinging();
    void DashAtkThinging();
    void NormalMoveThinging();

    /// currentTask = None and back to idle.
    void EndCurrentTask();
    /// currentTask = None (ultimate states on exit).
    void CompleteTask();
    /// currentTask = None and the pending delayed change is cancelled.
    void ForceStopTask();
    /// The player changed state: raise the matching alert.
    void Alert(StateID stateID);
    void AlertUltimateMove();
    /// All five alerts off (the NPC calls it after its state has run).
    void ResetAlertData();

    /// Distance from the NPC to its opponent.
    [[nodiscard]] float GetOpDistance() const;
    /// The rate test: r = (uniform integer in [0, 10000)) mod 100, passes when r < rate.
    [[nodiscard]] bool WillActive(int rate) const;
    void ChangeTask(TaskIndex task) { currentTask = task; }
    /// Sets the task (strong attack becomes attack in the tutorial match) and goes idle.
    void ForceChangeTask(TaskIndex task);
    /// Changes the NPC's state at once.
    void ForceExecuteState(BasicState* state);
    /// Changes the NPC's state after `delay` seconds, counted down in 0.05 s ticks.
    void ExecuteState(BasicState* state, float delay);
    /// Idle without a task: maybe pick one (it may stay None).
    void GetNewTask();
    /// Combo, strong attack or counter by the profile's split (always the combo in the tutorial match).
    [[nodiscard]] TaskIndex ChooseMeleeTask();

protected:
    void OnDisable() override;

private:
    // The alert reactions shared by move and charge thinking; true when one acted.
    bool ReactRangedAlerts();
    bool ReactCloseAlerts(float distance);
    void BlockFor(float seconds);
    engine::Routine ExecuteStateRoutine(BasicState* state, float delay);
    engine::Coroutine mChangeRoutine{};
};

}  // namespace kestrix
