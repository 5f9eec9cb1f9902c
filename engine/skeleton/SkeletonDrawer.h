#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/RenderTypes.h"
#include "engine/skeleton/SkeletonMesh.h"

namespace kestrix::engine {

/// Hands world-space skeleton meshes to a draw list: one item per batch,
/// the attachment's texture looked up once and remembered.
class SkeletonDrawer {
public:
    /// `recolor` (when given) replaces each vertex's rgb and scales its alpha
    /// (after-images); `forceAdditive` draws every batch additively.
    void Add(const SkeletonMesh& mesh, DrawList& list, SortKey key, const Color* recolor = nullptr,
             bool forceAdditive = false);

    [[nodiscard]] static BlendMode ToBlend(SlotBlend blend);

private:
    TextureHandle TextureFor(const std::string* path);
    // Keyed by the attachment's own string: skeleton data is immutable and shared.
    std::vector<std::pair<const std::string*, TextureHandle>> textures_;
};

}  // namespace kestrix::engine
