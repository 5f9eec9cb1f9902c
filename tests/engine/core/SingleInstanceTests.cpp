/*
 * Checks that singletons and handles belong to a World and not to the process, with several worlds
 * alive on one thread. Making a World makes it current and MakeCurrent switches between them; I(),
 * Peek(), GameObject::Create and Ref::Get act on the current one. Plain counts its live objects
 * across worlds, which shows when a world or a reset destroys its instance. Worlds are dropped in
 * different orders, because the current one must not be left pointing at a dead world.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Singleton.h"
#include "engine/core/World.h"

using namespace kestrix::engine;

namespace {

struct Found : SingletonMono<Found> {
    int value = 0;
};
struct Registered : ManualSingletonMono<Registered> {};
struct Plain : Singleton<Plain> {
    // Shared by all worlds and tests, so a test that left an instance behind would upset the
    // counts of the next.
    static inline int alive = 0;
    int value = 0;
    Plain() { ++alive; }
    ~Plain() { --alive; }
};

// Worlds on one thread, made and dropped in any order; the last made is current.
TEST(SingleInstances, TwoWorldsOnOneThreadHaveTheirOwn) {
    auto a = std::make_unique<World>();
    Found* foundA = Found::I();
    auto* registeredA = GameObject::Create("r")->AddComponent<Registered>();
    Plain::I()->value = 1;

    auto b = std::make_unique<World>();  // now current
    // Peek comes before I(), which would create the instance and hide one leaking over from a.
    EXPECT_EQ(Found::Peek(), nullptr);
    EXPECT_EQ(Registered::I(), nullptr);
    Found* foundB = Found::I();
    EXPECT_NE(foundB, foundA);
    EXPECT_EQ(foundB->ownerWorld(), b.get());
    EXPECT_EQ(Plain::I()->value, 0);
    Plain::I()->value = 2;
    // One instance for each world, since reading b's value above made a second.
    EXPECT_EQ(Plain::alive, 2);
    auto* registeredB = GameObject::Create("r")->AddComponent<Registered>();
    EXPECT_EQ(Registered::I(), registeredB);

    a->MakeCurrent();
    EXPECT_EQ(Found::I(), foundA);
    EXPECT_EQ(Registered::I(), registeredA);
    EXPECT_EQ(Plain::I()->value, 1);

    // Dropping a world takes its instances only.
    a.reset();
    EXPECT_EQ(Plain::alive, 1);
    // b was not current when a went, so it is chosen explicitly before its instances are checked.
    b->MakeCurrent();
    EXPECT_EQ(Found::Peek(), foundB);
    EXPECT_EQ(Registered::I(), registeredB);
    EXPECT_EQ(Plain::I()->value, 2);
    b.reset();
    EXPECT_EQ(Plain::alive, 0);
}

TEST(SingleInstances, ANewWorldStartsEmptyWithoutAReset) {
    for (int round = 0; round < 3; ++round) {
        World w;
        EXPECT_EQ(Found::Peek(), nullptr) << round;
        EXPECT_EQ(Registered::I(), nullptr) << round;
        EXPECT_EQ(Plain::I()->value, 0) << round;
        // Values other than 0 are left behind on purpose, so anything surviving into the next
        // round fails the checks at its top.
        Found::I()->value = round + 1;
        GameObject::Create("r")->AddComponent<Registered>();
        Plain::I()->value = round + 1;
    }
    EXPECT_EQ(Plain::alive, 0);
}

TEST(SingleInstances, ResetForgetsTheCurrentWorldsOnly) {
    World a;
    Plain::I()->value = 1;
    Found* foundA = Found::I();
    World b;
    Plain::I()->value = 2;
    ResetAllSingletons();
    EXPECT_EQ(Plain::I()->value, 0);
    EXPECT_EQ(Plain::alive, 2);  // b's old one destroyed, a new one made, a's kept
    // b did not ask for a Found, so null here also shows that a's is not visible from b.
    EXPECT_EQ(Found::Peek(), nullptr);
    a.MakeCurrent();
    EXPECT_EQ(Plain::I()->value, 1);
    EXPECT_EQ(Found::Peek(), foundA);
    // A component instance forgotten by a reset is found again, not duplicated.
    ResetAllSingletons();
    EXPECT_EQ(Found::Peek(), nullptr);
    // The reset forgot the pointer but left the component in the world, so I() finds the same one
    // by searching.
    EXPECT_EQ(Found::I(), foundA);
    b.MakeCurrent();
}

TEST(SingleInstances, WorldsEndingInAnyOrderNeverLeaveADeadOneCurrent) {
    struct Case {
        const char* name;
        bool firstGoesFirst;
    };
    for (const Case c : {Case{"first made goes first", true}, Case{"last made goes first", false}}) {
        auto a = std::make_unique<World>();
        auto b = std::make_unique<World>();  // made while a was current
        if (c.firstGoesFirst) {
            a.reset();
            EXPECT_EQ(World::Current(), b.get()) << c.name;
            b.reset();
        } else {
            // b was current, so the world that was current when b was made takes over again.
            b.reset();
            EXPECT_EQ(World::Current(), a.get()) << c.name;
            a.reset();
        }
        // With the first made gone first, the world b would fall back to is already dead, so the
        // result must be null and not a.
        EXPECT_EQ(World::Current(), nullptr) << c.name;
        EXPECT_EQ(Found::I(), nullptr) << c.name;
    }
}

TEST(SingleInstances, NoWorldNoInstance) {
    // Relies on the tests before it having dropped their worlds on this thread.
    EXPECT_EQ(World::Current(), nullptr);
    EXPECT_EQ(Found::I(), nullptr);
    EXPECT_EQ(Plain::I(), nullptr);
    EXPECT_EQ(Registered::I(), nullptr);
    ResetAllSingletons();  // harmless
}

TEST(WorldHandles, AHandleResolvesOnlyInTheWorldThatMadeIt) {
    World a;
    GameObject* inA = GameObject::Create("a");
    Ref<GameObject> refA(inA);
    World b;
    // The same slot and generation exist in b: without the world check refA would read b's object.
    GameObject* inB = GameObject::Create("b");
    // Asserted because the test proves nothing unless the two handles match in everything but
    // their world.
    ASSERT_EQ(inB->GetHandle().index, inA->GetHandle().index);
    ASSERT_EQ(inB->GetHandle().generation, inA->GetHandle().generation);
    EXPECT_NE(a.id(), b.id());

    std::vector<Handle> caught;
    // Collects foreign handles instead of stopping the program, which is what a debug build does
    // without a hook, as the death test below shows.
    b.SetForeignHandleHook([&](Handle h) { caught.push_back(h); });
    EXPECT_EQ(refA.Get(), nullptr);
    EXPECT_EQ(b.Resolve(inA->GetHandle()), nullptr);
    // Both ways of resolving, through the Ref and directly on the world, report once each.
    ASSERT_EQ(caught.size(), 2u);
    EXPECT_EQ(caught[0], inA->GetHandle());
    EXPECT_EQ(Ref<GameObject>(inB).Get(), inB);   // b's own still resolve
    EXPECT_EQ(Ref<GameObject>().Get(), nullptr);  // and null stays null, without a report
    EXPECT_EQ(caught.size(), 2u);

    a.MakeCurrent();
    EXPECT_EQ(refA.Get(), inA);
    b.MakeCurrent();
}

TEST(WorldHandles, AWorldAtAReusedAddressIsStillAnotherWorld) {
    Handle old;
    uint32_t oldId = 0;
    {
        World w;
        oldId = w.id();
        old = GameObject::Create("gone")->GetHandle();
    }
    // May get the same stack address as the world that just ended, so a world has to be told apart
    // by its id and not by its address.
    World w;
    GameObject::Create("here");
    int caught = 0;
    w.SetForeignHandleHook([&](Handle) { ++caught; });
    EXPECT_NE(w.id(), oldId);
    // The free function takes no world, so it resolves against the current one, which is w.
    EXPECT_EQ(ResolveHandle(old), nullptr);
    EXPECT_EQ(caught, 1);
}

#ifndef NDEBUG
TEST(WorldHandlesDeathTest, DebugBuildsStopAtAForeignHandle) {
    // The threadsafe style runs the test program again for the child process instead of continuing
    // from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in the child, so its worlds do not touch this process. World ids depend
    // on how many were made before, hence the number patterns in the message.
    EXPECT_DEATH(
        {
            World a;
            Ref<GameObject> ref(GameObject::Create("a"));
            World b;
            GameObject::Create("b");
            (void)ref.Get();
        },
        "made in world [0-9]+ was resolved in world [0-9]+");
}
#endif

}  // namespace
