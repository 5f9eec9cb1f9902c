/*
 * Checks how a fighter's effect component registers, places, shows and returns its effects through
 * the shared battle pool. Set-up builds a small fighter by hand, loads the effect set and only
 * then initialises the component, so each test starts with the effects registered. The tests call
 * the component and read the outcome from its own list of spawned objects and from the pool's
 * counts.
 */
#include <gtest/gtest.h>

#include "effects/FighterEffectSpam.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/pool/PoolManager.h"
#include "engine/pool/SpawnPool.h"
#include "support/WorldFixture.h"

using namespace kestrix;
using engine::Vector3;

namespace {

class FighterEffectSpamTest : public test::WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        engine::GameObject* root = engine::GameObject::Create("Fighter");
        body = engine::GameObject::Create("BODY");
        body->transform()->SetParent(root->transform(), false);
        engine::GameObject* sprite = engine::GameObject::Create("SPRITE");
        sprite->transform()->SetParent(body->transform(), false);
        sprite->transform()->SetLocalPosition({0, 5, 0});
        spam = root->AddComponent<FighterEffectSpam>();
        ASSERT_TRUE(spam->LoadSet("Effects/FighterEffectSet"));
        spam->Init();
    }
    engine::GameObject* body = nullptr;
    FighterEffectSpam* spam = nullptr;
};

TEST_F(FighterEffectSpamTest, RegistersItsEffectsWithTheBattlePool) {
    engine::SpawnPool& pool = engine::PoolManager::Pools("InGameEffect");
    // Comparing addresses shows that the component uses the pool of this name itself, not one of
    // its own.
    ASSERT_EQ(spam->effectPool, &pool);
    EXPECT_EQ(pool.FindPrefabPool(spam->ghostPrefab)->preloadAmount(), 10);
    EXPECT_EQ(pool.FindPrefabPool(spam->auraPrefab.prefab)->preloadAmount(), 1);
    // A second fighter's registration keeps the first count.
    spam->AddNewPrefab(spam->auraPrefab.prefab, 5);
    EXPECT_EQ(pool.FindPrefabPool(spam->auraPrefab.prefab)->preloadAmount(), 1);
    // The super aura already exists after initialisation, switched off; showing it only activates
    // that object.
    ASSERT_NE(spam->mSuperAuraFXGO.Get(), nullptr);
    EXPECT_FALSE(spam->mSuperAuraFXGO->activeSelf());
    spam->ShowSuperFX(true);
    EXPECT_TRUE(spam->mSuperAuraFXGO->activeSelf());
}

TEST_F(FighterEffectSpamTest, OffsetsMirrorWithTheBody) {
    body->transform()->SetLocalScale({-1, 1, 1});
    // The body's scale is applied per axis: 14 * -1 = -14 and 4 * 1 = 4. The sprite's own height
    // of 5 is not added.
    Vector3 p = spam->CalculatorSpawnPosition({14, 4, 0});
    EXPECT_FLOAT_EQ(p.x, -14.0f);
    EXPECT_FLOAT_EQ(p.y, 4.0f);
}

TEST_F(FighterEffectSpamTest, HidingEitherAuraRemovesEverythingShown) {
    engine::SpawnPool& pool = engine::PoolManager::Pools("InGameEffect");
    spam->ShowAura(true, true, engine::Color{0.2f, 0.5f, 1.0f, 1.0f});
    EXPECT_EQ(spam->objectSpawn.size(), 3u);
    spam->ShowAuraTranform(true, engine::Color::White());
    EXPECT_EQ(spam->objectSpawn.size(), 4u);
    EXPECT_EQ(pool.CountSpawned(spam->auraPrefab.prefab), 1);
    // Both show calls add to the same list, so this one hide call must also remove the three
    // objects that came from the other.
    spam->ShowAuraTranform(false, engine::Color::White());
    EXPECT_TRUE(spam->objectSpawn.empty());
    EXPECT_EQ(pool.CountSpawned(spam->auraPrefab.prefab), 0);
    EXPECT_EQ(pool.CountSpawned(spam->chargeKiGround1Prefab.prefab), 0);
}

TEST_F(FighterEffectSpamTest, TimedEffectsGoBackByThemselves) {
    engine::SpawnPool& pool = engine::PoolManager::Pools("InGameEffect");
    spam->SpawnJumpFX();
    EXPECT_EQ(pool.CountSpawned(spam->jumpFXPrefab.prefab), 1);
    // Thirty steps are one second, and nothing here asks for the effect to be returned.
    Step(30);
    EXPECT_EQ(pool.CountSpawned(spam->jumpFXPrefab.prefab), 0);
}

}  // namespace
