#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "battle/BattleRules.h"
#include "battle/BattleRun.h"

namespace kestrix::app {

/// The controls as the game read them in one frame: both axes, the buttons held,
/// and those pressed this frame (a tap can be pressed without being held).
struct ReplayInput {
    int frame = 0;
    float horizontal = 0.0f;
    float vertical = 0.0f;
    uint32_t held = 0;
    uint32_t pressed = 0;
    bool operator==(const ReplayInput& o) const {
        return horizontal == o.horizontal && vertical == o.vertical && held == o.held && pressed == o.pressed;
    }
};

/// A recorded fight: its choices, the battle rules they were resolved to, its
/// seed, the input of every frame where it changed, and the state hash it ended with.
struct Replay {
    uint64_t seed = 1;
    BattleSetup setup;
    /// The rules the battle was prepared with; none in files from before they were kept.
    std::optional<BattleRules> rules;
    int frames = 0;
    std::vector<ReplayInput> input;
    uint64_t finalHash = 0;
};

[[nodiscard]] bool SaveReplay(const std::filesystem::path& file, const Replay& replay, std::string& error);
/// Reads and checks a replay file; nothing (with the reason in `error`) when it is not a valid one.
[[nodiscard]] std::optional<Replay> LoadReplay(const std::filesystem::path& file, std::string& error);

/// Puts a replay's recorded rules in place of `prepared` (the rules the usual
/// preparation made), so the fight replays the same whatever the profile. False,
/// with the reason in `error`, when the recorded fighters, map or mode are not
/// those prepared. Without recorded rules `prepared` is left as it is.
[[nodiscard]] bool RestoreReplayRules(const Replay& replay, BattleRules& prepared, std::string& error);

/// Notes the controls after each frame.
class ReplayRecorder {
public:
    void Capture(int frame);
    [[nodiscard]] const std::vector<ReplayInput>& input() const { return input_; }

private:
    std::vector<ReplayInput> input_;
    ReplayInput last_;
};

/// Feeds recorded controls through the bot device before each frame, so they
/// take the same path as a person's input.
class ReplayPlayer {
public:
    explicit ReplayPlayer(const std::vector<ReplayInput>& input) : input_(input) {}
    void Feed(int frame);

private:
    const std::vector<ReplayInput>& input_;
    size_t next_ = 0;
    ReplayInput current_;
    uint32_t botHeld_ = 0;
};

}  // namespace kestrix::app
