#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "modes/GameConfig.h"

namespace kestrix::engine {
class Scene;
}

namespace kestrix {

/// The choices a battle starts from when it is entered directly (the command line, tests).
struct BattleSetup {
    GameMode mode = GameMode::ARCADE;
    int player = 0;  ///< -1: a random unlocked fighter other than the opponent
    int npc = 1;     ///< -1: chosen by the mode's rules (arcade, survival) or at random
    int map = 0;     ///< -1: a random map
    GameDifficult difficulty = GameDifficult::EASY;
    int towerStage = -1;  ///< the tower stage to fight; -1: the saved one
    bool boostPower = false, boostHp = false, boostKi = false;
    bool autoplay = false;                              ///< the player's side is played by an AutoPlayer
    GameDifficult playerSkill = GameDifficult::MEDIUM;  ///< the autoplayer's profile difficulty
};

/// Loads the tables and puts the choices into the game flow the way its menus would
/// (opponent and AI profile by the mode's rules). False (logged) when the tables are missing.
/// Then resolves the battle rules from those choices (ResolveBattleRules).
bool PrepareBattle(const BattleSetup& setup);
/// The world's battle rules from the game flow's choices as they stand (the difficulty
/// chosen also stands for the saved one; nothing is saved), with the game flow as host.
void ResolveBattleRules();

/// With setup.autoplay, puts the autoplayer on the player's side (call after PrepareBattle,
/// before or after the scene loads); false (logged) when its profile is missing.
bool StartAutoplay(const BattleSetup& setup, uint64_t seed);

/// The battle scene: camera rig (CameraFxHandle > CameraShake > main camera), HUD and InGameManager.
void BuildBattleScene(engine::Scene& scene);

struct BattleOutcome {
    bool ended = false;     ///< the final knock-out happened
    bool finished = false;  ///< the end sequence handed over
    bool playerWon = false;
    int endFrame = -1;  ///< frame of BattleEnd
    int frames = 0;     ///< frames run so far
    int p1Id = 0, p2Id = 0;
    int p1HP = 0, p1MaxHP = 0;
    int p2HP = 0, p2MaxHP = 0;
    int opponentsDefeated = 0;  ///< replaced opponents (survival, tower)
    int reborns = 0;
    std::string resultMenu;  ///< the menu the end sequence opened ("" while none or when it left the scene)
    uint64_t hash = 0;
    std::string failure;  ///< why the battle could not be built or go on ("" when it could)
};

/// The outcome as it stands now, read from the current world.
[[nodiscard]] BattleOutcome ReadBattleOutcome();
/// Plays one battle headless in a world of its own, made and torn down on this thread
/// (the thread must have no world of its own: its single instances are reset after).
/// Stops when the fight ends (BattleEnd), when it cannot be built or go on (`failure`), or after
/// maxFrames frames of 1/30 s.
/// Rendering stays off and the HUD's view is not built (only its data); audio follows AudioSystem's
/// mode (set it to Disabled first on worker threads).
[[nodiscard]] BattleOutcome PlayHeadlessMatch(const BattleSetup& setup, uint64_t seed, int maxFrames,
                                              const std::filesystem::path& dataDir);

/// One line: "battle: winner=player frames=... p1=ID hp/max p2=ID hp/max ... hash=...".
[[nodiscard]] std::string FormatBattleOutcome(const BattleOutcome& outcome);
/// Why the current world's battle could not be built or go on; empty while it can.
/// A run that sees it ends with the message and status 1.
[[nodiscard]] std::string BattleFailure();
/// True once the end-of-fight sequence has handed over (result menu or scene change).
[[nodiscard]] bool BattleFinished();
/// True once the player asked to leave: the pause menu's exit, or the end screen dismissed.
[[nodiscard]] bool BattleLeft();
/// True while the end screen stands in for the result menu the end sequence opened.
[[nodiscard]] bool BattleEndScreenUp();
/// Pausing on or off for the loaded battle (off while a replay is recorded or played).
void SetBattlePauseAllowed(bool allowed);

[[nodiscard]] const char* GameModeName(GameMode mode);
[[nodiscard]] const char* GameDifficultName(GameDifficult difficult);
/// Parses "ARCADE".."TOWER" / "EASY".."HELL"; false when unknown.
bool ParseGameMode(const std::string& text, GameMode& out);
bool ParseGameDifficult(const std::string& text, GameDifficult& out);

}  // namespace kestrix
