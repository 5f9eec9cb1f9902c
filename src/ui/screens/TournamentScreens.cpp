/*
 * Shows the tournament bracket, with its fight, claim or quit button, and the result menu after a
 * tournament match. TournamentMainMenu finds its slots in Preload and then redraws them from
 * TournamentManager, with one TournamentFighterUI per slot drawing a fighter as present, unknown
 * or beaten. UpdateUI derives action_ from the tournament's state and OnFightButton carries out
 * that stored choice, so UpdateUI has to run after a state change. TournamentRewardMenu offers the
 * reborn choices after a loss and otherwise leads out of the battle.
 */
#include "ui/screens/TournamentScreens.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"
#include "battle/InGameManager.h"
#include "data/ConfigDataManager.h"
#include "modes/GameManager.h"
#include "modes/MatchRewards.h"
#include "modes/TournamentManager.h"
#include "save/DataManager.h"
#include "services/AdsManager.h"
#include "services/TrackingManager.h"
#include "ui/DeferredImage.h"
#include "ui/HudStyle.h"
#include "ui/InGameGUI.h"
#include "ui/menus/CanvasManager.h"
#include "ui/menus/DialogManager.h"
#include "ui/menus/LoadingOverlays.h"
#include "ui/menus/UILayout.h"
#include "ui/screens/SelectionScreens.h"

namespace kestrix {

namespace {

constexpr const char* kQuestionMark = "UI/Icons/unknown_opponent";

// Searches by exact name and returns the first match, or null when there is no config or no such
// fighter. The pointer leads into the config's records.
const ConfigFighterRecord* RecordNamed(const std::string& name) {
    const ConfigFighter* fighters = ConfigDataManager::configFighter();
    if (fighters == nullptr) return nullptr;
    for (const auto& r : fighters->records) {
        if (r.name == name) return &r;
    }
    return nullptr;
}

void SetShown(engine::GameObject* go, bool on) {
    if (go != nullptr) go->SetActive(on);
}

void SetShown(engine::Button* button, bool on) {
    if (button != nullptr) button->gameObject()->SetActive(on);
}

}  // namespace

namespace result_screens {}  // namespace result_screens

// ---------------------------------------------------------------------------------------------
// Bracket slot

void TournamentFighterUI::Awake() {
    // A slot's parts are named after it ("Round0Slot3FighterIcon"): names are unique in a layout.
    const std::string base(gameObject()->name());
    if (engine::GameObject* icon = FindNode(gameObject(), base + "FighterIcon")) {
        auto* image = icon->GetComponent<DeferredImage>();
        if (image == nullptr) image = icon->AddComponent<DeferredImage>();
        image->preserveAspect = true;
        FighterIcon = image;
    }
    LoseImage = FindNode(gameObject(), base + "LoseImage");
    playerBackground_ = FindNode(gameObject(), base + "PlayerBackground");
}

// Resets what SetLose() and SetEmpty() change, so a slot can go from beaten or unknown back to
// normal. A special tint therefore has to be applied after this call.
void TournamentFighterUI::Show(const std::string& path, bool player) {
    player_ = player;
    lost_ = false;
    if (DeferredImage* icon = FighterIcon.Get()) {
        icon->SetPath(path);
        icon->greyscale = false;
        icon->color = engine::Color::White();
    }
    SetShown(playerBackground_.Get(), player);
    SetShown(LoseImage.Get(), false);
}

void TournamentFighterUI::SetFighter(const std::string& fighterName) {
    name_ = fighterName;
    const ConfigFighterRecord* record = RecordNamed(fighterName);
    Show(record != nullptr ? screens::AvatarPath(record->image) : kQuestionMark,
         fighterName == TournamentManager::I()->GetPlayerFighterName());
}

void TournamentFighterUI::SetEmpty() {
    name_.clear();
    Show(kQuestionMark, false);
    // Comes after Show(), which has just set opaque white; the alpha of 0.45 makes the unknown
    // slot look faint.
    if (DeferredImage* icon = FighterIcon.Get()) icon->color = engine::Color{1.0f, 1.0f, 1.0f, 0.45f};
}

// Call it after SetFighter(), because Show() clears the lost look again. The icon goes grey and
// the 0.55 tint darkens it as well.
void TournamentFighterUI::SetLose() {
    lost_ = true;
    if (DeferredImage* icon = FighterIcon.Get()) {
        icon->greyscale = true;
        icon->color = engine::Color{0.55f, 0.55f, 0.55f, 1.0f};
    }
    SetShown(LoseImage.Get(), true);
}

// ---------------------------------------------------------------------------------------------
// Bracket menu

void TournamentMainMenu::Preload() {
    engine::GameObject* root = gameObject();
    FighterReward = FindNode(root, "FighterReward");
    DiamondRewardText = FindNode(root, "DiamondRewardText");
    CoinRewardText = FindNode(root, "CoinRewardText");
    BackButton = FindNode<engine::Button>(root, "BackButton");
    FightButton = FindNode<engine::Button>(root, "FightButton");
    for (int r = 0; r < 5; ++r) {
        // Each round has half the slots of the one before: a sNumFighter of 16 gives 16, 8, 4, 2
        // and 1. Round 4 is the champion's.
        const int n = TournamentManager::sNumFighter >> r;
        // Emptied first so that a repeated Preload() doesn't append a second set of slots and
        // shift the indexes that SlotOf() counts from the end.
        FighterRound[static_cast<size_t>(r)].clear();
        for (int s = 0; s < n; ++s) {
            engine::GameObject* slot = FindNode(root, "Round" + std::to_string(r) + "Slot" + std::to_string(s));
            TournamentFighterUI* ui = nullptr;
            if (slot != nullptr) {
                ui = slot->GetComponent<TournamentFighterUI>();
                if (ui == nullptr) ui = slot->AddComponent<TournamentFighterUI>();
            } else {
                layout_detail::ReportMissing(root, "Round" + std::to_string(r) + "Slot" + std::to_string(s),
                                             "no such node");
            }
            // A missing slot is stored as null instead of being skipped; SlotOf() works from the
            // list's size, so a gap would move other fighters to the wrong slots.
            FighterRound[static_cast<size_t>(r)].emplace_back(ui);
        }
    }
    if (engine::GameObject* avatar = FindNode(root, "FighterRewardAvatar")) {
        auto* image = avatar->AddComponent<DeferredImage>();
        image->preserveAspect = true;
        const ConfigFighterRecord* prize = RecordNamed(TournamentManager::sFighterRewardName);
        image->SetPath(screens::AvatarPath(prize != nullptr ? prize->image : "black"));
    }
    BindButton(root, "FightButton", [this] { OnFightButton(); });
    BindButton(
        root, "BackButton", [this] { OnBackButton(); }, MenuSoundIndex::BACK);
    // Back with the button hidden (champion, or out) still leaves, keeping the bracket for later.
    screens::MakeNavigable(root, FightButton ? FightButton->gameObject() : nullptr, [this] { OnBackButton(); });
}

void TournamentMainMenu::Init(const std::any& /*initParams*/) {
    // Cleared on each opening; a leaving_ left over from before would make the menu ignore its
    // buttons.
    leaving_ = false;
    claimed_ = false;
    UpdateUI();
    MatchRewards::OpenBracketMenu();
    GameManager* game = GameManager::I();
    if (game->ratingPromptDue) {
        // Cleared before the dialog opens, so one request leads to one prompt.
        game->ratingPromptDue = false;
        (void)DialogManager::Show(DialogIndex::RatingDialog);
    }
}

// Fighters fill a round from its last slot backwards: with 8 slots, fighter 0 gets slot 7 and
// fighter 7 gets slot 0. An i of 8 gives -1 and an i of -1 gives 8, and both return null, as do
// rounds outside 0 to 4 and slots that weren't found.
TournamentFighterUI* TournamentMainMenu::SlotOf(int round, int i) const {
    if (round < 0 || round > 4) return nullptr;
    const auto& slots = FighterRound[static_cast<size_t>(round)];
    const int slot = static_cast<int>(slots.size()) - 1 - i;
    if (slot < 0 || slot >= static_cast<int>(slots.size())) return nullptr;
    return slots[static_cast<size_t>(slot)].Get();
}

void TournamentMainMenu::UpdateUI() {
    ShowReward();
    ShowBracket();
    TournamentManager* tournament = TournamentManager::I();
    // Alive with rounds left means Fight, alive with the round counter at kNumRound means Claim,
    // and being out or without a tournament means Quit. If kNumRound is 4, round 3 is still a
    // fight and round 4 a claim.
    const bool alive = tournament->IsOnTournament() && tournament->IsPlayerAlive();
    const bool canFight = alive && tournament->GetRound() < TournamentManager::kNumRound;
    action_ = canFight ? Action::Fight : (alive ? Action::Claim : Action::Quit);
    SetNodeText(gameObject(), "FightButton",
                action_ == Action::Fight ? "FIGHT" : (action_ == Action::Claim ? "CLAIM REWARD" : "QUIT"));
    SetShown(BackButton.Get(), canFight);
    static constexpr const char* kNames[] = {"EASY", "MEDIUM", "HARD", "HELL"};
    // A running tournament has its own difficulty, which can differ from the one in GameManager. A
    // value outside the four names gives an empty label instead of reading past the array.
    const int d = static_cast<int>(tournament->IsOnTournament() ? tournament->CurrentDifficult()
                                                                : GameManager::I()->gameDifficult);
    SetNodeText(gameObject(), "DifficultText", d >= 0 && d < 4 ? kNames[d] : "");
}

// At most one kind of reward is shown. HELL shows the prize fighter until it's unlocked and
// diamonds after that; HARD shows diamonds, and EASY and MEDIUM show coins.
void TournamentMainMenu::ShowReward() {
    const GameDifficult d = GameManager::I()->gameDifficult;
    engine::GameObject* root = gameObject();
    const bool prize =
        d == GameDifficult::HELL && !DataManager::I()->IsUnlockCharacter(TournamentManager::sFighterRewardName);
    SetShown(FighterReward.Get(), prize);
    const bool diamond = !prize && d > GameDifficult::MEDIUM;
    const bool coin = !prize && d < GameDifficult::HARD;
    SetShown(DiamondRewardText.Get(), diamond);
    SetShown(FindNode(root, "DiamondRewardIcon"), diamond);
    SetShown(CoinRewardText.Get(), coin);
    SetShown(FindNode(root, "CoinRewardIcon"), coin);
    const std::string text = "Champion Reward:     x" + std::to_string(TournamentManager::I()->GetDiamondReward(d));
    SetNodeText(root, "DiamondRewardText", text);
    SetNodeText(root, "CoinRewardText", text);
}

void TournamentMainMenu::ShowBracket() {
    TournamentManager* tournament = TournamentManager::I();
    for (int r = 0; r < TournamentManager::kNumRound; ++r) {
        const auto list = tournament->GetFighterListAtRound(r);
        const auto next = tournament->GetFighterListAtRound(r + 1);
        const int n = TournamentManager::sNumFighter >> r;
        for (int i = 0; i < n; ++i) {
            TournamentFighterUI* slot = SlotOf(r, i);
            if (slot == nullptr) continue;
            // Slots past the end of a short or absent list are drawn as unknown, so nothing from
            // an earlier redraw stays in them.
            if (!list || i >= static_cast<int>(list->size())) {
                slot->SetEmpty();
                continue;
            }
            const std::string& name = (*list)[static_cast<size_t>(i)];
            slot->SetFighter(name);
            // Whoever advanced is in the next round's list: with A and B in this round and only A
            // in the next, B is marked as beaten. Without a next list nobody is marked.
            if (next && std::find(next->begin(), next->end(), name) == next->end()) slot->SetLose();
        }
    }
    // The loop stops before round kNumRound, whose list holds the champion, so that slot is filled
    // separately.
    if (TournamentFighterUI* champion = SlotOf(4, 0)) {
        const auto last = tournament->GetFighterListAtRound(TournamentManager::kNumRound);
        if (last && !last->empty()) {
            champion->SetFighter(last->front());
        } else {
            champion->SetEmpty();
        }
    }
}

void TournamentMainMenu::OnFightButton() {
    // After a claim the button waits for the message's OK, which leaves.
    if (leaving_ || claimed_) return;
    TournamentManager* tournament = TournamentManager::I();
    GameManager* game = GameManager::I();
    switch (action_) {
        case Action::Fight: {
            // While the battle overlay shows, a match is already loading and the press is dropped.
            if (GlobalGUI* gui = GlobalGUI::Peek(); gui != nullptr && gui->loadBattle && gui->loadBattle->shown())
                return;
            const int fighter = tournament->GetPlayerFighterIndex();
            if (fighter < 0) return;
            // OnPlay() comes last, once mode, difficulty and player are set, so the match starts
            // with the tournament's values. The checks above return before GameManager is changed.
            game->gameMode = GameMode::TOURNAMENT;
            game->gameDifficult = tournament->CurrentDifficult();
            game->player = fighter;
            game->OnPlay();
            return;
        }
        case Action::Claim: {
            // Paid and ended in one step: the refreshed menu offers no second claim.
            const TournamentClaim claim = MatchRewards::ClaimTournament();
            // Redrawn before the None check, so action_ is up to date even when there was nothing
            // to claim. claimed_ stays false in that case and the button keeps working.
            UpdateUI();
            if (claim.kind == TournamentClaim::Kind::None) return;
            claimed_ = true;
            MessageDialogParams p;
            p.msg = claim.message;
            // The menu may be gone by the time OK is pressed; the Ref then gives null and the
            // callback does nothing.
            engine::Ref<TournamentMainMenu> self(this);
            p.OnButtonOK = [self] {
                if (TournamentMainMenu* menu = self.Get()) menu->BackToModeMenu();
            };
            (void)DialogManager::Show(DialogIndex::MessageDialog, &p);
            return;
        }
        case Action::Quit:
            MatchRewards::QuitTournament();
            BackToModeMenu();
            return;
    }
}

void TournamentMainMenu::OnBackButton() { BackToModeMenu(); }

void TournamentMainMenu::BackToModeMenu() {
    if (leaving_) return;
    LoadUIView* view = LoadUIView::I();
    // Refused while another navigation is on its way: the next press tries again.
    if (view != nullptr && view->state() != LoadUIView::State::Hidden) return;
    // Set only once the overlay is free; setting it before that check would block later presses
    // although no navigation had started.
    leaving_ = true;
    screens::Navigate("SelectModeMenu", {}, true);
}

// ---------------------------------------------------------------------------------------------
// Result after a lost match

void TournamentRewardMenu::Preload() {
    engine::GameObject* root = gameObject();
    RoundText = FindNode<engine::Text>(root, "RoundText");
    TitleText = FindNode<engine::Text>(root, "TitleText");
    MainMenuButton = FindNode<engine::Button>(root, "MainMenuButton");
    RebornAdsButton = FindNode<engine::Button>(root, "RebornAdsButton");
    RebornDiamondButton = FindNode<engine::Button>(root, "RebornDiamondButton");
    BindButton(root, "MainMenuButton", [this] { OnMainMenu(); });
    BindButton(root, "RebornAdsButton", [this] { OnRebornVideo(); });
    BindButton(root, "RebornDiamondButton", [this] { OnRebornDiamond(); });
    screens::MakeNavigable(root, MainMenuButton ? MainMenuButton->gameObject() : nullptr, [this] { OnMainMenu(); });
}

void TournamentRewardMenu::OnEnable() {
    if (listening_) return;
    listening_ = true;
    engine::Ref<TournamentRewardMenu> self(this);
    adsToken_ = AdsManager::I()->RegisterAdsAvailableCallback([self](bool available) {
        if (TournamentRewardMenu* menu = self.Get()) menu->RefreshVideoButton(available);
    });
}

void TournamentRewardMenu::OnDisable() {
    if (!listening_) return;
    listening_ = false;
    // Peek() can return null, and then there is no manager to unregister from.
    if (AdsManager* ads = AdsManager::Peek()) ads->UnRegisterAdsAvailableCallback(adsToken_);
}

void TournamentRewardMenu::Init(const std::any& /*initParams*/) {
    BeginOpening();
    GameManager* game = GameManager::I();
    if (InGameGUI* gui = InGameGUI::Peek()) gui->HideAll();
    UpdateUI();
    // GetRound() counts from 0, so round 0 reads "Tournament Round 1".
    if (engine::Text* t = RoundText.Get())
        t->SetText("Tournament Round " + std::to_string(TournamentManager::I()->GetRound() + 1));
    if (engine::Text* t = TitleText.Get()) t->SetText(game->isWin ? "YOU WIN" : "YOU LOSE");
    // The reborn buttons appear only after a loss and while MatchRewards allows it; an unavailable
    // video greys its button but doesn't hide it.
    const bool reborn = !game->isWin && MatchRewards::CanReborn();
    SetShown(RebornDiamondButton.Get(), reborn);
    SetShown(RebornAdsButton.Get(), reborn);
    RefreshVideoButton(AdsManager::I()->IsVideoAvaiable());
    engine::Button* first = reborn ? RebornDiamondButton.Get() : MainMenuButton.Get();
    if (first != nullptr) engine::EventSystem::Current()->SetSelected(first->gameObject());
}

void TournamentRewardMenu::UpdateUI() {
    const DataManager* data = DataManager::I();
    SetNodeText(gameObject(), "ZenieText", std::to_string(data->vire()));
    SetNodeText(gameObject(), "DiamondText", std::to_string(data->diamond()));
}

void TournamentRewardMenu::RefreshVideoButton(bool available) {
    videoGreyed_ = !available;
    result_screens::GreyVideoButton(RebornAdsButton.Get(), available);
}

// Presses while already leaving are ignored. MatchRewards is told about the exit before
// LeaveBattle() runs, and the interstitial is requested last.
void TournamentRewardMenu::OnMainMenu() {
    if (leaving_) return;
    SpendOpening();
    MatchRewards::LeaveTournamentMatch();
    LeaveBattle();
    result_screens::Interstitial("Lose_Tour");
}

void RegisterTournamentScreens() {
    // kIdentifier has to equal "TournamentMainMenu", the literal name the mode menu navigates to.
    CanvasManager::RegisterMenuClass<TournamentMainMenu>(TournamentMainMenu::kIdentifier);
    CanvasManager::RegisterMenuClass<TournamentRewardMenu>("TournamentRewardMenu");
}

}  // namespace kestrix
