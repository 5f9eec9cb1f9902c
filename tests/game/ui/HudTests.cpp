/*
 * Checks what the fight HUD shows by feeding it values and stepping the world at 30 frames a
 * second. The Hub tests push health and ki in through SetHp and SetKi, then read the fills and the
 * text back, with Step moving the trailing bar on between checks. The combo test works on the
 * shared InGameGUI instance, where a hit on one side raises the other side's counter.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "support/WorldFixture.h"
#include "ui/Hub.h"
#include "ui/InGameGUI.h"

using namespace kestrix;

namespace {

class HudTest : public test::WorldFixture {};

TEST_F(HudTest, TrailingBarWaitsThenShrinksToTheHpBar) {
    Hub* hub = engine::GameObject::Create("Hub")->AddComponent<Hub>();
    hub->SetHp(100, 100);
    Step(40);
    hub->SetHp(60, 100);
    EXPECT_FLOAT_EQ(hub->hpFill, 0.6f);
    Step(20);  // 0.67 s: still waiting
    EXPECT_FLOAT_EQ(hub->delayHpFill, 1.0f);
    Step(10);
    EXPECT_LT(hub->delayHpFill, 1.0f);
    EXPECT_GT(hub->delayHpFill, 0.99f);  // 0.001 a frame
    // The gap from 1.0 to 0.6 closes at 0.001 a frame, so it takes about 400 frames. The extra
    // frames show that the bar stops at the HP fill instead of running past it.
    Step(600);
    EXPECT_FLOAT_EQ(hub->delayHpFill, 0.6f);
}

TEST_F(HudTest, HitDuringTheWaitRestartsItAndHealingSnaps) {
    Hub* hub = engine::GameObject::Create("Hub")->AddComponent<Hub>();
    hub->SetHp(100, 100);
    Step(30);
    hub->SetHp(80, 100);
    Step(20);
    // This hit lands 20 frames after the first, so the next check comes 40 frames (1.33 s) after
    // that one. The test above sees shrinking within 30 frames, so a wait that did not restart
    // would show here.
    hub->SetHp(70, 100);
    Step(20);  // 0.67 s since the last hit
    EXPECT_FLOAT_EQ(hub->delayHpFill, 1.0f);
    hub->SetHp(90, 100);
    EXPECT_FLOAT_EQ(hub->hpFill, 0.9f);
    EXPECT_GE(hub->delayHpFill, hub->hpFill);
}

TEST_F(HudTest, KiShowsTruncatedPercent) {
    Hub* hub = engine::GameObject::Create("Hub")->AddComponent<Hub>();
    struct Case {
        float ki;
        float max;
        const char* text;
    } cases[] = {{99.9f, 100, "99%"},
                 {0.0f, 100, "0%"},
                 {100.0f, 100, "100%"},
                 // Stored ki may pass the maximum; the gauge stops at full. Forms with a larger maximum show a share.
                 {150.5f, 100, "100%"},
                 {60.0f, 120, "50%"},
                 {130.0f, 120, "100%"},
                 {-3.0f, 100, "0%"}};
    for (const auto& c : cases) {
        hub->SetKi(c.ki, c.max);
        EXPECT_EQ(hub->kiText, c.text) << c.ki << "/" << c.max;
    }
}

TEST_F(HudTest, ComboCounterCountsWithinTheWindowAndRestartsAfter) {
    InGameGUI* gui = InGameGUI::I();
    const float scales[] = {1.0f, 1.0f + 0.5f / 3.0f, 1.0f + 1.0f / 3.0f};
    for (int hit = 0; hit < 3; ++hit) {
        gui->OnP2GetHit();
        EXPECT_EQ(gui->mHitCounterP1, hit + 1);
        EXPECT_NEAR(gui->comboScaleP1, scales[hit], 1e-5);
        Step(15);  // 0.5 s
    }
    EXPECT_EQ(gui->mHitCounterP2, 0);  // the other side's counter is untouched
    Step(60);                          // 2 s after the third hit: the panel has gone
    EXPECT_FALSE(gui->comboPanelP1Shown);
    gui->OnP2GetHit();
    EXPECT_EQ(gui->mHitCounterP1, 1);
    for (int hit = 2; hit <= 11; ++hit) gui->OnP2GetHit();
    EXPECT_EQ(gui->mHitCounterP1, 11);
    // Each hit adds a sixth to the scale, so ten further hits would give 2.67; growth is capped at
    // 1.8.
    EXPECT_FLOAT_EQ(gui->comboScaleP1, 1.8f);
    gui->OnP1GetHit();
    EXPECT_EQ(gui->mHitCounterP2, 1);
}

}  // namespace
