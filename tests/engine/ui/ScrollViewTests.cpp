#include "engine/ui/ScrollView.h"

#include <gtest/gtest.h>

#include "UITestSupport.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIImage.h"

using namespace kestrix::engine;

namespace {

// A 200x200 window at the canvas centre onto a 600-tall list whose top starts at the window's top.
class ScrollViewTest : public kestrix::test::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        UIImage* view = UI::CreateImage("View", canvas->transform(), Color{0, 0, 0, 0.5f}, {0, 0}, {200, 200});
        view->gameObject()->AddComponent<RectMask>();
        scroll = view->gameObject()->AddComponent<ScrollView>();
        GameObject* c = UI::CreateElement("Content", view->transform());
        content = c->GetComponent<RectTransform>();
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({0, 600});
        content->SetAnchoredPosition({0, 0});
        scroll->content = content;
        item = UI::CreateButton("Item", c->transform(), "", {0, -50}, {180, 80});
        item->gameObject()->GetComponent<RectTransform>()->SetAnchors({0.5f, 1}, {0.5f, 1});
    }
    float Y() const { return content->anchoredPosition().y; }
    // Drags from the window centre by `dy` canvas units in a few moves, one frame each.
    void Drag(float dy, bool release = true) {
        Vector2 at{640, 360};
        Down(at);
        Step();
        for (int i = 1; i <= 4; ++i) {
            Move({640, 360 + dy * static_cast<float>(i) / 4.0f});
            Step();
        }
        if (release) {
            Up({640, 360 + dy});
            Step();
        }
    }

    ScrollView* scroll = nullptr;
    RectTransform* content = nullptr;
    Button* item = nullptr;
};

TEST_F(ScrollViewTest, ClampedStopsAtTheEnds) {
    scroll->movementType = MovementType::Clamped;
    scroll->inertia = false;
    Drag(-100);  // pulling the top of the list down: nothing above it
    EXPECT_FLOAT_EQ(Y(), 0.0f);
    Drag(150);
    EXPECT_NEAR(Y(), 150.0f, 1e-3f);
    EXPECT_NEAR(scroll->normalizedPosition().y, 1.0f - 150.0f / 400.0f, 1e-4f);
    Drag(1000);
    EXPECT_NEAR(Y(), 400.0f, 1e-3f);  // the bottom of the list at the window's bottom
    EXPECT_NEAR(scroll->normalizedPosition().y, 0.0f, 1e-4f);
}

TEST_F(ScrollViewTest, ElasticResistsThenSpringsBack) {
    scroll->inertia = false;
    Drag(-100, false);
    float pulled = Y();
    EXPECT_LT(pulled, 0.0f);
    EXPECT_GT(pulled, -100.0f);  // resists: less than the finger moved
    Up({640, 260});
    Step(30);
    EXPECT_NEAR(Y(), 0.0f, 0.5f);
    EXPECT_FLOAT_EQ(scroll->CalculateOffset({}).y, 0.0f);
}

TEST_F(ScrollViewTest, InertiaCoastsAfterReleaseAndStaysInBounds) {
    scroll->movementType = MovementType::Clamped;
    Drag(120);
    float released = Y();
    Step(3);
    EXPECT_GT(Y(), released);  // still moving the way it was flung
    Step(120);
    float rest = Y();
    Step(5);
    EXPECT_FLOAT_EQ(Y(), rest);  // stopped
    EXPECT_LE(rest, 400.0f + 1e-3f);
}

TEST_F(ScrollViewTest, WheelScrollsAndClamps) {
    Move({640, 360});
    events->OnWheel(-1.0f);  // towards the user: further down the list
    Step();
    EXPECT_NEAR(Y(), scroll->scrollSensitivity, 1e-3f);
    events->OnWheel(3.0f);
    Step();
    EXPECT_NEAR(Y(), 0.0f, 1e-3f);
    Move({10, 10});  // wheel over nothing scrolls nothing
    events->OnWheel(-1.0f);
    Step();
    EXPECT_NEAR(Y(), 0.0f, 1e-3f);
}

TEST_F(ScrollViewTest, DraggingFromAButtonScrollsInsteadOfClicking) {
    int clicks = 0;
    item->onClick.Add([&] { ++clicks; });
    scroll->inertia = false;
    scroll->movementType = MovementType::Clamped;
    Vector2 onItem{640, 410};
    ASSERT_EQ(HitAt(onItem), item->gameObject());
    Down(onItem);
    Step();
    EXPECT_TRUE(item->isPointerDown());
    Move({640, 440});
    Step();
    EXPECT_FALSE(item->isPointerDown());  // the drag took the pointer
    Up({640, 440});
    Step();
    EXPECT_EQ(clicks, 0);
    EXPECT_NEAR(Y(), 30.0f, 1e-3f);
    // A short tap still clicks.
    Tap({640, 440});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollViewTest, NormalizedPositionMovesTheContent) {
    scroll->SetNormalizedPosition({0, 0.25f});
    EXPECT_NEAR(Y(), 300.0f, 1e-3f);
    scroll->SetNormalizedPosition({0, 1});
    EXPECT_NEAR(Y(), 0.0f, 1e-3f);
    // Horizontal is off: x never moves.
    scroll->SetNormalizedPosition({1, 0});
    EXPECT_FLOAT_EQ(content->anchoredPosition().x, 0.0f);
}

}  // namespace
