/*
 * Draws a match from the player's choices, freezes it into BattleRules and then follows the battle
 * through events and host callbacks. OnPlay runs the steps in order: choose, record the start,
 * build the rules, open the preparation menu or the battle. The public fields are the shared
 * state: callbacks change npc, currentHP and arcadeLastEnemy between opponents, and defaultMenu
 * tells OnMenuSceneLoaded what to show on the way back. Init has to run after the tables and the
 * progress record are ready, as BootSaveData arranges.
 */
#include "modes/GameManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/runtime/Services.h"
#include "data/ConfigDataManager.h"
#include "modes/DailyRewardManager.h"
#include "modes/GameDataManager.h"
#include "modes/GiftCodeManager.h"
#include "modes/TournamentManager.h"
#include "modes/TowerManager.h"
#include "save/DataManager.h"
#include "save/GrantJournal.h"
#include "save/SaveGameManager.h"
#include "save/SaveProfile.h"
#include "services/AdsManager.h"
#include "services/LocalNotificationManager.h"
#include "services/RemoteConfigManager.h"
#include "services/TrackingManager.h"
#include "services/SceneSetup.h"
#include "services/TutorialManager.h"
#include "ui/menus/CanvasManager.h"
#include "ui/menus/LoadingOverlays.h"
#include "ui/menus/UILayout.h"
#include "ui/screens/Screens.h"

namespace kestrix {

// Hooks into the battle events, the host slot and the scene loader. Both tokens are kept so that
// OnDestroy can remove the handlers, whose lambdas hold this object's pointer.
void GameManager::Awake() {
    engine::DontDestroyOnLoad(gameObject());
    eventToken_ = BattleContext::Current().events.Subscribe([this](const BattleEvent& e) { OnBattleEvent(e); });
    BattleContext::Current().host = this;
    sceneToken_ = ownerWorld()->scenes().sceneLoaded.Add([this](engine::Scene& scene) {
        if (scene.buildIndex() == SceneIndex::MainScene) OnMenuSceneLoaded();
    });
}

// The world or the battle context may already be gone at shutdown, so each is looked up and
// tested. The host slot is cleared only while it still points here, so that another host's
// registration survives.
void GameManager::OnDestroy() {
    if (engine::World* world = ownerWorld()) world->scenes().sceneLoaded.Remove(sceneToken_);
    if (BattleContext* ctx = BattleContext::Find()) {
        ctx->events.Unsubscribe(eventToken_);
        if (ctx->host == this) ctx->host = nullptr;
    }
}

// The order matters: the records register first so that the single Load finds their owners,
// pending grants are settled next, and only then do the managers that work on the loaded data
// start.
void GameManager::Init(const std::function<void()>& callback) {
    defaultMenu = MenuId::MainMenu;
    if (callback) callback();
    GameDataManager::I()->RegisterSaveData();
    GiftCodeManager::I()->RegisterSaveData();
    NoelGiftManager::I()->RegisterSaveData();
    DailyRewardManager::I()->RegisterSaveData();
    TournamentManager::I()->RegisterSaveData();
    TowerManager::I()->RegisterSaveData();
    GrantJournal::I()->RegisterSaveData();
    SaveGameManager::I()->Load(true, true);
    // A reward a crash interrupted is paid (or only cleared) before anything can grant again.
    GrantJournal::I()->ApplyPending();
    NoelGiftManager::I()->Init();
    AdsManager::I()->Init();
    // From the first battle of the first run on, whatever opens first.
    (void)TrackingManager::I();
    TournamentManager::I()->Init();
    // A tower whose stage table is already loaded is not initialised a second time.
    if (TowerManager::I()->MaxStage() == 0) TowerManager::I()->Init();
    LocalNotificationManager* notifications = LocalNotificationManager::I();
    notifications->HoldWrites();  // the start-up reminders reach the schedule file in one write
    notifications->Init(notifications->LaunchedFromNotification());
    notifications->ScheduleBootNotifications();
    DailyRewardManager::I()->Init();
    notifications->ReleaseWrites();
    // The menus are prepared only where the
    // persistent interface was built (the boot scene; a command-line battle has none).
    if (CanvasManager::Peek() != nullptr) {
        RegisterShellScreens();
        std::vector<std::string> menus;
        // MenuId::Count ends the loop, so an identifier added before it is prepared without a
        // change here.
        for (int i = 0; i < static_cast<int>(MenuId::Count); ++i)
            menus.emplace_back(MenuIdName(static_cast<MenuId>(i)));
        (void)CanvasManager::Init(UILayoutLoader::kFolder, "", menus);
    }
    // Last of the boot: the remote allowance reaches the day's trials when the fetch ends, whatever its outcome.
    StartCoroutine(RemoteConfigManager::I()->Init([] { GameDataManager::I()->RemoteConfigDone(); }));
}

namespace {

// Gives 0 while the fighter table is not loaded.
int FighterCount() {
    const ConfigFighter* fighters = ConfigDataManager::configFighter();
    return fighters != nullptr ? static_cast<int>(fighters->records.size()) : 0;
}

// A uniform pick among `pool` with the first occurrence of `other` taken out; fighter 0 when nothing is left.
int32_t PickOther(std::vector<int32_t> pool, int32_t other) {
    // The pool is a copy, so the caller's list stays whole. From {0, 2, 5} without 2 the draw is
    // between 0 and 5; from {2} without 2 nothing is left and the result is 0.
    if (auto it = std::find(pool.begin(), pool.end(), other); it != pool.end()) pool.erase(it);
    if (pool.empty()) return 0;
    return pool[static_cast<size_t>(engine::Services::Random().Range(0, static_cast<int>(pool.size())))];
}

}  // namespace

// ChooseMatch comes first because ApplyMatchStart stores the player's fighter and may use up a
// trial for it, which needs a real ID and not the random marker.
void GameManager::OnPlay() {
    ChooseMatch();
    ApplyMatchStart();
    // Nothing changes the choices after this: the rules are resolved now, whoever starts the scene.
    PrepareBattleRules();
    const char* prepare = MenuIdName(MenuId::PrepareFightMenu);
    if (CanvasManager::Peek() != nullptr && CanvasManager::HasMenuClass(prepare)) {
        // The fight-preparation menu shows both fighters and enters the battle itself.
        LoadUIView* view = LoadUIView::I();
        auto open = [prepare] { (void)CanvasManager::Push(prepare); };
        // Without an overlay, or when it declines to start, the menu is opened directly so that
        // the player is not left waiting.
        if (view == nullptr || !view->StartLoadView(open)) open();
        return;
    }
    EnterBattle();
}

// The context gets a copy of the choices. A field changed afterwards does not reach the rules
// until this is called again.
void GameManager::PrepareBattleRules() {
    BattleContext& ctx = BattleContext::Current();
    ctx.rules = MakeBattleRules();
    ctx.host = this;
}

// The scene loads directly when there is no battle overlay; otherwise the overlay takes over the
// entry, with the callback that puts up the blank menu.
void GameManager::EnterBattle() {
    GlobalGUI* gui = GlobalGUI::Peek();
    if (gui == nullptr || !gui->loadBattle) {
        engine::World::Current()->scenes().LoadScene(SceneIndex::Battle);
        return;
    }
    gui->loadBattle->EnterBattle([] { (void)CanvasManager::Push(MenuId::EmptyMenu); });
}

void GameManager::OnMenuSceneLoaded() {
    if (CanvasManager::Peek() == nullptr) return;  // a command-line battle's way back: no menus
    // Menus left from before the battle are closed first, so that the default menu is pushed onto
    // an empty layer.
    CanvasManager::PopAllLayer(eUILayer::Menu);
    (void)CanvasManager::Push(defaultMenu);
    if (GlobalGUI* gui = GlobalGUI::Peek(); gui != nullptr && gui->loadMainMenu) gui->loadMainMenu->HideBackground();
}

// Resolves the random markers first, then lets the mode's rule replace the opponent. Earlier draws
// are therefore often overwritten, as in a tournament, where the bracket names the enemy.
void GameManager::ChooseMatch(FixedChoices fixed) {
    HaveViewAdsTrial = false;
    if (!fixed.map) RandomMap();
    const int count = FighterCount();
    // With 12 fighters both -1 and 12 ask for a draw. The player is drawn against the current npc
    // and the npc then against the settled player, so two random picks differ as long as two
    // fighters are unlocked.
    if (player == -1 || player == count) player = PickOther(GetUnlockedFighter(), npc);
    if (npc == -1 || npc == count) npc = PickOther(GetUnlockedFighter(), player);
    switch (gameMode) {
        case GameMode::ARCADE:
        case GameMode::SURVIVAL:
            // A kept opponent still needs an AI profile for the difficulty; RandomNewEnemy would
            // replace the opponent as well.
            if (fixed.npc) {
                RandomEnemyAI();
            } else {
                RandomNewEnemy();
            }
            break;
        case GameMode::VERSUS: RandomEnemyAI(); break;
        case GameMode::TOURNAMENT: PrepareTournamentEnemy(); break;
        case GameMode::TOWER: PrepareTowerEnemy(); break;
        case GameMode::TRANING: break;  // the opponent as chosen, the AI profile as it was
    }
}

// Resets the once-per-match marks before anything is recorded. Running it twice for one match
// would open the reward again and could take a second trial.
void GameManager::ApplyMatchStart() {
    matchRewardOpen = true;
    matchMissionOpen = true;
    ratingPromptDue = false;
    matchPayments = 0;
    DataManager* data = DataManager::I();
    data->saveData.SetLastHeroChoose(player);
    const ConfigFighter* fighters = ConfigDataManager::configFighter();
    if (fighters != nullptr && !fighters->records.empty()) {
        const auto count = static_cast<int32_t>(fighters->records.size());
        const std::string& name =
            fighters->records[static_cast<size_t>(player >= 0 && player < count ? player : 0)].name;
        // A locked fighter is being played on trial: one trial is used and the video is counted.
        // Both calls save the device record themselves, while the progress record is saved below.
        if (!data->IsUnlockCharacter(name)) {
            GameDataManager::I()->UseTrial(name);
            GameDataManager::I()->WatchAds("TRAIL");
        }
    }
    data->SaveGameData();
}

void BootSaveData(bool onDisk) {
    (void)ConfigDataManager::LoadAll();  // the free fighters of a fresh record come from the table
    // The storage place is chosen before either Init, so that loading and the first save both use
    // it. Without this call the profile stays in memory.
    if (onDisk) SaveProfile::Current().UseDataDir();
    DataManager::I()->Init(nullptr);
    GameManager::I()->Init(nullptr);
}

// Gathers one snapshot from three sources: this object's choices, the progress record and the
// device switches.
BattleRules GameManager::MakeBattleRules() const {
    const DataManager* data = DataManager::I();
    BattleRules r;
    r.mode = gameMode;
    r.matchDifficulty = gameDifficult;
    // Kept apart from the match difficulty above: this one is the setting in the progress record,
    // which the match may differ from.
    r.savedDifficulty = data->gameDifficult();
    r.playerId = player;
    r.npcId = npc;
    r.mapId = map;
    r.boostPower = BoostPower;
    r.boostHp = BoostHp;
    r.boostKi = BoostKi;
    r.enemyAILevel = enemyAILv;
    r.isTutorialMatch = IsTutorialMatch;
    r.unlockedFighterCount = data->GetNumUnlockedCharacter();
    if (gameMode == GameMode::TOWER) {
        // Tower rules use the saved stage, and the damage bonus equals the number of unlocked
        // fighters: 7 unlocked give 7.
        r.towerStage = TowerManager::I()->CurrentStage();
        r.towerDamageBonus = r.unlockedFighterCount;
    }
    r.carriedHP = currentHP;
    r.soundOn = data->isSoundOn();
    r.vibrateOn = data->isVibrateOn();
    r.closeUpOn = GameDataManager::I()->IsCutsceneOn();
    return r;
}

// Updates the game's own records first and passes the event to the tutorial last, including kinds
// the switch ignores.
void GameManager::OnBattleEvent(const BattleEvent& e) {
    switch (e.kind) {
        case BattleEventKind::Opening:
            if (e.detail == static_cast<int32_t>(OpeningStep::Begin)) HavePlayGame = true;
            // The battle is ready when its music starts: the overlay that covered the load goes.
            if (e.detail == static_cast<int32_t>(OpeningStep::Music)) {
                if (GlobalGUI* gui = GlobalGUI::Peek(); gui != nullptr && gui->loadBattle && gui->loadBattle->shown())
                    gui->loadBattle->HideLoadBattle();
            }
            break;
        case BattleEventKind::ControlTutorialSeen: {
            GameDataManager* gameData = GameDataManager::I();
            // The flag is read before it is set below, so the first showing reports step 1 and
            // later ones step 3. TrackingStep ignores a step that is not higher, so repeats of 3
            // store nothing.
            gameData->TrackingStep(gameData->ShowControlTutorial() ? 3 : 1);
            if (!gameData->ShowControlTutorial()) {
                gameData->SetShowControlTutorial(true);
                SaveGameManager::I()->Save(true, true);
            }
            gameData->TrackingWhenStartInGame(gameMode);
            if (TrackingManager* tracking = TrackingManager::Peek())
                tracking->TrackEvent("PLAY_FIGHTER", "index", std::to_string(BattleContext::Current().rules.playerId));
            break;
        }
        case BattleEventKind::Push:
            if (TrackingManager* tracking = TrackingManager::Peek()) tracking->TrackEvent("PUSH_BTN");
            break;
        case BattleEventKind::Win:
            isWin = e.side == BattleSide::Player;
            // Only a win replaces the carried HP, which MakeBattleRules hands on as carriedHP.
            if (isWin) currentHP = e.value;
            break;
        default: break;
    }
    TutorialManager::I()->OnBattleEvent(e);
}

// True means that the fight goes on with another opponent. In survival the fallen one is not in
// the list yet: the first falls with 0 stored and the fifth with 4, so a run ends after five
// opponents when NextOpponent follows each true.
bool GameManager::OnOpponentDown() {
    if (gameMode == GameMode::SURVIVAL) return !CheckEndSurvivalMode();
    if (gameMode == GameMode::TOWER) {
        TowerManager* tower = TowerManager::I();
        // Asked before the defeat is reported. For the stage's last enemy this returns early and
        // OnBattleFinished reports it instead, so that no enemy is counted twice.
        if (tower->CheckEndBattle()) return false;
        tower->DoneBattleEnemy(true);
        return true;
    }
    return false;
}

// On false both output values stay untouched. On true they come from npc and enemyAILv; in the
// tower the AI profile is the one drawn at the start of the match.
bool GameManager::NextOpponent(int32_t& fighterId, int32_t& aiLevel) {
    if (gameMode == GameMode::SURVIVAL) {
        NextEnemy();
    } else if (gameMode == GameMode::TOWER) {
        NextTowerEnemy();
    } else {
        return false;
    }
    fighterId = npc;
    aiLevel = enemyAILv;
    return true;
}

void GameManager::OnBattleFinished(const BattleResult& result) {
    // A booster lasts one match: the fighters took it at spawn, and the next match that skips the
    // booster dialog (a replay, a tournament round, a tower stage) must not have it for free.
    BoostPower = BoostHp = BoostKi = false;
    // A won tutorial returns before the perfect-win flag and the mode results are touched.
    if (result.playerWon && IsTutorialMatch) {
        IsTutorialMatch = false;
        ClearToMainMenu();
        return;
    }
    isPrefectWin = result.playerWon && result.perfect;
    if (gameMode == GameMode::TOURNAMENT && result.playerWon) {
        NeedShowRating = true;
        TournamentManager::I()->PlayerEndGame(true);
        ClearToTournament();
        return;
    }
    // Reports the stage's last fight, won or lost; enemies beaten earlier were reported by
    // OnOpponentDown.
    if (gameMode == GameMode::TOWER) TowerManager::I()->DoneBattleEnemy(result.playerWon);
}

void GameManager::RandomMap() {
    const ConfigBattleMap* maps = ConfigDataManager::configBattleMap();
    int count = maps != nullptr ? static_cast<int>(maps->records.size()) : 0;
    map = engine::Services::Random().Range(0, count);
}

std::vector<int32_t> GameManager::GetUnlockedFighter() const {
    std::vector<int32_t> out;
    const ConfigFighter* fighters = ConfigDataManager::configFighter();
    if (fighters == nullptr) return out;
    DataManager* data = DataManager::I();
    // A fighter's ID is its position in the table, so reordering the records would change what
    // each stored ID means.
    for (size_t i = 0; i < fighters->records.size(); ++i) {
        if (data->IsUnlockCharacter(fighters->records[i].name)) out.push_back(static_cast<int32_t>(i));
    }
    return out;
}

// Builds the list of allowed opponents first and draws once, so no redraw is needed. Locked
// fighters can appear. With 10 fighters, one of them coming soon, the player and two beaten ones
// removed, 6 remain.
void GameManager::RandomNewEnemy() {
    const ConfigFighter* fighters = ConfigDataManager::configFighter();
    std::vector<int32_t> candidates;
    if (fighters != nullptr) {
        for (size_t i = 0; i < fighters->records.size(); ++i) {
            auto id = static_cast<int32_t>(i);
            if (fighters->records[i].price_type == CurrencyType::COMMING_SOON || id == player) continue;
            if (std::find(arcadeLastEnemy.begin(), arcadeLastEnemy.end(), id) != arcadeLastEnemy.end()) continue;
            candidates.push_back(id);
        }
    }
    if (candidates.empty()) {
        // Only a broken roster gets here; keep the current opponent rather than read past the list.
        engine::Log::Error("GameManager: no opponent left to choose");
    } else {
        int n = engine::Services::Random().Range(0, static_cast<int>(candidates.size()));
        // Keeps the index inside the list whatever the random source returns.
        n = std::clamp(n, 0, static_cast<int>(candidates.size()) - 1);
        npc = candidates[static_cast<size_t>(n)];
    }
    RandomEnemyAI();
}

// Draws among the profiles of gameDifficult, which callers may set for the length of the call.
// Without a table or a matching profile, enemyAILv keeps its previous value.
void GameManager::RandomEnemyAI() {
    const ConfigAI* ai = ConfigDataManager::configAI();
    if (ai == nullptr) return;
    auto profiles = ai->GetAiLevel(static_cast<int>(gameDifficult));
    if (profiles.empty()) {
        engine::Log::Error("GameManager: no AI profile for difficulty %d", static_cast<int>(gameDifficult));
        return;
    }
    int n = engine::Services::Random().Range(0, static_cast<int>(profiles.size()));
    enemyAILv = profiles[static_cast<size_t>(n)].id;
}

void GameManager::PrepareTournamentEnemy() {
    TournamentManager* tournament = TournamentManager::I();
    // A bracket the player is out of has no next opponent: the one chosen stays.
    if (const int enemy = tournament->GetEnemyIndex(); enemy >= 0) npc = enemy;
    // RandomEnemyAI reads gameDifficult, so the round's level is lent to it and the player's put
    // back. Without the restore, MakeBattleRules and GetZenieReward would work with the AI's
    // level: a MEDIUM bracket with a HARD round must still pay as MEDIUM.
    GameDifficult saved = gameDifficult;
    gameDifficult = tournament->GetAILevel();
    RandomEnemyAI();
    gameDifficult = saved;
}

void GameManager::PrepareTowerEnemy() {
    TowerManager* tower = TowerManager::I();
    npc = tower->GetEnemyIndex();
    // The same swap as for the tournament, here with the difficulty of the current stage.
    GameDifficult saved = gameDifficult;
    gameDifficult = tower->GetCurrentDifficult(tower->CurrentStage());
    RandomEnemyAI();
    gameDifficult = saved;
}

void GameManager::NextEnemy() {
    // Has to come before the draw: RandomNewEnemy skips the fighters in this list and then
    // overwrites npc.
    arcadeLastEnemy.push_back(npc);
    RandomNewEnemy();
    RandomMap();
    defaultMenu = MenuId::PrepareFightMenu;
}

void GameManager::NextTowerEnemy() { npc = TowerManager::I()->GetEnemyIndex(); }

bool GameManager::CheckEndSurvivalMode() const { return arcadeLastEnemy.size() == 4; }

// Looks up the base reward by mode and difficulty: SURVIVAL on HARD is 2 + 6 * 2 = 14. An unknown
// record pays 0.
int GameManager::GetZenieReward() const {
    const ConfigGameMode* modes = ConfigDataManager::configGameMode();
    const ConfigGameModeRecord* record =
        modes != nullptr ? modes->GetRecord(GetModeID(gameDifficult, gameMode)) : nullptr;
    if (record == nullptr) {
        engine::Log::Error("GameManager: no game-mode record %d", GetModeID(gameDifficult, gameMode));
        return 0;
    }
    int r = record->reward;
    if (gameMode != GameMode::SURVIVAL) return r;
    // With a base of 100, survival pays 0, 50, 200, 400 and 600 for 0 to 4 stored opponents. The
    // first two cases need their own lines, since the last formula would give -200 and 0. Half of
    // an odd base is rounded down.
    int c = static_cast<int>(arcadeLastEnemy.size());
    if (c == 0) return 0;
    if (c == 1) return r / 2;
    if (c == 2) return 2 * r;
    return r * (2 * c - 2);
}

void GameManager::ResetNewMatch() {
    currentHP = 0;
    // Cleared before the draw, so that fighters beaten in the last run can be chosen again.
    arcadeLastEnemy.clear();
    RandomNewEnemy();
    RandomMap();
    defaultMenu = MenuId::PrepareFightMenu;
}

// Unlike ResetNewMatch this draws nothing, so the opponent, its AI profile and the map stay for
// the next fight.
void GameManager::ResetVernusMatch() {
    currentHP = 0;
    arcadeLastEnemy.clear();
    defaultMenu = MenuId::PrepareFightMenu;
}

void GameManager::OnBattleFailed(const std::string& reason) {
    // The run this battle belonged to is over; the menus start again from the main one.
    lastBattleFailure = reason;
    ClearToMainMenu();
}

// Only sets fields and loads no scene; the menu named here opens when OnMenuSceneLoaded next runs.
void GameManager::ClearRunTo(MenuId menu) {
    currentHP = 0;
    totalBonus = 0;
    arcadeLastEnemy.clear();
    defaultMenu = menu;
}

void GameManager::ClearToMenu() { ClearRunTo(MenuId::SelectModeMenu); }
void GameManager::ClearToTowerMenu() { ClearRunTo(MenuId::TowerModeMainMenu); }
void GameManager::ClearToMainMenu() { ClearRunTo(MenuId::MainMenu); }

// Leaves totalBonus and arcadeLastEnemy as they are, unlike ClearRunTo, because the bracket goes
// on after a won round.
void GameManager::ClearToTournament() {
    currentHP = 0;
    defaultMenu = MenuId::TournamentMainMenu;
}

}  // namespace kestrix
