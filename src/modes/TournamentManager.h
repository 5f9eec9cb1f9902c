#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Singleton.h"
#include "engine/resources/RecordFields.h"
#include "modes/GameConfig.h"
#include "save/SaveGameManager.h"

namespace kestrix {

/// What a champion's claim paid.
struct TournamentClaim {
    enum class Kind { None, Fighter, Diamond, Coin };
    Kind kind = Kind::None;
    int amount = 0;
    std::string message;  ///< the text the result message shows; "" when nothing was paid
};

/// The tournament: a 16-fighter single-elimination bracket with the player in slot 15,
/// saved as "tournament" at every change so it survives restarts. The other matches of
/// a round are simulated when the player wins theirs.
class TournamentManager : public engine::Singleton<TournamentManager>, public ISaveData {
public:
    static constexpr const char* kSaveName = "tournament";
    static constexpr int sNumFighter = 16;
    static constexpr int kNumRound = 4;
    /// Champion reward by difficulty: {never won before, won before}; zeni below HARD, diamonds from it.
    static constexpr std::array<std::array<int, 2>, 4> sReward{{{25, 5}, {50, 8}, {50, 5}, {100, 10}}};
    /// AI-profile difficulty by tournament difficulty (row) and round (column).
    static constexpr std::array<std::array<GameDifficult, 4>, 4> sIALevel{
        {{GameDifficult::EASY, GameDifficult::EASY, GameDifficult::MEDIUM, GameDifficult::MEDIUM},
         {GameDifficult::MEDIUM, GameDifficult::MEDIUM, GameDifficult::HARD, GameDifficult::HARD},
         {GameDifficult::HARD, GameDifficult::HARD, GameDifficult::HELL, GameDifficult::HELL},
         {GameDifficult::HELL, GameDifficult::HELL, GameDifficult::HELL, GameDifficult::HELL}}};
    /// The strong fighters: a simulated match between one of them and anyone else always goes to them.
    static const std::vector<std::string> sTopFighter;
    /// Prize fighter of a HELL champion while still locked.
    static constexpr const char* sFighterRewardName = "Boss2";

    struct SaveGameData {
        std::vector<std::string> FighterListIndex;  ///< the first round's 16 names; other lengths: none running
        std::vector<int32_t> ResultList;            ///< decided matches, round after round, pair order; 1 = slot 2k won
        int32_t Round = 0;                          ///< the player's round 0..3; 4 = bracket finished
        std::vector<bool> IsFirstWinMode;           ///< per difficulty, padded to 4
        GameDifficult CurrentDifficult = GameDifficult::EASY;
    };
    SaveGameData mSaveData;

    [[nodiscard]] std::string GetData() override;
    /// Reads the record ("" gives no tournament); IsFirstWinMode is padded with false to 4.
    /// A bracket that does not hold together (names off the roster or repeated, results that do
    /// not fit the round) is logged once and brought back to a state the rules can run on.
    void SetData(const std::string& data) override;
    void RegisterSaveData() override;
    void Init() {}
    [[nodiscard]] bool IsOnTournament() const {
        return static_cast<int>(mSaveData.FighterListIndex.size()) == sNumFighter;
    }
    [[nodiscard]] bool IsCorrectData() const { return IsOnTournament(); }
    [[nodiscard]] GameDifficult CurrentDifficult() const { return mSaveData.CurrentDifficult; }
    [[nodiscard]] int GetRound() const { return mSaveData.Round; }

    /// New bracket for `characterName` at GameManager's difficulty, saved. False (logged, the
    /// record untouched) when the name is not a roster fighter or fewer than 15 others can join.
    bool JoinTournament(const std::string& characterName);
    /// The fighters still in at the start of `round` (4 = the champion alone); nothing without
    /// a bracket or for a round not reached yet.
    [[nodiscard]] std::optional<std::vector<std::string>> GetFighterListAtRound(int round) const;
    [[nodiscard]] std::string GetPlayerFighterName() const;
    /// Fighter ID of the player's fighter; -1 when none.
    [[nodiscard]] int GetPlayerFighterIndex() const;
    [[nodiscard]] bool IsPlayerAlive() const;
    /// Fighter ID of the player's next opponent; -1 when there is none.
    [[nodiscard]] int GetEnemyIndex() const;
    /// The opponent's AI difficulty for GameManager's difficulty and the current round.
    [[nodiscard]] GameDifficult GetAILevel() const;
    /// The champion reward at `difficult`; 0 for a difficulty out of range.
    [[nodiscard]] int GetDiamondReward(GameDifficult difficult) const;
    void PlayerStartNewGame() {}
    /// Records the player's match: a win simulates the round's other matches and moves on; a
    /// loss decides every open match for the pair's first fighter and finishes the bracket.
    /// Saves. Ignored without a bracket the player is still fighting in.
    void PlayerEndGame(bool isWin);
    /// Ends the bracket (the first-win flags stay) and saves. Nothing without a bracket.
    void Surrender();
    [[nodiscard]] bool CanClaimReward() const {
        return IsOnTournament() && mSaveData.Round == kNumRound && IsPlayerAlive();
    }
    /// Pays the champion by the bracket's difficulty, then ends the bracket in the same step so
    /// a restart cannot pay twice. Nothing (kind None) unless the player is champion.
    TournamentClaim ClaimReward();

private:
    void Save();
    void CheckBracket();
};

KX_RECORD(TournamentManager::SaveGameData, FighterListIndex, ResultList, Round, IsFirstWinMode, CurrentDifficult)
void KxCheckRecord(TournamentManager::SaveGameData& r, engine::RecordCheck& check);

}  // namespace kestrix
