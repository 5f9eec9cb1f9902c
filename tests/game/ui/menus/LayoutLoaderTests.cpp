/*
 * Tests the way from layout JSON to live interface objects. UILayoutLoader::Parse turns JSON into
 * a layout and adds a line to the caller's list for each problem, Build makes the objects, and
 * BindButton attaches a handler to a button found by its node name. Broken data comes as inline
 * snippets and good data as one inline layout and the files under Prefabs/UI. Because problems go
 * into a list and need not stop the parse, a test can check both what was reported and what was
 * still built.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "support/WorldFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UISkeleton.h"
#include "ui/menus/LayoutParts.h"
#include "ui/menus/MenuSounds.h"
#include "ui/menus/UILayout.h"

namespace kestrix::test {
namespace {

class LayoutLoaderTest : public WorldFixture {};

// Returns the problem lines and drops the layout. The text has to be well-formed JSON: nlohmann's
// parse throws on a syntax error before the loader sees anything.
std::vector<std::string> Problems(const std::string& text) {
    std::vector<std::string> problems;
    engine::LogCapture quiet;
    (void)UILayoutLoader::Parse(nlohmann::json::parse(text), "Prefabs/UI/Bad", problems);
    return problems;
}

// Each case aims at one mistake and compares the first line word for word. The line narrows down
// from file to node to field. A child that has no name to quote is placed by its parent and its
// index, as in "node 'R' child 0".
TEST_F(LayoutLoaderTest, BadDataIsOneLineNamingTheFileAndTheNode) {
    struct Case {
        const char* name;
        const char* json;
        const char* expected;  // the first problem line
    };
    // The limits show in the expected lines: a position takes exactly two numbers, so [1, 2, 3] is
    // refused, and a font size of 900 lies outside 6..256. Names must differ even between
    // siblings, because FindNode and BindButton look nodes up by name alone.
    const Case cases[] = {
        {"not an object", "[1, 2]", "Prefabs/UI/Bad: expected a layout object, got array"},
        {"no root", R"({"_UILayer": "Menu"})", "Prefabs/UI/Bad: has no 'root' node"},
        {"unknown layer", R"({"_UILayer": "Top", "root": {"name": "R"}})",
         "Prefabs/UI/Bad: field '_UILayer': is \"Top\", expected \"Background\", \"Menu\", \"Popup\" or "
         "\"AlwaysOnTop\""},
        {"unknown kind", R"({"root": {"name": "R", "kind": "slider"}})",
         "Prefabs/UI/Bad: node 'R': field 'kind': is \"slider\", expected \"node\", \"panel\", \"image\", \"text\", "
         "\"button\", \"grid\", \"list\", \"scroll\" or \"skeleton\""},
        {"mistyped size", R"({"root": {"name": "R", "children": [{"name": "Title", "size": "big"}]}})",
         "Prefabs/UI/Bad: node 'Title': field 'size': expected object, got string"},
        {"wrong element count", R"({"root": {"name": "R", "pos": [1, 2, 3]}})",
         "Prefabs/UI/Bad: node 'R': field 'pos': expected 2 elements, got 3"},
        {"typo in a member", R"({"root": {"name": "R", "anchorMn": [0, 0]}})",
         "Prefabs/UI/Bad: node 'R': unknown member 'anchorMn'"},
        {"no name", R"({"root": {"name": "R", "children": [{"kind": "panel"}]}})",
         "Prefabs/UI/Bad: node 'R' child 0: needs a non-empty 'name'"},
        {"same name twice", R"({"root": {"name": "R", "children": [{"name": "A"}, {"name": "A"}]}})",
         "Prefabs/UI/Bad: node 'A': the name is used by another node"},
        {"bad colour", R"({"root": {"name": "R", "color": "red"}})",
         "Prefabs/UI/Bad: node 'R': field 'color' is \"red\", expected #rrggbb or #rrggbbaa"},
        {"font size out of range", R"({"root": {"name": "R", "kind": "text", "text": {"size": 900}}})",
         "Prefabs/UI/Bad: node 'R': field 'text': field 'size' = 900 is outside 6..256"},
        {"text node without text", R"({"root": {"name": "R", "kind": "text"}})",
         "Prefabs/UI/Bad: node 'R': a text node needs a 'text' member"},
        {"missing picture", R"({"root": {"name": "R", "kind": "image", "image": {"kind": "file", "path": "UI/Nope"}}})",
         "Prefabs/UI/Bad: node 'R': field 'image.path' 'UI/Nope' does not exist"},
        {"children not a list", R"({"root": {"name": "R", "children": {"name": "A"}}})",
         "Prefabs/UI/Bad: node 'R': field 'children' expected array, got object"},
        {"child not an object", R"({"root": {"name": "R", "children": [3]}})",
         "Prefabs/UI/Bad: node 'R' child 0 is number, expected a node object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> problems = Problems(c.json);
        // Guards the front() below, which is undefined on an empty vector. A failure here ends the
        // whole test, and the trace names the case that caused it.
        ASSERT_FALSE(problems.empty());
        EXPECT_EQ(problems.front(), c.expected);
    }
}

// A bad field costs only itself. "size": "big" gives one problem line, yet Title keeps its text
// and font, and its sibling button Go is built as usual.
TEST_F(LayoutLoaderTest, ABadMemberKeepsItsDefaultAndTheRestBuilds) {
    std::vector<std::string> problems;
    engine::LogCapture quiet;
    auto layout = UILayoutLoader::Parse(nlohmann::json::parse(R"({"_UILayer": "Popup", "root": {"name": "R",
        "children": [{"name": "Title", "kind": "text", "size": "big", "text": {"value": "HELLO", "font": "title"}},
                     {"name": "Go", "kind": "button", "pos": [0, -100], "text": {"value": "GO"}}]}})"),
                                        "Prefabs/UI/Bad", problems);
    // A reported problem must not turn the result into null; the layout is still needed for Build.
    ASSERT_TRUE(layout);
    EXPECT_EQ(problems.size(), 1u);
    EXPECT_EQ(layout->layer, eUILayer::Popup);
    engine::GameObject* root = UILayoutLoader::Build(*layout, nullptr);
    auto* title = FindNode<engine::Text>(root, "Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "HELLO");
    EXPECT_EQ(title->font(), engine::FontFace::Title);
    EXPECT_EQ(title->rectTransform()->sizeDelta(), (engine::Vector2{100, 100}));  // the element's default
    EXPECT_NE(FindNode<engine::Button>(root, "Go"), nullptr);
}

// Builds one layout with several node kinds and checks the resulting rectangles in numbers, then
// binds a handler to its button. The numbers assume a canvas of 1280 by 720 with y growing
// upwards.
TEST_F(LayoutLoaderTest, BuildsRectsKindsAndBindsButtonsByName) {
    std::vector<std::string> problems;
    auto layout = UILayoutLoader::Parse(nlohmann::json::parse(R"({"root": {"name": "R", "stretch": true, "children": [
        {"name": "Bar", "kind": "panel", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
         "size": [0, 80], "color": "#10203040"},
        {"name": "Hidden", "kind": "node", "active": false},
        {"name": "Grid", "kind": "grid", "size": [500, 300],
         "layout": {"columns": 2, "cell": [200, 60], "spacing": [10, 20]},
         "children": [{"name": "C0"}, {"name": "C1"}, {"name": "C2"}]},
        {"name": "Fighter", "kind": "skeleton", "skeleton": "slim"},
        {"name": "Start", "kind": "button", "text": {"value": "START", "font": "title", "size": 40}}]}})"),
                                        "Prefabs/UI/Test", problems);
    ASSERT_TRUE(layout);
    // The streamed message is evaluated only when the check fails, that is when the list has a
    // first element, so front() is never called on an empty one.
    EXPECT_TRUE(problems.empty()) << problems.front();
    engine::GameObject* root = UILayoutLoader::Build(*layout, nullptr);
    // The rectangles are read only after the root has a Canvas and one frame has passed. The root
    // is stretched, so it has no fixed size of its own to give Bar its width.
    root->AddComponent<engine::Canvas>();
    Step();

    auto* bar = FindNode<engine::RectTransform>(root, "Bar");
    // Bar is anchored along the whole top edge with its pivot at the top. Its width of 0 is added
    // to the anchored span, giving 1280, and its lower edge lies at 720 - 80 = 640.
    EXPECT_FLOAT_EQ(bar->worldRect().h, 80);
    EXPECT_FLOAT_EQ(bar->worldRect().w, 1280);
    EXPECT_FLOAT_EQ(bar->worldRect().y, 640);
    // The last two digits of #10203040 are the alpha: hexadecimal 40 is 64, and 64 / 255 is about
    // 0.25.
    EXPECT_FLOAT_EQ(FindNode<engine::UIImage>(root, "Bar")->color.a, 0x40 / 255.0f);
    EXPECT_FALSE(FindNode(root, "Hidden")->activeSelf());
    // Two columns: C2 starts the second row, one cell and a gap lower.
    auto* c0 = FindNode<engine::RectTransform>(root, "C0");
    auto* c1 = FindNode<engine::RectTransform>(root, "C1");
    auto* c2 = FindNode<engine::RectTransform>(root, "C2");
    // One column step is the cell width plus the gap, 200 + 10 = 210; one row step is 60 + 20 =
    // 80. C0 minus C2 is positive because the first row has the larger y.
    EXPECT_FLOAT_EQ(c1->worldRect().x - c0->worldRect().x, 210);
    EXPECT_FLOAT_EQ(c0->worldRect().y - c2->worldRect().y, 80);
    EXPECT_FLOAT_EQ(c2->worldRect().x, c0->worldRect().x);
    // The engine's grid does the placing: two columns, so three cells take two rows.
    auto* grid = FindNode<engine::GridLayoutGroup>(root, "Grid");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->columns(), 2);
    EXPECT_EQ(grid->rows(), 2);
    EXPECT_NE(FindNode<engine::UISkeleton>(root, "Fighter"), nullptr);
    // The name given in the layout's "skeleton" member is kept on a slot component of the same
    // node, where other code can read it.
    EXPECT_EQ(FindNode<LayoutSkeletonSlot>(root, "Fighter")->skeleton, "slim");

    int clicks = 0;
    // BindButton adds the click sound itself: a single press must raise both the handler's count
    // and the sound count by one.
    const int sounds = MenuSounds::I()->Count(MenuSoundIndex::CLICK);
    EXPECT_TRUE(BindButton(root, "Start", [&] { ++clicks; }));
    FindNode<engine::Button>(root, "Start")->onClick.Invoke();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(MenuSounds::I()->Count(MenuSoundIndex::CLICK), sounds + 1);
    // The two failures must stay distinguishable: Stop is not in the layout at all, while Bar
    // exists but is a panel. Both return false and log one line that starts with the root's name.
    // The capture begins after the successful bind and press.
    engine::LogCapture log;
    EXPECT_FALSE(BindButton(root, "Stop", [] {}));
    EXPECT_FALSE(BindButton(root, "Bar", [] {}));
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"R: node 'Stop': no such node", "R: node 'Bar': wrong kind"}));
}

// Goes through the directory listing, so a newly added layout is covered without a change here.
TEST_F(LayoutLoaderTest, EveryShippedLayoutReadsWithoutAProblem) {
    const std::vector<std::string> files = engine::Resources::ListDir("Prefabs/UI");
    // With an empty listing the loop would check nothing and the test would still pass.
    ASSERT_FALSE(files.empty());
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        std::vector<std::string> problems;
        auto layout = UILayoutLoader::ReadFile(path, problems);
        // Stops the test at a layout that could not be read, since the lines below dereference it.
        ASSERT_TRUE(layout);
        EXPECT_TRUE(problems.empty()) << problems.front();
        // The root carries the file's name, so instances read as their template.
        EXPECT_EQ("Prefabs/UI/" + layout->root.doc.name, path);
        // Reading without problems does not yet show that objects can be made from the layout, so
        // each one is built too.
        engine::GameObject* built = UILayoutLoader::Build(*layout, nullptr);
        EXPECT_NE(built, nullptr);
    }
}

}  // namespace
}  // namespace kestrix::test
