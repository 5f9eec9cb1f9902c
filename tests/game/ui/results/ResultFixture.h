#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/BattleRun.h"
#include "battle/InGameManager.h"
#include "data/ConfigDataManager.h"
#include "engine/core/World.h"
#include "engine/resources/Resources.h"
#include "engine/runtime/Services.h"
#include "fighters/BaseCharacter.h"
#include "game/modes/TrackingRecorder.h"
#include "modes/GameManager.h"
#include "save/DataManager.h"
#include "services/AdsManager.h"
#include "services/SceneSetup.h"
#include "support/TempDir.h"
#include "support/WorldFixture.h"
#include "ui/EndScreen.h"
#include "ui/menus/CanvasManager.h"
#include "ui/menus/DialogManager.h"
#include "ui/menus/LoadingOverlays.h"
#include "ui/screens/ResultScreens.h"

namespace kestrix::test {

/// A world as the game makes it for a fight from the menus: the saved records booted (in memory),
/// the persistent interface, the scripted advertising service, the analytics recorded, and a battle
/// loaded over "EmptyMenu". The content root is the shipped one plus a plain "SettingMenu".
class ResultFixture : public WorldFixture {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        const fs::path shipped = engine::Resources::ContentRoot();
        // The shipped content by link, the layouts by copy so a test may add to them.
        for (const auto& entry : fs::directory_iterator(shipped)) {
            if (entry.path().filename() != "Prefabs") {
                fs::create_symlink(entry.path(), content.Path() / entry.path().filename());
                continue;
            }
            for (const auto& prefab : fs::directory_iterator(entry.path())) {
                const fs::path to = content.Path() / "Prefabs" / prefab.path().filename();
                fs::create_directories(to.parent_path());
                if (prefab.path().filename() == "UI") {
                    fs::copy(prefab.path(), to, fs::copy_options::recursive);
                } else {
                    fs::create_symlink(prefab.path(), to);
                }
            }
        }
        std::ofstream(content.Path() / "Prefabs" / "UI" / "SettingMenu.json")
            << R"({"_UILayer": "Menu", "root": {"name": "SettingMenu", "kind": "node", "stretch": true}})";
        engine::Resources::SetContentRoot(content.Path());
        RegisterResultScreens();
        RegisterGenericDialogs();
        WorldFixture::SetUp();
    }
    void TearDown() override {
        WorldFixture::TearDown();
        engine::Resources::SetContentRoot({});
    }

    /// A fresh world with a battle of `setup` whose fight has started; `beforeMatch` runs once the
    /// records are booted (a tournament to join, a balance to set).
    void Begin(const BattleSetup& setup, const std::function<void()>& beforeMatch = {}) {
        world.reset();
        world = std::make_unique<engine::World>();
        engine::Services::Configure(dir.Path(), 7);
        RegisterScenes(*world);
        BootSaveData(false);
        BuildPersistentUI();
        auto owned = std::make_unique<ScriptedAdsProvider>();
        ads = owned.get();
        AdsNetwork::I()->SetProvider(std::move(owned));
        AdsManager::I()->Init();
        CanvasManager::Push("EmptyMenu");
        if (beforeMatch) beforeMatch();
        ASSERT_TRUE(PrepareBattle(setup));
        GameManager::I()->ApplyMatchStart();
        ASSERT_TRUE(world->scenes().LoadSceneImmediate(SceneIndex::Battle));
        battle = InGameManager::I();
        // The battle's stand-in result screen is not shown where the menus run.
        if (auto* end = world->FindObjectOfType<EndScreen>()) end->SetEnabled(false);
        for (int i = 0; i < 400 && !battle->fightStarted; ++i) Step(1);
        ASSERT_TRUE(battle->fightStarted);
        Step(1);  // the pause button is up
        // After the tracking's first frame, which sets up its own sinks.
        events.clear();
        RecordTrackingInto(events);
    }

    /// Knocks out the loser and runs the end of the fight until its result is reported.
    void Finish(bool playerWins) {
        (playerWins ? battle->npcP2 : battle->playerP1)->SetHP(0);
        for (int i = 0; i < 900 && !BattleContext::Current().result.finished; ++i) Step(1);
        ASSERT_TRUE(BattleContext::Current().result.finished);
    }

    [[nodiscard]] bool Tracked(const std::string& line) const {
        return std::find(events.begin(), events.end(), line) != events.end();
    }
    [[nodiscard]] static std::string TopMenu() {
        const BaseUIMenu* top = CanvasManager::GetTopMenu(eUILayer::Menu);
        return top != nullptr ? top->UIIdentifier : "";
    }
    /// Steps until `index` is the active scene (the loading overlay fades in first) or a few seconds pass.
    void WaitForScene(int index) {
        for (int i = 0; i < 120 && ActiveScene() != index; ++i) Step(1);
    }
    [[nodiscard]] int ActiveScene() const {
        const engine::Scene* s = world->scenes().GetActiveScene();
        return s != nullptr ? s->buildIndex() : -1;
    }

    TempDir content;
    TempDir dir;
    ScriptedAdsProvider* ads = nullptr;
    InGameManager* battle = nullptr;
    std::vector<std::string> events;
};

}  // namespace kestrix::test
