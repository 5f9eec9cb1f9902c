/*
 * Connects the NPC's states to the brain. A state calls its thinking method, Sight gathers the
 * NPC's and the opponent's condition, the brain returns an intent, and Apply turns it into a state
 * change, a new move direction or a delayed change. InitData has to run first, since without
 * _parent the thinking methods return at once. While a delayed change is pending, isChangingState
 * silences several of them, so that the request is not replaced by a new decision before it fires.
 */
#include "ai/AIControl.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "battle/BattleContext.h"
#include "battle/MapInfo.h"
#include "data/ConfigDataManager.h"
#include "fighters/NpcControl.h"

namespace kestrix {

using Act = AIIntent::Act;

namespace {
constexpr float kTick = 0.05f;

// The search starts at the object itself and climbs through its parents, so the nearest NpcControl
// wins; null if there is none.
NpcControl* FindNpc(engine::GameObject* go) {
    for (engine::Transform* t = go->transform(); t != nullptr; t = t->parent()) {
        if (auto* npc = t->gameObject()->GetComponent<NpcControl>()) return npc;
    }
    return nullptr;
}
}  // namespace

void AIControl::InitData() {
    _mTrans = transform();
    _currentMap = MapInfo::FindCurrent();
    _parent = FindNpc(gameObject());
    currentTask = TaskIndex::None;
    hasAiParam = false;
    int level = BattleContext::Current().rules.enemyAILevel;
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
    // A missing fighter or opponent reads as distance 0, which counts as inside any positive
    // range.
    if (npc == nullptr || self == nullptr || !npc->_oppenent) return 0.0f;
    return engine::Vector3::Distance(self->position(), npc->_oppenent->transform()->position());
}

AISight AIControl::Sight() const {
    AISight s;
    const BattleContext& battle = BattleContext::Current();
    s.tutorialMatch = battle.rules.isTutorialMatch;
    s.tutorialMode = battle.tutorialMode;
    NpcControl* npc = _parent.Get();
    // Without a fighter only the battle's flags are filled in; the can-enter flags stay false, so
    // no move is offered.
    if (npc == nullptr) return s;
    s.distance = GetOpDistance();
    s.ki = npc->KI();
    s.fullKi = npc->IsMaxKi();
    s.maxPowerLevel = npc->isMaxPowerLevel();
    s.training = npc->trainingMode;
    if (const BaseCharacter* op = npc->_oppenent.Get()) {
        s.opponentMaxPowerLevel = op->isMaxPowerLevel();
        s.opponentDead = op->isDead();
    }
    s.canTeleport = npc->dashState->CanEnterState();
    s.canUltimate = npc->ultimateMoveState->CanEnterState();
    s.canNormalMove = npc->normalMoveState->CanEnterState();
    return s;
}

void AIControl::ForceExecuteState(BasicState* state) {
    if (NpcControl* npc = _parent.Get(); npc != nullptr && state != nullptr) npc->ChangeState(state);
}

void AIControl::ForceChangeTask(TaskIndex task) {
    // The same replacement the brain makes in Retask, repeated because this path sets the task
    // directly.
    if (task == TaskIndex::WantToStrongAtk && BattleContext::Current().rules.isTutorialMatch)
        task = TaskIndex::WantToAtk;
    currentTask = task;
    if (NpcControl* npc = _parent.Get()) ForceExecuteState(npc->idleState.get());
}

void AIControl::ExecuteState(StateID id, int comboIndex, float delay) {
    // One tracked change: a new request replaces a pending one instead of racing it.
    if (mChangeRoutine.id != 0) StopCoroutine(mChangeRoutine);
    mChangeRoutine = StartCoroutine(ExecuteStateRoutine(id, comboIndex, delay));
}

engine::Routine AIControl::ExecuteStateRoutine(StateID id, int comboIndex, float delay) {
    isChangingState = true;
    // What is left of an earlier countdown shortens the new one: 0.2 left against a request of 0.5
    // gives 0.2. A finished countdown leaves a negative value, which the next line replaces with
    // the full delay.
    mCurrentDelay = std::min(mCurrentDelay, delay);
    if (mCurrentDelay < 0.0f) mCurrentDelay = delay;
    co_await engine::WaitForSeconds{kTick};
    for (;;) {
        mCurrentDelay -= kTick;
        // The test is strict, so zero waits one more tick. A delay of 0.1 goes to 0.05, then 0,
        // then below 0, and fires on the third tick, after about 0.15 s.
        if (mCurrentDelay < 0.0f) {
            // The flag and the handle are cleared before the state changes, so a state that asks
            // for a decision or a new delay while being entered is not turned away and does not
            // stop this running routine.
            isChangingState = false;
            mChangeRoutine = {};
            NpcControl* npc = _parent.Get();
            // The winner keeps its pose: a change asked for before the win is void.
            if (npc != nullptr && npc->currentState != npc->winState.get())
                ForceExecuteState(npc->FindState(id, comboIndex));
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

// Leaves the fighter's state alone, unlike EndCurrentTask. mCurrentDelay is kept too, so a
// remainder still counts towards the next request.
void AIControl::ForceStopTask() {
    currentTask = TaskIndex::None;
    if (mChangeRoutine.id != 0) StopCoroutine(mChangeRoutine);
    mChangeRoutine = {};
    isChangingState = false;
}

void AIControl::OnDisable() {
    mChangeRoutine = {};
    // Left true, the flag would keep the idle, move, charge, combo and dash decisions from running
    // once the component is enabled again.
    isChangingState = false;
}

void AIControl::BlockFor(float seconds) {
    NpcControl* npc = _parent.Get();
    // The time is set before the state is entered, so the block has its length from the start.
    npc->blockState->SetBlockTime(seconds);
    ForceExecuteState(npc->blockState.get());
}

// Uses the NPC without a null check: callers must have tested _parent first, as the thinking
// methods do.
void AIControl::Apply(const AIIntent& intent, bool moving) {
    NpcControl* npc = _parent.Get();
    switch (intent.act) {
        case Act::None: break;
        case Act::Approach:
            if (!moving) {
                ForceExecuteState(npc->moveState.get());
            } else if (BaseCharacter* op = npc->_oppenent.Get()) {
                // Only x and y make up the direction: an offset of 3 and 4 has length 5 and gives
                // 0.6 and 0.8. Two fighters at the same spot give a zero direction instead of a
                // division by zero.
                engine::Vector3 delta = op->transform()->position() - transform()->position();
                float length = std::sqrt(delta.x * delta.x + delta.y * delta.y);
                npc->moveState->moveDirection =
                    length > 0.0f ? engine::Vector2{delta.x / length, delta.y / length} : engine::Vector2{0, 0};
            }
            break;
        case Act::Enter:
            if (moving) npc->moveState->moveDirection = {0, 0};
            // A state that is not found comes back as null, which ForceExecuteState ignores, so
            // the current state runs on.
            ForceExecuteState(npc->FindState(intent.state, intent.combo));
            break;
        case Act::Delay: ExecuteState(intent.state, intent.combo, intent.seconds); break;
        case Act::Block: BlockFor(intent.seconds); break;
        case Act::Teleport: ForceExecuteState(npc->dashState.get()); break;
        case Act::Retask: ForceExecuteState(npc->idleState.get()); break;
        case Act::EndTask:
            if (moving) npc->moveState->moveDirection = {0, 0};
            ForceExecuteState(npc->idleState.get());
            break;
        case Act::Chain:
            // The running state decides what is chained; in a state other than these two the
            // intent does nothing.
            if (npc->stateID() == StateID::DashStateID) {
                npc->dashState->ResetDash();
            } else if (npc->stateID() == StateID::NormalMoveStateID) {
                npc->normalMoveState->ResetMove();
            }
            break;
        case Act::Win: ForceExecuteState(npc->winState.get()); break;
    }
}

void AIControl::IdleStateThinking() {
    if (_parent.Get() == nullptr || isChangingState) return;
    Apply(IdleThinking(Sight()));
}

void AIControl::MoveStateThinking() {
    if (_parent.Get() == nullptr || isChangingState) return;
    Apply(MoveThinking(Sight()), true);
}

void AIControl::ChargeEnergyStateThinking(bool isMaxKi) {
    if (_parent.Get() == nullptr || isChangingState) return;
    // A full gauge ends the task before the brain is asked, so no alert is answered and no random
    // number is drawn on that call.
    if (isMaxKi) {
        EndCurrentTask();
        return;
    }
    Apply(ChargeThinking(Sight()));
}

void AIControl::BlockStateThinking() {
    NpcControl* npc = _parent.Get();
    if (npc == nullptr) return;
    // While the combo alert is up the guard is set to 0.4 s, before the brain decides whether to
    // leave it for a counterattack. There is no isChangingState test here, so being struck is
    // handled even with a change pending.
    if (alertAtkCombo) npc->blockState->SetBlockTime(0.4f);
    Apply(BlockThinking(Sight()));
}

void AIControl::AtkComboThinking(int comboIndex, bool isHitOp, bool isHitGuard) {
    if (_parent.Get() == nullptr || isChangingState) return;
    Apply(ComboThinking(Sight(), comboIndex, isHitOp, isHitGuard));
}

void AIControl::StrongAtkThinging() {
    if (_parent.Get() == nullptr) return;
    Apply(StrongAtkFollowUp(Sight()));
}

void AIControl::CounterThinging() {
    if (_parent.Get() == nullptr) return;
    Apply(CounterFollowUp(Sight()));
}

void AIControl::DashAtkThinging() {
    if (_parent.Get() == nullptr || isChangingState) return;
    // The chain intent resets the teleport in place, while a retask to the ultimate goes through
    // idle.
    Apply(DashFollowUp(Sight()));
}

void AIControl::NormalMoveThinging() {
    if (_parent.Get() == nullptr) return;
    Apply(NormalMoveFollowUp(Sight()));
}

}  // namespace kestrix
