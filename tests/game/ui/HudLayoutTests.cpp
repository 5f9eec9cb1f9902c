/*
 * Checks that the interface and the fight leave each other room. The first part reads the shipped
 * layout and looks for overlaps between its parts. The second feeds broken layouts to the parser
 * and expects a log line and default values. The last part asks CoverOf which piece of the
 * interface hides a fighter, first with a fixed camera, then with the real camera rig on each map.
 * Layout rectangles are in canvas coordinates with y growing downwards, fighters are in world
 * units with y growing upwards.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "battle/MapInfo.h"
#include "battle/MapTemplates.h"
#include "effects/CameraFxHandle.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/resources/Resources.h"
#include "support/WorldFixture.h"
#include "ui/HudLayout.h"

using namespace kestrix;
using engine::CanvasRect;
using engine::Vector2;
using nlohmann::json;

namespace {

// Treats each rectangle as a circle whose diameter is its width, so it fits round controls only;
// the height is not used. Squares are compared to avoid a root. Widths of 100 and 60 give a reach
// of 80: centres 70 apart overlap, centres exactly 80 apart do not.
bool DiscsOverlap(const CanvasRect& a, const CanvasRect& b) {
    Vector2 d = a.Center() - b.Center();
    float r = (a.w + b.w) * 0.5f;
    return d.x * d.x + d.y * d.y < r * r;
}

// Strict comparisons, so rectangles that merely share an edge do not overlap.
bool RectsOverlap(const CanvasRect& a, const CanvasRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The joystick comes first, so button k sits at index k + 1. The test below relies on this when it
// skips index 0 and prints i - 1.
std::vector<CanvasRect> Controls(const HudLayout& l) {
    std::vector<CanvasRect> out{l.controls.joystick};
    out.insert(out.end(), l.controls.buttons.begin(), l.controls.buttons.end());
    return out;
}

TEST(HudLayoutTest, ContentLayoutReadsCleanlyAndKeepsTheControlsOutOfTheFloorBand) {
    // Created before the layout is loaded, so that it records what loading and parsing report.
    engine::LogCapture log;
    auto doc = engine::Resources::LoadJson("UI/HudLayout");
    ASSERT_TRUE(doc);
    HudLayout l = HudLayout::Parse(*doc, "UI/HudLayout");
    // The message is built only if the check fails, and then there is at least one line for
    // front() to return.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    std::vector<CanvasRect> controls = Controls(l);
    for (size_t i = 0; i < controls.size(); ++i) {
        // Fighters standing on the floor show their centre above y 540 at both zoom levels.
        EXPECT_GT(controls[i].y, 540.0f) << "control " << i << " reaches into the floor band";
        // Starting at i + 1 visits each pair once and keeps a control from being compared with
        // itself.
        for (size_t j = i + 1; j < controls.size(); ++j) {
            EXPECT_FALSE(DiscsOverlap(controls[i], controls[j])) << "controls " << i << " and " << j;
        }
        // The joystick area takes no button's press.
        if (i > 0) {
            EXPECT_FALSE(l.controls.joystickRegion.Contains(controls[i].Center())) << "button " << i - 1;
        }
    }
    // The joystick must lie in its own area, or a press on its centre would not steer.
    EXPECT_TRUE(l.controls.joystickRegion.Contains(l.controls.joystick.Center()));
    EXPECT_FALSE(RectsOverlap(l.leftGauge, l.pauseButton));
    EXPECT_FALSE(RectsOverlap(l.rightGauge(), l.pauseButton));
    EXPECT_LE(l.leftGauge.y + l.leftGauge.h, 90.0f) << "the gauges are slim strips";
}

struct HostileLayout {
    const char* what;
    json doc;
    const char* logged;  // part of the one line that names it
};

// One test body for all broken documents. To cover a new kind of error, add a row to the list
// below.
class HostileLayoutTest : public ::testing::TestWithParam<HostileLayout> {};

// A bad part logs one line naming the file and the field and keeps the default; the rest still reads.
TEST_P(HostileLayoutTest, LogsAndKeepsTheDefault) {
    // Built without any document, so it holds the values the parser must fall back to.
    const HudLayout defaults;
    engine::LogCapture log;
    json doc = GetParam().doc;
    // A valid member is added to each broken document. Reading it back as 80 wide shows that one
    // bad part does not stop the rest from being read.
    doc["pauseButton"] = {{"x", 600}, {"y", 4}, {"w", 80}, {"h", 60}};
    HudLayout l = HudLayout::Parse(doc, "UI/Test");
    // Asks for at least one matching line; the loop that follows then requires the document's name
    // in each line logged.
    ASSERT_GE(log.Count(GetParam().logged), 1u)
        << GetParam().what << ": " << (log.Lines().empty() ? "" : log.Lines()[0]);
    for (const std::string& line : log.Lines()) EXPECT_NE(line.find("UI/Test"), std::string::npos) << line;
    EXPECT_FLOAT_EQ(l.pauseButton.w, 80.0f) << "the good member is still read";
    const auto& atk = l.controls.buttons[static_cast<size_t>(engine::InputButton::ATK)];
    const auto& defaultAtk = defaults.controls.buttons[static_cast<size_t>(engine::InputButton::ATK)];
    // Checked for each row. Where the broken part is something else, the document says nothing
    // about ATK, and the default has to stand there too.
    EXPECT_FLOAT_EQ(atk.x, defaultAtk.x) << GetParam().what;
    EXPECT_FLOAT_EQ(l.leftGauge.w, defaults.leftGauge.w) << GetParam().what;
    // Whatever the document asks for, the alpha must stay within 0.05 and 1, so a covered control
    // never vanishes completely. The row that asks for 5 puts this to the test.
    EXPECT_GE(l.coveredAlpha, 0.05f);
    EXPECT_LE(l.coveredAlpha, 1.0f);
}

// Some rows are wrong only after a little arithmetic. The button at y 700 with radius 60 reaches
// 760 on a canvas 720 high, and the gauge at x 10 with width 700 ends at 710. The height of 1e40
// is a valid JSON number but exceeds the largest float, about 3.4e38.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileLayoutTest,
    ::testing::Values(
        HostileLayout{"a button off the canvas",
                      {{"controls", {{"buttons", {{"ATK", {{"x", 1270}, {"y", 700}, {"radius", 60}}}}}}}},
                      "controls.buttons.ATK"},
        HostileLayout{"a button with no size",
                      {{"controls", {{"buttons", {{"ATK", {{"x", 600}, {"y", 600}, {"radius", 0}}}}}}}},
                      "controls.buttons.ATK"},
        HostileLayout{"a button given as text", {{"controls", {{"buttons", {{"ATK", "corner"}}}}}}, "ATK"},
        HostileLayout{"a gauge reaching past the middle",
                      {{"leftGauge", {{"x", 10}, {"y", 8}, {"w", 700}, {"h", 70}}}},
                      "leftGauge"},
        HostileLayout{"a gauge of infinite height",
                      {{"leftGauge", {{"x", 10}, {"y", 8}, {"w", 300}, {"h", 1e40}}}},
                      "leftGauge"},
        HostileLayout{"a fade above one", {{"coveredAlpha", 5}}, "coveredAlpha"}));

// ---- what a fighter is under, as a camera shows it ---------------------------------

class HudCoverTest : public test::WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        camera = engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
    }
    // The world point that `camera` shows at canvas `p`.
    Vector2 At(Vector2 p) const { return camera->CanvasToWorldPoint(p).XY(); }
    engine::Camera* camera = nullptr;
};

// The camera is placed by hand, so the outcome depends on the layout and CoverOf alone, without
// the rig's movement.
TEST_F(HudCoverTest, CentreUnderAControlOrHeadUnderAPanelIsHidden) {
    const HudLayout& l = HudLayout::Get();
    camera->transform()->SetPosition({0, 70, -30});  // framing the floor at y 0
    camera->SetOrthographicSize(130.0f);
    // The head rows choose where the head should appear and subtract this from its height to get
    // the centre, which CoverOf expects.
    const float half = 25.0f;  // body centre to head
    const CanvasRect gauge = l.leftGauge;
    const CanvasRect pause = l.pauseButton;
    // The rows work in pairs, one on a piece of the interface and one just beside it. A head 40
    // above the top of the canvas still counts as hidden if a panel lies below it in the same
    // column, but not in the gap between the gauge and the pause button.
    struct Case {
        const char* what;
        Vector2 centre;  // world
        HudCover expected;
    } cases[] = {
        {"standing mid-screen", {0, 25}, HudCover::Clear},
        {"centre on the joystick", At(l.controls.joystick.Center()), HudCover::Control},
        {"centre on ATK", At(l.controls.buttons[0].Center()), HudCover::Control},
        {"centre just outside TELEPORT",
         At(l.controls.buttons[4].Center() - Vector2{0, l.controls.buttons[4].h * 0.5f + 3}), HudCover::Clear},
        {"head inside the left gauge", At(gauge.Center()) - Vector2{0, half}, HudCover::TopPanel},
        {"head inside the right gauge", At(l.rightGauge().Center()) - Vector2{0, half}, HudCover::TopPanel},
        {"head just under the gauge", At({gauge.Center().x, gauge.y + gauge.h + 4}) - Vector2{0, half},
         HudCover::Clear},
        {"head off the top above the pause button", At({pause.Center().x, -40}) - Vector2{0, half}, HudCover::TopPanel},
        {"head off the top between gauge and pause button",
         At({(gauge.x + gauge.w + pause.x) * 0.5f, -40}) - Vector2{0, half}, HudCover::Clear},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CoverOf(l, *camera, c.centre, c.centre.y + half), c.expected) << c.what;
    }
}

// ---- the camera's framing on every map keeps the fight clear of the interface -------

class FramingTest : public test::WorldFixture {
protected:
    // The templates are registered before a test creates maps from them. The camera hangs under
    // the shake object and that under the rig, so the camera's place follows from both.
    void SetUp() override {
        WorldFixture::SetUp();
        RegisterMapTemplates();
        engine::GameObject* rig = engine::GameObject::Create("CameraRig");
        rig->transform()->SetPosition({0, 100, -30});
        rig_ = rig->AddComponent<CameraFxHandle>();
        engine::GameObject* shake = engine::GameObject::Create("CameraShake");
        shake->transform()->SetParent(rig->transform(), false);
        shake->AddComponent<CameraShake>();
        engine::GameObject* cam = engine::GameObject::Create("Main Camera");
        cam->transform()->SetParent(shake->transform(), false);
        camera_ = cam->AddComponent<engine::Camera>();
        camera_->SetOrthographicSize(CameraFxHandle::kNearSize);
        p1_ = engine::GameObject::Create("P1")->transform();
        p2_ = engine::GameObject::Create("P2")->transform();
    }
    // Both fighters placed, then the rig given time to settle as it would in a fight.
    std::pair<HudCover, HudCover> Frame(Vector2 a, Vector2 b) {
        p1_->SetPosition({a.x, a.y, 0});
        p2_->SetPosition({b.x, b.y, 0});
        rig_->SetP(p1_, p2_);
        // 120 frames are four seconds, enough for the rig to stop moving. An earlier reading would
        // judge a view that is still on its way.
        Step(120);
        const HudLayout& l = HudLayout::Get();
        // The head is taken 25 units above the centre, the same body size as in the fixed camera
        // test.
        return {CoverOf(l, *camera_, a, a.y + 25.0f), CoverOf(l, *camera_, b, b.y + 25.0f)};
    }
    CameraFxHandle* rig_ = nullptr;
    engine::Camera* camera_ = nullptr;
    engine::Transform* p1_ = nullptr;
    engine::Transform* p2_ = nullptr;
};

// For failure messages. Anything other than Clear and Control is named as a top panel, so a new
// kind of cover needs its own branch here.
const char* Name(HudCover c) {
    return c == HudCover::Clear ? "clear" : (c == HudCover::Control ? "under a control" : "under a top panel");
}

TEST_F(FramingTest, FightersOnTheFloorAndInMidAirStayClearOnEveryMap) {
    const std::vector<std::string> maps = engine::Resources::ListDir("Map");
    // Without a minimum, an empty list would skip the loop and the test would pass without looking
    // at a single map.
    ASSERT_GE(maps.size(), 6u);
    for (const std::string& path : maps) {
        engine::GameObject* map = engine::Instantiate(path);
        ASSERT_NE(map, nullptr) << path;
        const MapInfo* info = map->GetComponent<MapInfo>();
        ASSERT_NE(info, nullptr) << path;
        const float g = info->ground + 25.0f;  // a standing fighter's centre
        // 45 percent of the way from the ground to the sky: with the ground at 0 and the sky at
        // 200 this is 90.
        const float mid = info->ground + (info->sky - info->ground) * 0.45f;
        // Positions are measured from each map's own walls, ground and sky, so the rows hold for
        // maps of different sizes. At 25 below the sky a fighter's head just touches the ceiling.
        struct Case {
            const char* what;
            Vector2 a, b;
            HudCover expected;
        } cases[] = {
            {"both at their spawn points", info->p1SpawmPoint->position().XY(), info->p2SpawmPoint->position().XY(),
             HudCover::Clear},
            {"apart on the floor (zoomed out)", {-170, g}, {170, g}, HudCover::Clear},
            {"at the left wall, the other far", {info->left + 15, g}, {info->left + 560, g}, HudCover::Clear},
            {"at the right wall, the other close", {info->right - 15, g}, {info->right - 130, g}, HudCover::Clear},
            {"the other knocked out of view", {0, g}, {info->right - 15, g}, HudCover::Clear},
            {"one in mid-air above the other", {-40, g}, {40, mid}, HudCover::Clear},
            {"both flying at mid height", {-90, mid}, {90, mid}, HudCover::Clear},
            // The framing keeps the ceiling 20 units from the top: there the gauges do cover a head.
            {"both at the ceiling in a corner",
             {info->left + 30, info->sky - 25},
             {info->left + 120, info->sky - 25},
             HudCover::TopPanel},
        };
        for (const Case& c : cases) {
            auto [a, b] = Frame(c.a, c.b);
            EXPECT_EQ(a, c.expected) << path << ", " << c.what << ": the first is " << Name(a);
            // A covered result is required of the first fighter only; the second is checked just
            // in the rows where both must be clear.
            if (c.expected == HudCover::Clear) {
                EXPECT_EQ(b, c.expected) << path << ", " << c.what << ": the second is " << Name(b);
            }
        }
        // The map is destroyed and a frame is run before the next one is created, so that two maps
        // do not stand in the world together.
        engine::Destroy(map);
        Step(1);
    }
}

}  // namespace
