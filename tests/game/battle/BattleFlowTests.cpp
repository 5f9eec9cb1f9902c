/*
 * Plays battles in the real battle scene and checks the battle manager, the HUD, the camera, the
 * game flow and the event log along the way. Most tests fill a BattleSetup, load the scene with
 * StartBattle, step through the opening with RunOpening, set a fighter's HP to 0 and then wait
 * with StepUntil for a menu, a new opponent or another scene. Choices that a BattleSetup is not
 * used for are written into GameManager in StartBattle's callback, which runs after preparation
 * and before the rules are resolved again and the scene loads. The frame limits passed to the
 * waits count steps of 1/30 s.
 */
#include "BattleFixture.h"

#include <algorithm>

#include "battle/BattleContext.h"
#include "battle/MapInfo.h"
#include "effects/CameraFxHandle.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "modes/GameManager.h"
#include "modes/TowerManager.h"
#include "save/DataManager.h"
#include "ui/Hub.h"
#include "ui/InGameGUI.h"

using namespace kestrix;

namespace {

class BattleFlowTest : public test::BattleFixture {
protected:
    // The table pointer is used without a check, so the tables must be loaded before this is
    // called. The tower test calls LoadAll for that reason, because it reads names before
    // StartBattle.
    const std::vector<ConfigFighterRecord>& Fighters() { return ConfigDataManager::configFighter()->records; }
    // Kills the current opponent the way a finishing hit would (through the HP setter).
    void KillOpponent() { P2()->SetHP(0); }
};

TEST_F(BattleFlowTest, BuildsMapAndBothFightersFromTheTables) {
    ASSERT_TRUE(ConfigDataManager::LoadAll());
    BattleSetup setup;
    setup.npc = 3;
    setup.map = 2;
    // One past the table, as the game flow may leave it: the battle builds fighter 0.
    StartBattle(setup, 7, "", [&] { GameManager::I()->player = static_cast<int>(Fighters().size()); });
    // The fighters do not exist right after the scene loads, so two frames pass before P1 and P2
    // are read.
    Step(2);
    ASSERT_NE(P1(), nullptr);
    ASSERT_NE(P2(), nullptr);
    EXPECT_EQ(P1()->mFighterConfig.name, Fighters()[0].name);
    EXPECT_EQ(P2()->mFighterConfig.name, Fighters()[3].name);
    EXPECT_EQ(P1()->levelPowerInfo.size(), Fighters()[0].GetLevelData().size());
    // The link has to hold both ways, since each fighter finds its target through its own
    // reference.
    EXPECT_EQ(P1()->_oppenent.Get(), P2());
    EXPECT_EQ(P2()->_oppenent.Get(), P1());

    MapInfo* map = battle->currentMap.Get();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->gameObject()->tag(), "MAP");
    EXPECT_LT(map->left, map->right);
    EXPECT_EQ(P1()->transform()->position().x, map->p1SpawmPoint->position().x);
    EXPECT_EQ(P2()->transform()->position().x, map->p2SpawmPoint->position().x);
    EXPECT_TRUE(CameraFxHandle::I()->isInitDone);
    EXPECT_EQ(InGameGUI::I()->p1Hub->avatarPath, "UI/MenuAvatar/" + Fighters()[0].image);
    EXPECT_EQ(InGameGUI::I()->p2Hub->avatarPath, "UI/MenuAvatar/" + Fighters()[3].image);
    EXPECT_EQ(P1()->stateID(), StateID::NullStateID);
}

// Each transformation shows the new form's own avatar; the base one comes back only with a new fighter.
TEST_F(BattleFlowTest, HudAvatarFollowsTheFightersForm) {
    ASSERT_TRUE(ConfigDataManager::LoadAll());
    BattleSetup setup;
    setup.player = 0;
    setup.npc = 3;
    StartBattle(setup);
    Step(2);
    ASSERT_NE(P1(), nullptr);
    const std::string base = "UI/MenuAvatar/" + Fighters()[0].image;
    ASSERT_GE(P1()->levelPowerInfo.size(), 3u);
    Hub* hub = InGameGUI::I()->p1Hub.Get();
    P1()->PowerUpLevel();
    EXPECT_EQ(hub->avatarPath, base + "_2");
    P1()->PowerUpLevel();
    EXPECT_EQ(hub->avatarPath, base + "_3");
    // The fighter is on form 3 by now, so n forms need n - 3 more calls and this loop makes n - 2.
    // With three forms it runs once, and that call must leave the avatar at "_3".
    for (size_t i = 3; i <= P1()->levelPowerInfo.size(); ++i) P1()->PowerUpLevel();  // past the last form
    EXPECT_EQ(hub->avatarPath, base + "_" + std::to_string(P1()->levelPowerInfo.size()));
    EXPECT_EQ(InGameGUI::I()->p2Hub->avatarPath, "UI/MenuAvatar/" + Fighters()[3].image);

    // A form without an avatar of its own keeps the base one.
    hub->SetAvatar("black");
    hub->SetAvatarForm(1);
    EXPECT_EQ(hub->avatarPath, "UI/MenuAvatar/black");
    hub->SetAvatarForm(0);
    EXPECT_EQ(hub->avatarPath, "UI/MenuAvatar/black");
}

TEST_F(BattleFlowTest, RandomPlayerIsAnUnlockedFighterOtherThanTheOpponent) {
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        // PrepareBattle turns player -1 into a drawn fighter. Sixty fixed seeds cover many draws
        // and still repeat exactly from run to run, and no scene is needed because the choice is
        // made during preparation.
        engine::Services::Random().Seed(seed);
        BattleSetup setup;
        setup.mode = GameMode::VERSUS;
        setup.player = -1;
        setup.npc = 0;
        ASSERT_TRUE(PrepareBattle(setup));
        GameManager* game = GameManager::I();
        EXPECT_NE(game->player, 0);
        EXPECT_TRUE(DataManager::I()->IsUnlockCharacter(Fighters()[static_cast<size_t>(game->player)].name));
        EXPECT_EQ(game->npc, 0);
    }
}

TEST_F(BattleFlowTest, MapOutsideTheTableFallsBackToTheFirst) {
    // The capture has to be in place before StartBattle, as the bad map index is reported while
    // the battle is being set up.
    engine::LogCapture log;
    BattleSetup setup;
    setup.map = 999;
    StartBattle(setup);
    Step(2);
    EXPECT_NE(battle->currentMap.Get(), nullptr);
    EXPECT_EQ(log.Count("map 999"), 1);
}

TEST_F(BattleFlowTest, MissingAiProfileIsReportedAndTheFightStillRuns) {
    engine::LogCapture log;
    StartBattle(BattleSetup{}, 7, "", [] { GameManager::I()->enemyAILv = 99999; });
    ASSERT_TRUE(RunOpening());
    EXPECT_EQ(log.Count("no AI profile with id 99999"), 1);
    // Three seconds of fighting without a profile. The opponent has to survive them so that the
    // knock-out below is what wins the battle.
    Step(90);
    EXPECT_FALSE(P2()->isDead());
    P2()->SetHP(0);
    EXPECT_TRUE(battle->battleWon);
}

TEST_F(BattleFlowTest, OpeningHoldsTheFightersThenStartsBoth) {
    StartBattle(BattleSetup{});
    // 0.8 + 0.5 + 0.5 + 0.3 + 0.2 + 0.8 + 0.5 + 0.8 s of opening.
    Step(120);
    // The waits add up to 4.4 s, or 132 frames. Frame 120 is therefore still inside the opening,
    // and the 30 further frames allowed below reach past its end.
    EXPECT_FALSE(battle->fightStarted);
    EXPECT_EQ(P1()->stateID(), StateID::NullStateID);
    EXPECT_EQ(InGameGUI::I()->readyCount, 1);
    EXPECT_TRUE(GameManager::I()->HavePlayGame);
    ASSERT_TRUE(RunOpening(30));
    EXPECT_EQ(InGameGUI::I()->fightCount, 1);
    EXPECT_TRUE(InGameGUI::I()->menuBtn->activeSelf());
    EXPECT_NE(P1()->stateID(), StateID::NullStateID);
    EXPECT_NE(P2()->stateID(), StateID::NullStateID);
}

TEST_F(BattleFlowTest, PlayerDeathEndsTheFightAndOpensTheRewardMenu) {
    StartBattle(BattleSetup{});
    ASSERT_TRUE(RunOpening());
    P1()->SetHP(0);
    // No frame is stepped after SetHP, so the setter itself has to end the fight. The menu comes
    // later, at the end of the closing sequence, which gets up to 600 frames, or 20 s.
    EXPECT_TRUE(battle->battleEnded);
    EXPECT_FALSE(battle->battleWon);
    EXPECT_EQ(InGameGUI::I()->loseFxCount, 1);
    ASSERT_TRUE(StepUntil([] { return InGameGUI::I()->openedMenu != MenuId::None; }, 600));
    EXPECT_EQ(InGameGUI::I()->openedMenu, MenuId::RewardMenu);
    EXPECT_FALSE(GameManager::I()->isWin);
}

TEST_F(BattleFlowTest, RebornRestoresTheFractionAndReplaysTheOpening) {
    StartBattle(BattleSetup{});
    ASSERT_TRUE(RunOpening());
    P1()->SetHP(0);
    ASSERT_TRUE(StepUntil([] { return InGameGUI::I()->openedMenu != MenuId::None; }, 600));
    battle->Reborn(0.5f);
    EXPECT_EQ(battle->RebornCounter, 1);
    // The cast drops the fraction, so a maximum of 101 would give 50.
    EXPECT_EQ(P1()->HP(), static_cast<int>(P1()->maxHP * 0.5f));
    EXPECT_FALSE(P1()->isDead());
    // RunOpening returns at once while fightStarted is true. Clearing it makes the call step
    // through the second opening, without which the counts below would be read too early.
    battle->fightStarted = false;
    ASSERT_TRUE(RunOpening());
    // The HUD counters run on across a rebirth, so 2 means one from each opening.
    EXPECT_EQ(InGameGUI::I()->readyCount, 2);
    EXPECT_EQ(InGameGUI::I()->fightCount, 2);
    EXPECT_EQ(P1()->stateID(), StateID::IdleStateID);
}

TEST_F(BattleFlowTest, WinningTheTutorialMatchGoesStraightBackToTheMenus) {
    StartBattle(BattleSetup{}, 7, "", [] { GameManager::I()->IsTutorialMatch = true; });
    ASSERT_TRUE(RunOpening());
    KillOpponent();
    ASSERT_TRUE(
        StepUntil([&] { return world->scenes().GetActiveScene()->buildIndex() == SceneIndex::MainScene; }, 900));
    // The battle scene has been unloaded by now and `battle` points at a manager that went with
    // it, so the rest of the test reads GameManager instead.
    GameManager* game = GameManager::I();
    EXPECT_FALSE(game->IsTutorialMatch);
    EXPECT_EQ(game->defaultMenu, MenuId::MainMenu);
    EXPECT_EQ(InGameManager::Peek(), nullptr);  // the battle scene is gone
}

TEST_F(BattleFlowTest, SurvivalReplacesTheFallenOpponentAboveItsPlace) {
    BattleSetup setup;
    setup.mode = GameMode::SURVIVAL;
    setup.npc = -1;
    StartBattle(setup);
    ASSERT_TRUE(RunOpening());
    // Taken before the knock-out, because the replacement overwrites npc with the id of the new
    // opponent.
    const int oldId = GameManager::I()->npc;
    // Held as a Ref because the fallen fighter is destroyed later in this test. The Ref then tests
    // false, which is how its removal is noticed below, where a raw pointer would dangle.
    engine::Ref<BaseCharacter> old = P2();
    const int playerHp = P1()->HP();
    KillOpponent();
    EXPECT_FALSE(battle->battleEnded);
    ASSERT_TRUE(StepUntil([&] { return battle->opponentsSpawned == 1; }, 600));
    // Read as soon as the replacement appears, while the fallen fighter still exists, since the
    // new one is placed 30 units above this spot.
    engine::Vector3 oldPos = old->transform()->position();
    EXPECT_NE(P2(), old.Get());
    EXPECT_FLOAT_EQ(P2()->transform()->position().y, oldPos.y + 30.0f);
    EXPECT_EQ(GameManager::I()->arcadeLastEnemy, std::vector<int32_t>{oldId});
    EXPECT_NE(GameManager::I()->npc, GameManager::I()->player);
    EXPECT_EQ(P1()->_oppenent.Get(), P2());
    // The old one goes after a second; the new one fights about three seconds later.
    ASSERT_TRUE(StepUntil([&] { return !old; }, 60));
    EXPECT_EQ(P2()->stateID(), StateID::NullStateID);
    ASSERT_TRUE(StepUntil([&] { return P2()->stateID() != StateID::NullStateID; }, 120));
    // The player's HP carries over to the next opponent, neither refilled nor reduced by the
    // change.
    EXPECT_EQ(P1()->HP(), playerHp);
    EXPECT_FALSE(battle->battleEnded);
}

TEST_F(BattleFlowTest, SurvivalFifthOpponentWinsTheRun) {
    BattleSetup setup;
    setup.mode = GameMode::SURVIVAL;
    StartBattle(setup);
    ASSERT_TRUE(RunOpening());
    // Four recorded opponents make the current one the fifth. Its fall ends the run in place of
    // calling a replacement, which is why opponentsSpawned is still 0 at the end.
    GameManager::I()->arcadeLastEnemy = {2, 3, 4, 5};
    KillOpponent();
    EXPECT_TRUE(battle->battleEnded);
    EXPECT_TRUE(battle->battleWon);
    ASSERT_TRUE(StepUntil([] { return InGameGUI::I()->openedMenu != MenuId::None; }, 900));
    EXPECT_EQ(InGameGUI::I()->openedMenu, MenuId::RewardMenu);
    EXPECT_TRUE(GameManager::I()->isWin);
    EXPECT_EQ(battle->opponentsSpawned, 0);
}

TEST_F(BattleFlowTest, TowerStageFightsEveryEnemyBeforeItsResult) {
    ASSERT_TRUE(ConfigDataManager::LoadAll());
    TowerManager* tower = TowerManager::I();
    TowerConfigData stage;
    stage.Enemies = {Fighters()[2].name, Fighters()[5].name, Fighters()[6].name};
    // The stage is put in place before StartBattle, so that the battle takes its enemies from
    // here. It replaces the whole record list, leaving this as the single stage.
    tower->Config.Record = {stage};
    BattleSetup setup;
    setup.mode = GameMode::TOWER;
    StartBattle(setup);
    ASSERT_TRUE(RunOpening());
    std::vector<std::string> fought;
    for (int enemy = 0; enemy < 3; ++enemy) {
        // A replacement arrives in the null state and cannot fight yet, so each round waits until
        // it has left that state. The first opponent already has, after the opening, and passes at
        // once.
        ASSERT_TRUE(StepUntil([&] { return P2()->stateID() != StateID::NullStateID; }, 300)) << enemy;
        fought.push_back(P2()->mFighterConfig.name);
        KillOpponent();
        // Three enemies need two replacements: opponentsSpawned reaches 1 after the first
        // knock-out and 2 after the second, and the third ends the battle.
        if (enemy < 2) {
            EXPECT_FALSE(battle->battleEnded);
            ASSERT_TRUE(StepUntil([&] { return battle->opponentsSpawned == enemy + 1; }, 600));
        }
    }
    EXPECT_EQ(fought, stage.Enemies);
    EXPECT_TRUE(battle->battleWon);
    ASSERT_TRUE(StepUntil([] { return InGameGUI::I()->openedMenu != MenuId::None; }, 900));
    EXPECT_EQ(InGameGUI::I()->openedMenu, MenuId::TowerRewardMenu);
    EXPECT_TRUE(InGameGUI::I()->openedMenuParamWin);
}

TEST_F(BattleFlowTest, PreparingABattleLeavesTheSavedDifficultyAlone) {
    // The saved and the chosen difficulty differ on purpose, so each check below shows which of
    // the two it was given: HELL in the battle's rules, EASY in the save and in the game flow's
    // own rules.
    DataManager::I()->saveData.gameDifficult = GameDifficult::EASY;
    BattleSetup setup;
    setup.difficulty = GameDifficult::HELL;
    ASSERT_TRUE(PrepareBattle(setup));
    EXPECT_EQ(DataManager::I()->gameDifficult(), GameDifficult::EASY);
    const BattleRules& rules = BattleContext::Current().rules;
    EXPECT_EQ(rules.matchDifficulty, GameDifficult::HELL);
    EXPECT_EQ(rules.savedDifficulty, GameDifficult::HELL);  // a battle entered directly plays as it names
    // The game flow's own rules read the saved difficulty instead.
    EXPECT_EQ(GameManager::I()->MakeBattleRules().savedDifficulty, GameDifficult::EASY);
}

TEST_F(BattleFlowTest, AWonTournamentRoundReportsItsOutcomeAfterLeavingTheScene) {
    BattleSetup setup;
    setup.mode = GameMode::TOURNAMENT;
    StartBattle(setup);
    ASSERT_TRUE(RunOpening());
    KillOpponent();
    ASSERT_TRUE(
        StepUntil([&] { return world->scenes().GetActiveScene()->buildIndex() == SceneIndex::MainScene; }, 900));
    ASSERT_EQ(InGameManager::Peek(), nullptr);
    // The manager is already gone, so the outcome has to come from data that outlives the battle
    // scene.
    BattleOutcome o = ReadBattleOutcome();
    EXPECT_TRUE(o.ended);
    EXPECT_TRUE(o.finished);
    EXPECT_TRUE(o.playerWon);
    EXPECT_GT(o.endFrame, 0);
    EXPECT_GT(o.p1HP, 0);
    EXPECT_LE(o.p2HP, 0);
    EXPECT_TRUE(BattleFinished());
    EXPECT_NE(FormatBattleOutcome(o).find("winner=player"), std::string::npos);
    EXPECT_TRUE(GameManager::I()->NeedShowRating);
    EXPECT_EQ(GameManager::I()->defaultMenu, MenuId::TournamentMainMenu);
}

TEST_F(BattleFlowTest, TheCameraFollowsTheNewOpponentThroughTheReplacement) {
    BattleSetup setup;
    setup.mode = GameMode::SURVIVAL;
    StartBattle(setup);
    ASSERT_TRUE(RunOpening());
    KillOpponent();
    ASSERT_TRUE(StepUntil([&] { return battle->opponentsSpawned == 1; }, 600));
    // The rig stores transforms, not fighters, so the checks in the loop compare it with the
    // transforms of the current P1 and P2.
    CameraFxHandle* cam = CameraFxHandle::I();
    // From the new opponent's arrival until it fights, the rig frames the player and it.
    int frames = 0;
    // The frame limit keeps the test from hanging if the new opponent does not start to fight.
    while (P2()->stateID() == StateID::NullStateID && frames < 200) {
        ASSERT_EQ(cam->npcP2.Get(), P2()->transform()) << frames;
        ASSERT_EQ(cam->playerP1.Get(), P1()->transform()) << frames;
        EXPECT_FALSE(cam->showOnlyP2) << frames;
        Step(1);
        ++frames;
    }
    // Also proves that the loop ran. If the opponent had started fighting at once, the camera
    // checks would have passed without being made.
    EXPECT_GT(frames, 90);  // the arrival takes about four seconds
}

TEST_F(BattleFlowTest, TheEventsTellTheWholeFightOnce) {
    std::vector<BattleEvent> seen;
    // Subscribed before StartBattle, so that events told while the battle is set up are recorded
    // too. Gauge events are left out, as the checks below are about the course of the fight.
    int token = BattleContext::Current().events.Subscribe([&](const BattleEvent& e) {
        if (!IsGaugeEvent(e.kind)) seen.push_back(e);
    });
    BattleSetup setup;
    setup.mode = GameMode::VERSUS;
    setup.autoplay = true;
    setup.playerSkill = GameDifficult::HELL;
    setup.difficulty = GameDifficult::EASY;
    StartBattle(setup, 11);
    // StartBattle does not start the autoplay, so it is started here once the scene is loaded. The
    // fixed seed makes the fight repeatable, and the 9000 frames allowed for it are five minutes
    // of game time.
    ASSERT_TRUE(StartAutoplay(setup, 11));
    ASSERT_TRUE(StepUntil([] { return BattleFinished(); }, 9000));
    BattleContext::Current().events.Unsubscribe(token);
    auto count = [&](BattleEventKind k) {
        return std::count_if(seen.begin(), seen.end(), [k](const BattleEvent& e) { return e.kind == k; });
    };
    EXPECT_EQ(count(BattleEventKind::BattleStarted), 1);
    EXPECT_EQ(count(BattleEventKind::KnockOut), 1);
    EXPECT_EQ(count(BattleEventKind::Win), 1);
    EXPECT_EQ(count(BattleEventKind::BattleFinished), 1);
    EXPECT_GT(count(BattleEventKind::Hit), 0);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().kind, BattleEventKind::BattleFinished);
    auto ko = std::find_if(seen.begin(), seen.end(),
                           [](const BattleEvent& e) { return e.kind == BattleEventKind::KnockOut; });
    auto win =
        std::find_if(seen.begin(), seen.end(), [](const BattleEvent& e) { return e.kind == BattleEventKind::Win; });
    EXPECT_NE(ko->side, win->side);  // `side` of a knock-out is the fighter knocked out
    EXPECT_EQ(ko->detail, 1);        // it ended the fight
    // The skill settings favour the player, but the test does not count on that: whichever side
    // falls, the recorded result has to agree with the knock-out event.
    EXPECT_EQ(ko->side == BattleSide::Npc, BattleContext::Current().result.playerWon);
    // Nothing happens to the fighters between the knock-out and the end of the sequence
    // (the finishing hit itself is told once it has been taken).
    for (auto it = ko + 1; it != seen.end(); ++it) {
        // The finishing hit follows the knock-out in the list but shares its frame and its side,
        // the fighter struck. A hit in a later frame or on the other fighter fails the check.
        bool finishingHit = it->kind == BattleEventKind::Hit && it->frame == ko->frame && it->side == ko->side;
        EXPECT_TRUE(finishingHit || it->kind == BattleEventKind::Win || it->kind == BattleEventKind::Death ||
                    it->kind == BattleEventKind::BattleFinished || it->kind == BattleEventKind::ClashEnd)
            << BattleEventJson(*it);
    }
    // Equal frames are accepted, because several events can be told in one frame, as the knock-out
    // and its finishing hit are.
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i - 1].frame, seen[i].frame);
}

}  // namespace
