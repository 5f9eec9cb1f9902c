/*
 * Turns a view of the fight into one intent per decision point, using range checks and percentage
 * rolls against the profile in aiParam. Idle picks a task; later idle and move decisions turn it
 * into an approach or an attack, and the follow-ups decide whether it goes on or ends. currentTask
 * and the alert flags carry state between calls, and reading an alert does not clear it: that
 * takes ResetAlertData. Rolls sit behind short-circuit conditions, so reordering a condition
 * shifts the random stream and with it the decisions that follow.
 */
#include "ai/AIBrain.h"

#include <algorithm>

#include "engine/runtime/Services.h"

namespace kestrix {

using Act = AIIntent::Act;

namespace {
AIIntent Do(Act act) { return AIIntent{act, StateID::NullStateID, 0, 0.0f}; }
AIIntent EnterNow(StateID id, int combo = 0) { return AIIntent{Act::Enter, id, combo, 0.0f}; }
AIIntent EnterAfter(StateID id, int combo, float delay) { return AIIntent{Act::Delay, id, combo, delay}; }
AIIntent BlockFor(float seconds) { return AIIntent{Act::Block, StateID::BlockStateID, 0, seconds}; }
}  // namespace

// A draw of 4237 gives 37, which passes at rate 38 but not at 37. Rate 0 never passes and 100
// always does, yet both still use up a draw.
bool WillActive(engine::Random& random, int rate) { return random.Range(0, 10000) % 100 < rate; }

void AIBrain::UseOwnStream(uint64_t seed) {
    own_.Seed(seed);
    ownStream_ = true;
}

engine::Random& AIBrain::Rng() { return ownStream_ ? own_ : engine::Services::Random(); }

// The ultimate has no case here because entering that state raises nothing; its alert is set
// separately through AlertUltimateMove.
void AIBrain::Alert(StateID stateID) {
    switch (stateID) {
        case StateID::AtkComboStateID: alertAtkCombo = true; break;
        case StateID::SuperMoveStateID: alertAtkStrong = true; break;
        case StateID::NormalMoveStateID: alertNormalMove = true; break;
        case StateID::CounterStateID: alertCounter = true; break;
        default: break;
    }
}

void AIBrain::ResetAlertData() {
    alertNormalMove = alertUltimateMove = alertAtkCombo = alertAtkStrong = alertCounter = false;
}

// Stores the task before returning, so the hand only has to bring the fighter back to idle, where
// the next IdleThinking reads it.
AIIntent AIBrain::Retask(TaskIndex task, bool tutorialMatch) {
    if (task == TaskIndex::WantToStrongAtk && tutorialMatch) task = TaskIndex::WantToAtk;
    currentTask = task;
    return Do(Act::Retask);
}

AIIntent AIBrain::EndTask() {
    currentTask = TaskIndex::None;
    return Do(Act::EndTask);
}

TaskIndex AIBrain::ChooseMeleeTask(bool tutorialMatch) {
    if (tutorialMatch) return TaskIndex::WantToAtk;
    // One draw is split into bands. With a combo rate of 50 and a strong rate of 30, 0 to 49 is
    // the combo, 50 to 79 the strong attack and 80 to 99 the counter. The counter has no rate of
    // its own here: it gets what the other two leave, and nothing once they add up to 100.
    int r = Rng().Range(0, 10000) % 100;
    if (r < aiParam.atk_combo_rate) return TaskIndex::WantToAtk;
    if (r < aiParam.atk_combo_rate + aiParam.atk_strong_rate) return TaskIndex::WantToStrongAtk;
    return TaskIndex::WantToCounter;
}

void AIBrain::GetNewTask(const AISight& s) {
    // In the tutorial match about 95 of 100 calls leave without a task, which makes the opponent
    // slow to act.
    if (s.tutorialMatch && Rng().Range(0, 100) < 95) return;
    const ConfigAIRecord& p = aiParam;
    if (s.fullKi && !s.maxPowerLevel) {
        // The roll comes first, so it is drawn even when the opponent's last form decides the
        // matter. If both fail, the charge checks below are skipped, because a full gauge has
        // nothing to gain from them.
        if (WillActive(p.transorm_rate) || s.opponentMaxPowerLevel) {
            currentTask = TaskIndex::WantToTransform;
            return;
        }
    } else if (s.distance > p.melee_range) {
        // Out of melee range, ki below 30 charges without a roll, 30 up to 100 charges on
        // charge_rate, and 100 or more never charges here.
        if (s.ki < 30.0f || (s.ki < 100.0f && WillActive(p.charge_rate))) {
            currentTask = TaskIndex::WantToChargeEnergy;
            return;
        }
        if (!s.maxPowerLevel && WillActive(p.transorm_rate)) {
            currentTask = TaskIndex::WantToTransform;
            return;
        }
    }
    // If this fails inside melee range no task is set, and the next idle call starts the choice
    // again.
    if (WillActive(p.melee_rate)) {
        currentTask = ChooseMeleeTask(s.tutorialMatch);
        return;
    }
    if (s.distance > p.melee_range) {
        if (WillActive(p.normal_skill_rate)) {
            currentTask = TaskIndex::WantToNormalMove;
        } else if (WillActive(p.super_skill_rate)) {
            currentTask = TaskIndex::WantToUltimateMove;
        }
    }
}

AIIntent AIBrain::IdleThinking(const AISight& s) {
    if (s.tutorialMode || s.training) return Do(Act::None);
    if (s.opponentDead) return Do(Act::Win);
    // A task chosen here is not acted on in the same call: this one returns None, and the next one
    // reads the task.
    if (currentTask == TaskIndex::None) {
        GetNewTask(s);
        return Do(Act::None);
    }
    const ConfigAIRecord& p = aiParam;
    float d = s.distance;
    switch (currentTask) {
        case TaskIndex::WantToAtk:
            // The combo waits at most half a second: an action_delay of 0.8 becomes 0.5, while 0.3
            // stays 0.3. The other attacks wait the full delay.
            return d < p.melee_range ? EnterAfter(StateID::AtkComboStateID, 0, std::min(0.5f, p.action_delay))
                                     : Do(Act::Approach);
        case TaskIndex::WantToStrongAtk:
            return d < p.strong_atk_range ? EnterAfter(StateID::SuperMoveStateID, 0, p.action_delay)
                                          : Do(Act::Approach);
        case TaskIndex::WantToCounter:
            return d < p.melee_range ? EnterAfter(StateID::CounterStateID, 0, p.action_delay) : Do(Act::Approach);
        case TaskIndex::WantToUltimateMove:
            // When the move cannot be entered the fighter charges instead and the task is kept, so
            // it can be tried again from idle.
            return EnterNow(s.canUltimate ? StateID::UltimateMoveStateID : StateID::ChargeEnergyStateID);
        case TaskIndex::WantToTransform:
        case TaskIndex::WantToChargeEnergy: return EnterNow(StateID::ChargeEnergyStateID);
        case TaskIndex::WantToNormalMove:
            return EnterNow(s.canNormalMove ? StateID::NormalMoveStateID : StateID::ChargeEnergyStateID);
        case TaskIndex::None: break;
    }
    return Do(Act::None);
}

// Earlier answers win, and a failed roll falls through to the next one. None means no alert was
// answered, and the caller goes on with its own logic.
AIIntent AIBrain::ReactRangedAlerts(const AISight& s) {
    const ConfigAIRecord& p = aiParam;
    if (alertNormalMove && WillActive(p.defend_rate)) return BlockFor(1.5f);
    if (alertUltimateMove) {
        if (s.canTeleport && WillActive(p.dash_counter_rate)) return Do(Act::Teleport);
        if (WillActive(p.defend_rate)) return BlockFor(3.5f);
        if (s.canUltimate && WillActive(p.super_skill_rate))
            return Retask(TaskIndex::WantToUltimateMove, s.tutorialMatch);
    }
    return Do(Act::None);
}

AIIntent AIBrain::ReactCloseAlerts(const AISight& s) {
    const ConfigAIRecord& p = aiParam;
    // Leaving before the rolls keeps a distant fighter from using up random draws on attacks that
    // cannot reach it.
    if (s.distance >= p.defend_move_range) return Do(Act::None);
    if (alertAtkCombo && WillActive(p.counter_atk_rate)) return BlockFor(1.0f);
    if (alertAtkStrong && WillActive(p.counter_strong_atk_rate)) return Retask(TaskIndex::WantToAtk, s.tutorialMatch);
    if (alertCounter && WillActive(p.counter_counter_rate)) return Retask(TaskIndex::WantToStrongAtk, s.tutorialMatch);
    return Do(Act::None);
}

AIIntent AIBrain::MoveThinking(const AISight& s) {
    if (AIIntent i = ReactRangedAlerts(s); i.act != Act::None) return i;
    if (AIIntent i = ReactCloseAlerts(s); i.act != Act::None) return i;
    const ConfigAIRecord& p = aiParam;
    // Closer than melee_range only the counter and the combo start from here; another task is
    // ended. A strong attack therefore starts from the move state in the band between melee_range
    // and strong_atk_range.
    if (s.distance < p.melee_range) {
        if (currentTask == TaskIndex::WantToCounter) return EnterNow(StateID::CounterStateID);
        if (currentTask == TaskIndex::WantToAtk) return EnterNow(StateID::AtkComboStateID, 0);
        return EndTask();
    }
    if (s.distance < p.strong_atk_range && currentTask == TaskIndex::WantToStrongAtk)
        return EnterNow(StateID::SuperMoveStateID);
    return Do(Act::Approach);
}

AIIntent AIBrain::ChargeThinking(const AISight& s) {
    if (AIIntent i = ReactRangedAlerts(s); i.act != Act::None) return i;
    if (AIIntent i = ReactCloseAlerts(s); i.act != Act::None) return i;
    // Reached only when no alert was answered. The melee roll is drawn before the one that picks
    // the attack, and charging goes on if it fails.
    if (s.distance < aiParam.defend_move_range && WillActive(aiParam.melee_rate))
        return Retask(ChooseMeleeTask(s.tutorialMatch), s.tutorialMatch);
    return Do(Act::None);
}

AIIntent AIBrain::BlockThinking(const AISight& s) {
    if (s.distance < aiParam.melee_range && WillActive(aiParam.block_counter_rate))
        return Retask(ChooseMeleeTask(s.tutorialMatch), s.tutorialMatch);
    return Do(Act::None);
}

AIIntent AIBrain::ComboThinking(const AISight& s, int comboIndex, bool isHitOp, bool isHitGuard) {
    if (s.tutorialMode) return Do(Act::None);
    // The tutorial match never chains: the task is cleared and the fighter goes idle after a
    // single step.
    if (s.tutorialMatch) return Retask(TaskIndex::None, true);
    // Steps count from 0, so index 3 is the fourth and last hit. After it there is a teleport or
    // nothing, and clearing the task lets idle choose afresh.
    if (comboIndex > 2) {
        if (isHitOp && s.canTeleport && WillActive(aiParam.dash_atk_combo_rate))
            return EnterAfter(StateID::DashStateID, 0, 0.2f);
        currentTask = TaskIndex::None;
        return Do(Act::None);
    }
    int next = comboIndex + 1;
    // A hit chains at once, a guarded hit after 0.05 s unless it switches to a strong attack, and
    // a miss after 0.1 s unless the fighter stops.
    if (isHitOp) return EnterNow(StateID::AtkComboStateID, next);
    if (isHitGuard) {
        if (WillActive(aiParam.counter_block_rate)) return Retask(TaskIndex::WantToStrongAtk, s.tutorialMatch);
        return EnterAfter(StateID::AtkComboStateID, next, 0.05f);
    }
    if (WillActive(aiParam.stop_atk_rate)) return EndTask();
    return EnterAfter(StateID::AtkComboStateID, next, 0.1f);
}

AIIntent AIBrain::StrongAtkFollowUp(const AISight& s) {
    // A teleport leaves the task in place; DashFollowUp clears it later.
    if (s.canTeleport && WillActive(aiParam.dash_atk_strong_rate)) return Do(Act::Teleport);
    return EndTask();
}

AIIntent AIBrain::CounterFollowUp(const AISight& s) {
    if (s.distance < aiParam.melee_range) return Retask(TaskIndex::WantToAtk, s.tutorialMatch);
    if (s.canTeleport && WillActive(aiParam.dash_atk_counter_rate)) return Do(Act::Teleport);
    return EndTask();
}

AIIntent AIBrain::DashFollowUp(const AISight& s) {
    // Cleared first so that a chain or a plain finish carries no old task over; Retask below sets
    // a new one on top.
    currentTask = TaskIndex::None;
    if (s.canUltimate && WillActive(aiParam.super_skill_rate))
        return Retask(TaskIndex::WantToUltimateMove, s.tutorialMatch);
    if (s.canTeleport) return Do(Act::Chain);
    return Do(Act::None);
}

AIIntent AIBrain::NormalMoveFollowUp(const AISight& s) {
    // Chains about 60 times in 100 while another shot is possible, and keeps the task so the
    // question comes up again after that shot.
    if (s.canNormalMove && WillActive(60)) return Do(Act::Chain);
    return EndTask();
}

}  // namespace kestrix
