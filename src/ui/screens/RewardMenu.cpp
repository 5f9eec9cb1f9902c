/*
 * Shows the outcome of a match and turns the player's choice into one payment or one exit. Init
 * starts a new opening, asks MatchRewards what is on offer and shows either the claim button or
 * the main-menu button, with the rebirth buttons beside the latter when allowed. A claim may pass
 * through a question dialog and a video, so their callbacks hold a weak reference to the menu and
 * the opening's shared flag, and both are checked before paying. Claim and OnMainMenu end the
 * opening the same way: spend it, settle with MatchRewards, then leave the battle.
 */
#include "ui/screens/RewardMenu.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"
#include "battle/BattleRun.h"
#include "battle/InGameManager.h"
#include "data/ConfigDataManager.h"
#include "data/ConfigRecords.h"
#include "modes/GameDataManager.h"
#include "modes/GameManager.h"
#include "modes/MatchRewards.h"
#include "save/DataManager.h"
#include "services/AdsManager.h"
#include "services/TrackingManager.h"
#include "ui/HudStyle.h"
#include "ui/InGameGUI.h"
#include "ui/menus/DialogManager.h"
#include "ui/menus/UILayout.h"

namespace kestrix {

namespace {

std::string Times(int n) { return "x" + std::to_string(n); }

void Message(const std::string& text) {
    MessageDialogParams p;
    p.msg = text;
    DialogManager::Show(DialogIndex::MessageDialog, &p);
}

void Show(engine::Button* button, bool on) {
    if (button != nullptr) button->gameObject()->SetActive(on);
}

// A trial fighter's match ends with the offer to keep it, or the word that trials come back tomorrow.
void OfferTrialFighter() {
    const ConfigFighter* table = ConfigDataManager::configFighter();
    const int32_t player = GameManager::I()->player;
    // A player index outside the fighter table names no record, so there is nothing to offer.
    if (table == nullptr || player < 0 || player >= static_cast<int32_t>(table->records.size())) return;
    const ConfigFighterRecord& fighter = table->records[static_cast<size_t>(player)];
    // An owned fighter was not on trial, and the match ends without a word.
    if (DataManager::I()->IsUnlockCharacter(fighter.name)) return;
    // These two can be bought with a currency, so the buy dialog makes sense; for other price
    // types only the message is left.
    if (fighter.price_type == CurrencyType::ZENIE || fighter.price_type == CurrencyType::DIAMOND) {
        BuyFighterDialogParams p;
        p.FighterIndex = player;
        DialogManager::Show(DialogIndex::BuyFighterDialog, &p);
    } else {
        Message("Come back tomorrow for more trial fighters!");
    }
}

}  // namespace

std::string RewardMenu::DoubleQuestion(int total) {
    return "Watch ads to x2 your reward (" + std::to_string(total) + "x2 Vire)!!";
}

void RewardMenu::Preload() {
    engine::GameObject* root = gameObject();
    TitleText = FindNode<engine::Text>(root, "TitleText");
    ZenieText = FindNode<engine::Text>(root, "ZenieText");
    DiamondText = FindNode<engine::Text>(root, "DiamondText");
    RewardAmountText = FindNode<engine::Text>(root, "RewardAmountText");
    BonusAmountText = FindNode<engine::Text>(root, "BonusAmountText");
    MainMenuButton = FindNode<engine::Button>(root, "MainMenuButton");
    RebornAdsButton = FindNode<engine::Button>(root, "RebornAdsButton");
    RebornDiamondButton = FindNode<engine::Button>(root, "RebornDiamondButton");
    ClaimButton = FindNode<engine::Button>(root, "ClaimButton");
    BindButton(root, "MainMenuButton", [this] { OnMainMenu(); });
    BindButton(root, "RebornAdsButton", [this] { OnRebornVideo(); });
    BindButton(root, "RebornDiamondButton", [this] { OnRebornDiamond(); });
    BindButton(root, "ClaimButton", [this] { OnClaim(); });
}

// listening_ keeps one registration at a time, so the token that OnDisable hands back is the right
// one.
void RewardMenu::OnEnable() {
    if (listening_) return;
    listening_ = true;
    // The service keeps the callback, so it holds a weak reference instead of the bare pointer.
    engine::Ref<RewardMenu> self(this);
    adsToken_ = AdsManager::I()->RegisterAdsAvailableCallback([self](bool available) {
        if (RewardMenu* menu = self.Get()) menu->RefreshVideoButton(available);
    });
}

void RewardMenu::OnDisable() {
    if (!listening_) return;
    listening_ = false;
    // Peek may find no service, for instance during shutdown, and then there is nothing to
    // unregister from.
    if (AdsManager* ads = AdsManager::Peek()) ads->UnRegisterAdsAvailableCallback(adsToken_);
}

void RewardMenu::Init(const std::any& /*initParams*/) {
    GameManager* game = GameManager::I();
    isWin_ = game->isWin;
    // Must come before a button can be used: the callbacks made in OnClaim dereference the flag
    // that this creates.
    BeginOpening();
    if (isWin_) result_screens::Interstitial("Win_Battle");
    TrackingManager::I()->TrackEvent(std::string(isWin_ ? "WIN_MODE_" : "LOSE_MODE_") + GameModeName(game->gameMode));
    if (InGameGUI* gui = InGameGUI::Peek()) gui->HideAll();
    UpdateUI();

    // The first opening of the match counts its daily mission and, after a win, the rating prompt.
    const RewardOffer offer = MatchRewards::OpenRewardMenu();
    mRewardAmount = offer.amount;
    mRewardBonus = offer.bonus;
    const bool claim = offer.claimable;
    // A claim and a rebirth exclude each other: a match that pays can't also be resumed from here.
    const bool reborn = !claim && MatchRewards::CanReborn();
    // The prompt is cleared as it is shown, so reopening this menu doesn't ask again.
    if (isWin_ && game->ratingPromptDue) {
        game->ratingPromptDue = false;
        DialogManager::Show(DialogIndex::RatingDialog);
    }
    // A lost match that still pays, such as a survival run with earnings, reads "RESULT" instead
    // of "DEFEAT".
    const char* title = isWin_ ? "YOU WIN" : (claim ? "RESULT" : "DEFEAT");
    if (engine::Text* t = TitleText.Get()) t->SetText(title);
    if (engine::Text* t = RewardAmountText.Get()) t->SetText(Times(claim ? mRewardAmount : 0));
    if (engine::Text* t = BonusAmountText.Get()) t->SetText(Times(claim ? mRewardBonus : 0));
    Show(ClaimButton.Get(), claim);
    Show(MainMenuButton.Get(), !claim);
    Show(RebornDiamondButton.Get(), reborn);
    Show(RebornAdsButton.Get(), reborn);
    RefreshVideoButton(AdsManager::I()->IsVideoAvaiable());
    // Keys and pads start on the way forward: the claim, else a rebirth, else the way out.
    engine::Button* first = claim ? ClaimButton.Get() : (reborn ? RebornDiamondButton.Get() : MainMenuButton.Get());
    if (first != nullptr) engine::EventSystem::Current()->SetSelected(first->gameObject());

    OfferTrialFighter();
}

void RewardMenu::UpdateUI() {
    const DataManager* data = DataManager::I();
    if (engine::Text* t = ZenieText.Get()) t->SetText(std::to_string(data->vire()));
    if (engine::Text* t = DiamondText.Get()) t->SetText(std::to_string(data->diamond()));
}

void RewardMenu::RefreshVideoButton(bool available) {
    videoGreyed_ = !available;
    result_screens::GreyVideoButton(RebornAdsButton.Get(), available);
}

// With no video on offer the reward is paid at once. Otherwise the player is asked first, and each
// way out of the question leads to Claim: declining pays once, a watched video pays double, and a
// video that ended with an error still pays once.
void RewardMenu::OnClaim() {
    if (leaving_) return;
    const int total = mRewardAmount + mRewardBonus;
    if (!MatchRewards::CanOfferVideo()) {
        Claim(1);
        return;
    }
    engine::Ref<RewardMenu> self(this);
    // Copies the pointer, not the value: the callbacks see this opening being spent later, and a
    // newer opening's flag doesn't reach them.
    std::shared_ptr<bool> spent = openingSpent_;
    MessageWithOptionDialogParams p;
    p.msg = DoubleQuestion(total);
    p.option = "Watch";
    p.defaultOption = "Claim";
    p.isWatchAds = true;
    p.OnBackButton = [self, spent] {
        RewardMenu* menu = self.Get();
        if (menu == nullptr || *spent) return;
        menu->Claim(1);
    };
    p.OnOptionButton = [self, spent] {
        if (*spent) return;
        AdsManager::I()->ShowVideo([self, spent](AdsVideoEndError end) {
            // The service may call back twice, or after the screen was left: one payment.
            RewardMenu* menu = self.Get();
            if (menu == nullptr || *spent) return;
            // An amount of 100 with a bonus of 20 is asked about as "120x2"; the multiplier
            // becomes 2 only when the video ended without an error, and only then is the watch
            // recorded.
            const int multiplier = end == AdsVideoEndError::None ? 2 : 1;
            if (multiplier == 2) {
                DataManager::I()->ViewRewaredAds();
                GameDataManager::I()->WatchAds("DOUBLE_REWARD_GAME");
            }
            menu->Claim(multiplier);
        });
    };
    DialogManager::Show(DialogIndex::MessageWithOptionDialog, &p);
}

// Spends the opening before paying, so a callback arriving meanwhile finds it used. leaving_ must
// not be set here, since LeaveBattle sets it itself and would return early.
void RewardMenu::Claim(int multiplier) {
    if (leaving_) return;
    SpendOpening();
    (void)MatchRewards::ClaimReward(multiplier);
    UpdateUI();
    LeaveBattle();
}

void RewardMenu::OnMainMenu() {
    if (leaving_) return;
    SpendOpening();
    // Settles the result before the scene changes, without claiming a reward.
    MatchRewards::LeaveResult();
    LeaveBattle();
    // Only a loss shows its interstitial on the way out; a win had its own when the menu opened.
    if (!isWin_) result_screens::Interstitial("Lose_Battle");
}

}  // namespace kestrix
