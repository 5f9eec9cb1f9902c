/*
 * Prepares, builds, runs and reports a battle. PrepareBattle writes the setup into GameManager,
 * lets it choose whatever was left open and copies the result into the BattleContext rules, which
 * BuildBattleScene then reads, so preparing must come before loading the scene. PlayHeadlessMatch
 * shows the full order: current world, services, preparation, scene, autoplayer, steps, and the
 * outcome read while the world still exists. The short queries at the end let a caller poll the
 * context and the HUD for how far the battle has got.
 */
#include "battle/BattleRun.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Singleton.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Services.h"
#include "ai/AutoPlayer.h"
#include "battle/BattleContext.h"
#include "battle/BattleHash.h"
#include "battle/InGameManager.h"
#include "data/ConfigDataManager.h"
#include "effects/CameraFxHandle.h"
#include "fighters/BaseCharacter.h"
#include "modes/GameManager.h"
#include "modes/TowerManager.h"
#include "services/AudioManager.h"
#include "services/SceneSetup.h"
#include "ui/EndScreen.h"
#include "ui/HudView.h"
#include "ui/InGameGUI.h"
#include "ui/PauseOverlay.h"
#include "ui/TouchControlsView.h"
#include "ui/TutorialCanvas.h"

namespace kestrix {

namespace {

// Printing and parsing both cast between position and enum value, so a new mode needs its name at
// the matching position. Parsing accepts just these spellings, "TRANING" included.
constexpr const char* kModeNames[] = {"ARCADE", "VERSUS", "SURVIVAL", "TRANING", "TOURNAMENT", "TOWER"};
constexpr const char* kDifficultNames[] = {"EASY", "MEDIUM", "HARD", "HELL"};

}  // namespace

const char* GameModeName(GameMode mode) {
    auto i = static_cast<size_t>(mode);
    return i < std::size(kModeNames) ? kModeNames[i] : "?";
}

const char* GameDifficultName(GameDifficult difficult) {
    auto i = static_cast<size_t>(difficult);
    return i < std::size(kDifficultNames) ? kDifficultNames[i] : "?";
}

// The match is exact and case-sensitive. On false, `out` is untouched, so a default set by the
// caller survives.
bool ParseGameMode(const std::string& text, GameMode& out) {
    for (size_t i = 0; i < std::size(kModeNames); ++i) {
        if (text == kModeNames[i]) {
            out = static_cast<GameMode>(i);
            return true;
        }
    }
    return false;
}

bool ParseGameDifficult(const std::string& text, GameDifficult& out) {
    for (size_t i = 0; i < std::size(kDifficultNames); ++i) {
        if (text == kDifficultNames[i]) {
            out = static_cast<GameDifficult>(i);
            return true;
        }
    }
    return false;
}

// Returns false when the tables or the tower's stages fail to load. In the tower case GameManager
// already holds the new setup, but the context's rules have not been resolved.
bool PrepareBattle(const BattleSetup& setup) {
    if (!ConfigDataManager::LoadAll()) {
        engine::Log::Error("battle: the data tables could not be loaded");
        return false;
    }
    const auto count = static_cast<int>(ConfigDataManager::configFighter()->records.size());
    GameManager* game = GameManager::I();
    game->gameMode = setup.mode;
    // Training always plays at medium.
    game->gameDifficult = setup.mode == GameMode::TRANING ? GameDifficult::MEDIUM : setup.difficulty;
    game->BoostPower = setup.boostPower;
    game->BoostHp = setup.boostHp;
    game->BoostKi = setup.boostKi;
    // Clears what an earlier match left behind, so that a battle entered directly does not depend
    // on what was played before it.
    game->currentHP = 0;
    game->arcadeLastEnemy.clear();
    game->IsTutorialMatch = false;
    game->player = setup.player;
    game->npc = setup.npc;
    if (setup.map >= 0) game->map = setup.map;
    if (setup.mode == GameMode::TOWER) {
        TowerManager* tower = TowerManager::I();
        if (tower->MaxStage() == 0 && !tower->Init()) return false;
        // With 10 stages a request for 15 becomes 9, the last index. The inner max keeps the upper
        // bound at 0 or more, since std::clamp needs its bounds in order.
        if (setup.towerStage >= 0)
            tower->mSaveGameData.CurrentTower = std::clamp(setup.towerStage, 0, std::max(0, tower->MaxStage() - 1));
        tower->StartFightTower();
    }
    // A named opponent or map stays; -1 (or the fighter count) leaves them to the mode's rules.
    FixedChoices fixed;
    // With 20 fighters, 0 to 19 name an opponent, while -1 and 20 leave the choice open.
    fixed.npc = setup.npc >= 0 && setup.npc < count;
    fixed.map = setup.map >= 0;
    game->ChooseMatch(fixed);
    // Has to follow ChooseMatch, or the rules would miss the opponent and map it picks.
    ResolveBattleRules();
    return true;
}

void ResolveBattleRules() {
    GameManager* game = GameManager::I();
    BattleContext& ctx = BattleContext::Current();
    // Replaces the whole rules object, so the difficulty override has to come after it.
    ctx.rules = game->MakeBattleRules();
    // A battle entered directly plays at the difficulty it names, for the fighters'
    // multipliers too; the player's saved difficulty is left as it is.
    ctx.rules.savedDifficulty = game->gameDifficult;
    // Set before the scene is built, so a failure during the build already reaches the game.
    ctx.host = game;
}

bool StartAutoplay(const BattleSetup& setup, uint64_t seed) {
    // A battle without autoplay counts as success; false means that the autoplayer was wanted but
    // could not be attached.
    if (!setup.autoplay) return true;
    return AttachAutoPlayer(setup.playerSkill, seed) != nullptr;
}

void BuildBattleScene(engine::Scene& /*scene*/) {
    // The rig first: the backdrop's parallax reads the camera after the rig has moved.
    engine::GameObject* rig = engine::GameObject::Create("CameraRig");
    rig->transform()->SetPosition({0, 100, -30});
    rig->AddComponent<CameraFxHandle>();
    engine::GameObject* shake = engine::GameObject::Create("CameraShake");
    // The camera hangs under the shake object and that under the rig, so a shake adds to the rig's
    // movement instead of overwriting it.
    shake->transform()->SetParent(rig->transform(), false);
    shake->AddComponent<CameraShake>();
    engine::GameObject* cam = engine::GameObject::Create("Main Camera");
    cam->transform()->SetParent(shake->transform(), false);
    auto* camera = cam->AddComponent<engine::Camera>();
    camera->SetOrthographicSize(CameraFxHandle::kNearSize);
    camera->SetBackgroundColor(engine::Color{0.08f, 0.08f, 0.1f, 1.0f});

    // Made with the scene, so its sources exist before the first banner asks for a sound.
    (void)AudioManager::I();
    engine::GameObject* hud = engine::GameObject::Create("InGameGUI");
    hud->AddComponent<InGameGUI>();
    // InGameGUI is added in either case; just the views depend on the flag, which must therefore
    // be set before the scene loads.
    if (BattleContext::Current().buildViews) {
        hud->AddComponent<HudView>();
        hud->AddComponent<TouchControlsView>();
        hud->AddComponent<PauseOverlay>();
        hud->AddComponent<EndScreen>();
        if (BattleContext::Current().rules.isTutorialMatch) hud->AddComponent<TutorialCanvas>();
    }
    // Comes last, so the camera, audio and HUD objects exist by the time the manager is added.
    engine::GameObject::Create("InGameManager")->AddComponent<InGameManager>();
}

BattleOutcome ReadBattleOutcome() {
    BattleOutcome o;
    o.frames = engine::Time::frameCount();
    // The context outlives the battle scene: a round that went back to the menus still reports.
    const BattleContext& ctx = BattleContext::Current();
    o.p1Id = ctx.rules.playerId;
    o.p2Id = ctx.rules.npcId;
    o.ended = ctx.result.ended;
    o.playerWon = ctx.result.playerWon;
    o.endFrame = ctx.result.endFrame;
    o.finished = ctx.result.finished;
    o.resultMenu = MenuIdName(ctx.result.resultMenu);
    o.opponentsDefeated = ctx.events.Count(BattleEventKind::OpponentReplaced);
    // The HP frozen at the knock-out serves as the fallback for when the fighters are gone.
    o.p1HP = ctx.result.p1HP;
    o.p1MaxHP = ctx.result.p1MaxHP;
    o.p2HP = ctx.result.p2HP;
    o.p2MaxHP = ctx.result.p2MaxHP;
    // Live fighters take precedence. A match stopped by its frame limit has no final knock-out, so
    // its frozen HP may still be the default 0.
    if (InGameManager* battle = InGameManager::Peek()) {
        o.reborns = battle->RebornCounter;
        if (BaseCharacter* p1 = battle->playerP1.Get()) {
            o.p1HP = p1->HP();
            o.p1MaxHP = p1->maxHP;
        }
        if (BaseCharacter* p2 = battle->npcP2.Get()) {
            o.p2HP = p2->HP();
            o.p2MaxHP = p2->maxHP;
        }
    }
    o.hash = BattleStateHash();
    o.failure = ctx.failure;
    return o;
}

BattleOutcome PlayHeadlessMatch(const BattleSetup& setup, uint64_t seed, int maxFrames,
                                const std::filesystem::path& dataDir) {
    // Declared outside the block so that it outlives the world, which is destroyed at the closing
    // brace, before the singletons are reset.
    BattleOutcome outcome;
    {
        engine::World world;
        // Must come before the first use of BattleContext::Current(), which looks its context up
        // in the current world.
        world.MakeCurrent();
        world.SetRenderingEnabled(false);
        world.time().targetFrameRate = 30;
        engine::Services::Configure(dataDir, seed);
        RegisterScenes(world);
        BattleContext::Current().buildViews = false;
        bool loaded = PrepareBattle(setup) && world.scenes().LoadSceneImmediate(SceneIndex::Battle);
        // Fail keeps the first reason, so a more exact one recorded while loading is not replaced
        // by this general text.
        if (!loaded) BattleContext::Current().Fail("the battle could not be prepared (tables, tower or scene)");
        if (loaded && !StartAutoplay(setup, seed)) BattleContext::Current().Fail("the autoplayer has no AI profile");
        if (loaded && !BattleContext::Current().Failed()) {
            for (int f = 0; f < maxFrames; ++f) {
                // Fixed steps of a thirtieth of a second make the run independent of real time: a
                // maxFrames of 900 is at most 30 seconds of fight.
                world.Step(1.0 / 30.0);
                const BattleContext& ctx = BattleContext::Current();
                // Stops at the final knock-out without waiting for the end sequence, so `ended` is
                // the flag to read here, not `finished`.
                if (ctx.result.ended || ctx.Failed()) break;
            }
        }
        outcome = ReadBattleOutcome();
    }
    engine::ResetAllSingletons();
    return outcome;
}

std::string FormatBattleOutcome(const BattleOutcome& o) {
    // "none" covers a match that ran out of frames or failed, where playerWon means nothing.
    const char* winner = !o.ended ? "none" : (o.playerWon ? "player" : "npc");
    char line[256];
    std::snprintf(line, sizeof line,
                  "battle: winner=%s frames=%d end_frame=%d p1=%d hp=%d/%d p2=%d hp=%d/%d defeated=%d reborn=%d "
                  "menu=%s hash=%016" PRIx64,
                  // HP may go below zero on the killing hit (the setter does not clamp); show what the gauge shows.
                  winner, o.frames, o.endFrame, o.p1Id, std::max(o.p1HP, 0), o.p1MaxHP, o.p2Id, std::max(o.p2HP, 0),
                  o.p2MaxHP, o.opponentsDefeated, o.reborns, o.resultMenu.empty() ? "-" : o.resultMenu.c_str(), o.hash);
    return line;
}

std::string BattleFailure() {
    // Uses Find, so asking does not create a context. An empty string therefore means either no
    // failure or no battle yet.
    const BattleContext* ctx = BattleContext::Find();
    return ctx != nullptr ? ctx->failure : std::string();
}

bool BattleFinished() {
    // The context outlives the HUD: a round that went back to the menus has finished too.
    const BattleContext* ctx = BattleContext::Find();
    InGameGUI* gui = InGameGUI::Peek();
    // Either sign is enough: the context's flag survives a return to the menus, and an open result
    // menu counts even before that flag is set.
    return (ctx != nullptr && ctx->result.finished) || (gui != nullptr && gui->openedMenu != MenuId::None);
}

bool BattleLeft() {
    InGameGUI* gui = InGameGUI::Peek();
    return gui != nullptr && gui->leaveRequested;
}

bool BattleEndScreenUp() {
    InGameGUI* gui = InGameGUI::Peek();
    // Narrower than BattleFinished: it turns false again once the HUD has requested a scene
    // change.
    return gui != nullptr && gui->openedMenu != MenuId::None && !gui->requestedSceneChange;
}

void SetBattlePauseAllowed(bool allowed) {
    // With no overlay the call does nothing, so callers need not check first.
    if (PauseOverlay* pause = PauseOverlay::I()) pause->allowed = allowed;
}

}  // namespace kestrix
