/*
 * Steps a World frame by frame to pin down object lifetime, callback order, activity, lookup,
 * transforms, templates and time. Probe writes its lifecycle calls into a vector owned by the
 * test, Spawner makes a Probe in the middle of a frame, and Ref handles show when something is
 * really gone. Destroy takes effect during a later Step, so tests step between destroying and
 * checking. Tests that end with live probes logging into a local vector drop the world before that
 * vector goes out of scope.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "support/WorldFixture.h"

using namespace kestrix::engine;

namespace {

// Records every lifecycle call in order.
struct Probe : Component {
    // Not owned, and null until the test sets it. AddComponent has already run Awake and OnEnable
    // by then, so those first calls record nothing.
    std::vector<std::string>* log = nullptr;
    std::string id;
    int updates = 0;
    void Say(const char* what) {
        if (log != nullptr) log->push_back(id + ":" + what);
    }
    void Awake() override { Say("Awake"); }
    void OnEnable() override { Say("OnEnable"); }
    void OnDisable() override { Say("OnDisable"); }
    void Start() override { Say("Start"); }
    void Update() override {
        // Counted even without a log, so a test can check updates through the number alone.
        ++updates;
        Say("Update");
    }
    void LateUpdate() override { Say("LateUpdate"); }
    void OnDestroy() override { Say("OnDestroy"); }
};

// Spawns a probe on a new object during its own Update, once.
struct Spawner : Component {
    std::vector<std::string>* log = nullptr;
    bool done = false;
    void Update() override {
        if (done) return;
        // Set before the object is made, so later Updates of this component return at once and one
        // probe is spawned in all.
        done = true;
        auto* p = GameObject::Create("late")->AddComponent<Probe>();
        p->id = "late";
        p->log = log;
    }
};

using Objects = kestrix::test::WorldFixture;

TEST_F(Objects, RefReadsNullOnlyAfterTheFrameEnds) {
    GameObject* go = GameObject::Create("victim");
    auto* probe = go->AddComponent<Probe>();
    Ref<GameObject> ref(go);
    // One handle to the object and one to its component, because destroying the object must clear
    // both.
    Ref<Probe> pref(probe);
    Destroy(go);
    // Still alive for the rest of this frame.
    EXPECT_EQ(ref.Get(), go);
    EXPECT_TRUE(go->IsDestroyPending());
    Step();
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_EQ(pref.Get(), nullptr);
    // A new object reusing the slot must not revive the old handle.
    GameObject* other = GameObject::Create("other");
    EXPECT_EQ(ref.Get(), nullptr);
    // The new object resolves through its own handle, so the null above comes from the old handle
    // being stale.
    EXPECT_NE(Ref<GameObject>(other).Get(), nullptr);
}

TEST_F(Objects, LifecycleOrderAndStartOnceBeforeFirstUpdate) {
    std::vector<std::string> log;
    GameObject* go = GameObject::Create("a");
    auto* p = go->AddComponent<Probe>();
    p->id = "a";
    p->log = &log;  // Awake/OnEnable already ran before log was set
    auto* s = go->AddComponent<Spawner>();
    s->log = &log;
    Step();
    Step();
    // The first Step ends at a:LateUpdate; the late probe gets nothing in the frame that made it,
    // not even LateUpdate. In the second, Start runs just before the probe's own Update, so after
    // a:Update, and both Updates come before either LateUpdate.
    std::vector<std::string> want = {"a:Start", "a:Update", "a:LateUpdate",
                                     // the object made mid-frame starts next frame, before its first Update
                                     "a:Update", "late:Start", "late:Update", "a:LateUpdate", "late:LateUpdate"};
    EXPECT_EQ(log, want);
    Destroy(go);
    // Cleared after Destroy but before the Step, so what follows shows that the teardown calls are
    // made during the frame.
    log.clear();
    Step();
    std::vector<std::string> mine;
    for (const auto& l : log) {
        // Keeps the entries that start with "a:", since the late probe is alive and goes on
        // logging its own updates.
        if (l.rfind("a:", 0) == 0) mine.push_back(l);
    }
    // There is no a:Update here: an object marked for destruction gets no further updates, only
    // OnDisable and then OnDestroy.
    EXPECT_EQ(mine, (std::vector<std::string>{"a:OnDisable", "a:OnDestroy"}));
    world.reset();  // the probes log into this test's locals
}

TEST_F(Objects, InactiveParentStopsChildrenAndReEnables) {
    std::vector<std::string> log;
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child");
    child->transform()->SetParent(parent->transform());
    auto* p = child->AddComponent<Probe>();
    p->id = "c";
    p->log = &log;
    Step();
    EXPECT_EQ(p->updates, 1);
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    // The child's own flag stays true while its parent is off, which is what lets it come back
    // when the parent does.
    EXPECT_TRUE(child->activeSelf());
    Step(3);
    EXPECT_EQ(p->updates, 1);
    parent->SetActive(true);
    Step();
    EXPECT_EQ(p->updates, 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "c:OnDisable"), 1);
    // Counts the re-enable alone, because the first OnEnable ran before the log was set. Start is
    // also 1 below: it is not repeated on re-enabling.
    EXPECT_EQ(std::count(log.begin(), log.end(), "c:OnEnable"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "c:Start"), 1);
    world.reset();
}

TEST_F(Objects, FindByNamePathTagAndType) {
    GameObject* root = GameObject::Create("Fighter");
    GameObject* body = GameObject::Create("BODY");
    GameObject* sprite = GameObject::Create("SPRITE");
    body->transform()->SetParent(root->transform());
    sprite->transform()->SetParent(body->transform());
    sprite->SetTag("Player");
    sprite->AddComponent<Probe>();
    Step();
    // The path is relative to the transform it is asked on, so it leaves out "Fighter" itself.
    EXPECT_EQ(root->transform()->Find("BODY/SPRITE"), sprite->transform());
    EXPECT_EQ(root->transform()->Find("BODY/NOPE"), nullptr);
    EXPECT_EQ(GameObject::Find("SPRITE"), sprite);
    EXPECT_EQ(GameObject::FindWithTag("Player"), sprite);
    EXPECT_NE(root->GetComponentInChildren<Probe>(), nullptr);
    EXPECT_EQ(world->FindObjectOfType<Probe>(), sprite->GetComponent<Probe>());
    sprite->SetActive(false);
    // An inactive object is hidden from a search by name and from the component search, unless
    // that is passed true.
    EXPECT_EQ(GameObject::Find("SPRITE"), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Probe>(), nullptr);
    EXPECT_NE(root->GetComponentInChildren<Probe>(true), nullptr);
}

TEST_F(Objects, WorldTransformFollowsParentAndKeepsPlacementOnReparent) {
    GameObject* parent = GameObject::Create("p");
    GameObject* child = GameObject::Create("c");
    parent->transform()->SetLocalPosition({100, 50, 0});
    parent->transform()->SetLocalScale({-1, 1, 1});  // mirrored, as a fighter facing left
    // With false the child keeps its local values and its world position follows from the parent.
    child->transform()->SetParent(parent->transform(), false);
    child->transform()->SetLocalPosition({10, 5, 0});
    Vector3 p = child->transform()->position();
    // The mirrored scale turns the local 10 into -10, so x is 100 - 10 = 90, while y is simply 50
    // + 5 = 55.
    EXPECT_FLOAT_EQ(p.x, 90);
    EXPECT_FLOAT_EQ(p.y, 55);
    parent->transform()->SetLocalPosition({0, 0, 0});  // cached matrices must notice
    EXPECT_FLOAT_EQ(child->transform()->position().x, -10);
    // With true the world placement stays put, so the child's local scale has to take over the
    // parent's -1.
    child->transform()->SetParent(nullptr, true);
    EXPECT_FLOAT_EQ(child->transform()->position().x, -10);
    EXPECT_FLOAT_EQ(child->transform()->localScale().x, -1);
}

TEST_F(Objects, DestroyingAParentDestroysChildrenAndComponentAlone) {
    GameObject* parent = GameObject::Create("p");
    GameObject* child = GameObject::Create("c");
    child->transform()->SetParent(parent->transform());
    auto* probe = parent->AddComponent<Probe>();
    Ref<Probe> pref(probe);
    // Destroying a component leaves its object in place; parent is still used below.
    Destroy(probe);
    Step();
    EXPECT_EQ(pref.Get(), nullptr);
    EXPECT_EQ(parent->GetComponent<Probe>(), nullptr);
    Ref<GameObject> cref(child);
    Destroy(parent);
    Step();
    EXPECT_EQ(cref.Get(), nullptr);
    EXPECT_EQ(world->ObjectCount(), 0u);
}

TEST_F(Objects, DelayedDestroyWaitsGameTime) {
    Ref<GameObject> ref(GameObject::Create("x"));
    Destroy(ref.Get(), 1.0f);
    // 29 frames are 0.967 s, just short of the delay. The next one reaches 1 s, and rounding in
    // the summed time must not push it to a 31st.
    Step(29);
    EXPECT_NE(ref.Get(), nullptr);
    Step(1);
    EXPECT_EQ(ref.Get(), nullptr);
}

TEST_F(Objects, InstantiateRunsRegisteredBuilderAndLogsMissing) {
    // The builder returns the root of what it made; Instantiate then moves that root to the
    // requested position.
    Templates::Register("Test/Thing", [] {
        GameObject* go = GameObject::Create("Thing");
        go->AddComponent<Probe>();
        GameObject::Create("Child")->transform()->SetParent(go->transform());
        return go;
    });
    GameObject* a = Instantiate("Test/Thing", {5, 6, 0}, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->transform()->position().x, 5);
    EXPECT_NE(a->transform()->Find("Child"), nullptr);
    LogCapture capture;
    // An unknown name gives null and one log line naming it, so callers must be ready for null.
    EXPECT_EQ(Instantiate("Test/Missing"), nullptr);
    EXPECT_EQ(capture.Count("Test/Missing"), 1u);
}

TEST_F(Objects, TimeScaleAndCap) {
    Time::SetTimeScale(0.5f);
    Step();
    // The scale halves the 1/30 s frame to 1/60 s; the unscaled delta keeps the full length.
    EXPECT_NEAR(Time::deltaTime(), 1.0 / 60.0, 1e-6);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0 / 30.0, 1e-6);
    Step(1, 5.0);  // a stall
    EXPECT_NEAR(Time::unscaledDeltaTime(), Time::maximumDeltaTime(), 1e-6);
    // The cap shortens the delta of a stalled frame but not the real clock, which counts the whole
    // 5 s plus the first 1/30 s.
    EXPECT_NEAR(Time::realtimeSinceStartup(), 5.0 + 1.0 / 30.0, 1e-5);
    EXPECT_EQ(Time::frameCount(), 2);
}

}  // namespace
