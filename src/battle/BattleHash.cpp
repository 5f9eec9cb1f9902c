/*
 * Folds the fight's state into one 64-bit number by xor and multiply, a byte at a time. The
 * player, the opponent, the projectile count and the projectile positions go into one running
 * hash, so the order of these steps is part of the result. With no current world it stops after
 * the fighters.
 */
#include "battle/BattleHash.h"

#include <bit>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "battle/InGameManager.h"
#include "combat/BaseSkill.h"
#include "fighters/BaseCharacter.h"

namespace kestrix {

namespace {

struct Fnv {
    uint64_t h = 1469598103934665603ull;
    // Takes the low n bytes by shifting, lowest first, so the machine's byte order does not
    // matter.
    void Bytes(uint64_t v, int n) {
        for (int i = 0; i < n; ++i) {
            h ^= (v >> (8 * i)) & 0xffu;
            h *= 1099511628211ull;
        }
    }
    void U32(uint32_t v) { Bytes(v, 4); }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    // Exact bits: equal runs give equal floats, and any drift should show.
    void F(float v) { U32(std::bit_cast<uint32_t>(v)); }
};

void HashFighter(Fnv& f, const BaseCharacter* c) {
    if (c == nullptr) {
        // A marker for a missing fighter, so that its absence changes the hash too.
        f.U32(0xdeadu);
        return;
    }
    engine::Vector3 p = c->transform()->position();
    f.F(p.x);
    f.F(p.y);
    f.I32(c->HP());
    f.F(c->KI());
    f.I32(static_cast<int32_t>(c->stateID()));
    f.I32(c->currentPowerLevel);
    f.U32(c->isDead() ? 1u : 0u);
}

}  // namespace

uint64_t BattleStateHash() {
    Fnv f;
    InGameManager* battle = InGameManager::Peek();
    HashFighter(f, battle != nullptr ? battle->playerP1.Get() : nullptr);
    HashFighter(f, battle != nullptr ? battle->npcP2.Get() : nullptr);
    engine::World* world = engine::World::Current();
    if (world == nullptr) return f.h;
    // Kept per thread to reuse its memory; cleared first because the pointers of the last call may
    // be stale.
    thread_local std::vector<BaseSkill*> skills;
    skills.clear();
    world->FindObjectsOfType(skills);
    f.U32(static_cast<uint32_t>(skills.size()));
    for (const BaseSkill* s : skills) {
        engine::Vector3 p = s->transform()->position();
        f.F(p.x);
        f.F(p.y);
    }
    return f.h;
}

}  // namespace kestrix
