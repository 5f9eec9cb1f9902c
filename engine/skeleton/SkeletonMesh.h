#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/skeleton/SkeletonData.h"

namespace kestrix::engine {

class Skeleton;

struct SkeletonVertex {
    Vector2 position;
    Color color;
    Vector2 uv;
};

/// A run of consecutive slots sharing texture and blend: one draw call.
struct SkeletonBatch {
    const std::string* texture = nullptr;  // null for untextured shapes
    SlotBlend blend = SlotBlend::Normal;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;  // indices are relative to firstVertex
};

/// The triangles of a posed skeleton in world space, back to front. The
/// buffers keep their capacity, so rebuilding every frame does not allocate
/// once they have grown.
class SkeletonMesh {
public:
    /// `toWorld` places skeleton space in the world (the owner's matrix);
    /// `tint` multiplies every colour. Slots that end up fully transparent are skipped.
    void Build(const Skeleton& skeleton, const Matrix2D& toWorld, Color tint);
    void Clear();

    [[nodiscard]] const std::vector<SkeletonVertex>& vertices() const { return vertices_; }
    [[nodiscard]] const std::vector<int32_t>& indices() const { return indices_; }
    [[nodiscard]] const std::vector<SkeletonBatch>& batches() const { return batches_; }
    [[nodiscard]] bool empty() const { return batches_.empty(); }

    [[nodiscard]] std::vector<SkeletonVertex>& mutableVertices() { return vertices_; }

    /// Copies another mesh into this one, reusing this one's buffers.
    void CopyFrom(const SkeletonMesh& other);

private:
    std::vector<SkeletonVertex> vertices_;
    std::vector<int32_t> indices_;
    std::vector<SkeletonBatch> batches_;
};

}  // namespace kestrix::engine
