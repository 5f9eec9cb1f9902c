/*
 * Lets a seeded MonkeyDriver play a versus fight and the menus after it, and checks that the same
 * seed gives the same run. Run collects the menu log as lines and closes it with the balance and
 * scene, so comparing two vectors compares both the route and where it ended.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ResultFixture.h"
#include "kestrix/MonkeyDriver.h"

namespace kestrix::test {
namespace {

class MonkeyRunTest : public ResultFixture {
protected:
    /// The menu lines of a monkey run over a versus fight; the result menu is pushed when the fight
    /// ends, as the end of the fight does in the game.
    std::vector<std::string> Run(uint64_t seed, int frames) {
        BattleSetup setup;
        setup.mode = GameMode::VERSUS;
        Begin(setup);
        std::FILE* log = std::tmpfile();
        CanvasManager::SetMenuLog(log);
        app::MonkeyDriver driver(seed);
        bool pushed = false;
        for (int f = 1; f <= frames; ++f) {
            // The driver acts before the step, so its input is there for the frame about to run.
            driver.BeforeFrame(f);
            Step(1);
            // A finished result alone is not enough: the monkey may have left the battle by then,
            // and the menu belongs over the fight.
            if (!pushed && BattleContext::Current().result.finished && ActiveScene() == SceneIndex::Battle) {
                pushed = true;
                CanvasManager::Push("RewardMenu");
            }
        }
        // Detached before the file is read and closed, so no later menu line is written to a
        // closed stream.
        CanvasManager::SetMenuLog(nullptr);
        std::vector<std::string> lines;
        std::rewind(log);
        // A line of more than 255 characters arrives in several pieces, cut at the same places in
        // both runs.
        char buf[256];
        while (std::fgets(buf, sizeof buf, log) != nullptr) lines.emplace_back(buf);
        std::fclose(log);
        lines.push_back("zeni " + std::to_string(DataManager::I()->vire()) + " scene " + std::to_string(ActiveScene()));
        EXPECT_GT(driver.monkey().taps() + driver.monkey().signals(), 0);
        return lines;
    }
};

TEST_F(MonkeyRunTest, OneSeedWandersTheSameWay) {
    const std::vector<std::string> first = Run(21, 4500);
    EXPECT_EQ(first, Run(21, 4500));
    bool result = false;
    for (const std::string& l : first) result = result || l.rfind("menu: push RewardMenu", 0) == 0;
    EXPECT_TRUE(result) << "the monkey fought to the end of the match";
    // Takes the last character of the closing "scene N" line, so it relies on a one-digit scene
    // index.
    EXPECT_EQ(first.back().substr(first.back().size() - 1), std::to_string(SceneIndex::MainScene))
        << "and left the result menu for the menus";
}

}  // namespace
}  // namespace kestrix::test
