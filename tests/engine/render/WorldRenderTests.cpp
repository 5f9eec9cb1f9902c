/*
 * Draws small scenes through the whole render path into an off-screen target and checks single
 * pixels of the picture read back. A test adds objects to the world, calls Render(), then changes
 * a component and renders again to see the effect. The numbers rest on one scale: the camera shows
 * 130 units above and below its centre on a 1280x720 canvas, so a unit is 720 / 260, about 2.77
 * px. The world origin lands on (640, 360), and canvas y grows downwards while world y grows
 * upwards. Later tests cover batching, replaced targets, letterboxing, screenshots and the
 * threaded rasteriser.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include "RenderTestSupport.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SoftwareRasterizer.h"
#include "support/TempDir.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>

using namespace kestrix::engine;
using kestrix::test::PixelIs;
using kestrix::test::Rgb;

namespace {

// Adds a two-colour texture to the shared fixture, so that mirroring, tiling and scrolling show up
// as a change of colour at a fixed pixel.
class WorldRender : public kestrix::test::RenderFixture {
protected:
    // 2x1 texture: left texel red, right texel green, sampled without filtering.
    TextureHandle RedGreen() {
        const uint8_t px[] = {255, 0, 0, 255, 0, 255, 0, 255};
        TextureHandle t = store().CreateFromPixels(2, 1, px, "redgreen");
        // Linear filtering would mix red and green between the two texel centres, and the colour
        // checks near the boundaries would miss.
        store().SetFilter(t, TextureFilter::Nearest);
        return t;
    }
};

TEST_F(WorldRender, EmptySceneShowsCameraBackground) {
    Image img = Render();
    ASSERT_EQ(img.width, 1280);
    ASSERT_EQ(img.height, 720);
    EXPECT_TRUE(PixelIs(img, 0, 0, kBackgroundRgb));
    EXPECT_TRUE(PixelIs(img, 1279, 719, kBackgroundRgb));
}

TEST_F(WorldRender, SpritesLandWhereTheCameraPutsThem) {
    AddSquare({0, 0, 0}, 20, {1, 0, 0, 1});
    AddSquare({-220, 120, 0}, 10, {0, 0, 1, 1});
    AddSquare({200, -100, 0}, 10, {0, 1, 0, 1});
    Image img = Render();
    EXPECT_TRUE(PixelIs(img, 640, 360, {255, 0, 0}));
    // -220 * 2.77 gives x 640 - 609, about 31, and 120 * 2.77 gives y 360 - 332, about 28.
    Vector2 tl = CanvasOf(-220, 120);
    ASSERT_LT(tl.x, 60);  // near the top-left corner
    ASSERT_LT(tl.y, 60);
    EXPECT_TRUE(PixelIs(img, static_cast<int>(tl.x), static_cast<int>(tl.y), {0, 0, 255}));
    Vector2 br = CanvasOf(200, -100);
    EXPECT_TRUE(PixelIs(img, static_cast<int>(br.x), static_cast<int>(br.y), {0, 255, 0}));
    // The red square is 20 units: 20 / 260 of 720 pixels, about 55 px across.
    EXPECT_TRUE(PixelIs(img, 640 + 24, 360, {255, 0, 0}));
    EXPECT_TRUE(PixelIs(img, 640 + 32, 360, kBackgroundRgb));
    EXPECT_TRUE(PixelIs(img, 640, 360 - 32, kBackgroundRgb));
}

TEST_F(WorldRender, CameraPositionSizeAndRollMoveTheView) {
    AddSquare({50, 30, 0}, 10, {1, 1, 0, 1});
    cameraObject->transform()->SetPosition({50, 30, -10});
    Image centred = Render();
    EXPECT_TRUE(PixelIs(centred, 640, 360, {255, 255, 0}));

    // Half the size doubles the picture: 10 units = 55 px, so 24 px off centre is still inside.
    camera->SetOrthographicSize(65);
    Image zoomed = Render();
    // At the usual size of 130 the half width would be just 14 px and this pixel would show
    // background.
    EXPECT_TRUE(PixelIs(zoomed, 640 + 24, 360, {255, 255, 0}));

    // A rolled camera sees an offset object rotated the other way.
    camera->SetOrthographicSize(130);
    cameraObject->transform()->SetPosition({0, 0, -10});
    cameraObject->transform()->SetLocalEulerZ(90);
    Image rolled = Render();
    // World (50, 30) seen by a camera turned 90 degrees: view coords (30, -50).
    Vector2 c = CanvasOf(30, -50);
    EXPECT_TRUE(PixelIs(rolled, static_cast<int>(c.x), static_cast<int>(c.y), {255, 255, 0}));
}

TEST_F(WorldRender, SortingOrderLayerAndSubmissionDecideWhatIsOnTop) {
    struct Case {
        int redOrder;
        SortingLayer redLayer;
        int blueOrder;
        SortingLayer blueLayer;
        Rgb top;
    };
    // The layer is compared first, then the order within a layer, then which was made first. In
    // the fourth row red has order 0 against 9 and still wins, because Effects lies above
    // Fighters.
    const Case cases[] = {
        {0, SortingLayer::Default, 1, SortingLayer::Default, {0, 0, 255}},
        {2, SortingLayer::Default, 1, SortingLayer::Default, {255, 0, 0}},
        {5, SortingLayer::Background, 0, SortingLayer::Default, {0, 0, 255}},  // layer beats order
        {0, SortingLayer::Effects, 9, SortingLayer::Fighters, {255, 0, 0}},
        {0, SortingLayer::Default, 0, SortingLayer::Default, {0, 0, 255}},  // equal: later made draws on top
    };
    SpriteRenderer* red = AddSquare({0, 0, 0}, 20, {1, 0, 0, 1});
    SpriteRenderer* blue = AddSquare({0, 0, 0}, 20, {0, 0, 1, 1});
    // The same two squares serve each case, so both keys are set for both of them every time. The
    // tie in the last row is settled by red having been made before blue.
    for (const Case& c : cases) {
        red->SetSortingOrder(c.redOrder);
        red->SetSortingLayer(c.redLayer);
        blue->SetSortingOrder(c.blueOrder);
        blue->SetSortingLayer(c.blueLayer);
        EXPECT_TRUE(PixelIs(Render(), 640, 360, c.top)) << "red " << c.redOrder << " blue " << c.blueOrder;
    }
}

TEST_F(WorldRender, FartherDepthDrawsFirstAmongEqualKeys) {
    SpriteRenderer* near = AddSquare({0, 0, -1}, 20, {1, 0, 0, 1});
    AddSquare({0, 0, 5}, 20, {0, 0, 1, 1});
    // Red was made first, so creation order alone would put blue on top; depth has to be compared
    // before it.
    EXPECT_TRUE(PixelIs(Render(), 640, 360, {255, 0, 0}));
    near->transform()->SetPosition({0, 0, 10});
    EXPECT_TRUE(PixelIs(Render(), 640, 360, {0, 0, 255}));
}

TEST_F(WorldRender, AdditiveBrightensNormalCovers) {
    SpriteRenderer* s = AddSquare({0, 0, 0}, 20, {0.4f, 0.4f, 0.4f, 1});
    s->SetBlend(BlendMode::Additive);
    Image add = Render();
    Rgb a = kestrix::test::PixelAt(add, 640, 360);
    // The background is 51 per channel and 0.4 * 255 is 102, so adding gives 153. The 4 is room
    // for rounding.
    EXPECT_TRUE(PixelIs(add, 640, 360, {51 + 102, 51 + 102, 51 + 102}, 4)) << a.r;

    s->SetBlend(BlendMode::Normal);
    EXPECT_TRUE(PixelIs(Render(), 640, 360, {102, 102, 102}, 4));

    // Half alpha: normal blends half-way, additive adds half.
    s->SetColor({1, 1, 1, 0.5f});
    // Half of 255 plus half of 51 is 153.
    EXPECT_TRUE(PixelIs(Render(), 640, 360, {153, 153, 153}, 4));
    s->SetBlend(BlendMode::Additive);
    // Adding keeps the whole background: 51 + 127.5, about 178.
    EXPECT_TRUE(PixelIs(Render(), 640, 360, {178, 178, 178}, 4));
}

TEST_F(WorldRender, FlipAndNegativeScaleMirror) {
    auto* go = GameObject::Create("pic");
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->SetTexture(RedGreen());
    sr->SetSize({40, 20});
    // The sprite is 40 units or about 111 px wide, so 40 px either side of the centre is inside it
    // and well within one texel.
    const int left = 640 - 40, right = 640 + 40;
    Image plain = Render();
    EXPECT_TRUE(PixelIs(plain, left, 360, {255, 0, 0}));
    EXPECT_TRUE(PixelIs(plain, right, 360, {0, 255, 0}));

    sr->SetFlipX(true);
    Image flipped = Render();
    EXPECT_TRUE(PixelIs(flipped, left, 360, {0, 255, 0}));
    EXPECT_TRUE(PixelIs(flipped, right, 360, {255, 0, 0}));

    // Mirroring by the transform (how fighters face) flips back.
    go->transform()->SetLocalScale({-1, 1, 1});
    // A negative scale also reverses the winding of the quad's corners, and the sprite must still
    // be drawn.
    Image both = Render();
    EXPECT_TRUE(PixelIs(both, left, 360, {255, 0, 0}));
    EXPECT_TRUE(PixelIs(both, right, 360, {0, 255, 0}));
}

TEST_F(WorldRender, RotationTurnsTheSprite) {
    SpriteRenderer* bar = AddSquare({0, 0, 0}, 1, {1, 1, 1, 1});
    bar->SetSize({100, 8});
    Image flat = Render();
    // The bar reaches about 138 px from the centre lengthwise but only 11 px across, so each probe
    // tells the two directions apart.
    EXPECT_TRUE(PixelIs(flat, 640 + 100, 360, {255, 255, 255}));
    EXPECT_TRUE(PixelIs(flat, 640, 360 - 100, kBackgroundRgb));
    bar->transform()->SetLocalEulerZ(90);
    Image turned = Render();
    EXPECT_TRUE(PixelIs(turned, 640 + 100, 360, kBackgroundRgb));
    EXPECT_TRUE(PixelIs(turned, 640, 360 - 100, {255, 255, 255}));
}

TEST_F(WorldRender, PivotPlacesTheSpriteAroundItsOrigin) {
    SpriteRenderer* s = AddSquare({0, 0, 0}, 20, {1, 0, 1, 1});
    // This is a copy: changing its pivot has no effect until SetSprite hands it back.
    Sprite sprite = s->sprite();
    sprite.pivot = {0, 0};  // bottom-left at the object
    s->SetSprite(sprite);
    Image img = Render();
    // With the corner at the object the square covers 55 px to the right and upwards. Around a
    // centred pivot it would reach 28 px each way and the second probe would be covered too.
    EXPECT_TRUE(PixelIs(img, 640 + 20, 360 - 20, {255, 0, 255}));
    EXPECT_TRUE(PixelIs(img, 640 - 20, 360 + 20, kBackgroundRgb));
}

TEST_F(WorldRender, TilingRepeatsInsteadOfStretching) {
    auto* go = GameObject::Create("beam middle");
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->SetTexture(RedGreen());
    sr->SetSize({160, 20});
    // 160 units = 443 px; with 2 repeats the quarters alternate red, green, red, green.
    const float w = 160.0f / (130.0f * 1280.0f / 720.0f) * 640.0f;
    // Turns a fraction of the sprite's width, 0 at its left edge, into a canvas column. The
    // divisor in w is half the view's width, 231 units, which fills 640 px; at(0.125f) is 640 -
    // 221.5 + 55.4, column 473.
    auto at = [&](float fraction) { return static_cast<int>(640.0f - w / 2 + fraction * w); };
    sr->material().mainTextureScale = {2, 1};
    Image tiled = Render();
    EXPECT_TRUE(PixelIs(tiled, at(0.125f), 360, {255, 0, 0}));
    EXPECT_TRUE(PixelIs(tiled, at(0.375f), 360, {0, 255, 0}));
    EXPECT_TRUE(PixelIs(tiled, at(0.625f), 360, {255, 0, 0}));
    EXPECT_TRUE(PixelIs(tiled, at(0.875f), 360, {0, 255, 0}));

    // A quarter-repeat scroll moves every band left by an eighth of the width,
    // and the copy entering on the right is cut to its first quarter.
    sr->material().mainTextureOffset = {0.25f, 0};
    Image scrolled = Render();
    // The texture position is fraction * 2 + 0.25, and its part after the whole number is red
    // below 0.5. Here 0.06 gives 0.37, red; 0.25 gives 0.75, green; 0.97 gives 2.19, red again.
    EXPECT_TRUE(PixelIs(scrolled, at(0.06f), 360, {255, 0, 0}));
    EXPECT_TRUE(PixelIs(scrolled, at(0.25f), 360, {0, 255, 0}));
    EXPECT_TRUE(PixelIs(scrolled, at(0.5f), 360, {255, 0, 0}));
    EXPECT_TRUE(PixelIs(scrolled, at(0.75f), 360, {0, 255, 0}));
    EXPECT_TRUE(PixelIs(scrolled, at(0.97f), 360, {255, 0, 0}));
}

TEST_F(WorldRender, TiledSpriteRepeatsAlongItsLength) {
    auto* go = GameObject::Create("strip");
    auto* tiled = go->AddComponent<TiledSprite>();
    tiled->sprite = Sprite::Whole(RedGreen());
    tiled->size = {160, 20};
    tiled->tileSize = {40, 20};  // four copies
    const float w = 160.0f / (130.0f * 1280.0f / 720.0f) * 640.0f;
    Image img = Render();
    for (int k = 0; k < 4; ++k) {
        // Each copy is w / 4 wide, and a quarter and three quarters of the way along it are the
        // middles of its red and green halves. Checking both in each copy rules out one stretched
        // picture.
        int redX = static_cast<int>(640.0f - w / 2 + (k + 0.25f) * w / 4);
        int greenX = static_cast<int>(640.0f - w / 2 + (k + 0.75f) * w / 4);
        EXPECT_TRUE(PixelIs(img, redX, 360, {255, 0, 0})) << k;
        EXPECT_TRUE(PixelIs(img, greenX, 360, {0, 255, 0})) << k;
    }
}

TEST_F(WorldRender, GreyscaleMaterialDrawsTheGreyCopy) {
    auto* go = GameObject::Create("locked");
    auto* sr = go->AddComponent<SpriteRenderer>();
    const uint8_t red[] = {255, 0, 0, 255};
    sr->SetTexture(store().CreateFromPixels(1, 1, red));
    sr->SetSize({20, 20});
    sr->material().greyscale = true;
    // Pure red has a luma of 0.299 * 255, about 76, spread equally over the three channels.
    EXPECT_TRUE(PixelIs(Render(), 640, 360, {76, 76, 76}, 3));
}

TEST_F(WorldRender, InactiveDisabledAndDestroyedRenderersAreNotDrawn) {
    SpriteRenderer* s = AddSquare({0, 0, 0}, 20, {1, 0, 0, 1});
    EXPECT_EQ(system().RendererCount(), 1u);
    s->SetEnabled(false);
    EXPECT_TRUE(PixelIs(Render(), 640, 360, kBackgroundRgb));
    s->SetEnabled(true);
    s->gameObject()->SetActive(false);
    EXPECT_TRUE(PixelIs(Render(), 640, 360, kBackgroundRgb));
    s->gameObject()->SetActive(true);
    EXPECT_TRUE(PixelIs(Render(), 640, 360, {255, 0, 0}));
    Destroy(s->gameObject());
    // The count is read after a step, which gives the world its chance to carry out the removal.
    Step();
    EXPECT_EQ(system().RendererCount(), 0u);
    EXPECT_TRUE(PixelIs(Render(), 640, 360, kBackgroundRgb));
}

TEST_F(WorldRender, RenderPhaseDrawsOnlyWhenRenderingIsEnabled) {
    AddSquare({0, 0, 0}, 20, {1, 0, 0, 1});
    // Black differs from the camera's background, so the first check fails if the step clears the
    // picture as well as if it draws the square.
    target->BeginFrame(Color::Black());
    world->Step(1.0 / 30.0);
    Image img;
    ASSERT_TRUE(target->ReadPixels(img));
    EXPECT_TRUE(PixelIs(img, 640, 360, {0, 0, 0}));
    world->SetRenderingEnabled(true);
    world->Step(1.0 / 30.0);
    ASSERT_TRUE(target->ReadPixels(img));
    EXPECT_TRUE(PixelIs(img, 640, 360, {255, 0, 0}));
}

TEST_F(WorldRender, NoCameraDrawsNoWorld) {
    AddSquare({0, 0, 0}, 20, {1, 0, 0, 1});
    camera->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    // The background colour comes from the camera, so without one the canvas is plain black.
    EXPECT_TRUE(PixelIs(Render(), 640, 360, {0, 0, 0}));
}

TEST_F(WorldRender, MainCameraIsTheLowestDepth) {
    auto* other = GameObject::Create("second")->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), camera);  // first made wins ties
    other->SetDepth(-1);
    EXPECT_EQ(Camera::main(), other);
}

TEST_F(WorldRender, MeshRendererDrawsThroughItsTransform) {
    auto* go = GameObject::Create("tri");
    go->transform()->SetPosition({100, 0, 0});
    auto* mesh = go->AddComponent<MeshRenderer>();
    Color32 c{0, 255, 255, 255};
    // Vertices are in the object's own space; its position of x 100 is added when drawing.
    mesh->SetMesh({{{-20, -20}, c, {0, 0}}, {{20, -20}, c, {0, 0}}, {{0, 20}, c, {0, 0}}}, {0, 1, 2});
    Image img = Render();
    Vector2 inside = CanvasOf(100, -5);
    EXPECT_TRUE(PixelIs(img, static_cast<int>(inside.x), static_cast<int>(inside.y), {0, 255, 255}));
    // Inside the triangle's bounding box but outside its slanted edge: at local y 15 the half
    // width is only 2.5 units.
    Vector2 outside = CanvasOf(100 + 18, 15);
    EXPECT_TRUE(PixelIs(img, static_cast<int>(outside.x), static_cast<int>(outside.y), kBackgroundRgb));

    kestrix::engine::LogCapture log;
    mesh->SetMesh({{{0, 0}, c, {0, 0}}}, {0, 1, 2});  // index out of range
    // Indices 1 and 2 have no vertex to refer to. The refused mesh also replaces the good one from
    // before, so nothing of the old triangle is left.
    EXPECT_EQ(log.Count("mesh"), 1u);
    EXPECT_TRUE(mesh->vertices().empty());
}

// Draws straight in canvas pixels with an identity matrix, so the rectangles' numbers are the
// pixels to check. The second quad is cut by a clip that lies between its push and pop and so
// leaves the first quad alone.
class CanvasOverlay : public ScreenDrawer {
public:
    void DrawScreen(DrawList& screen) override {
        screen.AddQuad(kWhiteTexture, Matrix2D{}, {100, 100, 100, 100}, {}, color, BlendMode::Normal,
                       {SortingLayer::UI, 0});
        screen.PushClip({600, 300, 40, 120});
        // The bar runs from x 560 to 720, and the clip from 600 to 640 keeps its second quarter.
        screen.AddQuad(kWhiteTexture, Matrix2D{}, {560, 340, 160, 40}, {}, {1, 0, 1, 1}, BlendMode::Normal,
                       {SortingLayer::UI, 0});
        screen.PopClip();
    }
    Color color{1, 1, 1, 1};
};

TEST_F(WorldRender, ScreenListDrawsOverTheWorldInCanvasPixels) {
    AddSquare({0, 0, 0}, 400, {1, 0, 0, 1});  // covers the whole view
    CanvasOverlay overlay;
    system().AddScreenDrawer(&overlay);
    Image img = Render();
    EXPECT_TRUE(PixelIs(img, 150, 150, {255, 255, 255}));
    // Just left of the white quad, which starts at x 100, and still on the red square, whose left
    // edge is near x 86.
    EXPECT_TRUE(PixelIs(img, 90, 150, {255, 0, 0}));
    // The clipped bar shows only inside x 600..640.
    EXPECT_TRUE(PixelIs(img, 620, 360, {255, 0, 255}));
    EXPECT_TRUE(PixelIs(img, 580, 360, {255, 0, 0}));
    EXPECT_TRUE(PixelIs(img, 660, 360, {255, 0, 0}));
    // The system was given the address of a local object, so it has to be taken out before the
    // test returns.
    system().RemoveScreenDrawer(&overlay);
    EXPECT_TRUE(PixelIs(Render(), 150, 150, {255, 0, 0}));
}

TEST_F(WorldRender, ConsecutiveItemsWithOneTextureShareABatch) {
    // Squares 3 units wide at steps of 4, from x -100 to 96, alike but for their position: nothing
    // between them calls for a new batch.
    for (int i = 0; i < 50; ++i) AddSquare({static_cast<float>(i * 4 - 100), 0, 0}, 3, {1, 1, 1, 1});
    Render();
    EXPECT_EQ(system().stats().worldItems, 50u);
    EXPECT_EQ(system().stats().batches, 1u);
    // A different blend in the middle of the order splits the run.
    SpriteRenderer* glow = AddSquare({0, 50, 0}, 3, {1, 1, 1, 1});
    glow->SetBlend(BlendMode::Additive);
    glow->SetSortingOrder(0);
    AddSquare({0, -50, 0}, 3, {1, 1, 1, 1});
    Render();
    // With equal keys, creation order holds: fifty normal squares, the additive one, then the last
    // normal square. Joining the last to the first run would save a batch but change the drawing
    // order.
    EXPECT_EQ(system().stats().batches, 3u);
}

TEST_F(WorldRender, TexturesSurviveTheirRendererBeingReplaced) {
    auto* go = GameObject::Create("pic");
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->SetTexture(RedGreen());
    sr->SetSize({40, 20});
    EXPECT_TRUE(PixelIs(Render(), 640 - 40, 360, {255, 0, 0}));
    // A new renderer: the old uploaded copies died with the old one.
    target = HeadlessTarget::Create();
    // The store still has the pixels in main memory, so the next frame can upload them to the new
    // renderer.
    system().SetTarget(target.get());
    Image again = Render();
    EXPECT_TRUE(PixelIs(again, 640 - 40, 360, {255, 0, 0}));
    EXPECT_TRUE(PixelIs(again, 640 + 40, 360, {0, 255, 0}));
}

TEST_F(WorldRender, UpdatedPixelsAreUploadedAgain) {
    const uint8_t red[] = {255, 0, 0, 255};
    TextureHandle t = store().CreateFromPixels(1, 1, red);
    auto* sr = GameObject::Create("pic")->AddComponent<SpriteRenderer>();
    sr->SetTexture(t);
    sr->SetSize({20, 20});
    // This first frame matters: it uploads the red pixel, so there is an outdated copy for the
    // update to replace.
    EXPECT_TRUE(PixelIs(Render(), 640, 360, {255, 0, 0}));
    Image blue(1, 1);
    blue.rgba = {0, 0, 255, 255};
    ASSERT_TRUE(store().Update(t, blue));
    EXPECT_TRUE(PixelIs(Render(), 640, 360, {0, 0, 255}));
    Image bigger(2, 2);
    std::fill(bigger.rgba.begin(), bigger.rgba.end(), uint8_t{255});
    // An SDL texture cannot change its size, so going from 1x1 to 2x2 takes a new one, not just
    // new contents. The sprite's size is set in units and stays as it was.
    ASSERT_TRUE(store().Update(t, bigger));
    EXPECT_TRUE(PixelIs(Render(), 640, 360, {255, 255, 255}));
}

TEST_F(WorldRender, LetterboxedOutputHasBarsAndACentredCanvas) {
    // A 16:9 canvas in a 1000 px wide square is 562.5 px high, rounded to 563, which leaves a bar
    // of about 218 px above and below.
    auto square = HeadlessTarget::Create(1000, 1000);
    ASSERT_NE(square, nullptr);
    AddSquare({0, 0, 0}, 20, {1, 0, 0, 1});
    system().SetTarget(square.get());
    system().RenderFrame();
    // Read the raw output, bars included.
    SDL_Surface* s = square->surface();
    auto raw = [&](int x, int y) {
        // Rows are stepped by pitch, since a surface may pad them beyond four bytes per pixel.
        const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        return Rgb{p[0], p[1], p[2]};
    };
    EXPECT_TRUE(kestrix::test::Near(raw(500, 100), {0, 0, 0}));     // top bar
    EXPECT_TRUE(kestrix::test::Near(raw(500, 900), {0, 0, 0}));     // bottom bar
    EXPECT_TRUE(kestrix::test::Near(raw(5, 300), kBackgroundRgb));  // canvas edge
    EXPECT_TRUE(kestrix::test::Near(raw(500, 500), {255, 0, 0}));   // centre
    Image canvas;
    // ReadPixels leaves the bars out and gives the canvas at its output size, not at 1280x720.
    ASSERT_TRUE(square->ReadPixels(canvas));
    EXPECT_EQ(canvas.width, 1000);
    EXPECT_EQ(canvas.height, 563);
    // The square target dies at the end of this test, before the fixture is torn down, so the
    // system must not keep pointing to it.
    system().SetTarget(target.get());
}

TEST_F(WorldRender, ScreenshotsAreWrittenAsPng) {
    kestrix::test::TempDir dir;
    AddSquare({0, 0, 0}, 20, {1, 0, 0, 1});
    system().RequestScreenshot(dir.Path() / "shot.png");
    // The request merely waits; the file is written while this frame is rendered.
    system().RenderFrame();
    EXPECT_TRUE(system().lastScreenshotOk());
    EXPECT_FALSE(system().ScreenshotPending());
    // Drawn with no target at all: a fresh off-screen one.
    system().SetTarget(nullptr);
    ASSERT_TRUE(Screenshot::Save(dir.Path() / "headless.png"));
    // Both ways of taking a picture must give the same canvas size and contents.
    for (const char* name : {"shot.png", "headless.png"}) {
        SDL_Surface* loaded = IMG_Load((dir.Path() / name).c_str());
        ASSERT_NE(loaded, nullptr) << name;
        Image img;
        ASSERT_TRUE(SurfaceToImage(loaded, img));
        SDL_FreeSurface(loaded);
        EXPECT_EQ(img.width, 1280);
        EXPECT_EQ(img.height, 720);
        EXPECT_TRUE(PixelIs(img, 640, 360, {255, 0, 0})) << name;
        EXPECT_TRUE(PixelIs(img, 10, 10, kBackgroundRgb)) << name;
    }
    kestrix::engine::LogCapture log;
    // The folder is not created on the way. The fixture's target still exists, though the system
    // no longer draws to it.
    EXPECT_FALSE(target->SavePNG(dir.Path() / "missing-folder" / "x.png"));
    EXPECT_EQ(log.Count("screenshot"), 1u);
}

// A file-size limit stands in for a full disk: a write past it fails (EFBIG) instead of the process dying.
TEST_F(WorldRender, AScreenshotThatCannotBeWrittenFailsAndLeavesTheOldPicture) {
    kestrix::test::TempDir dir;
    const auto file = dir.Path() / "shot.png";
    { std::ofstream(file, std::ios::binary) << "old picture"; }
    AddSquare({0, 0, 0}, 20, {1, 0, 0, 1});
    kestrix::engine::LogCapture log;
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // The default action of SIGXFSZ ends the process; with the signal ignored, the write returns
    // an error instead.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = saved;
    // Just the soft limit is lowered. The hard limit stays, so a process without special rights
    // can raise the soft one again afterwards.
    full.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &full);
    system().RequestScreenshot(file);
    system().RenderFrame();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Put back after the limit, so that no write meets the small limit with the deadly default
    // action in place. Both are restored before the checks, whose own output might go to a file.
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(system().lastScreenshotOk());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("screenshot " + file.string() + ": not written"), std::string::npos)
        << log.Lines()[0];
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "old picture");
    // A single directory entry means that no partly written file stays behind beside the old
    // picture.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 1);
}

}  // namespace

namespace {

// Vertical one-texel stripes drawn large: every column of the result must be a
// single colour. A shear along the quad's diagonal (the software rasteriser's
// fault with textured triangles) breaks columns and cut text in two.
TEST_F(WorldRender, TexturedRectanglesKeepStraightColumnsInSoftware) {
    std::vector<uint8_t> px;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t c = (x % 2 == 0) ? 255 : 0;
            px.insert(px.end(), {c, c, c, 255});
        }
    TextureHandle t = store().CreateFromPixels(16, 16, px, "stripes");
    store().SetFilter(t, TextureFilter::Nearest);
    auto* go = GameObject::Create("stripes");
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->SetTexture(t);
    sr->SetSize({80, 80});  // 16 texels over ~221 px: ~13.8 px per stripe
    Image img = Render();
    // The sprite reaches 40 units from its centre; stopping at 36 leaves about 11 px clear on each
    // side, away from its edges.
    Vector2 lo = CanvasOf(-36, 36), hi = CanvasOf(36, -36);
    int broken = 0;
    for (int x = static_cast<int>(lo.x); x < static_cast<int>(hi.x); ++x) {
        const uint8_t* top = img.At(x, static_cast<int>(lo.y));
        // Each row is compared with the top of its column. The diagonal crosses each column
        // somewhere, so a shift there shows up as a change of colour. Red alone is enough, as the
        // stripes are black and white.
        for (int y = static_cast<int>(lo.y); y < static_cast<int>(hi.y); y += 3) {
            const uint8_t* p = img.At(x, y);
            if (p[0] != top[0]) {
                ++broken;
                break;
            }
        }
    }
    EXPECT_EQ(broken, 0);
}

}  // namespace

namespace {

// The off-screen target rasterises in bands on several threads; the picture
// must not depend on how many.
TEST_F(WorldRender, ScreenshotsAreTheSameWithAnyRasterThreadCount) {
    // The test needs the software rasteriser, as the thread count is set on it.
    ASSERT_NE(target->rasterizer(), nullptr);
    // Positions, sizes, colours and angles come from i alone, so the scene is the same on each
    // run; i = 1 lands at (-163, -57). The sprites are see-through, turned and of mixed blends, so
    // a wrong drawing order or a gap between bands would change the bytes.
    for (int i = 0; i < 60; ++i) {
        SpriteRenderer* s =
            AddSquare({static_cast<float>((i * 37) % 400 - 200), static_cast<float>((i * 53) % 220 - 110), 0},
                      10.0f + static_cast<float>(i % 4) * 7.0f, {0.3f + (i % 3) * 0.3f, 0.6f, 0.9f, 0.7f});
        s->transform()->SetLocalEulerZ(static_cast<float>(i * 13));
        s->SetBlend(i % 3 == 0 ? BlendMode::Additive : BlendMode::Normal);
        if (i % 2 == 0) s->SetTexture(RedGreen());
    }
    Image reference;
    // One thread has to stay first in the list, since its picture is what the others are compared
    // with.
    for (int threads : {1, 2, 5, 8}) {
        target->rasterizer()->SetThreadCount(threads);
        Image img = Render();
        if (threads == 1) {
            reference = img;
        } else {
            // Bytes must match exactly, with no tolerance. Comparing inside EXPECT_TRUE makes a
            // failure print the thread count and not the pixel data.
            EXPECT_TRUE(img.rgba == reference.rgba) << threads << " threads";
        }
    }
}

}  // namespace
