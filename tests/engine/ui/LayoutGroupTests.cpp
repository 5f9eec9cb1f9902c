/*
 * Builds panels with layout groups on the fixture's canvas, fills them with plain children and
 * compares where the children end up with positions worked out by hand. Panel() pins a panel's
 * upper-left corner to a fixed canvas point and FromTopLeft() subtracts that same point, so the
 * two must change together. Layout() asks the UI system for a layout directly, while later changes
 * go through Step(), which shows that the group notices them by itself. Expected values count x to
 * the right and y downwards from the panel's corner.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UITestSupport.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"

using namespace kestrix::engine;

namespace {

class LayoutGroupTest : public kestrix::test::UIFixture {
protected:
    // A panel of `size` whose upper-left corner is at canvas (100, 600).
    GameObject* Panel(Vector2 size) {
        GameObject* p = UI::CreateElement("Panel", canvas->transform(), {}, size);
        auto* rt = p->GetComponent<RectTransform>();
        rt->SetAnchors({0, 0}, {0, 0});
        // With the pivot on the upper-left corner, a group that fits the panel to its content
        // moves only the lower and right edges, so FromTopLeft() stays valid after a resize.
        rt->SetPivot({0, 1});
        rt->SetAnchoredPosition({100, 600});
        return p;
    }
    // All children start at the same position with the same size, so any offset between them
    // afterwards comes from the group.
    std::vector<RectTransform*> Children(GameObject* parent, int n, Vector2 size = {30, 30}) {
        std::vector<RectTransform*> out;
        for (int i = 0; i < n; ++i) {
            out.push_back(UI::CreateElement("Item" + std::to_string(i), parent->transform(), {}, size)
                              ->GetComponent<RectTransform>());
        }
        return out;
    }
    // Upper-left corner of a child relative to the panel's upper-left corner, x right, y down.
    static Vector2 FromTopLeft(const RectTransform* rt) {
        // Canvas y points up and r.y is the lower edge, hence the sum for the upper one: a child
        // whose upper edge is at 550 gives 600 - 550 = 50.
        RectF r = rt->worldRect();
        return {r.x - 100.0f, 600.0f - (r.y + r.h)};
    }
    void Layout() { UISystem::Current()->UpdateLayout(); }
};

TEST_F(LayoutGroupTest, GridPlacesActiveChildrenInRowsFromTheUpperLeft) {
    GameObject* panel = Panel({600, 100});
    auto* grid = panel->AddComponent<GridLayoutGroup>();
    grid->cellSize = {80, 50};
    grid->spacing = {10, 6};
    // The expectations fix the order of the values: left comes first and top third. The vertical
    // list test below shows that the second is right.
    grid->padding = {5, 0, 7, 0};
    grid->constraint = GridConstraint::FixedColumnCount;
    grid->constraintCount = 5;
    grid->fitContent = true;
    auto items = Children(panel, 13);
    items[2]->gameObject()->SetActive(false);  // skipped: the rest close up
    Layout();

    // Indexes count filled cells, not children: with item 2 hidden, item 3 takes slot 2. Twelve of
    // the 13 remain, giving rows of 5, 5 and 2.
    std::vector<RectTransform*> placed;
    for (RectTransform* rt : items) {
        if (rt->gameObject()->activeSelf()) placed.push_back(rt);
    }
    for (size_t i = 0; i < placed.size(); ++i) {
        SCOPED_TRACE(i);
        int col = static_cast<int>(i % 5), row = static_cast<int>(i / 5);
        Vector2 at = FromTopLeft(placed[i]);
        // A step is cell plus spacing, 80 + 10 across and 50 + 6 down. Slot 7 is column 2, row 1,
        // so it sits at (5 + 180, 7 + 56) = (185, 63).
        EXPECT_FLOAT_EQ(at.x, 5.0f + 90.0f * static_cast<float>(col));
        EXPECT_FLOAT_EQ(at.y, 7.0f + 56.0f * static_cast<float>(row));
        // The children were made 30 x 30; the grid imposes its cell size on them.
        EXPECT_FLOAT_EQ(placed[i]->size().x, 80.0f);
        EXPECT_FLOAT_EQ(placed[i]->size().y, 50.0f);
    }
    EXPECT_EQ(grid->columns(), 5);
    EXPECT_EQ(grid->rows(), 3);
    // Fitted height: padding + three rows + two gaps; the upper edge stays put (pivot on top).
    EXPECT_FLOAT_EQ(panel->GetComponent<RectTransform>()->size().y, 7.0f + 3 * 50.0f + 2 * 6.0f);
    // The height grows from 100 to 169, so the lower edge must drop to 431 for this sum to remain
    // 600.
    EXPECT_FLOAT_EQ(panel->GetComponent<RectTransform>()->worldRect().y +
                        panel->GetComponent<RectTransform>()->size().y,
                    600.0f);
}

// No constraint is set here, so the column count comes from the panel's width and has to be worked
// out again when that changes.
TEST_F(LayoutGroupTest, FlexibleGridFillsTheWidthAndFollowsItsChanges) {
    GameObject* panel = Panel({530, 400});
    auto* grid = panel->AddComponent<GridLayoutGroup>();
    grid->cellSize = {100, 40};
    grid->spacing = {10, 10};
    auto items = Children(panel, 6);
    Layout();
    EXPECT_EQ(grid->columns(), 4);  // 4 x 100 + 3 x 10 = 430 fits, 5 x 100 + 4 x 10 = 540 does not
    EXPECT_FLOAT_EQ(FromTopLeft(items[4]).x, 0.0f);
    EXPECT_FLOAT_EQ(FromTopLeft(items[4]).y, 50.0f);

    // Only the panel is touched, not the grid. In 300 units two columns take 210 and three would
    // take 320, so item 5 lands in column 1, row 2, at (110, 2 x 50).
    panel->GetComponent<RectTransform>()->SetSizeDelta({300, 400});
    Step();
    EXPECT_EQ(grid->columns(), 2);
    EXPECT_FLOAT_EQ(FromTopLeft(items[5]).x, 110.0f);
    EXPECT_FLOAT_EQ(FromTopLeft(items[5]).y, 100.0f);
}

TEST_F(LayoutGroupTest, ChildrenAddedMovedOrShownAreLaidOutAgainAndAStillGroupIsLeftAlone) {
    GameObject* panel = Panel({300, 300});
    auto* grid = panel->AddComponent<GridLayoutGroup>();
    grid->cellSize = {50, 50};
    grid->constraint = GridConstraint::FixedColumnCount;
    grid->constraintCount = 3;
    auto items = Children(panel, 4);
    Step();
    // The counter is compared with its own earlier value, so the test doesn't depend on how many
    // passes the first placing took.
    const uint32_t passes = grid->layoutPasses();
    Step(5);
    EXPECT_EQ(grid->layoutPasses(), passes) << "nothing changed: no placing";

    // Cells follow sibling order rather than creation order: the sequence becomes 3, 0, 1, 2.
    items[3]->transform()->SetSiblingIndex(0);  // now first
    Step();
    EXPECT_FLOAT_EQ(FromTopLeft(items[3]).x, 0.0f);
    EXPECT_FLOAT_EQ(FromTopLeft(items[0]).x, 50.0f);

    // The new child is last of five, slot 4, which is column 1 of row 1 with three columns.
    RectTransform* added = UI::CreateElement("Added", panel->transform(), {}, {10, 10})->GetComponent<RectTransform>();
    Step();
    EXPECT_FLOAT_EQ(FromTopLeft(added).x, 50.0f);
    EXPECT_FLOAT_EQ(FromTopLeft(added).y, 50.0f);

    items[3]->gameObject()->SetActive(false);
    Step();
    EXPECT_FLOAT_EQ(FromTopLeft(items[0]).x, 0.0f);

    // A hidden child keeps its sibling index, so it returns to the first cell and pushes item 0
    // back to the second.
    items[3]->gameObject()->SetActive(true);
    Step();
    EXPECT_FLOAT_EQ(FromTopLeft(items[0]).x, 50.0f);

    // A plain field write with no setter call; the group still has to spot it. Item 0 is in the
    // second column, at 50 + 4.
    grid->spacing = {4, 4};
    Step();
    EXPECT_FLOAT_EQ(FromTopLeft(items[0]).x, 54.0f);
}

TEST_F(LayoutGroupTest, GridBlockFollowsTheAlignment) {
    struct Case {
        TextAnchor align;
        Vector2 firstAt;  // from the inner upper-left corner
    };
    // Inner space 300 x 200; the block of 2 x 1 cells is 110 x 50.
    const Case cases[] = {
        {TextAnchor::UpperLeft, {0, 0}},
        {TextAnchor::MiddleCenter, {95, 75}},
        {TextAnchor::LowerRight, {190, 150}},
        {TextAnchor::UpperCenter, {95, 0}},
    };
    // The block spans only the columns in use. Five columns would fit the inner width (5 x 50 + 4
    // x 10 = 290), but two children give a block of 110, so centring starts at (300 - 110) / 2 =
    // 95 and not at 5.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        GameObject* panel = Panel({320, 220});
        auto* grid = panel->AddComponent<GridLayoutGroup>();
        grid->padding = {10, 10, 10, 10};
        grid->cellSize = {50, 50};
        grid->spacing = {10, 0};
        grid->childAlignment = c.align;
        auto items = Children(panel, 2);
        Layout();
        EXPECT_FLOAT_EQ(FromTopLeft(items[0]).x, 10.0f + c.firstAt.x);
        EXPECT_FLOAT_EQ(FromTopLeft(items[0]).y, 10.0f + c.firstAt.y);
        // Every case builds its panel at the same spot, so the old one is removed and a frame run
        // before the next.
        Destroy(panel);
        Step();
    }
}

TEST_F(LayoutGroupTest, ChildPivotDoesNotMoveItsCell) {
    GameObject* panel = Panel({300, 100});
    auto* grid = panel->AddComponent<GridLayoutGroup>();
    grid->cellSize = {60, 60};
    auto items = Children(panel, 2);
    items[0]->SetPivot({0, 0});
    items[1]->SetPivot({0.5f, 0.5f});
    items[1]->transform()->SetLocalScale({1.2f, 1.2f, 1});  // press feedback grows it around its middle
    Layout();
    EXPECT_FLOAT_EQ(FromTopLeft(items[0]).x, 0.0f);
    // The scaled child is 72 wide and its left edge sits at 54, outside its cell, which starts at
    // 60. Its centre doesn't move because the pivot is in the middle, so the centre is compared:
    // 60 + 30 = 90 from the panel's edge.
    RectF grown = items[1]->worldRect();
    EXPECT_NEAR(grown.x + grown.w * 0.5f, 100.0f + 90.0f, 1e-3f);  // centre of the second cell
}

TEST_F(LayoutGroupTest, VerticalListKeepsOwnSizesOrFillsTheWidth) {
    GameObject* panel = Panel({200, 400});
    auto* list = panel->AddComponent<VerticalLayoutGroup>();
    list->spacing = 8;
    list->padding = {10, 20, 5, 0};
    list->childAlignment = TextAnchor::UpperCenter;
    auto items = Children(panel, 3, {50, 40});
    // One child differs from the rest, so a list that assumed equal heights or widths would
    // misplace it or the item after it.
    items[1]->SetSizeDelta({100, 20});
    Layout();
    EXPECT_FLOAT_EQ(FromTopLeft(items[0]).y, 5.0f);
    EXPECT_FLOAT_EQ(FromTopLeft(items[1]).y, 5.0f + 40 + 8);
    EXPECT_FLOAT_EQ(FromTopLeft(items[2]).y, 5.0f + 40 + 8 + 20 + 8);
    // Centred in the 170 wide inner band.
    EXPECT_FLOAT_EQ(FromTopLeft(items[0]).x, 10.0f + (170.0f - 50.0f) / 2);
    EXPECT_FLOAT_EQ(FromTopLeft(items[1]).x, 10.0f + (170.0f - 100.0f) / 2);

    // The inner band is 200 - 10 - 20 = 170 wide. Once children fill it, centring has no room left
    // to act and all of them start at the left padding.
    list->controlChildWidth = true;
    Step();
    for (RectTransform* rt : items) {
        EXPECT_FLOAT_EQ(rt->size().x, 170.0f);
        EXPECT_FLOAT_EQ(FromTopLeft(rt).x, 10.0f);
    }
    EXPECT_FLOAT_EQ(items[1]->size().y, 20.0f) << "height still its own";

    list->fitContent = true;
    Step();
    EXPECT_FLOAT_EQ(panel->GetComponent<RectTransform>()->size().y, 5.0f + 40 + 20 + 40 + 2 * 8);
    // The fitted height goes from 121 to 181. Nothing on the list or its panel is changed, so the
    // child's own size has to trigger the new layout.
    items[2]->SetSizeDelta({170, 100});  // a child grows: the fitted list grows with it
    Step();
    EXPECT_FLOAT_EQ(panel->GetComponent<RectTransform>()->size().y, 5.0f + 40 + 20 + 100 + 2 * 8);
}

TEST_F(LayoutGroupTest, HorizontalRowSharesItsWidthWhenItControlsIt) {
    GameObject* panel = Panel({330, 60});
    auto* row = panel->AddComponent<HorizontalLayoutGroup>();
    row->spacing = 15;
    row->controlChildWidth = true;
    row->controlChildHeight = true;
    auto items = Children(panel, 3, {10, 10});
    Layout();
    // Two gaps come off before sharing: (330 - 2 x 15) / 3 = 100 each, so starts are 100 + 15 =
    // 115 apart.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(items[static_cast<size_t>(i)]->size().x, 100.0f);
        EXPECT_FLOAT_EQ(items[static_cast<size_t>(i)]->size().y, 60.0f);
        EXPECT_FLOAT_EQ(FromTopLeft(items[static_cast<size_t>(i)]).x, 115.0f * static_cast<float>(i));
    }
    // Giving up control doesn't restore the original width of 10: items 1 and 2 keep the 100 they
    // were last given, and only item 0 gets a new width.
    row->controlChildWidth = false;
    row->childAlignment = TextAnchor::MiddleRight;
    items[0]->SetSizeDelta({40, 10});
    Step();
    // Own widths 40 + 100 + 100 and two gaps, pushed to the right edge.
    EXPECT_FLOAT_EQ(FromTopLeft(items[0]).x, 330.0f - (40 + 100 + 100 + 30));
    // The row starts at 60, so item 2 is at 60 + 40 + 15 + 100 + 15 = 230 and ends exactly on the
    // right edge at 330.
    EXPECT_FLOAT_EQ(FromTopLeft(items[2]).x, 230.0f);
}

}  // namespace
