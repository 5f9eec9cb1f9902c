// The generated skeleton sets in content/Skeletons: they load, carry every
// animation name the fighters play, put "Hit" events exactly where the
// animator maps hits, loop cleanly, stand about 50 units tall and carry the
// skins the looks file names.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/resources/Resources.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonMesh.h"

using namespace kestrix::engine;

namespace {

// The fighters' table of default animation names, by animation index 0..34.
const char* const kDefaultAnimationNames[35] = {
    "Tranform_2_2",      // WIN
    "Tranform_2_2",      // INTRO
    "idle_3_1",          // IDLE
    "Tranform_2_1",      // PREPARE
    "Tranform_2_2",      // SHOW_UP
    "Block",             // BLOCK
    "Push",              // COUNTER
    "Counter_prepare",   // COUNTER_PREPARE
    "buff_power_2_1_2",  // CHARGE
    "Tranform_1_1",      // TRANSFORM
    "Move_Up",           // MOVE_UP
    "Move_Down",         // MOVE_DOWN
    "Move_Forward",      // MOVE_FORWARD
    "Move_Back",         // MOVE_BACK
    "Jump_Up_1_1",       // JUMP_UP
    "Jump_Down_1_1",     // JUMP_DOWN
    "Atk_Combo_0",       // ATK_COMBO_0
    "Atk_Combo_7",       // ATK_COMBO_1
    "Atk_Combo_2",       // ATK_COMBO_2
    "Atk_Combo_3",       // ATK_COMBO_3
    "Atk_Strong_1",      // SUPER_ATK
    "Atk_Strong_Dash",   // SUPER_ATK_DASH
    "Normal_Skill_0",    // NORMAL_SKILL_0
    "Normal_Skill_1",    // NORMAL_SKILL_1
    "Skill_Ultimate_1",  // ULTIMATE_SKILL
    "Hit_Normal_0",      // HIT_NORMAL_0
    "Hit_Normal_1",      // HIT_NORMAL_1
    "Hit_Normal_1",      // HIT_HARD
    "Hit_die",           // DEAD
    "Hit_die",           // FALL
    "Teleport",          // TELEPORT
    "Atk_Combo_1",       // TELEPORT_ATK_UP
    "Atk_Combo_4",       // TELEPORT_ATK_DOWN
    "Atk_Combo_1",       // TELEPORT_ATK_FORWARD
    "Atk_Combo_5",       // TELEPORT_ATK_BACK
};

// Portrait loops "idle_{1..3}_1".
const char* const kPortraitLoops[] = {"idle_1_1", "idle_2_1", "idle_3_1"};

// Indices whose "Hit" event the animator turns into a hit: combo steps,
// strong hit and dash, the counter lunge, the four teleport attacks.
const int kHitIndices[] = {16, 17, 18, 19, 20, 21, 7, 31, 32, 33, 34};

const char* const kSetPaths[] = {"Skeletons/slim", "Skeletons/standard", "Skeletons/heavy"};

std::set<std::string> HitAnimationNames() {
    std::set<std::string> s;
    for (int i : kHitIndices) s.insert(kDefaultAnimationNames[i]);
    return s;
}

float Height(const SkeletonData& data, std::string_view skin) {
    Skeleton sk(std::shared_ptr<const SkeletonData>(&data, [](const SkeletonData*) {}));
    EXPECT_TRUE(sk.SetSkin(skin));
    sk.SetToSetupPose();
    sk.UpdateWorldTransform();
    SkeletonMesh mesh;
    mesh.Build(sk, Matrix2D{}, Color::White());
    float lo = 1e9f, hi = -1e9f;
    for (const auto& v : mesh.vertices()) {
        lo = std::min(lo, v.position.y);
        hi = std::max(hi, v.position.y);
    }
    return hi - lo;
}

}  // namespace

class GeneratedSkeletons : public ::testing::TestWithParam<int> {
protected:
    std::shared_ptr<const SkeletonData> data() {
        auto d = SkeletonData::Load(kSetPaths[GetParam()]);
        EXPECT_NE(d, nullptr) << kSetPaths[GetParam()];
        return d;
    }
};

TEST(GeneratedSkeletonSets, IndexListsTheThreeBodyTypesInSetOrder) {
    auto doc = Resources::LoadJson("Skeletons/SkeletonSets");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE((*doc)["sets"].is_array());
    std::vector<std::string> sets = (*doc)["sets"].get<std::vector<std::string>>();
    EXPECT_EQ(sets, (std::vector<std::string>{kSetPaths[0], kSetPaths[1], kSetPaths[2]}));
}

TEST_P(GeneratedSkeletons, CarriesEveryAnimationTheFightersPlay) {
    auto d = data();
    ASSERT_NE(d, nullptr);
    for (const char* name : kDefaultAnimationNames) EXPECT_NE(d->FindAnimation(name), nullptr) << name;
    for (const char* name : kPortraitLoops) EXPECT_NE(d->FindAnimation(name), nullptr) << name;
}

TEST_P(GeneratedSkeletons, HitEventsSitExactlyOnTheMappedAttacks) {
    auto d = data();
    ASSERT_NE(d, nullptr);
    const std::set<std::string> hitNames = HitAnimationNames();
    for (const AnimationData& a : d->animations()) {
        int hits = 0;
        for (const EventKey& e : a.events) hits += d->events()[static_cast<size_t>(e.event)].name == "Hit" ? 1 : 0;
        if (hitNames.contains(a.name)) {
            EXPECT_EQ(hits, 1) << a.name;
            // The contact frame lands fast after entering.
            for (const EventKey& e : a.events) {
                EXPECT_GE(e.time, 0.05f) << a.name;
                EXPECT_LE(e.time, 0.2f) << a.name;
            }
        } else {
            // Any other "Hit" would make the animator log an error (ki blasts, charge...).
            EXPECT_EQ(hits, 0) << a.name;
        }
    }
}

TEST_P(GeneratedSkeletons, HitEventsFireOnceWhenPlayedThrough) {
    auto d = data();
    ASSERT_NE(d, nullptr);
    for (const std::string& name : HitAnimationNames()) {
        AnimationState state(d);
        int hits = 0;
        state.OnEvent.Add([&](const TrackEntry&, const SkeletonEvent& ev) { hits += ev.name() == "Hit" ? 1 : 0; });
        state.SetAnimation(name, false);
        for (int i = 0; i < 60; ++i) state.Update(1.0f / 30.0f);
        EXPECT_EQ(hits, 1) << name;
    }
}

TEST_P(GeneratedSkeletons, LoopsEndOnTheirFirstPose) {
    auto d = data();
    ASSERT_NE(d, nullptr);
    Skeleton first(d), last(d);
    for (const char* name : kPortraitLoops) {
        const AnimationData* a = d->FindAnimation(name);
        ASSERT_NE(a, nullptr);
        EXPECT_GE(a->duration, 1.0f) << name;
        EXPECT_LE(a->duration, 1.5f) << name;
        first.SetToSetupPose();
        last.SetToSetupPose();
        a->Apply(first, 0.0f);
        a->Apply(last, a->duration);
        for (size_t i = 0; i < first.bones().size(); ++i) {
            EXPECT_NEAR(first.bones()[i].rotation, last.bones()[i].rotation, 1e-3) << name;
            EXPECT_NEAR(first.bones()[i].y, last.bones()[i].y, 1e-3) << name;
        }
    }
}

TEST_P(GeneratedSkeletons, StandsAboutFiftyUnitsTall) {
    auto d = data();
    ASSERT_NE(d, nullptr);
    float h = Height(*d, "Stickman");
    EXPECT_GT(h, 45.0f);
    EXPECT_LT(h, 62.0f);
}

TEST_P(GeneratedSkeletons, EveryAnimationPosesWithinReason) {
    // No animation throws a part off into the distance (a sign of a bad key).
    auto d = data();
    ASSERT_NE(d, nullptr);
    Skeleton sk(d);
    ASSERT_TRUE(sk.SetSkin("Stickman"));
    SkeletonMesh mesh;
    for (const AnimationData& a : d->animations()) {
        for (float t = 0; t <= a.duration + 1e-4f; t += 0.05f) {
            sk.SetToSetupPose();
            a.Apply(sk, t);
            sk.UpdateWorldTransform();
            mesh.Build(sk, Matrix2D{}, Color::White());
            for (const auto& v : mesh.vertices()) {
                ASSERT_LT(std::fabs(v.position.x), 60.0f) << a.name << " at " << t;
                ASSERT_LT(std::fabs(v.position.y), 60.0f) << a.name << " at " << t;
            }
        }
    }
}

TEST_P(GeneratedSkeletons, CarriesTheSkinsOfItsLooks) {
    auto d = data();
    ASSERT_NE(d, nullptr);
    EXPECT_NE(d->FindSkin("Stickman"), nullptr);
    auto looks = Resources::LoadJson("Art/FighterLooks");
    if (!looks) GTEST_SKIP() << "no looks file";
    int expected = 0;
    for (const auto& look : (*looks)["skins"]) {
        if (look.value("skeleton_set_index", -1) != GetParam()) continue;
        ++expected;
        std::string name = look.value("skin", "");
        const SkinData* skin = d->FindSkin(name);
        ASSERT_NE(skin, nullptr) << name;
        // A bald look has no hair attachment; any other has one.
        int hairSlot = d->FindSlot("hair");
        int hairName = d->FindAttachmentName("hair");
        bool hasHair = skin->Find(hairSlot, hairName) != nullptr;
        EXPECT_EQ(hasHair, look.value("hair", "") != "bald") << name;
        // The glow outline of transformed forms is visible, the others' is not.
        int glow = d->FindSlot("chest_glow");
        ASSERT_GE(glow, 0);
        const auto& c = skin->slotColors[static_cast<size_t>(glow)];
        bool glows = c.has_value() && c->a > 0.0f;
        EXPECT_EQ(glows, look.value("glowOutline", false)) << name;
    }
    EXPECT_GT(expected, 0);
}

INSTANTIATE_TEST_SUITE_P(Sets, GeneratedSkeletons, ::testing::Values(0, 1, 2), [](const auto& info) {
    return std::string(info.param == 0 ? "slim" : info.param == 1 ? "standard" : "heavy");
});
