#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/UIImage.h"

namespace kestrix {

/// Grid and list nodes are the engine's layout groups (GridLayoutGroup, VerticalLayoutGroup);
/// code that asks a node for its group takes this base.
using LayoutGroup = engine::LayoutGroup;

/// Where a menu shows a fighter: the node carries a UISkeleton that the screen dresses
/// (ApplyFighterLookToUISkeleton). Shown before any screen did, it draws the set named here
/// in its setup pose.
class LayoutSkeletonSlot : public engine::Component {
public:
    std::string skeleton;
    void Start() override;
};

/// What Back does on a menu when it is more than pressing its "BackButton" (BaseUIMenu::OnBack runs it).
class MenuBackAction : public engine::Component {
public:
    std::function<void()> run;
};

/// Marks the node a menu or dialog selects first when it opens (a layout's "default": true).
class LayoutDefaultNode : public engine::Component {};

/// Gives a built menu or dialog its DefaultSelection: the node marked "default", else its first
/// button with the focus look, else the reachable element nearest its upper-left corner.
void AddDefaultSelection(engine::GameObject* root);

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
