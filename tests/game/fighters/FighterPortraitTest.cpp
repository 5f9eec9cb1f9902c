/*
 * Applies fighter looks to one UI skeleton view and checks the skeleton set, skin and animation it
 * ends up showing. SetUp loads the config tables before the view is made, because the roster and
 * its looks are read from them. A look that cannot be applied must leave the one before it in
 * place.
 */
#include <gtest/gtest.h>

#include "data/ConfigDataManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/ui/UIFactory.h"
#include "engine/ui/UISkeleton.h"
#include "fighters/FighterEnums.h"
#include "fighters/FighterPortrait.h"
#include "support/WorldFixture.h"

namespace kestrix::test {
namespace {

class FighterPortraitTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        ASSERT_TRUE(ConfigDataManager::LoadAll());
        engine::GameObject* canvas = engine::UI::CreateCanvas("Canvas");
        view = engine::UI::CreateElement("Portrait", canvas->transform())->AddComponent<engine::UISkeleton>();
    }
    engine::UISkeleton* view = nullptr;
};

TEST_F(FighterPortraitTest, EveryFighterShowsTheSetAndSkinItFightsWith) {
    const auto& fighters = ConfigDataManager::configFighter()->records;
    ASSERT_FALSE(fighters.empty());
    // The same view serves the whole roster, so each look has to replace the last one completely,
    // with idle starting again from time 0.
    for (const ConfigFighterRecord& f : fighters) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(ApplyFighterLookToUISkeleton(*view, f));
        EXPECT_EQ(view->activeSet(), view->ListedSet(f.skeleton_set_index));
        EXPECT_EQ(view->skeleton()->skin().name, f.skin_name);
        EXPECT_EQ(view->currentAnimation(), AnimationIndex::sAnimationName[AnimationIndex::IDLE]);
        EXPECT_EQ(view->state()->current()->trackTime, 0.0f);
        EXPECT_TRUE(view->state()->current()->loop);
    }
    // Still 3 after a pass over every fighter: applying a look again reuses the sets already
    // added.
    EXPECT_EQ(view->setCount(), 3) << "the sets are added once";
}

TEST_F(FighterPortraitTest, TheRandomChoiceAndAMissingSkin) {
    ASSERT_TRUE(ApplyFighterLookToUISkeleton(*view, 0, "Stickman", "idle_2_1"));
    EXPECT_EQ(view->currentAnimation(), "idle_2_1");
    ConfigFighterRecord broken;
    broken.name = "Nobody";
    broken.skin_name = "NoSuchSkin";
    // Opened after the valid look, so only the refused one is counted; its line names the fighter.
    engine::LogCapture log;
    EXPECT_FALSE(ApplyFighterLookToUISkeleton(*view, broken));
    EXPECT_EQ(log.Count("Nobody"), 1u);
    EXPECT_EQ(view->skeleton()->skin().name, "Stickman") << "the last look stays";
}

}  // namespace
}  // namespace kestrix::test
