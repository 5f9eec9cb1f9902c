#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Singleton.h"
#include "ui/TutorialCanvas.h"

namespace kestrix::engine {
class GameObject;
}

namespace kestrix {

class BaseCharacter;
struct BattleEvent;

/// The first-battle tutorial: seven guided steps before the fight (move, attack, block, charge,
/// ki, the ultimate, the counter and the teleport), each highlighting its controls on the
/// battle's TutorialCanvas and waiting until the player has done it; then the end message, and
/// the fight starts. It hears the fight through the battle's events (the game flow forwards
/// them) and commands it only through the battle's BattleTutorialControl.
class TutorialManager : public engine::SingletonMono<TutorialManager> {
public:
    enum class eTutorialStep : int32_t {
        None = -1,
        Move = 0,
        Fight = 1,
        Block = 2,
        Charge = 3,
        KI = 4,
        SuperKI = 5,
        CounterBlock = 6,
        NUM = 7,
    };
    using eTutorialInputType = kestrix::eTutorialInputType;

    struct TutorialConfig {
        std::string Message;              ///< rich text
        engine::Vector2 MessagePosition;  ///< fractions of the canvas size
        std::vector<eTutorialInputType> InputType;
    };
    /// One entry per step, in step order.
    static const std::array<TutorialConfig, 7> mConfig;

    static constexpr const char* kDoneMessage = "Good job!! Go to next step!";
    static constexpr const char* kBlockSuccessMessage = "Block success! Very good!";
    static constexpr const char* kTeleportMessage =
        "When enemy get hard hit you can ues Teleport Skill by <color=#ff0000ff><size=30>Quickly "
        "Press</size></color> Teleport Button";
    static constexpr const char* kEndMessage =
        "You can see other control's instruction on Pause->Control or Setting->Control!";

    bool OnTutorial = false;
    eTutorialStep TutorialStep = eTutorialStep::None;
    engine::Ref<TutorialCanvas> mTutorialCanvas;
    engine::Ref<engine::GameObject> mTouchControlPanel;
    engine::Coroutine mCurrentTutorialCoroutine;
    engine::Ref<BaseCharacter> mPlayer;
    engine::Ref<BaseCharacter> mNPC;
    float mMoveTime = 0.0f;
    float mBlockTime = 0.0f;
    float mChargeTime = 0.0f;
    int32_t mNumATK = 0;
    int32_t mNumKI = 0;
    bool mBlockSuccess = false;
    bool mPlaySuperKI = false;
    bool mIsCounterSuccess = false;
    bool mTeleportSuccess = false;

    void Update() override;
    void OnDestroy() override;

    // The fighters' reports; each counts only while the tutorial runs.
    void SetBlockSuccess();
    void SetPlaySuperKI();
    void SetCounterSuccess();
    void SetTeleportSuccess();

    /// The fighters' reports, from the battle's events; the opening's tutorial step starts it.
    void OnBattleEvent(const BattleEvent& e);

    /// Finds the battle's tutorial canvas and touch-controls panel and keeps the fighters.
    void SetupTutorial(BaseCharacter* player, BaseCharacter* npc);
    /// Starts the steps; does nothing when the battle has no tutorial canvas.
    void StartTutorialMove();
    void SkipTutorial();
    /// Stops the steps, empties both fighters' states and shows the end message; its OK starts the fight.
    void EndTutorial();

    /// The teleport lesson has frozen the game and waits for the press (tests, screenshots).
    [[nodiscard]] bool waitingForTeleport() const { return waitingForTeleport_; }
    /// The end message is up (between EndTutorial and its OK).
    [[nodiscard]] bool ended() const { return ended_; }
    /// Where step `step` highlights the touch control `name` (canvas units: centre, size); false when missing.
    bool ControlArea(const char* name, engine::Vector2& centre, engine::Vector2& size) const;
    /// The common central highlight: 0.6 of the canvas, centred, moved by (-57, -20).
    [[nodiscard]] TutorialCanvas::Area CentralArea() const;

private:
    engine::Routine CRTutorial();
    engine::Routine CRTeleportLesson();
    void BeginStep(eTutorialStep step);
    void ShowStep(eTutorialStep step);
    void HighlightControl(int mask, const char* target, const char* handOn, eTutorialInputType input);
    void HighlightCentre(int mask);
    void SendStepDone(int step);
    void HoldPauseButton(bool off);
    void OnEndConfirmed();
    [[nodiscard]] bool InputLive();
    int64_t frozenFrame_ = -2;
    bool waitingForTeleport_ = false;
    bool ended_ = false;
    bool pauseHeld_ = false;
};

}  // namespace kestrix
