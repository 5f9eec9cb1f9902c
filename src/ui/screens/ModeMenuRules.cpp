/*
 * Holds the mode menu's choice and derives from it the texts, the reward preview and the next
 * menu. SelectMode and CycleDifficulty change the choice, and Refresh builds a new ModeMenuView
 * from the config tables and the tower and tournament managers. Refresh also stores the difficulty
 * that SelectMode later restores for versus and arcade, so it has to run after a cycle and before
 * the mode changes, or that cycle is forgotten. Continue copies the choice into GameManager.
 */
#include "ui/screens/ModeMenuRules.h"

#include "battle/BattleRun.h"
#include "data/ConfigDataManager.h"
#include "modes/GameManager.h"
#include "modes/TournamentManager.h"
#include "modes/TowerManager.h"
#include "save/DataManager.h"

namespace kestrix {

namespace {

// Linear search by exact name. Null means either no table or no match; otherwise the pointer
// refers into the config's own records and must not be freed.
const ConfigFighterRecord* FighterNamed(const std::string& name) {
    const ConfigFighter* fighters = ConfigDataManager::configFighter();
    if (fighters == nullptr) return nullptr;
    for (const auto& r : fighters->records)
        if (r.name == name) return &r;
    return nullptr;
}

std::string Amount(int n) { return "x " + std::to_string(n); }

}  // namespace

void ModeMenuState::SelectMode(GameMode mode) {
    mCurrentGameMode = mode;
    TournamentManager* tournament = TournamentManager::I();
    // With no tournament running no branch matches, so the difficulty carries over from the
    // previous mode, as it does for survival and training.
    if (mode == GameMode::TOURNAMENT && tournament->IsOnTournament()) {
        mCurrentDifficult = tournament->CurrentDifficult();
    } else if (mode == GameMode::VERSUS) {
        mCurrentDifficult = mVersusDifficult;
    } else if (mode == GameMode::ARCADE) {
        mCurrentDifficult = mArcadeDifficult;
    } else if (mode == GameMode::TOWER) {
        TowerManager::I()->SetShowedNotify(true);
    }
}

void ModeMenuState::CycleDifficulty() {
    // With values 0 to 3 in menu order, HELL gives (3 + 1) % 4 = 0, which is EASY again. A fifth
    // difficulty would need the 4 changed.
    mCurrentDifficult = static_cast<GameDifficult>((static_cast<int>(mCurrentDifficult) + 1) % 4);
    DataManager* data = DataManager::I();
    data->saveData.gameDifficult = mCurrentDifficult;
    data->SaveGameData();
}

ModeMenuView ModeMenuState::Refresh() {
    ModeMenuView v;
    const ConfigGameMode* modes = ConfigDataManager::configGameMode();
    const ConfigGameModeRecord* row =
        modes != nullptr ? modes->GetRecord(GameManager::GetModeID(mCurrentDifficult, mCurrentGameMode)) : nullptr;
    // A missing table or record is tolerated: the reward is 0, the rule is empty and the name
    // comes from GameModeName.
    const int reward = row != nullptr ? row->reward : 0;
    TowerManager* tower = TowerManager::I();
    v.modeName = (row != nullptr ? row->name : std::string(GameModeName(mCurrentGameMode))) + " MODE";
    // Stages count from 0, so CurrentStage() 0 reads "STAGE 1".
    if (mCurrentGameMode == GameMode::TOWER) v.modeName += " - STAGE " + std::to_string(tower->CurrentStage() + 1);
    v.rule = row != nullptr ? row->rule : "";
    v.difficulty = std::string("DIFFICULTY: ") + GameDifficultName(mCurrentDifficult);
    v.showTopTowerText = mCurrentGameMode == GameMode::TOWER;
    v.showDifficultyButton = mCurrentGameMode != GameMode::TOWER && mCurrentGameMode != GameMode::TRANING;
    v.showZeni = mCurrentGameMode != GameMode::TRANING && mCurrentGameMode != GameMode::TOURNAMENT;
    switch (mCurrentGameMode) {
        case GameMode::TOWER: {
            const TowerReward r = tower->GetReward(tower->CurrentStage());
            // The general rule above turned zeni on for the tower; it is cleared here and only the
            // coin branch turns it back on. One reward is shown, diamonds first: 2 diamonds and
            // 100 coins show just "x 2". A fighter name without a record shows no reward.
            v.showZeni = false;
            if (r.Diamond >= 1) {
                v.showDiamond = true;
                v.diamondText = Amount(r.Diamond);
            } else if (r.Coin > 0) {
                v.showZeni = true;
                v.zeniText = Amount(r.Coin);
            } else if (const ConfigFighterRecord* f = FighterNamed(r.Fighter)) {
                v.showFighter = true;
                v.fighterAvatar = f->image;
            }
            break;
        }
        case GameMode::SURVIVAL: v.zeniText = "x???"; break;
        case GameMode::TOURNAMENT: {
            TournamentManager* tournament = TournamentManager::I();
            const bool prizeLocked = !DataManager::I()->IsUnlockCharacter(TournamentManager::sFighterRewardName);
            // On HELL the prize is the fighter until it is unlocked; after that HELL falls through
            // to the diamond reward.
            if (mCurrentDifficult == GameDifficult::HELL && prizeLocked) {
                v.showFighter = true;
                v.fighterAvatar = "rendo_Vyrn3";
            } else {
                const bool diamonds =
                    mCurrentDifficult == GameDifficult::HARD || mCurrentDifficult == GameDifficult::HELL;
                (diamonds ? v.showDiamond : v.showZeni) = true;
                // Both texts get the same amount because only one panel is on: diamonds on HARD
                // and HELL, zeni on the others.
                v.zeniText = v.diamondText = Amount(tournament->GetDiamondReward(mCurrentDifficult));
            }
            break;
        }
        // Training lands here too, but its showZeni is false, so the text stays unseen.
        default: v.zeniText = Amount(reward); break;
    }
    if (mCurrentGameMode == GameMode::VERSUS) mVersusDifficult = mCurrentDifficult;
    if (mCurrentGameMode == GameMode::ARCADE) mArcadeDifficult = mCurrentDifficult;
    return v;
}

bool ModeMenuState::ShowTowerBadge() const {
    const TowerManager* tower = TowerManager::I();
    return tower->CurrentStage() == 0 && !tower->ShowedNotify();
}

ModeMenuState::Next ModeMenuState::Continue() {
    GameManager* game = GameManager::I();
    game->gameMode = mCurrentGameMode;
    // Only the game flow gets MEDIUM for training; mCurrentDifficult keeps the player's choice.
    game->gameDifficult = mCurrentGameMode == GameMode::TRANING ? GameDifficult::MEDIUM : mCurrentDifficult;
    TournamentManager* tournament = TournamentManager::I();
    switch (mCurrentGameMode) {
        case GameMode::TOURNAMENT:
            if (!tournament->IsOnTournament()) return Next::SelectFighter;
            // GameManager already holds the newly chosen difficulty here, even when the result is
            // to ask about a reset.
            return tournament->CurrentDifficult() == mCurrentDifficult ? Next::TournamentMenu
                                                                       : Next::AskResetTournament;
        case GameMode::TOWER: return Next::TowerMenu;
        default: return Next::SelectFighter;
    }
}

}  // namespace kestrix
