/*
 * Gives menu screens shared helpers to look up fighters, change screens, open dialogs and set up
 * portraits and focus, and registers the selection menus and dialogs by name. Navigate pushes a
 * menu by such a name, through the loading overlay when there is one and at once otherwise.
 * GoToPrize and ShowFighterOn build on the bounds-checked lookup in Fighter and treat its null
 * result as a normal case.
 */
#include "ui/screens/SelectionScreens.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/MenuNavigation.h"
#include "engine/ui/UISkeleton.h"
#include "data/ConfigDataManager.h"
#include "fighters/FighterPortrait.h"
#include "ui/menus/CanvasManager.h"
#include "ui/menus/DialogManager.h"
#include "ui/menus/LoadingOverlays.h"
#include "ui/menus/UILayout.h"
#include "ui/screens/BoosterDialog.h"
#include "ui/screens/BuyFighterDialog.h"
#include "ui/screens/CollectionMenu.h"
#include "ui/screens/MainMenu.h"
#include "ui/screens/PrepareFightMenu.h"
#include "ui/screens/SelectFighterMenu.h"
#include "ui/screens/SelectModeMenu.h"

namespace kestrix {

// The strings are the keys by which the screens are opened, so renaming one means changing its
// callers too, such as the mode menu's Navigate("SelectFighterMenu").
void RegisterSelectionScreens() {
    CanvasManager::RegisterMenuClass<MainMenu>("MainMenu");
    CanvasManager::RegisterMenuClass<SelectModeMenu>("SelectModeMenu");
    CanvasManager::RegisterMenuClass<SelectFighterMenu>("SelectFighterMenu");
    CanvasManager::RegisterMenuClass<PrepareFightMenu>("PrepareFightMenu");
    CanvasManager::RegisterMenuClass<CollectionMenu>("CollectionMenu");
    RegisterDialogClass<BoosterDialog>("BoosterDialog");
    RegisterDialogClass<BuyFighterDialog>("BuyFighterDialog");
}

namespace screens {

namespace {

// Searches depth first, parent before children, so with duplicate names the first in layout order
// wins. The pointer leads into the tree passed in and is good only while that tree lives.
const LayoutNode* FindLayoutNode(const LayoutNode& node, std::string_view name) {
    if (node.doc.name == name) return &node;
    for (const LayoutNode& child : node.children) {
        if (const LayoutNode* found = FindLayoutNode(child, name)) return found;
    }
    return nullptr;
}

}  // namespace

const ConfigFighterRecord* Fighter(int id) {
    const ConfigFighter* fighters = ConfigDataManager::configFighter();
    // The ID is the index into the records: with 40 records, 0 to 39 return a record and 40, the
    // count, returns null.
    if (fighters == nullptr || id < 0 || id >= static_cast<int>(fighters->records.size())) return nullptr;
    return &fighters->records[static_cast<size_t>(id)];
}

int FighterCount() {
    const ConfigFighter* fighters = ConfigDataManager::configFighter();
    return fighters != nullptr ? static_cast<int>(fighters->records.size()) : 0;
}

std::string AvatarPath(std::string_view image) { return "UI/MenuAvatar/" + std::string(image); }

void Navigate(std::string target, std::any params, bool popAllMenus) {
    // Target and params are moved into the closure because the overlay can run it after this call
    // has returned. The pop comes before the push, or the new menu would be removed with the rest.
    auto go = [target = std::move(target), params = std::move(params), popAllMenus] {
        if (popAllMenus) CanvasManager::PopAllLayer(eUILayer::Menu);
        CanvasManager::Push(target, params);
    };
    if (LoadUIView* overlay = LoadUIView::I()) {
        (void)overlay->StartLoadView(std::move(go));
    } else {
        go();
    }
}

void ShowMessage(const std::string& msg) {
    MessageDialogParams p;
    p.msg = msg;
    (void)DialogManager::Show(DialogIndex::MessageDialog, &p);
}

void AskOption(const std::string& msg, const std::string& option, const std::string& backLabel,
               std::function<void()> onOption, std::function<void()> onBack, bool isWatchAds) {
    MessageWithOptionDialogParams p;
    p.msg = msg;
    p.option = option;
    p.defaultOption = backLabel;
    p.OnOptionButton = std::move(onOption);
    p.OnBackButton = std::move(onBack);
    p.isWatchAds = isWatchAds;
    (void)DialogManager::Show(DialogIndex::MessageWithOptionDialog, &p);
}

bool PlayVideo(std::function<void(AdsVideoEndError)> ended) {
    AdsManager* ads = AdsManager::I();
    // ShowVideo() is tried only if a video is available, and its own refusal ends in the same
    // notice.
    if (ads->IsVideoAvaiable() && ads->ShowVideo(std::move(ended))) return true;
    ShowMessage(kAdsNotAvailable);
    return false;
}

void GoToPrize(int fighter) {
    const ConfigFighterRecord* r = Fighter(fighter);
    if (r == nullptr) return;
    // Other price types lead nowhere. The casino opens on top of the current menus, while the
    // tower clears the Menu layer first.
    if (r->price_type == CurrencyType::CASINO) Navigate("CasinoMenu");
    if (r->price_type == CurrencyType::TOWER) Navigate("TowerModeMainMenu", {}, true);
}

engine::GameObject* BuildTemplateNode(std::string_view layoutPath, std::string_view nodeName,
                                      engine::Transform* parent) {
    std::shared_ptr<const UILayout> layout = UILayoutLoader::Load(layoutPath);
    const LayoutNode* node = layout != nullptr ? FindLayoutNode(layout->root, nodeName) : nullptr;
    if (node == nullptr) return nullptr;
    UILayout part;
    part.path = layout->path;
    part.layer = layout->layer;
    // Works on a copy because the loaded layout is shared and const; the template itself stays
    // hidden for its other users.
    part.root = *node;
    part.root.doc.active = true;  // the template is authored hidden; its copies show
    return UILayoutLoader::Build(part, parent);
}

void MakeNavigable(engine::GameObject* root, engine::GameObject* first, std::function<void()> onBack, bool isDialog) {
    auto* selection = root->GetComponent<engine::DefaultSelection>();
    // An existing component is reused, so a repeated call replaces the first element instead of
    // adding a second component.
    if (selection == nullptr) selection = root->AddComponent<engine::DefaultSelection>();
    selection->first = first;
    // Back reaches the top dialog (its OnBack) before the menu under it: the canvas routes it.
    if (!onBack || isDialog) return;
    auto* back = root->GetComponent<MenuBackAction>();
    if (back == nullptr) back = root->AddComponent<MenuBackAction>();
    back->run = std::move(onBack);
}

engine::UISkeleton* PortraitView(engine::GameObject* root, std::string_view name) {
    engine::GameObject* node = FindNode(root, name);
    if (node == nullptr) {
        layout_detail::ReportMissing(root, name, "no such node");
        return nullptr;
    }
    auto* view = node->GetComponent<engine::UISkeleton>();
    if (view == nullptr) view = node->AddComponent<engine::UISkeleton>();
    return view;
}

// A null view is accepted, so the result of PortraitView() can be passed on unchecked. An ID
// without a record, such as FighterCount(), gets the "Stickman" look.
void ShowFighterOn(engine::UISkeleton* view, int id, std::string_view animation) {
    if (view == nullptr) return;
    if (const ConfigFighterRecord* r = Fighter(id)) {
        (void)ApplyFighterLookToUISkeleton(*view, *r, animation);
    } else {
        (void)ApplyFighterLookToUISkeleton(*view, 0, "Stickman", animation);
    }
}

}  // namespace screens

}  // namespace kestrix
