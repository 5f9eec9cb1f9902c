/*
 * Checks a game window opened through SDL: its size and title, how window points map to the
 * canvas, how it reacts to key, resize and reset events, and what it draws. The fixture opens a
 * window with a software renderer for each test and closes it afterwards. Tests pass hand-made SDL
 * events to HandleEvent, then look at the state or the pixels it leaves. Where SDL can't start
 * video or no window opens, a test is skipped rather than failed.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/render/Display.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SoftwareRasterizer.h"
#include "engine/render/Texture.h"

using namespace kestrix::engine;

namespace {

// SDL's dummy video driver (set by the test main) has windows and a software
// renderer, enough to check the window's own logic without a screen.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
        DisplayOptions options;
        options.forceSoftware = true;
        display = Display::Create(options);
        if (!display) GTEST_SKIP() << "no window on this video driver";
    }
    void TearDown() override {
        // The window has to go first: it still needs the video subsystem that the next line shuts
        // down.
        display.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_Event Key(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
        // Zeroing the event leaves repeat at 0, so it reads as a fresh press; a test that wants a
        // held key sets repeat itself.
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        e.key.windowID = SDL_GetWindowID(display->window());
        return e;
    }
    std::unique_ptr<Display> display;
};

TEST_F(DisplayTest, OpensAtTheReferenceSizeWithTheGameTitle) {
    EXPECT_STREQ(SDL_GetWindowTitle(display->window()), "Kestrix");
    EXPECT_EQ(display->outputWidth(), 1280);
    EXPECT_EQ(display->outputHeight(), 720);
    EXPECT_TRUE(display->isSoftware());
    EXPECT_NE(display->renderer(), nullptr);
    // The window is as large as the 1280x720 canvas, so a point maps to itself and (1, 1)
    // normalized is the far corner.
    Vector2 c = display->WindowToCanvas({640, 360});
    EXPECT_NEAR(c.x, 640, 0.5f);
    EXPECT_NEAR(c.y, 360, 0.5f);
    Vector2 t = display->NormalizedToCanvas({1, 1});
    EXPECT_NEAR(t.x, 1280, 0.5f);
    EXPECT_NEAR(t.y, 720, 0.5f);
}

TEST_F(DisplayTest, FullscreenKeysToggleAndOtherKeysPass) {
    const bool start = display->fullscreen();
    EXPECT_TRUE(display->HandleEvent(Key(SDLK_F11)));
    EXPECT_NE(display->fullscreen(), start);
    EXPECT_TRUE(display->HandleEvent(Key(SDLK_RETURN, KMOD_LALT)));
    EXPECT_EQ(display->fullscreen(), start);
    EXPECT_FALSE(display->HandleEvent(Key(SDLK_RETURN)));  // Enter alone is the game's
    EXPECT_FALSE(display->HandleEvent(Key(SDLK_a)));
    SDL_Event repeat = Key(SDLK_F11);
    repeat.key.repeat = 1;
    EXPECT_FALSE(display->HandleEvent(repeat));  // held key toggles once
    EXPECT_EQ(display->fullscreen(), start);
}

TEST_F(DisplayTest, ResizeRefitsTheLetterbox) {
    SDL_SetWindowSize(display->window(), 1000, 1000);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.windowID = SDL_GetWindowID(display->window());
    e.window.data1 = 1000;
    e.window.data2 = 1000;
    EXPECT_TRUE(display->HandleEvent(e));
    // The event was handled, but the numbers below hold only if the output really became 1000
    // wide.
    if (display->outputWidth() != 1000) GTEST_SKIP() << "driver keeps its own output size";
    // Scale is 1000 / 1280 = 0.78125, so the picture is 562.5 high; half of the spare 437.5 is
    // 218.75, cut to the whole pixel 218.
    EXPECT_NEAR(display->letterbox().Viewport().y, 218, 0.5f);
    Vector2 top = display->WindowToCanvas({500, 218});
    EXPECT_NEAR(top.y, 0, 1.0f);
}

TEST_F(DisplayTest, RendererResetKeepsDrawing) {
    SDL_Event e{};
    e.type = SDL_RENDER_DEVICE_RESET;
    EXPECT_TRUE(display->HandleEvent(e));
    EXPECT_NE(display->renderer(), nullptr);
    display->BeginFrame(Color{1, 0, 0, 1});
    Image img;
    // Pixels are read before Present, because SDL doesn't promise the back buffer's contents after
    // it.
    ASSERT_TRUE(display->ReadPixels(img));
    EXPECT_EQ(img.At(640, 360)[0], 255);
    display->Present();
}

TEST_F(DisplayTest, SoftwareWindowDrawsWithTheRasterizerAndPresents) {
    ASSERT_NE(display->rasterizer(), nullptr);
    EXPECT_EQ(display->rasterizer()->width(), display->outputWidth());
    TextureStore store;
    RenderSystem system;
    DrawList list(DrawSpace::Screen);
    // The quad spans x 600 to 680 and y 300 to 420, so it holds (640, 360) but not (100, 100).
    list.AddQuad(kWhiteTexture, Matrix2D{}, {600, 300, 80, 120}, {}, {0, 1, 0, 1}, BlendMode::Normal,
                 {SortingLayer::UI, 0});
    for (int frame = 0; frame < 2; ++frame) {  // the second reuses the frame texture
        display->BeginFrame(Color{0, 0, 1, 1});
        system.Draw(*display, store, list, Matrix2D{});
        Image img;
        ASSERT_TRUE(display->ReadPixels(img));
        EXPECT_EQ(img.At(640, 360)[1], 255);  // the quad
        EXPECT_EQ(img.At(100, 100)[2], 255);  // the canvas colour
        display->Present();
    }
    // A new renderer after a reset still draws through a rasteriser and presents.
    SDL_Event e{};
    e.type = SDL_RENDER_DEVICE_RESET;
    EXPECT_TRUE(display->HandleEvent(e));
    ASSERT_NE(display->rasterizer(), nullptr);
    display->BeginFrame(Color{1, 1, 0, 1});
    display->Present();
}

}  // namespace
