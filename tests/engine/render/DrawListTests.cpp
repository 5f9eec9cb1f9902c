/*
 * Checks how a DrawList turns quads, tiled quads and meshes into shared vertex and index arrays
 * plus one item per call. Each item carries its texture, blend, clip and sort key, and the tests
 * read these back through the list's accessors without drawing anything. Sorting reorders the
 * items, clips apply to what is added while they are pushed, and Clear starts the next frame.
 */
#include <gtest/gtest.h>

#include "engine/render/DrawList.h"

using namespace kestrix::engine;

namespace {

// World space has y pointing up, so the top edge of a 10 high quad is at y = 10; screen space has
// y pointing down, so it is at y = 0. Vertices 0 and 3 lie on opposite horizontal edges, so
// whichever has uv.y of 0 tells where the top went.
TEST(DrawList, QuadUvFollowsTheVisualTopOfEachSpace) {
    for (DrawSpace space : {DrawSpace::World, DrawSpace::Screen}) {
        DrawList list(space);
        list.AddQuad(kWhiteTexture, Matrix2D{}, {0, 0, 10, 10}, {}, Color::White(), BlendMode::Normal, {});
        ASSERT_EQ(list.items().size(), 1u);
        const auto& v = list.vertices();
        // The vertex with uv v0 = 0 is the top one on screen.
        float yOfTop = v[0].uv.y == 0.0f ? v[0].position.y : v[3].position.y;
        EXPECT_EQ(yOfTop, space == DrawSpace::World ? 10.0f : 0.0f);
    }
}

TEST(DrawList, FlipSwapsUvNotGeometry) {
    DrawList list;
    list.AddQuad(kWhiteTexture, Matrix2D{}, {0, 0, 10, 10}, {0.1f, 0.2f, 0.3f, 0.4f}, Color::White(), BlendMode::Normal,
                 {}, true, false);
    const Vertex& topLeft = list.vertices()[0];
    EXPECT_EQ(topLeft.position.x, 0.0f);
    // The left vertex takes u1 = 0.3 instead of u0 = 0.1, while v stays at v0 = 0.2 because only
    // the horizontal flip is on.
    EXPECT_FLOAT_EQ(topLeft.uv.x, 0.3f);
    EXPECT_FLOAT_EQ(topLeft.uv.y, 0.2f);
}

TEST(DrawList, SortIsLayerOrderDepthThenSubmission) {
    DrawList list;
    auto add = [&](SortingLayer layer, int order, float depth) {
        list.AddQuad(kWhiteTexture, Matrix2D{}, {0, 0, 1, 1}, {}, Color::White(), BlendMode::Normal,
                     {layer, order, depth});
    };
    add(SortingLayer::Effects, 0, 0);     // 0
    add(SortingLayer::Default, 5, 0);     // 1
    add(SortingLayer::Default, -1, 0);    // 2
    add(SortingLayer::Default, 5, 3);     // 3: farther, before 1
    add(SortingLayer::Background, 9, 0);  // 4
    add(SortingLayer::Default, 5, 0);     // 5: same as 1, after it
    list.Sort();
    std::vector<uint32_t> seq;
    for (const DrawItem& i : list.items()) seq.push_back(i.sequence);
    // Background (4) comes before Default, and Effects (0) last. Within Default, order -1 (2)
    // precedes order 5, where depth 3 (3) goes first and the equal keys 1 and 5 keep the order
    // they were added in.
    EXPECT_EQ(seq, (std::vector<uint32_t>{4, 2, 3, 1, 5, 0}));
}

TEST(DrawList, TiledQuadsStayInsideTheirUvRect) {
    struct Case {
        Vector2 tiling, offset;
        size_t quads;
    };
    const Case cases[] = {
        {{1, 1}, {0, 0}, 1},         {{3, 1}, {0, 0}, 3},        {{2.5f, 1}, {0, 0}, 3}, {{2, 1}, {0.5f, 0}, 3},
        {{2, 2}, {0.25f, 0.75f}, 9}, {{1, 1}, {7.0f, -3.0f}, 1},  // whole-repeat offsets change nothing
    };
    const UvRect uv{0.25f, 0.5f, 0.75f, 1.0f};
    for (const Case& c : cases) {
        DrawList list;
        list.AddTiled(kWhiteTexture, Matrix2D{}, {0, 0, 100, 50}, uv, c.tiling, c.offset, Color::White(),
                      BlendMode::Normal, {});
        ASSERT_EQ(list.items().size(), 1u);
        EXPECT_EQ(list.items()[0].vertexCount, c.quads * 4) << c.tiling.x << " " << c.offset.x;
        float area = 0;
        for (size_t q = 0; q < list.vertices().size(); q += 4) {
            const auto& v = list.vertices();
            // Width times height of one tile, from its top-left, top-right and bottom-left
            // vertices. A gap would make the sum less than 5000, an overlap more.
            area += (v[q + 1].position.x - v[q].position.x) * (v[q].position.y - v[q + 3].position.y);
        }
        EXPECT_NEAR(area, 100.0f * 50.0f, 0.01f);  // tiles cover the rectangle exactly once
        for (const Vertex& v : list.vertices()) {
            EXPECT_GE(v.uv.x, uv.u0 - 1e-5f);
            EXPECT_LE(v.uv.x, uv.u1 + 1e-5f);
            EXPECT_GE(v.uv.y, uv.v0 - 1e-5f);
            EXPECT_LE(v.uv.y, uv.v1 + 1e-5f);
            EXPECT_GE(v.position.x, -1e-3f);
            EXPECT_LE(v.position.x, 100.0f + 1e-3f);
        }
    }
}

TEST(DrawList, AbsurdTilingFallsBackToOneQuadAndBadTilingDrawsNothing) {
    DrawList list;
    // A million repeats would mean a million quads, so the list gives up on repeating and adds a
    // single one.
    list.AddTiled(kWhiteTexture, Matrix2D{}, {0, 0, 1, 1}, {}, {1e6f, 1}, {}, Color::White(), BlendMode::Normal, {});
    ASSERT_EQ(list.items().size(), 1u);
    EXPECT_EQ(list.items()[0].vertexCount, 4u);
    list.Clear();
    for (Vector2 t : {Vector2{0, 1}, Vector2{-1, 1}, Vector2{NAN, 1}}) {
        list.AddTiled(kWhiteTexture, Matrix2D{}, {0, 0, 1, 1}, {}, t, {}, Color::White(), BlendMode::Normal, {});
    }
    EXPECT_TRUE(list.empty());
}

TEST(DrawList, MeshesAreWrittenInPlace) {
    DrawList list;
    MeshSpan span = list.BeginMesh({5}, 3, 3, BlendMode::Additive, {SortingLayer::Effects, 2});
    ASSERT_TRUE(span.valid());
    for (int i = 0; i < 3; ++i) {
        span.vertices[i] = {{static_cast<float>(i), 0}, {}, {}};
        // Written in reverse, so that reading back 2 first shows the list holds these values and
        // not a plain 0, 1, 2.
        span.indices[i] = static_cast<uint16_t>(2 - i);
    }
    const DrawItem& item = list.items()[0];
    EXPECT_EQ(item.texture, TextureHandle{5});
    EXPECT_EQ(item.blend, BlendMode::Additive);
    EXPECT_EQ(list.vertices()[2].position.x, 2.0f);
    EXPECT_EQ(list.indices()[0], 2);
    EXPECT_FALSE(list.BeginMesh({}, 0, 3, BlendMode::Normal, {}).valid());
    // 70000 vertices are more than 16-bit indices can address, as those end at 65535.
    EXPECT_FALSE(list.BeginMesh({}, 70000, 3, BlendMode::Normal, {}).valid());
}

// Clip 0 marks an unclipped item. The second rectangle spans 50 to 150 but is cut by the outer one
// at 100, which leaves a 50x50 area starting at (50, 50).
TEST(DrawList, ClipsNestByIntersection) {
    DrawList list(DrawSpace::Screen);
    list.PushClip({0, 0, 100, 100});
    list.AddQuad(kWhiteTexture, Matrix2D{}, {0, 0, 1, 1}, {}, Color::White(), BlendMode::Normal, {});
    list.PushClip({50, 50, 100, 100});
    list.AddQuad(kWhiteTexture, Matrix2D{}, {0, 0, 1, 1}, {}, Color::White(), BlendMode::Normal, {});
    list.PopClip();
    list.PopClip();
    list.PopClip();  // extra pops are harmless
    list.AddQuad(kWhiteTexture, Matrix2D{}, {0, 0, 1, 1}, {}, Color::White(), BlendMode::Normal, {});
    const auto& items = list.items();
    EXPECT_NE(items[0].clip, 0);
    EXPECT_EQ(list.clips()[items[1].clip], (RectF{50, 50, 50, 50}));
    EXPECT_EQ(items[2].clip, 0);
}

TEST(DrawList, ClearKeepsStorageForTheNextFrame) {
    DrawList list;
    auto frame = [&] {
        list.Clear();
        for (int i = 0; i < 200; ++i) {
            list.AddQuad(kWhiteTexture, Matrix2D{}, {0, 0, 1, 1}, {}, Color::White(), BlendMode::Normal, {});
        }
    };
    frame();
    // Equal addresses after an identical second frame show that Clear kept the memory and nothing
    // was allocated anew. Sequence numbers do start again from 0.
    const Vertex* vertices = list.vertices().data();
    const DrawItem* items = list.items().data();
    frame();
    EXPECT_EQ(list.vertices().data(), vertices);
    EXPECT_EQ(list.items().data(), items);
    EXPECT_EQ(list.items().size(), 200u);
    EXPECT_EQ(list.items()[0].sequence, 0u);
}

}  // namespace
