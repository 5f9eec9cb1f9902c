#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "modes/GameConfig.h"
#include "save/DateTimeHelper.h"

namespace kestrix {

/// Today's progress of one daily task.
struct DailyTaskData {
    int32_t number = 0;
    bool isClaimed = false;
};

/// The player's progress record, stored as JSON text under "SAVE_GAME_DATA" in the
/// preferences store (member names are the stored JSON names, except where noted).
struct GameSaveData {
    int32_t codeVersion = 0;  ///< "cv"
    std::vector<std::string> unlockCharacter;
    int32_t vire = 0;
    int32_t diamond = 0;
    int32_t dayLogin = 0;
    int32_t playedDay = 0;
    int32_t ratingCounter = 0;
    int32_t rewardVideoView = 0;
    bool doubleDailyTaskReward = false;
    bool refreshDailyTaskReward = false;
    int32_t krelmAdsWatched = 0;
    int32_t futureAdsWatched = 0;
    int32_t krelm3AdsWatched = 0;
    int32_t blueTalskAdsWatched = 0;
    int32_t pellAdsWatched = 0;
    int32_t lirraAdsWatched = 0;
    int32_t desselVyrnAdsWatched = 0;
    int32_t tibbiAdsWatched = 0;
    int32_t quennAdsWatched = 0;
    int32_t rendoVyrn9AdsWatched = 0;
    int32_t blueRendoAdsWatched = 0;
    int32_t blackRendoAdsWatched = 0;
    int32_t totalAdsWatched = 0;
    int32_t boostPower = 0;
    int32_t boostHp = 0;
    int32_t boostKi = 0;
    std::map<int32_t, DailyTaskData> dailyTask;  ///< "dt", keyed by the decimal task id
    GameDifficult gameDifficult = GameDifficult::EASY;
    int32_t lastHeroChooseStored = 0;  ///< "lastHeroChoose", read through lastHeroChoose()
    DateTime lastLogin;                ///< local time of the last daily reset
    DateTime lastFreeCasino;           ///< local time of the last free lucky spin

    /// Fresh values: balances and counters 0, the free fighters unlocked, the last
    /// free spin a year ago.
    void InitData();
    /// The record as JSON text, every member in order.
    [[nodiscard]] std::string ToJson() const;
    /// Reads `text` over a record that starts with the values a parsed record starts
    /// with (all zero, the last free spin a year ago). False when `text` is not a JSON
    /// object; each bad member keeps its start value and adds one line to `problems`.
    [[nodiscard]] static bool FromJson(std::string_view text, GameSaveData& out, std::vector<std::string>& problems);
    void UnlockNewCharacter(const std::string& name) { unlockCharacter.push_back(name); }
    [[nodiscard]] int GetNumUnlockedCharacter() const { return static_cast<int>(unlockCharacter.size()); }
    /// The stored fighter when it is inside the fighter table (negative reads 0), else 0.
    [[nodiscard]] int32_t lastHeroChoose() const;
    void SetLastHeroChoose(int32_t id) { lastHeroChooseStored = id; }
};

}  // namespace kestrix
