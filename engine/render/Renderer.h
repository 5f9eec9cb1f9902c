#pragma once

#include "engine/core/Component.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderTypes.h"

namespace kestrix::engine {

class RenderSystem;

/// Base of every component that draws in the world (sprites, meshes,
/// skeletons). It registers with the world's RenderSystem when attached, so
/// drawing never searches the scene; Submit is called once per rendered
/// frame while the component is active and enabled. A subclass that
/// overrides OnAttached must call Renderer::OnAttached.
class Renderer : public Component {
public:
    ~Renderer() override;

    /// Adds this frame's geometry to `list` (world units).
    virtual void Submit(DrawList& list) = 0;

    [[nodiscard]] SortingLayer sortingLayer() const { return sortingLayer_; }
    void SetSortingLayer(SortingLayer layer) { sortingLayer_ = layer; }
    [[nodiscard]] int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    /// Sort key from the layer, order and the object's world z.
    [[nodiscard]] SortKey MakeSortKey() const;

protected:
    void OnAttached() override;

private:
    friend class RenderSystem;
    RenderSystem* system_ = nullptr;
    size_t registryIndex_ = 0;
    SortingLayer sortingLayer_ = SortingLayer::Default;
    int sortingOrder_ = 0;
};

}  // namespace kestrix::engine
