#include "modes/TournamentManager.h"

#include "save/SaveRecord.h"

namespace kestrix {

void KxCheckRecord(TournamentManager::SaveGameData& r, engine::RecordCheck& check) {
    const auto d = static_cast<int32_t>(r.CurrentDifficult);
    const bool known = d >= 0 && d <= static_cast<int32_t>(GameDifficult::HELL);
    check.Require(known, "CurrentDifficult", "no difficulty " + std::to_string(d) + " (0 to 3)");
    if (!known) r.CurrentDifficult = GameDifficult::EASY;
}

std::string TournamentManager::GetData() { return SavedRecordText(mSaveData); }

void TournamentManager::SetData(const std::string& data) {
    ReadSavedRecord(data, mSaveData, kSaveName);
    if (mSaveData.IsFirstWinMode.size() < 4) mSaveData.IsFirstWinMode.resize(4, false);
}

void TournamentManager::RegisterSaveData() { SaveGameManager::I()->RegisterMandatoryData(kSaveName, this); }

}  // namespace kestrix
