/*
 * Plays the tutorial battle from the boot scene through its lessons, with the bot device as the
 * player's hands, and checks progress counters, messages, highlights, time scale and the steps
 * reported to tracking. SetUp loads the boot scene and steps frames until the tutorial is on, then
 * starts recording into tracked. Complete performs one lesson and CompleteUpTo chains it from
 * Move, so a test can start at the lesson it is about. The checks read the live manager and its
 * canvas, so frames usually have to be stepped between an input and its effect. A parameterised
 * suite repeats the skip at the different lessons and during the teleport freeze.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/modes/TrackingRecorder.h"
#include "support/TempDir.h"
#include "support/WorldFixture.h"
#include "battle/BattleContext.h"
#include "battle/InGameManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Singleton.h"
#include "engine/core/Time.h"
#include "engine/input/TouchControls.h"
#include "engine/runtime/Services.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "fighters/BaseCharacter.h"
#include "services/BootGameManager.h"
#include "services/SceneSetup.h"
#include "services/TutorialManager.h"
#include "ui/InGameGUI.h"
#include "ui/PauseOverlay.h"
#include "ui/TutorialCanvas.h"
#include "ui/menus/DialogManager.h"
#include "ui/menus/GenericDialogs.h"
#include "ui/menus/UILayout.h"
#include "ui/screens/PauseMenu.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"

namespace kestrix::test {
namespace {

using Lesson = TutorialManager::eTutorialStep;
using engine::InputAxis;
using engine::InputButton;

// A fresh install's first start: the boot chain enters the tutorial battle, and the tutorial
// begins when the opening hands over. The player's controls are the bot device.
class TutorialTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        BootGameManager::SetOptions({true, nullptr});
        world->MakeCurrent();
        // The save data goes into this test's own temporary directory, so the start counts as a
        // first one whatever other tests have written.
        engine::Services::Configure(data.Path(), 1);
        RegisterScenes(*world);
        ASSERT_TRUE(world->scenes().LoadSceneImmediate(SceneIndex::BootScene));
        // The null check comes first because the boot chain needs some frames before a manager
        // exists. The 400 frames are a limit, about 13 s at 30 frames a second.
        ASSERT_TRUE(StepUntil([] { return Tutorial() != nullptr && Tutorial()->OnTutorial; }, 400));
        // Recording starts after the boot chain, so lines sent during the boot are not in tracked.
        RecordTrackingInto(tracked);
        ASSERT_EQ(Tutorial()->TutorialStep, Lesson::Move);
    }
    static TutorialManager* Tutorial() { return TutorialManager::Peek(); }
    static TutorialCanvas* Canvas() { return Tutorial()->mTutorialCanvas.Get(); }
    static engine::TouchControls& Controls() { return engine::TouchControls::Get(); }
    template <class F>
    bool StepUntil(F done, int frames) {
        // The condition is tested before each step, so one that already holds costs no frame. It
        // is read once more after the loop, so the last frame counts too.
        for (int i = 0; i < frames && !done(); ++i) Step();
        return done();
    }
    bool StepUntilStep(Lesson s, int frames) {
        return StepUntil([s] { return Tutorial()->TutorialStep == s; }, frames);
    }
    void Hold(InputButton b, int frames) {
        Controls().PressBotButton(b);
        Step(frames);
        // The release follows the last stepped frame, so frames with the button up have to come
        // from the caller; Tap adds four of them.
        Controls().ReleaseBotButton(b);
    }
    void Tap(InputButton b) {
        // Two frames down and four up make a tap six frames long, and the gap lets the next tap
        // count as a new press.
        Hold(b, 2);
        Step(4);
    }
    void Key(int scancode) {
        Controls().OnKey(scancode, true);
        // A frame runs between down and up, and another after the release, so the key is seen in
        // both states.
        Step();
        Controls().OnKey(scancode, false);
        Step();
    }
    // Does what the current lesson asks, as a player would, until the next one begins.
    void Complete(Lesson s) {
        // An assertion in a helper only leaves the helper, so callers that go on afterwards have
        // to check HasFatalFailure.
        ASSERT_EQ(Tutorial()->TutorialStep, s);
        // Lessons are numbered in playing order, so the next one is the value plus one.
        // CounterBlock returns before this value is used.
        const auto next = static_cast<Lesson>(static_cast<int>(s) + 1);
        switch (s) {
            case Lesson::Move:
                Controls().SetBotAxis(InputAxis::Horizontal, 1.0f);
                // 65 frames are about 2.17 s, just past the 2 s of movement that end the lesson.
                Step(65);
                Controls().SetBotAxis(InputAxis::Horizontal, 0.0f);
                break;
            case Lesson::Fight:
                for (int i = 0; i < 3; ++i) Tap(InputButton::ATK);
                break;
            // The button stays down on purpose: the hold goes on through the wait below and ends
            // with ReleaseBot. A shot may end the lesson early, otherwise 4 s of holding do, which
            // is 120 of the 200 frames allowed.
            case Lesson::Block: Controls().PressBotButton(InputButton::BLOCK); break;
            // 62 frames are about 2.07 s, just over the 2 s of charging needed.
            case Lesson::Charge: Hold(InputButton::CHARGE, 62); break;
            case Lesson::KI:
                for (int i = 0; i < 2; ++i) Tap(InputButton::KI);
                break;
            case Lesson::SuperKI:
                // Charge held (a full gauge transforms first), KI pressed until the ultimate goes off.
                Controls().PressBotButton(InputButton::CHARGE);
                // At most 20 taps of six frames, 120 frames in all. If the ultimate has not gone
                // off by then, the wait for the next lesson below fails the test.
                for (int i = 0; i < 20 && !Tutorial()->mPlaySuperKI; ++i) Tap(InputButton::KI);
                Controls().ReleaseBotButton(InputButton::CHARGE);
                break;
            case Lesson::CounterBlock:
                Controls().PressBotButton(InputButton::CHARGE);
                // The counter depends on when the opponent attacks, so BLOCK is tapped again and
                // again with CHARGE down, for at most 150 taps or 900 frames.
                for (int i = 0; i < 150 && !Tutorial()->mIsCounterSuccess; ++i) Tap(InputButton::BLOCK);
                Controls().ReleaseBotButton(InputButton::CHARGE);
                // The teleport press belongs to the freeze after the counter, so the tap waits
                // until the manager is asking for it.
                ASSERT_TRUE(StepUntil([] { return Tutorial()->waitingForTeleport(); }, 120));
                Tap(InputButton::TELEPORT);
                ASSERT_TRUE(StepUntil([] { return Tutorial()->ended(); }, 60));
                // The last lesson has no next one to wait for. It has also released its own
                // buttons, so skipping ReleaseBot leaves nothing held.
                return;
            default: FAIL();
        }
        ASSERT_TRUE(StepUntilStep(next, 200)) << "lesson " << static_cast<int>(s) << " did not end";
        // Lets go of whatever the lesson left pressed, BLOCK above all, and gives the game one
        // frame with the controls up before the next lesson is played.
        Controls().ReleaseBot();
        Step();
    }
    void CompleteUpTo(Lesson s) {
        // Plays the lessons before s and leaves s current but not yet played. For Move the loop
        // does not run at all.
        for (int i = 0; i < static_cast<int>(s); ++i) {
            Complete(static_cast<Lesson>(i));
            if (HasFatalFailure()) return;
        }
    }
    [[nodiscard]] std::vector<std::string> StepsSent() const {
        std::vector<std::string> out;
        // Keeps the order in which the lines were sent; rfind with position 0 matches only at the
        // start of a line.
        for (const auto& line : tracked)
            if (line.rfind("DONE_TUTORIAL", 0) == 0) out.push_back(line);
        return out;
    }
    // Null when no dialog is open and also when the open one is of another type, so one check
    // covers both.
    static MessageDialog* EndMessage() { return dynamic_cast<MessageDialog*>(DialogManager::CurrentDialog()); }

    TempDir data;
    std::vector<std::string> tracked;
};

TEST_F(TutorialTest, TheMoveLessonAddsUpSeparateHolds) {
    Step(15);  // the lesson shows after half a second
    ASSERT_TRUE(Canvas()->MessageShown());
    Controls().SetBotAxis(InputAxis::Horizontal, 1.0f);
    // 30 frames are 1 s of movement. The tolerance of 0.05 s further down leaves room for one
    // frame (0.033 s) more or less.
    Step(30);
    Controls().SetBotAxis(InputAxis::Horizontal, 0.0f);
    Step(20);  // let go: no time counts
    EXPECT_NEAR(Tutorial()->mMoveTime, 1.0f, 0.05f);
    // The other axis and the opposite sign, to show that movement in either direction adds to the
    // same total.
    Controls().SetBotAxis(InputAxis::Vertical, -1.0f);
    // 30 + 28 = 58 frames, about 1.93 s, so the lesson must still be running.
    Step(28);
    EXPECT_EQ(Tutorial()->TutorialStep, Lesson::Move);
    EXPECT_EQ(Canvas()->MessageText(), TutorialManager::mConfig[0].Message);
    Step(4);  // 2 s in all: done
    Controls().SetBotAxis(InputAxis::Vertical, 0.0f);
    EXPECT_EQ(Canvas()->MessageText(), TutorialManager::kDoneMessage);
    EXPECT_FALSE(Canvas()->HandShown(0));
    // The done message stays for a moment before the step changes, which is why the text is
    // checked first and the next lesson is waited for.
    ASSERT_TRUE(StepUntilStep(Lesson::Fight, 20));
    EXPECT_EQ(StepsSent(), (std::vector<std::string>{"DONE_TUTORIAL step=0"}));
}

TEST_F(TutorialTest, AnAttackHeldDownCountsOnceAndThreePressesEndTheFightLesson) {
    CompleteUpTo(Lesson::Fight);
    // 25 frames with the button down must add one to the count, not one per frame.
    Hold(InputButton::ATK, 25);
    Step(3);
    EXPECT_EQ(Tutorial()->mNumATK, 1);
    Tap(InputButton::ATK);
    EXPECT_EQ(Tutorial()->mNumATK, 2);
    EXPECT_EQ(Tutorial()->TutorialStep, Lesson::Fight);
    Tap(InputButton::ATK);
    EXPECT_EQ(Canvas()->MessageText(), TutorialManager::kDoneMessage);
    ASSERT_TRUE(StepUntilStep(Lesson::Block, 20));
}

TEST_F(TutorialTest, ABlockedShotEndsTheBlockLessonAtOnceWithItsOwnMessage) {
    CompleteUpTo(Lesson::Block);
    Controls().PressBotButton(InputButton::BLOCK);
    // 100 frames are about 3.3 s, less than the 4 s hold that would also end the lesson, so only a
    // blocked shot can satisfy this wait.
    ASSERT_TRUE(StepUntil([] { return Tutorial()->mBlockSuccess; }, 100));
    EXPECT_LT(Tutorial()->mBlockTime, 4.0f);
    // The canvas gets one more frame to take up the message after the flag is set.
    Step();
    EXPECT_EQ(Canvas()->MessageText(), TutorialManager::kBlockSuccessMessage);
    ASSERT_TRUE(StepUntilStep(Lesson::Charge, 20));
}

TEST_F(TutorialTest, NeverHitTheBlockLessonEndsAfterFourSecondsOfHolding) {
    CompleteUpTo(Lesson::Block);
    // The opponent kept out of the way: it never fires.
    auto hold = [] { BattleContext::Current().tutorial->ForceState(BattleSide::Npc, StateID::NullStateID); };
    hold();
    Controls().PressBotButton(InputButton::BLOCK);
    // The opponent is forced back before each frame so that it gets no turn to act. 118 frames are
    // about 3.93 s, just short of the 4 s needed.
    for (int i = 0; i < 118; ++i) {
        hold();
        Step();
    }
    EXPECT_EQ(Canvas()->MessageText(), TutorialManager::mConfig[2].Message);
    // 121 frames in all, about 4.03 s: the hold has now ended the lesson.
    for (int i = 0; i < 3; ++i) {
        hold();
        Step();
    }
    // The flag stays false and the general done message shows, which tells this ending from the
    // one by a blocked shot.
    EXPECT_FALSE(Tutorial()->mBlockSuccess);
    EXPECT_EQ(Canvas()->MessageText(), TutorialManager::kDoneMessage);
}

TEST_F(TutorialTest, TheChargeLessonAddsUpHeldTimeAndTheKiLessonCountsEachPressOnce) {
    CompleteUpTo(Lesson::Charge);
    Hold(InputButton::CHARGE, 40);
    // 15 frames without the button must add nothing: the total stays at 40 frames, about 1.33 s.
    Step(15);
    EXPECT_NEAR(Tutorial()->mChargeTime, 40.0f / 30.0f, 0.05f);
    EXPECT_EQ(Tutorial()->TutorialStep, Lesson::Charge);
    // 40 + 22 = 62 frames, about 2.07 s, although neither hold was long enough alone.
    Hold(InputButton::CHARGE, 22);  // 2 s in all
    ASSERT_TRUE(StepUntilStep(Lesson::KI, 20));
    EXPECT_EQ(Tutorial()->mChargeTime, 0.0f);  // the next lesson starts from nothing
    Hold(InputButton::KI, 20);
    Step(10);
    EXPECT_EQ(Tutorial()->mNumKI, 1);
    EXPECT_EQ(Tutorial()->TutorialStep, Lesson::KI);
    Tap(InputButton::KI);
    EXPECT_EQ(Canvas()->MessageText(), TutorialManager::kDoneMessage);
    ASSERT_TRUE(StepUntilStep(Lesson::SuperKI, 20));
}

TEST_F(TutorialTest, EachLessonHighlightsItsControlsWithTheirGestures) {
    struct Want {
        Lesson step;
        std::vector<int32_t> hands;  // gesture per highlighted control, then the central region
    };
    // Lessons that count presses (Fight, KI) expect gesture 0 and those that time a hold (Block,
    // Charge) expect 2. SuperKI and CounterBlock highlight two controls, so their central region
    // has index 2 instead of 1.
    const std::vector<Want> wants = {{Lesson::Move, {1}},           {Lesson::Fight, {0}}, {Lesson::Block, {2}},
                                     {Lesson::Charge, {2}},         {Lesson::KI, {0}},    {Lesson::SuperKI, {2, 0}},
                                     {Lesson::CounterBlock, {2, 0}}};
    for (const Want& w : wants) {
        SCOPED_TRACE(static_cast<int>(w.step));
        // Move is reached straight from SetUp, so its half-second delay still has to pass. The
        // later lessons have already had a frame at the end of Complete.
        if (w.step == Lesson::Move) Step(16);
        Step();
        const size_t n = w.hands.size();
        for (size_t i = 0; i < n; ++i) {
            EXPECT_TRUE(Canvas()->MaskShown(static_cast<int>(i)));
            EXPECT_TRUE(Canvas()->HandShown(static_cast<int>(i)));
            EXPECT_EQ(Canvas()->HandGesture(static_cast<int>(i)), w.hands[i]);
        }
        EXPECT_TRUE(Canvas()->MaskShown(static_cast<int>(n)));  // the central region, without a hand
        EXPECT_FALSE(Canvas()->HandShown(static_cast<int>(n)));
        EXPECT_EQ(Canvas()->MessageText(), TutorialManager::mConfig[static_cast<size_t>(w.step)].Message);
        if (w.step == Lesson::CounterBlock) break;
        Complete(w.step);
        // Without this, a lesson that failed to end would make the rest of the table fail for the
        // wrong reason.
        if (HasFatalFailure()) return;
    }
}

TEST_F(TutorialTest, TheDarkPiecesFrameTheHighlightedControls) {
    // SuperKI highlights two buttons at once, so the pieces must leave two openings and fill the
    // strip between them.
    CompleteUpTo(Lesson::SuperKI);
    Step();
    engine::Vector2 charge, chargeSize, ki, kiSize;
    ASSERT_TRUE(Tutorial()->ControlArea("CHARGE-Button", charge, chargeSize));
    ASSERT_TRUE(Tutorial()->ControlArea("KI-Button", ki, kiSize));
    // Canvas centre at (640, 360): the pieces leave the two buttons clear and cover the rest (within
    // the button's press animation, which may have moved on since the highlight measured it).
    const float cx = charge.x - 640, kx = ki.x - 640;
    auto piece = [](int i) { return Canvas()->PieceArea(i); };
    // An edge is the centre plus or minus half the size. Here the piece's right edge has to meet
    // the left edge of CHARGE.
    EXPECT_NEAR(piece(1).centre.x + piece(1).size.x / 2, cx - chargeSize.x / 2, 2.0f);  // left of CHARGE
    EXPECT_NEAR(piece(0).centre.x - piece(0).size.x / 2, cx + chargeSize.x / 2, 2.0f);  // the strip between
    EXPECT_NEAR(piece(0).centre.x + piece(0).size.x / 2, kx - kiSize.x / 2, 2.0f);
    EXPECT_NEAR(piece(4).centre.x - piece(4).size.x / 2, kx + kiSize.x / 2, 2.0f);  // right of KI
    // 640 is half of the 1280 wide canvas, so this piece reaches the right border.
    EXPECT_NEAR(piece(4).centre.x + piece(4).size.x / 2, 640.0f, 2.0f);
    // With y pointing up, centre minus half the height is the lower edge, which has to rest on the
    // top of KI.
    EXPECT_NEAR(piece(6).centre.y - piece(6).size.y / 2, ki.y - 360 + kiSize.y / 2, 2.0f);  // above KI
    EXPECT_NEAR(piece(5).centre.y + piece(5).size.y / 2, ki.y - 360 - kiSize.y / 2, 2.0f);  // below KI
    // This area is measured from the canvas corner while the pieces are measured from the centre:
    // x 583 here corresponds to -57 there.
    const TutorialCanvas::Area centre = Tutorial()->CentralArea();
    EXPECT_EQ(centre.centre.x, 583.0f);
    EXPECT_EQ(centre.centre.y, 340.0f);
    EXPECT_EQ(centre.size.x, 768.0f);
}

// The dimming covers every piece except where the fight's area is highlighted.
TEST_F(TutorialTest, TheFightsAreaStaysClearOfTheDimmingWhileItIsHighlighted) {
    CompleteUpTo(Lesson::Fight);
    Step();
    ASSERT_TRUE(Canvas()->fightAreaClear());
    const TutorialCanvas::Area fight = Tutorial()->CentralArea();
    // Moves the area's centre into the coordinates of the pieces, whose origin is the middle of
    // the 1280 by 720 canvas.
    const engine::Vector2 hole{fight.centre.x - 640.0f, fight.centre.y - 360.0f};
    float dimmed = 0.0f, covered = 0.0f;
    for (int i = 0; i < TutorialCanvas::kPieces; ++i) {
        if (!Canvas()->PieceShown(i)) continue;
        const TutorialCanvas::Area piece = Canvas()->PieceArea(i);
        covered += piece.size.x * piece.size.y;
        // The dark images are children of a piece and placed relative to it, so the piece's centre
        // is added to get their position on the canvas.
        for (engine::Transform* child : Canvas()->IgnoreImage[static_cast<size_t>(i)]->transform()->children()) {
            auto* r = child->gameObject()->GetComponent<engine::RectTransform>();
            const engine::Vector2 c = piece.centre + r->anchoredPosition(), size = r->sizeDelta();
            dimmed += size.x * size.y;
            // The overlap along one axis is the nearer right edge minus the further left edge, and
            // is negative when the two lie apart. Both axes must exceed 0.5 for a real overlap, so
            // shared borders pass.
            const float ox = std::min(c.x + size.x / 2, hole.x + fight.size.x / 2) -
                             std::max(c.x - size.x / 2, hole.x - fight.size.x / 2);
            const float oy = std::min(c.y + size.y / 2, hole.y + fight.size.y / 2) -
                             std::max(c.y - size.y / 2, hole.y - fight.size.y / 2);
            EXPECT_FALSE(ox > 0.5f && oy > 0.5f) << "piece " << i << " dims the fight";
        }
    }
    // The lower limit is half the screen, 460800, less the fight's area. The next check is the
    // counterpart: the dark parts must be smaller than their pieces, because the opening is cut
    // out.
    EXPECT_GT(dimmed, 0.5f * 1280.0f * 720.0f - fight.size.x * fight.size.y);
    EXPECT_LT(dimmed, covered);
    // Once the lesson is done the whole screen dims.
    for (int i = 0; i < 3; ++i) Tap(InputButton::ATK);
    EXPECT_FALSE(Canvas()->fightAreaClear());
}

TEST_F(TutorialTest, TheTeleportLessonFreezesTheGameHoldsThePauseOffAndReadsTheControlsItself) {
    CompleteUpTo(Lesson::CounterBlock);
    Controls().PressBotButton(InputButton::CHARGE);
    for (int i = 0; i < 150 && !Tutorial()->mIsCounterSuccess; ++i) Tap(InputButton::BLOCK);
    Controls().ReleaseBotButton(InputButton::CHARGE);
    ASSERT_TRUE(Tutorial()->mIsCounterSuccess);
    Step(2);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.5f);  // slowed while the opponent flies
    // The slowed flight turns into the full freeze, which the manager signals by waiting for the
    // teleport.
    ASSERT_TRUE(StepUntil([] { return Tutorial()->waitingForTeleport(); }, 120));
    Step();
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_EQ(Canvas()->MessageText(), TutorialManager::kTeleportMessage);
    EXPECT_TRUE(Canvas()->HandShown(0));
    EXPECT_EQ(Canvas()->HandGesture(0), 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(Canvas()->PieceShown(i)) << i;
        EXPECT_GT(Canvas()->PieceArea(i).size.x * Canvas()->PieceArea(i).size.y, 0.0f) << i;
    }
    // The pause is held off: neither its key nor its button resumes or pauses the game under the lesson.
    EXPECT_FALSE(PauseOverlay::I()->CanPause());
    // Taken while frozen and compared after 40 more frames, so movement during the freeze would
    // show.
    const engine::Vector3 npcAt = Tutorial()->mNPC->transform()->position();
    Key(SDL_SCANCODE_ESCAPE);
    Step(40);  // real time goes on; the game does not
    EXPECT_TRUE(Tutorial()->waitingForTeleport());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_EQ(PauseMenu::Holding(), nullptr);
    EXPECT_EQ(Tutorial()->mNPC->transform()->position().x, npcAt.x);
    // The press has to be noticed while the time scale is 0, so reading it cannot depend on game
    // time passing.
    Tap(InputButton::TELEPORT);
    EXPECT_FALSE(Tutorial()->waitingForTeleport());
    EXPECT_TRUE(Tutorial()->mTeleportSuccess);  // the player's dash reported itself
    // The scale returns to full speed, not to the 0.5 of the flight.
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_TRUE(PauseOverlay::I()->CanPause());
    ASSERT_TRUE(StepUntil([] { return Tutorial()->ended(); }, 60));
    EXPECT_FALSE(Canvas()->SkipShown());
    std::vector<std::string> want;
    // Steps 0 to 6 in playing order, one line for each lesson; a repeated or missing report fails
    // the comparison.
    for (int i = 0; i < 7; ++i) want.push_back("DONE_TUTORIAL step=" + std::to_string(i));
    EXPECT_EQ(StepsSent(), want);
}

// Skipping at any lesson, the teleport lesson's freeze included, shows the end message with both
// fighters held; confirming it starts the fight. Only the lessons done are reported.
class TutorialSkipTest : public TutorialTest, public ::testing::WithParamInterface<int> {};

TEST_P(TutorialSkipTest, SkippingShowsTheEndMessageAndItsOkStartsTheFight) {
    // 0 to 6 skip at the lesson with that number. 7 is no lesson: it means the freeze at the end
    // of lesson 6, hence the mapping back to 6 below.
    const int at = GetParam();
    const bool frozen = at == 7;
    CompleteUpTo(static_cast<Lesson>(frozen ? 6 : at));
    if (frozen) {
        Controls().PressBotButton(InputButton::CHARGE);
        for (int i = 0; i < 150 && !Tutorial()->mIsCounterSuccess; ++i) Tap(InputButton::BLOCK);
        Controls().ReleaseBotButton(InputButton::CHARGE);
        ASSERT_TRUE(StepUntil([] { return Tutorial()->waitingForTeleport(); }, 120));
    }
    Step(3);
    ASSERT_TRUE(Canvas()->SkipShown());
    // Runs the click handler directly, without a pointer press.
    Canvas()->SkipButton->onClick.Invoke();
    Step();
    EXPECT_TRUE(Tutorial()->ended());
    EXPECT_TRUE(Tutorial()->OnTutorial);  // until the message is confirmed
    EXPECT_FALSE(Tutorial()->waitingForTeleport());
    // Matters for the frozen case, where the skip has to undo both the stopped time and the hold
    // on the pause.
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_TRUE(PauseOverlay::I()->CanPause());
    for (int i = 0; i < TutorialCanvas::kPieces; ++i) EXPECT_FALSE(Canvas()->PieceShown(i)) << i;
    EXPECT_EQ(Tutorial()->mPlayer->stateID(), StateID::NullStateID);
    EXPECT_EQ(Tutorial()->mNPC->stateID(), StateID::NullStateID);
    MessageDialog* message = EndMessage();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(FindNode<engine::Text>(message->gameObject(), "MessageText")->text(), TutorialManager::kEndMessage);
    std::vector<std::string> want;
    // A skipped lesson is not reported: at 0 the list is empty, and in the freeze it ends with
    // step 5 because lesson 6 was not finished.
    for (int i = 0; i < (frozen ? 6 : at); ++i) want.push_back("DONE_TUTORIAL step=" + std::to_string(i));
    EXPECT_EQ(StepsSent(), want);

    Step(30);  // the message waits for its OK
    EXPECT_TRUE(Tutorial()->OnTutorial);
    EXPECT_EQ(EndMessage(), message);
    FindNode<engine::Button>(message->gameObject(), "OkButton")->onClick.Invoke();
    // No frame is stepped after the click, so confirming has to end the tutorial within the
    // handler itself.
    EXPECT_FALSE(Tutorial()->OnTutorial);
    EXPECT_FALSE(BattleContext::Current().tutorialMode);
    // The fighters are released some frames later; the first state seen after the hold has to be
    // idle.
    ASSERT_TRUE(StepUntil([] { return Tutorial()->mPlayer->stateID() != StateID::NullStateID; }, 120));
    EXPECT_EQ(Tutorial()->mPlayer->stateID(), StateID::IdleStateID);
    EXPECT_EQ(StepsSent(), want);
}

// The end of Range is excluded, so this runs 0 to 7.
INSTANTIATE_TEST_SUITE_P(AtEachLesson, TutorialSkipTest, ::testing::Range(0, 8));

TEST_F(TutorialTest, BackspaceSkipsButEscapeOnlyPauses) {
    // Past the half-second delay, so the first lesson is already on screen when the keys come.
    Step(20);
    Key(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(Tutorial()->ended());
    Key(SDL_SCANCODE_ESCAPE);  // and back
    Step(3);
    Key(SDL_SCANCODE_BACKSPACE);
    EXPECT_TRUE(Tutorial()->ended());
    ASSERT_NE(EndMessage(), nullptr);
    // The message takes keys over the fight: Return presses its OK.
    Step(2);
    Key(SDL_SCANCODE_RETURN);
    EXPECT_EQ(EndMessage(), nullptr);
    EXPECT_FALSE(Tutorial()->OnTutorial);
}

}  // namespace
}  // namespace kestrix::test
