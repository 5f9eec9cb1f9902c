#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "modes/GameConfig.h"
#include "ui/menus/BaseUIMenu.h"
#include "ui/menus/LayoutParts.h"

namespace kestrix::engine {
class Button;
class GameObject;
class RectTransform;
class ScrollView;
class UISkeleton;
}  // namespace kestrix::engine

namespace kestrix {

class SelectCharacterElement;

/// Fighter selection, opened with [mode]: the player's fighter (and in versus and training the
/// opponent), a trial of a locked fighter after a video, then the fight by the mode's rules.
class SelectFighterMenu : public BaseUIMenu {
public:
    engine::Ref<engine::UISkeleton> PlayerImage;
    engine::Ref<engine::UISkeleton> NPCImage;
    engine::Ref<engine::Button> ChooseButton;
    engine::Ref<engine::Button> TrialButton;
    engine::Ref<engine::Button> FightButton;
    engine::Ref<engine::Button> BackButton;
    engine::Ref<engine::RectTransform> CharacterContent;
    std::vector<engine::Ref<SelectCharacterElement>> mCharacterUIList;
    engine::Ref<SelectCharacterElement> mCurrentFighterUI;
    GameMode mCurrentMode = GameMode::ARCADE;
    bool mCanTrial = false;
    bool mIsPlayerSelect = true;

    [[nodiscard]] bool NeedChooseEnemy() const {
        return mCurrentMode == GameMode::VERSUS || mCurrentMode == GameMode::TRANING;
    }

    void Preload() override;
    void Init(const std::any& initParams) override;
    void UpdateUI() override;

    void OnSelectFighterUI(SelectCharacterElement* element);
    void OnChoose();
    void OnChoosePlayer();
    void OnTrial();
    void GoBack();
    void OnFight();

    /// The grid element of fighter `id` (the random element for the fighter count); null when none.
    [[nodiscard]] SelectCharacterElement* ElementOf(int id) const;

private:
    void Choose(SelectCharacterElement* element);
    void ShowPreview(bool player, int id);
    engine::Ref<LayoutGroup> grid_;
    engine::Ref<engine::ScrollView> scroll_;
};

}  // namespace kestrix
