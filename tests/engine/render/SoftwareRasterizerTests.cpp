/*
 * Checks the software rasteriser pixel by pixel: which pixels a triangle or rectangle covers, how
 * it blends, filters, clips and interpolates, and that thread count doesn't change the picture.
 * Most tests follow one path: clear a small buffer, queue geometry with DrawMesh, call Flush, then
 * read pixels with At or compare whole buffers with Hash. A plain quad takes the fast rectangle
 * path, and the same quad with a degenerate triangle inside takes the triangle path, so both can
 * be held to the same result. Textures are reached through views made from a TextureStore.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/render/SoftwareRasterizer.h"

using namespace kestrix::engine;

namespace {

// Small fixed generator: the same pictures on every machine.
struct Random {
    explicit Random(uint32_t seed) : state(seed * 2654435761u + 1) {}
    // Unsigned arithmetic wraps the same way everywhere, so a seed fixes the sequence. The low 8
    // bits are dropped because in a generator of this kind they repeat after short periods.
    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(Next() & 0xFFFF) / 65536.0f; }
    // The upper bound is excluded, so Range(0, 256) fits a byte. hi must be greater than lo: equal
    // bounds would divide by zero.
    int Range(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint32_t>(hi - lo)); }
    uint32_t state;
};

struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

Rgba At(const SoftwareRasterizer& r, int x, int y) {
    // Rows are stored from the top with 4 bytes per pixel and no padding. The tests Flush before
    // reading.
    const uint8_t* p = r.pixels() + (static_cast<size_t>(y) * r.width() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

void Clear(SoftwareRasterizer& r, Color32 c = {0, 0, 0, 255}) { r.Fill({0, 0, r.width(), r.height()}, c); }

// Rectangles are given as corners, with the right and bottom ones excluded, so this is the whole
// buffer.
RectI Whole(const SoftwareRasterizer& r) { return {0, 0, r.width(), r.height()}; }

Vertex V(float x, float y, Color32 c = {255, 255, 255, 255}, float u = 0, float v = 0) { return {{x, y}, c, {u, v}}; }

// Quad corners (x0,y0) (x1,y0) (x1,y1) (x0,y1) with the uv corners in the same order.
std::array<Vertex, 4> Quad(float x0, float y0, float x1, float y1, Color32 c = {255, 255, 255, 255}) {
    return {V(x0, y0, c, 0, 0), V(x1, y0, c, 1, 0), V(x1, y1, c, 1, 1), V(x0, y1, c, 0, 1)};
}

// Two triangles that share the diagonal from corner 0 to corner 2.
const std::array<uint16_t, 6> kQuadIndices = {0, 1, 2, 0, 2, 3};
// The same two triangles with a degenerate one between them: never taken for a rectangle.
const std::array<uint16_t, 9> kQuadAsTriangles = {0, 1, 2, 0, 0, 0, 0, 2, 3};

// Textures as drawing sees them: store pixels and the rasteriser's view
// (filter, and the alpha plane of white textures).
struct TextureViews {
    // The filter is set before the view is made, because the view carries it. A view also holds
    // pointers, such as alpha, so keep this object alive for as long as its views are drawn.
    RasterTexture Make(int w, int h, const std::vector<uint8_t>& px, TextureFilter filter) {
        TextureHandle t = store.CreateFromPixels(w, h, px);
        store.SetFilter(t, filter);
        RasterTexture view;
        EXPECT_TRUE(viewer.View(store, t, view));
        return view;
    }
    TextureStore store;
    // Nothing is drawn here, so one pixel is enough; it exists only to make views.
    SoftwareRasterizer viewer{1, 1};
};

// Mixes in each byte in turn, so both values and positions count. It tells that two pictures
// differ, but not where.
uint64_t Hash(const SoftwareRasterizer& r) {
    uint64_t h = 1469598103934665603ull;
    const uint8_t* p = r.pixels();
    for (size_t i = 0; i < static_cast<size_t>(r.width()) * r.height() * 4; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// A mesh over [x0, x1) x [y0, y1): a grid whose inner vertices are jittered
// off the lattice (the outer ones slide along their side only), cut into
// triangles along alternating diagonals. Some cells stay exact rectangles.
void JitteredGrid(Random& rng, float x0, float y0, float x1, float y1, int cols, int rows, std::vector<Vertex>& v,
                  std::vector<uint16_t>& idx, Color32 c) {
    const float cw = (x1 - x0) / cols, ch = (y1 - y0) / rows;
    for (int j = 0; j <= rows; ++j) {
        for (int i = 0; i <= cols; ++i) {
            float x = x0 + i * cw, y = y0 + j * ch;
            // Vertices where i + j divides by 3 stay on the lattice. The others move by at most
            // 0.2 of a cell, so two neighbours stay at least 0.6 of a cell apart and the cells
            // don't fold over.
            const bool jitter = (i + j) % 3 != 0;
            // The first and last columns keep their x, and the first and last rows their y, so the
            // outline stays the rectangle that the coverage test expects.
            if (jitter && i > 0 && i < cols) x += rng.Range(-0.2f, 0.2f) * cw;
            if (jitter && j > 0 && j < rows) y += rng.Range(-0.2f, 0.2f) * ch;
            v.push_back(V(x, y, c));
        }
    }
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < cols; ++i) {
            // Cell corners: a top-left, b top-right, d below a, e below b. A row holds cols + 1
            // vertices, so with 9 columns the first cell is a = 0, b = 1, d = 10, e = 11.
            // Neighbouring cells refer to the same vertices, so their shared edges have identical
            // coordinates.
            const auto a = static_cast<uint16_t>(j * (cols + 1) + i), b = static_cast<uint16_t>(a + 1);
            const auto d = static_cast<uint16_t>(a + cols + 1), e = static_cast<uint16_t>(d + 1);
            if ((i + j) % 2 == 0) {
                idx.insert(idx.end(), {a, b, e, a, e, d});
            } else {
                idx.insert(idx.end(), {a, b, d, b, e, d});
            }
        }
    }
}

TEST(SoftwareRasterizer, SharedEdgesCoverEveryPixelExactlyOnce) {
    // Additive on black: a pixel drawn twice reads 20, a missed one 0.
    SoftwareRasterizer r(220, 170);
    r.SetThreadCount(1);
    Random rng(7);
    for (int round = 0; round < 4; ++round) {
        Clear(r);
        std::vector<Vertex> v;
        std::vector<uint16_t> idx;
        // Each round shifts the mesh by a fraction of a pixel, so the edges meet the pixel centres
        // at new positions.
        const float x0 = 10.3f + round * 0.25f, y0 = 5.2f + round * 0.125f, x1 = 200.7f, y1 = 150.5f + round * 0.3f;
        JitteredGrid(rng, x0, y0, x1, y1, 9 + round, 7 + round, v, idx, {10, 10, 10, 255});
        r.DrawMesh({}, BlendMode::Additive, Whole(r), v, idx);
        r.Flush();
        int wrong = 0;
        for (int y = 0; y < r.height(); ++y) {
            for (int x = 0; x < r.width(); ++x) {
                const float cx = x + 0.5f, cy = y + 0.5f;
                // A centre on the left or top side counts as inside, one on the right or bottom
                // side doesn't, which is the rule the rasteriser follows for edges.
                const bool inside = cx >= x0 && cx < x1 && cy >= y0 && cy < y1;
                wrong += At(r, x, y).r != (inside ? 10 : 0) ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0) << "round " << round;
    }
}

TEST(SoftwareRasterizer, FanAroundAPixelCentreCoversItOnce) {
    // Eight triangles meeting at a pixel centre, with edges running through other centres.
    SoftwareRasterizer r(40, 40);
    r.SetThreadCount(1);
    Clear(r);
    std::vector<Vertex> v = {V(20.5f, 20.5f, {10, 10, 10, 255})};
    const float ring[8][2] = {{10.5f, 10.5f}, {20.5f, 8.5f},  {30.5f, 10.5f}, {32.5f, 20.5f},
                              {30.5f, 30.5f}, {20.5f, 32.5f}, {10.5f, 30.5f}, {8.5f, 20.5f}};
    for (const auto& p : ring) v.push_back(V(p[0], p[1], {10, 10, 10, 255}));
    std::vector<uint16_t> idx;
    // The modulo closes the ring: the last triangle, k = 7, uses vertices 0, 8 and 1.
    for (uint16_t k = 0; k < 8; ++k)
        idx.insert(idx.end(), {0, static_cast<uint16_t>(1 + k), static_cast<uint16_t>(1 + (k + 1) % 8)});
    r.DrawMesh({}, BlendMode::Additive, Whole(r), v, idx);
    r.Flush();
    int twice = 0, once = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const int c = At(r, x, y).r;
            twice += c > 10 ? 1 : 0;
            once += c == 10 ? 1 : 0;
        }
    EXPECT_EQ(twice, 0);
    EXPECT_EQ(At(r, 20, 20).r, 10);  // the shared vertex itself
    EXPECT_EQ(At(r, 20, 12).r, 10);  // on the edge to (20.5, 8.5)
    // The ring is a 20x20 square with four flaps of area 20, 480 in all. At least 400 single hits
    // show the fan was really filled, since an empty picture would also have no pixel drawn twice.
    EXPECT_GT(once, 400);
}

TEST(SoftwareRasterizer, TopLeftRuleAtPixelCentres) {
    struct Case {
        const char* what;
        std::array<float, 6> tri;  // x0 y0 x1 y1 x2 y2
        int x, y;
        bool covered;
    };
    // Pixel (x, y) has its centre at (x + 0.5, y + 0.5). Both hypotenuses lie on x + y = 15, which
    // passes through the centre of pixel (8, 6), as 8.5 + 6.5 = 15. For the first triangle that is
    // a right edge and the pixel is left out; for the mirrored one it is a left edge and the pixel
    // is taken. Two triangles sharing the edge thus draw it once.
    const Case cases[] = {
        // Right triangle with legs on pixel centres: top and left edges own their centres.
        {"top edge centre", {4.5f, 2.5f, 12.5f, 2.5f, 4.5f, 10.5f}, 6, 2, true},
        {"left edge centre", {4.5f, 2.5f, 12.5f, 2.5f, 4.5f, 10.5f}, 4, 6, true},
        {"top-left corner", {4.5f, 2.5f, 12.5f, 2.5f, 4.5f, 10.5f}, 4, 2, true},
        {"hypotenuse (right side)", {4.5f, 2.5f, 12.5f, 2.5f, 4.5f, 10.5f}, 8, 6, false},
        {"just inside hypotenuse", {4.5f, 2.5f, 12.5f, 2.5f, 4.5f, 10.5f}, 7, 6, true},
        {"far vertex", {4.5f, 2.5f, 12.5f, 2.5f, 4.5f, 10.5f}, 12, 2, false},
        // Mirrored: flat bottom edge and a right edge do not own theirs.
        {"bottom edge centre", {12.5f, 2.5f, 12.5f, 10.5f, 4.5f, 10.5f}, 10, 10, false},
        {"right edge centre", {12.5f, 2.5f, 12.5f, 10.5f, 4.5f, 10.5f}, 12, 6, false},
        {"hypotenuse (left side)", {12.5f, 2.5f, 12.5f, 10.5f, 4.5f, 10.5f}, 8, 6, true},
        {"inside", {12.5f, 2.5f, 12.5f, 10.5f, 4.5f, 10.5f}, 11, 9, true},
        // Winding does not matter.
        {"clockwise top edge", {4.5f, 2.5f, 4.5f, 10.5f, 12.5f, 2.5f}, 6, 2, true},
        // Sub-pixel: a sliver that misses every centre draws nothing.
        {"sliver", {3.6f, 1.0f, 3.9f, 1.0f, 3.75f, 9.0f}, 3, 5, false},
    };
    SoftwareRasterizer r(16, 14);
    r.SetThreadCount(1);
    for (const Case& c : cases) {
        // Cleared for each case, or a pixel left over from the one before could pass for covered.
        Clear(r);
        const Vertex v[3] = {V(c.tri[0], c.tri[1]), V(c.tri[2], c.tri[3]), V(c.tri[4], c.tri[5])};
        const uint16_t idx[3] = {0, 1, 2};
        r.DrawMesh({}, BlendMode::Normal, Whole(r), v, idx);
        r.Flush();
        EXPECT_EQ(At(r, c.x, c.y).r == 255, c.covered) << c.what;
    }
}

TEST(SoftwareRasterizer, RectanglesFollowTheSameRuleAsTriangles) {
    // Edges on pixel centres and between them; the fast rectangle path and the
    // triangle path must agree pixel for pixel, uv included.
    std::vector<uint8_t> px;
    // Red and green change from texel to texel, so a wrong uv shows up. Blue is 90 throughout,
    // whatever the filter does, and so marks the pixels that were drawn.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            px.insert(px.end(), {static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 60), 90, 255});
    TextureViews views;
    for (TextureFilter filter : {TextureFilter::Nearest, TextureFilter::Linear}) {
        const RasterTexture tex = views.Make(7, 5, px, filter);
        for (const std::array<float, 4>& box :
             {std::array<float, 4>{3.5f, 2.5f, 20.5f, 9.5f}, std::array<float, 4>{3.2f, 2.7f, 20.9f, 9.1f},
              std::array<float, 4>{0.0f, 0.0f, 23.0f, 13.0f}}) {
            SoftwareRasterizer a(24, 14), b(24, 14);
            a.SetThreadCount(1);
            b.SetThreadCount(1);
            Clear(a);
            Clear(b);
            auto q = Quad(box[0], box[1], box[2], box[3]);
            // Same corners and texture for both buffers; only the index list differs, which sends
            // the second one down the triangle path.
            a.DrawMesh(tex, BlendMode::Normal, Whole(a), q, kQuadIndices);
            b.DrawMesh(tex, BlendMode::Normal, Whole(b), q, kQuadAsTriangles);
            a.Flush();
            b.Flush();
            int maxDiff = 0;
            for (int y = 0; y < 14; ++y)
                for (int x = 0; x < 24; ++x) {
                    Rgba p = At(a, x, y), t = At(b, x, y);
                    maxDiff = std::max({maxDiff, std::abs(p.r - t.r), std::abs(p.g - t.g), std::abs(p.b - t.b)});
                    // For the box from 3.5 to 20.5 this takes columns 3 to 19: centre 3.5 lies on
                    // the left edge and is in, centre 20.5 lies on the right edge and is out.
                    const bool inside =
                        x + 0.5f >= box[0] && x + 0.5f < box[2] && y + 0.5f >= box[1] && y + 0.5f < box[3];
                    EXPECT_EQ(p.b == 90, inside) << x << "," << y;
                }
            // One step of rounding is allowed. This also checks the coverage of the triangle path:
            // a pixel only one of the two had drawn would differ by 90 in blue.
            EXPECT_LE(maxDiff, 1) << "box " << box[0] << " filter " << static_cast<int>(filter);
        }
    }
}

TEST(SoftwareRasterizer, BlendModesMatchTheirFormulas) {
    // dst (100, 150, 200); src colour (200, 100, 50) at alpha 128.
    struct Case {
        BlendMode blend;
        Rgba want;
    };
    // Worked for red, with alpha 128 / 255 = 0.502: Normal gives 200 * 0.502 + 100 * 0.498 = 150,
    // Additive 100 + 100 = 200, and Multiply 100 * 200 / 255 = 78.
    const Case cases[] = {
        {BlendMode::Normal, {150, 125, 125, 255}},    // s*a + d*(1-a)
        {BlendMode::Additive, {200, 200, 225, 255}},  // d + s*a
        {BlendMode::Multiply, {78, 59, 39, 255}},     // d * s, alpha ignored
    };
    // The same colour three ways: untextured, a white alpha texture, an RGBA texture.
    TextureViews views;
    const RasterTexture whiteHalf = views.Make(1, 1, {255, 255, 255, 128}, TextureFilter::Linear);
    const RasterTexture colourOpaque = views.Make(1, 1, {200, 100, 50, 255}, TextureFilter::Nearest);
    // Only the white texture has an alpha plane. The two asserts make sure that the ways below do
    // exercise different texture paths.
    ASSERT_NE(whiteHalf.alpha, nullptr);
    ASSERT_EQ(colourOpaque.alpha, nullptr);
    for (const Case& c : cases) {
        struct Way {
            RasterTexture tex;
            Color32 colour;
        };
        // Texel and vertex colour are multiplied, so each pair comes to (200, 100, 50) at alpha
        // 128, whichever side supplies the colour and whichever the alpha.
        const Way ways[] = {
            {{}, {200, 100, 50, 128}},
            {whiteHalf, {200, 100, 50, 255}},
            {colourOpaque, {255, 255, 255, 128}},
        };
        for (size_t w = 0; w < std::size(ways); ++w) {
            SoftwareRasterizer r(8, 8);
            r.SetThreadCount(1);
            Clear(r, {100, 150, 200, 255});
            auto q = Quad(0, 0, 8, 8, ways[w].colour);
            r.DrawMesh(ways[w].tex, c.blend, Whole(r), q, kQuadIndices);
            r.Flush();
            Rgba got = At(r, 4, 4);
            EXPECT_NEAR(got.r, c.want.r, 1) << static_cast<int>(c.blend) << " way " << w;
            EXPECT_NEAR(got.g, c.want.g, 1) << static_cast<int>(c.blend) << " way " << w;
            EXPECT_NEAR(got.b, c.want.b, 1) << static_cast<int>(c.blend) << " way " << w;
        }
    }
}

TEST(SoftwareRasterizer, ClipRectsBoundRectanglesAndTriangles) {
    SoftwareRasterizer r(40, 30);
    r.SetThreadCount(1);
    // Corners again, not a size: columns 5 to 14 and rows 6 to 19.
    const RectI clip{5, 6, 15, 20};
    auto q = Quad(-10, -10, 50, 50, {255, 0, 0, 255});
    // Large enough to cover the whole buffer, so any pixel left black is the clip's doing and not
    // the triangle's edge.
    const Vertex tri[3] = {V(-20, -20, {0, 255, 0, 255}), V(80, 0, {0, 255, 0, 255}), V(0, 80, {0, 255, 0, 255})};
    const uint16_t idx[3] = {0, 1, 2};
    for (int shape = 0; shape < 2; ++shape) {
        Clear(r);
        if (shape == 0) {
            r.DrawMesh({}, BlendMode::Normal, clip, q, kQuadIndices);
        } else {
            r.DrawMesh({}, BlendMode::Normal, clip, tri, idx);
        }
        r.Flush();
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool in = x >= clip.x0 && x < clip.x1 && y >= clip.y0 && y < clip.y1;
                const Rgba p = At(r, x, y);
                // The quad is red and the triangle green, so the sum tells drawn from black for
                // either.
                EXPECT_EQ(p.r + p.g > 0, in) << "shape " << shape << " at " << x << "," << y;
            }
    }
    // A clip outside the buffer or empty draws nothing at all.
    Clear(r);
    r.DrawMesh({}, BlendMode::Normal, {50, 50, 60, 60}, q, kQuadIndices);
    // Left and right are both 10, so this clip has no width. The pixel checked below lies in that
    // column.
    r.DrawMesh({}, BlendMode::Normal, {10, 10, 10, 20}, q, kQuadIndices);
    r.Flush();
    EXPECT_EQ(At(r, 10, 15), (Rgba{0, 0, 0, 255}));
}

TEST(SoftwareRasterizer, NearestAndLinearFiltering) {
    // 2x1 red | green stretched over 100 px, and white with alpha 0 | 255 (the alpha-only path).
    TextureViews views;
    const std::vector<uint8_t> rg = {255, 0, 0, 255, 0, 255, 0, 255};
    const std::vector<uint8_t> wa = {255, 255, 255, 0, 255, 255, 255, 255};
    const RasterTexture rgNearest = views.Make(2, 1, rg, TextureFilter::Nearest);
    const RasterTexture rgLinear = views.Make(2, 1, rg, TextureFilter::Linear);
    const RasterTexture waNearest = views.Make(2, 1, wa, TextureFilter::Nearest);
    const RasterTexture waLinear = views.Make(2, 1, wa, TextureFilter::Linear);
    ASSERT_NE(waLinear.alpha, nullptr);
    SoftwareRasterizer r(100, 4);
    r.SetThreadCount(1);
    for (bool triangles : {false, true}) {
        auto draw = [&](const RasterTexture& t) {
            Clear(r);
            auto q = Quad(0, 0, 100, 4);
            if (triangles) {
                r.DrawMesh(t, BlendMode::Normal, Whole(r), q, kQuadAsTriangles);
            } else {
                r.DrawMesh(t, BlendMode::Normal, Whole(r), q, kQuadIndices);
            }
            r.Flush();
        };
        // Each texel covers 50 pixels. Pixel 49 has its centre at 49.5 and u = 0.495, still the
        // left texel; pixel 50 has u = 0.505, the right one.
        draw(rgNearest);
        EXPECT_EQ(At(r, 49, 2), (Rgba{255, 0, 0, 255}));
        EXPECT_EQ(At(r, 50, 2), (Rgba{0, 255, 0, 255}));

        draw(rgLinear);
        EXPECT_EQ(At(r, 10, 2), (Rgba{255, 0, 0, 255}));  // edge texel clamps, no wrap
        EXPECT_EQ(At(r, 90, 2), (Rgba{0, 255, 0, 255}));
        Rgba mid = At(r, 50, 2);  // half-way between the texel centres (25 and 75 px)
        // Pixel 50 has its centre at 50.5, which is (50.5 - 25) / 50 = 0.51 of the way to green:
        // red 255 * 0.49 = 125, green 255 * 0.51 = 130.
        EXPECT_NEAR(mid.r, 125, 3);
        EXPECT_NEAR(mid.g, 130, 3);
        // Starts above the largest channel value, so the first comparison can't fail.
        int previous = 256;
        for (int x = 20; x < 80; ++x) {
            EXPECT_LE(At(r, x, 2).r, previous) << x;  // red fades steadily
            previous = At(r, x, 2).r;
        }

        draw(waLinear);
        EXPECT_EQ(At(r, 10, 2).r, 0);
        EXPECT_EQ(At(r, 90, 2).r, 255);
        // Here the alpha is filtered: 0.51 of the way from 0 to 255 is 130, and white at that
        // alpha over black reads 130.
        EXPECT_NEAR(At(r, 50, 2).r, 130, 3);
        draw(waNearest);
        EXPECT_EQ(At(r, 49, 2).r, 0);
        EXPECT_EQ(At(r, 50, 2).r, 255);
    }
}

// With 101 pixels the centre of pixel 50 is at 50.5, exactly half-way, so red is 127.5. The end
// pixels lie half a pixel inside the edges and miss the full values by about 1.3, which is why
// they are compared with 2 and 253.
TEST(SoftwareRasterizer, VertexColoursInterpolate) {
    SoftwareRasterizer r(101, 3);
    r.SetThreadCount(1);
    Clear(r);
    const std::array<Vertex, 4> q = {V(0, 0, {0, 0, 0, 255}), V(101, 0, {255, 0, 0, 255}), V(101, 3, {255, 0, 0, 255}),
                                     V(0, 3, {0, 0, 0, 255})};
    r.DrawMesh({}, BlendMode::Normal, Whole(r), q, kQuadIndices);
    r.Flush();
    EXPECT_LE(At(r, 0, 1).r, 2);
    EXPECT_NEAR(At(r, 50, 1).r, 128, 1);
    EXPECT_GE(At(r, 100, 1).r, 253);
}

// A busy picture: random triangles and rectangles in every blend mode and
// filter, with clips, several Flushes.
void BusyPicture(SoftwareRasterizer& r, const RasterTexture& colourLinear, const RasterTexture& whiteNearest,
                 const RasterTexture& whiteLinear) {
    // The seed is fixed here, so each call draws the same picture and the results can be compared
    // between rasterisers.
    Random rng(42);
    Clear(r, {20, 30, 40, 255});
    const BlendMode blends[] = {BlendMode::Normal, BlendMode::Additive, BlendMode::Multiply};
    for (int batch = 0; batch < 60; ++batch) {
        std::vector<Vertex> v;
        std::vector<uint16_t> idx;
        // Kind repeats every 4 batches, blend every 3 and the clip every 5. These have no common
        // factor, so the 60 batches go through each combination once.
        const int kind = batch % 4;
        for (int t = 0; t < 25; ++t) {
            auto c = [&] {
                return Color32{static_cast<uint8_t>(rng.Range(0, 256)), static_cast<uint8_t>(rng.Range(0, 256)),
                               static_cast<uint8_t>(rng.Range(0, 256)), static_cast<uint8_t>(rng.Range(0, 256))};
            };
            const auto base = static_cast<uint16_t>(v.size());
            if (kind == 0) {
                // Positions reach past all sides of the 301x203 buffer the test uses, so shapes
                // are cut by its edges too.
                float x = rng.Range(-20.0f, 300.0f), y = rng.Range(-20.0f, 200.0f);
                auto q = Quad(x, y, x + rng.Range(1.0f, 90.0f), y + rng.Range(1.0f, 70.0f), c());
                v.insert(v.end(), q.begin(), q.end());
                for (uint16_t i : kQuadIndices) idx.push_back(static_cast<uint16_t>(base + i));
            } else {
                // Texture coordinates run from -0.2 to 1.2, so sampling beyond the texture's
                // borders is part of the picture.
                for (int k = 0; k < 3; ++k)
                    v.push_back(V(rng.Range(-30.0f, 330.0f), rng.Range(-30.0f, 230.0f), c(), rng.Range(-0.2f, 1.2f),
                                  rng.Range(-0.2f, 1.2f)));
                // Indices count from the start of this batch's own vertices, hence the base.
                idx.insert(idx.end(), {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2)});
            }
        }
        // Kind 0 leaves the view empty, which draws untextured.
        RasterTexture tex;
        if (kind == 1) tex = colourLinear;
        if (kind == 2) tex = whiteNearest;
        if (kind == 3) tex = whiteLinear;
        const RectI clip = batch % 5 == 0 ? RectI{30, 17, 250, 161} : Whole(r);
        r.DrawMesh(tex, blends[batch % 3], clip, v, idx);
        // Flushes after batches 19, 39 and 59, so 20 batches are queued together. Blends don't
        // give the same result in another order, so the hash also depends on overlapping shapes
        // being drawn in the order they were queued.
        if (batch % 20 == 19) r.Flush();
    }
    r.Flush();
}

TEST(SoftwareRasterizer, SamePixelsWithAnyThreadCount) {
    std::vector<uint8_t> rgba, white;
    for (int i = 0; i < 256; ++i) {
        // The casts keep the low 8 bits, so i * 7 and i * 13 wrap round and give uneven colours
        // and alphas.
        rgba.insert(rgba.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7),
                                 static_cast<uint8_t>(i * 13)});
        white.insert(white.end(), {255, 255, 255, static_cast<uint8_t>(i * 13)});
    }
    TextureViews views;
    const RasterTexture colourLinear = views.Make(16, 16, rgba, TextureFilter::Linear);
    const RasterTexture whiteNearest = views.Make(16, 16, white, TextureFilter::Nearest);
    const RasterTexture whiteLinear = views.Make(16, 16, white, TextureFilter::Linear);
    uint64_t reference = 0;
    // One thread has to come first, as its hash is the reference for the others.
    for (int threads : {1, 2, 3, 8}) {
        SoftwareRasterizer r(301, 203);  // odd sizes: uneven bands
        r.SetThreadCount(threads);
        // If the count were cut down to fewer threads, the comparison below would prove less than
        // it seems to.
        EXPECT_EQ(r.threadCount(), threads);
        BusyPicture(r, colourLinear, whiteNearest, whiteLinear);
        const uint64_t h = Hash(r);
        if (threads == 1) {
            reference = h;
            EXPECT_NE(At(r, 150, 100), (Rgba{20, 30, 40, 255}));  // something was drawn
        } else {
            EXPECT_EQ(h, reference) << threads << " threads";
        }
    }
}

TEST(SoftwareRasterizer, BadGeometryIsSkipped) {
    SoftwareRasterizer r(16, 16);
    r.SetThreadCount(1);
    Clear(r);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vertex v[4] = {V(0, 0), V(nan, 5), V(16, 16), V(1e30f, 0)};
    // In turn: a triangle with the NaN vertex 1, one with the huge vertex 3, one with index 9
    // where only 0 to 3 exist, and two indices that don't make a triangle.
    const uint16_t idx[] = {0, 1, 2, 0, 2, 3, 0, 2, 9, 0, 2};  // NaN, huge, out of range, a stray index
    r.DrawMesh({}, BlendMode::Normal, Whole(r), v, idx);
    r.Flush();
    // Compares the whole buffer with one that was only cleared, so a stray pixel anywhere fails
    // the test.
    EXPECT_EQ(Hash(r), [] {
        SoftwareRasterizer black(16, 16);
        black.SetThreadCount(1);
        Clear(black);
        black.Flush();
        return Hash(black);
    }());
}

TEST(SoftwareRasterizer, TextureViewsFollowTheirStoreAndPixels) {
    // The same handle in two stores (two worlds drawing into one target) and
    // a texture whose pixels change: the view must follow each, never reuse
    // planes made for other pixels.
    TextureStore a, b;
    // All texels here are white, so the view gets an alpha plane. The 4x4 texture below is filled
    // with 200, which isn't white, so its view gets none.
    TextureHandle ta = a.CreateFromPixels(2, 1, std::vector<uint8_t>{255, 255, 255, 0, 255, 255, 255, 255});
    TextureHandle tb = b.CreateFromPixels(4, 4, std::vector<uint8_t>(64, 200));
    // The test needs equal handles: with different ones, a view looked up by handle alone would
    // pass too.
    ASSERT_EQ(ta, tb);
    SoftwareRasterizer r(8, 8);
    r.SetThreadCount(1);
    RasterTexture va, vb;
    ASSERT_TRUE(r.View(a, ta, va));
    ASSERT_TRUE(r.View(b, tb, vb));
    EXPECT_NE(va.alpha, nullptr);
    EXPECT_EQ(vb.alpha, nullptr);
    EXPECT_EQ(vb.width, 4);
    Image red(3, 3);
    // Sets red and alpha only; green and blue stay 0, as the colour expected below shows.
    for (size_t i = 0; i < red.rgba.size(); i += 4) red.rgba[i] = red.rgba[i + 3] = 255;
    ASSERT_TRUE(b.Update(tb, red));
    // The view is asked for again after the update, because the earlier one describes the old 4x4
    // pixels.
    ASSERT_TRUE(r.View(b, tb, vb));
    EXPECT_EQ(vb.width, 3);
    Clear(r);
    auto q = Quad(0, 0, 8, 8);
    r.DrawMesh(vb, BlendMode::Normal, Whole(r), q, kQuadIndices);
    r.Flush();
    // The width alone could be right with old texels behind it; drawing shows that the new pixels
    // are the ones used.
    EXPECT_EQ(At(r, 4, 4), (Rgba{255, 0, 0, 255}));
    RasterTexture missing;
    EXPECT_FALSE(r.View(b, TextureHandle{12345}, missing));
}

}  // namespace
