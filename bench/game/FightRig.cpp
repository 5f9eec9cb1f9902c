/*
 * Sets up and drives a real battle without a window for the fight benchmarks. The constructor
 * makes a world current, configures the services, loads the battle scene and starts autoplay,
 * leaving the outcome in ok_; callers check that, then run the opening before adding blasts or
 * forcing a clash. The world is advanced through Step, in fixed 1/30 s frames. Current world and
 * singletons are shared by the whole process and the destructor resets them, so rigs must not
 * overlap in lifetime.
 */
#include "FightRig.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "ai/AutoPlayer.h"
#include "battle/InGameManager.h"
#include "battle/MapInfo.h"
#include "combat/BaseSkill.h"
#include "combat/UltimateMoveStates.h"
#include "effects/FighterEffectSpam.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Singleton.h"
#include "engine/core/Transform.h"
#include "engine/pool/PoolManager.h"
#include "engine/pool/SpawnPool.h"
#include "engine/render/HeadlessTarget.h"
#include "engine/render/ProceduralTextures.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Services.h"
#include "fighters/BaseCharacter.h"
#include "fighters/NpcControl.h"
#include "fighters/PlayerControl.h"
#include "modes/GameConfig.h"
#include "services/SceneSetup.h"

namespace kestrix::bench {

// mkdtemp replaces the X's in place, hence the writable string, and returns null on failure; the
// path then falls back to the system temp directory itself.
ScratchDir::ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kestrix-bench-XXXXXX").string();
    char* d = mkdtemp(tmpl.data());
    path_ = d != nullptr ? std::filesystem::path(d) : std::filesystem::temp_directory_path();
}

// The fallback path is shared with other programs, so it must never be deleted. The error_code
// form keeps a failed removal from throwing out of the destructor.
ScratchDir::~ScratchDir() {
    std::error_code ec;
    if (path_ != std::filesystem::temp_directory_path()) std::filesystem::remove_all(path_, ec);
}

FightRig::FightRig(const BattleSetup& setup, uint64_t seed, const std::filesystem::path& dataDir, bool drawing)
    : world_(std::make_unique<engine::World>()) {
    // Must come first: the setup below, such as Services::Configure and PrepareBattle, is not
    // passed a world.
    world_->MakeCurrent();
    world_->SetRenderingEnabled(false);
    world_->time().targetFrameRate = 30;
    engine::Services::Configure(dataDir, seed);
    if (drawing) engine::procedural::RegisterDefaults(engine::Textures::Store());
    RegisterScenes(*world_);
    // The chain stops at the first failure: the scene loads only after the battle is prepared, and
    // autoplay starts only once the scene is there.
    ok_ = PrepareBattle(setup) && world_->scenes().LoadSceneImmediate(SceneIndex::Battle) && StartAutoplay(setup, seed);
}

// Order matters: references to blasts go while their world still exists, then the world, and the
// singletons last, as the teardown may still reach for them.
FightRig::~FightRig() {
    projectiles_.clear();
    world_.reset();
    engine::ResetAllSingletons();
}

void FightRig::Step(int frames) {
    for (int i = 0; i < frames; ++i) world_->Step(1.0 / 30.0);
}

// Tests before each step, so a fight already under way costs no frames. The check after the loop
// catches a start on the very last step.
bool FightRig::RunOpening(int limit) {
    for (int i = 0; i < limit; ++i) {
        InGameManager* b = battle();
        if (b != nullptr && b->fightStarted) return true;
        Step(1);
    }
    InGameManager* b = battle();
    return b != nullptr && b->fightStarted;
}

void FightRig::PrewarmPools(int minimum) {
    if (engine::SpawnPool* pool = world_->Service<engine::PoolManager>().Find(GameConfig::EFFECT_POOL_NAME))
        pool->Prewarm(minimum);
}

// Refills living fighters only and never revives one. Between calls a fighter can still be knocked
// out, so call it often enough to keep the fight going.
void FightRig::KeepFighting() {
    for (BaseCharacter* c : {P1(), P2()}) {
        if (c != nullptr && !c->isDead()) c->SetHP(c->maxHP);
    }
}

InGameManager* FightRig::battle() const { return InGameManager::Peek(); }
// Null while there is no battle or the fighter is gone; callers must check.
BaseCharacter* FightRig::P1() const {
    InGameManager* b = battle();
    return b != nullptr ? b->playerP1.Get() : nullptr;
}
BaseCharacter* FightRig::P2() const {
    InGameManager* b = battle();
    return b != nullptr ? b->npcP2.Get() : nullptr;
}

// Tops the live blasts up to count and returns how many there are. It never removes a surplus, and
// returns fewer when a fighter is missing or a spawn fails.
int FightRig::KeepProjectiles(int count) {
    // Pooled objects may be switched off rather than destroyed, so an inactive one counts as spent
    // too.
    std::erase_if(projectiles_, [](const engine::Ref<engine::GameObject>& r) {
        engine::GameObject* go = r.Get();
        return go == nullptr || !go->activeSelf();
    });
    BaseCharacter* owner = P1();
    BaseCharacter* target = P2();
    if (owner == nullptr || target == nullptr || !owner->effectSpam) return static_cast<int>(projectiles_.size());
    const std::string& prefab = owner->currentPowerData().normalMoveData.projectile.prefab;
    float left = -400.0f, right = 400.0f, ground = 0.0f, sky = 300.0f;
    if (MapInfo* map = battle()->currentMap.Get()) {
        left = map->left;
        right = map->right;
        ground = map->ground;
        sky = map->sky;
    }
    const engine::Vector3 away = owner->transform()->position() - target->transform()->position();
    // Direction from P2 to P1 in degrees (57.2957795 is 180 / pi), so headings centre on flying
    // away from the target.
    const float awayDegrees = std::atan2(away.y, away.x) * 57.2957795f;
    while (static_cast<int>(projectiles_.size()) < count) {
        engine::GameObject* go = owner->effectSpam->SpawnPrefab(prefab);
        if (go == nullptr) break;
        // A fixed scatter: the same arena positions and headings every run.
        const uint32_t k = spawned_++;
        // The counter survives pruning, so top-ups continue the pattern. For k = 3: 111 % 101 = 10
        // gives fx 0.10 and 159 % 97 = 62 gives fy 0.646, which in the default bounds is x = -320,
        // y = 193.75.
        const float fx = static_cast<float>((k * 37u) % 101u) / 100.0f;
        const float fy = static_cast<float>((k * 53u) % 97u) / 96.0f;
        go->transform()->SetPosition({left + (right - left) * fx, ground + (sky - ground) * fy, 0.0f});
        // Fans out from -60 to +60 degrees in steps of 15. The cast to int comes before the
        // subtraction, as unsigned values would wrap below 4.
        go->transform()->SetEulerZ(awayDegrees + static_cast<float>(static_cast<int>(k % 9u) - 4) * 15.0f);
        // Started after placing and turning, so the skill begins from its final position and
        // heading.
        if (auto* skill = go->GetComponent<BaseSkill>()) skill->StartSkill(owner);
        projectiles_.emplace_back(go);
    }
    return static_cast<int>(projectiles_.size());
}

// Hands back only blasts that are still active, so one already returned isn't despawned twice. The
// list is emptied even when no owner is left to do it.
void FightRig::DropProjectiles() {
    BaseCharacter* owner = P1();
    for (const auto& r : projectiles_) {
        engine::GameObject* go = r.Get();
        if (go == nullptr || !go->activeSelf()) continue;
        if (owner != nullptr && owner->effectSpam) owner->effectSpam->DespawnPrefab(go);
    }
    projectiles_.clear();
}

// Forces both fighters into their ultimates and waits for the beams to meet. Returns false if
// either isn't the expected control type, has a non-standard ultimate, or the clash doesn't come
// about.
bool FightRig::StartBeamClash() {
    auto* player = dynamic_cast<PlayerControl*>(P1());
    auto* npc = dynamic_cast<NpcControl*>(P2());
    if (player == nullptr || npc == nullptr) return false;
    if (player->ultimateMoveState->kind() != UltimateKind::Standard ||
        npc->ultimateMoveState->kind() != UltimateKind::Standard)
        return false;
    // Face to face at one height in the middle of the view.
    const float y = std::max(player->transform()->position().y, npc->transform()->position().y);
    player->transform()->SetPosition({-90.0f, y, 0.0f});
    npc->transform()->SetPosition({90.0f, y, 0.0f});
    player->SetKI(player->maxKI);
    npc->SetKI(npc->maxKI);
    player->ChangeState(player->ultimateMoveState.get());
    npc->ChangeState(npc->ultimateMoveState.get());
    bool clash = false;
    // Waits at most 120 frames, 4 seconds of game time, for both hit flags to be set together.
    for (int i = 0; i < 120 && !clash; ++i) {
        Step(1);
        clash = player->ultimateMoveState->hitUltimateMove && npc->ultimateMoveState->hitUltimateMove;
    }
    if (!clash) return false;
    // Nobody pushes: the clash holds for as long as we draw it.
    npc->ultimateMoveState->stateData.pushSpeed = 0.0f;
    // The casts give both list entries one type; the loop can't deduce it from two different
    // pointer types.
    for (BaseCharacter* c : {static_cast<BaseCharacter*>(player), static_cast<BaseCharacter*>(npc)}) {
        if (FighterEffectSpam* fx = c->effectSpam.Get()) {
            fx->ShowAura(true, false, c->KiColor());
            fx->ShowSuperFX(true);
        }
    }
    // Lets the effects run briefly, then confirms that neither fighter has left the ultimate state
    // meanwhile.
    Step(2);
    return player->stateID() == StateID::UltimateMoveStateID && npc->stateID() == StateID::UltimateMoveStateID;
}

void FightRig::RenderInto(engine::HeadlessTarget& target) {
    world_->MakeCurrent();
    world_->Service<engine::RenderSystem>().RenderTo(target);
}

}  // namespace kestrix::bench
