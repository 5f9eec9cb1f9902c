#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kestrix::engine {
class Button;
class UIImage;
class CanvasGroup;
class GameObject;
class RectTransform;
class Text;
}  // namespace kestrix::engine

namespace kestrix {

class BaseCharacter;
class DeferredImage;

/// The battle HUD's look, drawn from what InGameGUI and the two Hubs keep:
/// both gauge panels where HudLayout puts them (framed avatar, name, HP bar
/// over its trailing damage bar, the ki line under it with a notch where the
/// ultimate comes in reach, the ki percentage), the combo counters at their animated scale and
/// fade, the centre banners at the scale their sequences give them, the pause
/// button and the clash's push button. It decides nothing: it only reads the
/// HUD's data and the fighters' names and ki colours.
class HudView : public engine::Component {
public:
    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

    /// The pause button and the push button (tests press them).
    [[nodiscard]] engine::Button* pauseButton() const;
    [[nodiscard]] engine::Button* pushButton() const;
    /// Which banner is up: 0 none, then READY, FIGHT, KO, YOU WIN, YOU LOSE.
    [[nodiscard]] int shownBanner() const { return shownBanner_; }
    [[nodiscard]] engine::Text* bannerText() const;
    [[nodiscard]] engine::Text* comboText(bool left) const;
    /// How full the ki line under a panel's HP bar is drawn.
    [[nodiscard]] float kiLineFill(bool left) const;

private:
    struct Gauge {
        engine::Ref<DeferredImage> avatar;
        engine::Ref<engine::UIImage> delay;
        engine::Ref<engine::UIImage> hp;
        engine::Ref<engine::UIImage> shine;
        engine::Ref<engine::UIImage> kiLine;
        engine::Ref<engine::UIImage> ultimateMark;
        float kiBarX = 0.0f;
        float kiBarWidth = 0.0f;
        engine::Ref<engine::Text> name;
        engine::Ref<engine::Text> kiLabel;
        engine::Ref<engine::Text> ki;
        engine::Ref<engine::GameObject> comboPanel;
        engine::Ref<engine::CanvasGroup> comboGroup;
        engine::Ref<engine::Text> comboText;
        engine::Ref<engine::Text> hits;
        std::string shownKi;
        int shownCombo = -1;
        int shownHitsCount = -1;
        engine::Ref<BaseCharacter> shownFighter;
    };
    void BuildGauge(Gauge& g, engine::GameObject* canvas, bool left);
    void BuildCombo(Gauge& g, engine::GameObject* canvas, bool left);
    void BuildBanner(engine::GameObject* canvas);
    void BuildButtons(engine::GameObject* canvas);
    void UpdateGauge(Gauge& g, bool left);
    void UpdateBanner();
    void UpdateButtons();
    void UpdateNavigation();

    Gauge p1_, p2_;
    engine::Ref<engine::GameObject> bannerRoot_;
    engine::Ref<engine::UIImage> bannerBand_;
    engine::Ref<DeferredImage> bannerGlow_;
    engine::Ref<engine::Text> bannerHalo_;
    engine::Ref<engine::Text> bannerText_;
    int shownBanner_ = 0;
    engine::Ref<engine::Button> pauseButton_;
    engine::Ref<engine::Button> pushButton_;
    engine::Ref<engine::GameObject> pushPulse_;
    bool menuNavigation_ = true;
};

}  // namespace kestrix
