#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "UITestSupport.h"
#include "engine/core/Time.h"
#include "engine/input/TouchControls.h"
#include "engine/input/InputTestEvents.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/MenuNavigation.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIImage.h"

using namespace kestrix::engine;
using kestrix::test::KeyEvent;
using kestrix::test::PadButtonEvent;

namespace {

class MenuNavigationTest : public kestrix::test::UIFixture {
protected:
    // A fighter grid: `count` buttons of 100 x 80, five columns, 10 apart, in a
    // 540 x 200 window (two rows and a bit) scrolled vertically.
    struct Grid {
        GameObject* panel = nullptr;
        ScrollView* scroll = nullptr;
        RectTransform* view = nullptr;
        RectTransform* content = nullptr;
        std::vector<Button*> items;
    };
    Grid MakeGrid(int count, Vector2 at = {0, 0}) {
        Grid g;
        g.panel = UI::CreateElement("Panel", canvas->transform(), at, {600, 300});
        UIImage* view = UI::CreateImage("View", g.panel->transform(), Color{0.1f, 0.1f, 0.1f, 1}, {}, {540, 200});
        view->gameObject()->AddComponent<RectMask>();
        g.view = view->rectTransform();
        g.scroll = view->gameObject()->AddComponent<ScrollView>();
        g.scroll->movementType = MovementType::Clamped;
        GameObject* content = UI::CreateElement("Content", view->transform(), {}, {540, 10});
        g.content = content->GetComponent<RectTransform>();
        g.content->SetAnchors({0, 1}, {1, 1});
        g.content->SetPivot({0.5f, 1});
        g.content->SetSizeDelta({0, 10});
        g.content->SetAnchoredPosition({0, 0});
        auto* grid = content->AddComponent<GridLayoutGroup>();
        grid->cellSize = {100, 80};
        grid->spacing = {10, 10};
        grid->padding = {0, 0, 0, 0};
        grid->constraint = GridConstraint::FixedColumnCount;
        grid->constraintCount = 5;
        grid->fitContent = true;
        g.scroll->content = g.content;
        for (int i = 0; i < count; ++i) {
            g.items.push_back(UI::CreateButton("Fighter" + std::to_string(i), content->transform(), ""));
        }
        Step();
        return g;
    }
    static bool FullyInside(const RectTransform* item, const RectTransform* view) {
        RectF r = item->worldRect(), v = view->worldRect();
        const float e = 0.01f;
        return r.x >= v.x - e && r.y >= v.y - e && r.x + r.w <= v.x + v.w + e && r.y + r.h <= v.y + v.h + e;
    }
    int IndexOf(const Grid& g, const GameObject* go) const {
        for (size_t i = 0; i < g.items.size(); ++i) {
            if (g.items[i]->gameObject() == go) return static_cast<int>(i);
        }
        return -1;
    }
    TouchControls& Controls() { return world->Service<TouchControls>(); }
    // One press of a key or button, as the platform would deliver it, handled in its frame.
    void Press(const SDL_Event& down, const SDL_Event& up) {
        Controls().HandleEvent(down);
        Step();
        Controls().HandleEvent(up);
        Step();
    }
    void PressKey(SDL_Scancode key) { Press(KeyEvent(key, true), KeyEvent(key, false)); }
};

TEST_F(MenuNavigationTest, PadAndKeysReachEveryCellOfALongGridAndTheViewKeepsTheSelectionInSight) {
    Grid g = MakeGrid(60);  // twelve rows, two of them in the window
    g.scroll->followTime = 0.1f;
    // Far below the window, yet reachable: the view can bring it in.
    ASSERT_FALSE(FullyInside(g.items[40]->rectTransform(), g.view));
    ASSERT_TRUE(events->IsReachable(g.items[40]));
    g.items[0]->Select();
    std::set<int> visited{0};
    // A snake over the grid: right along a row, down, left along the next.
    int expected = 0;
    for (int row = 0; row < 12; ++row) {
        const bool rightwards = row % 2 == 0;
        for (int step = 0; step < 4; ++step) {
            PressKey(rightwards ? SDL_SCANCODE_RIGHT : SDL_SCANCODE_LEFT);
            expected += rightwards ? 1 : -1;
            ASSERT_EQ(IndexOf(g, events->selected()), expected) << "row " << row;
            visited.insert(expected);
        }
        if (row == 11) break;
        Press(PadButtonEvent(1, SDL_CONTROLLER_BUTTON_DPAD_DOWN, true),
              PadButtonEvent(1, SDL_CONTROLLER_BUTTON_DPAD_DOWN, false));
        expected += 5;
        ASSERT_EQ(IndexOf(g, events->selected()), expected) << "down from row " << row;
        visited.insert(expected);
        Step(3);  // the ease (0.1 s) is over
        ASSERT_TRUE(FullyInside(g.items[static_cast<size_t>(expected)]->rectTransform(), g.view))
            << "item " << expected;
    }
    EXPECT_EQ(visited.size(), 60u);
    // At the bottom: nothing further down; the edges do not wrap.
    EXPECT_FALSE(events->Navigate(MoveDirection::Down));
    EXPECT_FALSE(events->Navigate(MoveDirection::Left));
    // All the way back up with Up alone.
    for (int row = 11; row > 0; --row) ASSERT_TRUE(events->Navigate(MoveDirection::Up)) << row;
    Step(4);
    EXPECT_EQ(IndexOf(g, events->selected()), 0);
    EXPECT_TRUE(FullyInside(g.items[0]->rectTransform(), g.view));
    EXPECT_FLOAT_EQ(g.scroll->normalizedPosition().y, 1.0f);
}

TEST_F(MenuNavigationTest, NavigationPicksTheGeometricNeighbour) {
    Grid g = MakeGrid(12);  // 5 + 5 + 2
    struct Case {
        int from;
        MoveDirection dir;
        int to;  // -1: nothing that way
    };
    const Case cases[] = {
        {0, MoveDirection::Right, 1},  {6, MoveDirection::Up, 1},    {1, MoveDirection::Down, 6},
        {4, MoveDirection::Right, -1}, {5, MoveDirection::Left, -1}, {0, MoveDirection::Up, -1},
        {9, MoveDirection::Down, 11},  // the short last row: its nearest cell
        {7, MoveDirection::Down, 11},  {6, MoveDirection::Down, 11}, {10, MoveDirection::Right, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        g.scroll->followTime = 0.0f;
        g.items[static_cast<size_t>(c.from)]->Select();
        Step();
        bool moved = events->Navigate(c.dir);
        EXPECT_EQ(moved, c.to >= 0);
        EXPECT_EQ(IndexOf(g, events->selected()), c.to >= 0 ? c.to : c.from);
    }
}

TEST_F(MenuNavigationTest, AScrolledOutCellIsNotReachedUnderAPopup) {
    Grid g = MakeGrid(20);
    g.items[6]->Select();  // second row, last one in sight
    Step();
    Button* ok = UI::CreateButton("OK", canvas->transform(), "OK", {0, 0}, {200, 60});
    UIImage* shade = UI::CreateImage("Shade", canvas->transform(), Color{0, 0, 0, 0.5f});
    shade->rectTransform()->SetFullScreen();
    ok->transform()->SetAsLastSibling();
    Step();
    EXPECT_FALSE(events->IsReachable(g.items[11]->GetComponent<Selectable>()));
    events->Navigate(MoveDirection::Down);
    EXPECT_EQ(events->selected(), ok->gameObject()) << "the popup's button, not the covered list";
}

TEST_F(MenuNavigationTest, APressSelectsWithoutScrollingAndADragStopsTheFollow) {
    Grid g = MakeGrid(20);
    g.scroll->followTime = 0.5f;
    // Item 10 peeks 10 units into the bottom of the window: tapping it selects it where it is.
    RectF peek = g.items[10]->rectTransform()->worldRect();
    RectF view = g.view->worldRect();
    ASSERT_GT(peek.y + peek.h, view.y);
    Tap({peek.x + 20, view.y + 5});
    EXPECT_EQ(events->selected(), g.items[10]->gameObject());
    Step(20);
    EXPECT_FLOAT_EQ(g.content->anchoredPosition().y, 0.0f);

    // Navigation does follow; a finger that takes the list mid-ease stops it.
    events->Navigate(MoveDirection::Down);
    Step(3);
    EXPECT_TRUE(g.scroll->following());
    Vector2 c = {view.x + view.w / 2, view.y + view.h / 2};
    Down(c);
    Move(c + Vector2{0, 30});
    Step();
    EXPECT_FALSE(g.scroll->following());
    Up(c + Vector2{0, 30});
    Step();
}

TEST_F(MenuNavigationTest, DefaultSelectionPicksAPanelsFirstItemAndBringsBackTheLastOne) {
    GameObject* menu = UI::CreateElement("Menu", canvas->transform(), {}, {600, 400});
    Button* play = UI::CreateButton("Play", menu->transform(), "PLAY", {0, 100});
    Button* shop = UI::CreateButton("Shop", menu->transform(), "SHOP", {0, 0});
    Button* quit = UI::CreateButton("Quit", menu->transform(), "QUIT", {0, -100});
    menu->SetActive(false);
    auto* def = menu->AddComponent<DefaultSelection>();
    def->first = shop->gameObject();
    GameObject* other = UI::CreateElement("Other", canvas->transform(), {}, {600, 400});
    Button* back = UI::CreateButton("Back", other->transform(), "BACK");
    other->AddComponent<DefaultSelection>();  // no first: the upper-left reachable one
    other->SetActive(false);
    Step();

    menu->SetActive(true);
    Step();
    EXPECT_EQ(events->selected(), shop->gameObject());
    quit->Select();
    Step();
    // Another menu covers this one, then closes.
    menu->SetActive(false);
    other->SetActive(true);
    Step();
    EXPECT_EQ(events->selected(), back->gameObject());
    other->SetActive(false);
    menu->SetActive(true);
    Step();
    EXPECT_EQ(events->selected(), quit->gameObject()) << "the one it was left on";

    // The menu picks its own selection as it opens: that one stays.
    menu->SetActive(false);
    menu->SetActive(true);
    play->Select();
    Step();
    EXPECT_EQ(events->selected(), play->gameObject());

    def->restoreLast = false;
    menu->SetActive(false);
    menu->SetActive(true);
    Step();
    EXPECT_EQ(events->selected(), shop->gameObject());
}

TEST_F(MenuNavigationTest, DefaultSelectionWaitsForItemsMadeAfterThePanelOpened) {
    GameObject* panel = UI::CreateElement("Grid", canvas->transform(), {}, {600, 400});
    panel->AddComponent<DefaultSelection>();
    Step();
    EXPECT_EQ(events->selected(), nullptr);
    Button* made = UI::CreateButton("Made", panel->transform(), "", {-100, 100});
    UI::CreateButton("Later", panel->transform(), "", {100, -100});
    Step(2);
    EXPECT_EQ(events->selected(), made->gameObject());
}

TEST_F(MenuNavigationTest, BackReachesTheTopmostActiveHandlerFromEveryDevice) {
    GameObject* menu = UI::CreateElement("Menu", canvas->transform(), {}, {600, 400});
    GameObject* dialog = UI::CreateElement("Dialog", canvas->transform(), {}, {300, 200});
    int menuBacks = 0, dialogBacks = 0, unhandled = 0;
    menu->AddComponent<BackHandler>()->onBack.Add([&] { ++menuBacks; });
    dialog->AddComponent<BackHandler>()->onBack.Add([&] { ++dialogBacks; });
    events->onCancel.Add([&] { ++unhandled; });
    Step();
    EXPECT_EQ(events->TopBackHandler(), dialog);

    struct Device {
        const char* name;
        SDL_Event down, up;
    };
    const Device devices[] = {
        {"Escape", KeyEvent(SDL_SCANCODE_ESCAPE, true), KeyEvent(SDL_SCANCODE_ESCAPE, false)},
        {"pad B", PadButtonEvent(1, SDL_CONTROLLER_BUTTON_B, true), PadButtonEvent(1, SDL_CONTROLLER_BUTTON_B, false)},
        {"Android back", KeyEvent(SDL_SCANCODE_AC_BACK, true), KeyEvent(SDL_SCANCODE_AC_BACK, false)},
    };
    for (const Device& d : devices) {
        SCOPED_TRACE(d.name);
        int before = dialogBacks;
        Press(d.down, d.up);
        EXPECT_EQ(dialogBacks, before + 1);
        EXPECT_EQ(menuBacks, 0);
    }
    // An on-screen back button calls the same route.
    Button* close = UI::CreateButton("Close", dialog->transform(), "X");
    close->onClick.Add([&] { events->Cancel(); });
    Tap({640, 360});
    EXPECT_EQ(dialogBacks, 4);

    dialog->SetActive(false);  // closed: the menu under it answers
    PressKey(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(menuBacks, 1);

    dialog->SetActive(true);  // opened again: on top again
    menu->SetActive(false);
    menu->SetActive(true);  // the menu re-shown after it: now the newest
    EXPECT_EQ(events->TopBackHandler(), menu);

    Destroy(menu);
    Destroy(dialog);
    Step();
    EXPECT_EQ(events->TopBackHandler(), nullptr);
    EXPECT_FALSE(events->Cancel());
    EXPECT_EQ(unhandled, 1);
}

TEST_F(MenuNavigationTest, ABlockStopsPointerKeysAndPadAlikeAndADoubleTapPressesOnce) {
    Button* play = UI::CreateButton("Play", canvas->transform(), "PLAY", {0, 0});
    Button* other = UI::CreateButton("Other", canvas->transform(), "", {0, -150});
    GameObject* overlay = UI::CreateElement("Loading", canvas->transform());
    auto* owner = overlay->AddComponent<CanvasGroup>();
    int clicks = 0;
    play->onClick.Add([&] {
        ++clicks;
        events->BlockInput(owner);  // the click starts a fade to the next menu
    });
    int backs = 0;
    canvas->AddComponent<BackHandler>()->onBack.Add([&] { ++backs; });
    Step();

    // Two taps that land in the same frame: the second finds the block.
    Down({640, 360});
    Up({640, 360});
    Down({640, 360});
    Up({640, 360});
    Step();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(events->inputBlocked());

    // Nothing else gets through while it lasts, and the selection stays.
    play->Select();
    Tap({640, 210});
    EXPECT_EQ(events->selected(), play->gameObject());
    PressKey(SDL_SCANCODE_RETURN);
    Press(PadButtonEvent(1, SDL_CONTROLLER_BUTTON_A, true), PadButtonEvent(1, SDL_CONTROLLER_BUTTON_A, false));
    PressKey(SDL_SCANCODE_DOWN);
    PressKey(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(backs, 0);
    EXPECT_EQ(events->selected(), play->gameObject());
    EXPECT_FALSE(events->Submit());

    // An owner counts once however often it blocks.
    events->BlockInput(owner);
    events->UnblockInput(owner);
    EXPECT_FALSE(events->inputBlocked());
    PressKey(SDL_SCANCODE_RETURN);
    EXPECT_EQ(clicks, 2);
    (void)other;
}

TEST_F(MenuNavigationTest, APressHeldWhenTheBlockStartsIsLetGoWithoutAClick) {
    Button* hold = UI::CreateButton("Hold", canvas->transform(), "", {0, 0});
    auto* repeat = hold->gameObject()->AddComponent<HoldToTriggerButton>();
    int clicks = 0;
    hold->onClick.Add([&] { ++clicks; });
    GameObject* overlay = UI::CreateElement("Loading", canvas->transform());
    Step();
    Down({640, 360});
    Step();
    EXPECT_TRUE(repeat->held());
    events->BlockInput(overlay);
    Step(10);  // longer than the repeat rate
    EXPECT_FALSE(repeat->held());
    Up({640, 360});
    Step();
    EXPECT_EQ(clicks, 0);

    // An owner that goes away takes its block with it.
    Destroy(overlay);
    Step();
    EXPECT_FALSE(events->inputBlocked());
    Tap({640, 360});
    EXPECT_EQ(clicks, 1);
}

TEST_F(MenuNavigationTest, RealTimeFadesRunOnTheFixedStepClockEvenWhilePaused) {
    // Headless runs step the world by a fixed 1/30 s, and real time is the sum of
    // those steps, so a real-time fade ends on the same frame in every run.
    GameObject* overlay = UI::CreateFullScreen("Loading", canvas->transform());
    auto* group = overlay->AddComponent<CanvasGroup>();
    group->alpha = 0.0f;
    Time::RequestScale(TimeScaleOwner::Pause, 0.0f);
    bool done = false;
    Tween::Fade(&group->alpha, 1.0f, 0.3f).SetRealtime().OnComplete([&] { done = true; });
    const double start = Time::realtimeAsDouble();
    int frames = 0;
    while (!done && frames < 100) {
        Step();
        ++frames;
    }
    EXPECT_GE(frames, 9);  // 0.3 s of 1/30 s steps (the last may round over)
    EXPECT_LE(frames, 10);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_NEAR(Time::realtimeAsDouble() - start, frames * kFrame, 1e-9);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    Time::ReleaseScale(TimeScaleOwner::Pause);
}

}  // namespace
