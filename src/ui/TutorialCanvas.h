#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace kestrix::engine {
class Button;
class GameObject;
class RectTransform;
class Text;
class UIImage;
}  // namespace kestrix::engine

namespace kestrix {

/// The gesture a tutorial hand shows.
enum class eTutorialInputType : int32_t { None = -1, Touch = 0, Drag = 1, Hold = 2, NUM = 3 };

/// A pointing hand whose fingertip sits at its position; "StateIndex" is the gesture it plays
/// (a tap, a drag to and fro, a press held down), on real time so it moves while the game is frozen.
class TutorialHand : public engine::Component {
public:
    int32_t StateIndex = 0;
    void Awake() override;
    void LateUpdate() override;

private:
    engine::Ref<engine::GameObject> body_;
    engine::Ref<engine::UIImage> ripple_;
};

/// The tutorial's drawing over the battle: highlight frames on the controls to use, dark pieces
/// around them, pointing hands, the message box and the skip button. Canvas units throughout:
/// 1280x720, origin bottom-left, y up (what "world position" means for the interface).
class TutorialCanvas : public engine::Component {
public:
    static constexpr int kMasks = 3;
    static constexpr int kPieces = 7;

    std::array<engine::Ref<engine::RectTransform>, kMasks> Mask{};
    engine::Ref<engine::UIImage> FadeBG;
    std::array<engine::Ref<engine::RectTransform>, kPieces> IgnoreImage{};
    std::array<engine::Ref<engine::RectTransform>, kMasks> HandHolder{};
    engine::Ref<engine::RectTransform> MC;
    engine::Ref<engine::Text> TutorialText;
    engine::Ref<engine::Button> SkipButton;
    engine::Vector2 mCanvasSize{1280.0f, 720.0f};

    void Awake() override;
    void OnDestroy() override;

    void ShowTutorial();
    void SetMessage(bool isShow, const std::string& message, engine::Vector2 pos, bool zoomFX);
    void SetMask(int maskIndex, engine::Vector2 targetPos, engine::Vector2 targetSize, bool zoomFX,
                 engine::Vector2 handPos, eTutorialInputType inputType);
    void DoneTutorial(const std::string& content);
    void HideTutorial();
    void HideSkipButton();

    /// The canvas's world scale (1: the canvas is laid out in its own units).
    [[nodiscard]] static constexpr float WorldScale() { return 1.0f; }
    /// A rectangle in canvas units (centre and size).
    struct Area {
        engine::Vector2 centre;
        engine::Vector2 size;
    };
    /// Where a piece or mask is now, its centre relative to the canvas centre (tests, screenshots).
    [[nodiscard]] Area PieceArea(int index) const;
    [[nodiscard]] bool PieceShown(int index) const;
    [[nodiscard]] bool MaskShown(int index) const;
    [[nodiscard]] bool HandShown(int index) const;
    [[nodiscard]] int32_t HandGesture(int index) const;
    [[nodiscard]] bool MessageShown() const;
    [[nodiscard]] std::string MessageText() const;
    [[nodiscard]] bool SkipShown() const;

    /// The fight's area, left undimmed while it is highlighted (tests, screenshots).
    [[nodiscard]] bool fightAreaClear() const { return hasHole_; }

private:
    void PlacePiece(int index, engine::Vector2 centre, engine::Vector2 size);
    /// Lays each piece's dimming out again: the piece less the fight's area.
    void RefreshDim();
    engine::Ref<engine::GameObject> root_;
    Area hole_{};
    bool hasHole_ = false;
};

}  // namespace kestrix
