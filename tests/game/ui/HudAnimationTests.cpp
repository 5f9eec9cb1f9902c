/*
 * Checks the timing of the HUD's animations without a battle: the combo counters and the banners
 * that open and close a fight. A test starts an animation on the HUD, steps a set number of
 * frames, and compares scale, alpha, visibility and sounds with what that moment should show.
 * Thirty frames are one second, and the steps within a test add up, so changing one count shifts
 * the checks after it. Audio runs in disabled mode, yet its sources still report whether they are
 * playing.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Services.h"
#include "services/AudioManager.h"
#include "support/TempDir.h"
#include "support/WorldFixture.h"
#include "ui/InGameGUI.h"

using namespace kestrix;

namespace {

class HudAnimationTest : public test::WorldFixture {
protected:
    // Audio is disabled before the world is built, and the services get their temporary directory
    // before the audio manager and the HUD are fetched.
    void SetUp() override {
        engine::AudioSystem::SetMode(engine::AudioMode::Disabled);
        WorldFixture::SetUp();
        engine::Services::Configure(dir.Path(), 1);
        audio = AudioManager::I();
        gui = InGameGUI::I();
        Step(1);  // the audio manager's sources
    }
    // The first entry with this key decides. An unknown key or an entry without a source counts as
    // not playing, so a false result is best paired with a true one later, as the K.O. check does.
    bool Playing(MenuSoundIndex key) const {
        for (auto& s : audio->sounds) {
            if (s.soundIndex == key) return s.source && s.source->isPlaying();
        }
        return false;
    }
    // Reads x alone, which is enough as long as the banners scale evenly.
    static float ScaleOf(const engine::Ref<engine::GameObject>& go) { return go->transform()->localScale().x; }

    test::TempDir dir;
    AudioManager* audio = nullptr;
    InGameGUI* gui = nullptr;
};

// A hit on the second player drives the first player's counter. The text starts at 0.8 of its
// target and invisible, grows past the target, settles, and fades once no further hit comes.
TEST_F(HudAnimationTest, ComboTextGrowsPastItsTargetSettlesAndFadesAfterTheWindow) {
    gui->OnP2GetHit();
    EXPECT_FLOAT_EQ(gui->comboTextScaleP1, 0.8f);
    EXPECT_FLOAT_EQ(gui->comboTextAlphaP1, 0.0f);
    float peak = 0.0f;
    for (int f = 0; f < 9; ++f) {  // 0.3 s of back-out growth
        Step(1);
        // Keeps the largest scale seen, because the overshoot lies somewhere within the nine
        // frames and is over by the end of them.
        peak = std::max(peak, gui->comboTextScaleP1);
    }
    EXPECT_GT(peak, 1.01f);  // overshoots before settling
    EXPECT_FLOAT_EQ(gui->comboTextAlphaP1, 1.0f);
    Step(1);
    EXPECT_NEAR(gui->comboTextScaleP1, 1.0f, 1e-5);
    // 48 frames since the hit, counting the nine of the growth and the one after.
    Step(38);  // 1.6 s after the hit: the hold is over
    EXPECT_TRUE(gui->comboPanelP1Shown);
    float fading = gui->comboTextAlphaP1;
    Step(1);
    EXPECT_LT(gui->comboTextAlphaP1, fading);
    // 52 frames in all. When the panel closes the hit counter returns to zero, so the next hit
    // starts a new combo.
    Step(3);  // 1.73 s
    EXPECT_FALSE(gui->comboPanelP1Shown);
    EXPECT_EQ(gui->mHitCounterP1, 0);
    EXPECT_FLOAT_EQ(gui->comboTextAlphaP1, 0.0f);
}

// The second hit restarts the growth and the time window but not the alpha, so a visible counter
// does not blink between hits.
TEST_F(HudAnimationTest, AHitInsideTheWindowStaysOpaqueAndRestartsTheGrowthAtItsNewTarget) {
    gui->OnP1GetHit();
    Step(40);  // 1.33 s: visible, not yet fading
    ASSERT_FLOAT_EQ(gui->comboTextAlphaP2, 1.0f);
    gui->OnP1GetHit();
    // The second hit raises the target to about 1.167, and the growth starts again from 0.8 of
    // that, about 0.933.
    float target = 1.0f + 0.5f / 3.0f;
    EXPECT_FLOAT_EQ(gui->comboScaleP2, target);
    EXPECT_FLOAT_EQ(gui->comboTextScaleP2, target * 0.8f);
    Step(1);
    EXPECT_FLOAT_EQ(gui->comboTextAlphaP2, 1.0f);  // the fade-in starts from where the text was
    Step(40);                                      // the first hit's window has passed; the second's has not
    EXPECT_TRUE(gui->comboPanelP2Shown);
    EXPECT_EQ(gui->mHitCounterP2, 2);
    // 41 frames after the second hit the growth is done, and the text rests at the new target, not
    // at 1.
    EXPECT_NEAR(gui->comboTextScaleP2, target, 1e-5);
}

TEST_F(HudAnimationTest, StartBannersScaleInHoldAndLeaveWithTheirSounds) {
    // Frames count from the call, not from the row before. The scale limits apply only while the
    // banner is active, and equal limits ask for one exact value.
    struct Check {
        int frame;  // frames after the call
        bool active;
        float minScale, maxScale;
    };
    gui->ReadyFX();
    EXPECT_TRUE(Playing(MenuSoundIndex::READY));
    EXPECT_FALSE(Playing(MenuSoundIndex::FIGHT));
    const Check ready[] = {
        {0, true, 0.0f, 0.0f},                            // the authored scale before it grows
        {3, true, 0.3f, 1.2f},                            // growing
        {9, true, 1.0f, 1.0f},                            // full and holding
        {35, true, 1.0f, 1.0f},  {40, true, 0.3f, 0.8f},  // shrinking away
        {45, true, 0.0f, 0.0f},                           // gone, still up for 0.5 s
        {58, false, 0.0f, 0.0f},
    };
    int at = 0;
    for (const Check& c : ready) {
        // Steps just the difference to the row before: from 3 to 9 it runs six frames, and for the
        // first row none.
        Step(c.frame - at);
        at = c.frame;
        EXPECT_EQ(gui->readyImg->activeSelf(), c.active) << "ready, frame " << c.frame;
        if (c.active) {
            EXPECT_GE(ScaleOf(gui->readyImg), c.minScale - 1e-4f) << "ready, frame " << c.frame;
            EXPECT_LE(ScaleOf(gui->readyImg), c.maxScale + 1e-4f) << "ready, frame " << c.frame;
        }
    }
    gui->FightFX();
    EXPECT_TRUE(Playing(MenuSoundIndex::FIGHT));
    EXPECT_TRUE(gui->fightImg->activeSelf());
    EXPECT_FLOAT_EQ(ScaleOf(gui->fightImg), 0.0f);
    Step(9);
    // Nine frames, or 0.3 s, bring this banner to full size, the same time the ready banner needs.
    EXPECT_FLOAT_EQ(ScaleOf(gui->fightImg), 1.0f);
    Step(28);  // 1.23 s
    EXPECT_FALSE(gui->fightImg->activeSelf());
}

// Both outcomes share one sequence up to the K.O. and differ only in the banner and the sound that
// follow. Frames add up within a round: 31, 61, 70, 125 and 134.
TEST_F(HudAnimationTest, EndBannersShowKoAtItsAuthoredScaleThenPunchItInThenTheResult) {
    for (bool win : {true, false}) {
        // Clears the result banner of the round before, which would otherwise still be up when the
        // check on the other banner runs.
        gui->HideAll();
        win ? gui->WinFX() : gui->LoseFX();
        Step(31);  // 1 s
        ASSERT_TRUE(gui->koImg->activeSelf());
        // For the first part of its time the K.O. banner stands at its authored scale without
        // sound; the sound and the growth begin together at two seconds.
        EXPECT_FLOAT_EQ(ScaleOf(gui->koImg), InGameGUI::kKoAuthoredScale);
        EXPECT_FALSE(Playing(MenuSoundIndex::KO));
        Step(30);  // 2 s: the KO sound and the scale to full size
        EXPECT_TRUE(Playing(MenuSoundIndex::KO));
        Step(9);
        EXPECT_FLOAT_EQ(ScaleOf(gui->koImg), 1.0f);
        Step(55);  // 4.2 s
        EXPECT_FALSE(gui->koImg->activeSelf());
        const auto& result = win ? gui->winImg : gui->loseImg;
        const auto& other = win ? gui->loseImg : gui->winImg;
        EXPECT_TRUE(result->activeSelf());
        EXPECT_FALSE(other->activeSelf());
        EXPECT_TRUE(Playing(win ? MenuSoundIndex::YOU_WIN : MenuSoundIndex::YOU_LOSE));
        Step(9);
        EXPECT_FLOAT_EQ(ScaleOf(result), 1.0f);
    }
    gui->HideAll();
    EXPECT_FALSE(gui->koImg->activeSelf());
    EXPECT_FALSE(gui->winImg->activeSelf());
    EXPECT_FALSE(gui->loseImg->activeSelf());
}

}  // namespace
