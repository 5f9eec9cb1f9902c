/*
 * Copies the batches of a prebuilt skeleton mesh into a draw list, packing float colours and
 * narrowing indices to 16 bits. Add picks a batch's blend mode and texture, asks the list for
 * space and fills it; TextureFor keeps the handles between calls.
 */
#include "engine/skeleton/SkeletonDrawer.h"

#include "engine/core/Log.h"
#include "engine/render/Texture.h"

namespace kestrix::engine {

BlendMode SkeletonDrawer::ToBlend(SlotBlend b) {
    switch (b) {
        case SlotBlend::Additive: return BlendMode::Additive;
        case SlotBlend::Multiply: return BlendMode::Multiply;
        case SlotBlend::Normal: break;
    }
    return BlendMode::Normal;
}

TextureHandle SkeletonDrawer::TextureFor(const std::string* path) {
    if (path == nullptr) return kWhiteTexture;
    // The pointers are compared, not the text, so equal paths held in two strings take two
    // entries.
    for (const auto& [p, h] : textures_) {
        if (p == path) return h;
    }
    TextureHandle h = Textures::Load(*path);  // logs once and gives white when missing
    textures_.emplace_back(path, h);
    return h;
}

void SkeletonDrawer::Add(const SkeletonMesh& mesh, DrawList& list, SortKey key, const Color* recolor,
                         bool forceAdditive) {
    const auto& verts = mesh.vertices();
    const auto& idx = mesh.indices();
    for (const SkeletonBatch& b : mesh.batches()) {
        if (b.vertexCount == 0 || b.indexCount == 0) continue;
        // Indices are narrowed to 16 bits below, so a larger batch is dropped whole rather than
        // wrapping onto wrong vertices.
        if (b.vertexCount > 65535) {
            Log::Error("skeleton batch of %u vertices is too large to draw", b.vertexCount);
            continue;
        }
        BlendMode blend = forceAdditive ? BlendMode::Additive : ToBlend(b.blend);
        MeshSpan span = list.BeginMesh(TextureFor(b.texture), b.vertexCount, b.indexCount, blend, key);
        if (!span.valid()) continue;
        for (uint32_t i = 0; i < b.vertexCount; ++i) {
            const SkeletonVertex& v = verts[b.firstVertex + i];
            Color c = v.color;
            if (recolor != nullptr) c = {recolor->r, recolor->g, recolor->b, recolor->a * v.color.a};
            span.vertices[i] = Vertex{v.position, ToColor32(c), v.uv};
        }
        // Copied without an offset, so the mesh has to number them from the batch's first vertex.
        for (uint32_t i = 0; i < b.indexCount; ++i) span.indices[i] = static_cast<uint16_t>(idx[b.firstIndex + i]);
    }
}

}  // namespace kestrix::engine
