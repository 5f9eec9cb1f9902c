/*
 * Gathers drawing as items that point into shared vertex and index arrays. Quads, tiles and meshes
 * all get their space from NewItem, which records the current clip and a running sequence number,
 * and then fill that space in. Indices count from the item's own first vertex, so Sort can reorder
 * items without touching geometry. Adding anything may move the arrays, so pointers and references
 * into them hold only until the next addition.
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>

namespace kestrix::engine {

void DrawList::Clear() {
    items_.clear();
    vertices_.clear();
    indices_.clear();
    // Slot 0 stays, because NewItem gives it to items added while no clip is pushed.
    clips_.resize(1);
    clipStack_.clear();
    sequence_ = 0;
}

void DrawList::Reserve(size_t items, size_t vertices, size_t indices) {
    items_.reserve(items);
    vertices_.reserve(vertices);
    indices_.reserve(indices);
}

DrawItem& DrawList::NewItem(TextureHandle texture, BlendMode blend, SortKey key, uint32_t vertexCount,
                            uint32_t indexCount) {
    DrawItem& item = items_.emplace_back();
    item.texture = texture;
    item.blend = blend;
    // The clip is fixed when the item is added; later pushes and pops do not affect it.
    item.clip = clipStack_.empty() ? 0 : clipStack_.back();
    item.key = key;
    item.sequence = sequence_++;
    // Offsets are stored, not pointers, since the resizes below may move the arrays.
    item.firstVertex = static_cast<uint32_t>(vertices_.size());
    item.vertexCount = vertexCount;
    item.firstIndex = static_cast<uint32_t>(indices_.size());
    item.indexCount = indexCount;
    vertices_.resize(vertices_.size() + vertexCount);
    indices_.resize(indices_.size() + indexCount);
    return item;
}

void DrawList::AddQuad(TextureHandle texture, const std::array<Vector2, 4>& corners, UvRect uv, Color color,
                       BlendMode blend, SortKey key) {
    DrawItem& item = NewItem(texture, blend, key, 4, 6);
    Color32 c = ToColor32(color);
    Vertex* v = vertices_.data() + item.firstVertex;
    // Corners run top-left, top-right, bottom-right, bottom-left as the texture sees them, and the
    // indices split them along the 0-2 diagonal.
    v[0] = {corners[0], c, {uv.u0, uv.v0}};
    v[1] = {corners[1], c, {uv.u1, uv.v0}};
    v[2] = {corners[2], c, {uv.u1, uv.v1}};
    v[3] = {corners[3], c, {uv.u0, uv.v1}};
    uint16_t* i = indices_.data() + item.firstIndex;
    i[0] = 0;
    i[1] = 1;
    i[2] = 2;
    i[3] = 0;
    i[4] = 2;
    i[5] = 3;
}

void DrawList::AddQuad(TextureHandle texture, const Matrix2D& m, RectF local, UvRect uv, Color color, BlendMode blend,
                       SortKey key, bool flipX, bool flipY) {
    // Flipping swaps texture coordinates and leaves the corners alone, so the shape stays where it
    // is.
    if (flipX) std::swap(uv.u0, uv.u1);
    if (flipY) std::swap(uv.v0, uv.v1);
    // The visually upper edge takes v0: larger y in the world, smaller y on screen.
    float top = space_ == DrawSpace::World ? local.y + local.h : local.y;
    // For y = 2 and h = 3 the top is 5 in the world but 2 on screen.
    float bottom = space_ == DrawSpace::World ? local.y : local.y + local.h;
    float left = local.x, right = local.x + local.w;
    AddQuad(texture,
            {m.TransformPoint({left, top}), m.TransformPoint({right, top}), m.TransformPoint({right, bottom}),
             m.TransformPoint({left, bottom})},
            uv, color, blend, key);
}

void DrawList::AddSprite(TextureHandle texture, Vector2 centre, Vector2 size, float rotationDeg, UvRect uv, Color color,
                         BlendMode blend, SortKey key, bool flipX, bool flipY) {
    Matrix2D m = Matrix2D::TRS(centre, rotationDeg, {1.0f, 1.0f});
    // The rectangle is centred on the local origin, so the rotation turns the sprite about
    // `centre`.
    AddQuad(texture, m, {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y}, uv, color, blend, key, flipX, flipY);
}

namespace {
// Cuts [offset, offset + repeats) at whole numbers: each piece is one copy
// (or part of one) of the texture. Calls emit(s0, s1, f0, f1) with the
// piece's span across the rectangle (0..1) and within its copy (0..1).
template <class Emit>
void ForEachRepeat(float repeats, float offset, Emit&& emit) {
    // For repeats 2.5 and offset 0.25 the range 0.25..2.75 is cut at 1 and 2. The first piece
    // spans 0..0.3 of the rectangle and 0.25..1 of its copy, the last 0.7..1 and 0..0.75.
    float start = offset;
    float end = offset + repeats;
    float k = std::floor(start);
    while (k < end) {
        float a = std::max(k, start);
        float b = std::min(k + 1.0f, end);
        if (b > a) emit((a - start) / repeats, (b - start) / repeats, a - k, b - k);
        k += 1.0f;
    }
}
}  // namespace

void DrawList::AddTiled(TextureHandle texture, const Matrix2D& m, RectF local, UvRect uv, Vector2 tiling,
                        Vector2 offset, Color color, BlendMode blend, SortKey key, bool flipX, bool flipY) {
    // Written as !(x > 0) so that NaN is refused along with zero and negatives.
    if (!(tiling.x > 0.0f) || !(tiling.y > 0.0f) || !std::isfinite(tiling.x) || !std::isfinite(tiling.y)) return;
    // Only the fractional part of the offset matters; keeping it small keeps precision.
    offset.x -= std::floor(offset.x);
    // floor rounds down, so a negative offset also lands in 0..1: -0.25 becomes 0.75.
    offset.y -= std::floor(offset.y);
    // With the offset below 1 the first copy is number 0, so rounding the end up counts the copies
    // touched: 0.25 + 2.5 = 2.75 gives 3.
    float nx = std::ceil(offset.x + tiling.x);
    float ny = std::ceil(offset.y + tiling.y);
    // Compared as floats, before the cast to an integer could overflow. The limit must not pass
    // 16384 quads, since their four vertices each are numbered in 16 bits.
    if (nx * ny > static_cast<float>(kMaxTiles)) {
        // Too many copies to draw one by one: stretch instead of drawing nothing.
        AddQuad(texture, m, local, uv, color, blend, key, flipX, flipY);
        return;
    }
    const uint32_t quads = static_cast<uint32_t>(nx * ny);
    // Space for the largest possible count is taken in one go, so the pointers below stay valid
    // while the pieces are written.
    DrawItem& item = NewItem(texture, blend, key, quads * 4, quads * 6);
    Vertex* v = vertices_.data() + item.firstVertex;
    uint16_t* idx = indices_.data() + item.firstIndex;
    const Color32 c = ToColor32(color);
    const bool world = space_ == DrawSpace::World;
    uint32_t written = 0;
    // Repeat space runs left to right and bottom to top, the way a texture
    // offset scrolls; the picture's top (v0) is at each copy's top.
    ForEachRepeat(tiling.y, offset.y, [&](float sy0, float sy1, float fy0, float fy1) {
        // sy counts up from the bottom edge, which is local.y in the world but local.y + local.h
        // on screen.
        float yBottom = world ? local.y + sy0 * local.h : local.y + local.h - sy0 * local.h;
        float yTop = world ? local.y + sy1 * local.h : local.y + local.h - sy1 * local.h;
        float vBottom = flipY ? uv.v0 + fy0 * (uv.v1 - uv.v0) : uv.v1 - fy0 * (uv.v1 - uv.v0);
        float vTop = flipY ? uv.v0 + fy1 * (uv.v1 - uv.v0) : uv.v1 - fy1 * (uv.v1 - uv.v0);
        ForEachRepeat(tiling.x, offset.x, [&](float sx0, float sx1, float fx0, float fx1) {
            float xl = local.x + sx0 * local.w;
            float xr = local.x + sx1 * local.w;
            // The flip mirrors each copy within itself; the cuts between copies stay in place.
            float ul = flipX ? uv.u1 - fx0 * (uv.u1 - uv.u0) : uv.u0 + fx0 * (uv.u1 - uv.u0);
            float ur = flipX ? uv.u1 - fx1 * (uv.u1 - uv.u0) : uv.u0 + fx1 * (uv.u1 - uv.u0);
            // Rounding must not write more quads than were reserved.
            if (written >= quads) return;
            Vertex* q = v + written * 4;
            q[0] = {m.TransformPoint({xl, yTop}), c, {ul, vTop}};
            q[1] = {m.TransformPoint({xr, yTop}), c, {ur, vTop}};
            q[2] = {m.TransformPoint({xr, yBottom}), c, {ur, vBottom}};
            q[3] = {m.TransformPoint({xl, yBottom}), c, {ul, vBottom}};
            uint16_t base = static_cast<uint16_t>(written * 4);
            uint16_t* i = idx + written * 6;
            i[0] = base;
            i[1] = base + 1;
            i[2] = base + 2;
            i[3] = base;
            i[4] = base + 2;
            i[5] = base + 3;
            ++written;
        });
    });
    // Float edges can leave fewer pieces than the bound; trim the unused tail.
    item.vertexCount = written * 4;
    item.indexCount = written * 6;
    // Cutting the arrays short is possible only because this item is the last one in both.
    vertices_.resize(item.firstVertex + item.vertexCount);
    indices_.resize(item.firstIndex + item.indexCount);
    if (written == 0) items_.pop_back();
}

void DrawList::AddMesh(TextureHandle texture, std::span<const Vertex> vertices, std::span<const uint16_t> indices,
                       BlendMode blend, SortKey key) {
    // The source spans must not point into this list's own arrays, which BeginMesh may move before
    // the copy.
    MeshSpan span =
        BeginMesh(texture, static_cast<uint32_t>(vertices.size()), static_cast<uint32_t>(indices.size()), blend, key);
    if (!span.valid()) return;
    std::copy(vertices.begin(), vertices.end(), span.vertices);
    std::copy(indices.begin(), indices.end(), span.indices);
}

MeshSpan DrawList::BeginMesh(TextureHandle texture, uint32_t vertexCount, uint32_t indexCount, BlendMode blend,
                             SortKey key) {
    // A 16-bit index reaches vertices 0 to 65535, hence the limit of 65536. Refused requests add
    // no item and return an empty span.
    if (vertexCount == 0 || indexCount == 0 || vertexCount > 65536) return {};
    DrawItem& item = NewItem(texture, blend, key, vertexCount, indexCount);
    return {vertices_.data() + item.firstVertex, indices_.data() + item.firstIndex, vertexCount, indexCount};
}

void DrawList::PushClip(RectF rect) {
    // A nested clip can only narrow the outer one: x 80..130 inside 0..100 becomes 80..100.
    // Rectangles that do not meet get size zero, never a negative one.
    if (!clipStack_.empty()) {
        const RectF& outer = clips_[clipStack_.back()];
        float x0 = std::max(rect.x, outer.x), y0 = std::max(rect.y, outer.y);
        float x1 = std::min(rect.x + rect.w, outer.x + outer.w), y1 = std::min(rect.y + rect.h, outer.y + outer.h);
        rect = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    if (clips_.size() >= 65535) {
        // Out of clip slots: keep clipping with the innermost one we have.
        clipStack_.push_back(clipStack_.empty() ? 0 : clipStack_.back());
        return;
    }
    clips_.push_back(rect);
    clipStack_.push_back(static_cast<uint16_t>(clips_.size() - 1));
}

void DrawList::PopClip() {
    // Only the stack shrinks. The rectangle stays in clips_ because items already added refer to
    // it by index.
    if (!clipStack_.empty()) clipStack_.pop_back();
}

void DrawList::Sort() {
    std::sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.key.layer != b.key.layer) return a.key.layer < b.key.layer;
        if (a.key.order != b.key.order) return a.key.order < b.key.order;
        // Depth runs the other way from layer and order: larger values come first in the list,
        // smaller ones after them.
        if (a.key.depth != b.key.depth) return a.key.depth > b.key.depth;
        // std::sort does not keep equal elements in order, so the sequence number makes ties
        // follow the order of adding.
        return a.sequence < b.sequence;
    });
}

}  // namespace kestrix::engine
