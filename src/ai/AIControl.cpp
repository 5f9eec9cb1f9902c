#include "ai/AIControl.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Services.h"
#include "battle/MapInfo.h"
#include "data/ConfigDataManager.h"
#include "fighters/NpcControl.h"
#include "modes/GameManager.h"
#include "services/TutorialManager.h"

namespace kestrix {

namespace {
constexpr float kTick = 0.05f;

NpcControl* FindNpc(engine::GameObject* go) {
    for (engine::Transform* t = go->transform(); t != nullptr; t = t->parent()) {
        if (auto* npc = t->gameObject()->GetComponent<NpcControl>()) return npc;
    }
    return nullptr;
}

bool IsTutorialMatch() { return GameManager::I()->IsTutorialMatch; }
}  // namespace

void AIControl::InitData() {
    _mTrans = transform();
    _currentMap = MapInfo::FindCurrent();
    _parent = FindNpc(gameObject());
    currentTask = TaskIndex::None;
    hasAiParam = false;
    int level = GameManager::I()->GetEnemyAILevel();
    const ConfigAI* table = ConfigDataManager::configAI();
    const ConfigAIRecord* record = table != nullptr ? table->GetRecord(level) : nullptr;
    if (record == nullptr) {
        // Left without parameters every rate test fails and every range is 0: the NPC only reacts.
        engine::Log::Error("AIControl: no AI profile with id %d", level);
        aiParam = ConfigAIRecord{};
        return;
    }
    aiParam = *record;
    hasAiParam = true;
}

float AIControl::GetOpDistance() const {
    NpcControl* npc = _parent.Get();
    engine::Transform* self = _mTrans.Get();
    if (npc == nullptr || self == nullptr || !npc->_oppenent) return 0.0f;
    return engine::Vector3::Distance(self->position(), npc->_oppenent->transform()->position());
}

bool AIControl::WillActive(int rate) const {
    int r = engine::Services::Random().Range(0, 10000) % 100;
    return r < rate;
}

void AIControl::ForceExecuteState(BasicState* state) {
    if (NpcControl* npc = _parent.Get(); npc != nullptr && state != nullptr) npc->ChangeState(state);
}

void AIControl::ForceChangeTask(TaskIndex task) {
    if (task == TaskIndex::WantToStrongAtk && IsTutorialMatch()) task = TaskIndex::WantToAtk;
    currentTask = task;
    if (NpcControl* npc = _parent.Get()) ForceExecuteState(npc->idleState.get());
}

void AIControl::ExecuteState(BasicState* state, float delay) {
    // One tracked change: a new request replaces a pending one instead of racing it.
    if (mChangeRoutine.id != 0) StopCoroutine(mChangeRoutine);
    mChangeRoutine = StartCoroutine(ExecuteStateRoutine(state, delay));
}

engine::Routine AIControl::ExecuteStateRoutine(BasicState* state, float delay) {
    isChangingState = true;
    mCurrentDelay = std::min(mCurrentDelay, delay);
    if (mCurrentDelay < 0.0f) mCurrentDelay = delay;
    co_await engine::WaitForSeconds{kTick};
    for (;;) {
        mCurrentDelay -= kTick;
        if (mCurrentDelay < 0.0f) {
            isChangingState = false;
            mChangeRoutine = {};
            ForceExecuteState(state);
            co_return;
        }
        co_await engine::WaitForSeconds{kTick};
    }
}

void AIControl::EndCurrentTask() {
    currentTask = TaskIndex::None;
    if (NpcControl* npc = _parent.Get()) ForceExecuteState(npc->idleState.get());
}

void AIControl::CompleteTask() { currentTask = TaskIndex::None; }

void AIControl::ForceStopTask() {
    currentTask = TaskIndex::None;
    if (mChangeRoutine.id != 0) StopCoroutine(mChangeRoutine);
    mChangeRoutine = {};
    isChangingState = false;
}

void AIControl::OnDisable() {
    mChangeRoutine = {};
    isChangingState = false;
}

void AIControl::Alert(StateID stateID) {
    switch (stateID) {
        case StateID::AtkComboStateID: alertAtkCombo = true; break;
        case StateID::SuperMoveStateID: alertAtkStrong = true; break;
        case StateID::NormalMoveStateID: alertNormalMove = true; break;
        case StateID::CounterStateID: alertCounter = true; break;
        default: break;
    }
}

void AIControl::AlertUltimateMove() { alertUltimateMove = true; }

void AIControl::ResetAlertData() {
    alertNormalMove = false;
    alertUltimateMove = false;
    alertAtkCombo = false;
    alertAtkStrong = false;
    alertCounter = false;
}

bool AIControl::ReactRangedAlerts() {
    NpcControl* npc = _parent.Get();
    const ConfigAIRecord& p = aiParam;
    if (alertNormalMove && WillActive(p.defend_rate)) {
        BlockFor(1.5f);
        return true;
    }
    if (alertUltimateMove) {
        if (npc->dashState->CanEnterState() && WillActive(p.dash_counter_rate)) {
            ForceExecuteState(npc->dashState.get());
            return true;
        }
        if (WillActive(p.defend_rate)) {
            BlockFor(3.5f);
            return true;
        }
        if (npc->ultimateMoveState->CanEnterState() && WillActive(p.super_skill_rate)) {
            ForceChangeTask(TaskIndex::WantToUltimateMove);
            return true;
        }
    }
    return false;
}

bool AIControl::ReactCloseAlerts(float d) {
    if (d >= aiParam.defend_move_range) return false;
    if (alertAtkCombo && WillActive(aiParam.counter_atk_rate)) {
        BlockFor(1.0f);
        return true;
    }
    if (alertAtkStrong && WillActive(aiParam.counter_strong_atk_rate)) {
        ForceChangeTask(TaskIndex::WantToAtk);
        return true;
    }
    if (alertCounter && WillActive(aiParam.counter_counter_rate)) {
        ForceChangeTask(TaskIndex::WantToStrongAtk);
        return true;
    }
    return false;
}

void AIControl::BlockFor(float seconds) {
    NpcControl* npc = _parent.Get();
    npc->blockState->SetBlockTime(seconds);
    ForceExecuteState(npc->blockState.get());
}

void AIControl::IdleStateThinking() {
    NpcControl* npc = _parent.Get();
    if (npc == nullptr || TutorialManager::I()->OnTutorial || npc->trainingMode || isChangingState) return;
    BaseCharacter* op = npc->_oppenent.Get();
    if (op != nullptr && op->isDead()) {
        ForceExecuteState(npc->winState.get());
        return;
    }
    if (currentTask == TaskIndex::None) {
        GetNewTask();
        return;
    }
    float d = GetOpDistance();
    const ConfigAIRecord& p = aiParam;
    switch (currentTask) {
        case TaskIndex::WantToAtk:
            if (d < p.melee_range) {
                ExecuteState(npc->atkComboState[0].get(), std::min(0.5f, p.action_delay));
            } else {
                ForceExecuteState(npc->moveState.get());
            }
            break;
        case TaskIndex::WantToStrongAtk:
            if (d < p.strong_atk_range) {
                ExecuteState(npc->superMoveState.get(), p.action_delay);
            } else {
                ForceExecuteState(npc->moveState.get());
            }
            break;
        case TaskIndex::WantToCounter:
            if (d < p.melee_range) {
                ExecuteState(npc->counterState.get(), p.action_delay);
            } else {
                ForceExecuteState(npc->moveState.get());
            }
            break;
        case TaskIndex::WantToUltimateMove:
            ForceExecuteState(npc->ultimateMoveState->CanEnterState()
                                  ? static_cast<BasicState*>(npc->ultimateMoveState.get())
                                  : npc->chargeEnergyState.get());
            break;
        case TaskIndex::WantToTransform:
        case TaskIndex::WantToChargeEnergy:
            ForceExecuteState(npc->chargeEnergyState.get());
            break;
        case TaskIndex::WantToNormalMove:
            ForceExecuteState(npc->normalMoveState->CanEnterState()
                                  ? static_cast<BasicState*>(npc->normalMoveState.get())
                                  : npc->chargeEnergyState.get());
            break;
        case TaskIndex::None: break;
    }
}

void AIControl::GetNewTask() {
    NpcControl* npc = _parent.Get();
    if (IsTutorialMatch() && engine::Services::Random().Range(0, 100) < 95) return;
    const ConfigAIRecord& p = aiParam;
    float d = GetOpDistance();
    BaseCharacter* op = npc->_oppenent.Get();
    if (npc->IsMaxKi() && !npc->isMaxPowerLevel()) {
        if (WillActive(p.transorm_rate) || (op != nullptr && op->isMaxPowerLevel())) {
            ChangeTask(TaskIndex::WantToTransform);
            return;
        }
    } else if (d > p.melee_range) {
        if (npc->KI() < 30.0f || (npc->KI() < 100.0f && WillActive(p.charge_rate))) {
            ChangeTask(TaskIndex::WantToChargeEnergy);
            return;
        }
        if (!npc->isMaxPowerLevel() && WillActive(p.transorm_rate)) {
            ChangeTask(TaskIndex::WantToTransform);
            return;
        }
    }
    if (WillActive(p.melee_rate)) {
        ChangeTask(ChooseMeleeTask());
        return;
    }
    if (d > p.melee_range) {
        if (WillActive(p.normal_skill_rate)) {
            ChangeTask(TaskIndex::WantToNormalMove);
        } else if (WillActive(p.super_skill_rate)) {
            ChangeTask(TaskIndex::WantToUltimateMove);
        }
    }
}

TaskIndex AIControl::ChooseMeleeTask() {
    if (IsTutorialMatch()) return TaskIndex::WantToAtk;
    int r = engine::Services::Random().Range(0, 10000) % 100;
    if (r < aiParam.atk_combo_rate) return TaskIndex::WantToAtk;
    if (r < aiParam.atk_combo_rate + aiParam.atk_strong_rate) return TaskIndex::WantToStrongAtk;
    return TaskIndex::WantToCounter;
}

void AIControl::MoveStateThinking() {
    NpcControl* npc = _parent.Get();
    if (npc == nullptr || isChangingState) return;
    if (ReactRangedAlerts()) return;
    float d = GetOpDistance();
    if (ReactCloseAlerts(d)) return;
    const ConfigAIRecord& p = aiParam;
    NPCMoveState* move = npc->moveState.get();
    if (d < p.melee_range) {
        move->moveDirection = {0, 0};
        if (currentTask == TaskIndex::WantToCounter) {
            ForceExecuteState(npc->counterState.get());
        } else if (currentTask == TaskIndex::WantToAtk) {
            ForceExecuteState(npc->atkComboState[0].get());
        } else {
            EndCurrentTask();
        }
    } else if (d < p.strong_atk_range && currentTask == TaskIndex::WantToStrongAtk) {
        move->moveDirection = {0, 0};
        ForceExecuteState(npc->superMoveState.get());
    } else if (BaseCharacter* op = npc->_oppenent.Get()) {
        engine::Vector3 delta = op->transform()->position() - transform()->position();
        float length = std::sqrt(delta.x * delta.x + delta.y * delta.y);
        move->moveDirection = length > 0.0f ? engine::Vector2{delta.x / length, delta.y / length} : engine::Vector2{0, 0};
    }
}

void AIControl::ChargeEnergyStateThinking(bool isMaxKi) {
    if (_parent.Get() == nullptr || isChangingState) return;
    if (isMaxKi) {
        EndCurrentTask();
        return;
    }
    if (ReactRangedAlerts()) return;
    float d = GetOpDistance();
    if (ReactCloseAlerts(d)) return;
    if (d < aiParam.defend_move_range && WillActive(aiParam.melee_rate)) ForceChangeTask(ChooseMeleeTask());
}

void AIControl::BlockStateThinking() {
    NpcControl* npc = _parent.Get();
    if (npc == nullptr) return;
    if (alertAtkCombo) npc->blockState->SetBlockTime(0.4f);
    if (GetOpDistance() < aiParam.melee_range && WillActive(aiParam.block_counter_rate))
        ForceChangeTask(ChooseMeleeTask());
}

void AIControl::AtkComboThinking(int comboIndex, bool isHitOp, bool isHitGuard) {
    NpcControl* npc = _parent.Get();
    if (npc == nullptr || TutorialManager::I()->OnTutorial || isChangingState) return;
    if (IsTutorialMatch()) {
        ForceChangeTask(TaskIndex::None);
        return;
    }
    if (comboIndex > 2) {
        if (isHitOp && npc->dashState->CanEnterState() && WillActive(aiParam.dash_atk_combo_rate)) {
            ExecuteState(npc->dashState.get(), 0.2f);
        } else {
            currentTask = TaskIndex::None;
        }
        return;
    }
    BasicState* next = npc->atkComboState[static_cast<size_t>(comboIndex + 1)].get();
    if (isHitOp) {
        ForceExecuteState(next);
    } else if (isHitGuard) {
        if (WillActive(aiParam.counter_block_rate)) {
            ForceChangeTask(TaskIndex::WantToStrongAtk);
        } else {
            ExecuteState(next, 0.05f);
        }
    } else if (WillActive(aiParam.stop_atk_rate)) {
        EndCurrentTask();
    } else {
        ExecuteState(next, 0.1f);
    }
}

void AIControl::StrongAtkThinging() {
    NpcControl* npc = _parent.Get();
    if (npc == nullptr) return;
    if (npc->dashState->CanEnterState() && WillActive(aiParam.dash_atk_strong_rate)) {
        ForceExecuteState(npc->dashState.get());
    } else {
        EndCurrentTask();
    }
}

void AIControl::CounterThinging() {
    NpcControl* npc = _parent.Get();
    if (npc == nullptr) return;
    if (GetOpDistance() < aiParam.melee_range) {
        ForceChangeTask(TaskIndex::WantToAtk);
    } else if (npc->dashState->CanEnterState() && WillActive(aiParam.dash_atk_counter_rate)) {
        ForceExecuteState(npc->dashState.get());
    } else {
        EndCurrentTask();
    }
}

void AIControl::DashAtkThinging() {
    NpcControl* npc = _parent.Get();
    if (npc == nullptr || isChangingState) return;
    currentTask = TaskIndex::None;
    if (npc->ultimateMoveState->CanEnterState() && WillActive(aiParam.super_skill_rate)) {
        ForceChangeTask(TaskIndex::WantToUltimateMove);
    } else if (npc->dashState->CanEnterState()) {
        npc->dashState->ResetDash();
    }
}

void AIControl::NormalMoveThinging() {
    NpcControl* npc = _parent.Get();
    if (npc == nullptr) return;
    if (npc->normalMoveState->CanEnterState() && engine::Services::Random().Range(0, 10000) % 100 < 60) {
        npc->normalMoveState->ResetMove();
    } else {
        EndCurrentTask();
    }
}

}  // namespace kestrix
