#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Math.h"
#include "engine/input/InputTypes.h"
#include "engine/platform/Random.h"
#include "ai/AIBrain.h"
#include "data/ConfigRecords.h"
#include "modes/GameConfig.h"

namespace kestrix {

class BaseCharacter;
class BasicState;
class PlayerControl;

/// The autoplayer's hand: the opponent's brain plays the player's side, but
/// only through the touch controls' bot device: each intent becomes presses
/// that reach the fighter the way a thumb would, through InputManager and the
/// player states.
///
/// It cannot be told about the opponent's moves, so it watches the opponent's
/// state changes and raises the brain's alerts from them. It decides once per
/// frame in LateUpdate; the controls are snapshot at the next frame's start,
/// so every press lands one frame later, as a real press would.
///
/// Its brain draws from its own stream seeded from the world's seed: switching
/// it on never shifts the opponent's rolls.
class AutoPlayer : public engine::Component, public AIBrain {
public:
    /// Picks one profile of `skill` (uniformly among the table's records of that
    /// difficulty); false (logged) when there is none.
    bool Init(GameDifficult skill, uint64_t seed);
    /// Uses this profile as it stands (tests).
    void SetProfile(const ConfigAIRecord& profile, uint64_t seed);

    [[nodiscard]] const ConfigAIRecord& profile() const { return aiParam; }
    [[nodiscard]] TaskIndex task() const { return currentTask; }
    /// Buttons pressed (taps or holds begun) since the start; tests read it.
    [[nodiscard]] int64_t pressCount() const { return presses_; }

    void LateUpdate() override;

protected:
    void OnDisable() override;

private:
    enum class Follow : uint8_t { None, Strong, Counter, Ultimate };
    enum class Pending : uint8_t { None, Combo, Strong, Counter, Teleport };

    /// A state as the hand tells states apart: its id and, for the combo, its step.
    struct StateKey {
        StateID id = StateID::NullStateID;
        int combo = 0;
        friend bool operator==(const StateKey&, const StateKey&) = default;
    };
    static StateKey KeyOf(const BaseCharacter* fighter);

    BaseCharacter* Player() const;
    BaseCharacter* Opponent() const;
    void Observe(BaseCharacter* op);
    float AheadDistance(BaseCharacter* self, BaseCharacter* op);
    /// What the brain sees from the player's side, the gap being `d`.
    AISight Sight(BaseCharacter* self, BaseCharacter* op, float d) const;
    void Think(BaseCharacter* self, BaseCharacter* op);
    void IdleThinking(BaseCharacter* self, BaseCharacter* op, float d);
    void MoveThinking(BaseCharacter* self, BaseCharacter* op, float d);
    void ChargeThinking(BaseCharacter* self, BaseCharacter* op, float d);
    void ComboThinking(BaseCharacter* self, BaseCharacter* op);
    void DashThinking(BaseCharacter* self, BaseCharacter* op);
    void FollowUp(BaseCharacter* self, BaseCharacter* op, StateID left, float d);
    void WantTeleport() { teleportWindow_ = 1.0f; }
    /// The alert answers of move and charge thinking as presses; true when it acted.
    bool PressAlertAnswer(const AIIntent& intent);
    /// Meets the opponent's winding-up ultimate with its own when the gauge allows; true when it acted.
    bool AnswerUltimate(PlayerControl* self, BaseCharacter* op, StateID state);
    void Approach(BaseCharacter* self, BaseCharacter* op);

    // Control actions.
    void Tap(engine::InputButton b);
    void Hold(engine::InputButton b);
    void Release(engine::InputButton b);
    void Steer(float x, float y);
    void StopSteer() { Steer(0, 0); }
    void ChargeThen(Follow follow);
    void BlockFor(float seconds);
    void Delay(Pending action, float delay);
    void RunPending(BaseCharacter* self);
    void ClearControls();

    bool hasProfile_ = false;

    // What the opponent did since the last decision.
    StateKey lastOpState_{};
    bool lastOpDashable_ = false;
    bool answerUltimate_ = false;  ///< the opponent's ultimate is winding up and has not been answered
    engine::Vector3 lastSelfPos_{}, lastOpPos_{};
    bool hasLastPos_ = false;

    // Control state.
    uint32_t held_ = 0;
    float axisX_ = 0, axisY_ = 0;
    Follow follow_ = Follow::None;
    Pending pending_ = Pending::None;
    float pendingDelay_ = -1.0f;  ///< left of the countdown; negative when none is counting
    float pendingTick_ = 0.0f;
    float blockLeft_ = -1.0f;
    float tabWait_ = -1.0f;
    float teleportWindow_ = -1.0f;  ///< a teleport decided in a state that cannot take it waits this long
    int chargeStartLevel_ = 0;
    StateKey lastState_{};
    int thoughtCombo_ = -1;  ///< the combo step of this entry already thought about, or -1
    int64_t presses_ = 0;
};

/// Puts an autoplayer of `skill` on the player's side of the current battle
/// (its own object, kept across scene loads); null when no profile exists.
AutoPlayer* AttachAutoPlayer(GameDifficult skill, uint64_t seed);

}  // namespace kestrix
