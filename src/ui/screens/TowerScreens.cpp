/*
 * Carries the player through tower mode, from picking a stage to collecting its reward. The stage
 * list fills a fixed set of rows from TowerManager's current stage, and a row's button opens one
 * of two dialogs built on a shared base. The current stage's dialog checks the fighter
 * requirement, then sets the game mode and goes on to fighter selection. After the battle the
 * result menu takes the outcome from its parameters or the battle context and offers either a
 * claim or a rebirth. Stage indexes count from zero throughout, and the texts show them plus one.
 */
#include "ui/screens/TowerScreens.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/MenuNavigation.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UISkeleton.h"
#include "battle/BattleContext.h"
#include "battle/InGameManager.h"
#include "data/ConfigDataManager.h"
#include "modes/GameManager.h"
#include "modes/MatchRewards.h"
#include "save/DataManager.h"
#include "services/AdsManager.h"
#include "ui/DeferredImage.h"
#include "ui/HudStyle.h"
#include "ui/InGameGUI.h"
#include "ui/menus/CanvasManager.h"
#include "ui/menus/LoadingOverlays.h"
#include "ui/menus/MenuSounds.h"
#include "ui/menus/UILayout.h"
#include "ui/screens/SelectionScreens.h"

namespace kestrix {

namespace {

constexpr const char* kLayout = "Prefabs/UI/TowerModeMainMenu";
constexpr const char* kRowTemplate = "TowerStagePrefab";
// Sets the node numbering in the stage dialogs: EnemyImage0 to EnemyImage4 are the portraits and
// EnemyImage5 to EnemyImage9 their shadows, so changing it needs a matching layout.
constexpr int kShownEnemies = 5;

// Returns the fighter's position in the config records, which is the id the screens helpers take.
// The first exact match wins, and -1 stands for both an unknown name and a config that isn't
// loaded.
int FighterId(const std::string& name) {
    const ConfigFighter* fighters = ConfigDataManager::configFighter();
    if (fighters == nullptr) return -1;
    for (size_t i = 0; i < fighters->records.size(); ++i) {
        if (fighters->records[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// Both overloads accept null, so callers can pass a lookup result straight in and a node absent
// from the layout is simply skipped.
void SetShown(engine::GameObject* go, bool on) {
    if (go != nullptr) go->SetActive(on);
}

void SetShown(engine::Button* button, bool on) {
    if (button != nullptr) button->gameObject()->SetActive(on);
}

// A portrait view showing `name` (hidden for a name off the roster or none).
void ShowPortrait(engine::GameObject* root, const std::string& nodeName, const std::string& name, bool shadow) {
    engine::GameObject* node = FindNode(root, nodeName);
    if (node == nullptr) return;
    const int id = name.empty() ? -1 : FighterId(name);
    node->SetActive(id >= 0);
    // The node has already been hidden at this point, so an empty or unknown name never reaches
    // the skeleton code.
    if (id < 0) return;
    engine::UISkeleton* view = screens::PortraitView(root, nodeName);
    screens::ShowFighterOn(view, id);
    // The shadow copy is the same fighter tinted black at 55% opacity. The tint goes on after the
    // fighter has been set on the view.
    if (view != nullptr && shadow) view->color = engine::Color{0.0f, 0.0f, 0.0f, 0.55f};
}

// Gives null for any index outside 0 to MaxStage() - 1, which callers use to recognise the row
// past the last stage. The pointer refers into TowerManager's own config, and the indexing relies
// on Record holding at least MaxStage() entries.
const TowerConfigData* Stage(int stage) {
    const TowerManager* tower = TowerManager::I();
    if (stage < 0 || stage >= tower->MaxStage()) return nullptr;
    return &tower->Config.Record[static_cast<size_t>(stage)];
}

// Accepts the outcome either as a bare bool or as the first element of a list. Returns false and
// leaves `won` untouched for anything else, so the caller's default survives.
bool ReadWon(const std::any& params, bool& won) {
    if (const auto* list = std::any_cast<std::vector<std::any>>(&params); list != nullptr && !list->empty()) {
        if (const bool* w = std::any_cast<bool>(&list->front())) {
            won = *w;
            return true;
        }
    }
    if (const bool* w = std::any_cast<bool>(&params)) {
        won = *w;
        return true;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Stage row

void TowerStageUI::Awake() {
    engine::GameObject* root = gameObject();
    FightButton = FindNode<engine::Button>(root, "FightButton");
    StageText = FindNode<engine::Text>(root, "StageText");
    ClearedImage = FindNode(root, "ClearedImage");
    EnemyImage = FindNode(root, "EnemyImage");
    BindButton(root, "FightButton", [this] { OnFightButton(); });
}

// Rows are reused for different stages, so each call sets every part again. Index MaxStage() is
// allowed on purpose: it is the one row after the last stage, with no config, no button and the
// placeholder text. With 30 stages, indexes 0 to 30 are visible and 31 is hidden.
void TowerStageUI::UpdateUI(int stageIndex) {
    // Stored before the range check, so a hidden row still carries its out-of-range index; RowOf
    // therefore tests for activity as well.
    mStageIndex = stageIndex;
    const TowerManager* tower = TowerManager::I();
    const int current = tower->CurrentStage();
    const int max = tower->MaxStage();
    gameObject()->SetActive(stageIndex >= 0 && stageIndex <= max);
    if (stageIndex < 0 || stageIndex > max) return;

    engine::Button* button = FightButton.Get();
    const bool fightable = stageIndex >= current && stageIndex < max;
    SetShown(button, fightable);
    if (button != nullptr) {
        button->SetInteractable(fightable);
        auto* look = button->gameObject()->GetComponent<hud::FocusLook>();
        // The resting colour is saved once, before the first overwrite below. Saving it on a later
        // refresh could pick up the green of a current stage and leave INFO rows green.
        if (look != nullptr && !haveRest_) {
            restFill_ = look->restFill;
            haveRest_ = true;
        }
        const bool isCurrent = stageIndex == current;
        SetNodeText(button->gameObject(), "FightButton", isCurrent ? "FIGHT" : "INFO");
        if (look != nullptr) {
            look->restFill = isCurrent ? engine::Color{0.2f, 1.0f, 0.0f, 1.0f} : restFill_;
            look->restLabel = isCurrent ? hud::Hex(hud::kInk) : hud::Hex(hud::kPaper);
        }
    }
    const TowerConfigData* stage = Stage(stageIndex);
    if (engine::Text* t = StageText.Get())
        t->SetText(stage != nullptr ? "STAGE " + std::to_string(stageIndex + 1) : "COMMING SOON!");
    const bool cleared = stageIndex < current;
    SetShown(ClearedImage.Get(), cleared);
    // The null test on `stage` has to come first because the placeholder row has no config. An
    // empty name hides the portrait, which is how cleared rows and the placeholder lose theirs.
    const std::string first = stage != nullptr && !cleared && !stage->Enemies.empty() ? stage->Enemies.front() : "";
    ShowPortrait(gameObject(), "EnemyImage", first, false);
}

// Compares against the current stage at the time of the press instead of trusting the label.
// Cleared rows and the placeholder match neither branch and do nothing.
void TowerStageUI::OnFightButton() {
    const TowerManager* tower = TowerManager::I();
    if (mStageIndex == tower->CurrentStage() && mStageIndex < tower->MaxStage()) {
        (void)DialogManager::Show(DialogIndex::TowerCurrentStageInfoDialog);
    } else if (mStageIndex > tower->CurrentStage() && mStageIndex < tower->MaxStage()) {
        TowerStageInfoDialogParams p;
        p.StageIndex = mStageIndex;
        (void)DialogManager::Show(DialogIndex::TowerStageInfoDialog, &p);
    }
}

// ---------------------------------------------------------------------------------------------
// Stage list

void TowerModeMainMenu::Preload() {
    engine::GameObject* root = gameObject();
    TowerStagePrefab = FindNode(root, kRowTemplate);
    TowerStageContent = FindNode(root, "TowerStageContent");
    BackButton = FindNode<engine::Button>(root, "BackButton");
    // Preload fills the list from scratch, so references from an earlier run must not stay in
    // front of the new rows.
    mStageUIs.clear();
    if (engine::GameObject* content = TowerStageContent.Get()) {
        for (int i = 0; i < sMaxStageUI; ++i) {
            engine::GameObject* row = screens::BuildTemplateNode(kLayout, kRowTemplate, content->transform());
            // Stopping early leaves a shorter list, which is fine for UpdateUI and RowOf since
            // both go by the list's real size.
            if (row == nullptr) break;
            row->SetName("TowerStage" + std::to_string(i));
            // Each row goes above the ones made before it: the tower climbs up the screen.
            row->transform()->SetSiblingIndex(0);
            // Appended in creation order, so a higher position in the list means a later stage,
            // even though the sibling order on screen is reversed.
            mStageUIs.emplace_back(row->AddComponent<TowerStageUI>());
        }
    }
    // The template's job is done once the rows exist; left active, it would appear as an extra,
    // unfilled row.
    SetShown(TowerStagePrefab.Get(), false);
    BindButton(
        root, "BackButton", [this] { OnBackButton(); }, MenuSoundIndex::BACK);
    screens::MakeNavigable(root, BackButton ? BackButton->gameObject() : nullptr, [this] { OnBackButton(); });
}

// The rows must be filled first, because RowOf looks them up by the index UpdateUI gives them.
// When the current stage has no visible fight button, as when every stage is cleared, focus falls
// to the back button.
void TowerModeMainMenu::Init(const std::any& /*initParams*/) {
    UpdateUI();
    // Keys, pads and the list's scroll start on the stage to fight.
    const int current = TowerManager::I()->CurrentStage();
    TowerStageUI* row = RowOf(current);
    engine::GameObject* first = row != nullptr && row->FightButton && row->FightButton->gameObject()->activeSelf()
                                    ? row->FightButton->gameObject()
                                    : (BackButton ? BackButton->gameObject() : nullptr);
    if (auto* selection = gameObject()->GetComponent<engine::DefaultSelection>()) selection->first = first;
    if (first != nullptr) engine::EventSystem::Current()->SetSelected(first);
    centreFrames_ = 2;  // once the list has been laid out
}

void TowerModeMainMenu::LateUpdate() {
    // Counts down one step per call and acts just on the call that reaches zero. From 2, the first
    // call leaves 1 and returns, the second reaches 0 and scrolls, and later calls stop at the
    // first test.
    if (centreFrames_ <= 0 || --centreFrames_ > 0) return;
    auto* scroll = FindNode<engine::ScrollView>(gameObject(), "StageScroll");
    TowerStageUI* row = RowOf(TowerManager::I()->CurrentStage());
    if (row == nullptr) row = RowOf(TowerManager::I()->CurrentStage() - 1);  // all cleared: the last stage
    if (scroll == nullptr || row == nullptr || !scroll->content) return;
    const engine::RectF content = scroll->content->worldRect();
    const engine::RectF view = scroll->GetComponent<engine::RectTransform>()->worldRect();
    const engine::RectF r = row->GetComponent<engine::RectTransform>()->worldRect();
    const float range = content.h - view.h;
    // A list no taller than its window has nothing to scroll, and this also keeps the division by
    // `range` below from hitting zero.
    if (range <= 0.0f) return;
    // The row in the middle of the window: its centre's distance below the content's top, less half a window.
    const float below = (content.y + content.h) - (r.y + r.h / 2.0f) - view.h / 2.0f;
    // Clamped so that stages near either end don't scroll past the content. With content 2000
    // high, a window of 600 and the row's centre 1000 below the top, `below` is 700 and `range`
    // 1400, giving a position of 0.5; position 1 is the top.
    const float offset = below < 0.0f ? 0.0f : (below > range ? range : below);
    scroll->StopMovement();
    scroll->SetNormalizedPosition({scroll->normalizedPosition().x, 1.0f - offset / range});
}

void TowerModeMainMenu::UpdateUI() {
    const int current = TowerManager::I()->CurrentStage();
    for (int i = 0; i < static_cast<int>(mStageUIs.size()); ++i) {
        // The current stage lands on row 10, with ten stages before it and nine after. At current
        // stage 3, rows 0 to 6 get -7 to -1 and hide, row 7 shows stage 0 and row 19 shows stage
        // 12 if the tower reaches that far.
        if (TowerStageUI* row = mStageUIs[static_cast<size_t>(i)].Get()) row->UpdateUI(current + i - 10);
    }
}

TowerStageUI* TowerModeMainMenu::RowOf(int stage) const {
    for (const auto& ref : mStageUIs) {
        if (TowerStageUI* row = ref.Get();
            row != nullptr && row->mStageIndex == stage && row->gameObject()->activeSelf())
            return row;
    }
    return nullptr;
}

void TowerModeMainMenu::OnBackButton() { screens::Navigate("SelectModeMenu", {}, true); }

// ---------------------------------------------------------------------------------------------
// Stage dialogs

void TowerStageDialogBase::Awake() {
    BaseDialog::Awake();
    BindButton(
        gameObject(), "CloseButton", [this] { OnBack(); }, MenuSoundIndex::None);
    // The image component is added here so that ShowStage can find it on the node each time it
    // sets a fighter's avatar.
    if (engine::GameObject* node = FindNode(gameObject(), "FighterRewardImage")) {
        auto* image = node->AddComponent<DeferredImage>();
        image->preserveAspect = true;
    }
}

// Fills the dialog for a zero-based stage. `current` affects the requirement line alone: with 12
// fighters unlocked and 10 required it reports 12 fighters and 12%, while a later stage, or too
// few fighters, gets the number to collect.
void TowerStageDialogBase::ShowStage(int stage, bool current) {
    engine::GameObject* root = gameObject();
    mStage = stage;
    const TowerConfigData* data = Stage(stage);
    // Kept as a copy, and OnFight later reads the requirement from it, so ShowStage must run
    // before the fight button is used. An index outside the tower yields a default config instead
    // of a null access.
    mConfig = data != nullptr ? *data : TowerConfigData{};
    SetNodeText(root, "TitleText", "Tower Stage " + std::to_string(stage + 1));
    const int unlocked = DataManager::I()->GetNumUnlockedCharacter();
    std::string requirement = "Requirement: Collect " + std::to_string(mConfig.NumFighterRequire) + " Character!";
    if (current && unlocked >= mConfig.NumFighterRequire) {
        const std::string n = std::to_string(unlocked);
        requirement = "Your have " + n + " fighters, you bonus damage: " + n + "%";
    }
    SetNodeText(root, "RequirementText", requirement);

    const TowerReward& reward = mConfig.Reward;
    const TowerRewardKind kind = KindOf(reward);
    SetShown(FindNode(root, "DiamondRewardImage"), kind == TowerRewardKind::Diamond);
    SetShown(FindNode(root, "CoinRewardImage"), kind == TowerRewardKind::Coin);
    engine::GameObject* fighter = FindNode(root, "FighterRewardImage");
    SetShown(fighter, kind == TowerRewardKind::Fighter);
    std::string rewardText = "Reward: ";
    if (kind == TowerRewardKind::Diamond) rewardText += std::to_string(reward.Diamond);
    if (kind == TowerRewardKind::Coin) rewardText += std::to_string(reward.Coin);
    // A fighter reward adds no words to the text; the avatar carries it, with the "black" picture
    // standing in when the name isn't on the roster.
    if (kind == TowerRewardKind::Fighter && fighter != nullptr) {
        const int id = FighterId(reward.Fighter);
        const ConfigFighterRecord* record = screens::Fighter(id);
        if (auto* image = fighter->GetComponent<DeferredImage>())
            image->SetPath(screens::AvatarPath(record != nullptr ? record->image : "black"));
    }
    SetNodeText(root, "RewardText", rewardText);

    // All ten nodes are visited on every call, so portraits left from a stage with more enemies
    // are hidden. With two enemies, k = 0 and 1 fill nodes 0, 1, 5 and 6, and the rest get an
    // empty name.
    for (int k = 0; k < kShownEnemies; ++k) {
        const std::string name =
            k < static_cast<int>(mConfig.Enemies.size()) ? mConfig.Enemies[static_cast<size_t>(k)] : std::string();
        ShowPortrait(root, "EnemyImage" + std::to_string(k), name, false);
        ShowPortrait(root, "EnemyImage" + std::to_string(k + kShownEnemies), name, true);
    }
}

void TowerStageInfoDialog::Setup(const DialogParams* dialogParams) {
    // The cast gives null both for no parameters and for parameters of another type; either way
    // the dialog shows the current stage.
    const auto* p = dynamic_cast<const TowerStageInfoDialogParams*>(dialogParams);
    ShowStage(p != nullptr ? p->StageIndex : TowerManager::I()->CurrentStage(), false);
}

void TowerCurrentStageInfoDialog::Awake() {
    TowerStageDialogBase::Awake();
    BindButton(gameObject(), "FightButton", [this] { OnFight(); });
}

void TowerCurrentStageInfoDialog::Setup(const DialogParams* /*dialogParams*/) {
    ShowStage(TowerManager::I()->CurrentStage(), true);
}

void TowerCurrentStageInfoDialog::OnFight() {
    if (DataManager::I()->GetNumUnlockedCharacter() < mConfig.NumFighterRequire) {
        // The answer arrives through a callback after this method may have returned, so it holds a
        // Ref and checks it instead of capturing `this`.
        engine::Ref<TowerCurrentStageInfoDialog> self(this);
        screens::AskOption("You dont have enough collected fighter!!", "Collection", "", [self] {
            if (TowerCurrentStageInfoDialog* dialog = self.Get()) DialogManager::Hide(dialog);
            screens::Navigate("CollectionMenu");
        });
        return;
    }
    DialogManager::Hide(this);
    // The mode is stored on GameManager before navigating and is also passed as the menu's
    // parameter, so both agree when fighter selection opens.
    GameManager::I()->gameMode = GameMode::TOWER;
    screens::Navigate("SelectFighterMenu", GameMode::TOWER);
}

// ---------------------------------------------------------------------------------------------
// Result screen

void TowerRewardMenu::Preload() {
    engine::GameObject* root = gameObject();
    TitleText = FindNode<engine::Text>(root, "TitleText");
    RewardAmountText = FindNode<engine::Text>(root, "RewardAmountText");
    MainMenuButton = FindNode<engine::Button>(root, "MainMenuButton");
    RebornAdsButton = FindNode<engine::Button>(root, "RebornAdsButton");
    RebornDiamondButton = FindNode<engine::Button>(root, "RebornDiamondButton");
    ClaimButton = FindNode<engine::Button>(root, "ClaimButton");
    if (engine::GameObject* node = FindNode(root, "RewardIcon")) {
        auto* image = node->AddComponent<DeferredImage>();
        image->preserveAspect = true;
        // Starts on the diamond picture; Init replaces it after a win with the icon for the actual
        // reward.
        image->SetPath(mDiamondSprite);
        RewardIcon = image;
    }
    BindButton(root, "MainMenuButton", [this] { OnMainMenu(); });
    BindButton(root, "RebornAdsButton", [this] { OnRebornVideo(); });
    BindButton(root, "RebornDiamondButton", [this] { OnRebornDiamond(); });
    BindButton(root, "ClaimButton", [this] { OnClaim(); });
    // Back claims after a win (the reward is never left behind) and leaves after a defeat.
    screens::MakeNavigable(root, nullptr, [this] {
        if (won_) {
            OnClaim();
        } else {
            OnMainMenu();
        }
    });
}

void TowerRewardMenu::OnEnable() {
    // Guards against a second registration, which would overwrite the token and leave the first
    // callback impossible to remove. The callback holds a Ref, so a call after the menu is gone
    // does nothing.
    if (listening_) return;
    listening_ = true;
    engine::Ref<TowerRewardMenu> self(this);
    adsToken_ = AdsManager::I()->RegisterAdsAvailableCallback([self](bool available) {
        if (TowerRewardMenu* menu = self.Get()) menu->RefreshVideoButton(available);
    });
}

void TowerRewardMenu::OnDisable() {
    if (!listening_) return;
    listening_ = false;
    // Uses Peek and tests the result, so disabling the menu copes with the ads manager being
    // absent.
    if (AdsManager* ads = AdsManager::Peek()) ads->UnRegisterAdsAvailableCallback(adsToken_);
}

void TowerRewardMenu::Init(const std::any& initParams) {
    // Shown again after a dialog above it closed: nothing new to read.
    if (!initParams.has_value() && open_) return;
    open_ = true;
    const BattleContext* ctx = BattleContext::Find();
    // Without a battle context the result counts as a defeat, unless the parameters say otherwise
    // on the next line.
    bool won = ctx != nullptr && ctx->result.playerWon;
    (void)ReadWon(initParams, won);
    won_ = won;
    claimed_ = false;
    BeginOpening();
    if (InGameGUI* gui = InGameGUI::Peek()) gui->HideAll();
    UpdateUI();

    TowerManager* tower = TowerManager::I();
    const std::string stage = std::to_string(tower->CurrentStage() + 1);
    engine::GameObject* root = gameObject();
    if (won_) {
        result_screens::Interstitial("Win_Battle");
        MatchRewards::OpenTowerResult();
        GameManager* game = GameManager::I();
        if (game->ratingPromptDue) {
            // Cleared before the dialog opens, so one request leads to one prompt.
            game->ratingPromptDue = false;
            (void)DialogManager::Show(DialogIndex::RatingDialog);
        }
        if (engine::Text* t = TitleText.Get()) t->SetText("YOU WIN-TOWER STAGE " + stage);
        const TowerReward reward = tower->GetReward(tower->CurrentStage());
        const TowerRewardKind kind = KindOf(reward);
        // Fighter rewards have no amount, so this falls to 0 and the amount text is hidden below
        // rather than showing "x0".
        mRewardAmount =
            kind == TowerRewardKind::Diamond ? reward.Diamond : (kind == TowerRewardKind::Coin ? reward.Coin : 0);
        std::string icon = mDiamondSprite;
        if (kind == TowerRewardKind::Coin) icon = "UI/Icons/zeni";
        if (kind == TowerRewardKind::Fighter) {
            const ConfigFighterRecord* record = screens::Fighter(FighterId(reward.Fighter));
            icon = screens::AvatarPath(record != nullptr ? record->image : "black");
        }
        if (DeferredImage* image = RewardIcon.Get()) image->SetPath(icon);
        if (engine::Text* t = RewardAmountText.Get()) {
            t->SetText("x" + std::to_string(mRewardAmount));
            t->gameObject()->SetActive(kind == TowerRewardKind::Diamond || kind == TowerRewardKind::Coin);
        }
        SetShown(FindNode(root, "AmountPanel"), true);
        SetShown(ClaimButton.Get(), true);
        SetShown(MainMenuButton.Get(), false);
        SetShown(RebornDiamondButton.Get(), false);
        SetShown(RebornAdsButton.Get(), false);
    } else {
        if (engine::Text* t = TitleText.Get()) t->SetText("YOU LOSE-TOWER STAGE " + stage);
        // One answer drives both rebirth buttons, so they appear or vanish together.
        const bool reborn = MatchRewards::CanReborn();
        SetShown(FindNode(root, "AmountPanel"), false);
        SetShown(ClaimButton.Get(), false);
        SetShown(MainMenuButton.Get(), true);
        SetShown(RebornDiamondButton.Get(), reborn);
        SetShown(RebornAdsButton.Get(), reborn);
    }
    // Sets the starting look of the video button; the callback registered in OnEnable updates it
    // from then on.
    RefreshVideoButton(AdsManager::I()->IsVideoAvaiable());
    // Has to follow the SetShown calls above, since it reads which buttons are active. Focus goes
    // to the claim after a win, and after a defeat to the diamond rebirth if offered, otherwise to
    // the main menu button.
    engine::Button* first =
        won_ ? ClaimButton.Get()
             : (RebornDiamondButton && RebornDiamondButton->gameObject()->activeSelf() ? RebornDiamondButton.Get()
                                                                                       : MainMenuButton.Get());
    if (auto* selection = root->GetComponent<engine::DefaultSelection>(); selection != nullptr && first != nullptr)
        selection->first = first->gameObject();
    if (first != nullptr) engine::EventSystem::Current()->SetSelected(first->gameObject());
}

// Ends the period in which Init without parameters is ignored, so the next opening reads its
// result afresh.
void TowerRewardMenu::OnPopped() { open_ = false; }

void TowerRewardMenu::UpdateUI() {
    const DataManager* data = DataManager::I();
    SetNodeText(gameObject(), "ZenieText", std::to_string(data->vire()));
    SetNodeText(gameObject(), "DiamondText", std::to_string(data->diamond()));
}

void TowerRewardMenu::RefreshVideoButton(bool available) {
    videoGreyed_ = !available;
    result_screens::GreyVideoButton(RebornAdsButton.Get(), available);
}

// Pays out at most once per opening: `claimed_` is set before the reward is granted, so a second
// press or a back key returns at the first line. The balances are redrawn after the claim to
// include it. With no message the menu leaves at once, otherwise it leaves when OK is pressed.
void TowerRewardMenu::OnClaim() {
    if (leaving_ || claimed_ || !won_) return;
    claimed_ = true;
    SpendOpening();
    const TowerReward reward = MatchRewards::ClaimTower();
    UpdateUI();
    const std::string message = TowerManager::ClaimMessage(reward, TowerManager::I()->CurrentStage());
    if (message.empty()) {
        OnMainMenu();
        return;
    }
    MessageDialogParams p;
    p.msg = message;
    engine::Ref<TowerRewardMenu> self(this);
    p.OnButtonOK = [self] {
        if (TowerRewardMenu* menu = self.Get()) menu->OnMainMenu();
    };
    (void)DialogManager::Show(DialogIndex::MessageDialog, &p);
}

// Shared exit for a defeat and for a finished claim, which is why it tests `leaving_` but not
// `claimed_`. After a claim SpendOpening has already run in OnClaim and runs again here, so it
// must tolerate being repeated.
void TowerRewardMenu::OnMainMenu() {
    if (leaving_) return;
    SpendOpening();
    MatchRewards::LeaveResult();
    LeaveBattle();
    // Limited to defeats because a win has already requested its interstitial in Init.
    if (!won_) result_screens::Interstitial("Lose_Battle");
}

// Ties the menu and dialog classes to their names. TowerStageDialogBase is left out because it
// serves just as a base for the two dialogs.
void RegisterTowerScreens() {
    CanvasManager::RegisterMenuClass<TowerModeMainMenu>("TowerModeMainMenu");
    CanvasManager::RegisterMenuClass<TowerRewardMenu>("TowerRewardMenu");
    RegisterDialogClass<TowerStageInfoDialog>("TowerStageInfoDialog");
    RegisterDialogClass<TowerCurrentStageInfoDialog>("TowerCurrentStageInfoDialog");
}

}  // namespace kestrix
