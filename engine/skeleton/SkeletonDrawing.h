#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderTypes.h"
#include "engine/skeleton/SkeletonMesh.h"

namespace kestrix::engine {

class SkeletonAnimation;
class SkeletonGhost;

/// The world's enabled skeletons and after-images, drawn into a world draw
/// list in the Render phase. Drawing builds meshes from poses the frame
/// update already made; it changes nothing the game reads.
class SkeletonDrawing : public WorldSystem {
public:
    static void Register(SkeletonAnimation* animation);
    static void Unregister(SkeletonAnimation* animation);
    static void Register(SkeletonGhost* ghost);
    static void Unregister(SkeletonGhost* ghost);

    /// Submits every registered skeleton and after-image of this world.
    void Submit(DrawList& list);
    /// One skeleton's current pose.
    void Submit(const SkeletonAnimation& animation, DrawList& list);
    /// One ghost component's live copies, just behind its skeleton.
    void Submit(const SkeletonGhost& ghost, DrawList& list);

    void OnWorldShutdown() override;

    [[nodiscard]] size_t skeletonCount() const { return animations_.size(); }

    /// Adds a world-space mesh to `list`; `recolor` (when given) replaces each
    /// vertex colour's rgb and scales its alpha.
    void AddMesh(const SkeletonMesh& mesh, DrawList& list, SortKey key, const Color* recolor = nullptr,
                 bool forceAdditive = false);

private:
    TextureHandle TextureFor(const std::string* path);

    std::vector<Ref<SkeletonAnimation>> animations_;
    std::vector<Ref<SkeletonGhost>> ghosts_;
    std::unordered_map<const std::string*, TextureHandle> textures_;
    SkeletonMesh scratch_;  // reused every frame
};

}  // namespace kestrix::engine
