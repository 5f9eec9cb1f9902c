/*
 * Collects a world's skeleton animations and after-images and turns them into draw list meshes.
 * Components enter and leave through the static Register and Unregister, which act on the current
 * world's instance. Submit(list) drops dead references, then sends the ghosts and after them the
 * animations through the per-object overloads, which pick a sort key and end in AddMesh. The
 * texture cache and scratch mesh carry over from frame to frame.
 */
#include "engine/skeleton/SkeletonDrawing.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Texture.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonGhost.h"

namespace kestrix::engine {

namespace {

template <class T>
void Add(std::vector<Ref<T>>& list, T* item) {
    for (const Ref<T>& r : list) {
        // Registering the same object twice keeps one entry, so it isn't drawn twice.
        if (r.Get() == item) return;
    }
    list.emplace_back(item);
}

template <class T>
void Remove(std::vector<Ref<T>>& list, T* item) {
    // Entries whose object is already gone are swept out along with the item.
    std::erase_if(list, [item](const Ref<T>& r) { return r.Get() == nullptr || r.Get() == item; });
}

BlendMode ToBlend(SlotBlend b) {
    switch (b) {
        case SlotBlend::Additive:
            return BlendMode::Additive;
        case SlotBlend::Multiply:
            return BlendMode::Multiply;
        case SlotBlend::Normal:
            break;
    }
    return BlendMode::Normal;
}

}  // namespace

void SkeletonDrawing::Register(SkeletonAnimation* animation) {
    if (World* w = World::Current()) Add(w->Service<SkeletonDrawing>().animations_, animation);
}
void SkeletonDrawing::Unregister(SkeletonAnimation* animation) {
    if (World* w = World::Current(); w != nullptr) {
        // A world that has no drawing system is left alone; there is nothing to remove from.
        if (auto* d = w->FindService<SkeletonDrawing>()) Remove(d->animations_, animation);
    }
}
void SkeletonDrawing::Register(SkeletonGhost* ghost) {
    if (World* w = World::Current()) Add(w->Service<SkeletonDrawing>().ghosts_, ghost);
}
void SkeletonDrawing::Unregister(SkeletonGhost* ghost) {
    if (World* w = World::Current(); w != nullptr) {
        if (auto* d = w->FindService<SkeletonDrawing>()) Remove(d->ghosts_, ghost);
    }
}

void SkeletonDrawing::OnWorldShutdown() {
    animations_.clear();
    ghosts_.clear();
    textures_.clear();
}

TextureHandle SkeletonDrawing::TextureFor(const std::string* path) {
    if (path == nullptr) return kWhiteTexture;
    // Keyed by the attachment's own string: skeleton data is immutable and outlives the frame.
    auto it = textures_.find(path);
    if (it != textures_.end()) return it->second;
    TextureHandle h = Textures::Load(*path);
    textures_.emplace(path, h);
    return h;
}

void SkeletonDrawing::AddMesh(const SkeletonMesh& mesh, DrawList& list, SortKey key, const Color* recolor,
                              bool forceAdditive) {
    const auto& verts = mesh.vertices();
    const auto& idx = mesh.indices();
    for (const SkeletonBatch& b : mesh.batches()) {
        if (b.vertexCount == 0 || b.indexCount == 0) continue;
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
            // The vertex alpha stays in as a factor, so parts that are half transparent in the
            // pose remain so in a recoloured copy.
            if (recolor != nullptr) c = {recolor->r, recolor->g, recolor->b, recolor->a * v.color.a};
            span.vertices[i] = Vertex{v.position, ToColor32(c), v.uv};
        }
        for (uint32_t i = 0; i < b.indexCount; ++i) span.indices[i] = static_cast<uint16_t>(idx[b.firstIndex + i]);
    }
}

void SkeletonDrawing::Submit(const SkeletonAnimation& animation, DrawList& list) {
    if (!animation.isActiveAndEnabled() || animation.skeleton() == nullptr) return;
    // The scratch mesh is overwritten for each animation; that works because AddMesh copies its
    // vertices out before returning.
    animation.BuildMesh(scratch_, Color::White());
    SortKey key{animation.sortingLayer(), animation.sortingOrder(), animation.transform()->position().z};
    AddMesh(scratch_, list, key);
}

void SkeletonDrawing::Submit(const SkeletonGhost& ghost, DrawList& list) {
    if (!ghost.isActiveAndEnabled()) return;
    const SkeletonAnimation* target = ghost.target();
    SortKey key{SortingLayer::Fighters, -1, 0.0f};
    if (target != nullptr) {
        // A target at order 5 puts its copies at 4, with the same layer and z.
        key = {target->sortingLayer(), target->sortingOrder() - 1, target->transform()->position().z};
    }
    // ghostCount builds the pending copies first, so the count and the indices below refer to the
    // same set of live copies.
    const int n = ghost.ghostCount();
    for (int i = 0; i < n; ++i) {
        const SkeletonMesh* mesh = ghost.ghostMesh(i);
        if (mesh == nullptr) continue;
        Color c = ghost.color();
        // With a colour alpha of 0.5 and a copy 0.1 s into a 0.25 s fade, the factor is 0.6 and
        // the result 0.3.
        c.a *= ghost.ghostFade(i);
        if (c.a <= 0.0f) continue;
        AddMesh(*mesh, list, key, &c, ghost.additive());
    }
}

void SkeletonDrawing::Submit(DrawList& list) {
    // Has to come before the loops, which dereference Get() without a null check.
    std::erase_if(animations_, [](const Ref<SkeletonAnimation>& r) { return r.Get() == nullptr; });
    std::erase_if(ghosts_, [](const Ref<SkeletonGhost>& r) { return r.Get() == nullptr; });
    for (const Ref<SkeletonGhost>& g : ghosts_) Submit(*g.Get(), list);
    for (const Ref<SkeletonAnimation>& a : animations_) Submit(*a.Get(), list);
}

}  // namespace kestrix::engine
