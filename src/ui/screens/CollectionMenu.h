#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "ui/menus/BaseUIMenu.h"
#include "ui/menus/LayoutParts.h"

namespace kestrix::engine {
class RectTransform;
class Text;
}  // namespace kestrix::engine

namespace kestrix {

class FighterCollectionElement;

/// Every fighter with its unlock state and price, sorted by how it is unlocked.
class CollectionMenu : public BaseUIMenu {
public:
    engine::Ref<engine::Text> TitleText;
    engine::Ref<engine::Text> ZenieText;
    engine::Ref<engine::Text> DiamondText;
    engine::Ref<engine::RectTransform> FighterContent;
    std::vector<engine::Ref<FighterCollectionElement>> mFighterUIs;

    void Preload() override;
    void Init(const std::any& initParams) override;
    void UpdateUI() override;
    void GoBack();
};

}  // namespace kestrix
