/*
 * Runs fighter selection as one or two steps over a single grid. Preload builds the cells once,
 * and Init resets them for a mode, or just redraws when the menu is returned to. A click on a cell
 * either moves the choice or leads to a way of unlocking the fighter. In versus and training,
 * OnChoosePlayer stores the player's fighter and turns the same grid over to the opponent, which
 * GoBack can undo; other modes go straight to OnFight. mIsPlayerSelect holds the current step, and
 * UpdateUI copies it to the cells and derives the visible buttons from it.
 */
#include "ui/screens/SelectFighterMenu.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Services.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISkeleton.h"
#include "data/ConfigDataManager.h"
#include "modes/GameDataManager.h"
#include "modes/GameManager.h"
#include "modes/TournamentManager.h"
#include "modes/TowerManager.h"
#include "save/DataManager.h"
#include "ui/menus/DialogManager.h"
#include "ui/menus/LayoutParts.h"
#include "ui/menus/LoadingOverlays.h"
#include "ui/menus/MenuSounds.h"
#include "ui/menus/UILayout.h"
#include "ui/screens/RosterRules.h"
#include "ui/screens/SelectCharacterElement.h"
#include "ui/screens/SelectionScreens.h"

namespace kestrix {

namespace {

constexpr const char* kLayout = "Prefabs/UI/SelectFighterMenu";
constexpr const char* kElementTemplate = "SelectCharacterElementPrefab";

void Show(engine::Button* b, bool on) {
    if (b != nullptr) b->gameObject()->SetActive(on);
}

}  // namespace

void SelectFighterMenu::Preload() {
    engine::GameObject* root = gameObject();
    BindButton(
        root, "BackButton", [this] { GoBack(); }, MenuSoundIndex::BACK);
    // No sound is bound for this button or the next two because their handlers play the click
    // themselves.
    BindButton(
        root, "FightButton", [this] { OnFight(); }, MenuSoundIndex::None);
    BindButton(
        root, "ChooseButton", [this] { OnChoose(); }, MenuSoundIndex::None);
    BindButton(
        root, "TrialButton", [this] { OnTrial(); }, MenuSoundIndex::None);
    ChooseButton = FindNode<engine::Button>(root, "ChooseButton");
    TrialButton = FindNode<engine::Button>(root, "TrialButton");
    FightButton = FindNode<engine::Button>(root, "FightButton");
    BackButton = FindNode<engine::Button>(root, "BackButton");
    PlayerImage = screens::PortraitView(root, "PlayerImage");
    NPCImage = screens::PortraitView(root, "NPCImage");
    if (engine::UISkeleton* npc = NPCImage.Get()) npc->flipX = true;
    CharacterContent = FindNode<engine::RectTransform>(root, "CharacterContent");
    grid_ = FindNode<LayoutGroup>(root, "CharacterContent");
    scroll_ = FindNode<engine::ScrollView>(root, "CharacterScroll");

    if (engine::RectTransform* content = CharacterContent.Get()) {
        const int count = screens::FighterCount();
        // The random element's ID equals the count, so it gets a null record, which Init of the
        // cell takes as random.
        for (int id : RosterRules::GridFighters()) {
            engine::GameObject* go = screens::BuildTemplateNode(kLayout, kElementTemplate, content->transform());
            if (go == nullptr) break;
            go->SetName(kElementTemplate + std::string("_") + std::to_string(id));
            auto* element = go->AddComponent<SelectCharacterElement>();
            element->Init(id < count ? screens::Fighter(id) : nullptr,
                          [this](SelectCharacterElement* e) { OnSelectFighterUI(e); });
            mCharacterUIList.push_back(element);
        }
        // Hidden once the cells are made, so that the template does not show up as an extra cell
        // in the grid.
        if (engine::GameObject* templ = FindNode(content->gameObject(), kElementTemplate)) templ->SetActive(false);
    }
    // GoBack plays no sound of its own. The back button gets one from its binding, so this path
    // has to play it here.
    screens::MakeNavigable(root, nullptr, [this] {
        MenuSounds::Play(MenuSoundIndex::BACK);
        GoBack();
    });
}

void SelectFighterMenu::Init(const std::any& initParams) {
    // Coming back from a menu above (no parameters): the visit goes on as it was left.
    if (const auto* mode = std::any_cast<GameMode>(&initParams)) {
        mCurrentMode = *mode;
    } else {
        UpdateUI();
        return;
    }
    // Trials are offered in versus only, so in training a locked fighter cannot be tried even
    // though that mode also has two steps.
    mCanTrial = mCurrentMode == GameMode::VERSUS && GameDataManager::I()->IsTrialAvailable();
    // A video watched on an earlier visit does not carry over to this one.
    GameManager::I()->HaveViewAdsTrial = false;
    for (auto& e : mCharacterUIList) {
        if (!e) continue;
        // Undoes the disabling that OnChoosePlayer may have left on the player's cell. SetChoosed
        // comes last in this loop because it redraws the cell from the flags set before it.
        e->SetInteractable(true);
        e->mIsPlayerSelect = true;
        e->SetCanTrail(mCanTrial);
        e->SetChoosed(false);
    }
    mIsPlayerSelect = true;
    // The mode picks the opponent where the player does not: the panel keeps its place, unknown.
    for (const char* node : {"NPCImage", "NPCNameText"}) {
        if (engine::GameObject* go = FindNode(gameObject(), node)) go->SetActive(NeedChooseEnemy());
    }
    if (engine::GameObject* unknown = FindNode(gameObject(), "NPCUnknown")) unknown->SetActive(!NeedChooseEnemy());
    const int first = RosterRules::FirstSelection(mCanTrial);
    // May be null when that fighter has no cell; the code below then simply marks and focuses
    // nothing.
    mCurrentFighterUI = ElementOf(first);
    if (SelectCharacterElement* e = mCurrentFighterUI.Get()) e->SetChoosed(true);
    ShowPreview(true, first);
    ShowPreview(false, 1);
    UpdateUI();
    // Focus is given after UpdateUI, which decides the cells that are shown and their order.
    if (SelectCharacterElement* e = mCurrentFighterUI.Get()) {
        if (auto* events = engine::EventSystem::Current()) events->SetSelected(e->gameObject());
    }
}

// Searches by fighter ID rather than by list position, since the grid leaves out some fighters and
// the two can differ. Callers must expect null.
SelectCharacterElement* SelectFighterMenu::ElementOf(int id) const {
    for (const auto& e : mCharacterUIList) {
        if (e && e->FighterIndex() == id) return e.Get();
    }
    return nullptr;
}

void SelectFighterMenu::ShowPreview(bool player, int id) {
    engine::UISkeleton* view = player ? PlayerImage.Get() : NPCImage.Get();
    screens::ShowFighterOn(view, id);
    const ConfigFighterRecord* r = screens::Fighter(id);
    // The random ID has no record, so a missing record is shown as RANDOM.
    SetNodeText(gameObject(), player ? "PlayerNameText" : "NPCNameText", r != nullptr ? r->display_name : "RANDOM");
}

void SelectFighterMenu::UpdateUI() {
    SelectCharacterElement* current = mCurrentFighterUI.Get();
    const bool need = NeedChooseEnemy();
    const bool trial = current != nullptr && current->CanTrial();
    // At most one of the three buttons shows. In versus, a trial-able fighter gives Trial, another
    // one gives Choose, and the opponent step gives Fight. In arcade no opponent is needed, so
    // Fight shows from the start.
    Show(TrialButton.Get(), need && trial && mIsPlayerSelect);
    Show(ChooseButton.Get(), need && !trial && mIsPlayerSelect);
    Show(FightButton.Get(), !need || !mIsPlayerSelect);
    if (engine::Button* fight = FightButton.Get()) {
        const bool tournament = mCurrentMode == GameMode::TOURNAMENT;
        SetNodeText(gameObject(), "FightButton", tournament ? "Join\nTournament" : "FIGHT");
        if (auto* rect = fight->gameObject()->GetComponent<engine::RectTransform>())
            rect->SetSizeDelta({rect->sizeDelta().x, tournament ? 80.0f : 60.0f});
        if (auto* label = fight->transform()->Find("Text")) {
            if (auto* t = label->gameObject()->GetComponent<engine::Text>()) t->SetFontSize(tournament ? 34 : 48);
        }
    }
    SetNodeText(gameObject(), "TitleText", mIsPlayerSelect ? "CHOOSE YOUR FIGHTER" : "CHOOSE YOUR OPPONENT");

    std::vector<int> ids;
    for (const auto& e : mCharacterUIList) {
        if (!e) continue;
        // Every cell is switched on again first, because the pass further down only hides; a cell
        // hidden by an earlier refresh would otherwise stay hidden. The step flag is copied before
        // the cell's own UpdateUI, which reads it for the trial look.
        e->gameObject()->SetActive(true);
        e->mIsPlayerSelect = mIsPlayerSelect;
        e->UpdateUI();
        ids.push_back(e->FighterIndex());
    }
    const std::vector<int> order = RosterRules::GridOrder(ids, mCanTrial, mCurrentMode);
    int sibling = 0;
    for (int id : order) {
        // The index moves on only when a cell was found, so the ordered cells take 0, 1, 2 and so
        // on without gaps.
        if (SelectCharacterElement* e = ElementOf(id)) e->transform()->SetSiblingIndex(sibling++);
    }
    // Left out of the order (the tower's locked prizes in the tower): hidden.
    for (const auto& e : mCharacterUIList) {
        if (e && std::find(order.begin(), order.end(), e->FighterIndex()) == order.end())
            e->gameObject()->SetActive(false);
    }
    // The scrolled content grows with its rows.
    if (LayoutGroup* grid = grid_.Get()) {
        // Done last, so that the layout is measured with the final order and visibility.
        grid->fitContent = true;
        grid->Relayout();
    }
}

void SelectFighterMenu::OnSelectFighterUI(SelectCharacterElement* element) {
    if (element == nullptr) return;
    // In the opponent step a trial-able fighter fails this test, so clicking it leads to the
    // unlock paths below instead of being chosen.
    if (element->CanChoose()) {
        Choose(element);
        ShowPreview(mIsPlayerSelect, element->FighterIndex());
        UpdateUI();
        return;
    }
    const int id = element->FighterIndex();
    std::string option;
    // A non-empty message means the fighter is a prize that is not sold, so the player is pointed
    // to where it is won. Other locked fighters get the buy dialog.
    const std::string prize = RosterRules::PrizeOnlyMessage(id, &option);
    const ConfigFighterRecord* r = screens::Fighter(id);
    if (!prize.empty() && r != nullptr) {
        const bool casino = r->price_type == CurrencyType::CASINO;
        // The lambda keeps the ID by value, so the answer does not depend on the cell.
        screens::AskOption(prize, option, casino ? "OK" : "", [id] { screens::GoToPrize(id); });
        return;
    }
    BuyFighterDialogParams p;
    p.FighterIndex = id;
    (void)DialogManager::Show(DialogIndex::BuyFighterDialog, &p);
}

// The old cell is cleared before the new one is marked, so choosing the same cell again leaves it
// marked. With null nothing stays chosen, and OnChoosePlayer and OnFight then return without
// acting.
void SelectFighterMenu::Choose(SelectCharacterElement* element) {
    if (SelectCharacterElement* previous = mCurrentFighterUI.Get()) previous->SetChoosed(false);
    mCurrentFighterUI = element;
    if (element != nullptr) element->SetChoosed(true);
}

void SelectFighterMenu::OnChoose() {
    MenuSounds::Play(MenuSoundIndex::CLICK);
    if (!NeedChooseEnemy()) {
        OnFight();
        return;
    }
    OnChoosePlayer();
}

void SelectFighterMenu::OnChoosePlayer() {
    SelectCharacterElement* current = mCurrentFighterUI.Get();
    if (current == nullptr) return;
    GameManager* game = GameManager::I();
    game->player = current->FighterIndex();
    // Switched before UpdateUI, which takes the title, the buttons and the trial look of the cells
    // from it.
    mIsPlayerSelect = false;
    if (NeedChooseEnemy()) {
        // The player's own cell is disabled so the same fighter cannot be clicked as the opponent.
        // The random element stays enabled and can serve both sides.
        if (!current->IsRandom()) current->SetInteractable(false);
        // With player 1 the preselected opponent is 2; with player 0 or 5 it is 1. The
        // preselection thus never lands on the cell just disabled.
        const int opponent = RosterRules::OpponentPreselect(game->player);
        Choose(ElementOf(opponent));
        ShowPreview(false, opponent);
    }
    UpdateUI();
    if (SelectCharacterElement* e = mCurrentFighterUI.Get()) {
        if (auto* events = engine::EventSystem::Current()) events->SetSelected(e->gameObject());
    }
}

void SelectFighterMenu::OnTrial() {
    MenuSounds::Play(MenuSoundIndex::CLICK);
    // Once set, the flag lasts until Init is called with a mode, so going back and trying another
    // fighter in the same visit asks for no second video.
    if (GameManager::I()->HaveViewAdsTrial) {
        OnChoosePlayer();
        return;
    }
    screens::AskOption(
        "Watch ads video to try fighter!!\nYou can try fighter once per day!", "Watch", "Back",
        [this] {
            (void)screens::PlayVideo([this](AdsVideoEndError /*end*/) {
                // Whatever the outcome: the trial is taken when the fight starts.
                GameManager::I()->HaveViewAdsTrial = true;
                OnChoosePlayer();
            });
        },
        nullptr, true);
}

void SelectFighterMenu::GoBack() {
    // From the player's step this leaves the menu, behind the loading overlay when there is one.
    // From the opponent step it only returns to the player's step.
    if (mIsPlayerSelect) {
        if (SelectCharacterElement* e = mCurrentFighterUI.Get()) e->SetChoosed(false);
        if (LoadUIView* overlay = LoadUIView::I()) {
            (void)overlay->StartLoadView([this] { (void)Pop(); });
        } else {
            (void)Pop();
        }
        return;
    }
    mIsPlayerSelect = true;
    GameManager* game = GameManager::I();
    // The stored player index finds the cell again, since by now mCurrentFighterUI points to the
    // opponent.
    SelectCharacterElement* mine = ElementOf(game->player);
    Choose(mine);
    // Has to come before UpdateUI, or the cell would still be drawn grey.
    if (mine != nullptr) mine->SetInteractable(true);
    ShowPreview(true, game->player);
    UpdateUI();
    if (mine != nullptr) {
        if (auto* events = engine::EventSystem::Current()) events->SetSelected(mine->gameObject());
    }
}

void SelectFighterMenu::OnFight() {
    MenuSounds::Play(MenuSoundIndex::CLICK);
    SelectCharacterElement* current = mCurrentFighterUI.Get();
    if (current == nullptr) return;
    // With an opponent step the chosen cell is the opponent, as OnChoosePlayer has already stored
    // the player. In the other modes the chosen cell is the player's fighter, and it is stored
    // only here.
    GameManager* game = GameManager::I();
    (NeedChooseEnemy() ? game->npc : game->player) = current->FighterIndex();
    switch (mCurrentMode) {
        case GameMode::TOWER:
            // The tower prepares its fight after the player is stored and before play begins.
            TowerManager::I()->StartFightTower();
            game->OnPlay();
            break;
        case GameMode::TOURNAMENT: {
            // A tournament is joined under a fighter's name, which the random element lacks, so
            // one of the unlocked fighters is drawn now. With none unlocked the index stays
            // random, no record is found and the menu stays open.
            if (current->IsRandom()) {
                const std::vector<int32_t> unlocked = game->GetUnlockedFighter();
                if (!unlocked.empty())
                    game->player = unlocked[static_cast<size_t>(
                        engine::Services::MenuRandom().Range(0, static_cast<int>(unlocked.size())))];
            }
            const ConfigFighterRecord* r = screens::Fighter(game->player);
            // A refused join also stays on this menu, with the choice as it was.
            if (r == nullptr || !TournamentManager::I()->JoinTournament(r->name)) return;
            screens::Navigate("TournamentMainMenu");
            break;
        }
        case GameMode::ARCADE:
        case GameMode::VERSUS:
        // These modes do not start the match here; the booster dialog comes first.
        case GameMode::SURVIVAL: (void)DialogManager::Show(DialogIndex::BoosterDialog); break;
        // Training skips the booster dialog, in line with ApplyBoosters, which takes nothing in
        // that mode.
        case GameMode::TRANING: game->OnPlay(); break;
    }
}

}  // namespace kestrix
