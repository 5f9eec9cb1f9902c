#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "ui/screens/RebornResultMenu.h"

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
class RewardMenu : public RebornResultMenu {
public:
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
    /// Grey while no rewarded video can be shown, in colour otherwise.
    void RefreshVideoButton(bool available);
    /// The greyed state the video button shows now (tests).
    [[nodiscard]] bool videoButtonGreyed() const { return videoGreyed_; }

    /// The claim question's text for a total of `total` zeni.
    [[nodiscard]] static std::string DoubleQuestion(int total);

private:
    /// Pays (once) and leaves the battle.
    void Claim(int multiplier);
    bool isWin_ = false;
    bool videoGreyed_ = false;
    uint32_t adsToken_ = 0;
    bool listening_ = false;
};

}  // namespace kestrix
