#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "ui/menus/BaseUIMenu.h"

namespace kestrix::engine {
class Button;
class Text;
}  // namespace kestrix::engine

namespace kestrix {

/// The result screen of the arcade, versus, survival and training modes, pushed over "EmptyMenu"
/// by the end of the fight. After a win (or a survival run that earned something) it pays the
/// match's zeni, doubled by a watched video; after a defeat it offers the main menu and, while
/// rebirths remain, a rebirth for five diamonds or a video. What it pays goes through
/// MatchRewards, so the match is paid once however the buttons and the video's callback arrive.
class RewardMenu : public BaseUIMenu {
public:
    static constexpr int kRebornDiamonds = 5;

    engine::Ref<engine::Text> TitleText, ZenieText, DiamondText, RewardAmountText, BonusAmountText;
    engine::Ref<engine::Button> MainMenuButton, RebornAdsButton, RebornDiamondButton, ClaimButton;
    int32_t mRewardAmount = 0;
    int32_t mRewardBonus = 0;

    void Preload() override;
    void Init(const std::any& initParams) override;
    void UpdateUI() override;
    void OnEnable() override;
    void OnDisable() override;

    void OnClaim();
    void OnMainMenu();
    void OnRebornDiamond();
    void OnRebornVideo();
    /// Grey while no rewarded video can be shown, in colour otherwise.
    void RefreshVideoButton(bool available);
    /// The greyed state the video button shows now (tests).
    [[nodiscard]] bool videoButtonGreyed() const { return videoGreyed_; }

    /// The claim question's text for a total of `total` zeni.
    [[nodiscard]] static std::string DoubleQuestion(int total);

private:
    /// Pays (once) and leaves the battle.
    void Claim(int multiplier);
    /// Leaves the battle for the menus, once per opening.
    void LeaveBattle();
    bool isWin_ = false;
    bool leaving_ = false;
    bool videoGreyed_ = false;
    uint32_t adsToken_ = 0;
    bool listening_ = false;
    /// Set for each opening: a video callback from an earlier opening (or a second call of the
    /// same one) finds it spent.
    std::shared_ptr<bool> openingSpent_;
};

}  // namespace kestrix
