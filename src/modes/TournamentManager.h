#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Singleton.h"
#include "engine/resources/RecordFields.h"
#include "modes/GameConfig.h"
#include "save/SaveGameManager.h"

namespace kestrix {

/// The tournament bracket as saved ("tournament" in the save file). The bracket's
/// rules and menus come with the tournament work.
class TournamentManager : public engine::Singleton<TournamentManager>, public ISaveData {
public:
    static constexpr const char* kSaveName = "tournament";
    static constexpr int sNumFighter = 16;
    struct SaveGameData {
        std::vector<std::string> FighterListIndex;  ///< the first round's 16 names; other lengths: none running
        std::vector<int32_t> ResultList;
        int32_t Round = 0;
        std::vector<bool> IsFirstWinMode;  ///< per difficulty, padded to 4
        GameDifficult CurrentDifficult = GameDifficult::EASY;
    };
    SaveGameData mSaveData;

    [[nodiscard]] std::string GetData() override;
    /// Reads the record ("" gives no tournament); IsFirstWinMode is padded with false to 4.
    void SetData(const std::string& data) override;
    void RegisterSaveData() override;
    void Init() {}
    [[nodiscard]] bool IsOnTournament() const {
        return static_cast<int>(mSaveData.FighterListIndex.size()) == sNumFighter;
    }
};

KX_RECORD(TournamentManager::SaveGameData, FighterListIndex, ResultList, Round, IsFirstWinMode, CurrentDifficult)
void KxCheckRecord(TournamentManager::SaveGameData& r, engine::RecordCheck& check);

}  // namespace kestrix
