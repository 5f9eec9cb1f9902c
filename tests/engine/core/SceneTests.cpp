/*
 * Covers scene loading, the singleton kinds and event removal. Scene builders are registered under
 * an index and make their objects when loaded; an async load moves forward with each Step until
 * its operation is done. SingletonMono finds its component or creates it, ManualSingletonMono
 * knows only one that was added, and Singleton is a plain object made on first use.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "support/WorldFixture.h"

using namespace kestrix::engine;

namespace {

struct Marker : Component {};
struct GameManagerLike : SingletonMono<GameManagerLike> {
    int value = 0;
};
struct Registered : ManualSingletonMono<Registered> {};
struct PlainThing : Singleton<PlainThing> {
    int counter = 0;
};

using Scenes = kestrix::test::WorldFixture;

TEST_F(Scenes, AsyncLoadReportsProgressThenSwapsScenesKeepingPersistentObjects) {
    auto& sm = world->scenes();
    sm.Register(0, "Boot", [](Scene&) { GameObject::Create("bootThing")->AddComponent<Marker>(); });
    sm.Register(2, "Menu", [](Scene&) { GameObject::Create("menuThing"); });
    ASSERT_TRUE(sm.LoadSceneImmediate(0));
    GameObject* keep = GameObject::Create("keeper");
    DontDestroyOnLoad(keep);
    // A Ref instead of a raw pointer, because the object is gone after the swap and only a handle
    // can be asked about that.
    Ref<GameObject> bootThing(GameObject::Find("bootThing"));
    ASSERT_TRUE(bootThing);

    int loadedIndex = -1;
    sm.sceneLoaded.Add([&](Scene& s) { loadedIndex = s.buildIndex(); });
    auto op = sm.LoadSceneAsync(2);
    // Starts below any real progress, so a first value of 0 also passes.
    float last = -1.0f;
    int frames = 0;
    // The limit of 20 frames makes a stuck load fail the isDone check below instead of hanging the
    // test.
    while (!op->isDone && frames < 20) {
        Step();
        EXPECT_GE(op->progress, last);
        last = op->progress;
        ++frames;
    }
    EXPECT_TRUE(op->isDone);
    EXPECT_GT(frames, 1);  // really spread over several frames
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_EQ(loadedIndex, 2);
    EXPECT_EQ(sm.GetActiveScene()->buildIndex(), 2);
    EXPECT_FALSE(bootThing);
    EXPECT_NE(GameObject::Find("keeper"), nullptr);
    EXPECT_NE(GameObject::Find("menuThing"), nullptr);
}

TEST_F(Scenes, UnknownSceneLogsAndChangesNothing) {
    LogCapture capture;
    auto op = world->scenes().LoadSceneAsync(7);
    // An unknown index gives a finished operation, not null, so a caller that loops on isDone ends
    // at once.
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(capture.Count("Scene 7"), 1u);
}

TEST_F(Scenes, SingletonMonoCreatesNamedObjectWhenMissing) {
    GameManagerLike* gm = GameManagerLike::I();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->gameObject()->name(), "[@GameManagerLike]");
    EXPECT_EQ(GameManagerLike::I(), gm);
    Destroy(gm->gameObject());
    Step();
    // Peek only looks; I() here would create a new instance.
    EXPECT_EQ(GameManagerLike::Peek(), nullptr);
}

TEST_F(Scenes, SingletonMonoFindsAnExistingInstanceFirst) {
    GameObject* go = GameObject::Create("Managers");
    auto* existing = go->AddComponent<GameManagerLike>();
    EXPECT_EQ(GameManagerLike::I(), existing);
    // One object in the world means that I() used the existing component and made no holder of its
    // own.
    EXPECT_EQ(world->ObjectCount(), 1u);
}

TEST_F(Scenes, ManualSingletonRegistersFirstAndNeverCreates) {
    EXPECT_EQ(Registered::I(), nullptr);
    auto* first = GameObject::Create("a")->AddComponent<Registered>();
    auto* second = GameObject::Create("b")->AddComponent<Registered>();
    EXPECT_EQ(Registered::I(), first);
    Destroy(second->gameObject());
    Step();
    // The second instance was not the registered one, so its end must not clear the entry.
    EXPECT_EQ(Registered::I(), first);
    Destroy(first->gameObject());
    Step();
    EXPECT_EQ(Registered::I(), nullptr);
}

TEST_F(Scenes, PlainSingletonLivesUntilReset) {
    PlainThing::I()->counter = 5;
    EXPECT_EQ(PlainThing::I()->counter, 5);
    ResetAllSingletons();
    EXPECT_EQ(PlainThing::I()->counter, 0);
}

TEST(EventTest, RemovingDuringInvokeSkipsTheRemoved) {
    Event<int> e;
    int a = 0, b = 0;
    uint32_t tb = 0;
    e.Add([&](int v) {
        a += v;
        // In the first Invoke this removes the second handler before its turn, so b stays 0. In
        // the second it removes an id that is already gone, which changes nothing, and a reaches 2
        // + 3 = 5.
        e.Remove(tb);
    });
    tb = e.Add([&](int v) { b += v; });
    e.Invoke(2);
    e.Invoke(3);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(e.Count(), 1u);
}

}  // namespace
