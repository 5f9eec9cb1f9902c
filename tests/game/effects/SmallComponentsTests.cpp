/*
 * Checks small effect components that run on game time: one that plays a sound and holds its
 * effect in the pool until the clip is over, and two that scroll a texture. The sound test
 * registers its own template and spawns it through the battle pool, once audible and once muted.
 * The scrolling test compares offsets with the clock, then stops time to see them hold.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "battle/InGameManager.h"
#include "effects/EffectComponents.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/pool/PoolManager.h"
#include "engine/pool/SpawnPool.h"
#include "engine/render/SpriteRenderer.h"
#include "support/WorldFixture.h"

using namespace kestrix;

namespace {

constexpr const char* kVoiced = "Tests/VoicedEffect";

class SmallComponentsTest : public test::WorldFixture {
protected:
    // The world is torn down first and the templates are cleared after it, so the one registered
    // here does not reach a later test.
    void TearDown() override {
        WorldFixture::TearDown();
        engine::Templates::ClearForTests();
    }
};

// A sounding effect stays out for the longer of its life and its clip, and is
// silent while the battle is muted.
TEST_F(SmallComponentsTest, AutoPlayAudioPlaysUnlessMutedAndWaitsForItsClip) {
    // One second of a quiet tone at 8 kHz.
    auto clip = engine::AudioClip::FromSamples("tone", 8000, 1, std::vector<int16_t>(8000, 1000));
    ASSERT_NE(clip, nullptr);
    // The clip is captured by value, so the factory does not depend on the test's local variable
    // when the pool calls it.
    engine::Templates::Register(kVoiced, [clip] {
        engine::GameObject* go = engine::GameObject::Create("voiced");
        auto* source = go->AddComponent<engine::AudioSource>();
        source->SetClip(clip);
        auto* play = go->AddComponent<AutoPlayAudio>();
        play->source = source;
        // The life is shorter than the one-second clip, so the clip decides: the effect must still
        // be out at 0.5 s and be back by 1.1 s.
        play->lifeTime = 0.3f;
        return go;
    });
    auto* battle = engine::GameObject::Create("Battle")->AddComponent<InGameManager>();
    battle->SetEnabled(false);  // its pool and mute flag, without building a fight
    engine::SpawnPool& pool = engine::PoolManager::Pools("InGameEffect");
    for (bool mute : {false, true}) {
        // The flag is set before spawning because the playing state is read right after, with no
        // step between.
        battle->isMute = mute;
        engine::GameObject* fx = pool.Spawn(kVoiced, {0, 0, 0}, 0.0f);
        ASSERT_NE(fx, nullptr);
        EXPECT_EQ(fx->GetComponent<engine::AudioSource>()->isPlaying(), !mute) << mute;
        Step(15);  // 0.5 s: past its life, not past the clip
        EXPECT_TRUE(pool.IsSpawned(fx)) << mute;
        Step(18);  // 1.1 s
        EXPECT_FALSE(pool.IsSpawned(fx)) << mute;
    }
}

TEST_F(SmallComponentsTest, ParallaxAndScrollTextureFollowGameTime) {
    engine::GameObject* go = engine::GameObject::Create("sky");
    auto* sprite = go->AddComponent<engine::SpriteRenderer>();
    auto* parallax = go->AddComponent<Parallax>();
    parallax->speed = 0.25f;
    parallax->offset.y = 0.5f;
    engine::GameObject* other = engine::GameObject::Create("clouds");
    auto* scrolled = other->AddComponent<engine::SpriteRenderer>();
    other->AddComponent<ScrollTexture>()->scrollSpeed = 2.0f;
    Step(30);
    // The time is read from the clock once and kept, so it also serves as the expected value after
    // the pause. It is about 1 here, so the faster texture should stand near 2, which shows the
    // offset is not wrapped into 0..1.
    float t = engine::Time::time();
    EXPECT_FLOAT_EQ(sprite->material().mainTextureOffset.x, t * 0.25f);
    EXPECT_FLOAT_EQ(sprite->material().mainTextureOffset.y, 0.5f);  // the kept offset's y stays
    EXPECT_FLOAT_EQ(scrolled->material().mainTextureOffset.x, t * 2.0f);
    EXPECT_FLOAT_EQ(scrolled->material().mainTextureOffset.y, 0.0f);
    // Paused: nothing moves.
    engine::Time::SetTimeScale(0.0f);
    Step(10);
    EXPECT_FLOAT_EQ(sprite->material().mainTextureOffset.x, t * 0.25f);
    engine::Time::SetTimeScale(1.0f);
}

}  // namespace
