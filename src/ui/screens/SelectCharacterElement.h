#pragma once

#include <functional>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "ui/menus/BaseUIMenu.h"

namespace kestrix::engine {
class Button;
class GameObject;
class UIImage;
}  // namespace kestrix::engine

namespace kestrix {

class DeferredImage;
struct ConfigFighterRecord;

/// One avatar button of the selection grid (the random element included).
class SelectCharacterElement : public BaseUIComp {
public:
    /// Frame colours: chosen, normal, locked but trial-able.
    static constexpr engine::Color SPR_ACTIVE{1.0f, 0.784f, 0.239f, 1.0f};
    static constexpr engine::Color SPR_NORMAL{0.29f, 0.275f, 0.345f, 1.0f};
    static constexpr engine::Color SPR_TRIAL{0.36f, 0.78f, 1.0f, 1.0f};

    engine::Ref<DeferredImage> CharacterImage;
    int32_t mFighterIndex = -1;
    std::function<void(SelectCharacterElement*)> mSelectCallback;
    bool mIsChoosed = false;
    bool mCanTrial = false;
    bool mIsPlayerSelect = true;

    /// `record` null: the random element.
    void Init(const ConfigFighterRecord* record, std::function<void(SelectCharacterElement*)> callback);
    void SetCanTrail(bool canTrial);
    void SetChoosed(bool choosed);
    void SetInteractable(bool on);
    [[nodiscard]] bool interactable() const;
    void UpdateUI();

    [[nodiscard]] int32_t FighterIndex() const { return mFighterIndex; }
    [[nodiscard]] bool CanTrial() const { return mCanTrial; }
    [[nodiscard]] bool IsRandom() const;
    [[nodiscard]] bool CanChoose() const;
    /// Whether it is drawn grey (not interactable, or locked and not offered as a trial).
    [[nodiscard]] bool greyed() const { return greyed_; }
    [[nodiscard]] engine::Button* button() const { return button_.Get(); }

    void LateUpdate() override;

private:
    [[nodiscard]] bool Locked() const;
    engine::Ref<engine::Button> button_;
    engine::Ref<engine::UIImage> frame_;
    engine::Ref<engine::GameObject> focusRing_;
    engine::Ref<engine::GameObject> lockIcon_;
    engine::Ref<engine::GameObject> trialIcon_;
    bool greyed_ = false;
    bool focused_ = false;
};

}  // namespace kestrix
