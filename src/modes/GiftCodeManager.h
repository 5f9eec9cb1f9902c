#pragma once

#include <string>
#include <vector>

#include "engine/core/Singleton.h"
#include "engine/resources/RecordFields.h"
#include "save/SaveGameManager.h"

namespace kestrix {

/// Used gift codes ("gift_code" in the save file). Redeeming comes with the gift-code work.
class GiftCodeManager : public engine::Singleton<GiftCodeManager>, public ISaveData {
public:
    static constexpr const char* kSaveName = "gift_code";
    struct SaveData {
        std::vector<std::string> UsedGiftCode;
    };
    SaveData mSaveData;

    [[nodiscard]] std::string GetData() override;
    void SetData(const std::string& data) override;
    void RegisterSaveData() override;
    /// The first six characters of the device id (what the player can quote).
    [[nodiscard]] std::string GetShortUDID() const;
};

/// The seasonal gift ("noel_gift"): a claim date kept in the save file.
class NoelGiftManager : public engine::Singleton<NoelGiftManager>, public ISaveData {
public:
    static constexpr const char* kSaveName = "noel_gift";
    struct SaveData {
        std::string ClaimedDay;
    };
    SaveData mSaveData;

    [[nodiscard]] std::string GetData() override;
    /// Reads the record; an empty ClaimedDay becomes now (UTC) plus one day.
    void SetData(const std::string& data) override;
    void RegisterSaveData() override;
    /// Right after the boot load: saves the file, so every start writes it once.
    void Init();
};

KX_RECORD(GiftCodeManager::SaveData, UsedGiftCode)
KX_RECORD(NoelGiftManager::SaveData, ClaimedDay)

}  // namespace kestrix
