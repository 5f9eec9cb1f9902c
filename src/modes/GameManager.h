#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Singleton.h"
#include "battle/BattleContext.h"
#include "modes/GameConfig.h"
#include "ui/MenuId.h"

namespace kestrix {

/// Choices made outside the mode's rules (the command line, tests): the start of a match keeps them
/// instead of drawing its own.
struct FixedChoices {
    bool npc = false;  ///< keep `npc` in arcade and survival (the other modes' rules already do or always decide)
    bool map = false;  ///< keep `map`
};

/// The game flow: carries the player's choices into a battle and its outcome out.
/// Kept across scene loads.
///
/// It resolves the battle rules before a fight (MakeBattleRules), answers the
/// battle's questions as its BattleHost (the next opponent) and applies what the
/// battle reports (its events and its result) to the game's records at once.
class GameManager : public engine::SingletonMono<GameManager>, public BattleHost {
public:
    int32_t player = 0;     ///< player's fighter ID; -1 or the fighter count means random
    int32_t npc = 1;        ///< opponent's fighter ID; -1 or the fighter count means random
    int32_t map = 0;        ///< index into the map table
    int32_t currentHP = 0;  ///< HP carried to the next survival opponent; 0 = none
    bool isWin = false;
    bool isPrefectWin = false;
    int32_t totalBonus = 0;
    GameMode gameMode = GameMode::ARCADE;
    GameDifficult gameDifficult = GameDifficult::EASY;
    MenuId defaultMenu = MenuId::MainMenu;
    bool BoostPower = false;
    bool BoostHp = false;
    bool BoostKi = false;
    bool HavePlayGame = false;
    bool IsTutorialMatch = false;
    bool NeedShowRating = false;
    bool HaveViewAdsTrial = false;
    int32_t enemyAILv = 0;                 ///< id of the opponent's AI profile
    std::vector<int32_t> arcadeLastEnemy;  ///< survival opponents defeated so far, in order
    std::string lastBattleFailure;         ///< why the last battle could not be built ("" when it was)
    bool matchRewardOpen = false;          ///< the current match's result has not been paid yet (MatchRewards)
    bool matchMissionOpen = false;         ///< the result screen's first-opening records are still to be made
    int32_t matchPayments = 0;             ///< payments made for the current match (one at most)
    bool ratingPromptDue = false;          ///< the last counted win asks for the rating prompt

    void Awake() override;
    void OnDestroy() override;

    /// Start-up after the tables and the progress record: defaultMenu, the callback, then the
    /// six saved records register (game data, gift codes, seasonal gift, daily reward,
    /// tournament, tower) and the grant journal, the save file loads, grants a crash left pending are
    /// finished, and the seasonal gift's start-up save writes it.
    void Init(const std::function<void()>& callback);
    /// Starts the chosen match: ChooseMatch, ApplyMatchStart, the battle rules, then (behind the
    /// navigation overlay) the fight-preparation menu when it has a class, else the battle at once.
    void OnPlay();
    /// The battle rules from the current choices, with this as the battle's host.
    void PrepareBattleRules();
    /// Loads the battle scene behind the battle overlay (the blank menu over the battle view);
    /// without the persistent interface (tests), the scene loads at once.
    void EnterBattle();
    /// The menu scene finished loading: every menu of the menu layer closes, the default menu
    /// opens and the loading background goes.
    void OnMenuSceneLoaded();
    /// The draws of starting a match, in the game's order: the map, a random player (unlocked, not the
    /// opponent), a random opponent (unlocked, not the player), then the mode's own opponent rule
    /// (arcade and survival draw again, versus only an AI profile, tournament and tower their own,
    /// training nothing). Writes no record.
    void ChooseMatch(FixedChoices fixed = {});
    /// What starting a match does to the records, after the choices are made: the last
    /// fighter played, a trial when the player's fighter is locked, the progress record saved.
    /// Also opens the match's result to one payment (MatchRewards).
    void ApplyMatchStart();

    /// The rules of a battle from the current choices and the player's records
    /// (saved difficulty, unlocked fighters, switches). Nothing is written.
    [[nodiscard]] BattleRules MakeBattleRules() const;
    /// Applies one battle event to the game's records (win, carried HP, tutorial flags).
    void OnBattleEvent(const BattleEvent& e);

    // BattleHost
    bool OnOpponentDown() override;
    bool NextOpponent(int32_t& fighterId, int32_t& aiLevel) override;
    void OnBattleFinished(const BattleResult& result) override;
    void OnBattleFailed(const std::string& reason) override;

    /// map = uniform index over the map table.
    void RandomMap();
    /// Fighter IDs whose names are unlocked, in table order.
    [[nodiscard]] std::vector<int32_t> GetUnlockedFighter() const;
    /// Arcade/survival opponent: any non-COMMING_SOON fighter that is not the player
    /// and not already beaten in this run; then RandomEnemyAI().
    void RandomNewEnemy();
    /// enemyAILv = id of a uniformly drawn profile of gameDifficult.
    void RandomEnemyAI();
    /// npc = the tournament's next opponent; enemyAILv from the tournament's AI difficulty for the round.
    void PrepareTournamentEnemy();
    /// npc = the tower's current enemy; enemyAILv from the stage's difficulty.
    void PrepareTowerEnemy();
    [[nodiscard]] int GetEnemyAILevel() const { return enemyAILv; }
    /// Survival: remember the beaten opponent, draw the next one and a map.
    void NextEnemy();
    /// Tower: npc = the stage's next enemy (AI level unchanged).
    void NextTowerEnemy();
    /// True when the survival run holds exactly four beaten opponents.
    [[nodiscard]] bool CheckEndSurvivalMode() const;
    [[nodiscard]] static int GetModeID(GameDifficult difficult, GameMode modeIndex) {
        return static_cast<int>(modeIndex) + 6 * static_cast<int>(difficult);
    }
    /// Zeni for the finished match (survival scales with the opponents beaten).
    [[nodiscard]] int GetZenieReward() const;
    /// Battle end hooks; they decide nothing.
    void PlayerWin() {}
    void PlayerLose() {}
    void ResetNewMatch();
    void ResetVernusMatch();
    void ClearToMenu();
    void ClearToTowerMenu();
    void ClearToMainMenu();
    void ClearToTournament();

private:
    /// Ends the run (no carried HP, no opponents beaten, no bonus) and names the menu to open.
    void ClearRunTo(MenuId menu);
    int eventToken_ = 0;
    uint32_t sceneToken_ = 0;
};

/// The saving part of start-up for the current world: the profile (the data dir when
/// `onDisk`, else memory only), the progress record, then GameManager::Init's records and
/// the first save.
void BootSaveData(bool onDisk);

}  // namespace kestrix
