#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kestrix::engine {
class Text;
class UIImage;
class GameObject;
}  // namespace kestrix::engine

namespace kestrix {

/// A plain look for the battle HUD: both gauges, ki, combo counters and the
/// centre banners, drawn from what InGameGUI and the two Hubs keep. The HUD's
/// authored look replaces it later; it decides nothing.
class HudView : public engine::Component {
public:
    void Awake() override;
    void LateUpdate() override;

private:
    struct Gauge {
        engine::Ref<engine::UIImage> delay;
        engine::Ref<engine::UIImage> hp;
        engine::Ref<engine::Text> ki;
        engine::Ref<engine::Text> combo;
        std::string shownKi;
        int shownCombo = -1;
    };
    void BuildGauge(Gauge& g, engine::GameObject* canvas, bool left);
    void UpdateGauge(Gauge& g, bool left);
    Gauge p1_, p2_;
    engine::Ref<engine::Text> banner_;
    const char* shownBanner_ = nullptr;
};

}  // namespace kestrix
