#include "effects/FightStaging.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "battle/BattleContext.h"
#include "effects/FighterEffectSpam.h"
#include "fighters/BaseCharacter.h"

namespace kestrix {

namespace {

// Bodies this far apart vertically pass over each other: no room needed.
constexpr float kOverHeight = 45.0f;

}  // namespace

float FightStaging::SeparationAt(float gap) {
    gap = std::fabs(gap);
    if (gap >= kStandGap) return 0.0f;
    const float full = (kStandGap - gap) * 0.5f;
    return gap >= kPassGap ? full : full * gap / kPassGap;
}

const HitFlashLook& FightStaging::LookOf(Impact kind, const HitFlashSet& set) {
    switch (kind) {
        case Impact::Hard: return set.hard;
        case Impact::Broken: return set.broken;
        case Impact::Block: return set.block;
        case Impact::Counter: return set.counter;
        case Impact::Normal: break;
    }
    return set.normal;
}

bool FightStaging::Attacking(const BaseCharacter& fighter) {
    switch (fighter.stateID()) {
        case StateID::AtkComboStateID:
        case StateID::SuperMoveStateID:
        case StateID::CounterStateID:
        case StateID::DashStateID:
        case StateID::NormalMoveStateID:
        case StateID::UltimateMoveStateID: return true;
        default: return false;
    }
}

void FightStaging::Awake() {
    // Staging only changes how the fight is drawn: a fight nobody draws (the simulator) skips it.
    if (!BattleContext::Current().buildViews) {
        SetEnabled(false);
        return;
    }
    fighter_ = GetComponent<BaseCharacter>();
    eventToken_ = BattleContext::Current().events.Subscribe([this](const BattleEvent& e) { OnEvent(e); });
}

void FightStaging::OnDestroy() {
    if (eventToken_ == 0) return;
    if (BattleContext* ctx = BattleContext::Find()) ctx->events.Unsubscribe(eventToken_);
    eventToken_ = 0;
}

engine::SkeletonAnimation* FightStaging::Skeleton() {
    if (skeleton_.Get() == nullptr) skeleton_ = gameObject()->GetComponentInChildren<engine::SkeletonAnimation>(true);
    return skeleton_.Get();
}

void FightStaging::OnEvent(const BattleEvent& e) {
    if (e.kind != BattleEventKind::Hit || e.fighter == nullptr) return;
    BaseCharacter* me = fighter_.Get();
    if (me == nullptr) return;
    const double now = engine::Time::timeAsDouble();
    if (e.fighter != me) {
        // The opponent took a blow from this fighter, unless it was the opponent that turned it (a counter).
        if (e.fighter == me->_oppenent.Get() && e.fighter->stateID() != StateID::CounterStateID) strikeAt_ = now;
        return;
    }
    // A counter reports the blow it turned aside as taken; the counterer is not hurt.
    if (me->stateID() == StateID::CounterStateID) return;
    const BaseCharacter* op = me->_oppenent.Get();
    Impact kind = Impact::Normal;
    if (e.blocked) {
        kind = Impact::Block;
    } else if (op != nullptr && op->stateID() == StateID::CounterStateID) {
        kind = Impact::Counter;
    } else if (e.detail == static_cast<int32_t>(HitType::Hard)) {
        kind = Impact::Hard;
    } else if (e.detail == static_cast<int32_t>(HitType::Broken)) {
        kind = Impact::Broken;
    }
    lastImpact_ = kind;
    struckAt_ = now;
    Flash(kind);
}

void FightStaging::Flash(Impact kind) {
    engine::SkeletonAnimation* sk = Skeleton();
    if (sk == nullptr) return;
    static const HitFlashSet kDefaults;
    const FighterEffectSpam* fx = GetComponent<FighterEffectSpam>();
    const HitFlashLook& look = LookOf(kind, fx != nullptr ? fx->hitFlash : kDefaults);
    sk->Flash(look.color, look.strength, look.time);
}

void FightStaging::LateUpdate() {
    BaseCharacter* me = fighter_.Get();
    engine::SkeletonAnimation* sk = Skeleton();
    if (me == nullptr || sk == nullptr) return;
    const BaseCharacter* op = me->_oppenent.Get();
    if (op == nullptr) {
        inFront_ = false;
        sk->SetSortingOrder(0);
        sk->SetDrawOffset({0, 0});
        return;
    }
    // In front: the one attacking; when both or neither do, the one that struck last.
    const FightStaging* other = op->GetComponent<FightStaging>();
    const double opStrike = other != nullptr ? other->strikeAt_ : -1.0;
    const bool attacking = Attacking(*me), opAttacking = Attacking(*op);
    if (attacking != opAttacking) {
        inFront_ = attacking;
    } else if (strikeAt_ != opStrike) {
        inFront_ = strikeAt_ > opStrike;
    } else {
        inFront_ = !me->IsPlayerSide();  // the order the fighters were made in, as before anything happened
    }
    sk->SetSortingOrder(inFront_ ? kFrontOrder : 0);

    const engine::Vector2 a = me->transform()->position().XY(), b = op->transform()->position().XY();
    const float dx = a.x - b.x;
    const float level = std::max(0.0f, 1.0f - std::fabs(a.y - b.y) / kOverHeight);
    const float push = SeparationAt(dx) * level;
    sk->SetDrawOffset({dx >= 0.0f ? push : -push, 0.0f});
}

}  // namespace kestrix
