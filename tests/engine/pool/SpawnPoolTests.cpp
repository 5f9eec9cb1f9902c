/*
 * Drives a pool of reusable game objects through spawning, immediate and timed give-back,
 * refusals, and the loss of instances or of the pool's root. The fixture registers template
 * factories whose builds and callbacks leave traces in plainBuilds and events, and the tests
 * compare these with the pool's own counts. Pools are fetched by name through PoolManager, and
 * timed give-backs come due as Step runs frames. A factory must be registered before a spawn asks
 * for it, and an object must be out of the pool before it can be given back.
 */
#include "engine/pool/SpawnPool.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/pool/IPoolable.h"
#include "engine/pool/PoolManager.h"
#include "support/WorldFixture.h"

using namespace kestrix::engine;

namespace {

constexpr const char* kPlain = "Tests/Pool/Plain";
constexpr const char* kListening = "Tests/Pool/Listening";
constexpr const char* kAutoBack = "Tests/Pool/AutoBack";
constexpr const char* kLeavesEffect = "Tests/Pool/LeavesEffect";

// Records callbacks together with whether the object was active at that moment, which shows where
// in the pool's sequence they ran. The factory must set events before the first callback, because
// it is used without a null check.
struct Listener : Component, IPoolable {
    std::vector<std::string>* events = nullptr;
    std::string label;
    void OnSpawned(SpawnPool& pool) override {
        events->push_back(label + " spawned from " + pool.name() +
                          (gameObject()->activeInHierarchy() ? " (active)" : " (inactive)"));
    }
    void OnDespawned(SpawnPool&) override {
        events->push_back(label + " despawned" + (gameObject()->activeInHierarchy() ? " (active)" : " (inactive)"));
    }
};

// Asks to be taken back after a while, like a timed effect.
struct GoBackLater : Component, IPoolable {
    // Schedules the return from inside the spawn callback. The pool must already count the object
    // as spawned by then, or the timed give-back would be refused.
    void OnSpawned(SpawnPool& pool) override { pool.Despawn(gameObject(), 0.5f); }
};

// Leaves another pooled effect where it was given back, like a blast's hit effect.
struct LeaveEffect : Component, IPoolable {
    // Calls back into the pool while it is still handling a give-back. The position is read here
    // because the object has to be still where it was used.
    void OnDespawned(SpawnPool& pool) override { pool.Spawn(kPlain, transform()->position(), 0.0f); }
};

// Shares the template factories and their counters among the tests. The factories capture this
// fixture, so their registrations must not outlive it.
class SpawnPoolTest : public kestrix::test::WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        Templates::Register(kPlain, [this] {
            ++plainBuilds;
            GameObject* go = GameObject::Create("plain");
            // A scale other than 1 lets a test tell that the pool recorded the template's own
            // scale.
            go->transform()->SetLocalScale({2, 2, 1});
            return go;
        });
        // Puts a listener on the root and another on a child, both writing to the same list, so a
        // test can check that callbacks go down the hierarchy and in which order.
        Templates::Register(kListening, [this] {
            GameObject* go = GameObject::Create("listening");
            auto* top = go->AddComponent<Listener>();
            top->events = &events;
            top->label = "root";
            GameObject* child = GameObject::Create("child");
            child->transform()->SetParent(go->transform(), false);
            auto* inner = child->AddComponent<Listener>();
            inner->events = &events;
            inner->label = "child";
            return go;
        });
        Templates::Register(kAutoBack, [] {
            GameObject* go = GameObject::Create("autoBack");
            go->AddComponent<GoBackLater>();
            return go;
        });
        Templates::Register(kLeavesEffect, [] {
            GameObject* go = GameObject::Create("blast");
            go->AddComponent<LeaveEffect>();
            return go;
        });
    }
    // The templates are cleared because their lambdas hold pointers to this fixture, which is
    // destroyed after the test. The counters and the event list are fixture members, so they are
    // still alive while the world is torn down.
    void TearDown() override {
        WorldFixture::TearDown();
        Templates::ClearForTests();
    }

    // Looks the pool up by name on each call; the first call in a test creates it, and later ones
    // return the same object.
    SpawnPool& Pool() { return PoolManager::Pools("InGameEffect"); }

    // Goes up when the plain factory runs, not when an instance is reused, so it separates new
    // objects from recycled ones.
    int plainBuilds = 0;
    std::vector<std::string> events;
};

TEST_F(SpawnPoolTest, PreloadMakesInstancesUpFrontAndTheFirstCountStands) {
    SpawnPool& pool = Pool();
    EXPECT_TRUE(pool.AddPrefabPool(kPlain, 5));
    EXPECT_EQ(plainBuilds, 5);
    EXPECT_EQ(pool.CountTotal(kPlain), 5);
    EXPECT_EQ(pool.CountSpawned(kPlain), 0);
    Transform* root = pool.root()->transform();
    EXPECT_EQ(pool.root()->name(), "InGameEffectPool");
    ASSERT_EQ(root->childCount(), 5);
    // Waiting instances sit inactive under the pool's root.
    for (Transform* t : root->children()) EXPECT_FALSE(t->gameObject()->activeSelf());

    // A repeated registration reports success but leaves the first preload count in place, so the
    // 5 existing objects are not topped up to 10.
    EXPECT_TRUE(pool.AddPrefabPool(kPlain, 10));
    EXPECT_EQ(plainBuilds, 5);
    EXPECT_EQ(pool.FindPrefabPool(kPlain)->preloadAmount(), 5);
}

TEST_F(SpawnPoolTest, SpawningPastThePreloadMakesMoreAndKeepsThem) {
    SpawnPool& pool = Pool();
    ASSERT_TRUE(pool.AddPrefabPool(kPlain, 2));
    std::vector<GameObject*> out;
    std::set<uint32_t> firstIds;
    // Two spawns use up the preloaded instances and the third has to build one, which takes
    // plainBuilds from 2 to 3.
    for (int i = 0; i < 3; ++i) {
        GameObject* go = pool.Spawn(kPlain, {10.0f * i, 5, 0}, 30.0f);
        ASSERT_NE(go, nullptr);
        EXPECT_TRUE(go->activeInHierarchy());
        EXPECT_EQ(go->transform()->position(), (Vector3{10.0f * i, 5, 0}));
        EXPECT_FLOAT_EQ(go->transform()->eulerZ(), 30.0f);
        out.push_back(go);
        firstIds.insert(go->GetInstanceID());
    }
    EXPECT_EQ(firstIds.size(), 3u);
    EXPECT_EQ(plainBuilds, 3);
    EXPECT_EQ(pool.CountTotal(kPlain), 3);
    EXPECT_EQ(pool.CountSpawned(kPlain), 3);

    for (GameObject* go : out) EXPECT_TRUE(pool.Despawn(go));
    EXPECT_EQ(pool.CountSpawned(kPlain), 0);
    for (GameObject* go : out) EXPECT_FALSE(go->activeSelf());

    // Sets are compared because the order in which waiting instances come back does not matter
    // here, only that no new one appears.
    std::set<uint32_t> secondIds;
    for (int i = 0; i < 3; ++i) secondIds.insert(pool.Spawn(kPlain)->GetInstanceID());
    EXPECT_EQ(secondIds, firstIds);  // the same three objects again
    EXPECT_EQ(plainBuilds, 3);
    EXPECT_EQ(pool.CountTotal(kPlain), 3);
}

TEST_F(SpawnPoolTest, SecondDespawnIsRefusedWithOneLogLine) {
    SpawnPool& pool = Pool();
    GameObject* go = pool.Spawn(kPlain);
    ASSERT_TRUE(pool.Despawn(go));
    {
        // The capture lives in its own block, so the next refusal starts with an empty log and its
        // line is counted separately.
        LogCapture log;
        EXPECT_FALSE(pool.Despawn(go));
        EXPECT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Count("already"), 1u);
    }
    {
        LogCapture log;
        EXPECT_FALSE(pool.Despawn(go, 1.0f));  // timed give-back is checked the same way
        EXPECT_EQ(log.Lines().size(), 1u);
    }
    // Had the second give-back gone through, one object would be handed out twice.
    GameObject* a = pool.Spawn(kPlain);
    GameObject* b = pool.Spawn(kPlain);
    EXPECT_NE(a, b);
    // One spawn reuses the returned object and the other has to build a second, which makes two in
    // all.
    EXPECT_EQ(pool.CountTotal(kPlain), 2);
    EXPECT_EQ(pool.CountSpawned(kPlain), 2);
}

TEST_F(SpawnPoolTest, ForeignObjectsAreRefusedAndLeftAlone) {
    SpawnPool& pool = Pool();
    SpawnPool& other = PoolManager::Pools("DialogManager");
    GameObject* stranger = GameObject::Create("stranger");
    GameObject* holder = GameObject::Create("holder");
    // The stranger gets a parent so that a refused give-back that still moved it under the pool's
    // root would be noticed.
    stranger->transform()->SetParent(holder->transform(), false);
    // Built from the same template as this pool could use, so the template key alone must not make
    // an object acceptable.
    GameObject* fromOther = other.Spawn(kPlain);

    for (GameObject* go : {stranger, fromOther}) {
        SCOPED_TRACE(go->name());
        Transform* parentBefore = go->transform()->parent();
        LogCapture log;
        EXPECT_FALSE(pool.Despawn(go));
        EXPECT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Count("not from this pool"), 1u);
        EXPECT_TRUE(go->activeSelf());
        EXPECT_EQ(go->transform()->parent(), parentBefore);
        EXPECT_FALSE(pool.IsSpawned(go));
    }
    EXPECT_TRUE(other.IsSpawned(fromOther));
    LogCapture log;
    EXPECT_FALSE(pool.Despawn(nullptr));
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(SpawnPoolTest, CallbacksReachChildComponentsWhileTheObjectIsActive) {
    SpawnPool& pool = Pool();
    ASSERT_TRUE(pool.AddPrefabPool(kListening, 1));
    EXPECT_TRUE(events.empty());  // preloading hands nothing out
    // The root's listener hears of the spawn before the child's. On the way back both run while
    // the object is still active, so deactivation has to come after the callbacks.
    GameObject* go = pool.Spawn(kListening);
    EXPECT_EQ(events, (std::vector<std::string>{"root spawned from InGameEffect (active)",
                                                "child spawned from InGameEffect (active)"}));
    events.clear();
    ASSERT_TRUE(pool.Despawn(go));
    EXPECT_EQ(events, (std::vector<std::string>{"root despawned (active)", "child despawned (active)"}));
    EXPECT_FALSE(go->activeSelf());
}

TEST_F(SpawnPoolTest, TimedDespawnHappensAfterTheDelay) {
    SpawnPool& pool = Pool();
    GameObject* go = pool.Spawn(kPlain);
    ASSERT_TRUE(pool.Despawn(go, 0.5f));
    EXPECT_TRUE(pool.IsSpawned(go));
    // A frame is 1/30 s, so 14 frames are about 0.467 s, just short of the delay.
    Step(14);
    EXPECT_TRUE(pool.IsSpawned(go));
    Step(1);  // 15 frames = 0.5 s
    EXPECT_FALSE(pool.IsSpawned(go));
    EXPECT_FALSE(go->activeSelf());
}

// Reuse hands out the same pointer, so a timer cannot recognise its target by address alone. It
// has to be tied to the particular spawn it was set for, or it would take back an object that is
// in use again.
TEST_F(SpawnPoolTest, TimedDespawnOfAnEarlierLifeIsDropped) {
    SpawnPool& pool = Pool();
    GameObject* go = pool.Spawn(kPlain);
    ASSERT_TRUE(pool.Despawn(go, 0.5f));
    Step(5);
    ASSERT_TRUE(pool.Despawn(go));  // taken back early (a hit)...
    GameObject* again = pool.Spawn(kPlain);
    ASSERT_EQ(again, go);  // ...and handed out again
    LogCapture log;
    // With the 5 frames before, this makes 25, well past frame 15 when the old timer was due.
    Step(20);
    EXPECT_TRUE(pool.IsSpawned(go));  // the old timer does not cut the new life short
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SpawnPoolTest, ComponentCanScheduleItsOwnReturn) {
    SpawnPool& pool = Pool();
    GameObject* go = pool.Spawn(kAutoBack);
    Step(15);
    EXPECT_FALSE(pool.IsSpawned(go));
    // The second round shows that the callback runs again on reuse and sets a new timer.
    GameObject* again = pool.Spawn(kAutoBack);
    EXPECT_EQ(again, go);
    Step(15);
    EXPECT_FALSE(pool.IsSpawned(go));
}

TEST_F(SpawnPoolTest, GiveBackMaySpawnFromTheSamePool) {
    SpawnPool& pool = Pool();
    GameObject* blast = pool.Spawn(kLeavesEffect, {40, 10, 0}, 0.0f);
    ASSERT_TRUE(pool.Despawn(blast));
    // The effect spawned during the callback stays out while the blast is counted as returned, so
    // the nested spawn must not disturb the counts of the give-back around it.
    EXPECT_EQ(pool.CountSpawned(kPlain), 1);
    EXPECT_EQ(pool.CountSpawned(kLeavesEffect), 0);
    // The effect was added under the root after the blast, so it is the last child.
    GameObject* effect = pool.root()->transform()->children().back()->gameObject();
    EXPECT_TRUE(pool.IsSpawned(effect));
    EXPECT_EQ(effect->transform()->position(), (Vector3{40, 10, 0}));
}

TEST_F(SpawnPoolTest, UnregisteredTemplateIsRegisteredOnFirstSpawn) {
    SpawnPool& pool = Pool();
    EXPECT_FALSE(pool.HasPrefabPool(kPlain));
    GameObject* go = pool.Spawn(kPlain);
    ASSERT_NE(go, nullptr);
    ASSERT_TRUE(pool.HasPrefabPool(kPlain));
    // Registering through a spawn preloads nothing; the one instance counted next is the one just
    // handed out.
    EXPECT_EQ(pool.FindPrefabPool(kPlain)->preloadAmount(), 0);
    EXPECT_EQ(pool.CountTotal(kPlain), 1);
    EXPECT_EQ(pool.FindPrefabPool(kPlain)->templateScale(), (Vector3{2, 2, 1}));
    // A later registration finds it there and makes nothing.
    EXPECT_TRUE(pool.AddPrefabPool(kPlain, 4));
    EXPECT_EQ(plainBuilds, 1);
}

// A key without a factory must fail in both entry points with one log line each. The failed
// attempts must not leave an empty prefab pool behind, or later checks would take the key as
// registered.
TEST_F(SpawnPoolTest, MissingTemplateLogsAndReturnsNull) {
    SpawnPool& pool = Pool();
    {
        LogCapture log;
        EXPECT_EQ(pool.Spawn("Tests/Pool/Nothing"), nullptr);
        EXPECT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Count("Tests/Pool/Nothing"), 1u);
    }
    {
        LogCapture log;
        EXPECT_FALSE(pool.AddPrefabPool("Tests/Pool/Nothing", 3));
        EXPECT_EQ(log.Lines().size(), 1u);
    }
    EXPECT_FALSE(pool.HasPrefabPool("Tests/Pool/Nothing"));
    EXPECT_EQ(pool.CountTotal("Tests/Pool/Nothing"), 0);
}

TEST_F(SpawnPoolTest, SpawnUnderAParentAndBackUnderTheRoot) {
    SpawnPool& pool = Pool();
    GameObject* holder = GameObject::Create("holder");
    holder->transform()->SetPosition({100, 0, 0});
    holder->transform()->SetLocalEulerZ(90.0f);
    // Position and angle are given in world space even with a parent. Under a holder at (100, 0)
    // turned by 90 degrees, a world angle of 90 becomes a local angle of 0. The tolerances allow
    // for rounding in the rotation.
    GameObject* go = pool.Spawn(kPlain, {100, 20, 0}, 90.0f, holder->transform());
    EXPECT_EQ(go->transform()->parent(), holder->transform());
    EXPECT_NEAR(go->transform()->position().x, 100.0f, 1e-4f);
    EXPECT_NEAR(go->transform()->position().y, 20.0f, 1e-4f);
    EXPECT_NEAR(go->transform()->localEulerZ(), 0.0f, 1e-4f);
    ASSERT_TRUE(pool.Despawn(go));
    // Give-back moves the object from the holder to the pool's root, so it no longer depends on
    // the holder, and the next spawn without a parent finds it there.
    EXPECT_EQ(go->transform()->parent(), pool.root()->transform());
    GameObject* again = pool.Spawn(kPlain, {5, 5, 0}, 0.0f);
    EXPECT_EQ(again, go);
    EXPECT_EQ(again->transform()->parent(), pool.root()->transform());
    EXPECT_EQ(again->transform()->position(), (Vector3{5, 5, 0}));
}

TEST_F(SpawnPoolTest, InstancesDestroyedByOthersAreSkipped) {
    SpawnPool& pool = Pool();
    ASSERT_TRUE(pool.AddPrefabPool(kPlain, 3));
    GameObject* out = pool.Spawn(kPlain);
    GameObject* waiting = nullptr;
    // Picks a waiting instance, so that one spawned and one waiting object are lost. The pool has
    // to cope with both kinds.
    for (Transform* t : pool.root()->transform()->children()) {
        if (t->gameObject() != out) waiting = t->gameObject();
    }
    ASSERT_NE(waiting, nullptr);
    Destroy(out);
    Destroy(waiting);
    // Lets a frame pass so the destruction takes effect before counting; of 3 instances 1 is left.
    Step(1);
    EXPECT_EQ(pool.CountTotal(kPlain), 1);
    EXPECT_EQ(pool.CountSpawned(kPlain), 0);
    GameObject* a = pool.Spawn(kPlain);  // the survivor
    GameObject* b = pool.Spawn(kPlain);  // a new one
    // Three builds came from the preload and one from the second spawn, as only one instance
    // survived.
    EXPECT_EQ(plainBuilds, 4);
    EXPECT_NE(a, b);
    EXPECT_EQ(pool.CountTotal(kPlain), 2);

    // A timed give-back of an instance destroyed meanwhile is dropped quietly.
    ASSERT_TRUE(pool.Despawn(a, 0.2f));
    Destroy(a);
    LogCapture log;
    // The timer was due after 0.2 s, or 6 frames, so 10 frames pass it. The one object still
    // counted as spawned is b.
    Step(10);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(pool.CountSpawned(kPlain), 1);
}

TEST_F(SpawnPoolTest, PoolStartsOverWhenItsRootGoesWithTheScene) {
    SpawnPool& pool = Pool();
    ASSERT_TRUE(pool.AddPrefabPool(kPlain, 2));
    GameObject* out = pool.Spawn(kPlain);
    // Leaves a timer pending when the root goes. It falls due after 3 frames, within the 5 stepped
    // below, and must not bring back an object that was destroyed with the root.
    ASSERT_TRUE(pool.Despawn(out, 0.1f));
    Destroy(pool.root());  // what a scene unload does to it
    Step(5);
    EXPECT_FALSE(pool.HasLiveRoot());
    EXPECT_EQ(pool.CountTotal(kPlain), 0);
    EXPECT_TRUE(pool.AddPrefabPool(kPlain, 1));  // registered anew, preloaded anew
    // Two builds came from the first preload and one from the new one. The old registration went
    // with the root, otherwise this call would have been ignored as a repeat.
    EXPECT_EQ(plainBuilds, 3);
    EXPECT_TRUE(pool.HasLiveRoot());
    EXPECT_EQ(pool.CountTotal(kPlain), 1);
    // The SpawnPool object itself outlives its root, so references held by callers stay valid.
    EXPECT_EQ(&Pool(), &pool);
}

TEST_F(SpawnPoolTest, ManagerMakesOnePoolPerNameAndCanUseASceneObject) {
    PoolManager& manager = world->Service<PoolManager>();
    // Find only looks, while Pools creates a missing pool.
    EXPECT_EQ(manager.Find("Menus"), nullptr);
    SpawnPool& a = PoolManager::Pools("Menus");
    EXPECT_EQ(&PoolManager::Pools("Menus"), &a);
    EXPECT_EQ(manager.Find("Menus"), &a);

    GameObject* sceneObject = GameObject::Create("InGameEffectPool");
    // Adopts an existing object as the root instead of making one, so spawned instances are placed
    // under it.
    SpawnPool& effects = manager.Create("InGameEffect", sceneObject);
    EXPECT_EQ(effects.root(), sceneObject);
    GameObject* go = effects.Spawn(kPlain);
    EXPECT_EQ(go->transform()->parent(), sceneObject->transform());

    // Next battle: the old scene object is gone, the new one takes over.
    Destroy(sceneObject);
    Step(1);
    GameObject* next = GameObject::Create("InGameEffectPool");
    // The name is known but its root is gone, so the same pool takes the new object as root.
    // Prefab registrations do not carry over and have to be made again.
    SpawnPool& again = manager.Create("InGameEffect", next);
    EXPECT_EQ(&again, &effects);
    EXPECT_EQ(again.root(), next);
    EXPECT_FALSE(again.HasPrefabPool(kPlain));

    LogCapture log;
    GameObject* intruder = GameObject::Create("intruder");
    // The current root is still alive, so the request to replace it is logged and ignored, and the
    // pool that comes back keeps its root.
    EXPECT_EQ(manager.Create("InGameEffect", intruder).root(), next);
    EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace
