#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "battle/BattleRun.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace kestrix {
class BaseCharacter;
class InGameManager;
}  // namespace kestrix

namespace kestrix::engine {
class GameObject;
class HeadlessTarget;
}  // namespace kestrix::engine

namespace kestrix::bench {

/// A scratch folder for saves and preferences, removed with the object.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

/// One real battle in a world of its own on this thread, built the way
/// PlayHeadlessMatch builds it (game flow choices, battle scene, autoplayer on
/// the player's side) but stepped by the caller, so a benchmark can time parts
/// of the fight. Audio follows AudioSystem's mode; set it to Disabled first.
class FightRig {
public:
    /// `drawing` sets up what a window would (the procedural textures) so the
    /// scene can be rendered with RenderInto.
    FightRig(const BattleSetup& setup, uint64_t seed, const std::filesystem::path& dataDir, bool drawing = false);
    ~FightRig();
    FightRig(const FightRig&) = delete;
    FightRig& operator=(const FightRig&) = delete;

    [[nodiscard]] bool ok() const { return ok_; }
    [[nodiscard]] engine::World& world() { return *world_; }
    void Step(int frames = 1);
    /// Steps until the opening has handed over to the fight; false if it never does.
    bool RunOpening(int limit = 600);
    /// Grows every template of the battle's effect pool to `minimum` instances,
    /// the way a loading step would, so later frames never grow a pool.
    void PrewarmPools(int minimum);
    /// Puts both fighters back to full health so a long measurement never ends the fight.
    void KeepFighting();

    [[nodiscard]] InGameManager* battle() const;
    [[nodiscard]] BaseCharacter* P1() const;
    [[nodiscard]] BaseCharacter* P2() const;

    /// Tops the live ki blasts this rig launched up to `count`: new ones are
    /// launched from P1's form's blast, spread over the arena and flying away
    /// from P2, so most of them stay in the air. Returns how many are live.
    int KeepProjectiles(int count);
    /// Despawns every blast launched by KeepProjectiles.
    void DropProjectiles();

    /// Both fighters fire their beams at each other and lock into a clash that
    /// nobody pushes (so it holds), with both kinds of aura shown. False when
    /// the fighters have no beam or the clash does not form.
    bool StartBeamClash();
    /// Renders the current frame into `target` (1280x720) through the world's RenderSystem.
    void RenderInto(engine::HeadlessTarget& target);

private:
    std::unique_ptr<engine::World> world_;
    bool ok_ = false;
    std::vector<engine::Ref<engine::GameObject>> projectiles_;
    uint32_t spawned_ = 0;
};

}  // namespace kestrix::bench
