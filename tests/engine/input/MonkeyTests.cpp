/*
 * Checks the random player Monkey by the actions it returns for a view that stays the same: the
 * seed decides the run, and the view decides which kinds of action come up. Play gathers the
 * actions as Taken records, which compare by value, so whole runs can be matched. How often things
 * happen is checked with loose bounds, not exact counts.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/Monkey.h"

namespace kestrix::engine {
namespace {

// The defaulted comparison covers every field, floats exactly, as the same seed has to repeat the
// same values.
struct Taken {
    MonkeyAction::Kind kind;
    MenuSignal signal;
    float x, y;
    ButtonMask buttons;
    bool operator==(const Taken&) const = default;
};

std::vector<Taken> Play(uint64_t seed, int frames, const MonkeyView& view) {
    Monkey monkey(seed);
    std::vector<Taken> out;
    for (int f = 1; f <= frames; ++f) {
        const MonkeyAction a = monkey.Next(f, view);
        // Idle frames are left out, so the size of the result is the number of frames with an
        // action.
        if (a.kind != MonkeyAction::Kind::None)
            out.push_back({a.kind, a.signal, a.position.x, a.position.y, a.fight.buttons});
    }
    return out;
}

TEST(Monkey, ASeedGivesOneRunAndLeansForward) {
    MonkeyView menu;
    menu.targets = {{100, 100}, {640, 360}, {1000, 600}};
    menu.screen = 1;
    const auto a = Play(11, 600, menu);
    EXPECT_EQ(a, Play(11, 600, menu));
    EXPECT_NE(a, Play(12, 600, menu));
    int taps = 0, confirms = 0, backs = 0;
    for (const Taken& t : a) {
        if (t.kind == MonkeyAction::Kind::Tap) {
            ++taps;
            const bool onTarget =
                (t.x == 100 && t.y == 100) || (t.x == 640 && t.y == 360) || (t.x == 1000 && t.y == 600);
            EXPECT_TRUE(onTarget) << "taps land on the centres it was shown";
        }
        if (t.kind == MonkeyAction::Kind::Signal && t.signal == MenuSignal::Confirm) ++confirms;
        if (t.kind == MonkeyAction::Kind::Signal && t.signal == MenuSignal::Back) ++backs;
    }
    // Every few frames, not every frame; forward far more often than back.
    EXPECT_GT(a.size(), 600u / 16);
    // With the bound above, 600 frames must give 38 to 149 actions.
    EXPECT_LT(a.size(), 600u / 4);
    EXPECT_GT(taps + confirms, 5 * backs);
}

TEST(Monkey, BacksOutOfAScreenItHasStayedOnTooLong) {
    MonkeyView menu;  // nothing to tap: only signals
    menu.screen = 7;
    Monkey monkey(3);
    int lastBack = -1;
    // The screen never changes, so it goes stale after kStaleFrames; the 200 extra frames leave
    // time for the back. Random backs may come earlier, which is why the last one is kept.
    for (int f = 1; f <= Monkey::kStaleFrames + 200; ++f) {
        const MonkeyAction a = monkey.Next(f, menu);
        if (a.kind == MonkeyAction::Kind::Signal && a.signal == MenuSignal::Back) lastBack = f;
    }
    EXPECT_GT(lastBack, Monkey::kStaleFrames) << "a back once the screen went stale";
}

TEST(Monkey, FightsWithTheFightControlsWhileAFightRuns) {
    MonkeyView fight;
    fight.fighting = true;
    int fights = 0, withButtons = 0;
    for (const Taken& t : Play(5, 900, fight)) {
        EXPECT_EQ(t.kind, MonkeyAction::Kind::Fight) << "nothing to tap, no menu signals";
        ++fights;
        if (t.buttons != 0) ++withButtons;
    }
    EXPECT_GT(fights, 900 / 9);
    // More than half the actions must press something; the others may have an empty button mask.
    EXPECT_GT(withButtons, fights / 2);
}

}  // namespace
}  // namespace kestrix::engine
