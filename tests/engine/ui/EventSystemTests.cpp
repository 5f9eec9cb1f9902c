/*
 * Drives the UI event system through a real canvas and checks which element each pointer, key or
 * SDL event ends up affecting. The shared fixture supplies the canvas, the event system and the
 * helpers. Down, Move and Up only queue input, and Step runs frames that deliver it, so results
 * are read after a Step or a Tap. Hit tests and positions work on a canvas whose centre is {640,
 * 360}, and anchored offsets are added to that point. Hit order comes first, then clicks, hover
 * and touches, then the hold components, navigation and raw SDL input.
 */
#include "engine/ui/EventSystem.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "UITestSupport.h"
#include "engine/input/TouchControls.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"

using namespace kestrix::engine;

namespace {

// Adds nothing to the base fixture. It exists so that these tests get a suite name of their own.
class EventSystemTest : public kestrix::test::UIFixture {};

// Records every pointer event that reaches its object.
struct Recorder : Component,
                  IPointerEnterHandler,
                  IPointerExitHandler,
                  IPointerDownHandler,
                  IPointerUpHandler,
                  IPointerClickHandler {
    // Entries are kept in delivery order and tests compare the whole list, so a missing, extra or
    // swapped event fails.
    std::vector<std::string> log;
    void OnPointerEnter(PointerEventData&) override { log.push_back("enter"); }
    void OnPointerExit(PointerEventData&) override { log.push_back("exit"); }
    void OnPointerDown(PointerEventData&) override { log.push_back("down"); }
    void OnPointerUp(PointerEventData&) override { log.push_back("up"); }
    void OnPointerClick(PointerEventData&) override { log.push_back("click"); }
};

struct ClickCounter {
    int clicks = 0;
    // The lambda holds a pointer to this counter, so the counter must not be copied or moved after
    // Watch and must outlive any click the button can still raise.
    void Watch(Button* b) {
        b->onClick.Add([this] { ++clicks; });
    }
};

TEST_F(EventSystemTest, LaterSiblingsAreHitFirst) {
    UIImage* a = UI::CreateImage("A", canvas->transform(), Color::White(), {0, 0}, {200, 200});
    UIImage* b = UI::CreateImage("B", canvas->transform(), Color::White(), {50, 0}, {200, 200});
    // A spans x 540 to 740 and B spans 590 to 790, so x 690 lies on both, while 560 below lies on
    // A alone.
    Vector2 overlap{690, 360};
    EXPECT_EQ(HitAt(overlap), b->gameObject());
    EXPECT_EQ(HitAt({560, 360}), a->gameObject());  // only A there
    // Moving B to the front of the sibling list puts it behind A, so the same point now answers
    // with A.
    b->transform()->SetAsFirstSibling();
    EXPECT_EQ(HitAt(overlap), a->gameObject());
    EXPECT_EQ(HitAt({20, 20}), nullptr);
}

TEST_F(EventSystemTest, ChildrenAreHitBeforeParentsUnlessTheyAreNotTargets) {
    UIImage* panel = UI::CreateImage("Panel", canvas->transform(), Color::White(), {0, 0}, {400, 400});
    Text* label = UI::CreateText("Label", panel->transform(), "Hi");
    EXPECT_EQ(HitAt({640, 360}), label->gameObject());
    label->raycastTarget = false;
    EXPECT_EQ(HitAt({640, 360}), panel->gameObject());
    // Deactivating the panel takes its child label out of the hit test as well, which leaves
    // nothing at the centre.
    panel->gameObject()->SetActive(false);
    EXPECT_EQ(HitAt({640, 360}), nullptr);
}

TEST_F(EventSystemTest, HigherCanvasesAreHitFirstWhateverTheirCreationOrder) {
    GameObject* top = UI::CreateCanvas("Top", 5);
    GameObject* bottom = UI::CreateCanvas("Bottom", -1);  // made later, drawn earlier
    UIImage* onTop = UI::CreateImage("T", top->transform(), Color::White(), {0, 0}, {100, 100});
    UIImage* onBase = UI::CreateImage("M", canvas->transform(), Color::White(), {0, 0}, {100, 100});
    UIImage* onBottom = UI::CreateImage("B", bottom->transform(), Color::White(), {0, 0}, {100, 100});
    EXPECT_EQ(HitAt({640, 360}), onTop->gameObject());
    // Sorting order can change at run time. At -5 the canvas drops below both others, so the
    // fixture's canvas becomes the highest.
    top->GetComponent<Canvas>()->SetSortingOrder(-5);
    EXPECT_EQ(HitAt({640, 360}), onBase->gameObject());
    // With the base image hidden, Bottom at -1 still beats Top at -5, although both images cover
    // the point.
    onBase->gameObject()->SetActive(false);
    EXPECT_EQ(HitAt({640, 360}), onBottom->gameObject());
    // The system keeps its canvases sorted from lowest to highest, so hit testing has to prefer
    // the back of this list.
    const auto& order = UISystem::Current()->canvases();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order.front()->gameObject(), top);
    EXPECT_EQ(order.back()->gameObject(), canvas);
}

TEST_F(EventSystemTest, CanvasGroupThatDoesNotBlockLetsPointersThrough) {
    UIImage* under = UI::CreateImage("Under", canvas->transform(), Color::White(), {0, 0}, {300, 300});
    GameObject* overlay = UI::CreateElement("Overlay", canvas->transform(), {0, 0}, {300, 300});
    UIImage* shade = UI::CreateImage("Shade", overlay->transform(), Color{0, 0, 0, 0.5f}, {0, 0}, {300, 300});
    auto* group = overlay->AddComponent<CanvasGroup>();
    EXPECT_EQ(HitAt({640, 360}), shade->gameObject());
    // The group sits on the parent, not on the image, so the flag has to be looked up through the
    // ancestors of whatever is hit.
    group->blocksRaycasts = false;
    EXPECT_EQ(HitAt({640, 360}), under->gameObject());
    // A fully transparent group still blocks while it says so.
    group->blocksRaycasts = true;
    group->alpha = 0.0f;
    EXPECT_EQ(HitAt({640, 360}), shade->gameObject());
    // The group is disabled before its flag is cleared. If the flag were still read, the hit would
    // fall through to the lower image.
    group->SetEnabled(false);
    group->blocksRaycasts = false;
    EXPECT_EQ(HitAt({640, 360}), shade->gameObject());  // a disabled group has no say
}

TEST_F(EventSystemTest, MasksClipHits) {
    GameObject* view = UI::CreateElement("View", canvas->transform(), {0, 0}, {200, 200});
    view->AddComponent<RectMask>();
    // The view spans y 260 to 460 and the item y 410 to 610. They share only 410 to 460, so 420
    // hits and 500 does not. Pointer y grows upwards here, as the positive offset shows.
    UIImage* item = UI::CreateImage("Item", view->transform(), Color::White(), {0, 150}, {200, 200});
    EXPECT_EQ(HitAt({640, 420}), item->gameObject());  // inside both
    EXPECT_EQ(HitAt({640, 500}), nullptr);             // on the item, outside the view
}

TEST_F(EventSystemTest, ClickNeedsDownAndUpOnTheSameElement) {
    Button* a = UI::CreateButton("A", canvas->transform(), "", {-200, 0});
    Button* b = UI::CreateButton("B", canvas->transform(), "", {200, 0});
    auto* rec = a->gameObject()->AddComponent<Recorder>();
    ClickCounter ca, cb;
    ca.Watch(a);
    cb.Watch(b);
    // Each point is the centre of its button: 640 - 200 = 440 and 640 + 200 = 840.
    Vector2 pa{440, 360}, pb{840, 360};

    Tap(pa);
    EXPECT_EQ(ca.clicks, 1);

    // Drops what the Tap above recorded. The pointer is still resting on A after that Tap, which
    // is why the expected list below has no "enter" before "down".
    rec->log.clear();
    Down(pa);
    // The move, like the press and the release, waits in the queue. One Step must replay all three
    // in order, or the exit would be lost.
    Move(pb);
    Up(pb);
    Step();
    EXPECT_EQ(ca.clicks, 1);
    EXPECT_EQ(cb.clicks, 0);
    // The element pressed still hears the release (it had the pointer).
    EXPECT_EQ(rec->log, (std::vector<std::string>{"down", "exit", "up"}));

    // Off and back on before letting go still clicks.
    Down(pa);
    // Leaving does not cancel the press. Only the element under the pointer at release decides
    // whether it counts as a click.
    Move(pb);
    Move(pa);
    Up(pa);
    Step();
    EXPECT_EQ(ca.clicks, 2);
}

TEST_F(EventSystemTest, ClickOnALabelReachesItsButton) {
    Button* b = UI::CreateButton("B", canvas->transform(), "Play");
    Text* label = b->transform()->Find("Text")->gameObject()->GetComponent<Text>();
    // The label has to take the hit itself for this test to mean anything, and the ASSERT below
    // confirms that it does. The click must then climb from the label to the button that is its
    // parent.
    label->raycastTarget = true;
    ASSERT_EQ(HitAt({640, 360}), label->gameObject());
    ClickCounter c;
    c.Watch(b);
    Tap({640, 360});
    EXPECT_EQ(c.clicks, 1);
}

TEST_F(EventSystemTest, NonInteractableButtonsDoNotClick) {
    Button* b = UI::CreateButton("B", canvas->transform(), "");
    ClickCounter c;
    c.Watch(b);
    int downs = 0;
    // Counts presses separately from clicks, because a disabled button must swallow the press as
    // well and not just the final click.
    b->onPointerDown.Add([&] { ++downs; });
    b->SetInteractable(false);
    Tap({640, 360});
    EXPECT_EQ(c.clicks, 0);
    EXPECT_EQ(downs, 0);
    EXPECT_EQ(b->currentState(), SelectionState::Disabled);
    // Greyed: the disabled tint and the greyscale look on its image.
    Step();
    auto* img = b->gameObject()->GetComponent<UIImage>();
    EXPECT_EQ(img->stateTint(), b->colors.disabledColor);
    EXPECT_TRUE(img->stateGreyscale());

    b->SetInteractable(true);
    Tap({640, 360});
    EXPECT_EQ(c.clicks, 1);

    // A group above can take interaction away too.
    auto* group = canvas->AddComponent<CanvasGroup>();
    // The button's own flag is true again at this point, so IsInteractable has to combine that
    // flag with the groups on its ancestors. Here the group is on the canvas itself.
    group->interactable = false;
    Tap({640, 360});
    EXPECT_EQ(c.clicks, 1);
    EXPECT_FALSE(b->IsInteractable());
}

TEST_F(EventSystemTest, MouseHoverEntersAndExits) {
    Button* b = UI::CreateButton("B", canvas->transform(), "");
    auto* rec = b->gameObject()->AddComponent<Recorder>();
    // No button is pressed: for the mouse, moving alone is enough to enter and highlight.
    Move({640, 360});
    Step();
    EXPECT_TRUE(b->isPointerInside());
    EXPECT_EQ(b->currentState(), SelectionState::Highlighted);
    Move({10, 10});
    Step();
    EXPECT_FALSE(b->isPointerInside());
    EXPECT_EQ(rec->log, (std::vector<std::string>{"enter", "exit"}));

    // The UI moving under a resting mouse counts as entering.
    Move({300, 360});
    Step();
    // The mouse rests at x 300 and the button's centre moves to 640 - 340 = 300. No pointer event
    // is queued, so the next Step must repeat the hit test by itself to notice the change.
    b->gameObject()->GetComponent<RectTransform>()->SetAnchoredPosition({-340, 0});
    Step();
    EXPECT_TRUE(b->isPointerInside());
}

TEST_F(EventSystemTest, TouchesHoverOnlyWhileDown) {
    Button* b = UI::CreateButton("B", canvas->transform(), "");
    auto* rec = b->gameObject()->AddComponent<Recorder>();
    // The last argument is the pointer id. A finger has no position before it lands, so "enter"
    // comes with the press, and the exit follows the click once the finger is lifted.
    Down({640, 360}, 7);
    Step();
    EXPECT_TRUE(b->isPointerInside());
    Up({640, 360}, 7);
    Step();
    EXPECT_FALSE(b->isPointerInside());
    EXPECT_EQ(rec->log, (std::vector<std::string>{"enter", "down", "up", "click", "exit"}));
}

TEST_F(EventSystemTest, ASecondFingerCannotTakeAHeldButton) {
    Button* b = UI::CreateButton("B", canvas->transform(), "");
    ClickCounter c;
    c.Watch(b);
    Down({640, 360}, 1);
    Step();
    // The second finger lands 10 units away, still on the button that finger 1 holds. Its press
    // and release must neither click nor end the first finger's press.
    Down({650, 360}, 2);
    Up({650, 360}, 2);
    Step();
    EXPECT_EQ(c.clicks, 0);
    EXPECT_TRUE(b->isPointerDown());
    // Only the finger that began the press can complete it, which brings the count to one.
    Up({640, 360}, 1);
    Step();
    EXPECT_EQ(c.clicks, 1);
}

TEST_F(EventSystemTest, HoldToTriggerRepeatsEveryRateTimeAfterTheFirst) {
    Button* b = UI::CreateButton("B", canvas->transform(), "");
    b->gameObject()->AddComponent<HoldToTriggerButton>();
    std::vector<int> clickFrames;
    int frame = 0;
    // Stores the frame number of every click, so the check covers the timing as well as the count.
    // The variable is captured by reference and the loops below advance it.
    b->onClick.Add([&] { clickFrames.push_back(frame); });
    Down({640, 360});
    // 0.04 s frames: 0.15 s is crossed during frames 4, 8 and 12 (0.16, 0.32, 0.48 s held).
    for (frame = 1; frame <= 14; ++frame) Step(1, 0.04);
    EXPECT_EQ(clickFrames, (std::vector<int>{4, 8, 12}));
    Up({640, 360});
    frame = 15;
    Step(1, 0.04);
    // Letting go adds the button's own click and stops the repeat.
    EXPECT_EQ(clickFrames, (std::vector<int>{4, 8, 12, 15}));
    // Ten more frames make 0.4 s, long enough for two further repeats if the release had not
    // stopped them.
    for (frame = 16; frame <= 25; ++frame) Step(1, 0.04);
    EXPECT_EQ(clickFrames.size(), 4u);
}

TEST_F(EventSystemTest, HoldToTriggerDoesNothingOnADisabledButton) {
    Button* b = UI::CreateButton("B", canvas->transform(), "");
    b->gameObject()->AddComponent<HoldToTriggerButton>();
    b->SetInteractable(false);
    int clicks = 0;
    b->onClick.Add([&] { ++clicks; });
    Down({640, 360});
    // Holds for 0.4 s, more than twice the 0.15 s repeat time, so a repeat that ignored the
    // disabled state would show up.
    Step(10, 0.04);
    EXPECT_EQ(clicks, 0);
}

TEST_F(EventSystemTest, HoldToScaleGrowsWhilePressedAndOver) {
    Button* b = UI::CreateButton("B", canvas->transform(), "");
    // Starting from 0.9 instead of 1 lets the checks tell a return to the original scale from a
    // reset to 1.
    b->transform()->SetLocalScale({0.9f, 0.9f, 1});
    auto* hold = b->gameObject()->AddComponent<HoldToScaleButton>();
    auto sx = [&] { return b->transform()->localScale().x; };
    Down({640, 360}, 3);
    Step();
    EXPECT_FLOAT_EQ(sx(), 1.2f);
    Move({10, 10}, 3);  // finger slides off: back to normal
    Step();
    EXPECT_FLOAT_EQ(sx(), 0.9f);
    // The finger never lifted, so sliding back on resumes the hold without a new press.
    Move({640, 360}, 3);
    Step();
    EXPECT_FLOAT_EQ(sx(), 1.2f);
    Up({640, 360}, 3);
    Step();
    EXPECT_FLOAT_EQ(sx(), 0.9f);
    EXPECT_FALSE(hold->held());

    b->SetInteractable(false);
    // A press on a disabled button must leave the scale alone.
    Down({640, 360}, 3);
    Step();
    EXPECT_FLOAT_EQ(sx(), 0.9f);
}

TEST_F(EventSystemTest, NavigationMovesBetweenReachableButtonsAndSubmitClicks) {
    Button* top = UI::CreateButton("Top", canvas->transform(), "", {0, 100});
    Button* mid = UI::CreateButton("Mid", canvas->transform(), "", {0, 0});
    Button* low = UI::CreateButton("Low", canvas->transform(), "", {0, -100});
    Button* side = UI::CreateButton("Side", canvas->transform(), "", {300, 0});
    Step();
    // With no selection, the direction only asks for a starting point: Top is selected, not a
    // button below it.
    EXPECT_TRUE(events->Navigate(MoveDirection::Down));  // nothing selected: the top-left one
    EXPECT_EQ(events->selected(), top->gameObject());
    events->Navigate(MoveDirection::Down);
    EXPECT_EQ(events->selected(), mid->gameObject());
    EXPECT_TRUE(mid->isSelected());
    events->Navigate(MoveDirection::Right);
    EXPECT_EQ(events->selected(), side->gameObject());
    EXPECT_FALSE(mid->isSelected());
    events->Navigate(MoveDirection::Left);
    events->Navigate(MoveDirection::Down);
    EXPECT_EQ(events->selected(), low->gameObject());
    // A failed move returns false and keeps the current selection, so focus is not lost at the
    // edge of a menu.
    EXPECT_FALSE(events->Navigate(MoveDirection::Down));  // nothing further down
    EXPECT_EQ(events->selected(), low->gameObject());

    ClickCounter c;
    c.Watch(low);
    EXPECT_TRUE(events->Submit());
    EXPECT_EQ(c.clicks, 1);
    // Low stays the target of the second Submit, and being disabled has to be enough to stop the
    // click.
    low->SetInteractable(false);
    events->Submit();
    EXPECT_EQ(c.clicks, 1);
}

TEST_F(EventSystemTest, NavigationStaysOnAPopupThatCoversTheMenu) {
    Button* menuButton = UI::CreateButton("Menu", canvas->transform(), "", {0, 0});
    GameObject* popupCanvas = UI::CreateCanvas("Popup", 10);
    UIImage* blocker = UI::CreateImage("Blocker", popupCanvas->transform(), Color{0, 0, 0, 0.6f});
    // The blocker covers the whole screen on a higher canvas, so a hit test at the menu button's
    // centre finds the blocker. That is what makes the button unreachable.
    blocker->rectTransform()->SetFullScreen();
    Button* ok = UI::CreateButton("OK", popupCanvas->transform(), "", {0, -200});
    Step();
    events->Navigate(MoveDirection::Up);
    EXPECT_EQ(events->selected(), ok->gameObject());
    // The menu button lies directly above OK, at y 0 against -200, so position alone would have
    // made it the next stop.
    EXPECT_FALSE(events->Navigate(MoveDirection::Up));  // the menu's button is covered
    // With the popup inactive nothing covers the menu any more, and navigation must reach its
    // button again.
    popupCanvas->SetActive(false);
    events->Navigate(MoveDirection::Up);
    EXPECT_EQ(events->selected(), menuButton->gameObject());
}

TEST_F(EventSystemTest, MenuSignalsFromTheInputModuleNavigateAndConfirm) {
    Button* a = UI::CreateButton("A", canvas->transform(), "", {0, 100});
    Button* b = UI::CreateButton("B", canvas->transform(), "", {0, -100});
    ClickCounter c;
    c.Watch(b);
    auto& input = TouchControls::Get();
    // Each press gets a frame with the key down and another with it up. Without the release frame,
    // the two Down presses in a row could not be told apart from one long hold.
    auto press = [&](SDL_Scancode key) {
        input.OnKey(key, true);
        Step();
        input.OnKey(key, false);
        Step();
    };
    // The first press only picks the starting button, A, and the second moves on to B.
    press(SDL_SCANCODE_DOWN);
    EXPECT_EQ(events->selected(), a->gameObject());
    press(SDL_SCANCODE_DOWN);
    EXPECT_EQ(events->selected(), b->gameObject());
    press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(c.clicks, 1);

    int cancels = 0;
    events->onCancel.Add([&] { ++cancels; });
    press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(cancels, 1);
}

TEST_F(EventSystemTest, ClickingNothingDeselects) {
    Button* b = UI::CreateButton("B", canvas->transform(), "");
    Tap({640, 360});
    EXPECT_EQ(events->selected(), b->gameObject());
    // The point is empty, and releasing there has to clear the selection that the first tap made.
    Tap({10, 10});
    EXPECT_EQ(events->selected(), nullptr);
}

TEST_F(EventSystemTest, EventsQueueUntilTheFrameStarts) {
    Button* b = UI::CreateButton("B", canvas->transform(), "");
    ClickCounter c;
    c.Watch(b);
    Down({640, 360});
    Up({640, 360});
    // Both events are queued but no frame has run, so no handler may have been called yet.
    EXPECT_EQ(c.clicks, 0);
    Step();
    EXPECT_EQ(c.clicks, 1);
}

TEST_F(EventSystemTest, ADestroyedPressTargetIsForgotten) {
    Button* b = UI::CreateButton("B", canvas->transform(), "");
    Down({640, 360});
    Step();
    // The button goes away between press and release, while the event system still has it as the
    // pressed element. The release must find that reference dropped.
    Destroy(b->gameObject());
    Step();
    Up({640, 360});
    Step();  // no crash, nothing to click
    EXPECT_EQ(HitAt({640, 360}), nullptr);
}

TEST_F(EventSystemTest, SdlEventsAreMapped) {
    Button* b = UI::CreateButton("B", canvas->transform(), "");
    ClickCounter c;
    c.Watch(b);
    // The window is twice the canvas size.
    events->SetWindowToCanvas([](Vector2 p) { return p * 0.5f; });
    // Zero-initialised, so which is not the touch id and the event counts as coming from a real
    // mouse. Position and button carry over when only the type is changed for the release.
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    // {1280, 720} in window pixels becomes {640, 360} on the canvas, the centre of the button.
    e.button.x = 1280;
    e.button.y = 720;
    events->HandleSdlEvent(e);
    e.type = SDL_MOUSEBUTTONUP;
    events->HandleSdlEvent(e);
    Step();
    EXPECT_EQ(c.clicks, 1);
    // Mouse events made from touches are left to the finger events.
    e.button.which = SDL_TOUCH_MOUSEID;
    e.type = SDL_MOUSEBUTTONDOWN;
    events->HandleSdlEvent(e);
    e.type = SDL_MOUSEBUTTONUP;
    events->HandleSdlEvent(e);
    Step();
    EXPECT_EQ(c.clicks, 1);
    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.fingerId = 4;
    // SDL gives finger positions as fractions of the window from 0 to 1, not in pixels, so 0.5 by
    // 0.5 is the centre.
    f.tfinger.x = 0.5f;
    f.tfinger.y = 0.5f;
    events->HandleSdlEvent(f);
    f.type = SDL_FINGERUP;
    events->HandleSdlEvent(f);
    Step();
    EXPECT_EQ(c.clicks, 2);
}

}  // namespace
