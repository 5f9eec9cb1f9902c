#pragma once

#include <cstdint>

#include "engine/core/Object.h"
#include "ui/menus/DialogManager.h"

namespace kestrix::engine {
class GameObject;
class Text;
class UISkeleton;
}  // namespace kestrix::engine

namespace kestrix {

/// Unlocking one locked fighter from the selection grid: its portrait, its price and Buy by its price
/// kind (zeni, diamonds, or its own rewarded videos).
class BuyFighterDialog : public BaseDialog {
public:
    engine::Ref<engine::UISkeleton> FighterImage;
    engine::Ref<engine::GameObject> CoinImage;
    engine::Ref<engine::GameObject> DiamondImage;
    engine::Ref<engine::Text> PriceText;
    engine::Ref<engine::GameObject> AdsText;
    int32_t FighterIndex = 0;

    void Awake() override;
    void Setup(const DialogParams* dialogParams) override;

    void OnOK();
    void OnBuy();
};

}  // namespace kestrix
