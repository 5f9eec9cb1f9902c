/*
 * Drives one fighter's row in the collection: portrait, name, and either an unlocked mark or a
 * button saying how to get the fighter. Init binds the row to a fighter and draws it; UpdateUI
 * derives the whole look again from the config record and the save, so it can be called after any
 * change. A press on the button goes to RosterRules, whose result decides between a plain message,
 * an offer to watch a video and a pointer to where the fighter is won.
 */
#include "ui/screens/FighterCollectionElement.h"

#include <cstdlib>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISkeleton.h"
#include "data/ConfigRecords.h"
#include "save/DataManager.h"
#include "ui/HudStyle.h"
#include "ui/menus/CanvasManager.h"
#include "ui/menus/MenuSounds.h"
#include "ui/menus/UILayout.h"
#include "ui/screens/RosterRules.h"
#include "ui/screens/SelectionScreens.h"

namespace kestrix {

namespace {

// Accepts null so that a row lacking an optional node can still be drawn.
void Show(engine::GameObject* go, bool on) {
    if (go != nullptr) go->SetActive(on);
}

constexpr const char* kVideoBlue = "#2f6fd6";

}  // namespace

void FighterCollectionElement::Init(int fighter) {
    engine::GameObject* root = gameObject();
    mFighterIndex = fighter;
    mConfig = screens::Fighter(fighter);
    FighterNameText = FindNode<engine::Text>(root, "FighterNameText");
    UnlockedText = FindNode(root, "UnlockedText");
    FighterImage = screens::PortraitView(root, "FighterImage");
    UnlockButton = FindNode<engine::Button>(root, "UnlockButton");
    PriceText = FindNode<engine::Text>(root, "PriceText");
    CoinIconImage = FindNode(root, "CoinIconImage");
    DiamondIconImage = FindNode(root, "DiamondIconImage");
    AdsUnlockText = FindNode<engine::Text>(root, "AdsUnlockText");
    AdsLabelText = FindNode(root, "AdsLabelText");
    BindButton(
        root, "UnlockButton", [this] { OnUnlock(); }, MenuSoundIndex::CLICK);
    if (mConfig != nullptr) screens::ShowFighterOn(FighterImage.Get(), fighter);
    UpdateUI();
}

void FighterCollectionElement::UpdateUI() {
    const ConfigFighterRecord* r = mConfig;
    // Without a config record the row keeps the look its layout gave it.
    if (r == nullptr) return;
    const CurrencyType kind = r->price_type;
    if (engine::Text* name = FighterNameText.Get())
        name->SetText(kind == CurrencyType::COMMING_SOON ? "COMING SOON!!" : r->display_name);
    const bool unlocked = DataManager::I()->IsUnlockCharacter(r->name);
    Show(UnlockedText.Get(), unlocked);
    if (engine::Button* b = UnlockButton.Get()) {
        // CollectionMenu reads this active state to choose its starting focus.
        b->gameObject()->SetActive(!unlocked);
        // A COMMING_SOON fighter keeps a visible button, which carries the notice but cannot be
        // pressed.
        b->SetInteractable(kind != CurrencyType::COMMING_SOON);
    }
    if (engine::UISkeleton* portrait = FighterImage.Get()) portrait->greyscale = !unlocked;
    const bool coin = kind == CurrencyType::ZENIE;
    // A DIAMOND fighter priced at 0 gets no icon, so its price text takes the wider 150 size.
    const bool diamond = kind == CurrencyType::DIAMOND && r->unlock_price > 0;
    // price and video never hold together, since DIRECT_ADS is not among the kinds listed here;
    // the two texts therefore never share the button.
    const bool price = !unlocked && (coin || kind == CurrencyType::DIAMOND || kind == CurrencyType::COMMING_SOON ||
                                     kind == CurrencyType::TOWER || kind == CurrencyType::CASINO);
    const bool video = !unlocked && kind == CurrencyType::DIRECT_ADS;
    engine::Text* priceText = PriceText.Get();
    if (priceText != nullptr) {
        priceText->gameObject()->SetActive(price);
        // Beside an icon the price leaves it room; alone it takes the row.
        if (auto* rect = priceText->gameObject()->GetComponent<engine::RectTransform>())
            rect->SetSizeDelta({coin || diamond ? 118.0f : 150.0f, rect->sizeDelta().y});
    }
    Show(CoinIconImage.Get(), !unlocked && coin);
    Show(DiamondIconImage.Get(), !unlocked && diamond);
    if (engine::Text* ads = AdsUnlockText.Get()) ads->gameObject()->SetActive(video);
    Show(AdsLabelText.Get(), video);
    if (engine::Button* b = UnlockButton.Get()) {
        // Written on every refresh in both directions, so the blue goes away once a video fighter
        // is unlocked.
        if (auto* look = b->gameObject()->GetComponent<hud::FocusLook>())
            look->restFill = video ? hud::Hex(kVideoBlue) : hud::Hex("#2a2833", 0.98f);
    }
    if (priceText == nullptr) return;
    // ZENIE and DIAMOND fall to the default: a price of 500 reads "x500" above "TO UNLOCK".
    switch (kind) {
        case CurrencyType::ADS: break;
        case CurrencyType::DIRECT_ADS:
            if (engine::Text* ads = AdsUnlockText.Get()) ads->SetText(RosterRules::VideoProgressText(mFighterIndex));
            break;
        case CurrencyType::CASINO: priceText->SetText("LUCKY\nSPIN"); break;
        case CurrencyType::COMMING_SOON: priceText->SetText("COMMING SOON!"); break;
        case CurrencyType::TOWER: priceText->SetText("TOWER REWARD!"); break;
        default: priceText->SetText("x" + std::to_string(r->unlock_price) + "\nTO UNLOCK"); break;
    }
}

// Buy reports one of three outcomes: unlocked, a video to offer, or a message explaining why not.
// An empty message in the last case opens no dialog.
void FighterCollectionElement::OnUnlock() {
    if (mConfig == nullptr) return;
    const RosterRules::UnlockResult result = RosterRules::Buy(mFighterIndex, RosterRules::UnlockFrom::Collection);
    if (result.unlocked) {
        screens::ShowMessage(result.message);
        // Refreshes the open menu as well as this row, because a purchase also changes the
        // currency totals shown above the list.
        CanvasManager::RefreshMenu();
    } else if (result.askVideo) {
        screens::AskOption(
            result.message, "Watch", "Back",
            [this] { (void)screens::PlayVideo([this](AdsVideoEndError end) { OnVideoEnded(end); }); }, nullptr, true);
    } else if (!result.message.empty()) {
        // Called only for the button label it writes to `option`; the text shown comes from Buy.
        std::string option;
        (void)RosterRules::PrizeOnlyMessage(mFighterIndex, &option);
        // Copied so that the dialog's callback holds the number itself and does not go through
        // this row.
        const int fighter = mFighterIndex;
        const bool casino = mConfig->price_type == CurrencyType::CASINO;
        screens::AskOption(result.message, option, casino ? "OK" : "", [fighter] { screens::GoToPrize(fighter); });
    }
    // Runs after each outcome, before any video offered above has been credited by OnVideoEnded.
    DataManager::I()->SaveGameData();
    UpdateUI();
}

void FighterCollectionElement::OnVideoEnded(AdsVideoEndError end) {
    // A video that was cut short or failed earns no progress and leaves the row as it is.
    if (end != AdsVideoEndError::None) return;
    const RosterRules::UnlockResult r =
        RosterRules::VideoEnded(mFighterIndex, end, RosterRules::UnlockFrom::Collection);
    if (!r.message.empty()) screens::ShowMessage(r.message);
    // Redraws even without a message, since a video may only have moved the progress text forward.
    UpdateUI();
}

}  // namespace kestrix
