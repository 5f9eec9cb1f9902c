/*
 * Shows one locked fighter with its price and carries out the purchase. Setup takes the fighter
 * index from the dialog parameters and dresses the price line for its currency, and OnBuy leaves
 * the decision to RosterRules::Buy and acts on the result. A purchase by video goes on after this
 * dialog has been hidden, so its callbacks work from a copied index and not from the dialog.
 */
#include "ui/screens/BuyFighterDialog.h"

#include <cstdlib>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/runtime/Services.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISkeleton.h"
#include "data/ConfigRecords.h"
#include "ui/HudStyle.h"
#include "ui/menus/CanvasManager.h"
#include "ui/menus/MenuSounds.h"
#include "ui/menus/UILayout.h"
#include "ui/screens/RosterRules.h"
#include "ui/screens/SelectionScreens.h"

namespace kestrix {

namespace {

constexpr int kPriceSize = 56;

}  // namespace

void BuyFighterDialog::Awake() {
    BaseDialog::Awake();
    engine::GameObject* root = gameObject();
    FighterImage = screens::PortraitView(root, "FighterImage");
    CoinImage = FindNode(root, "CoinImage");
    DiamondImage = FindNode(root, "DiamondImage");
    PriceText = FindNode<engine::Text>(root, "PriceText");
    AdsText = FindNode(root, "AdsText");
    BindButton(
        root, "OkButton", [this] { OnOK(); }, MenuSoundIndex::None);
    BindButton(
        root, "BuyButton", [this] { OnBuy(); }, MenuSoundIndex::None);
    // The navigation's back action is OnOK, so leaving that way closes the dialog just as OkButton
    // does.
    screens::MakeNavigable(
        root, FindNode(root, "BuyButton"), [this] { OnOK(); }, true);
}

void BuyFighterDialog::Setup(const DialogParams* dialogParams) {
    // Missing parameters, or parameters of another type, make the cast yield null and select
    // fighter 0.
    const auto* p = dynamic_cast<const BuyFighterDialogParams*>(dialogParams);
    FighterIndex = p != nullptr ? p->FighterIndex : 0;
    const ConfigFighterRecord* r = screens::Fighter(FighterIndex);
    if (r == nullptr) return;
    const std::string idle = "idle_" + std::to_string(engine::Services::MenuRandom().Range(1, 4)) + "_1";
    screens::ShowFighterOn(FighterImage.Get(), FighterIndex, idle);
    SetNodeText(gameObject(), "FighterNameText", r->display_name);

    const bool coin = r->price_type == CurrencyType::ZENIE;
    // A diamond price of zero or less shows no icon.
    const bool diamond = r->price_type == CurrencyType::DIAMOND && r->unlock_price > 0;
    if (engine::GameObject* c = CoinImage.Get()) c->SetActive(coin);
    if (engine::GameObject* d = DiamondImage.Get()) d->SetActive(diamond);
    if (engine::GameObject* ads = AdsText.Get()) ads->SetActive(false);
    engine::Text* price = PriceText.Get();
    if (price == nullptr) return;
    // The sign is dropped for display: a stored -500 reads "500".
    price->SetText(std::to_string(std::abs(r->unlock_price)));
    price->SetFontSize(kPriceSize);
    price->color = hud::Hex(hud::kInk);
    // The number moves 20.5 to the right to make room for a currency icon and sits at 0 without
    // one.
    if (auto* rect = price->gameObject()->GetComponent<engine::RectTransform>())
        rect->SetAnchoredPosition({coin || diamond ? 20.5f : 0.0f, 0.0f});
    // Overrides the size, colour and text set above. Those are set on each Setup, so a dialog
    // shown again does not keep the video look of the previous fighter.
    if (r->price_type == CurrencyType::DIRECT_ADS) {
        price->color = engine::Color{0.0f, 0.0f, 0.0f, 1.0f};
        price->SetFontSize(25);
        price->SetText(RosterRules::VideoProgressText(FighterIndex));
        if (engine::GameObject* ads = AdsText.Get()) ads->SetActive(true);
    }
}

void BuyFighterDialog::OnOK() {
    MenuSounds::Play(MenuSoundIndex::CLICK);
    DialogManager::Hide(this);
}

void BuyFighterDialog::OnBuy() {
    MenuSounds::Play(MenuSoundIndex::CLICK);
    const RosterRules::UnlockResult result = RosterRules::Buy(FighterIndex, RosterRules::UnlockFrom::BuyDialog);
    if (result.unlocked) {
        DialogManager::Hide(this);
        CanvasManager::RefreshMenu();
        screens::ShowMessage(result.message);
        return;
    }
    // If the result is neither unlocked nor askVideo, nothing below runs and the dialog stays
    // open.
    if (result.askVideo) {
        const int fighter = FighterIndex;
        DialogManager::Hide(this);
        screens::AskOption(
            result.message, "Watch", "Back",
            [fighter] {
                (void)screens::PlayVideo([fighter](AdsVideoEndError end) {
                    const RosterRules::UnlockResult r =
                        RosterRules::VideoEnded(fighter, end, RosterRules::UnlockFrom::BuyDialog);
                    if (!r.message.empty()) screens::ShowMessage(r.message);
                    CanvasManager::RefreshMenu();
                });
            },
            nullptr, true);
    }
}

}  // namespace kestrix
