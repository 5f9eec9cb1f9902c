#include "fighters/PlayerControl.h"

#include "engine/resources/NumberCast.h"
#include "battle/InGameManager.h"
#include "effects/FighterEffectSpam.h"
#include "battle/BattleContext.h"
#include "fighters/AudioHandle.h"

namespace kestrix {

PlayerControl::PlayerControl() : FighterStateSet<PlayerStateTypes>(states_) {}
PlayerControl::~PlayerControl() = default;

void PlayerControl::CreateStates() {
    CreateStateObjects(this);
    MakeUltimateState(currentPowerData().ultimateCustom);
}

void PlayerControl::InitFighter(const std::vector<CharacterInfo>& lvPowerInfo, const ConfigFighterRecord& config) {
    BaseCharacter::InitFighter(lvPowerInfo, config);
    rules = BattleContext::Current().rules;
    trainingMode = rules.IsTraining();
    MakeFighter("Player_");
    inputCtr = std::make_unique<InputManager>();
    CreateStates();
    LoadLevelPower();
    currentState = nullState_.get();
}

void PlayerControl::MakeUltimateState(const std::string& ultimateCustom) {
    // A form changes only while charging; were the ultimate running, it is left first so nothing points at it.
    if (currentState != nullptr && currentState == ultimateMoveState.get()) ChangeState(idleState.get());
    ReplaceUltimate(MakePlayerUltimateState(this, ultimateCustom));
}

void PlayerControl::CollectDataStates(std::vector<BasicState*>& out) { CollectStates(out); }

void PlayerControl::StartFight() {
    BaseCharacter::StartFight();
    ChangeState(idleState.get());
    if (FighterEffectSpam* fx = effectSpam.Get()) fx->SetBodySize(BodySize());
}

void PlayerControl::Update() {
    if (currentState == nullptr || !inputCtr) return;
    inputCtr->UpdateInput();
    currentState->ExcuseState();
    currentState->CheckNextState();
}

void PlayerControl::ChangeState(BasicState* nextState) {
    if (_isDead || nextState == nullptr) return;
    BaseCharacter::ChangeState(nextState);
    if (BaseCharacter* op = _oppenent.Get()) op->AlertAI(nextState->ID());
}

void PlayerControl::OnGetHit(const HitData& hit, engine::Vector3 position) {
    if (BattleContext::Current().FightOver()) return;
    OnGetHitCommon(hit, position);
}

void PlayerControl::hitOpponent(engine::Vector3 position) { HitOpponentCommon(position, false); }

void PlayerControl::OnDead() {
    // A second death report (a late hit on the same frame) must not end the battle twice.
    if (_isDead) {
        BaseCharacter::OnDead();
        return;
    }
    // The battle decides between the next opponent and the end of the fight.
    InGameManager::KnockOut(this);
    ChangeState(deadState.get());
    BaseCharacter::OnDead();
}

void PlayerControl::OnWin() {
    if (!_isDead) ChangeState(winState.get());
}

void PlayerControl::OnPause() {
    if (AudioHandle* a = audioHandle.Get()) a->PauseSound();
}

void PlayerControl::OnResume() {
    if (AudioHandle* a = audioHandle.Get()) a->ResumeSound();
}

int32_t PlayerControl::ApplyHpMultipliers(int32_t recordMaxHP) const {
    int32_t hp = recordMaxHP;
    // Saturating: the record's bounds keep these far from the limit, a replay's rules need not.
    if (rules.boostHp) hp = engine::SaturatingCast<int32_t>(static_cast<float>(hp) * 1.5f);
    if (rules.savedDifficulty == GameDifficult::EASY)
        hp = engine::SaturatingCast<int32_t>(static_cast<float>(hp) * 1.2f);
    return hp;
}

void PlayerControl::OnGetDame(int32_t dame) {
    if (OnTutorial()) return;
    if (rules.savedDifficulty == GameDifficult::HELL) {
        dame = engine::SaturatingCast<int32_t>(static_cast<float>(dame) * 1.2f);
    }
    if (rules.isTutorialMatch) dame = engine::SaturatingCast<int32_t>(static_cast<float>(dame) * 0.5f);
    SetHP(HpAfter(dame));
}

}  // namespace kestrix
