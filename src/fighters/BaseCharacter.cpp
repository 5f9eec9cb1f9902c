/*
 * Holds what fighters share: hp and ki, the current form, state changes, facing and the exchange
 * of blows. InitFighter supplies the form data, MakeFighter finds the nodes and components, and
 * LoadLevelPower then fills hp, ki and state data through them, so they run in that order.
 * HitOpponentCommon is the attacker's half of a blow and ends in the opponent's OnGetHit;
 * OnGetHitCommon is the receiving half, which sorts out guard, counter and hit reaction. Changes
 * of hp, ki and form go out as battle events.
 */
#include "fighters/BaseCharacter.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "combat/CheckAtkCollider.h"
#include "effects/FighterEffectSpam.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/TouchControls.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/resources/NumberCast.h"
#include "engine/resources/Resources.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonGhost.h"
#include "fighters/AudioHandle.h"
#include "fighters/FighterAnimator.h"
#include "fighters/FighterMoveController2D.h"
#include "fighters/FighterStates.h"
#include "fighters/FighterTemplates.h"
#include "battle/BattleContext.h"

namespace kestrix {

using engine::Vector2;
using engine::Vector3;

namespace {

// Lets the power getters return a reference even when no form matches the level, so their callers
// read default values and need no null test.
const CharacterInfo& EmptyInfo() {
    static const CharacterInfo kEmpty{};
    return kEmpty;
}

engine::BoxCollider2D* BodyCollider(engine::Transform* body) {
    return body != nullptr ? body->gameObject()->GetComponent<engine::BoxCollider2D>() : nullptr;
}

// The forms that carry the permanent extra aura, as content lists them.
bool IsUltraForm(const std::string& fighterName) {
    // A missing list, a missing key or one that is not an array means no extra aura, and entries
    // that are not strings are skipped; none of these is treated as an error.
    if (!engine::Resources::Exists("Config/RosterLists")) return false;
    engine::Resources::Json json = engine::Resources::LoadJson("Config/RosterLists");
    if (!json || !json->contains("ultraFxForms") || !(*json)["ultraFxForms"].is_array()) return false;
    for (const auto& name : (*json)["ultraFxForms"]) {
        if (name.is_string() && name.get<std::string>() == fighterName) return true;
    }
    return false;
}

// A zero vector, as from two fighters on the same spot, gives 0 degrees; {1, 1} gives 45.
float DegreesOf(Vector2 v) { return v.SqrMagnitude() > 0.0f ? std::atan2(v.y, v.x) * engine::kRad2Deg : 0.0f; }

}  // namespace

BaseCharacter::~BaseCharacter() = default;

const CharacterInfo& BaseCharacter::currentPowerData() const {
    if (currentPowerLevel < 0 || currentPowerLevel >= static_cast<int32_t>(levelPowerInfo.size())) return EmptyInfo();
    return levelPowerInfo[static_cast<size_t>(currentPowerLevel)];
}

const CharacterInfo& BaseCharacter::previousPowerData() const {
    // Level 0 has nothing before it, so the first form gets the empty info.
    int32_t i = currentPowerLevel - 1;
    if (i < 0 || i >= static_cast<int32_t>(levelPowerInfo.size())) return EmptyInfo();
    return levelPowerInfo[static_cast<size_t>(i)];
}

bool BaseCharacter::OnTutorial() const {
    const BattleContext* ctx = BattleContext::Find();
    return ctx != nullptr && ctx->tutorialMode;
}

// What value and detail mean depends on the kind: HpChanged carries hp and maximum, Hit carries
// the hit's dame and hit type, and CameraCue puts the cue in detail.
void BaseCharacter::Report(BattleEventKind kind, int32_t value, int32_t detail, bool blocked,
                           HitDataIndexName hit) const {
    BattleEvent e{kind, Side(), engine::Time::frameCount(), value, detail, blocked};
    e.fighter = const_cast<BaseCharacter*>(this);  // listeners act on it during the call only
    e.hitIndex = static_cast<int32_t>(hit);
    BattleContext::Current().events.Emit(e);
}

void BaseCharacter::Cue(CameraCue cue) { Report(BattleEventKind::CameraCue, 0, static_cast<int32_t>(cue)); }

void BaseCharacter::VibrateLight() const {
    if (IsPlayerSide() && rules.vibrateOn) engine::TouchControls::Get().VibrateLight();
}

void BaseCharacter::ForceState(StateID id) {
    // The empty state is no entry of the table: it holds the fighter still (the tutorial's end).
    if (id == StateID::NullStateID) {
        ChangeState(nullState_.get());
        return;
    }
    BasicState* next = FindState(id);
    // An id this fighter has no state for falls back to idle. If idle is missing too, ChangeState
    // ignores the null and the current state goes on.
    ChangeState(next != nullptr ? next : FindState(StateID::IdleStateID));
}

void BaseCharacter::SetHP(int32_t value) {
    // After the final knock-out the fighters' HP is what it was.
    if (const BattleContext* ctx = BattleContext::Find(); ctx != nullptr && ctx->FightOver()) return;
    _hp = value;
    // In training hp refills before it can reach the knock-out below: with maxHP 1000, a value of
    // 200 or less becomes 1000, while 201 stays.
    if (trainingMode && _hp <= maxHP / 5) _hp = maxHP;
    if (_hp <= 0) {
        // OnDead sends its own HpChanged with 0, hence the return before the report below; _hp
        // itself may stay negative.
        OnDead();
        return;
    }
    Report(BattleEventKind::HpChanged, _hp, maxHP);
}

// Stores the value as given, without limiting it. maxKI must already belong to the current form,
// because the event carries it and the full-ki effect is switched by comparing against it;
// LoadLevelPower and PowerUpLevel therefore set maxKI first.
void BaseCharacter::SetKI(float value) {
    _ki = value;
    BattleContext::Current().events.Emit(BattleEventKind::KiChanged, Side(), 0, engine::SaturatingCast<int32_t>(maxKI),
                                         false, value);
    if (FighterEffectSpam* fx = effectSpam.Get()) fx->ShowSuperFX(maxKI <= _ki);
}

void BaseCharacter::Reborn(float hp) {
    // Has to come before SetHP, which ignores changes while the fight counts as over. The collider
    // is switched back on because OnDead turned it off. `hp` is a share of the maximum: 0.5 with
    // maxHP 300 gives 150.
    BattleContext::Current().ReopenFight();
    if (engine::BoxCollider2D* box = BodyCollider(bodyTrans.Get())) box->SetEnabled(true);
    SetHP(engine::SaturatingCast<int32_t>(static_cast<float>(maxHP) * hp));
    _isDead = false;
}

void BaseCharacter::InitFighter(const std::vector<CharacterInfo>& lvPowerInfo, const ConfigFighterRecord& config) {
    levelPowerInfo = lvPowerInfo;
    mFighterConfig = config;
}

void BaseCharacter::StartFight() {
    if (FighterEffectSpam* fx = effectSpam.Get()) fx->ShowAura(false, false, engine::Color::White());
}

void BaseCharacter::PlayAnimation(AnimationIndex::eAnimationIndex animName) {
    if (FighterAnimator* a = animator.Get()) a->Play(animName, std::string());
}

void BaseCharacter::PlaySound(SoundIndex sound) {
    if (AudioHandle* a = audioHandle.Get()) a->PlaySound(sound);
}

void BaseCharacter::OnGetHit(const HitData& hit, Vector3 /*position*/) { PlaySound(hit.hitSound); }

void BaseCharacter::hitOpponent(Vector3 /*position*/) {}

void BaseCharacter::OnDead() {
    if (engine::BoxCollider2D* box = BodyCollider(bodyTrans.Get())) box->SetEnabled(false);
    Report(BattleEventKind::HpChanged, 0, maxHP);
    // OnDead can run again for a fighter already down, since SetHP ends here for any value of zero
    // or less. The flag limits the knock-out cue to one per death, until Reborn clears it.
    if (!_isDead) {
        _isDead = true;
        Cue(CameraCue::KnockOut);
    }
}

const HitData* BaseCharacter::GetHitData(HitDataIndexName index) const {
    // Searches the current form alone, so the same index can mean a different hit after
    // PowerUpLevel. The pointer leads into levelPowerInfo and must not outlive a new InitFighter.
    for (const HitData& hit : currentPowerData().hitDataList) {
        if (hit.index == index) return &hit;
    }
    return nullptr;
}

void BaseCharacter::ChangeAnimationController(const std::string& skin) {
    if (FighterAnimator* a = animator.Get()) a->ChangeSkin(skin);
}

void BaseCharacter::ChangeState(BasicState* nextState) {
    // A dead fighter keeps the state it died in until Reborn. Asking for the state already held is
    // no special case: it is left, counted and entered again.
    if (_isDead || nextState == nullptr) return;
    if (currentState != nullptr) currentState->ExitState();
    ++stateEntries_;
    // Set before EnterState, so code run on entry, and a ChangeState nested in it, already finds
    // the new state as the current one.
    currentState = nextState;
    nextState->EnterState();
}

// ---- facing and directions ----

void BaseCharacter::UpdateFacingEnemy() {
    BaseCharacter* op = _oppenent.Get();
    engine::Transform* body = bodyTrans.Get();
    if (op == nullptr || body == nullptr) return;
    Vector3 me = transform()->position();
    Vector3 other = op->transform()->position();
    // Equal x counts as facing left.
    isFacingRight = !(other.x <= me.x);
    body->SetLocalScale(isFacingRight ? Vector3{1, 1, 1} : Vector3{-1, 1, 1});
    if (IsGrounded()) {
        body->SetEulerZ(0.0f);
    } else {
        Vector2 toward = (other - me).XY().Normalized();
        // A left-facing body is mirrored, so its tilt is taken from the reversed direction. For an
        // opponent up and to the left, {-1, 1}, that is the angle of {1, -1}, -45 degrees, and the
        // mirrored front points at it; the plain direction would give 135 and turn the body away
        // and upside down.
        body->SetEulerZ(DegreesOf(isFacingRight ? toward : -toward));
    }
}

void BaseCharacter::ForceFacingEnemy() {
    BaseCharacter* op = _oppenent.Get();
    engine::Transform* body = bodyTrans.Get();
    if (op == nullptr || body == nullptr) return;
    Vector3 me = transform()->position();
    Vector3 other = op->transform()->position();
    // Kept in a local: isFacingRight is not updated here. The tilt is applied on the ground too,
    // where UpdateFacingEnemy would set it to 0.
    bool right = !(other.x <= me.x);
    body->SetLocalScale(right ? Vector3{1, 1, 1} : Vector3{-1, 1, 1});
    Vector2 toward = (other - me).XY().Normalized();
    body->SetEulerZ(DegreesOf(right ? toward : -toward));
}

void BaseCharacter::StopFacingEnemy() {
    if (engine::Transform* body = bodyTrans.Get()) body->SetEulerZ(0.0f);
}

Vector3 BaseCharacter::GetAtkDirection() const {
    const BaseCharacter* op = _oppenent.Get();
    // With no opponent the direction is zero, so a hit effect shifted along it stays at the
    // contact point.
    if (op == nullptr) return {};
    return (op->transform()->position() - transform()->position()).Normalized();
}

Vector3 BaseCharacter::CalculatorSpawnPosition(Vector3 offset) {
    // Works through the fighter's own marker, made in MakeFighter and separate from the one
    // FighterEffectSpam uses. Until it exists the offset is added to the root's position without
    // mirroring.
    engine::Transform* t = tmpTrans.Get();
    if (t == nullptr) return transform()->position() + offset;
    t->SetLocalPosition(offset);
    return t->position();
}

void BaseCharacter::SetGhosting(bool on) {
    if (on) {
        // The tint is set each time ghosting starts, because ghostColor belongs to the current
        // form, and before the switch below, so the first after-image has it.
        if (FighterEffectSpam* fx = effectSpam.Get()) fx->TintGhost(currentPowerData().ghostColor, KiColor());
    }
    if (engine::SkeletonGhost* g = SkeletonGhostFX.Get()) g->SetGhosting(on);
}

bool BaseCharacter::IsGrounded() const {
    const FighterMoveController2D* m = moveHandler.Get();
    // Without a move handler the fighter counts as airborne, so UpdateFacingEnemy tilts the body.
    return m != nullptr && m->isGrounded();
}

Vector2 BaseCharacter::BodySize() const {
    const engine::BoxCollider2D* box = BodyCollider(bodyTrans.Get());
    return box != nullptr ? box->size() : Vector2{};
}

// ---- construction and power ----

void BaseCharacter::MakeFighter(const std::string& namePrefix) {
    const CharacterInfo& info = currentPowerData();
    gameObject()->SetName(namePrefix + info.fighterName);
    _trans = transform();
    engine::Transform* body = transform()->Find("BODY");
    // Without the node the fighter gets just its name and _trans; the component references below
    // are not filled in, and the methods that use them test for null.
    if (body == nullptr) {
        engine::Log::Error("Fighter %s: template has no BODY node", gameObject()->name().c_str());
        return;
    }
    bodyTrans = body;
    ApplyFighterBody(gameObject(), mFighterConfig.skeleton_set_index);
    if (engine::BoxCollider2D* box = BodyCollider(body)) box->SetEnabled(true);

    engine::GameObject* tmp = engine::GameObject::Create("tmpTrans");
    tmp->transform()->SetParent(body, false);
    tmp->transform()->SetLocalPosition({0, 0, 0});
    tmp->transform()->SetLocalScale({1, 1, 1});
    tmpTrans = tmp->transform();

    effectSpam = gameObject()->GetComponent<FighterEffectSpam>();
    if (FighterEffectSpam* fx = effectSpam.Get()) {
        fx->Init();
        // Needs Init first: AddUltraFX places its effect with the body and marker nodes found
        // there.
        if (IsUltraForm(info.fighterName)) fx->AddUltraFX();
    }
    audioHandle = gameObject()->GetComponent<AudioHandle>();
    // rules must be filled in by now, since soundOn is read here once and decides whether sound
    // objects are made at all.
    if (AudioHandle* a = audioHandle.Get()) a->InitAudio(info.soundData, rules.soundOn);

    SkeletonGhostFX = gameObject()->GetComponentInChildren<engine::SkeletonGhost>(true);
    animator = gameObject()->GetComponent<FighterAnimator>();
    if (FighterAnimator* a = animator.Get()) a->Init(mFighterConfig.skeleton_set_index);
    moveHandler = gameObject()->GetComponent<FighterMoveController2D>();

    if (engine::Transform* sprite = body->Find("SPRITE")) {
        float s = GameConfig::RESKIN_CONFIG_SPRITE_SCALE;
        sprite->SetLocalScale({s, s, 1});
    }
    Vector3 bs = body->localScale();
    float k = GameConfig::RESKIN_CONFIG_BODY_SCALE;
    // The sign of each axis is kept, so a body mirrored at x = -1 stays mirrored: k = 2 makes it
    // -2.
    body->SetLocalScale({bs.x < 0 ? -k : k, bs.y < 0 ? -k : k, bs.z});
}

void BaseCharacter::LoadLevelPower() {
    const CharacterInfo& info = currentPowerData();
    ChangeAnimationController(info.animatorController);
    maxKI = info.maxKI;
    // Ki starts at half: a maxKI of 100 gives 50, or 100 for the player's side with boostKi.
    SetKI(IsPlayerSide() && rules.boostKi ? maxKI : maxKI / 2.0f);
    maxHP = ApplyHpMultipliers(info.maxHP);
    SetHP(maxHP);
    // Hp carried over in survival replaces the full bar set just above, and only from 1 upwards,
    // so an unset 0 does not knock the fighter out at the start. A carried 40 becomes 80 with
    // boostHp.
    if (IsPlayerSide() && rules.mode == GameMode::SURVIVAL && rules.carriedHP >= 1) {
        SetHP(rules.boostHp ? rules.carriedHP * 2 : rules.carriedHP);
    }
    def = info.def;
    LoadStateData();
    if (FighterEffectSpam* fx = effectSpam.Get()) {
        for (const HitData& hit : info.hitDataList) {
            // HitOpponentCommon asks the pool for these by template path, so they are registered
            // before the first blow.
            if (!hit.hitFx.empty()) fx->AddNewPrefab(hit.hitFx, 1);
        }
    }
}

void BaseCharacter::LoadStateData() {
    std::vector<BasicState*> states;
    // Collected anew at each call, because PowerUpLevel may have replaced the ultimate state just
    // before and older pointers could be stale. Null entries are allowed.
    CollectDataStates(states);
    for (BasicState* s : states) {
        if (s != nullptr) s->LoadData();
    }
}

void BaseCharacter::PowerUpLevel() {
    int32_t levels = static_cast<int32_t>(levelPowerInfo.size());
    ++currentPowerLevel;
    // At the last form the level is put back and nothing else happens, not even an event: with
    // three forms, 2 becomes 3 and returns to 2. With no forms, max keeps the level at 0 instead
    // of -1.
    if (currentPowerLevel >= levels) {
        currentPowerLevel = std::max(0, levels - 1);
        return;
    }
    const CharacterInfo& next = currentPowerData();
    if (next.animatorController != previousPowerData().animatorController) {
        ChangeAnimationController(next.animatorController);
    }
    maxKI = next.maxKI;
    if (ReapplyKiOnPowerUp()) SetKI(KI());
    // Taken before maxHP changes. The damage carries over as an amount, not as a share: 700 of
    // 1000 is 300 damage, so a new maximum of 1500 leaves 1200.
    int32_t damage = maxHP - HP();
    maxHP = ApplyHpMultipliers(next.maxHP);
    SetHP(maxHP - damage);
    def = next.def;
    // Comes before LoadStateData so that the new ultimate state can be among those that get their
    // data.
    MakeUltimateState(next.ultimateCustom);
    LoadStateData();
    if (AudioHandle* a = audioHandle.Get(); a != nullptr && !a->isMute) a->LoadAudio(next.soundData);
    // Sent last, so listeners find the new form's ki, hp, states and sounds in place.
    Report(BattleEventKind::Transformed, currentPowerLevel);
}

// ---- hits ----

void BaseCharacter::HitOpponentCommon(Vector3 position, bool logMissingHit) {
    BaseCharacter* op = _oppenent.Get();
    if (op == nullptr || currentState == nullptr) return;
    if (stateID() == StateID::SuperMoveStateID && op->stateID() == StateID::AtkComboStateID) return;
    const HitData* hit = GetHitData(currentHitDataIndex);
    if (hit == nullptr) {
        if (logMissingHit) {
            engine::Log::Error("%s: no HitData %s in its current form", gameObject()->name().c_str(),
                               HitDataIndexNameText(currentHitDataIndex));
        }
        return;
    }
    // All three must hold: the opponent may counter, stands in the counter state, and this hit can
    // be countered. The attacker then shows no impact and its combo is not told of a hit; the
    // answer comes from op->OnGetHit below.
    bool countered = op->canCounterAtk && op->stateID() == StateID::CounterStateID && hit->canCounter;
    if (!countered) {
        // A hit that can break a block takes the other branch and counts as landed, even against a
        // guard. A blocked blow is reported to whatever state the attacker is in, a landed one
        // just to the combo state.
        if (op->stateID() == StateID::BlockStateID && !hit->canBreakBlock) {
            AtkReloadParam blocked(false, true);
            currentState->ReloadState(&blocked);
            if (stateID() == StateID::AtkComboStateID) {
                if (FighterEffectSpam* fx = effectSpam.Get()) fx->SpawnBlockFX(position);
                PlaySound(SoundIndex::HIT_3);
            }
        } else {
            if (!hit->hitFx.empty()) {
                if (FighterEffectSpam* fx = effectSpam.Get()) {
                    if (engine::GameObject* go = fx->SpawnPrefab(hit->hitFx)) {
                        // Drawn 10 units past the contact point towards the opponent: contact at x
                        // = 50 with the opponent level on the right gives x = 60.
                        go->transform()->SetPosition(position + GetAtkDirection() * 10.0f);
                    }
                }
            }
            if (stateID() == StateID::AtkComboStateID) {
                AtkReloadParam landed(true, false);
                currentState->ReloadState(&landed);
            }
        }
    }
    // Runs for blocked and countered pushes as well, with a null parameter, so the attacking
    // state's ReloadState has to accept null.
    if (currentHitDataIndex == HitDataIndexName::SUPER_ATK_PUSH) currentState->ReloadState(nullptr);
    // Comes last because the opponent may change state in it, and the checks above must see the
    // state the blow met.
    op->OnGetHit(*hit, position);
}

void BaseCharacter::OnGetHitCommon(const HitData& hit, Vector3 position) {
    // The qualified name keeps to the base version, which just plays the hit sound; a plain call
    // could reach an override that leads back here.
    BaseCharacter::OnGetHit(hit, position);
    // Reported before the hit is resolved, while the guard is still up. A Broken hit on a guard
    // thus gives Block first and then Hit with blocked false, once the reaction has replaced the
    // guard.
    if (stateID() == StateID::BlockStateID) Report(BattleEventKind::Block);
    switch (hit.hitType) {
        case HitType::Broken: OnGetBrokenHit(hit); break;
        case HitType::Hard: OnGetNormalOrHardHit(hit, true, position); break;
        case HitType::Normal: OnGetNormalOrHardHit(hit, false, position); break;
    }
    if (hit.hitDirection != HitDirection::None) {
        Cue(CameraCue::Shake);
        VibrateLight();
    }
    // Blocked: the guard still holds once the hit has been taken (the combo counters skip those).
    Report(BattleEventKind::Hit, hit.dame, static_cast<int32_t>(hit.hitType), stateID() == StateID::BlockStateID,
           hit.index);
}

void BaseCharacter::OnGetNormalOrHardHit(const HitData& hit, bool hard, Vector3 position) {
    if (stateID() == StateID::BlockStateID) {
        // A guarded hit costs no hp, as this returns before EnterHitReaction. The Hit event that
        // follows still carries the full dame, with blocked set.
        currentState->ReloadState(nullptr);
        return;
    }
    BaseCharacter* op = _oppenent.Get();
    // resolvingCounter_ stops two counters answering each other for ever.
    if (canCounterAtk && stateID() == StateID::CounterStateID && hit.canCounter &&
        (op == nullptr || !op->resolvingCounter_)) {
        // The blow is answered with this fighter's own COUNTER hit and does no damage here. An
        // attacker who is also in the counter state finds the flag up on its opponent and takes
        // the answer as an ordinary hit.
        const HitData* counter = GetHitData(HitDataIndexName::COUNTER);
        if (op != nullptr && counter != nullptr) {
            resolvingCounter_ = true;
            op->OnGetHit(*counter, Vector3{});
            resolvingCounter_ = false;
        }
        if (BasicState* own = FindState(StateID::CounterStateID); own != nullptr && !_isDead) {
            own->ReloadState(nullptr);
        }
        // Hard hits are countered too, but without the Counter event or the counter's effect.
        if (!hard) {
            Report(BattleEventKind::Counter);
            if (counter != nullptr && !counter->hitFx.empty()) {
                if (FighterEffectSpam* fx = effectSpam.Get()) {
                    if (engine::GameObject* go = fx->SpawnPrefab(counter->hitFx)) {
                        go->transform()->SetPosition(position + GetAtkDirection());
                    }
                }
            }
        }
        return;
    }
    EnterHitReaction(hit, hard);
}

// Skips the guard and counter checks, so a Broken hit does its damage through both, and it uses
// the normal reaction, not the hard one.
void BaseCharacter::OnGetBrokenHit(const HitData& hit) { EnterHitReaction(hit, false); }

void BaseCharacter::EnterHitReaction(const HitData& hit, bool hard) {
    // Noted before the damage, so the choice between restarting and entering the reaction rests on
    // the state the blow met, whatever OnGetDame sets off.
    BasicState* before = currentState;
    OnGetDame(hit.dame);
    BasicState* reaction = FindState(hard ? StateID::HitHardStateID : StateID::HitNormalStateID);
    if (reaction == nullptr) return;
    // The hit is copied in first, so it is in place when ReloadState or EnterState runs. The casts
    // rely on FindState returning the class that belongs to the id.
    if (hard) {
        static_cast<FighterHitHardState*>(reaction)->hitData = hit;
    } else {
        static_cast<FighterHitNormalState*>(reaction)->hitData = hit;
    }
    if (before == reaction) {
        // A fighter already in this reaction restarts it without leaving it, so stateEntries_ does
        // not rise and OnHitReactionEntered is not called. One killed by the blow gets no reaction
        // in either case.
        if (!_isDead) reaction->ReloadState(nullptr);
        return;
    }
    if (!_isDead) {
        ChangeState(reaction);
        OnHitReactionEntered(hard);
    }
}

}  // namespace kestrix
