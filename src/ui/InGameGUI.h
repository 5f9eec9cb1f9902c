#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Singleton.h"
#include "ui/MenuId.h"

namespace kestrix {

class Hub;
struct BattleEvent;
enum class MenuSoundIndex : int32_t;

/// The battle HUD: gauges, combo counters, banners, pause and push buttons. It
/// decides nothing about the fight and is never called by it: it listens to the
/// battle's events. Keeps the data and runs the banner sequences; HudView draws
/// them. The result menu the battle's end sequence named is kept in `openedMenu`
/// until the menus exist.
class InGameGUI : public engine::SingletonMono<InGameGUI> {
public:
    static constexpr float sHitComboTime = 1.5f;

    engine::Ref<Hub> p1Hub;
    engine::Ref<Hub> p2Hub;
    engine::Ref<engine::GameObject> readyImg, fightImg, koImg, winImg, loseImg;
    engine::Ref<engine::GameObject> menuBtn;
    engine::Ref<engine::GameObject> pushBtn;
    int32_t mHitCounterP1 = 0;  ///< hits the player lands on the opponent
    int32_t mHitCounterP2 = 0;  ///< hits the opponent lands on the player
    bool comboPanelP1Shown = false;
    bool comboPanelP2Shown = false;
    float comboScaleP1 = 1.0f;  ///< target scale of ComboTextP1
    float comboScaleP2 = 1.0f;
    /// ComboTextP1/P2 as animated now: scale from 0.8 of the target with an
    /// overshoot, alpha in over 0.1 s and out 0.1 s after the hold.
    float comboTextScaleP1 = 1.0f, comboTextScaleP2 = 1.0f;
    float comboTextAlphaP1 = 0.0f, comboTextAlphaP2 = 0.0f;
    /// Scale the ready and KO banners have before they are animated (the KO
    /// banner shows a second at it before it punches in).
    static constexpr float kReadyAuthoredScale = 0.0f;
    static constexpr float kKoAuthoredScale = 0.55f;
    /// The player asked to leave the battle: the pause menu's exit, or the end screen dismissed.
    bool leaveRequested = false;

    /// The result menu the end sequence asked for (RewardMenu, TowerRewardMenu,
    /// TournamentRewardMenu), or None while none.
    MenuId openedMenu = MenuId::None;
    bool openedMenuParamWin = false;
    /// True once the end sequence asked to leave the battle (tutorial, won tournament round).
    bool requestedSceneChange = false;
    /// Counts of banner sequences started (tests and the battle run's log).
    int readyCount = 0, fightCount = 0, winFxCount = 0, loseFxCount = 0;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    /// What the HUD does with each battle event.
    void OnBattleEvent(const BattleEvent& e);

    /// Banner sequences.
    void ReadyFX();
    void FightFX();
    void WinFX();
    void LoseFX();
    void HideAll();
    /// The player took a hit: the opponent's counter goes on.
    void OnP1GetHit();
    /// The opponent took a hit: the player's counter goes on.
    void OnP2GetHit();
    /// The pause button: opens the pause menu.
    void OnPause();

private:
    struct ComboCounter {
        int32_t* count;
        bool* shown;
        float* scale;
        float* textScale;
        float* textAlpha;
        float hitTime = -1.0f;    // game time of the last hit
        float alphaAtHit = 0.0f;  // where the fade-in started
        float hideAt = -1.0f;     // game time the panel hides
    };
    void Advance(ComboCounter& c);
    static void Animate(ComboCounter& c, float now);
    static void PlayBannerSound(MenuSoundIndex sound);
    engine::Routine BannerRoutine(bool ready);
    engine::Routine EndBannerRoutine(bool win);
    int eventToken_ = 0;
    ComboCounter p1Combo_{&mHitCounterP1, &comboPanelP1Shown, &comboScaleP1, &comboTextScaleP1, &comboTextAlphaP1};
    ComboCounter p2Combo_{&mHitCounterP2, &comboPanelP2Shown, &comboScaleP2, &comboTextScaleP2, &comboTextAlphaP2};
};

}  // namespace kestrix
