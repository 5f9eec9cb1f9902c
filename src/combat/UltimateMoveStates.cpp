/*
 * Drives a fighter's ultimate move as one state whose kind, fixed at construction, selects the
 * branch taken at each step. LoadData must run first, because it copies the kind's settings and ki
 * cost that everything else reads. EnterState pays the cost, fixes the aim and clears the per-cast
 * fields; ExcuseState then advances the run clock and spawns effects and projectiles as their
 * times pass, while CheckNextState decides when to return to idle. A projectile that hits reports
 * back through ReloadState, which opens a clash and suspends the time-out of the standard and S1
 * kinds until a later reload ends it. ExitState undoes whatever was still open, even when the move
 * was cut short. The player and NPC subclasses supply the idle state, the push input and the exit
 * work.
 */
#include "combat/UltimateMoveStates.h"

#include <cmath>

#include "ai/AIControl.h"
#include "combat/BaseSkill.h"
#include "combat/KiBlast.h"
#include "effects/FighterEffectSpam.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/TouchControls.h"
#include "engine/runtime/Services.h"
#include "fighters/FighterAnimator.h"
#include "fighters/NpcControl.h"
#include "fighters/PlayerControl.h"

namespace kestrix {

using engine::GameObject;
using engine::Vector3;

namespace {

// Angle in the XY plane, with z ignored: (0, 1) gives 90 and (-1, 0) gives 180. A zero vector has
// no direction and is given 0.
float DegreesOf(Vector3 v) { return (v.x != 0.0f || v.y != 0.0f) ? std::atan2(v.y, v.x) * engine::kRad2Deg : 0.0f; }

// May return null, so callers test the result and go on without effects.
FighterEffectSpam* Fx(BaseCharacter* c) { return c->effectSpam.Get(); }

}  // namespace

// The match is exact, so "s1" gives Standard, as does any other unknown text.
UltimateKind UltimateKindOf(const std::string& ultimateCustom) {
    if (ultimateCustom == "S1") return UltimateKind::S1;
    if (ultimateCustom == "S2") return UltimateKind::S2;
    if (ultimateCustom == "S3") return UltimateKind::S3;
    return UltimateKind::Standard;
}

// The object starts with a ki cost of 0 and default settings until LoadData fills them. The owner
// is held as a raw pointer and must outlive the state.
FighterUltimateMoveState::FighterUltimateMoveState(BaseCharacter* owner, UltimateKind kind)
    : BasicState(StateID::UltimateMoveStateID), kind_(kind), owner_(owner) {
    // Room for a form's effects up front, so entries never grow the lists mid-fight.
    prepareFxSpawn.reserve(8);
    // The standard projectile can join this list too, so eight slots hold seven lasting aura
    // effects plus the projectile before the list may have to grow.
    auraFxSpawn.reserve(8);
}

FighterUltimateMoveState::~FighterUltimateMoveState() = default;

// Fills only the settings block that belongs to kind_; the other three keep their defaults, so
// shared code must pick its block by kind, as ChargeTime and EndTime do. Only the standard kind
// registers prefabs here.
void FighterUltimateMoveState::LoadData() {
    const CharacterInfo& info = owner_->currentPowerData();
    switch (kind_) {
        case UltimateKind::Standard:
            stateData = info.ultimateMoveData;
            kiCost_ = stateData.kiCost;
            AddPrefabs();
            break;
        case UltimateKind::S1:
            stateDataS1 = info.ultimateMoveS1Data;
            kiCost_ = stateDataS1.kiCost;
            break;
        case UltimateKind::S2:
            stateDataS2 = info.ultimateMoveS2Data;
            kiCost_ = stateDataS2.kiCost;
            break;
        case UltimateKind::S3:
            stateDataS3 = info.ultimateMoveS3Data;
            kiCost_ = stateDataS3.kiCost;
            break;
    }
}

void FighterUltimateMoveState::AddPrefabs() {
    FighterEffectSpam* fx = Fx(owner_);
    if (fx == nullptr) return;
    for (const ParticleEffect& p : stateData.prepareFx) fx->AddNewPrefab(p.prefab, 1);
    for (const ParticleEffect& p : stateData.auraFx) fx->AddNewPrefab(p.prefab, 1);
    fx->AddNewPrefab(stateData.projectile.prefab, 1);
}

// The tutorial's free cast is not considered here: the owner still needs the full cost to pass.
// With ki equal to the cost the check passes and EnterState leaves 0.
bool FighterUltimateMoveState::CanEnterState() { return owner_->KI() >= kiCost_; }

float FighterUltimateMoveState::ChargeTime() const {
    switch (kind_) {
        case UltimateKind::S1: return stateDataS1.chargeEnergyTime;
        case UltimateKind::S2: return stateDataS2.chargeEnergyTime;
        case UltimateKind::S3: return stateDataS3.chargeEnergyTime;
        default: return stateData.chargeEnergyTime;
    }
}

float FighterUltimateMoveState::EndTime() const {
    switch (kind_) {
        case UltimateKind::S1: return stateDataS1.endTime;
        case UltimateKind::S2: return stateDataS2.endTime;
        case UltimateKind::S3: return stateDataS3.endTime;
        default: return stateData.endTime;
    }
}

// Only the standard and S1 kinds reach a clash, since S2 and S3 never call PushStep, so two cases
// are enough.
float FighterUltimateMoveState::PushSpeed() const {
    return kind_ == UltimateKind::S1 ? stateDataS1.pushSpeed : stateData.pushSpeed;
}

const std::string& FighterUltimateMoveState::AnimationName() const {
    switch (kind_) {
        case UltimateKind::S1: return stateDataS1.animationName;
        case UltimateKind::S2: return stateDataS2.animationName;
        case UltimateKind::S3: return stateDataS3.animationName;
        default: return stateData.animationName;
    }
}

// Prepares a cast on an object that is reused for every cast of the form, so each field a previous
// cast may have changed has to be reset here.
void FighterUltimateMoveState::EnterState() {
    owner_->ForceFacingEnemy();
    // Only the player's standard ultimate is free during the tutorial.
    bool free = kind_ == UltimateKind::Standard && !IsNpc() && owner_->OnTutorial();
    if (!free) owner_->SetKI(owner_->KI() - kiCost_);
    owner_->PlaySound(SoundIndex::FINAL_SKILL_CHARGE);
    if (FighterAnimator* a = owner_->animator.Get()) a->Play(AnimationIndex::ULTIMATE_SKILL, AnimationName());
    atkDirection = owner_->GetAtkDirection();
    // Without this fallback a zero aim would be turned into angle 0, which points right even for a
    // fighter facing left.
    if (atkDirection.Magnitude() == 0.0f) atkDirection = {owner_->isFacingRight ? 1.0f : -1.0f, 0, 0};
    _runStateTime = 0.0f;
    _pushUltimateMoveSpd = 0.0f;
    spawnPrepareFxIndex = spawnAuraFxIndex = 0;
    isSpawnProjectile = hitUltimateMove = mIsStartSkill = false;
    // The S1 kind leaves this reference set on exit. If it stayed, a cast interrupted before its
    // first step could make ExitState start the previous cast's skill.
    superSkill = nullptr;
    mNumSpawnedProjectile = 0;
    switch (kind_) {
        case UltimateKind::Standard:
            // The player's SideExit cancels the vibration, so it also stops when the move is
            // interrupted.
            if (!IsNpc() && owner_->rules.vibrateOn) (void)engine::TouchControls::Get().Vibrate(1.0f, 10000);
            break;
        case UltimateKind::S2:
            // Spreads the releases evenly from timeCreate to endTime. With timeCreate 1, endTime 3
            // and 5 projectiles the gap is 2 / 4 = 0.5, so they fall due at 1, 1.5, 2, 2.5 and 3.
            // The test for more than one also avoids dividing by zero.
            mDeltaTime = stateDataS2.numProjectile > 1 ? (stateDataS2.endTime - stateDataS2.projectile.timeCreate) /
                                                             static_cast<float>(stateDataS2.numProjectile - 1)
                                                       : 0.0f;  // one projectile: released at timeCreate
            break;
        default: break;
    }
    owner_->Cue(CameraCue::CloseUpStart);
    owner_->Report(BattleEventKind::UltimateUsed, 0, static_cast<int32_t>(kind_));
    if (kind_ == UltimateKind::S2) SpawnChargeAura(stateDataS2.chargeAuraPrefab);
    if (kind_ == UltimateKind::S3) SpawnChargeAura(stateDataS3.chargeAuraPrefab);
}

// The aura is placed once and does not follow the owner from here. It is not added to the tracked
// lists, so ExitState does not despawn it.
void FighterUltimateMoveState::SpawnChargeAura(const ParticleEffect& aura) {
    if (aura.prefab.empty()) return;
    FighterEffectSpam* fx = Fx(owner_);
    if (fx == nullptr) return;
    if (GameObject* go = fx->SpawnPrefab(aura.prefab))
        go->transform()->SetPosition(owner_->CalculatorSpawnPosition(aura.offset));
}

void FighterUltimateMoveState::ChargeStep() {
    if (_runStateTime < ChargeTime()) {
        // canBeDashAtk doubles as the "already alerted" mark: the first charge frame sets it and
        // warns the opponent, and later frames find it set and skip the warning. ExitState clears
        // it, so the next cast alerts again.
        if (!owner_->canBeDashAtk) {
            owner_->canBeDashAtk = true;
            if (BaseCharacter* op = owner_->_oppenent.Get()) op->AlertUltimateMove();
        }
    } else {
        // A charge time of 0 comes straight here on the first frame, so the opening never appears
        // and no alert is sent.
        owner_->canBeDashAtk = false;
    }
}

// Does nothing until ReloadState has recorded a hit, and needs the skill object to still exist, so
// it can be called every frame.
void FighterUltimateMoveState::PushStep() {
    BaseSkill* skill = superSkill.Get();
    if (!hitUltimateMove || skill == nullptr) return;
    if (IsNpc()) {
        // The timer starts at 0, so an NPC's first push comes on the second clash frame. After a
        // draw of 0.25 with frames of 0.1 s it runs 0.15, 0.05, -0.05, and the next frame pushes
        // and draws again.
        if (_pushUltimateMoveSpd < 0.0f) {
            _pushUltimateMoveSpd = engine::Services::Random().Range(0.0f, 0.4f);
            skill->OwnerPushSpeed(PushSpeed());
        } else {
            _pushUltimateMoveSpd -= engine::Time::deltaTime();
        }
    } else if (TappedPush()) {
        skill->OwnerPushSpeed(PushSpeed());
        owner_->Report(BattleEventKind::Push);
    }
}

void FighterUltimateMoveState::ExcuseState() {
    ChargeStep();
    switch (kind_) {
        case UltimateKind::Standard: StandardExcuse(); break;
        case UltimateKind::S1: S1Excuse(); break;
        case UltimateKind::S2: S2Excuse(); break;
        case UltimateKind::S3: S3Excuse(); break;
    }
    // Time is added after the step, so the first step sees 0. As the release tests use a strict
    // comparison, an effect with timeCreate 0 appears on the second frame.
    _runStateTime += engine::Time::deltaTime();
}

void FighterUltimateMoveState::StandardExcuse() {
    for (size_t i = 0; i < stateData.prepareFx.size(); ++i) {
        // The index counts the effects spawned so far, so entry i is skipped once the index has
        // passed it. This relies on the list being sorted by ascending timeCreate: with times 0.1
        // and 0.5, entry 0 raises the index to 1, and entry 1 still qualifies later. If both are
        // due in one frame, both spawn in that frame.
        if (stateData.prepareFx[i].timeCreate < _runStateTime && spawnPrepareFxIndex <= static_cast<int>(i)) {
            SpawnPrepareEffect(static_cast<int>(i));
            ++spawnPrepareFxIndex;
        }
    }
    for (size_t i = 0; i < stateData.auraFx.size(); ++i) {
        if (stateData.auraFx[i].timeCreate < _runStateTime && spawnAuraFxIndex <= static_cast<int>(i)) {
            SpawnAuraEffect(static_cast<int>(i));
            ++spawnAuraFxIndex;
        }
    }
    if (!isSpawnProjectile && stateData.projectile.timeCreate < _runStateTime) {
        // The two sides send their camera cues in a different order: the NPC ends the close-up
        // before the projectile spawns, the player only after the release is reported.
        if (IsNpc()) {
            owner_->Cue(CameraCue::CloseUpEnd);
            owner_->Cue(CameraCue::FlashShake);
        }
        SpawnProjectile();
        isSpawnProjectile = true;
        owner_->Report(BattleEventKind::UltimatePhase, 0, static_cast<int32_t>(UltimatePhase::Release));
        if (!IsNpc()) {
            owner_->Cue(CameraCue::FlashShake);
            owner_->Cue(CameraCue::CloseUpEnd);
        }
    }
    PushStep();
}

// Returns null when there is no effect component or the spawn fails, so callers must test the
// result. The direction only sets the rotation about z.
GameObject* FighterUltimateMoveState::SpawnEffectAt(const std::string& prefab, Vector3 position, Vector3 direction) {
    FighterEffectSpam* fx = Fx(owner_);
    GameObject* go = fx != nullptr ? fx->SpawnPrefab(prefab) : nullptr;
    if (go == nullptr) return nullptr;
    go->transform()->SetPosition(position);
    go->transform()->SetEulerZ(DegreesOf(direction));
    return go;
}

void FighterUltimateMoveState::SpawnPrepareEffect(int i) {
    const ParticleEffect& p = stateData.prepareFx[static_cast<size_t>(i)];
    GameObject* go = SpawnEffectAt(p.prefab, owner_->CalculatorSpawnPosition(p.offset), atkDirection);
    // Only effects that do not remove themselves are kept, because this state has to despawn them.
    if (go != nullptr && !p.isAutoDestroy) prepareFxSpawn.emplace_back(go);
}

void FighterUltimateMoveState::SpawnAuraEffect(int i) {
    const ParticleEffect& p = stateData.auraFx[static_cast<size_t>(i)];
    GameObject* go = SpawnEffectAt(p.prefab, owner_->CalculatorSpawnPosition(p.offset), atkDirection);
    if (go != nullptr && !p.isAutoDestroy) auraFxSpawn.emplace_back(go);
}

void FighterUltimateMoveState::SpawnProjectile() {
    owner_->PlaySound(SoundIndex::FINAL_SKILL_LAUNCH);
    const Projectile& p = stateData.projectile;
    GameObject* go = SpawnEffectAt(p.prefab, owner_->CalculatorSpawnPosition(p.offset), atkDirection);
    if (go != nullptr) {
        BaseSkill* skill = go->GetComponent<BaseSkill>();
        // Kept so that PushStep can push this skill during a clash.
        superSkill = skill;
        if (skill != nullptr) {
            skill->StartSkill(owner_);
            // Only a KiBlast gets its hit data set here; other skill types are left as StartSkill
            // set them up.
            if (dynamic_cast<KiBlast*>(skill) != nullptr) skill->SetHitData(HitDataIndexName::ULTIMATE_MOVE_0, 1.0f);
        } else {
            engine::Log::Error("Ultimate projectile %s has no BaseSkill", p.prefab.c_str());
        }
        // Stored with the auras so the projectile lasts until ExitState, while the prepare effects
        // are removed right below, at release.
        if (!p.isAutoDestroy) auraFxSpawn.emplace_back(go);
    }
    if (FighterEffectSpam* fx = Fx(owner_)) fx->DespawnPrefabs(prepareFxSpawn);
    prepareFxSpawn.clear();
}

// Works in two phases: the orb is spawned on the first step and held, then started once timeCreate
// has passed. The two flags make each phase run once per cast.
void FighterUltimateMoveState::S1Excuse() {
    const Projectile& p = stateDataS1.projectile;
    if (!isSpawnProjectile) {
        isSpawnProjectile = true;
        owner_->PlaySound(SoundIndex::FINAL_SKILL_LAUNCH);
        Vector3 at = owner_->CalculatorSpawnPosition(p.offset);
        Vector3 dir = atkDirection;
        if (BaseCharacter* op = owner_->_oppenent.Get()) {
            Vector3 d = op->transform()->position() - at;
            // When the opponent stands exactly on the spawn point there is no direction to
            // normalize, so the attack direction is kept. The aim is taken once and is not updated
            // while the orb is held.
            if (d.Magnitude() > 0.0f) dir = d.Normalized();
        }
        if (GameObject* go = SpawnEffectAt(p.prefab, at, dir)) {
            superSkill = go->GetComponent<BaseSkill>();
            if (!superSkill) engine::Log::Error("Ultimate projectile %s has no BaseSkill", p.prefab.c_str());
        }
        owner_->Cue(CameraCue::FlashShake);
    }
    if (_runStateTime > p.timeCreate && !mIsStartSkill) {
        owner_->Cue(CameraCue::CloseUpEnd);
        // Set before StartSkill, so that if starting the skill leads to ExitState, the orb is not
        // started a second time there.
        mIsStartSkill = true;
        if (BaseSkill* skill = superSkill.Get()) skill->StartSkill(owner_);
        owner_->Report(BattleEventKind::UltimatePhase, 0, static_cast<int32_t>(UltimatePhase::Release));
    }
    PushStep();
}

void FighterUltimateMoveState::S2Excuse() {
    const UltimateMoveS2Data& d = stateDataS2;
    int k = mNumSpawnedProjectile;
    // Projectile k is due at timeCreate + k * mDeltaTime. At most one is released per call, so
    // after a long frame the overdue ones follow on the next frames, one each.
    if (k >= d.numProjectile || !(_runStateTime > d.projectile.timeCreate + mDeltaTime * static_cast<float>(k))) return;
    if (k == 0) {
        owner_->Cue(CameraCue::CloseUpEnd);
        owner_->VibrateLight();
        owner_->Report(BattleEventKind::UltimatePhase, 0, static_cast<int32_t>(UltimatePhase::Release));
    }
    owner_->PlaySound(SoundIndex::FINAL_SKILL_LAUNCH);
    Vector3 offset = d.projectile.offset;
    // Scales a copy of the offset, so the spread does not build up from shot to shot. An offset y
    // of 1 lands between -1 and 2, while an offset y of 0 gets no spread.
    if (d.randomPos) offset.y *= engine::Services::Random().Range(-1.0f, 2.0f);
    if (GameObject* go = SpawnEffectAt(d.projectile.prefab, owner_->CalculatorSpawnPosition(offset), atkDirection)) {
        if (BaseSkill* skill = go->GetComponent<BaseSkill>()) {
            skill->StartSkill(owner_);
            // Each projectile carries an equal share where the standard kind passes 1: with 5
            // projectiles each gets 0.2. The guard above ensures numProjectile is at least 1 here.
            skill->SetHitData(HitDataIndexName::ULTIMATE_MOVE_0, 1.0f / static_cast<float>(d.numProjectile));
        }
    }
    owner_->Cue(CameraCue::Shake);
    // Counted even when the spawn failed; otherwise the same shot would be retried every frame and
    // CheckNextState would keep waiting for it.
    mNumSpawnedProjectile = k + 1;
}

void FighterUltimateMoveState::S3Excuse() {
    const UltimateMoveS3Data& d = stateDataS3;
    if (isSpawnProjectile || !(_runStateTime > d.projectile.timeCreate)) return;
    isSpawnProjectile = true;
    owner_->PlaySound(SoundIndex::FINAL_SKILL_LAUNCH);
    // Reset before any projectile starts, so hits from this ring count from zero.
    owner_->S3UltimateHitCounter = 0;
    Vector3 origin = owner_->CalculatorSpawnPosition({0, 0, 0});
    float base = std::atan2(atkDirection.y, atkDirection.x);
    for (int k = 0; k < d.numProjectile; ++k) {
        // Spaces the ring evenly, starting at the attack direction. Facing right with 4
        // projectiles gives 0, 90, 180 and 270 degrees, each spawned 5 units from the origin and
        // pointing outward. With a count of 0 the loop never runs, so nothing is divided by zero.
        float a = base + static_cast<float>(k) * 2.0f * 3.14159265358979f / static_cast<float>(d.numProjectile);
        Vector3 dk{std::cos(a), std::sin(a), 0};
        GameObject* go = SpawnEffectAt(d.projectile.prefab, origin + dk * 5.0f, dk);
        if (go == nullptr) continue;
        if (BaseSkill* skill = go->GetComponent<BaseSkill>()) {
            skill->StartSkill(owner_);
            skill->SetHitData(HitDataIndexName::ULTIMATE_MOVE_0, 1.0f / static_cast<float>(d.numProjectile));
            skill->IsS3Skill = true;
        }
    }
    owner_->Cue(CameraCue::CloseUpEnd);
    owner_->Cue(IsNpc() ? CameraCue::Shake : CameraCue::FlashShake);
    owner_->Report(BattleEventKind::UltimatePhase, 0, static_cast<int32_t>(UltimatePhase::Release));
}

// The HUD shows the push button between these two events.
void FighterUltimateMoveState::ShowPushPrompt(bool show) {
    // Repeated requests for the same state send nothing, so starts and ends stay paired. A lost
    // clash closes the prompt in ReloadState, and the call in ExitState is then silent.
    if (show == clashReported_) return;
    clashReported_ = show;
    owner_->Report(show ? BattleEventKind::ClashStart : BattleEventKind::ClashEnd);
}

void FighterUltimateMoveState::GoIdle() {
    if (BasicState* idle = Idle()) owner_->ChangeState(idle);
}

void FighterUltimateMoveState::ReloadState(const ReloadStateParam* reloadData) {
    // These kinds have no clash, so any reload ends the move, whatever data it carries.
    if (kind_ == UltimateKind::S2 || kind_ == UltimateKind::S3) {
        GoIdle();
        return;
    }
    const auto* p = dynamic_cast<const SuperSkillReloadParam*>(reloadData);
    // A null or unrelated parameter also ends up here and is ignored.
    if (p == nullptr) return;
    // The flags are tested in order of priority: a lost clash wins over a finished skill, and that
    // wins over a new hit.
    if (p->isLosehitFight) {
        ShowPushPrompt(false);
        if (const HitData* lose = owner_->GetHitData(HitDataIndexName::ULTIMATE_MOVE_LOSE)) {
            owner_->OnGetHit(*lose, Vector3{0, 0, 0});
        }
    } else if (p->isEndSkill) {
        GoIdle();
    } else if (p->isHitSuperSkill) {
        // From here CheckNextState no longer times the move out, so it lasts until another reload
        // or an outside state change ends it.
        hitUltimateMove = true;
        // An NPC's standard ultimate opens no prompt, but its S1 does; the player gets one for
        // both.
        if (!IsNpc() || kind_ == UltimateKind::S1) ShowPushPrompt(true);
    }
}

void FighterUltimateMoveState::CheckNextState() {
    switch (kind_) {
        case UltimateKind::Standard:
        case UltimateKind::S1:
            if (!hitUltimateMove && _runStateTime > EndTime()) GoIdle();
            break;
        case UltimateKind::S2:
            // The last projectile falls due at endTime itself and only one leaves per frame, so
            // time alone could end the move with shots unreleased. The count holds it until all
            // are out.
            if (_runStateTime > stateDataS2.endTime && mNumSpawnedProjectile >= stateDataS2.numProjectile) GoIdle();
            break;
        case UltimateKind::S3:
            if (_runStateTime > stateDataS3.endTime) GoIdle();
            break;
    }
}

// Runs for interrupted casts as well as finished ones, so it assumes no phase was reached: the
// close-up is ended again and the teleport opening is closed in case the charge was still running.
void FighterUltimateMoveState::ExitState() {
    owner_->Cue(CameraCue::CloseUpEnd);
    owner_->canBeDashAtk = false;
    switch (kind_) {
        case UltimateKind::Standard:
            if (FighterEffectSpam* fx = Fx(owner_)) {
                fx->DespawnPrefabs(auraFxSpawn);
                fx->DespawnPrefabs(prepareFxSpawn);
            }
            // Cleared even without an effect component, so the next cast does not inherit
            // references from this one.
            auraFxSpawn.clear();
            prepareFxSpawn.clear();
            superSkill = nullptr;
            break;
        case UltimateKind::S1:
            // An orb still held when the move is cut short is started now, because no later step
            // would launch it.
            if (BaseSkill* skill = superSkill.Get(); skill != nullptr && !mIsStartSkill) {
                mIsStartSkill = true;
                skill->StartSkill(owner_);
            }
            break;
        case UltimateKind::S2: break;
        case UltimateKind::S3: owner_->S3UltimateHitCounter = 0; break;
    }
    if (hitUltimateMove) ShowPushPrompt(false);
    // Reset only after the prompt is closed, since the line above depends on it.
    hitUltimateMove = false;
    SideExit();
}

// ---- sides ----

PlayerUltimateMoveState::PlayerUltimateMoveState(PlayerControl* parent, UltimateKind kind)
    : FighterUltimateMoveState(parent, kind), _parent(parent) {}

BasicState* PlayerUltimateMoveState::Idle() const { return _parent->idleState.get(); }

// Reads as no tap when the player has no input controller.
bool PlayerUltimateMoveState::TappedPush() const { return _parent->inputCtr && _parent->inputCtr->screenTab; }

// Runs for every kind, although only the standard kind starts a vibration in EnterState.
void PlayerUltimateMoveState::SideExit() { engine::TouchControls::Get().CancelVibration(); }

NPCUltimateMoveState::NPCUltimateMoveState(NpcControl* parent, UltimateKind kind)
    : FighterUltimateMoveState(parent, kind), _parent(parent) {}

BasicState* NPCUltimateMoveState::Idle() const { return _parent->idleState.get(); }

// Also reached when the move is interrupted, so the AI is not left waiting on this task.
void NPCUltimateMoveState::SideExit() {
    if (AIControl* ai = _parent->aiControl.Get()) ai->CompleteTask();
}

// The S1 to S3 subclasses only fix the kind; their behaviour comes from the switches in the base
// class. The caller owns the result and must call LoadData before the state is entered.
std::unique_ptr<PlayerUltimateMoveState> MakePlayerUltimateState(PlayerControl* parent,
                                                                 const std::string& ultimateCustom) {
    switch (UltimateKindOf(ultimateCustom)) {
        case UltimateKind::S1: return std::make_unique<PlayerUltimateMoveS1State>(parent);
        case UltimateKind::S2: return std::make_unique<PlayerUltimateMoveS2State>(parent);
        case UltimateKind::S3: return std::make_unique<PlayerUltimateMoveS3State>(parent);
        default: return std::make_unique<PlayerUltimateMoveState>(parent, UltimateKind::Standard);
    }
}

// Follows the same mapping as the player's factory, so a new kind has to be added to both.
std::unique_ptr<NPCUltimateMoveState> MakeNPCUltimateState(NpcControl* parent, const std::string& ultimateCustom) {
    switch (UltimateKindOf(ultimateCustom)) {
        case UltimateKind::S1: return std::make_unique<NPCUltimateMoveS1State>(parent);
        case UltimateKind::S2: return std::make_unique<NPCUltimateMoveS2State>(parent);
        case UltimateKind::S3: return std::make_unique<NPCUltimateMoveS3State>(parent);
        default: return std::make_unique<NPCUltimateMoveState>(parent, UltimateKind::Standard);
    }
}

}  // namespace kestrix
