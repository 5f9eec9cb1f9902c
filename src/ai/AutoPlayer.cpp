#include "ai/AutoPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/TouchControls.h"
#include "battle/InGameManager.h"
#include "data/ConfigDataManager.h"
#include "fighters/PlayerControl.h"

namespace kestrix {

namespace {
using engine::InputButton;
constexpr float kTick = 0.05f;
constexpr float kAhead = 0.5f;
constexpr uint64_t kStreamSalt = 0x6175746f706c6179ull;  // its own stream, apart from the opponent's

uint32_t Bit(InputButton b) { return 1u << static_cast<unsigned>(b); }

PlayerControl* AsPlayer(BaseCharacter* c) { return dynamic_cast<PlayerControl*>(c); }

float Distance(BaseCharacter* a, BaseCharacter* b) {
    return engine::Vector3::Distance(a->transform()->position(), b->transform()->position());
}
}  // namespace

bool AutoPlayer::Init(GameDifficult skill, uint64_t seed) {
    random_.Seed(engine::Random::Mix(seed, kStreamSalt));
    const ConfigAI* table = ConfigDataManager::configAI();
    if (table == nullptr) {
        engine::Log::Error("AutoPlayer: the AI table is not loaded");
        return false;
    }
    auto profiles = table->GetAiLevel(static_cast<int>(skill));
    if (profiles.empty()) {
        engine::Log::Error("AutoPlayer: no AI profile for difficulty %d", static_cast<int>(skill));
        return false;
    }
    aiParam = profiles[static_cast<size_t>(random_.Range(0, static_cast<int>(profiles.size())))];
    hasProfile_ = true;
    return true;
}

void AutoPlayer::SetProfile(const ConfigAIRecord& profile, uint64_t seed) {
    random_.Seed(engine::Random::Mix(seed, kStreamSalt));
    aiParam = profile;
    hasProfile_ = true;
}

BaseCharacter* AutoPlayer::Player() const {
    InGameManager* battle = InGameManager::Peek();
    return battle != nullptr ? battle->playerP1.Get() : nullptr;
}

BaseCharacter* AutoPlayer::Opponent() const {
    InGameManager* battle = InGameManager::Peek();
    return battle != nullptr ? battle->npcP2.Get() : nullptr;
}

bool AutoPlayer::WillActive(int rate) { return random_.Range(0, 10000) % 100 < rate; }

void AutoPlayer::Tap(InputButton b) {
    // Down and up between two snapshots still reads as one press.
    auto& tc = engine::TouchControls::Get();
    tc.PressBotButton(b);
    if ((held_ & Bit(b)) == 0) tc.ReleaseBotButton(b);
    ++presses_;
}

void AutoPlayer::Hold(InputButton b) {
    if ((held_ & Bit(b)) != 0) return;
    held_ |= Bit(b);
    engine::TouchControls::Get().PressBotButton(b);
    ++presses_;
}

void AutoPlayer::Release(InputButton b) {
    if ((held_ & Bit(b)) == 0) return;
    held_ &= ~Bit(b);
    engine::TouchControls::Get().ReleaseBotButton(b);
}

void AutoPlayer::Steer(float x, float y) {
    if (x == axisX_ && y == axisY_) return;
    axisX_ = x;
    axisY_ = y;
    auto& tc = engine::TouchControls::Get();
    tc.SetBotAxis(engine::InputAxis::Horizontal, x);
    tc.SetBotAxis(engine::InputAxis::Vertical, y);
}

void AutoPlayer::ClearControls() {
    if (held_ != 0 || axisX_ != 0 || axisY_ != 0) engine::TouchControls::Get().ReleaseBot();
    held_ = 0;
    axisX_ = axisY_ = 0;
    follow_ = Follow::None;
    blockLeft_ = -1.0f;
}

void AutoPlayer::OnDisable() {
    if (engine::World::Current() != nullptr) ClearControls();
}

void AutoPlayer::ChargeThen(Follow follow) {
    StopSteer();
    follow_ = follow;
    Hold(InputButton::CHARGE);
}

void AutoPlayer::BlockFor(float seconds) {
    StopSteer();
    Release(InputButton::CHARGE);
    follow_ = Follow::None;
    blockLeft_ = std::max(blockLeft_, seconds);
    Hold(InputButton::BLOCK);
}

void AutoPlayer::Delay(Pending action, float delay) {
    // The opponent's countdown: ticks of 0.05 s, a pending remainder shortens the next wait.
    pending_ = action;
    pendingDelay_ = std::min(pendingDelay_, delay);
    if (pendingDelay_ < 0.0f) pendingDelay_ = delay;
    pendingTick_ = kTick;
}

void AutoPlayer::RunPending(BaseCharacter* self) {
    pendingTick_ -= engine::Time::deltaTime();
    if (pendingTick_ > 0.0f) return;
    pendingTick_ += kTick;
    pendingDelay_ -= kTick;
    if (pendingDelay_ >= 0.0f) return;
    Pending action = pending_;
    pending_ = Pending::None;
    PlayerControl* p = AsPlayer(self);
    switch (action) {
        case Pending::Combo: StopSteer(); Tap(InputButton::ATK); break;
        case Pending::Strong: ChargeThen(Follow::Strong); break;
        case Pending::Counter: ChargeThen(Follow::Counter); break;
        case Pending::Teleport:
            // The fourth hit cannot be cancelled into a teleport by the controls: it waits for idle.
            if (p != nullptr && p->dashState->CanEnterState()) WantTeleport();
            break;
        case Pending::None: break;
    }
}

void AutoPlayer::Observe(BaseCharacter* op) {
    // What the opponent's fighter would have told an AI on its side.
    const BasicState* s = op->currentState;
    if (s != lastOpState_ && s != nullptr) {
        switch (s->ID()) {
            case StateID::AtkComboStateID: alertAtkCombo = true; break;
            case StateID::SuperMoveStateID: alertAtkStrong = true; break;
            case StateID::NormalMoveStateID: alertNormalMove = true; break;
            case StateID::CounterStateID: alertCounter = true; break;
            default: break;
        }
    }
    lastOpState_ = s;
    if (op->canBeDashAtk && !lastOpDashable_) alertUltimateMove = true;
    lastOpDashable_ = op->canBeDashAtk;
}

float AutoPlayer::AheadDistance(BaseCharacter* self, BaseCharacter* op) {
    // A press lands a frame after the decision: judge the gap as it will be then.
    engine::Vector3 a = self->transform()->position(), b = op->transform()->position();
    engine::Vector3 nextA = hasLastPos_ ? a + (a - lastSelfPos_) * kAhead : a;
    engine::Vector3 nextB = hasLastPos_ ? b + (b - lastOpPos_) * kAhead : b;
    return engine::Vector3::Distance(nextA, nextB);
}

void AutoPlayer::LateUpdate() {
    BaseCharacter* self = Player();
    BaseCharacter* op = Opponent();
    InGameManager* battle = InGameManager::Peek();
    if (self == nullptr || op == nullptr || battle == nullptr || !battle->fightStarted || self->isDead() ||
        op->isDead() || !hasProfile_) {
        ClearControls();
        lastOpState_ = op != nullptr ? op->currentState : nullptr;
        return;
    }
    Observe(op);
    Think(self, op);
    lastSelfPos_ = self->transform()->position();
    lastOpPos_ = op->transform()->position();
    hasLastPos_ = true;
    alertNormalMove = alertUltimateMove = alertAtkCombo = alertAtkStrong = alertCounter = false;
}

void AutoPlayer::Think(BaseCharacter* self, BaseCharacter* op) {
    PlayerControl* p = AsPlayer(self);
    if (p == nullptr) return;
    const BasicState* state = self->currentState;
    StateID id = self->stateID();
    bool entered = state != lastState_;
    StateID leftID = lastState_ != nullptr ? lastState_->ID() : StateID::NullStateID;
    lastState_ = state;
    if (entered) {
        thoughtCombo_ = nullptr;
        if (id == StateID::HitNormalStateID || id == StateID::HitHardStateID) {
            // Struck: the task and any countdown are dropped, the thumbs come off.
            currentTask = TaskIndex::None;
            pending_ = Pending::None;
            ClearControls();
        }
        if (leftID == StateID::UltimateMoveStateID) currentTask = TaskIndex::None;
        if (leftID == StateID::NormalMoveStateID && currentTask == TaskIndex::WantToNormalMove &&
            !(p->normalMoveState->CanEnterState() && random_.Range(0, 10000) % 100 < 60))
            currentTask = TaskIndex::None;
        if (leftID == StateID::BlockStateID) {
            Release(InputButton::BLOCK);
            blockLeft_ = -1.0f;
        }
        if (id != StateID::ChargeEnergyStateID && leftID == StateID::ChargeEnergyStateID) {
            Release(InputButton::CHARGE);
            follow_ = Follow::None;
        }
        if (id == StateID::ChargeEnergyStateID) chargeStartLevel_ = self->currentPowerLevel;
        if (id == StateID::UltimateMoveStateID) tabWait_ = -1.0f;
        if (id == StateID::IdleStateID || id == StateID::MoveStateID) FollowUp(self, leftID, Distance(self, op));
    }
    if (pending_ != Pending::None) {
        RunPending(self);
        return;
    }
    if (teleportWindow_ >= 0.0f) {
        teleportWindow_ -= engine::Time::deltaTime();
        if ((id == StateID::IdleStateID || id == StateID::MoveStateID) && p->dashState->CanEnterState()) {
            Release(InputButton::CHARGE);
            Release(InputButton::BLOCK);
            StopSteer();
            Tap(InputButton::TELEPORT);
            teleportWindow_ = -1.0f;
            return;
        }
    }
    float d = AheadDistance(self, op);
    switch (id) {
        case StateID::IdleStateID: IdleThinking(self, op, d); break;
        case StateID::MoveStateID: MoveThinking(self, op, d); break;
        case StateID::ChargeEnergyStateID: ChargeThinking(self, d); break;
        case StateID::BlockStateID:
            blockLeft_ -= engine::Time::deltaTime();
            if (blockLeft_ < 0.0f) {
                Release(InputButton::BLOCK);
                currentTask = TaskIndex::None;
            }
            break;
        case StateID::AtkComboStateID: ComboThinking(self); break;
        case StateID::DashStateID: DashThinking(self); break;
        case StateID::UltimateMoveStateID:
            // Beam clashes are won by tapping the screen; the opponent pushes every 0.2 s on average.
            tabWait_ -= engine::Time::deltaTime();
            if (tabWait_ < 0.0f) {
                Tap(InputButton::SCREEN_TAB);
                tabWait_ = random_.Range(0.0f, 0.4f);
            }
            break;
        default: StopSteer(); break;
    }
}

void AutoPlayer::IdleThinking(BaseCharacter* self, BaseCharacter* op, float d) {
    PlayerControl* p = AsPlayer(self);
    Release(InputButton::CHARGE);
    Release(InputButton::BLOCK);
    follow_ = Follow::None;
    if (currentTask == TaskIndex::None) {
        StopSteer();
        GetNewTask(self, op, d);
        return;
    }
    const ConfigAIRecord& a = aiParam;
    auto approach = [&] {
        engine::Vector3 delta = op->transform()->position() - self->transform()->position();
        float len = std::sqrt(delta.x * delta.x + delta.y * delta.y);
        if (len > 0.0f) Steer(delta.x / len, delta.y / len);
    };
    switch (currentTask) {
        case TaskIndex::WantToAtk:
            if (d < a.melee_range) {
                StopSteer();
                Delay(Pending::Combo, std::min(0.5f, a.action_delay));
            } else {
                approach();
            }
            break;
        case TaskIndex::WantToStrongAtk:
            if (d < a.strong_atk_range) {
                StopSteer();
                Delay(Pending::Strong, a.action_delay);
            } else {
                approach();
            }
            break;
        case TaskIndex::WantToCounter:
            if (d < a.melee_range) {
                StopSteer();
                Delay(Pending::Counter, a.action_delay);
            } else {
                approach();
            }
            break;
        case TaskIndex::WantToUltimateMove:
            ChargeThen(p->ultimateMoveState->CanEnterState() ? Follow::Ultimate : Follow::None);
            break;
        case TaskIndex::WantToTransform:
        case TaskIndex::WantToChargeEnergy: ChargeThen(Follow::None); break;
        case TaskIndex::WantToNormalMove:
            StopSteer();
            if (p->normalMoveState->CanEnterState()) {
                Tap(InputButton::KI);
            } else {
                ChargeThen(Follow::None);
            }
            break;
        case TaskIndex::None: break;
    }
}

void AutoPlayer::GetNewTask(BaseCharacter* self, BaseCharacter* op, float d) {
    const ConfigAIRecord& a = aiParam;
    bool maxKi = self->KI() >= self->maxKI;
    if (maxKi && !self->isMaxPowerLevel()) {
        if (WillActive(a.transorm_rate) || op->isMaxPowerLevel()) {
            currentTask = TaskIndex::WantToTransform;
            return;
        }
    } else if (d > a.melee_range) {
        if (self->KI() < 30.0f || (self->KI() < 100.0f && WillActive(a.charge_rate))) {
            currentTask = TaskIndex::WantToChargeEnergy;
            return;
        }
        if (!self->isMaxPowerLevel() && WillActive(a.transorm_rate)) {
            currentTask = TaskIndex::WantToTransform;
            return;
        }
    }
    if (WillActive(a.melee_rate)) {
        currentTask = ChooseMeleeTask();
        return;
    }
    if (d > a.melee_range) {
        if (WillActive(a.normal_skill_rate)) {
            currentTask = TaskIndex::WantToNormalMove;
        } else if (WillActive(a.super_skill_rate)) {
            currentTask = TaskIndex::WantToUltimateMove;
        }
    }
}

TaskIndex AutoPlayer::ChooseMeleeTask() {
    int r = random_.Range(0, 10000) % 100;
    if (r < aiParam.atk_combo_rate) return TaskIndex::WantToAtk;
    if (r < aiParam.atk_combo_rate + aiParam.atk_strong_rate) return TaskIndex::WantToStrongAtk;
    return TaskIndex::WantToCounter;
}

bool AutoPlayer::ReactRangedAlerts(BaseCharacter* self) {
    PlayerControl* p = AsPlayer(self);
    const ConfigAIRecord& a = aiParam;
    if (alertNormalMove && WillActive(a.defend_rate)) {
        BlockFor(1.5f);
        return true;
    }
    if (alertUltimateMove) {
        if (p->dashState->CanEnterState() && WillActive(a.dash_counter_rate)) {
            Release(InputButton::CHARGE);
            Tap(InputButton::TELEPORT);
            return true;
        }
        if (WillActive(a.defend_rate)) {
            BlockFor(3.5f);
            return true;
        }
        if (p->ultimateMoveState->CanEnterState() && WillActive(a.super_skill_rate)) {
            currentTask = TaskIndex::WantToUltimateMove;
            ChargeThen(Follow::Ultimate);
            return true;
        }
    }
    return false;
}

bool AutoPlayer::ReactCloseAlerts(float d) {
    const ConfigAIRecord& a = aiParam;
    if (d >= a.defend_move_range) return false;
    if (alertAtkCombo && WillActive(a.counter_atk_rate)) {
        BlockFor(1.0f);
        return true;
    }
    if (alertAtkStrong && WillActive(a.counter_strong_atk_rate)) {
        currentTask = TaskIndex::WantToAtk;
        Release(InputButton::CHARGE);
        StopSteer();
        return true;
    }
    if (alertCounter && WillActive(a.counter_counter_rate)) {
        currentTask = TaskIndex::WantToStrongAtk;
        Release(InputButton::CHARGE);
        StopSteer();
        return true;
    }
    return false;
}

void AutoPlayer::MoveThinking(BaseCharacter* self, BaseCharacter* op, float d) {
    if (ReactRangedAlerts(self)) return;
    if (ReactCloseAlerts(d)) return;
    const ConfigAIRecord& a = aiParam;
    if (d < a.melee_range) {
        StopSteer();
        if (currentTask == TaskIndex::WantToCounter) {
            ChargeThen(Follow::Counter);
        } else if (currentTask == TaskIndex::WantToAtk) {
            Tap(InputButton::ATK);
        } else {
            currentTask = TaskIndex::None;
        }
    } else if (d < a.strong_atk_range && currentTask == TaskIndex::WantToStrongAtk) {
        ChargeThen(Follow::Strong);
    } else {
        engine::Vector3 delta = op->transform()->position() - self->transform()->position();
        float len = std::sqrt(delta.x * delta.x + delta.y * delta.y);
        if (len > 0.0f) Steer(delta.x / len, delta.y / len);
    }
}

void AutoPlayer::ChargeThinking(BaseCharacter* self, float d) {
    PlayerControl* p = AsPlayer(self);
    StopSteer();
    switch (follow_) {
        case Follow::Strong: Tap(InputButton::ATK); break;
        case Follow::Counter: Tap(InputButton::BLOCK); break;
        case Follow::Ultimate:
            if (p->ultimateMoveState->CanEnterState()) {
                Tap(InputButton::KI);
            } else {
                follow_ = Follow::None;
                return;
            }
            break;
        case Follow::None: break;
    }
    if (follow_ != Follow::None) {
        follow_ = Follow::None;
        Release(InputButton::CHARGE);
        return;
    }
    bool poweredUp = self->currentPowerLevel > chargeStartLevel_;
    if (self->KI() >= self->maxKI || (poweredUp && currentTask == TaskIndex::WantToTransform)) {
        // Full (or just transformed): let go; the charge runs out to idle.
        Release(InputButton::CHARGE);
        currentTask = TaskIndex::None;
        return;
    }
    if ((held_ & Bit(InputButton::CHARGE)) == 0) return;  // letting go already
    if (ReactRangedAlerts(self)) return;
    if (ReactCloseAlerts(d)) return;
    if (d < aiParam.defend_move_range && WillActive(aiParam.melee_rate)) {
        currentTask = ChooseMeleeTask();
        Release(InputButton::CHARGE);
    }
}

void AutoPlayer::ComboThinking(BaseCharacter* self) {
    PlayerControl* p = AsPlayer(self);
    auto* combo = dynamic_cast<const FighterAtkComboState*>(self->currentState);
    if (combo == nullptr || combo == thoughtCombo_ || combo->_runStateTime <= combo->stateData.changeTime) return;
    thoughtCombo_ = combo;
    int k = combo->comboIndex();
    if (k > 2) {
        if (combo->_isHitOP && p->dashState->CanEnterState() && WillActive(aiParam.dash_atk_combo_rate)) {
            Delay(Pending::Teleport, 0.2f);
        } else {
            currentTask = TaskIndex::None;
        }
        return;
    }
    if (combo->_isHitOP) {
        Tap(InputButton::ATK);
    } else if (combo->_isHitBlock) {
        if (WillActive(aiParam.counter_block_rate)) {
            currentTask = TaskIndex::WantToStrongAtk;
        } else {
            Delay(Pending::Combo, 0.05f);
        }
    } else if (WillActive(aiParam.stop_atk_rate)) {
        currentTask = TaskIndex::None;
    } else {
        Delay(Pending::Combo, 0.1f);
    }
}

void AutoPlayer::FollowUp(BaseCharacter* self, StateID left, float d) {
    // The opponent's follow-ups to its strong attack and counter, taken once the player's state hands back.
    PlayerControl* p = AsPlayer(self);
    if (left == StateID::SuperMoveStateID) {
        if (p->dashState->CanEnterState() && WillActive(aiParam.dash_atk_strong_rate)) {
            WantTeleport();
        } else {
            currentTask = TaskIndex::None;
        }
    } else if (left == StateID::CounterStateID) {
        if (d < aiParam.melee_range) {
            currentTask = TaskIndex::WantToAtk;
        } else if (p->dashState->CanEnterState() && WillActive(aiParam.dash_atk_counter_rate)) {
            WantTeleport();
        } else {
            currentTask = TaskIndex::None;
        }
    }
}

void AutoPlayer::DashThinking(BaseCharacter* self) {
    PlayerControl* p = AsPlayer(self);
    if (p->dashState->_runStateTime <= p->dashState->stateData.changeTime) return;
    currentTask = TaskIndex::None;
    if (p->ultimateMoveState->CanEnterState() && WillActive(aiParam.super_skill_rate)) {
        currentTask = TaskIndex::WantToUltimateMove;
    } else if (p->dashState->CanEnterState()) {
        Tap(InputButton::TELEPORT);
    }
}

AutoPlayer* AttachAutoPlayer(GameDifficult skill, uint64_t seed) {
    engine::GameObject* go = engine::GameObject::Create("AutoPlayer");
    engine::DontDestroyOnLoad(go);
    auto* bot = go->AddComponent<AutoPlayer>();
    if (!bot->Init(skill, seed)) {
        engine::Destroy(go);
        return nullptr;
    }
    return bot;
}

}  // namespace kestrix
