#include "ai/AIControl.h"

#include <algorithm>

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

// The decisions below are the opponent AI's; until they are built the NPC only
// keeps the bookkeeping its states rely on (tasks end, hits clear them).
void AIControl::IdleStateThinking() {}
void AIControl::MoveStateThinking() {}
void AIControl::ChargeEnergyStateThinking(bool isMaxKi) {
    if (isMaxKi && !isChangingState) EndCurrentTask();
}
void AIControl::BlockStateThinking() {}
void AIControl::AtkComboThinking(int /*comboIndex*/, bool /*isHitOp*/, bool /*isHitGuard*/) {
    if (!isChangingState) currentTask = TaskIndex::None;
}
void AIControl::StrongAtkThinging() { EndCurrentTask(); }
void AIControl::CounterThinging() { EndCurrentTask(); }
void AIControl::DashAtkThinging() {
    if (!isChangingState) currentTask = TaskIndex::None;
}
void AIControl::NormalMoveThinging() { EndCurrentTask(); }

}  // namespace kestrix
