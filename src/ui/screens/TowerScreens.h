#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "modes/TowerManager.h"
#include "ui/menus/BaseUIMenu.h"
#include "ui/screens/RebornResultMenu.h"
#include "ui/menus/DialogManager.h"

namespace kestrix::engine {
class Button;
class GameObject;
class Text;
}  // namespace kestrix::engine

namespace kestrix {

class DeferredImage;

/// One row of the stage list: the stage's number, its first enemy, a cleared mark, and FIGHT for
/// the current stage or INFO for a later one.
class TowerStageUI : public engine::Component {
public:
    engine::Ref<engine::Button> FightButton;
    engine::Ref<engine::Text> StageText;
    engine::Ref<engine::GameObject> ClearedImage, EnemyImage;
    int32_t mStageIndex = -1;

    void Awake() override;
    void UpdateUI(int stageIndex);
    void OnFightButton();

private:
    engine::Color restFill_;
    bool haveRest_ = false;
};

/// The stage list: twenty rows around the current stage, the current one in view and selected.
class TowerModeMainMenu : public BaseUIMenu {
public:
    static constexpr int sMaxStageUI = 20;
    engine::Ref<engine::GameObject> TowerStagePrefab, TowerStageContent;
    engine::Ref<engine::Button> BackButton;
    std::vector<engine::Ref<TowerStageUI>> mStageUIs;

    void Preload() override;
    void Init(const std::any& initParams) override;
    void UpdateUI() override;
    /// Brings the current stage's row to the middle of the window once the list is laid out.
    void LateUpdate() override;
    void OnBackButton();
    /// The row showing `stage`; null when no row does.
    [[nodiscard]] TowerStageUI* RowOf(int stage) const;

private:
    int centreFrames_ = 0;
};

/// What both stage dialogs show for a stage: title, requirement, reward, up to five enemies.
class TowerStageDialogBase : public BaseDialog {
public:
    TowerConfigData mConfig;
    int32_t mStage = 0;

    void Awake() override;
    void ShowStage(int stage, bool current);
};

class TowerStageInfoDialog : public TowerStageDialogBase {
public:
    void Setup(const DialogParams* dialogParams) override;
};

/// The current stage, with its FIGHT: fighter selection when enough fighters are collected, else
/// the way to the collection.
class TowerCurrentStageInfoDialog : public TowerStageDialogBase {
public:
    void Awake() override;
    void Setup(const DialogParams* dialogParams) override;
    void OnFight();
};

/// The tower's result screen: after a win the stage's reward to claim (once), after a defeat the
/// way back to the stage list or a rebirth.
class TowerRewardMenu : public RebornResultMenu {
public:
    engine::Ref<engine::Text> TitleText, RewardAmountText;
    engine::Ref<DeferredImage> RewardIcon;
    engine::Ref<engine::Button> MainMenuButton, RebornAdsButton, RebornDiamondButton, ClaimButton;
    int32_t mRewardAmount = 0;
    std::string mDiamondSprite = "UI/Icons/diamond";

    void Preload() override;
    void Init(const std::any& initParams) override;
    void UpdateUI() override;
    void OnPopped() override;
    void OnEnable() override;
    void OnDisable() override;

    void OnClaim();
    void OnMainMenu();
    void RefreshVideoButton(bool available);
    [[nodiscard]] bool won() const { return won_; }
    [[nodiscard]] bool videoButtonGreyed() const { return videoGreyed_; }

private:
    [[nodiscard]] bool RebornOffered() const override { return !won_; }
    bool won_ = false;
    bool open_ = false;
    bool claimed_ = false;
    bool videoGreyed_ = false;
    bool listening_ = false;
    uint32_t adsToken_ = 0;
};

void RegisterTowerScreens();

}  // namespace kestrix
