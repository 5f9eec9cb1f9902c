#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "battle/BattleHash.h"
#include "battle/BattleRun.h"
#include "battle/InGameManager.h"
#include "data/ConfigDataManager.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/InputScript.h"
#include "engine/input/TouchControls.h"
#include "engine/runtime/Services.h"
#include "fighters/BaseCharacter.h"
#include "services/SceneSetup.h"
#include "support/TempDir.h"
#include "support/WorldFixture.h"

namespace kestrix::test {

/// A battle scene built the way `kestrix --battle` builds it: choices into the
/// game flow, the battle scene loaded, frames stepped at 1/30 s.
class BattleFixture : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        engine::Services::Configure(dir.Path(), 7);
        RegisterScenes(*world);
    }
    void StartBattle(const BattleSetup& setup, uint64_t seed = 7, const std::string& script = "",
                     const std::function<void()>& beforeLoad = {}) {
        engine::Services::Random().Seed(seed);
        ASSERT_TRUE(PrepareBattle(setup));
        if (!script.empty()) {
            auto parsed = engine::InputScript::Parse(script, "test-script");
            ASSERT_TRUE(parsed.has_value());
            engine::TouchControls::Get().SetInputScript(*parsed);
        }
        if (beforeLoad) {
            beforeLoad();
            ResolveBattleRules();  // the choices changed after preparation
        }
        ASSERT_TRUE(world->scenes().LoadSceneImmediate(SceneIndex::Battle));
        battle = InGameManager::I();
    }
    BaseCharacter* P1() const { return battle->playerP1.Get(); }
    BaseCharacter* P2() const { return battle->npcP2.Get(); }
    /// Steps until the fight has started (the opening ran); false if it never does.
    bool RunOpening(int limit = 300) {
        for (int i = 0; i < limit && !battle->fightStarted; ++i) Step(1);
        return battle->fightStarted;
    }
    bool StepUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Step(1);
        }
        return done();
    }

    TempDir dir;
    InGameManager* battle = nullptr;
};

}  // namespace kestrix::test
