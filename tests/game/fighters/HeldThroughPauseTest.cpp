/*
 * Holds a button across a pause and checks that the fighter's state neither ends nor starts over.
 * The fixture puts a player and an opponent on the ground and steps one frame. Tests then press
 * bot buttons, freeze time through the Pause owner and go on stepping frames while frozen.
 * Re-entry is detected from its traces, a second entry sound or a lost charging flag, because the
 * state ID alone would look the same.
 */
#include "game/fighters/FighterFixture.h"

#include "engine/core/Time.h"
#include "fighters/AudioHandle.h"
#include "fighters/FighterStates.h"

namespace kestrix::test {
namespace {

using engine::InputButton;
using engine::TimeScaleOwner;

class HeldThroughPauseTest : public FighterFixture {
protected:
    void SetUp() override {
        FighterFixture::SetUp();
        player = MakePlayer(Levels("Rendo", 3), {0, 25, 0});
        npc = MakeNpc(Levels("Jexa", 2), {150, 25, 0});
        Start(player, npc);
        Step(1);
    }
    // The charge test finishes with CHARGE still pressed, so the bot's input is let go before the
    // base fixture tears down.
    void TearDown() override {
        Controls().ReleaseBot();
        FighterFixture::TearDown();
    }
    // Takes no step if charging is already active. Returning the flag rather than the loop count
    // makes running out of frames come back as false.
    bool StepUntilCharging(int limit = 150) {
        for (int i = 0; i < limit && !player->chargeEnergyState->isActiveCharge; ++i) Step(1);
        return player->chargeEnergyState->isActiveCharge;
    }
    // The freeze is a request tied to an owner, so Resume must release the same owner that Pause
    // used.
    static void Pause() { engine::Time::RequestScale(TimeScaleOwner::Pause, 0.0f); }
    static void Resume() { engine::Time::ReleaseScale(TimeScaleOwner::Pause); }

    PlayerControl* player = nullptr;
    NpcControl* npc = nullptr;
};

// Block plays its entry sound once; a second one would mean the block was let go and taken up again.
TEST_F(HeldThroughPauseTest, ABlockHeldThroughAPauseGoesOnWithoutReplayingItsEntry) {
    Controls().PressBotButton(InputButton::BLOCK);
    Step(2);
    ASSERT_EQ(player->stateID(), StateID::BlockStateID);
    const int sounds = player->audioHandle->playCount;
    ASSERT_GT(sounds, 0) << "the entry is heard, so a second one would be counted";
    Pause();
    for (int i = 0; i < 20; ++i) {
        Step(1);
        EXPECT_EQ(player->stateID(), StateID::BlockStateID) << "frozen frame " << i;
    }
    Resume();
    Step(10);
    EXPECT_EQ(player->stateID(), StateID::BlockStateID);
    EXPECT_EQ(player->audioHandle->playCount, sounds);
    // Letting go still ends it.
    Controls().ReleaseBotButton(InputButton::BLOCK);
    Step(1);
    EXPECT_EQ(player->stateID(), StateID::IdleStateID);
}

// A charge past its wind-up stays past it: entering again would start a second wind-up.
TEST_F(HeldThroughPauseTest, AChargeHeldThroughAPauseKeepsGoingWithoutASecondWindUp) {
    // Empty ki leaves room for the gain checked at the end. At full ki, CHARGE would transform a
    // three-level fighter instead.
    player->SetKI(0.0f);
    Controls().PressBotButton(InputButton::CHARGE);
    Step(1);
    ASSERT_EQ(player->stateID(), StateID::ChargeEnergyStateID);
    ASSERT_TRUE(StepUntilCharging());
    Pause();
    Step(20);
    EXPECT_EQ(player->stateID(), StateID::ChargeEnergyStateID);
    const float kiBefore = player->KI();
    Resume();
    Step(1);
    EXPECT_EQ(player->stateID(), StateID::ChargeEnergyStateID);
    EXPECT_TRUE(player->chargeEnergyState->isActiveCharge) << "a second wind-up began";
    // With the step above this makes 6 frames, 0.2 s at 30 frames a second. A new wind-up of 0.35
    // s would still be running, so a gain here rules one out.
    Step(5);
    EXPECT_GT(player->KI(), kiBefore) << "charging goes on at once";
}

// Button changes made while frozen must leave the state alone until time runs again, then take
// effect in the first frame back.
TEST_F(HeldThroughPauseTest, WhatChangesDuringThePauseCountsOnlyAfterIt) {
    struct Case {
        const char* name;
        bool heldBefore;  // BLOCK held (and the fighter blocking) when the pause begins
        bool heldAfter;   // BLOCK held when it ends
        StateID whileFrozen;
        StateID firstFrameBack;
    };
    const Case cases[] = {
        {"let go during the pause: the block ends after it", true, false, StateID::BlockStateID, StateID::IdleStateID},
        {"taken up during the pause: no block while frozen", false, true, StateID::IdleStateID, StateID::BlockStateID},
        {"never held", false, false, StateID::IdleStateID, StateID::IdleStateID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Controls().ReleaseBot();
        Step(2);
        ASSERT_EQ(player->stateID(), StateID::IdleStateID);
        if (c.heldBefore) Controls().PressBotButton(InputButton::BLOCK);
        // The block has to be entered before time stops; otherwise the first case would freeze an
        // idle fighter.
        Step(1);
        Pause();
        Step(2);
        if (c.heldAfter) {
            Controls().PressBotButton(InputButton::BLOCK);
        } else {
            Controls().ReleaseBotButton(InputButton::BLOCK);
        }
        Step(3);
        EXPECT_EQ(player->stateID(), c.whileFrozen);
        Resume();
        Step(1);
        EXPECT_EQ(player->stateID(), c.firstFrameBack);
    }
}

}  // namespace
}  // namespace kestrix::test
