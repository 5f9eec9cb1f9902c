/*
 * Turns a battle setup into one that can start without the mode menus. EnterModeDirectly loads the
 * data tables, then a tournament or tower setup goes through its own helper, while other modes
 * pass unchanged. The helpers work on the saved bracket and tower held by the managers and write
 * the outcome back into the setup. A false result comes with the reason in the error text.
 */
#include "modes/DirectPlay.h"

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/runtime/Services.h"
#include "data/ConfigDataManager.h"
#include "modes/GameManager.h"
#include "modes/MatchRewards.h"
#include "modes/TournamentManager.h"
#include "modes/TowerManager.h"
#include "save/DataManager.h"

namespace kestrix {

namespace {

bool EnterTournament(BattleSetup& setup, const DirectPlayChoices& choices, std::string& error) {
    TournamentManager* tournament = TournamentManager::I();
    GameManager* game = GameManager::I();
    // The bracket menu's buttons for a bracket that has no match left: the champion claims, the beaten quits.
    if (tournament->IsOnTournament() && tournament->CanClaimReward()) (void)MatchRewards::ClaimTournament();
    MatchRewards::QuitTournament();
    // The mode menu's reset question, answered yes: a named difficulty that differs ends the bracket.
    if (tournament->IsOnTournament() && choices.difficultyGiven && tournament->CurrentDifficult() != setup.difficulty)
        tournament->Surrender();
    // A bracket still open here is continued, so the fighter named in the setup matters only when
    // a new one is joined.
    if (!tournament->IsOnTournament()) {
        const ConfigFighter* fighters = ConfigDataManager::configFighter();
        const auto count = static_cast<int>(fighters->records.size());
        int fighter = setup.player;
        // With 20 records, 0 to 19 are taken as named, while -1 or 20 leads to a draw among the
        // unlocked fighters, or fighter 0 if none is unlocked.
        if (fighter < 0 || fighter >= count) {
            const std::vector<int32_t> unlocked = game->GetUnlockedFighter();
            fighter = unlocked.empty() ? 0
                                       : unlocked[static_cast<size_t>(
                                             engine::Services::Random().Range(0, static_cast<int>(unlocked.size())))];
        }
        // Set before the join, because JoinTournament is handed only the fighter's name.
        game->gameDifficult = setup.difficulty;
        if (!tournament->JoinTournament(fighters->records[static_cast<size_t>(fighter)].name)) {
            error = "tournament: no bracket could be made for fighter " + std::to_string(fighter);
            return false;
        }
    }
    // The bracket's fighters and difficulty hold over the command line's.
    setup.difficulty = tournament->CurrentDifficult();
    setup.player = tournament->GetPlayerFighterIndex();
    // Marks the opponent as not chosen; GameManager::PrepareTournamentEnemy takes it from the
    // bracket.
    setup.npc = -1;
    return true;
}

bool EnterTower(BattleSetup& setup, const DirectPlayChoices& choices, std::string& error) {
    TowerManager* tower = TowerManager::I();
    // A stage count of 0 means the table is not loaded yet, so Init runs only when needed.
    if (tower->MaxStage() == 0 && !tower->Init()) {
        error = "tower: the stage table could not be loaded";
        return false;
    }
    const int current = tower->CurrentStage();
    // Stage 0 is a real stage; only a negative number means that none was named.
    const int stage = setup.towerStage >= 0 ? setup.towerStage : current;
    // Stages count from 0: with 50 stages, 49 is the last. A saved stage of 50 with none named
    // gives the "cleared" message, a named 50 gives "no stage 50".
    if (stage >= tower->MaxStage()) {
        error =
            current >= tower->MaxStage() && setup.towerStage < 0
                ? "tower: every stage is cleared"
                : "tower: no stage " + std::to_string(stage) + " (there are " + std::to_string(tower->MaxStage()) + ")";
        return false;
    }
    setup.npc = -1;
    // The two progress checks below are skipped here, so the stage has to travel in the setup.
    if (choices.inMemory) {
        setup.towerStage = stage;
        return true;
    }
    if (stage != current) {
        error = "tower: stage " + std::to_string(stage) + " cannot be fought: the tower stands at stage " +
                std::to_string(current);
        return false;
    }
    if (!tower->CanFightCurrentStage()) {
        error = "tower: stage " + std::to_string(stage) + " needs " +
                std::to_string(tower->GetNumFighterRequire(stage)) + " unlocked fighters (you have " +
                std::to_string(DataManager::I()->GetNumUnlockedCharacter()) + ")";
        return false;
    }
    // The stage equals the saved one by now, so the number is dropped and the tower's own record
    // decides.
    setup.towerStage = -1;
    return true;
}

}  // namespace

bool EnterModeDirectly(BattleSetup& setup, const DirectPlayChoices& choices, std::string& error) {
    // Must succeed before the switch: EnterTournament reads the fighter table straight away.
    if (!ConfigDataManager::LoadAll()) {
        error = "the data tables could not be loaded";
        return false;
    }
    switch (setup.mode) {
        case GameMode::TOURNAMENT: return EnterTournament(setup, choices, error);
        case GameMode::TOWER: return EnterTower(setup, choices, error);
        default: return true;
    }
}

}  // namespace kestrix
