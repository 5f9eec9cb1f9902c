#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "ai/AIBrain.h"
#include "battle/NodeRef.h"
#include "data/ConfigRecords.h"
#include "fighters/FighterEnums.h"

namespace kestrix {

class NpcControl;
class MapInfo;
class BasicState;

/// The opponent's hand: the NPC's states call it at their decision points, it
/// asks the brain and carries the intent out by changing the NPC's state, at
/// once or after a delay.
///
/// The delayed change names a state (and combo step) and is resolved when it
/// fires; it ticks every 0.05 s of game time, only one is tracked, ForceStopTask
/// cancels it, and one that comes due after the NPC has won is dropped. The brain
/// draws from the world's seeded random source, so a fight stays a function of
/// the seed and the input.
class AIControl : public engine::Component, public AIBrain {
public:
    engine::Ref<NpcControl> _parent;
    NodeRef _mTrans;
    engine::Ref<MapInfo> _currentMap;
    bool hasAiParam = false;  ///< false when the drawn profile was missing
    bool isChangingState = false;
    float mCurrentDelay = -1.0f;

    /// Caches the fighter, its transform and the map; draws nothing itself:
    /// aiParam = the profile the battle's rules name.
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

    /// Distance from the NPC to its opponent.
    [[nodiscard]] float GetOpDistance() const;
    [[nodiscard]] bool WillActive(int rate) { return AIBrain::WillActive(rate); }
    [[nodiscard]] TaskIndex ChooseMeleeTask() { return AIBrain::ChooseMeleeTask(Sight().tutorialMatch); }
    void ChangeTask(TaskIndex task) { currentTask = task; }
    /// Sets the task (strong attack becomes attack in the tutorial match) and goes idle.
    void ForceChangeTask(TaskIndex task);
    /// Changes the NPC's state at once.
    void ForceExecuteState(BasicState* state);
    /// Changes the NPC to state `id` (combo step `comboIndex`) after `delay` seconds,
    /// counted down in 0.05 s ticks; the state is looked up when the change fires.
    void ExecuteState(StateID id, int comboIndex, float delay);
    /// What the brain sees from the NPC's side now.
    [[nodiscard]] AISight Sight() const;

protected:
    void OnDisable() override;

private:
    /// Carries an intent out; `moving` when it came from the move state (which stops for a state change).
    void Apply(const AIIntent& intent, bool moving = false);
    void BlockFor(float seconds);
    engine::Routine ExecuteStateRoutine(StateID id, int comboIndex, float delay);
    engine::Coroutine mChangeRoutine{};
};

}  // namespace kestrix
