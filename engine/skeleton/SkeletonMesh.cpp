/*
 * Turns a posed skeleton into triangles ready to draw, walking the slots in draw order and opening
 * a new batch when the texture or blend changes. The batches share one vertex and one index
 * buffer, each claiming a contiguous range of both. A batch points at the texture name inside the
 * attachment instead of copying it, so the attachment data must outlive the mesh and its copies.
 */
#include "engine/skeleton/SkeletonMesh.h"

#include "engine/skeleton/Skeleton.h"

namespace kestrix::engine {

void SkeletonMesh::Clear() {
    vertices_.clear();
    indices_.clear();
    batches_.clear();
}

void SkeletonMesh::Build(const Skeleton& skeleton, const Matrix2D& toWorld, Color tint) {
    Clear();
    const auto& slots = skeleton.slots();
    const auto& bones = skeleton.bones();
    for (int si : skeleton.drawOrder()) {
        const Slot& slot = slots[static_cast<size_t>(si)];
        const AttachmentData* a = slot.attachment;
        if (a == nullptr || a->triangles.empty()) continue;
        Color c = a->color * slot.color * tint;
        // Tested before batching, so an invisible slot does not split a run.
        if (c.a <= 0.0f) continue;
        const std::string* tex = a->texture.empty() ? nullptr : &a->texture;
        SlotBlend blend = slot.data->blend;
        bool sameTexture = !batches_.empty() &&
                           ((batches_.back().texture == nullptr && tex == nullptr) ||
                            (batches_.back().texture != nullptr && tex != nullptr && *batches_.back().texture == *tex));
        // With no batch yet, sameTexture is false and back() is not evaluated.
        if (!sameTexture || batches_.back().blend != blend) {
            SkeletonBatch b;
            b.texture = tex;
            b.blend = blend;
            b.firstVertex = static_cast<uint32_t>(vertices_.size());
            b.firstIndex = static_cast<uint32_t>(indices_.size());
            batches_.push_back(b);
        }
        SkeletonBatch& batch = batches_.back();
        Matrix2D m = toWorld * bones[static_cast<size_t>(slot.bone)].world;
        // Indices count from the batch's first vertex: after a 4-vertex attachment in the same
        // batch, triangle 0, 1, 2 is stored as 4, 5, 6.
        auto base = static_cast<int32_t>(vertices_.size() - batch.firstVertex);
        bool textured = !a->uvs.empty();
        for (size_t i = 0; i < a->vertices.size(); ++i) {
            vertices_.push_back({m.TransformPoint(a->vertices[i]), c, textured ? a->uvs[i] : Vector2{}});
        }
        for (uint16_t idx : a->triangles) indices_.push_back(base + idx);
        batch.vertexCount += static_cast<uint32_t>(a->vertices.size());
        batch.indexCount += static_cast<uint32_t>(a->triangles.size());
    }
}

void SkeletonMesh::CopyFrom(const SkeletonMesh& other) {
    vertices_.assign(other.vertices_.begin(), other.vertices_.end());
    indices_.assign(other.indices_.begin(), other.indices_.end());
    batches_.assign(other.batches_.begin(), other.batches_.end());
}

}  // namespace kestrix::engine
