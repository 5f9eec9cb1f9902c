#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/RenderTypes.h"

namespace kestrix::engine {

/// Which coordinates a list's positions are in.
enum class DrawSpace : uint8_t {
    World,   // world units, y up; drawn through the camera
    Screen,  // canvas pixels of the 1280x720 reference, y down, origin top-left
};

/// One textured triangle mesh of a list. Indices are relative to firstVertex.
struct DrawItem {
    TextureHandle texture;
    BlendMode blend = BlendMode::Normal;
    uint16_t clip = 0;  // index into clips(); 0 = no clipping
    SortKey key;
    uint32_t sequence = 0;  // submission index: keeps equal keys in submission order
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

/// Writable storage handed out by BeginMesh: fill every vertex and index.
struct MeshSpan {
    Vertex* vertices = nullptr;
    uint16_t* indices = nullptr;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    [[nodiscard]] bool valid() const { return vertices != nullptr; }
};

/// A frame's draw submissions: triangle meshes with a texture, blend mode and
/// sort key. Cleared every frame; storage is kept, so after the first frames
/// adding items allocates nothing.
///
/// uv convention for the quad helpers: the texture's top edge (v0) goes to
/// the visually upper edge, i.e. the larger y of a World list and the smaller
/// y of a Screen list.
class DrawList {
public:
    explicit DrawList(DrawSpace space = DrawSpace::World) : space_(space) {}

    [[nodiscard]] DrawSpace space() const { return space_; }

    /// Forgets every item (keeps the storage).
    void Clear();
    void Reserve(size_t items, size_t vertices, size_t indices);

    /// Four corners matched to the uv corners in order (u0,v0) (u1,v0) (u1,v1) (u0,v1).
    void AddQuad(TextureHandle texture, const std::array<Vector2, 4>& corners, UvRect uv, Color color, BlendMode blend,
                 SortKey key);

    /// The rectangle `local` (x,y = minimum corner) mapped through `m`; the
    /// flips mirror the uv, not the geometry.
    void AddQuad(TextureHandle texture, const Matrix2D& m, RectF local, UvRect uv, Color color, BlendMode blend,
                 SortKey key, bool flipX = false, bool flipY = false);

    /// An axis-aligned-then-rotated sprite: `size` centred at `centre`, turned by `rotationDeg`.
    void AddSprite(TextureHandle texture, Vector2 centre, Vector2 size, float rotationDeg, UvRect uv, Color color,
                   BlendMode blend, SortKey key, bool flipX = false, bool flipY = false);

    /// `local` filled with the texture region `uv` repeated `tiling` times along
    /// each axis and shifted by `offset` (in repeats; the scroll of a backdrop).
    /// Emits one quad per visible repeat, cropping partial ones, so no uv goes
    /// outside `uv`. Repeats are capped at kMaxTiles per call.
    void AddTiled(TextureHandle texture, const Matrix2D& m, RectF local, UvRect uv, Vector2 tiling, Vector2 offset,
                  Color color, BlendMode blend, SortKey key, bool flipX = false, bool flipY = false);

    /// Copies a finished mesh (positions already in this list's space).
    void AddMesh(TextureHandle texture, std::span<const Vertex> vertices, std::span<const uint16_t> indices,
                 BlendMode blend, SortKey key);

    /// Reserves room for a mesh and returns it for the caller to fill in
    /// place (the skeleton runtime writes its attachments here). The span
    /// stays valid until the next Add/Begin call.
    [[nodiscard]] MeshSpan BeginMesh(TextureHandle texture, uint32_t vertexCount, uint32_t indexCount, BlendMode blend,
                                     SortKey key);

    /// Clipping for the items added until the matching PopClip (Screen lists:
    /// canvas pixels). Nested clips intersect.
    void PushClip(RectF rect);
    void PopClip();

    /// Orders items by (layer, order, depth descending, submission).
    void Sort();

    [[nodiscard]] const std::vector<DrawItem>& items() const { return items_; }
    [[nodiscard]] const std::vector<Vertex>& vertices() const { return vertices_; }
    [[nodiscard]] const std::vector<uint16_t>& indices() const { return indices_; }
    /// clips()[0] is the "no clip" entry.
    [[nodiscard]] const std::vector<RectF>& clips() const { return clips_; }
    [[nodiscard]] bool empty() const { return items_.empty(); }

    static constexpr int kMaxTiles = 4096;

private:
    DrawItem& NewItem(TextureHandle texture, BlendMode blend, SortKey key, uint32_t vertexCount, uint32_t indexCount);

    DrawSpace space_;
    std::vector<DrawItem> items_;
    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;
    std::vector<RectF> clips_{RectF{}};
    std::vector<uint16_t> clipStack_;
    uint32_t sequence_ = 0;
};

}  // namespace kestrix::engine
