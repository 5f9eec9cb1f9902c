#pragma once

#include <cstdint>

#include "engine/platform/Random.h"
#include "data/ConfigRecords.h"
#include "fighters/FighterEnums.h"

namespace kestrix {

enum class TaskIndex : int32_t {
    None = 0,
    WantToAtk = 1,
    WantToStrongAtk = 2,
    WantToCounter = 3,
    WantToUltimateMove = 4,
    WantToTransform = 5,
    WantToChargeEnergy = 6,
    WantToNormalMove = 7,
};

/// The rate test: r = (uniform integer in [0, 10000)) mod 100, passes when r < rate.
[[nodiscard]] bool WillActive(engine::Random& random, int rate);

/// What the brain sees of its fighter and the fight at one decision point.
/// Each hand fills it from its own side (the autoplayer judges the gap a frame ahead).
struct AISight {
    float distance = 0.0f;
    float ki = 0.0f;
    bool fullKi = false;  ///< the hand's notion of a full gauge
    bool maxPowerLevel = false;
    bool opponentMaxPowerLevel = false;
    bool opponentDead = false;
    bool canTeleport = false;
    bool canUltimate = false;
    bool canNormalMove = false;
    bool tutorialMatch = false;
    bool tutorialMode = false;  ///< the guided part of the tutorial: the brain holds still
    bool training = false;
};

/// What the brain wants done. The hand turns it into state changes (the opponent)
/// or presses on the bot device (the autoplayer).
struct AIIntent {
    enum class Act : uint8_t {
        None,      ///< nothing to do (the task may have changed)
        Approach,  ///< fly towards the opponent
        Enter,     ///< enter `state` (combo step `combo`) now
        Delay,     ///< enter `state` (combo step `combo`) after `seconds`
        Block,     ///< block for at least `seconds`
        Teleport,  ///< teleport attack now
        Retask,    ///< the task was just set: go idle, where it is carried out
        EndTask,   ///< the task is over: go idle
        Chain,     ///< chain the running move again (teleport, ki blast)
        Win,       ///< the opponent is down
    };
    Act act = Act::None;
    StateID state = StateID::NullStateID;
    int combo = 0;
    float seconds = 0.0f;

    friend bool operator==(const AIIntent&, const AIIntent&) = default;
};

/// The opponent's decision tables, shared by both hands: a profile and what the
/// brain sees go in, an intent comes out. It keeps the task and the alerts the
/// other side's moves raised; it never touches a fighter.
///
/// Every rate test draws from one stream in a fixed order, so a fight stays a
/// function of the seed and the input. Without an own stream it draws from the
/// world's seeded random source.
class AIBrain {
public:
    ConfigAIRecord aiParam;
    TaskIndex currentTask = TaskIndex::None;
    bool alertNormalMove = false;
    bool alertUltimateMove = false;
    bool alertAtkCombo = false;
    bool alertAtkStrong = false;
    bool alertCounter = false;

    /// Draws from `seed`'s own stream from now on instead of the world's.
    void UseOwnStream(uint64_t seed);
    [[nodiscard]] engine::Random& Rng();
    [[nodiscard]] bool WillActive(int rate) { return kestrix::WillActive(Rng(), rate); }

    /// The other side entered `stateID`: raise the matching alert.
    void Alert(StateID stateID);
    void AlertUltimateMove() { alertUltimateMove = true; }
    void ResetAlertData();

    /// Combo, strong attack or counter by the profile's split (always the combo in the tutorial match).
    [[nodiscard]] TaskIndex ChooseMeleeTask(bool tutorialMatch);
    /// Idle without a task: maybe pick one (it may stay None).
    void GetNewTask(const AISight& s);

    // Decision points.
    [[nodiscard]] AIIntent IdleThinking(const AISight& s);
    /// The move state, every frame.
    [[nodiscard]] AIIntent MoveThinking(const AISight& s);
    /// The charge state once its hand has found it still charging.
    [[nodiscard]] AIIntent ChargeThinking(const AISight& s);
    /// Struck while blocking (the block state keeps running; Retask leaves it).
    [[nodiscard]] AIIntent BlockThinking(const AISight& s);
    /// A combo step past its change time.
    [[nodiscard]] AIIntent ComboThinking(const AISight& s, int comboIndex, bool isHitOp, bool isHitGuard);
    /// A strong attack that struck, at its end.
    [[nodiscard]] AIIntent StrongAtkFollowUp(const AISight& s);
    /// A counter that answered, at its end.
    [[nodiscard]] AIIntent CounterFollowUp(const AISight& s);
    /// A teleport past its chain time.
    [[nodiscard]] AIIntent DashFollowUp(const AISight& s);
    /// A ki blast past its end.
    [[nodiscard]] AIIntent NormalMoveFollowUp(const AISight& s);

private:
    /// The task is `task` (strong attack becomes attack in the tutorial match).
    AIIntent Retask(TaskIndex task, bool tutorialMatch);
    AIIntent EndTask();
    AIIntent ReactRangedAlerts(const AISight& s);
    AIIntent ReactCloseAlerts(const AISight& s);

    engine::Random own_{1};
    bool ownStream_ = false;
};

}  // namespace kestrix
