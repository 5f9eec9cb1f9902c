#include <gtest/gtest.h>

#include "engine/render/Display.h"
#include "engine/render/Letterbox.h"

using namespace kestrix::engine;

namespace {

void ExpectNear(Vector2 got, Vector2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1.0f) << what;
    EXPECT_NEAR(got.y, want.y, 1.0f) << what;
}

TEST(Letterbox, FitsTheCanvasWithBarsOnTheSpareSides) {
    struct Case {
        int w, h;
        float scale;
        RectF viewport;  // canvas area in output pixels
    };
    const Case cases[] = {
        {1280, 720, 1.0f, {0, 0, 1280, 720}},        {1920, 1080, 1.5f, {0, 0, 1920, 1080}},
        {1000, 1000, 0.78125f, {0, 218, 1000, 563}},  // bars top and bottom
        {2560, 1080, 1.5f, {320, 0, 1920, 1080}},     // bars left and right
        {640, 720, 0.5f, {0, 180, 640, 360}},
    };
    for (const Case& c : cases) {
        Letterbox box = Letterbox::Fit(c.w, c.h);
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        EXPECT_FLOAT_EQ(box.scale, c.scale);
        RectF v = box.Viewport();
        EXPECT_NEAR(v.x, c.viewport.x, 0.5f);
        EXPECT_NEAR(v.y, c.viewport.y, 0.5f);
        EXPECT_NEAR(v.w, c.viewport.w, 0.5f);
        EXPECT_NEAR(v.h, c.viewport.h, 0.5f);
        // Canvas corners and centre, there and back.
        ExpectNear(box.OutputToCanvas({v.x, v.y}), {0, 0}, "top-left");
        ExpectNear(box.OutputToCanvas({v.x + v.w, v.y + v.h}), {1280, 720}, "bottom-right");
        // Bars are whole pixels, so an odd spare pixel goes to the bottom or right bar.
        ExpectNear(box.OutputToCanvas({v.x + v.w * 0.5f, v.y + v.h * 0.5f}), {640, 360}, "centre");
        ExpectNear(box.CanvasToOutput({640, 360}), {c.w * 0.5f, c.h * 0.5f}, "centre back");
        Vector2 p{123, 456};
        ExpectNear(box.OutputToCanvas(box.CanvasToOutput(p)), p, "round trip");
    }
}

TEST(Letterbox, BarsAreOffTheCanvas) {
    Letterbox tall = Letterbox::Fit(1000, 1000);
    EXPECT_FALSE(tall.OnCanvas({500, 100}));
    EXPECT_TRUE(tall.OnCanvas({500, 500}));
    EXPECT_LT(tall.OutputToCanvas({500, 100}).y, 0.0f);
    Letterbox wide = Letterbox::Fit(2560, 1080);
    EXPECT_FALSE(wide.OnCanvas({100, 540}));
    EXPECT_FALSE(wide.OnCanvas({2500, 540}));
    EXPECT_TRUE(wide.OnCanvas({1280, 540}));
}

TEST(Letterbox, DegenerateOutputsStayFinite) {
    for (auto [w, h] : {std::pair{0, 0}, {-5, 100}, {1, 1}}) {
        Letterbox box = Letterbox::Fit(w, h);
        EXPECT_GT(box.scale, 0.0f);
        Vector2 c = box.OutputToCanvas({0, 0});
        EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y));
    }
}

TEST(Letterbox, HighDpiWindowPointsMapThroughOutputPixels) {
    // A 1280x720-point window drawn at 2560x1440 pixels: mouse points still land on the same canvas spot.
    Letterbox retina = Letterbox::Fit(2560, 1440);
    ExpectNear(WindowPointToCanvas({640, 360}, 1280, 720, retina), {640, 360}, "centre");
    ExpectNear(WindowPointToCanvas({1280, 720}, 1280, 720, retina), {1280, 720}, "corner");
    // Wide window in points with bars: its left bar edge maps to canvas x 0.
    Letterbox wide = Letterbox::Fit(2560, 1080);
    ExpectNear(WindowPointToCanvas({320, 0}, 2560, 1080, wide), {0, 0}, "wide top-left");
}

}  // namespace
