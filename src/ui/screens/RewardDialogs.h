#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "ui/menus/DialogManager.h"

namespace kestrix::engine {
class Button;
class GameObject;
class Text;
class UISkeleton;
}  // namespace kestrix::engine

namespace kestrix {

/// The daily-reward calendar: one card per day ("Day0".., each with "DayText", "Icon",
/// "RewardAmountText" and "ClaimedObj"), the next day's card marked, and "ClaimButton". Claiming
/// hides it and pays the day once; Back closes it with the reward still due.
class DailyRewardDialog : public BaseDialog {
public:
    std::vector<engine::Ref<engine::Text>> DayText;
    std::vector<engine::Ref<engine::GameObject>> ClaimedObj;
    std::vector<engine::Ref<engine::Text>> RewardAmountText;  ///< an entry may be null
    engine::Ref<engine::Button> ClaimButton;

    void Awake() override;
    void Setup(const DialogParams* dialogParams) override;
    void WalkOut() override;
    void Refresh();
    void OnClaim();

protected:
    bool claimable_ = true;
    bool inClaim_ = false;
};

/// The calendar shown without a claim (registered; the game opens the reward dialog instead).
class DailyLoginDialog : public DailyRewardDialog {
public:
    void Awake() override;
    void Setup(const DialogParams* dialogParams) override;
};

/// The seasonal gift: its fighters, when it opens, and "ClaimButton" once it has.
class NoelGiftDialog : public BaseDialog {
public:
    void Awake() override;
    void Setup(const DialogParams* dialogParams) override;
    void Refresh();
    void OnClaim();

private:
    std::vector<engine::UISkeleton*> portraits_;
};

}  // namespace kestrix
