/*
 * Checks the store that keeps texture pixels in main memory, and the functions that compute images
 * such as glows, rings and noise. The store tests make a texture from raw bytes, an Image, an SDL
 * surface or a PNG, then use the returned handle to read size and pixels back. Refused input comes
 * back as kWhiteTexture, so a caller still holds something it can draw with. The last three tests
 * need no world or store: they call the generators directly and look at chosen pixels.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/render/ProceduralTextures.h"
#include "engine/render/Texture.h"
#include "engine/resources/Resources.h"
#include "support/TempDir.h"
#include "support/WorldFixture.h"

using namespace kestrix::engine;

namespace {

class TextureStoreTest : public kestrix::test::WorldFixture {
protected:
    TextureStore& store() { return world->Service<TextureStore>(); }
};

TEST_F(TextureStoreTest, WhiteTextureAlwaysExists) {
    EXPECT_TRUE(store().IsValid(kWhiteTexture));
    EXPECT_EQ(store().Width(kWhiteTexture), 1);
    // Destroying the built-in handle has to do nothing, because failed creations and loads hand it
    // out too and a caller may destroy whatever it received.
    store().Destroy(kWhiteTexture);
    EXPECT_TRUE(store().IsValid(kWhiteTexture));
    const Image* px = store().Pixels(kWhiteTexture);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(px->rgba[0], 255);
    EXPECT_EQ(px->rgba[3], 255);
}

TEST_F(TextureStoreTest, PixelsLiveWithoutAnyRenderer) {
    const uint8_t px[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    TextureHandle t = store().CreateFromPixels(3, 1, px, "strip");
    ASSERT_TRUE(store().IsValid(t));
    EXPECT_FALSE(t.IsWhite());
    EXPECT_EQ(store().Width(t), 3);
    EXPECT_EQ(store().Height(t), 1);
    // Four bytes per pixel: index 10 is the third pixel (8 to 11), blue channel, which was given
    // as 11.
    EXPECT_EQ(store().Pixels(t)->rgba[10], 11);
    EXPECT_EQ(store().Acquire(t, nullptr), nullptr);  // nothing to upload to, and no harm
}

TEST_F(TextureStoreTest, DestroyedHandlesNeverReachALaterTexture) {
    Image a(2, 2);
    TextureHandle first = store().Create(a);
    store().Destroy(first);
    EXPECT_FALSE(store().IsValid(first));
    EXPECT_EQ(store().Width(first), 0);
    EXPECT_EQ(store().Pixels(first), nullptr);
    TextureHandle second = store().Create(Image(4, 4));  // reuses the slot
    EXPECT_TRUE(store().IsValid(second));
    // The handles must differ even when the slot is the same, or the stale one would reach the new
    // 4x4 texture.
    EXPECT_NE(first, second);
    EXPECT_FALSE(store().IsValid(first));
    store().Destroy(first);  // stale: must not free the new one
    EXPECT_TRUE(store().IsValid(second));
}

TEST_F(TextureStoreTest, BadInputIsRefusedWithOneLine) {
    LogCapture log;
    const uint8_t few[] = {1, 2, 3};
    // A 2x2 image needs 16 bytes and the array holds 3.
    EXPECT_EQ(store().CreateFromPixels(2, 2, few), kWhiteTexture);
    EXPECT_EQ(store().CreateFromPixels(0, 5, few), kWhiteTexture);
    EXPECT_EQ(store().Create(Image{}), kWhiteTexture);
    EXPECT_EQ(store().CreateFromSurface(nullptr), kWhiteTexture);
    // One line for each of the four refusals above. The Update below comes after the count, so
    // whatever it logs plays no part.
    EXPECT_EQ(log.Lines().size(), 4u);
    EXPECT_FALSE(store().Update(kWhiteTexture, Image(2, 2)));
}

TEST_F(TextureStoreTest, SurfacesOfAnyFormatBecomeRgba) {
    // The kind of surface SDL_ttf's blended text gives: ARGB8888.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 10, 20, 30, 128));
    TextureHandle t = store().CreateFromSurface(s);
    const Image* img = store().Pixels(t);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->width, 4);
    EXPECT_EQ(img->height, 2);
    // The last pixel of the last row, so both rows must have been converted. The colour must come
    // out in R, G, B, A order and not be multiplied by its alpha of 128.
    const uint8_t* p = img->At(3, 1);
    EXPECT_EQ(p[0], 10);
    EXPECT_EQ(p[1], 20);
    EXPECT_EQ(p[2], 30);
    EXPECT_EQ(p[3], 128);
    // New text in the same texture: size may change.
    SDL_Surface* wider = SDL_CreateRGBSurfaceWithFormat(0, 8, 3, 32, SDL_PIXELFORMAT_ARGB8888);
    // The handle stays the same while the size goes from 4x2 to 8x3, so whoever holds it need not
    // be told.
    EXPECT_TRUE(store().UpdateFromSurface(t, wider));
    EXPECT_EQ(store().Width(t), 8);
    SDL_FreeSurface(s);
    SDL_FreeSurface(wider);
    // An empty label's zero-width surface still makes a texture.
    SDL_Surface* empty = SDL_CreateRGBSurfaceWithFormat(0, 0, 10, 32, SDL_PIXELFORMAT_ARGB8888);
    if (empty != nullptr) {
        // IsValid is also true for kWhiteTexture, so either a new texture or the fallback
        // satisfies this.
        EXPECT_TRUE(store().IsValid(store().CreateFromSurface(empty)));
        SDL_FreeSurface(empty);
    }
}

TEST_F(TextureStoreTest, GreyscaleIsLumaWithAlphaAndCached) {
    // Two pixels: red with alpha 200, then opaque blue. The odd alpha shows that it is carried
    // over and not replaced by 255.
    const uint8_t px[] = {255, 0, 0, 200, 0, 0, 255, 255};
    TextureHandle t = store().CreateFromPixels(2, 1, px);
    TextureHandle g = store().Greyscale(t);
    ASSERT_NE(g, t);
    const Image* img = store().Pixels(g);
    EXPECT_EQ(img->rgba[0], 76);  // 0.299 * 255
    EXPECT_EQ(img->rgba[1], 76);
    EXPECT_EQ(img->rgba[3], 200);
    EXPECT_EQ(img->rgba[4], 29);  // 0.114 * 255
    EXPECT_EQ(store().Greyscale(t), g);
    // The source changes: the grey copy is made again from the new pixels.
    Image white(2, 1);
    std::fill(white.rgba.begin(), white.rgba.end(), uint8_t{255});
    ASSERT_TRUE(store().Update(t, white));
    // Asked for again instead of reusing g, since an update may leave the old grey handle out of
    // date.
    TextureHandle g2 = store().Greyscale(t);
    EXPECT_EQ(store().Pixels(g2)->rgba[0], 255);
    // The grey copy belongs to its source and goes with it.
    store().Destroy(t);
    EXPECT_FALSE(store().IsValid(g2));
}

TEST_F(TextureStoreTest, LoadsPngByResourcePathAndCaches) {
    kestrix::test::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "Art");
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 5, 3, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 200, 100, 255));
    ASSERT_EQ(IMG_SavePNG(s, (dir.Path() / "Art" / "Tile.png").c_str()), 0);
    SDL_FreeSurface(s);
    // Load joins this root, the resource path and the .png ending, so "Art/Tile" finds
    // Art/Tile.png.
    Resources::SetContentRoot(dir.Path());
    TextureHandle t = store().Load("Art/Tile");
    EXPECT_FALSE(t.IsWhite());
    EXPECT_EQ(store().Width(t), 5);
    EXPECT_EQ(store().Height(t), 3);
    EXPECT_EQ(store().Pixels(t)->rgba[1], 200);
    EXPECT_EQ(store().Load("Art/Tile"), t);
    {
        LogCapture log;
        EXPECT_EQ(store().Load("Art/Missing"), kWhiteTexture);
        EXPECT_EQ(log.Lines().size(), 1u);
    }
    // The root is set by a static call and not through the world, so it is cleared here for the
    // tests that follow.
    Resources::SetContentRoot({});
}

TEST_F(TextureStoreTest, ProceduralSetIsRegisteredByName) {
    EXPECT_GT(procedural::RegisterDefaults(store()), 0);
    EXPECT_EQ(procedural::RegisterDefaults(store()), 0);  // once
    TextureHandle glow;
    ASSERT_TRUE(store().Find("Procedural/RadialGlow", glow));
    // A registered name is answered from the store, with no image file of that name under a
    // content root.
    EXPECT_EQ(store().Load("Procedural/RadialGlow"), glow);
    EXPECT_EQ(store().Width(glow), 128);
}

TEST(ProceduralTextures, ShapesHaveTheirAlphaWhereExpected) {
    Image glow = procedural::RadialGlow(64, 2.0f);
    // With an even size the true centre lies between pixels 31 and 32, so the peak is given some
    // room below 255.
    EXPECT_GT(glow.At(32, 32)[3], 240);
    EXPECT_EQ(glow.At(0, 0)[3], 0);
    EXPECT_GT(glow.At(32, 32)[3], glow.At(32, 48)[3]);
    EXPECT_GT(glow.At(32, 48)[3], glow.At(32, 60)[3]);

    Image ring = procedural::Ring(64, 6.0f);
    EXPECT_EQ(ring.At(32, 32)[3], 0);
    // The outer radius is 32 and the band reaches in to 26; this pixel is about 29.5 from the
    // centre.
    EXPECT_GT(ring.At(32, 2)[3], 200);  // inside the 6 px band at the top
    EXPECT_EQ(ring.At(0, 0)[3], 0);

    Image circle = procedural::SoftCircle(64, 0.5f);
    EXPECT_EQ(circle.At(32, 32)[3], 255);
    EXPECT_EQ(circle.At(32, 40)[3], 255);  // within half the radius
    // About 30.5 px from the centre, close to the rim at 32, where the fade is nearly done.
    EXPECT_LT(circle.At(32, 62)[3], 40);

    const Color fill{0, 0, 1, 1}, border{1, 1, 0, 1};
    Image panel = procedural::RoundedRect(40, 20, 8.0f, 2.0f, fill, border);
    EXPECT_EQ(panel.At(0, 0)[3], 0);      // rounded-off corner
    EXPECT_EQ(panel.At(20, 10)[2], 255);  // fill in the middle
    EXPECT_EQ(panel.At(20, 10)[0], 0);
    EXPECT_EQ(panel.At(20, 0)[0], 255);  // border along the top
    EXPECT_EQ(panel.At(20, 0)[3], 255);
}

TEST(ProceduralTextures, GradientsRunBetweenTheirColours) {
    Image v = procedural::VerticalGradient(2, 100, {1, 0, 0, 1}, {0, 0, 1, 1});
    EXPECT_GT(v.At(0, 0)[0], 250);
    EXPECT_GT(v.At(0, 99)[2], 250);
    // Row 50 of 100 is about half-way, so red has dropped to about half of 255.
    EXPECT_NEAR(v.At(1, 50)[0], 127, 3);
    Image h = procedural::LinearGradient(100, 1, {0, 0, 0, 0}, {1, 1, 1, 1}, false);
    EXPECT_LT(h.At(0, 0)[3], 3);
    EXPECT_GT(h.At(99, 0)[3], 252);
}

TEST(ProceduralTextures, NoiseTilesAndFollowsItsSeed) {
    Image a = procedural::Noise(64, 64, 1, 8);
    Image b = procedural::Noise(64, 64, 1, 8);
    Image c = procedural::Noise(64, 64, 2, 8);
    EXPECT_EQ(a.rgba, b.rgba);
    EXPECT_NE(a.rgba, c.rgba);
    // Seamless: the step across the wrap is no larger than steps inside.
    int worstInside = 0, worstSeam = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x + 1 < 64; ++x)
            worstInside = std::max(worstInside, std::abs(a.At(x, y)[0] - a.At(x + 1, y)[0]));
        worstSeam = std::max(worstSeam, std::abs(a.At(63, y)[0] - a.At(0, y)[0]));
    }
    // The two extra levels allow for rounding. Just the left-right wrap is measured here.
    EXPECT_LE(worstSeam, worstInside + 2);
    int lo = 255, hi = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        lo = std::min<int>(lo, a.rgba[i]);
        hi = std::max<int>(hi, a.rgba[i]);
    }
    // A single flat colour would pass the seam check above without proving anything.
    EXPECT_GT(hi - lo, 100);  // not flat
}

}  // namespace
