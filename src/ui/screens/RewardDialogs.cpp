/*
 * Runs the daily calendar, its claimless variant and the seasonal gift dialog. Awake looks up the
 * nodes of the prefab by numbered names, Setup prepares a showing, and Refresh redraws everything
 * from the reward managers, which hold the real state. In the calendar, claimable_ decides whether
 * this showing may still pay and whether closing it counts as walking away. Setup hides the ad
 * banner, and either OnClaim or WalkOut brings it back. The claimless variant keeps claimable_
 * false, so neither of those paths does anything for it.
 */
#include "ui/screens/RewardDialogs.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISkeleton.h"
#include "data/ConfigDataManager.h"
#include "modes/DailyRewardManager.h"
#include "modes/SeasonalGift.h"
#include "services/AdsManager.h"
#include "ui/DeferredImage.h"
#include "ui/HudStyle.h"
#include "ui/menus/CanvasManager.h"
#include "ui/menus/MenuSounds.h"
#include "ui/menus/UILayout.h"
#include "ui/screens/SelectionScreens.h"

namespace kestrix {

namespace {

constexpr const char* kGreen = "#5fe07a";

}  // namespace

void DailyRewardDialog::Awake() {
    BaseDialog::Awake();
    engine::GameObject* root = gameObject();
    DayText.clear();
    ClaimedObj.clear();
    RewardAmountText.clear();
    // Cards are counted by probing: the first missing "DayN" ends the list, so the numbering must
    // have no gaps. The three lists grow together, with null entries for missing parts, which lets
    // Refresh use one index for all of them.
    for (int i = 0;; ++i) {
        const std::string n = std::to_string(i);
        engine::GameObject* card = FindNode(root, "Day" + n);
        if (card == nullptr) break;
        DayText.emplace_back(FindNode<engine::Text>(card, "DayText" + n));
        ClaimedObj.emplace_back(FindNode(card, "ClaimedObj" + n));
        engine::GameObject* amount = FindNode(card, "RewardAmountText" + n);
        RewardAmountText.emplace_back(amount != nullptr ? amount->GetComponent<engine::Text>() : nullptr);
        if (engine::GameObject* icon = FindNode(card, "Icon" + n);
            icon != nullptr && !icon->GetComponent<DeferredImage>())
            icon->AddComponent<DeferredImage>()->preserveAspect = true;
    }
    // The read-only calendar has none.
    if (engine::GameObject* claim = FindNode(root, "ClaimButton")) ClaimButton = claim->GetComponent<engine::Button>();
    // Wired once: the pooled dialog is shown again without a second handler.
    if (ClaimButton)
        BindButton(
            root, "ClaimButton", [this] { OnClaim(); }, MenuSoundIndex::None);
    screens::MakeNavigable(root, ClaimButton ? ClaimButton->gameObject() : nullptr, nullptr, true);
}

// The dialog is pooled, so the claim of the last showing has to be re-armed here.
void DailyRewardDialog::Setup(const DialogParams* /*dialogParams*/) {
    claimable_ = true;
    AdsManager::I()->HideBanner();
    Refresh();
}

// The number of claimed days is also the index of the next day. With 2 claimed, cards 0 and 1
// carry the claimed mark, card 2 is green with its next mark on, and the button works only if
// there are more than 2 days.
void DailyRewardDialog::Refresh() {
    DailyRewardManager* daily = DailyRewardManager::I();
    const int claimed = daily->GetClaimedDay();
    if (engine::Button* b = ClaimButton.Get()) {
        b->gameObject()->SetActive(true);
        b->SetInteractable(claimable_ && claimed < daily->DayCount());
    }
    for (size_t i = 0; i < DayText.size(); ++i) {
        const bool exists = static_cast<int>(i) < daily->DayCount();
        if (engine::Text* t = DayText[i].Get())
            t->color = static_cast<int>(i) == claimed ? hud::Hex(kGreen) : engine::Color::White();
        if (engine::GameObject* mark = ClaimedObj[i].Get()) mark->SetActive(static_cast<int>(i) < claimed);
        // The layout may hold more cards than the config has days; the extra ones must stop before
        // Config.Record is indexed.
        if (!exists) continue;
        const DailyRewardManager::DailyRewardConfigData& day = daily->Config.Record[i];
        if (engine::Text* t = RewardAmountText[i].Get()) t->SetText(std::to_string(day.Amount) + "x");
        const std::string n = std::to_string(i);
        if (engine::GameObject* card = FindNode(gameObject(), "Day" + n)) {
            if (engine::GameObject* icon = FindNode(card, "Icon" + n))
                if (auto* picture = icon->GetComponent<DeferredImage>()) picture->SetPath(day.Icon);
            if (engine::GameObject* next = FindNode(card, "NextMark" + n))
                next->SetActive(static_cast<int>(i) == claimed);
        }
    }
}

void DailyRewardDialog::OnClaim() {
    if (!claimable_) return;
    claimable_ = false;  // a second press of this showing pays nothing
    MenuSounds::Play(MenuSoundIndex::CLICK);
    // Hiding for a claim is not walking out: with inClaim_ set and claimable_ already false,
    // WalkOut neither resets mIsClaiming nor shows the banner, which this method does itself once
    // the reward is paid.
    inClaim_ = true;
    DialogManager::Hide(this);
    const std::string message = DailyRewardManager::I()->ClaimReward();
    inClaim_ = false;
    if (!message.empty()) screens::ShowMessage(message);
    // Redrawn after ClaimReward so that the cards show the new claimed count and the button goes
    // dead.
    Refresh();
    AdsManager::I()->ShowBanner();
    CanvasManager::RefreshMenu();
}

void DailyRewardDialog::WalkOut() {
    // Closed without claiming (Back, or hidden by anything else): the reward stays due and the main
    // menu offers it again.
    if (!inClaim_ && claimable_) {
        DailyRewardManager::I()->mIsClaiming = false;
        AdsManager::I()->ShowBanner();
    }
}

// Reuses the calendar's wiring, then turns the claim off and adds a close button.
void DailyLoginDialog::Awake() {
    DailyRewardDialog::Awake();
    claimable_ = false;
    BindButton(
        gameObject(), "CloseButton", [this] { OnBack(); }, MenuSoundIndex::None);
    if (engine::GameObject* close = FindNode(gameObject(), "CloseButton"))
        screens::MakeNavigable(gameObject(), close, nullptr, true);
}

// Doesn't call the base Setup, which would arm the claim and hide the banner; WalkOut would not
// restore that banner while claimable_ is false.
void DailyLoginDialog::Setup(const DialogParams* /*dialogParams*/) {
    claimable_ = false;
    Refresh();
}

void NoelGiftDialog::Awake() {
    BaseDialog::Awake();
    engine::GameObject* root = gameObject();
    portraits_.clear();
    for (int i = 0;; ++i) {
        const std::string name = "Fighter" + std::to_string(i);
        if (FindNode(root, name) == nullptr) break;
        // Stored even if it is null, so that index i keeps meaning "FighterN" and Refresh checks
        // each view.
        portraits_.push_back(screens::PortraitView(root, name));
    }
    BindButton(
        root, "ClaimButton", [this] { OnClaim(); }, MenuSoundIndex::None);
    BindButton(
        root, "CloseButton", [this] { OnBack(); }, MenuSoundIndex::None);
    screens::MakeNavigable(root, FindNode(root, "ClaimButton"), nullptr, true);
}

void NoelGiftDialog::Setup(const DialogParams* /*dialogParams*/) { Refresh(); }

// Portrait i shows gift fighter i, and portraits beyond the list are hidden: with 3 fighters and 5
// portraits, the last two go dark. It reads everything anew from SeasonalGift, so it can be called
// at any time after Awake.
void NoelGiftDialog::Refresh() {
    const std::vector<int32_t> fighters = SeasonalGift::Fighters();
    const std::vector<int32_t> locked = SeasonalGift::LockedFighters();
    std::string names;
    for (size_t i = 0; i < portraits_.size(); ++i) {
        engine::UISkeleton* view = portraits_[i];
        const bool shown = i < fighters.size();
        if (view != nullptr) {
            view->gameObject()->SetActive(shown);
            if (shown) {
                screens::ShowFighterOn(view, fighters[i], "idle_1_1");
                // Set after ShowFighterOn, so a fighter that is still locked is shown in full
                // colour here.
                view->greyscale = false;
            }
        }
        if (const ConfigFighterRecord* r = shown ? screens::Fighter(fighters[i]) : nullptr)
            SetNodeText(gameObject(), "FighterName" + std::to_string(i), r->display_name);
    }
    std::string status;
    // The empty list must be tested first: without gift fighters none are locked either, and the
    // next test would call the gift claimed.
    if (fighters.empty()) status = "No seasonal gift this time.";
    else if (locked.empty()) status = "Claimed! Your seasonal fighters are ready to fight.";
    else if (SeasonalGift::CanClaim()) status = "A gift is waiting for you!";
    else status = SeasonalGift::OpensText();
    SetNodeText(gameObject(), "StatusText", status);
    if (auto* claim = FindNode<engine::Button>(gameObject(), "ClaimButton"))
        claim->SetInteractable(SeasonalGift::CanClaim());
}

// No flag of its own guards a second press; the Refresh after the claim asks CanClaim again and
// sets the button accordingly.
void NoelGiftDialog::OnClaim() {
    MenuSounds::Play(MenuSoundIndex::CLICK);
    const std::string message = SeasonalGift::Claim();
    Refresh();
    CanvasManager::RefreshMenu();
    if (!message.empty()) screens::ShowMessage(message);
}

}  // namespace kestrix
