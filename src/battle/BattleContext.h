#pragma once

#include <cstdint>
#include <string>

#include "engine/core/World.h"
#include "battle/BattleEvents.h"
#include "battle/BattleResult.h"
#include "battle/BattleRules.h"
#include "fighters/FighterEnums.h"

namespace kestrix {

/// What the battle asks of whoever started it, at the points only the mode can
/// answer. The default plays a single match.
class BattleHost {
public:
    virtual ~BattleHost() = default;
    /// The opponent was knocked out: true when another one follows (survival, tower).
    virtual bool OnOpponentDown() { return false; }
    /// The next opponent, asked when it is called in: its fighter id and AI profile id.
    virtual bool NextOpponent(int32_t& /*fighterId*/, int32_t& /*aiLevel*/) { return false; }
    /// The end sequence is over: apply the result to the game's records (the menu it opened is in it).
    virtual void OnBattleFinished(const BattleResult& /*result*/) {}
    /// The battle cannot be built or go on (`reason` is one line): nothing of it will run.
    virtual void OnBattleFailed(const std::string& /*reason*/) {}
};

/// The few commands the tutorial sends into a running fight.
class BattleTutorialControl {
public:
    virtual ~BattleTutorialControl() = default;
    /// Tutorial mode: no damage, free ultimates for the player, the AI holds still.
    virtual void SetTutorialMode(bool on) = 0;
    /// Puts one fighter into a state (NullStateID: the empty one; its idle one when `id` has none).
    virtual void ForceState(BattleSide side, StateID id) = 0;
};

/// The running battle of a world: its rules, its events and the tutorial's switch.
/// Owned by the world (a world system), so simulated matches on other threads
/// each have their own.
class BattleContext : public engine::WorldSystem {
public:
    /// The current world's battle context (made on first use).
    static BattleContext& Current() { return engine::World::Current()->Service<BattleContext>(); }
    /// The current world's, or null when none was made (no world, or no battle yet).
    static BattleContext* Find() {
        engine::World* w = engine::World::Current();
        return w != nullptr ? w->FindService<BattleContext>() : nullptr;
    }

    BattleRules rules;
    BattleEvents events;
    /// True while the tutorial's guided part runs (set through BattleTutorialControl).
    bool tutorialMode = false;
    /// Not owned; null plays a single match.
    BattleHost* host = nullptr;
    /// Whether the battle scene builds the HUD's views (off for simulated matches:
    /// nobody looks, and the fight never reads them).
    bool buildViews = true;
    /// Not owned: the running battle's tutorial commands (null outside a battle).
    BattleTutorialControl* tutorial = nullptr;
    BattleResult result;
    /// The knocked-out opponent has landed (the next-opponent sequence waits for it).
    bool deadLanded = false;
    /// Why the battle could not be built or go on (the first reason; empty while all is well).
    std::string failure;

    [[nodiscard]] bool Failed() const { return !failure.empty(); }
    /// Records the first reason the battle cannot go on and tells the host once.
    void Fail(const std::string& reason) {
        if (Failed()) return;
        failure = reason.empty() ? std::string("the battle cannot go on") : reason;
        if (host != nullptr) host->OnBattleFailed(failure);
    }

    /// After the final knock-out nothing but the end sequence changes a fighter.
    [[nodiscard]] bool FightOver() const { return result.ended; }
    /// A rebirth: the fight goes on after the knock-out it undoes.
    void ReopenFight() {
        result = BattleResult{};
        deadLanded = false;
    }
    /// A new battle: the result and per-battle flags cleared; rules, listeners and host kept.
    void BeginBattle() {
        result = BattleResult{};
        deadLanded = false;
        failure.clear();
        tutorialMode = false;
        events.ResetCounts();
    }
};

}  // namespace kestrix
