/*
 * Runs the opponent's side of a fight as a state machine. InitFighter takes the match rules, finds
 * the AI, creates the states and parks the fighter in the null state; StartFight then moves it to
 * idle. From there each Update runs the current state, lets it pick a successor and clears the
 * AI's alerts. Those alerts arrive in between, when the player changes state and calls AlertAI.
 * Health and incoming damage are scaled by the rules copied at initialisation.
 */
#include "fighters/NpcControl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/resources/NumberCast.h"
#include "ai/AIControl.h"
#include "battle/InGameManager.h"
#include "effects/FighterEffectSpam.h"
#include "battle/BattleContext.h"
#include "fighters/AudioHandle.h"

namespace kestrix {

NpcControl::NpcControl() : FighterStateSet<NpcStateTypes>(states_) {}
NpcControl::~NpcControl() = default;

void NpcControl::CreateStates() {
    CreateStateObjects(this);
    // The ultimate is made apart from the other states because its kind depends on the current
    // power data and can be replaced when the form changes.
    MakeUltimateState(currentPowerData().ultimateCustom);
}

void NpcControl::InitFighter(const std::vector<CharacterInfo>& lvPowerInfo, const ConfigFighterRecord& config) {
    BaseCharacter::InitFighter(lvPowerInfo, config);
    // ApplyHpMultipliers and OnGetDame work from this member, so it has to be set before either
    // runs.
    rules = BattleContext::Current().rules;
    trainingMode = rules.IsTraining();
    aiControl = gameObject()->GetComponent<AIControl>();
    if (AIControl* ai = aiControl.Get()) ai->InitData();
    MakeFighter("NPC_");
    CreateStates();
    LoadLevelPower();
    // Assigned directly rather than through ChangeState, so no state is left or entered before the
    // fight starts.
    currentState = nullState_.get();
}

void NpcControl::MakeUltimateState(const std::string& ultimateCustom) {
    // A form changes only while charging; were the ultimate running, it is left first so nothing points at it.
    if (currentState != nullptr && currentState == ultimateMoveState.get()) ChangeState(idleState.get());
    ReplaceUltimate(MakeNPCUltimateState(this, ultimateCustom));
}

void NpcControl::CollectDataStates(std::vector<BasicState*>& out) { CollectStates(out); }

void NpcControl::StartFight() {
    BaseCharacter::StartFight();
    ChangeState(idleState.get());
    if (FighterEffectSpam* fx = effectSpam.Get()) fx->SetBodySize(BodySize());
}

void NpcControl::Update() {
    if (currentState == nullptr) return;
    currentState->ExcuseState();
    currentState->CheckNextState();
    // Comes last so the state above still runs with the alerts raised since the previous update;
    // clearing first would drop them unread.
    if (AIControl* ai = aiControl.Get()) ai->ResetAlertData();
}

void NpcControl::AlertAI(StateID stateID) {
    if (AIControl* ai = aiControl.Get()) ai->Alert(stateID);
}

void NpcControl::AlertUltimateMove() {
    if (AIControl* ai = aiControl.Get()) ai->AlertUltimateMove();
}

void NpcControl::OnGetHit(const HitData& hit, engine::Vector3 position) {
    if (BattleContext::Current().FightOver()) return;
    OnGetHitCommon(hit, position);
}

void NpcControl::hitOpponent(engine::Vector3 position) { HitOpponentCommon(position, true); }

void NpcControl::OnDead() {
    if (_isDead) return;
    // The battle decides between the next opponent and the end of the fight.
    InGameManager::KnockOut(this);
    ChangeState(deadState.get());
    BaseCharacter::OnDead();
}

void NpcControl::OnWin() {
    if (!_isDead) ChangeState(winState.get());
}

void NpcControl::OnPause() {
    if (AudioHandle* a = audioHandle.Get()) a->PauseSound();
}

void NpcControl::OnResume() {
    if (AudioHandle* a = audioHandle.Get()) a->ResumeSound();
}

// The factors stack: a record of 1000 becomes 1200 on HELL, and 300 if the match is also the
// tutorial.
int32_t NpcControl::ApplyHpMultipliers(int32_t recordMaxHP) const {
    int32_t hp = recordMaxHP;
    if (rules.savedDifficulty == GameDifficult::HELL)
        hp = engine::SaturatingCast<int32_t>(static_cast<float>(hp) * 1.2f);
    if (rules.isTutorialMatch) hp = engine::SaturatingCast<int32_t>(static_cast<float>(hp) * 0.25f);
    return hp;
}

// Boost first, then the tower bonus as a percentage of the boosted value: 100 becomes 130, and a
// bonus of 20 adds 26 for 156.
void NpcControl::OnGetDame(int32_t dame) {
    if (OnTutorial()) return;
    double scaled = rules.boostPower ? static_cast<double>(dame) * 1.3 : static_cast<double>(dame);
    // In the default rounding mode halves go to the even number, so 5 boosted to 6.5 counts as 6.
    dame = engine::SaturatingCast<int32_t>(std::nearbyint(scaled));
    // In 64 bits: a replay's bonus may be large, and the sum must not wrap.
    const int64_t bonused = dame + (static_cast<int64_t>(rules.towerDamageBonus) * dame) / 100;
    // A sum below zero becomes 0, and the upper bound makes the cast back to 32 bits lossless.
    dame = static_cast<int32_t>(std::clamp<int64_t>(bonused, 0, std::numeric_limits<int32_t>::max()));
    SetHP(HpAfter(dame));
}

}  // namespace kestrix
