#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "battle/NodeRef.h"
#include "engine/pool/IPoolable.h"

namespace kestrix::engine {
class AudioSource;
}  // namespace kestrix::engine

namespace kestrix {

/// Asks its pool to take it back `lifeTime` seconds after being handed out.
class AutoDestroyFX : public engine::Component, public engine::IPoolable {
public:
    float lifeTime = 1.0f;
    void OnSpawned(engine::SpawnPool& pool) override;
};

/// Drifts in a straight line.
class AutoMoveFX : public engine::Component {
public:
    engine::Vector3 moveDirection{0, 0, 0};
    float speed = 0.0f;
    void Update() override;
};

/// Follows a node's rotation and another node's position, once it has targets.
class RotateFollow : public engine::Component {
public:
    NodeRef mTarget;
    NodeRef mPosTarget;
    void SetTarget(engine::Transform* target, engine::Transform* posTarget);
    void LateUpdate() override;
};

/// Constant spin.
class Rotate : public engine::Component {
public:
    engine::Vector3 angle{0, 0, 0};
    void Start() override;
    void Update() override;
};

/// Plays its source when handed out (unless the battle is muted) and goes back
/// to its pool after the longer of `lifeTime` and the clip.
class AutoPlayAudio : public engine::Component, public engine::IPoolable {
public:
    engine::Ref<engine::AudioSource> source;
    float lifeTime = 1.0f;
    void OnSpawned(engine::SpawnPool& pool) override;
};

/// Scrolls its sprite renderer's texture sideways with game time (`offset.x` = time x speed).
class Parallax : public engine::Component {
public:
    float speed = 0.5f;
    engine::Vector2 offset{0, 0};
    void Update() override;
};

/// The same scroll with no kept offset: the texture's offset is (time x scrollSpeed, 0).
class ScrollTexture : public engine::Component {
public:
    float scrollSpeed = 0.5f;
    void Update() override;
};

/// The look an effect instance is asked for (tint, mirror); its EffectRenderer reads it.
class EffectLook : public engine::Component {
public:
    engine::Color color{1, 1, 1, 1};
    bool flipX = false;
};

/// Registers the plain effect templates of content/Effects (those whose `component`
/// is empty) with the engine's templates, once per process. Effects carrying a
/// projectile component are registered by the combat code.
void RegisterEffectTemplates();

}  // namespace kestrix
