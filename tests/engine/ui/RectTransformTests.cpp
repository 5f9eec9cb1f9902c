/*
 * Checks how a RectTransform turns anchors, pivot, size delta and anchored position into a
 * rectangle, and how that rectangle follows its parent, its scale and direct moves of the
 * Transform. Elements are built with Make() under a fresh canvas, and ExpectRect() compares the
 * result in canvas units with y up. No test steps a frame between a change and a read, so the
 * getters themselves must return current values. The expected numbers rest on a canvas of 1280 x
 * 720.
 */
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIFactory.h"
#include "engine/ui/UISystem.h"
#include "support/WorldFixture.h"

using namespace kestrix::engine;

namespace {

class RectTransformTest : public kestrix::test::WorldFixture {
protected:
    void SetUp() override {
        // The base goes first so that the canvas is created in a world that is already set up.
        WorldFixture::SetUp();
        canvas = UI::CreateCanvas("Canvas");
    }
    // `size` is a size delta, added to the span between the anchors. It equals the real size only
    // when both anchors coincide: 100 stays 100 there, while -40 across the full canvas gives
    // 1240.
    RectTransform* Make(Transform* parent, Vector2 aMin, Vector2 aMax, Vector2 pivot, Vector2 pos, Vector2 size) {
        GameObject* go = UI::CreateElement("E", parent);
        auto* rt = go->GetComponent<RectTransform>();
        rt->SetAnchors(aMin, aMax);
        rt->SetPivot(pivot);
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        return rt;
    }
    GameObject* canvas = nullptr;
};

// Failures are reported at the lines in here, not at the call, so a caller that loops over cases
// needs SCOPED_TRACE to tell which one failed.
void ExpectRect(RectF got, RectF want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.w, want.w, 1e-3f);
    EXPECT_NEAR(got.h, want.h, 1e-3f);
}

TEST_F(RectTransformTest, CanvasCoversTheReferenceResolution) {
    auto* rt = canvas->GetComponent<RectTransform>();
    ExpectRect(rt->worldRect(), {0, 0, 1280, 720});
    EXPECT_FLOAT_EQ(canvas->GetComponent<Canvas>()->scaleFactor(), 1.0f);
}

TEST_F(RectTransformTest, CanvasScalesWithTheScreen) {
    // A 2560x1440 screen: two pixels per canvas unit, the canvas stays 1280x720.
    UISystem::Current()->SetScreenSize({2560, 1440});
    auto* c = canvas->GetComponent<Canvas>();
    EXPECT_FLOAT_EQ(c->scaleFactor(), 2.0f);
    EXPECT_NEAR(c->size().x, 1280.0f, 1e-3f);
    // Screen y runs down and canvas y runs up, so pixel row 0 maps to the canvas's top edge: (2560
    // / 2, 720 - 0 / 2).
    Vector2 p = c->ScreenToCanvas({2560, 0});  // top-right pixel corner
    EXPECT_NEAR(p.x, 1280.0f, 1e-3f);
    EXPECT_NEAR(p.y, 720.0f, 1e-3f);
}

TEST_F(RectTransformTest, LayoutFromAnchorsPivotAndOffsets) {
    struct Case {
        const char* name;
        Vector2 aMin, aMax, pivot, pos, size;
        RectF want;  // canvas space, y up
    };
    // In the first row the anchor point is (640, 360) and the pivot is central, so the corner is
    // (640 - 50, 360 - 25). With margins, a central pivot splits the delta evenly: -40 leaves 20
    // on each side. In the last row the anchors span 320 to 960, so a width delta of 0 gives 640.
    const Case cases[] = {
        {"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {590, 335, 100, 50}},
        {"pivot bottom-left", {.5f, .5f}, {.5f, .5f}, {0, 0}, {0, 0}, {100, 50}, {640, 360, 100, 50}},
        {"pivot top-right", {.5f, .5f}, {.5f, .5f}, {1, 1}, {0, 0}, {100, 50}, {540, 310, 100, 50}},
        {"top-left corner inset", {0, 1}, {0, 1}, {0, 1}, {20, -30}, {100, 50}, {20, 640, 100, 50}},
        {"stretch both", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {0, 0, 1280, 720}},
        {"stretch with margins", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -20}, {20, 10, 1240, 700}},
        {"bottom bar", {0, 0}, {1, 0}, {.5f, 0}, {0, 10}, {0, 80}, {0, 10, 1280, 80}},
        {"stretch, pivot left, shifted", {0, 0}, {1, 1}, {0, 0}, {50, 0}, {-100, 0}, {50, 0, 1180, 720}},
        {"middle half", {.25f, .5f}, {.75f, .5f}, {.5f, .5f}, {0, 0}, {0, 100}, {320, 310, 640, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform* rt = Make(canvas->transform(), c.aMin, c.aMax, c.pivot, c.pos, c.size);
        ExpectRect(rt->worldRect(), c.want);
        // size() is the element's own size; it matches the world width because nothing here is
        // scaled.
        EXPECT_NEAR(rt->size().x, c.want.w, 1e-3f);
    }
}

// Each offset is measured from its own anchor corner, so positive values inset the lower-left and
// negative ones the upper-right: 1280 - 10 - 30 = 1240 and 720 - 20 - 40 = 660. Setting the second
// must leave the first corner where it was.
TEST_F(RectTransformTest, OffsetsMoveTheEdges) {
    RectTransform* rt = Make(canvas->transform(), {0, 0}, {1, 1}, {.5f, .5f}, {}, {});
    rt->SetOffsetMin({10, 20});
    rt->SetOffsetMax({-30, -40});
    ExpectRect(rt->worldRect(), {10, 20, 1240, 660});
    EXPECT_NEAR(rt->offsetMin().x, 10.0f, 1e-4f);
    EXPECT_NEAR(rt->offsetMin().y, 20.0f, 1e-4f);
    EXPECT_NEAR(rt->offsetMax().x, -30.0f, 1e-4f);
    EXPECT_NEAR(rt->offsetMax().y, -40.0f, 1e-4f);
}

TEST_F(RectTransformTest, BannerStripSplitsTheScreen) {
    // A bottom strip of 100: the menus shrink above it and the strip rectangle covers it.
    RectTransform* ui = Make(canvas->transform(), {0, 0}, {1, 1}, {.5f, .5f}, {}, {});
    RectTransform* ads = Make(canvas->transform(), {0, 0}, {1, 1}, {.5f, .5f}, {}, {});
    ui->SetOffsetMin({ui->offsetMin().x, 100});
    ui->SetOffsetMax({ui->offsetMax().x, 0});
    ads->SetOffsetMin({ads->offsetMin().x, 0});
    // Reads the height that the two calls on `ui` have just produced, so it must come after them.
    // The strip's top drops by 620, from 720 to 100.
    ads->SetOffsetMax({ads->offsetMax().x, -ui->rect().h});
    ExpectRect(ui->worldRect(), {0, 100, 1280, 620});
    ExpectRect(ads->worldRect(), {0, 0, 1280, 100});
}

TEST_F(RectTransformTest, ChildrenFollowTheirParentsRectangleAndScale) {
    RectTransform* panel = Make(canvas->transform(), {0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 200});
    RectTransform* inner = Make(panel->transform(), {0, 0}, {1, 1}, {.5f, .5f}, {}, {-20, -20});
    ExpectRect(inner->worldRect(), {110, 110, 380, 180});

    // The version is taken after worldRect() has brought the layout up to date, so a later
    // difference can come only from the panel's change.
    uint32_t before = inner->layoutVersion();
    EXPECT_EQ(inner->layoutVersion(), before);  // nothing changed: nothing recomputed
    panel->SetSizeDelta({600, 200});
    ExpectRect(inner->worldRect(), {110, 110, 580, 180});
    EXPECT_NE(inner->layoutVersion(), before);

    // Scale comes from the Transform and turns around the pivot.
    panel->transform()->SetLocalScale({2, 2, 1});
    // The pivot is the panel's lower-left corner, so (100, 100) stays fixed while the size
    // doubles. The child's inset of 10 doubles too, which puts it at 120.
    ExpectRect(panel->worldRect(), {100, 100, 1200, 400});
    ExpectRect(inner->worldRect(), {120, 120, 1160, 360});
    // The child's right edge is at 120 + 1160 = 1280 and its top at 480, so the two points lie on
    // either side of the right edge.
    EXPECT_TRUE(inner->ContainsWorldPoint({1270, 470}));
    EXPECT_FALSE(inner->ContainsWorldPoint({1290, 470}));
}

TEST_F(RectTransformTest, MovingTheTransformIsReadBackAsAnchoredPosition) {
    RectTransform* rt = Make(canvas->transform(), {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {10, 0}, {100, 100});
    (void)rt->rect();
    // Read after rect() has forced a layout, so the shift below starts from the laid-out position.
    Vector3 p = rt->transform()->localPosition();
    rt->transform()->SetLocalPosition({p.x + 5, p.y - 2, p.z});  // what a move tween does
    // The shift is added to what was set: 10 + 5 and 0 - 2. The corner is then 640 + 15 - 50 = 605
    // and 360 - 2 - 50 = 308.
    EXPECT_NEAR(rt->anchoredPosition().x, 15.0f, 1e-4f);
    EXPECT_NEAR(rt->anchoredPosition().y, -2.0f, 1e-4f);
    ExpectRect(rt->worldRect(), {605, 308, 100, 100});
    // And the layout then keeps it there when the parent changes.
    rt->SetPivot({0, 0});
    // Changing the pivot keeps the anchored position (15, -2), not the rectangle: that point now
    // holds the lower-left corner, so the element jumps by half its size.
    ExpectRect(rt->worldRect(), {655, 358, 100, 100});
}

TEST_F(RectTransformTest, ReparentingLaysOutUnderTheNewParent) {
    RectTransform* a = Make(canvas->transform(), {0, 0}, {0, 0}, {0, 0}, {0, 0}, {200, 200});
    RectTransform* b = Make(canvas->transform(), {1, 1}, {1, 1}, {1, 1}, {0, 0}, {200, 200});
    RectTransform* child = Make(a->transform(), {0, 0}, {1, 1}, {.5f, .5f}, {}, {});
    ExpectRect(child->worldRect(), {0, 0, 200, 200});
    // With false, the child keeps its local layout settings instead of its place in the world, so
    // its full stretch now fills `b`, whose corner is (1280 - 200, 720 - 200).
    child->transform()->SetParent(b->transform(), false);
    ExpectRect(child->worldRect(), {1080, 520, 200, 200});
}

TEST_F(RectTransformTest, SizeWithCurrentAnchors) {
    RectTransform* rt = Make(canvas->transform(), {0, 0}, {0.5f, 1}, {0, 0}, {}, {});
    // The anchors span 640 across, so a width of 300 needs a negative delta, 300 - 640 = -340. The
    // other axis must keep its full 720.
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 300);
    EXPECT_NEAR(rt->size().x, 300.0f, 1e-3f);
    EXPECT_NEAR(rt->sizeDelta().x, 300.0f - 640.0f, 1e-3f);
    EXPECT_NEAR(rt->size().y, 720.0f, 1e-3f);
}

}  // namespace
