#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/UIImage.h"

namespace kestrix {

/// Places the active children of a grid or list node in cells, row by row from the top left
/// (a list is one column). Screens that add or remove entries call Relayout.
/// Kept apart so the engine's own layout groups can take its place without touching screens.
class LayoutGroup : public engine::Component {
public:
    int columns = 1;
    engine::Vector2 cell{240.0f, 72.0f};
    engine::Vector2 spacing{16.0f, 16.0f};
    engine::Vector2 padding{0.0f, 0.0f};

    void Relayout();
    /// The size the children take (with padding), for a scroll view's content.
    [[nodiscard]] engine::Vector2 ContentSize() const;
};

/// Where a menu shows a fighter: the skeleton set named here is drawn in this rectangle by
/// the screen that owns it. The node is only a placeholder until skeletons draw in the interface.
class LayoutSkeletonSlot : public engine::Component {
public:
    std::string skeleton;
};

/// An image whose picture is made the first time it is drawn (gradients, glows, content
/// pictures), so runs that never draw make no textures.
class LayoutPicture : public engine::UIImage {
public:
    enum class Kind : uint8_t { Gradient, Glow, File };
    Kind kind = Kind::File;
    std::string path;  ///< File: resource path
    engine::Color from = engine::Color::White();
    engine::Color to = engine::Color::White();
    bool vertical = true;

    void Draw(engine::UIDrawContext& ctx) override;

private:
    bool made_ = false;
};

}  // namespace kestrix
