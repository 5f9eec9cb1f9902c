#include "ai/AutoPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/TouchControls.h"
#include "battle/InGameManager.h"
#include "combat/AttackStates.h"
#include "combat/SpecialSkills.h"
#include "combat/UltimateMoveStates.h"
#include "data/ConfigDataManager.h"
#include "fighters/PlayerControl.h"

namespace kestrix {

namespace {
using engine::InputButton;
using Act = AIIntent::Act;
constexpr float kTick = 0.05f;
constexpr float kAhead = 0.5f;
constexpr float kFrame = 1.0f / 30.0f;
/// How much later than the opponent's an answering ultimate may go off: the opponent's
/// projectile still has to cross the gap.
constexpr float kAnswerSlack = 0.2f;
/// A beam not yet out is taken to grow as fast as the quicker of the two beams, world units per second.
constexpr float kBeamGrowth = 480.0f;
/// The beam's tip strikes about this far short of the fighter's middle, world units.
constexpr float kBodyReach = 40.0f;
/// Ki a transformation takes.
constexpr float kTransformCost = 50.0f;
/// How far short of a full gauge a charge stops while the hand keeps its beam ready.
constexpr float kReadyMargin = 3.0f;
constexpr uint64_t kStreamSalt = 0x6175746f706c6179ull;  // its own stream, apart from the opponent's

uint32_t Bit(InputButton b) { return 1u << static_cast<unsigned>(b); }

PlayerControl* AsPlayer(BaseCharacter* c) { return dynamic_cast<PlayerControl*>(c); }

/// The form's ultimate is a beam the fighter holds.
bool BeamForm(const BaseCharacter* c) {
    const CharacterInfo& info = c->currentPowerData();
    return info.ultimateCustom != "S1" && info.ultimateCustom != "S2" && info.ultimateCustom != "S3" &&
           !info.ultimateMoveData.projectile.isAutoDestroy;
}

/// Beam against beam with the ki for it, below the last form: a full gauge would turn the next
/// charge into a transformation and leave too little to answer, so the hand stays just short of full.
bool KeepsBeamReady(PlayerControl* p, const BaseCharacter* op) {
    return !p->isMaxPowerLevel() && BeamForm(p) && BeamForm(op) &&
           p->KI() >= p->currentPowerData().ultimateMoveData.kiCost;
}

float Distance(BaseCharacter* a, BaseCharacter* b) {
    return engine::Vector3::Distance(a->transform()->position(), b->transform()->position());
}
}  // namespace

bool AutoPlayer::Init(GameDifficult skill, uint64_t seed) {
    UseOwnStream(engine::Random::Mix(seed, kStreamSalt));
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
    aiParam = profiles[static_cast<size_t>(Rng().Range(0, static_cast<int>(profiles.size())))];
    hasProfile_ = true;
    return true;
}

void AutoPlayer::SetProfile(const ConfigAIRecord& profile, uint64_t seed) {
    UseOwnStream(engine::Random::Mix(seed, kStreamSalt));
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

AutoPlayer::StateKey AutoPlayer::KeyOf(const BaseCharacter* fighter) {
    if (fighter == nullptr || fighter->currentState == nullptr) return {};
    const auto* combo = dynamic_cast<const FighterAtkComboState*>(fighter->currentState);
    return {fighter->currentState->ID(), combo != nullptr ? combo->comboIndex() : 0};
}

AISight AutoPlayer::Sight(BaseCharacter* self, BaseCharacter* op, float d) const {
    // The player's side plays on in training and is never the tutorial's held opponent.
    PlayerControl* p = AsPlayer(self);
    AISight s;
    s.distance = d;
    s.ki = self->KI();
    s.fullKi = self->KI() >= self->maxKI;
    // Ready to meet the opponent's beam, it does not go for a transformation.
    s.maxPowerLevel = self->isMaxPowerLevel() || KeepsBeamReady(p, op);
    s.opponentMaxPowerLevel = op->isMaxPowerLevel();
    s.opponentDead = op->isDead();
    s.canTeleport = p->dashState->CanEnterState();
    s.canUltimate = p->ultimateMoveState->CanEnterState();
    s.canNormalMove = p->normalMoveState->CanEnterState();
    return s;
}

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
        case Pending::Combo:
            StopSteer();
            Tap(InputButton::ATK);
            break;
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
    StateKey s = KeyOf(op);
    if (s != lastOpState_) Alert(s.id);
    lastOpState_ = s;
    // Open to a teleport inside its ultimate is the wind-up (a hard hit opens a fighter too, but
    // the opponent's AI is alerted only by the ultimate).
    bool windingUp = op->canBeDashAtk && s.id == StateID::UltimateMoveStateID;
    if (windingUp && !lastOpDashable_) alertUltimateMove = answerUltimate_ = true;
    // Cut off: nothing to meet. Released, a beam may still be met on its way (the answer judges).
    if (s.id != StateID::UltimateMoveStateID) answerUltimate_ = false;
    lastOpDashable_ = windingUp;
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
        lastOpState_ = KeyOf(op);
        answerUltimate_ = false;
        return;
    }
    Observe(op);
    Think(self, op);
    lastSelfPos_ = self->transform()->position();
    lastOpPos_ = op->transform()->position();
    hasLastPos_ = true;
    ResetAlertData();
}

void AutoPlayer::Think(BaseCharacter* self, BaseCharacter* op) {
    PlayerControl* p = AsPlayer(self);
    if (p == nullptr) return;
    StateKey state = KeyOf(self);
    StateID id = state.id;
    bool entered = state != lastState_;
    StateID leftID = lastState_.id;
    lastState_ = state;
    if (entered) {
        thoughtCombo_ = -1;
        if (id == StateID::HitNormalStateID || id == StateID::HitHardStateID) {
            // Struck: the task and any countdown are dropped, the thumbs come off.
            currentTask = TaskIndex::None;
            pending_ = Pending::None;
            ClearControls();
        }
        if (leftID == StateID::UltimateMoveStateID) currentTask = TaskIndex::None;
        // The opponent's ki blast follow-up, taken once the shot hands back: chain (the task stays) or stop.
        if (leftID == StateID::NormalMoveStateID && currentTask == TaskIndex::WantToNormalMove)
            (void)NormalMoveFollowUp(Sight(self, op, Distance(self, op)));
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
        if (id == StateID::IdleStateID || id == StateID::MoveStateID) FollowUp(self, op, leftID, Distance(self, op));
    }
    if (answerUltimate_ && AnswerUltimate(p, op, id)) return;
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
        case StateID::ChargeEnergyStateID: ChargeThinking(self, op, d); break;
        case StateID::BlockStateID:
            blockLeft_ -= engine::Time::deltaTime();
            if (blockLeft_ < 0.0f) {
                Release(InputButton::BLOCK);
                currentTask = TaskIndex::None;
            }
            break;
        case StateID::AtkComboStateID: ComboThinking(self, op); break;
        case StateID::DashStateID: DashThinking(self, op); break;
        case StateID::UltimateMoveStateID:
            // Beam clashes are won by tapping the screen; the opponent pushes every 0.2 s on average.
            tabWait_ -= engine::Time::deltaTime();
            if (tabWait_ < 0.0f) {
                Tap(InputButton::SCREEN_TAB);
                tabWait_ = Rng().Range(0.0f, 0.4f);
            }
            break;
        default: StopSteer(); break;
    }
}

namespace {
float ReleaseTime(const FighterUltimateMoveState& u) {
    switch (u.kind()) {
        case UltimateKind::S1: return u.stateDataS1.projectile.timeCreate;
        case UltimateKind::S2: return u.stateDataS2.projectile.timeCreate;
        case UltimateKind::S3: return u.stateDataS3.projectile.timeCreate;
        default: return u.stateData.projectile.timeCreate;
    }
}

/// A beam stays the fighter's while it lasts and goes with it when the fighter is struck.
bool HeldBeam(const FighterUltimateMoveState& u) {
    return u.kind() == UltimateKind::Standard && !u.stateData.projectile.isAutoDestroy;
}

/// Seconds, from now, before the opponent's beam reaches `self`: what is left of its wind-up, then
/// its growth across the gap (read off the beam itself once it is out).
float BeamArrival(const FighterUltimateMoveState& theirs, BaseCharacter* self, BaseCharacter* op) {
    engine::Vector3 target = self->transform()->position();
    const auto* beam = dynamic_cast<const Zorvane*>(theirs.superSkill.Get());
    if (beam != nullptr && !beam->isEndSkill && beam->endPoint.Get() != nullptr) {
        if (beam->canHitOp) return 0.0f;  // already locked with something
        float gap = engine::Vector3::Distance(beam->endPoint.Get()->position(), target) - kBodyReach;
        return std::max(0.0f, gap) / std::max(beam->currentSpeed, 1.0f);
    }
    float wait = std::max(0.0f, ReleaseTime(theirs) - theirs._runStateTime);
    float gap = engine::Vector3::Distance(op->transform()->position(), target) - kBodyReach;
    return wait + std::max(0.0f, gap) / kBeamGrowth;
}
}  // namespace

bool AutoPlayer::AnswerUltimate(PlayerControl* p, BaseCharacter* op, StateID id) {
    // A person meets a charging ultimate with their own: two beams lock in a push contest,
    // shots that leave the hand trade blows. Busy (attacking, struck, teleporting), it answers once free,
    // but only while its own would still go off about when the opponent's does: later, it
    // would be struck in its wind-up.
    const auto* theirs = dynamic_cast<const FighterUltimateMoveState*>(op->currentState);
    const FighterUltimateMoveState* mine = p->ultimateMoveState.get();
    if (theirs == nullptr || mine == nullptr || !p->ultimateMoveState->CanEnterState()) return false;
    // A beam held against anything but a beam is lost the moment the other shot lands.
    if (HeldBeam(*mine) && !HeldBeam(*theirs)) {
        answerUltimate_ = false;
        return false;
    }
    // Full ki below the last form: the charge that leads to the ultimate transforms first.
    if (p->KI() >= p->maxKI && !p->isMaxPowerLevel() && p->KI() - kTransformCost < mine->stateData.kiCost &&
        id != StateID::ChargeEnergyStateID) {
        answerUltimate_ = false;
        return false;
    }
    const float steps = id == StateID::ChargeEnergyStateID ? 1.0f : 2.0f;  // frames before the state is entered
    const float release = ReleaseTime(*mine) + steps * kFrame;
    const float late = release - (ReleaseTime(*theirs) - theirs->_runStateTime);
    // Two beams meet wherever they cross: one still on its way can be met before it arrives.
    const bool meets = HeldBeam(*mine) && HeldBeam(*theirs) && release < BeamArrival(*theirs, p, op);
    if (late > kAnswerSlack && !meets) {
        answerUltimate_ = false;
        return false;
    }
    switch (id) {
        case StateID::IdleStateID:
        case StateID::MoveStateID:
            pending_ = Pending::None;
            teleportWindow_ = -1.0f;
            Release(InputButton::BLOCK);
            currentTask = TaskIndex::WantToUltimateMove;
            ChargeThen(Follow::Ultimate);
            answerUltimate_ = false;
            return true;
        case StateID::ChargeEnergyStateID:
            // Charging or letting go, KI is read first.
            pending_ = Pending::None;
            currentTask = TaskIndex::WantToUltimateMove;
            Tap(InputButton::KI);
            Release(InputButton::CHARGE);
            follow_ = Follow::None;
            answerUltimate_ = false;
            return true;
        case StateID::BlockStateID:
            // Let go of the guard; the answer follows from idle.
            Release(InputButton::BLOCK);
            blockLeft_ = -1.0f;
            return true;
        default: return false;
    }
}

void AutoPlayer::Approach(BaseCharacter* self, BaseCharacter* op) {
    engine::Vector3 delta = op->transform()->position() - self->transform()->position();
    float len = std::sqrt(delta.x * delta.x + delta.y * delta.y);
    if (len > 0.0f) Steer(delta.x / len, delta.y / len);
}

void AutoPlayer::IdleThinking(BaseCharacter* self, BaseCharacter* op, float d) {
    Release(InputButton::CHARGE);
    Release(InputButton::BLOCK);
    follow_ = Follow::None;
    AIIntent i = AIBrain::IdleThinking(Sight(self, op, d));
    switch (i.act) {
        case Act::None: StopSteer(); break;
        case Act::Approach: Approach(self, op); break;
        case Act::Delay:
            StopSteer();
            if (i.state == StateID::AtkComboStateID) {
                Delay(Pending::Combo, i.seconds);
            } else if (i.state == StateID::SuperMoveStateID) {
                Delay(Pending::Strong, i.seconds);
            } else if (i.state == StateID::CounterStateID) {
                Delay(Pending::Counter, i.seconds);
            }
            break;
        case Act::Enter:
            if (i.state == StateID::UltimateMoveStateID) {
                ChargeThen(Follow::Ultimate);
            } else if (i.state == StateID::NormalMoveStateID) {
                StopSteer();
                Tap(InputButton::KI);
            } else {
                ChargeThen(Follow::None);
            }
            break;
        default: break;
    }
}

bool AutoPlayer::PressAlertAnswer(const AIIntent& i) {
    switch (i.act) {
        case Act::Block: BlockFor(i.seconds); return true;
        case Act::Teleport:
            Release(InputButton::CHARGE);
            Tap(InputButton::TELEPORT);
            return true;
        case Act::Retask:
            if (currentTask == TaskIndex::WantToUltimateMove) {
                ChargeThen(Follow::Ultimate);
            } else {
                Release(InputButton::CHARGE);
                StopSteer();
            }
            return true;
        default: return false;
    }
}

void AutoPlayer::MoveThinking(BaseCharacter* self, BaseCharacter* op, float d) {
    AIIntent i = AIBrain::MoveThinking(Sight(self, op, d));
    if (PressAlertAnswer(i)) return;
    switch (i.act) {
        case Act::Enter:
            if (i.state == StateID::CounterStateID) {
                StopSteer();
                ChargeThen(Follow::Counter);
            } else if (i.state == StateID::AtkComboStateID) {
                StopSteer();
                Tap(InputButton::ATK);
            } else if (i.state == StateID::SuperMoveStateID) {
                ChargeThen(Follow::Strong);
            }
            break;
        case Act::EndTask: StopSteer(); break;
        case Act::Approach: Approach(self, op); break;
        default: break;
    }
}

void AutoPlayer::ChargeThinking(BaseCharacter* self, BaseCharacter* op, float d) {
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
    bool stopShort = KeepsBeamReady(p, op) && self->KI() >= self->maxKI - kReadyMargin;
    if (self->KI() >= self->maxKI || stopShort || (poweredUp && currentTask == TaskIndex::WantToTransform)) {
        // Full (or just transformed): let go; the charge runs out to idle.
        Release(InputButton::CHARGE);
        currentTask = TaskIndex::None;
        return;
    }
    if ((held_ & Bit(InputButton::CHARGE)) == 0) return;  // letting go already
    (void)PressAlertAnswer(AIBrain::ChargeThinking(Sight(self, op, d)));
}

void AutoPlayer::ComboThinking(BaseCharacter* self, BaseCharacter* op) {
    auto* combo = dynamic_cast<const FighterAtkComboState*>(self->currentState);
    if (combo == nullptr || combo->comboIndex() == thoughtCombo_ || combo->_runStateTime <= combo->stateData.changeTime)
        return;
    thoughtCombo_ = combo->comboIndex();
    AIIntent i = AIBrain::ComboThinking(Sight(self, op, Distance(self, op)), combo->comboIndex(), combo->_isHitOP,
                                        combo->_isHitBlock);
    if (i.act == Act::Enter) {
        Tap(InputButton::ATK);
    } else if (i.act == Act::Delay) {
        Delay(i.state == StateID::DashStateID ? Pending::Teleport : Pending::Combo, i.seconds);
    }
}

void AutoPlayer::FollowUp(BaseCharacter* self, BaseCharacter* op, StateID left, float d) {
    // The opponent's follow-ups to its strong attack and counter, taken once the player's state hands back.
    AIIntent i;
    if (left == StateID::SuperMoveStateID) {
        i = StrongAtkFollowUp(Sight(self, op, d));
    } else if (left == StateID::CounterStateID) {
        i = CounterFollowUp(Sight(self, op, d));
    }
    if (i.act == Act::Teleport) WantTeleport();
}

void AutoPlayer::DashThinking(BaseCharacter* self, BaseCharacter* op) {
    PlayerControl* p = AsPlayer(self);
    if (p->dashState->_runStateTime <= p->dashState->stateData.changeTime) return;
    if (DashFollowUp(Sight(self, op, Distance(self, op))).act == Act::Chain) Tap(InputButton::TELEPORT);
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
