/*
 * Fills a scrolling list with one row per fighter id and keeps the row states and currency totals
 * current. Preload does the structural work once: it looks up nodes, clones rows from the layout's
 * template, wires the way back and picks the starting focus. Init and UpdateUI then only write
 * values into what Preload stored, so Preload has to come first. Node references are checked at
 * each use, so a layout lacking one of the texts just leaves it unset.
 */
#include "ui/screens/CollectionMenu.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "save/DataManager.h"
#include "ui/menus/LayoutParts.h"
#include "ui/menus/LoadingOverlays.h"
#include "ui/menus/MenuSounds.h"
#include "ui/menus/UILayout.h"
#include "ui/screens/FighterCollectionElement.h"
#include "ui/screens/RosterRules.h"
#include "ui/screens/SelectionScreens.h"

namespace kestrix {

namespace {

constexpr const char* kLayout = "Prefabs/UI/CollectionMenu";
constexpr const char* kElementTemplate = "FighterCollectionElementPrefab";

}  // namespace

void CollectionMenu::Preload() {
    engine::GameObject* root = gameObject();
    TitleText = FindNode<engine::Text>(root, "TitleText");
    ZenieText = FindNode<engine::Text>(root, "ZenieText");
    DiamondText = FindNode<engine::Text>(root, "DiamondText");
    FighterContent = FindNode<engine::RectTransform>(root, "FighterContent");
    if (engine::RectTransform* content = FighterContent.Get()) {
        for (int id : RosterRules::CollectionOrder()) {
            engine::GameObject* go = screens::BuildTemplateNode(kLayout, kElementTemplate, content->transform());
            if (go == nullptr) break;
            // The id suffix, as in "FighterCollectionElementPrefab_7", keeps rows distinct from
            // the template, which is looked up by its bare name after the loop.
            go->SetName(kElementTemplate + std::string("_") + std::to_string(id));
            auto* element = go->AddComponent<FighterCollectionElement>();
            element->Init(id);
            mFighterUIs.push_back(element);
        }
        if (engine::GameObject* templ = FindNode(content->gameObject(), kElementTemplate)) templ->SetActive(false);
        // The scrolled content grows with its rows.
        if (auto* grid = content->gameObject()->GetComponent<LayoutGroup>()) {
            grid->fitContent = true;
            grid->Relayout();
        }
    }
    BindButton(
        root, "BackButton", [this] { GoBack(); }, MenuSoundIndex::BACK);
    // Focus starts on the first fighter still locked. Each row's Init has already run its
    // UpdateUI, which hides the unlock button of an unlocked fighter, so the active state can be
    // relied on here. With every fighter unlocked the focus falls to BackButton.
    engine::GameObject* first = nullptr;
    for (const auto& e : mFighterUIs) {
        if (e && e->UnlockButton && e->UnlockButton->gameObject()->activeSelf()) {
            first = e->UnlockButton->gameObject();
            break;
        }
    }
    // This callback calls GoBack directly, not through the button binding, so it plays the BACK
    // sound itself.
    screens::MakeNavigable(root, first != nullptr ? first : FindNode(root, "BackButton"), [this] {
        MenuSounds::Play(MenuSoundIndex::BACK);
        GoBack();
    });
}

void CollectionMenu::Init(const std::any& /*initParams*/) { UpdateUI(); }

void CollectionMenu::UpdateUI() {
    DataManager* data = DataManager::I();
    if (engine::Text* t = ZenieText.Get()) t->SetText(std::to_string(data->vire()));
    if (engine::Text* t = DiamondText.Get()) t->SetText(std::to_string(data->diamond()));
    if (engine::Text* t = TitleText.Get()) t->SetText(RosterRules::CollectionTitle());
    for (const auto& e : mFighterUIs) {
        if (e) e->UpdateUI();
    }
}

void CollectionMenu::GoBack() {
    if (LoadUIView* overlay = LoadUIView::I()) {
        (void)overlay->StartLoadView([this] { (void)Pop(); });
    } else {
        (void)Pop();
    }
}

}  // namespace kestrix
