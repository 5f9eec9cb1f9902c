#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/battle/BattleFixture.h"
#include "effects/CameraFxHandle.h"
#include "engine/core/GameObject.h"
#include "modes/TowerManager.h"
#include "ui/PauseOverlay.h"

using namespace kestrix;

namespace {

/// The knock-out slow motion of a fight that goes on (survival's and the
/// tower's next opponent), with and without a pause in it.
class PauseTimeTest : public test::BattleFixture {
protected:
    void SetUp() override {
        engine::AudioSystem::SetMode(engine::AudioMode::Disabled);
        BattleFixture::SetUp();
    }

    /// A new world for each run: the last one goes with its single instances.
    void Begin(GameMode mode) {
        world.reset();
        world = std::make_unique<engine::World>();
        engine::Services::Configure(dir.Path(), 7);
        RegisterScenes(*world);
        if (mode == GameMode::TOWER) {
            ASSERT_TRUE(ConfigDataManager::LoadAll());
            const auto& fighters = ConfigDataManager::configFighter()->records;
            TowerConfigData stage;
            stage.Enemies = {fighters[2].name, fighters[5].name};
            TowerManager::I()->Config.Record = {stage};
        }
        BattleSetup setup;
        setup.mode = mode;
        StartBattle(setup);
        ASSERT_TRUE(RunOpening());
        Step(1);  // the pause button is up
    }

    struct Snapshot {
        double time;
        uint64_t hash;
        float x1, x2;
        int spawned;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot Snap() const {
        return {engine::Time::timeAsDouble(), BattleStateHash(), P1()->transform()->position().x,
                P2()->transform()->position().x, battle->opponentsSpawned};
    }

    /// Knocks the opponent out; `pauseAfter` frames into the slow motion pauses
    /// for `pauseFrames` (none when negative). Returns the frame times of the
    /// first 60 frames that ran unpaused after the knock-out.
    std::vector<float> KnockOut(GameMode mode, int pauseAfter, int pauseFrames) {
        Begin(mode);
        std::vector<float> frames;
        if (HasFatalFailure()) return frames;
        P2()->SetHP(0);
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.1f);
        EXPECT_FALSE(battle->battleEnded) << "the run goes on to its next opponent";
        int ran = 0;
        while (frames.size() < 60) {
            if (ran == pauseAfter && pauseFrames > 0) {
                PauseOverlay* pause = PauseOverlay::I();
                EXPECT_TRUE(pause != nullptr && pause->Open()) << "the pause is open to the player here";
                if (pause == nullptr || !pause->isOpen()) return frames;
                const Snapshot before = Snap();
                Step(pauseFrames);  // far past the slow motion's real-time length
                EXPECT_TRUE(Snap() == before) << "the fight moved under the pause";
                EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
                pause->Resume();
                EXPECT_GT(engine::Time::timeScale(), 0.0f);
                EXPECT_LT(engine::Time::timeScale(), 1.0f) << "the slow motion is still on after the pause";
            }
            Step(1);
            EXPECT_FALSE(engine::Time::frameWasPaused());
            frames.push_back(engine::Time::deltaTime());
            ++ran;
        }
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
        return frames;
    }
};

TEST_F(PauseTimeTest, APauseHoldsThroughTheKnockOutSlowMotionWhichThenGoesOnAsBefore) {
    struct Case {
        const char* name;
        GameMode mode;
        int pauseAfter;  // frames into the slow motion: its first second, then its rise
    };
    const Case cases[] = {
        {"survival, slow part", GameMode::SURVIVAL, 5},
        {"survival, rise", GameMode::SURVIVAL, 35},
        {"tower, slow part", GameMode::TOWER, 12},
        {"tower, rise", GameMode::TOWER, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> unpaused = KnockOut(c.mode, -1, 0);
        ASSERT_EQ(unpaused.size(), 60u);
        // The reference really is a slow motion that ends.
        EXPECT_NEAR(unpaused.front(), 0.1f / 30.0f, 1e-6f);
        EXPECT_NEAR(unpaused.back(), 1.0f / 30.0f, 1e-6f);
        const std::vector<float> paused = KnockOut(c.mode, c.pauseAfter, 120);
        EXPECT_EQ(paused, unpaused);
    }
}

// Whatever goes away holding a request gives it back, so the next scene is not left frozen or slowed.
TEST_F(PauseTimeTest, RequestsEndWithWhatHeldThem) {
    struct Case {
        const char* name;
        bool exitFirst;  // leave through the overlay's Exit, or the overlay just goes with the scene
    };
    for (const Case c : {Case{"exit", true}, Case{"overlay destroyed while open", false}}) {
        SCOPED_TRACE(c.name);
        Begin(GameMode::SURVIVAL);
        P2()->SetHP(0);
        Step(3);
        PauseOverlay* pause = PauseOverlay::I();
        ASSERT_TRUE(pause->Open());
        if (c.exitFirst) {
            pause->Exit();
        } else {
            engine::DestroyImmediate(pause->gameObject());
        }
        EXPECT_FALSE(engine::Time::HoldsScale(engine::TimeScaleOwner::Pause));
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.1f);  // the slow motion is still on
        engine::DestroyImmediate(CameraFxHandle::I()->gameObject());
        EXPECT_FALSE(engine::Time::HoldsScale(engine::TimeScaleOwner::KnockOut));
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    }
}

}  // namespace
