#include "ui/screens/ComingSoon.h"

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "battle/BattleContext.h"
#include "data/ConfigDataManager.h"
#include "modes/GameManager.h"
#include "modes/MatchRewards.h"
#include "modes/TournamentManager.h"
#include "save/DataManager.h"
#include "ui/MenuId.h"
#include "ui/menus/CanvasManager.h"
#include "ui/menus/DialogManager.h"
#include "ui/menus/LoadingOverlays.h"
#include "ui/menus/MenuSounds.h"
#include "ui/menus/UILayout.h"

namespace kestrix {

namespace {

constexpr MenuId kPlaceholders[] = {MenuId::CasinoMenu,           MenuId::SettingMenu,       MenuId::TournamentMainMenu,
                                    MenuId::TournamentRewardMenu, MenuId::TowerModeMainMenu, MenuId::TowerRewardMenu};

bool Is(const std::string& identifier, MenuId id) { return identifier == MenuIdName(id); }

// The tower screen is opened with {won} (a list of one boxed flag); a bare flag is read too.
bool ReadWon(const std::any& params, bool fallback) {
    if (const auto* list = std::any_cast<std::vector<std::any>>(&params); list != nullptr && !list->empty()) {
        if (const bool* won = std::any_cast<bool>(&list->front())) return *won;
    }
    if (const bool* won = std::any_cast<bool>(&params)) return *won;
    return fallback;
}

// The fighter a new bracket is joined with: the last one played when it is still unlocked.
std::string BracketFighterName() {
    const ConfigFighter* fighters = ConfigDataManager::configFighter();
    if (fighters == nullptr || fighters->records.empty()) return {};
    DataManager* data = DataManager::I();
    const int last = data->saveData.lastHeroChoose();
    if (last >= 0 && last < static_cast<int>(fighters->records.size()) &&
        data->IsUnlockCharacter(fighters->records[static_cast<size_t>(last)].name))
        return fighters->records[static_cast<size_t>(last)].name;
    for (const auto& record : fighters->records) {
        if (data->IsUnlockCharacter(record.name)) return record.name;
    }
    return {};
}

}  // namespace

void RegisterComingSoonScreens() {
    for (MenuId id : kPlaceholders) CanvasManager::RegisterMenuClass<ComingSoonMenu>(MenuIdName(id));
}

void ComingSoonMenu::Preload() {
    // The lucky spin's, the tournament's and the tower's back buttons sound as going back; the settings'
    // as a choice made; the result screens' as any other button.
    BindButton(
        gameObject(), "BackButton",
        [this] {
            MenuSoundIndex sound = MenuSoundIndex::CLICK;
            if (Is(UIIdentifier, MenuId::CasinoMenu) || Is(UIIdentifier, MenuId::TournamentMainMenu) ||
                Is(UIIdentifier, MenuId::TowerModeMainMenu))
                sound = MenuSoundIndex::BACK;
            if (Is(UIIdentifier, MenuId::SettingMenu)) sound = MenuSoundIndex::CHOOSE;
            MenuSounds::Play(sound);
            OnBackButton();
        },
        MenuSoundIndex::None);
    // Only the tournament's screen has one; the others have nothing to report missing.
    if (engine::GameObject* fight = FindNode(gameObject(), "FightButton"); fight != nullptr)
        BindButton(gameObject(), "FightButton", [this] { OnFightButton(); });
}

void ComingSoonMenu::Init(const std::any& initParams) {
    if (Is(UIIdentifier, MenuId::TowerRewardMenu) && initParams.has_value()) {
        const BattleContext* ctx = BattleContext::Find();
        towerWon_ = ReadWon(initParams, ctx != nullptr && ctx->result.playerWon);
    }
}

bool ComingSoonMenu::IsResultScreen() const {
    return Is(UIIdentifier, MenuId::TournamentRewardMenu) || Is(UIIdentifier, MenuId::TowerRewardMenu);
}

void ComingSoonMenu::Settle() {
    // Each of these pays or records once per match, however often it is asked.
    if (Is(UIIdentifier, MenuId::TournamentRewardMenu)) {
        MatchRewards::LeaveTournamentMatch();
        return;
    }
    if (towerWon_) {
        (void)MatchRewards::ClaimTower();
        GameManager::I()->ClearToTowerMenu();
    } else {
        MatchRewards::LeaveResult();
    }
}

void ComingSoonMenu::OnBackButton() {
    if (IsResultScreen()) {
        Settle();
        LeaveBattleForMenus();
        return;
    }
    auto back = [this] {
        const auto& open = CanvasManager::I()->OpenedUIStack[static_cast<size_t>(eUILayer::Menu)];
        if (open.size() > 1) {
            (void)Pop();
            return;
        }
        // Opened as the first menu after a scene load: the main menu is the way back.
        CanvasManager::PopAllLayer(eUILayer::Menu);
        (void)CanvasManager::Push(MenuId::MainMenu);
    };
    LoadUIView* view = LoadUIView::I();
    if (view == nullptr) {
        back();
    } else {
        (void)view->StartLoadView(back);  // refused while an earlier press is still on its way
    }
}

void ComingSoonMenu::OnFightButton() {
    if (GlobalGUI* gui = GlobalGUI::Peek(); gui != nullptr && gui->loadBattle && gui->loadBattle->shown()) return;
    TournamentManager* tournament = TournamentManager::I();
    GameManager* game = GameManager::I();
    if (tournament->CanClaimReward()) {
        MessageDialogParams params;
        params.msg = MatchRewards::ClaimTournament().message;
        if (!params.msg.empty()) (void)DialogManager::Show(DialogIndex::MessageDialog, &params);
        return;
    }
    if (tournament->IsOnTournament() && !tournament->IsPlayerAlive()) MatchRewards::QuitTournament();
    if (!tournament->IsOnTournament() && !tournament->JoinTournament(BracketFighterName())) return;
    const int fighter = tournament->GetPlayerFighterIndex();
    if (fighter < 0) return;
    game->gameMode = GameMode::TOURNAMENT;
    game->gameDifficult = tournament->CurrentDifficult();
    game->player = fighter;
    game->OnPlay();
}

}  // namespace kestrix
