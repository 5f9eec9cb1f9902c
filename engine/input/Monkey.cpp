/*
 * Picks one random action at a time and then waits a random number of frames before the next. Next
 * tracks how long the same screen has been shown and hands the decision to Menu or Fight. Both
 * draw from the one seeded generator, so adding, removing or reordering a draw changes every later
 * action for a given seed.
 */
#include "engine/input/Monkey.h"

namespace kestrix::engine {

MonkeyAction Monkey::Next(int64_t frame, const MonkeyView& view) {
    if (view.screen != screen_) {
        screen_ = view.screen;
        screenSince_ = frame;
    }
    // Between decisions the result has kind None. The screen check above still runs, so the stale
    // clock starts on the frame the screen changes.
    if (frame < nextAt_) return {};
    const bool stale = frame - screenSince_ > kStaleFrames;
    MonkeyAction action = view.fighting ? Fight(view) : Menu(view, stale);
    // A person's pace: a few frames between decisions, longer ones in menus (fades, overlays).
    nextAt_ = frame + (view.fighting ? random_.Range(3, 9) : random_.Range(5, 16));
    // This leaves 690 frames on the clock, so the limit of 750 is passed again 61 frames later.
    if (stale) screenSince_ = frame - kStaleFrames + 60;  // back again in two seconds if still here
    return action;
}

MonkeyAction Monkey::Menu(const MonkeyView& view, bool stale) {
    MonkeyAction a;
    int roll = random_.Range(0, 100);
    // Any value from 93 up selects Back below. With targets, the usual split is 50% tap, 20%
    // confirm, 23% direction and 7% back; without targets, the tap share goes to confirm.
    if (stale) roll = 95;  // back out
    if (roll < 50 && !view.targets.empty()) {
        a.kind = MonkeyAction::Kind::Tap;
        a.position = view.targets[static_cast<size_t>(random_.Range(0, static_cast<int>(view.targets.size())))];
        ++taps_;
        return a;
    }
    a.kind = MonkeyAction::Kind::Signal;
    ++signals_;
    if (roll < 70) {
        a.signal = MenuSignal::Confirm;
    } else if (roll < 93) {
        constexpr MenuSignal kDirections[] = {MenuSignal::Up, MenuSignal::Down, MenuSignal::Left, MenuSignal::Right};
        a.signal = kDirections[random_.Range(0, 4)];
    } else {
        a.signal = MenuSignal::Back;
        ++backs_;
    }
    return a;
}

MonkeyAction Monkey::Fight(const MonkeyView& view) {
    MonkeyAction a;
    // Now and then it reaches for the interface over the fight (the pause button).
    if (!view.targets.empty() && random_.Range(0, 1000) < 4) {
        a.kind = MonkeyAction::Kind::Tap;
        a.position = view.targets[static_cast<size_t>(random_.Range(0, static_cast<int>(view.targets.size())))];
        ++taps_;
        return a;
    }
    a.kind = MonkeyAction::Kind::Fight;
    // Attacks most, then the rest; sometimes both hands at once.
    constexpr InputButton kButtons[] = {InputButton::ATK,      InputButton::ATK,       InputButton::ATK,
                                        InputButton::KI,       InputButton::CHARGE,    InputButton::BLOCK,
                                        InputButton::TELEPORT, InputButton::SCREEN_TAB};
    constexpr int kCount = static_cast<int>(sizeof kButtons / sizeof kButtons[0]);
    // The two draws are independent and may pick the same button, which sets one bit. ATK fills
    // three of the eight slots. If nothing is drawn, the empty input still counts as a decision.
    if (random_.Range(0, 100) < 80) a.fight.buttons |= ButtonBit(kButtons[random_.Range(0, kCount)]);
    if (random_.Range(0, 100) < 15) a.fight.buttons |= ButtonBit(kButtons[random_.Range(0, kCount)]);
    if (random_.Range(0, 100) < 60) a.fight.axes[0] = static_cast<float>(random_.Range(-1, 2));
    if (random_.Range(0, 100) < 20) a.fight.axes[1] = static_cast<float>(random_.Range(-1, 2));
    return a;
}

}  // namespace kestrix::engine
