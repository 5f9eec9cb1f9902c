/*
 * Ties a renderer's lifetime to the world's RenderSystem: attaching registers it when a world is
 * current, and destruction unregisters it if system_ is set.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace kestrix::engine {

Renderer::~Renderer() {
    if (system_ != nullptr) system_->Unregister(this);
}

void Renderer::OnAttached() {
    if (World* w = World::Current()) w->Service<RenderSystem>().Register(this);
}

SortKey Renderer::MakeSortKey() const { return {sortingLayer_, sortingOrder_, transform()->position().z}; }

}  // namespace kestrix::engine
