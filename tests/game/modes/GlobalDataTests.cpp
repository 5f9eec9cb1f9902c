/*
 * Covers the registry by name that GlobalData keeps of its game objects, and what happens when two
 * share a name. An ordinary name passes to the newcomer, while "!EventSystem" stays with the
 * object that had it. Objects get the component through Make(), and the tests read the outcome
 * back with GlobalData::Find().
 */
#include <gtest/gtest.h>

#include "support/WorldFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "modes/GlobalData.h"

namespace kestrix::test {
namespace {

class GlobalDataTest : public WorldFixture {
protected:
    static engine::GameObject* Make(const char* name) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->AddComponent<GlobalData>();
        return go;
    }
};

TEST_F(GlobalDataTest, ALaterObjectOfTheSameNameReplacesTheEarlierOne) {
    engine::GameObject* first = Make("Managers");
    engine::Ref<engine::GameObject> firstRef = first;
    engine::GameObject* second = Make("Managers");
    EXPECT_FALSE(firstRef);  // gone at once
    EXPECT_EQ(GlobalData::Find("Managers"), second);
    EXPECT_EQ(second->scene(), world->scenes().PersistentScene());
}

TEST_F(GlobalDataTest, TheFirstEventSystemStaysAndTheNewcomerGoes) {
    engine::GameObject* first = Make("!EventSystem");
    // The newcomer is switched off at once but destroyed only during the next Step(), so the Ref
    // can still be followed for the activeSelf() check.
    engine::Ref<engine::GameObject> secondRef = Make("!EventSystem");
    EXPECT_FALSE(secondRef->activeSelf());
    Step();
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(GlobalData::Find("!EventSystem"), first);
    EXPECT_TRUE(first->activeSelf());
}

TEST_F(GlobalDataTest, ADestroyedObjectLeavesTheRegistry) {
    engine::GameObject* go = Make("Audio");
    world->DestroyImmediate(go);
    EXPECT_EQ(GlobalData::Find("Audio"), nullptr);
    EXPECT_NE(Make("Audio"), nullptr);
}

}  // namespace
}  // namespace kestrix::test
