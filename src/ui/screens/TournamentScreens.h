#pragma once

#include <any>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "ui/menus/BaseUIMenu.h"
#include "ui/screens/RebornResultMenu.h"

namespace kestrix::engine {
class Button;
class GameObject;
class Text;
}  // namespace kestrix::engine

namespace kestrix {

class DeferredImage;

/// One slot of the bracket: the fighter's avatar (the question mark for an empty slot or a name
/// off the roster), the player's own slot framed in gold, a beaten fighter greyed and crossed.
class TournamentFighterUI : public engine::Component {
public:
    engine::Ref<DeferredImage> FighterIcon;
    engine::Ref<engine::GameObject> LoseImage;

    void Awake() override;
    void SetFighter(const std::string& fighterName);
    void SetEmpty();
    void SetLose();

    /// What the slot shows (tests): the fighter's name ("" when empty), beaten or not.
    [[nodiscard]] const std::string& fighterName() const { return name_; }
    [[nodiscard]] bool lost() const { return lost_; }
    [[nodiscard]] bool isPlayer() const { return player_; }

private:
    void Show(const std::string& path, bool player);
    engine::Ref<engine::GameObject> playerBackground_;
    std::string name_;
    bool lost_ = false;
    bool player_ = false;
};

/// The bracket menu: the five rounds of slots, the champion's reward, and the button that fights
/// the player's next match, claims the champion's reward or, once the player is out, quits.
class TournamentMainMenu : public BaseUIMenu {
public:
    static constexpr const char* kIdentifier = "TournamentMainMenu";

    engine::Ref<engine::GameObject> FighterReward, DiamondRewardText, CoinRewardText;
    engine::Ref<engine::Button> BackButton, FightButton;
    std::array<std::vector<engine::Ref<TournamentFighterUI>>, 5> FighterRound;

    enum class Action { Fight, Claim, Quit };

    void Preload() override;
    void Init(const std::any& initParams) override;
    void UpdateUI() override;

    void OnFightButton();
    void OnBackButton();
    [[nodiscard]] Action action() const { return action_; }
    /// The slot of round `round` that shows fighter `i` of that round's list.
    [[nodiscard]] TournamentFighterUI* SlotOf(int round, int i) const;

private:
    void ShowReward();
    void ShowBracket();
    void BackToModeMenu();
    Action action_ = Action::Fight;
    bool leaving_ = false;
    bool claimed_ = false;
};

/// The result screen after a lost tournament match: the round reached, a rebirth for diamonds or a
/// video (once per battle), or back to the bracket with the loss recorded.
class TournamentRewardMenu : public RebornResultMenu {
public:
    engine::Ref<engine::Text> RoundText, TitleText;
    engine::Ref<engine::Button> MainMenuButton, RebornAdsButton, RebornDiamondButton;

    void Preload() override;
    void Init(const std::any& initParams) override;
    void UpdateUI() override;
    void OnEnable() override;
    void OnDisable() override;

    void OnMainMenu();
    void RefreshVideoButton(bool available);
    [[nodiscard]] bool videoButtonGreyed() const { return videoGreyed_; }

private:
    [[nodiscard]] const char* LossInterstitial() const override { return "Lose_Tour"; }
    bool videoGreyed_ = false;
    bool listening_ = false;
    uint32_t adsToken_ = 0;
};

void RegisterTournamentScreens();

}  // namespace kestrix
