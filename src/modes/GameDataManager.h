#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Singleton.h"
#include "engine/resources/RecordFields.h"
#include "modes/GameConfig.h"
#include "save/SaveGameManager.h"

namespace kestrix {

/// Device-level counters and switches ("game_data" in the save file): the daily
/// fighter-trial allowance, rewarded videos paid out, the first-run flags, the
/// close-up switch. Trials per day come from the remote setting "trail_per_day",
/// handed over with SetRemoteTrailPerDay once fetched.
class GameDataManager : public engine::Singleton<GameDataManager>, public ISaveData {
public:
    static constexpr const char* kSaveName = "game_data";
    static constexpr const char* sTrailPerDayKey = "trail_per_day";

    struct SaveData {
        int32_t LastPlayDay = -1;  ///< UTC day of the year of the last trial reset
        int32_t PlayDay = 0;
        int32_t AdsCount = 0;
        bool ShowControlTutorial = false;
        bool ShowControlPopup = false;
        bool IsCutsceneOn = true;
        int32_t TrialTimeRemain = 1;
        int32_t TrackingStep = -1;
        // Spelled out: a defaulted one is not yet usable by the optional below while this class is incomplete.
        SaveData() {}
    };

    std::optional<SaveData> mSaveData;  ///< none until SetData has run
    bool mNeedUpdateTrailCount = false;

    // ISaveData
    [[nodiscard]] std::string GetData() override;
    /// Reads the record ("" gives a new one) and starts a new trial day when the UTC
    /// day of the year differs from the stored one (not saved here).
    void SetData(const std::string& data) override;
    void RegisterSaveData() override;

    [[nodiscard]] bool IsCutsceneOn() { return Data().IsCutsceneOn; }
    void SetIsCutsceneOn(bool on) { Data().IsCutsceneOn = on; }
    [[nodiscard]] bool ShowControlTutorial() { return Data().ShowControlTutorial; }
    void SetShowControlTutorial(bool shown) { Data().ShowControlTutorial = shown; }
    [[nodiscard]] bool ShowControlPopup() { return Data().ShowControlPopup; }
    void SetShowControlPopup(bool shown) { Data().ShowControlPopup = shown; }

    [[nodiscard]] bool IsTrialAvailable() { return Data().TrialTimeRemain > 0; }
    /// One trial used (saved at once).
    void UseTrial(const std::string& name);
    /// TrialTimeRemain = num + max(TrialTimeRemain, 0), saturating.
    void GainTrial(int num);
    /// The remote value of "trail_per_day" as fetched (before any fetch the in-app default 1 stands).
    void SetRemoteTrailPerDay(int64_t value) { mRemoteTrailPerDay = value; }
    /// The fetch finished: on a new trial day, GainTrial(value - 1).
    void RemoteConfigDone();
    /// A rewarded video paid out (saved at once).
    void WatchAds(const std::string& adsType);
    /// A higher first-run step is stored and saved; a lower or equal one changes nothing.
    void TrackingStep(int step);
    void TrackingWhenStartInGame(GameMode mode);
    void TrackingUseBooster(const std::string& booster, GameMode mode);

private:
    SaveData& Data();
    int64_t mRemoteTrailPerDay = 1;
};

KX_RECORD(GameDataManager::SaveData, LastPlayDay, PlayDay, AdsCount, ShowControlTutorial, ShowControlPopup,
          IsCutsceneOn, TrialTimeRemain, TrackingStep)

}  // namespace kestrix
