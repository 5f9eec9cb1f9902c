#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "services/AdsManager.h"
#include "ui/menus/BaseUIMenu.h"

namespace kestrix::engine {
class Button;
class GameObject;
class RectTransform;
class Text;
}  // namespace kestrix::engine

namespace kestrix {

class DeferredImage;

/// How a spin was paid.
enum class SpinType : int32_t { FreeSpin = 0, DiamondSpin = 1, VideoSpin = 2, ZenniSpin = 3 };
enum class CasinoRewardType : int32_t { ZENIE = 0, DIAMOND = 1, FIGHTER = 2, NUM = 3 };

/// One wheel slot.
struct CasinoRewardConfig {
    CasinoRewardType Type = CasinoRewardType::ZENIE;
    int32_t Amount = 0;
    int32_t Chance = 0;  ///< weight out of sTotalChance
};

using CasinoWheel = std::array<CasinoRewardConfig, 8>;

/// The lucky spin: a wheel of eight weighted prizes, spun free once every 900 s, for 30 zeni
/// otherwise, or for a rewarded video. Zeni and diamond prizes can be doubled by a video; slot 0
/// holds the first still locked wheel fighter. Every prize is paid through the grant journal under
/// the spin's own key, so a second press or a late video callback pays nothing more. A spin always
/// ends: closing the menu mid-spin pays the drawn prize at once, and a video that fails still ends.
class CasinoMenu : public BaseUIMenu {
public:
    static constexpr int32_t sZenniSpinPrice = 30;
    static constexpr int32_t sTotalChance = 100000;
    static constexpr float kTurnSeconds = 5.5f;
    static constexpr float kPauseSeconds = 0.5f;

    /// The wheel's fighters, in priority order ("sCharacterList" of Config/RosterLists).
    [[nodiscard]] static std::vector<std::string> sCharacterList();
    /// The wheel (nothing until built); kept for the world's life, that is the game's run.
    [[nodiscard]] static std::optional<CasinoWheel>& sConfigReward();
    /// Fighter ID in slot 0 (-1 when none); belongs with the wheel it was built with.
    [[nodiscard]] static int32_t& mHeroReward();

    engine::Ref<engine::GameObject> ZenieButton, DiamondButton, CooldownText, PriceText, FreeText, RotateGroup;
    engine::Ref<engine::Text> ZenieText, DiamondText, CooldownLabel;
    engine::Ref<engine::Button> FreeButton, AdsButton, BackButton;
    std::vector<engine::Ref<engine::GameObject>> Reward;  ///< the eight slot views, in slot order
    std::array<std::string, 2> RewardImageSprites{"UI/Icons/zeni", "UI/Icons/diamond"};
    bool mIsSpinning = false;

    void Preload() override;
    void Init(const std::any& initParams) override;
    void UpdateUI() override;
    void Update() override;
    void OnDisable() override;
    bool OnBack() override;

    /// Builds the wheel when there is none and the fighter table is loaded.
    static void TryGenerateRewards();
    /// The slot a draw of `r` (0 .. sTotalChance-1) lands on.
    [[nodiscard]] static int DrawSlot(const CasinoWheel& wheel, int r);
    /// Whole seconds as "HH:MM:SS".
    [[nodiscard]] static std::string TimeToString(int64_t seconds);
    /// Seconds left of the free spin's cooldown (<= 0 when a free spin is due), from the engine clock.
    [[nodiscard]] static double FreeSpinRemainingSeconds();

    void SetupSpiner();
    void FreeSpin();
    void AdsSpin();
    void RequestSpin(SpinType spinType);
    /// Pays the prize once (the current spin's key) and ends the spin; the message shown.
    std::string GetCasinoReward(CasinoRewardType type, int32_t amount);

    // What tests look at.
    [[nodiscard]] float wheelAngle() const { return angle_; }
    [[nodiscard]] int lastSlot() const { return slot_; }
    [[nodiscard]] bool counting() const { return counting_; }
    /// Ends the turn now (tests; the menu closing).
    void FinishTurnForTests() { turnElapsed_ = kTurnSeconds; }

private:
    enum class Phase { Idle, VideoSpin, Turning, Pause, Offer, VideoDouble };
    void CRCasinoCountdown();
    void ShowFree();
    void PlaceSlots();
    void CRGetReward();
    /// Shows a rewarded video; `ended` runs once (the service answers every request once).
    void WatchVideo(std::function<void(AdsVideoEndError)> ended);
    /// Settles a spin the menu cannot finish (it closes): the drawn prize, plain.
    void SettleNow();
    Phase phase_ = Phase::Idle;
    float angle_ = 0.0f;
    float fromAngle_ = 0.0f;
    float toAngle_ = 0.0f;
    float turnElapsed_ = 0.0f;
    float pauseLeft_ = 0.0f;
    engine::Ease ease_ = engine::Ease::OutQuad;
    int slot_ = -1;
    std::string spinKey_;
    uint32_t spinSerial_ = 0;  ///< a callback of an earlier spin finds it changed
    bool counting_ = false;
    int64_t shownSeconds_ = -1;
    bool freeNextFrame_ = false;
    uint32_t adsToken_ = 0;
    bool listening_ = false;
    DeferredImage* wheelArt_ = nullptr;
    int wheelFrame_ = -1;
};

/// Registers the lucky spin, the daily reward and seasonal gift dialogs with the menu and dialog managers.
void RegisterRewardScreens();

}  // namespace kestrix
