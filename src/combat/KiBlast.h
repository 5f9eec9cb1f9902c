#pragma once

#include "battle/NodeRef.h"
#include "combat/BaseSkill.h"
#include "engine/core/Math.h"
#include "engine/pool/IPoolable.h"
#include "fighters/CharacterInfo.h"

namespace kestrix::engine {
class SpawnPool;
}

namespace kestrix {

/// A straight-flying ki blast: one ray per frame over that frame's travel, so it
/// cannot tunnel through a thin body box. Returns itself to its pool on a hit or
/// when its life ends, showing its hit effect only if it struck something.
class KiBlast : public BaseSkill, public engine::IPoolable {
public:
    // Room for any hit effect's path, so copying the owner's hit into a pooled blast never allocates.
    KiBlast() { hitData.hitFx.reserve(48); }

    float moveSpeed = 500.0f;
    float lifeTime = 5.0f;
    float autoScale = 0.0f;
    float AutoScaleDelayTime = 0.5f;
    NodeRef _mTrans;
    bool isCollider = false;
    HitData hitData;
    bool hasHitData = false;  ///< false when the owner's form has no record for the hit

    void StartSkill(BaseCharacter* skillOwner) override;
    void SetHitData(HitDataIndexName hit, float multi) override;
    void GetDestroy() override;
    void OnSpawned(engine::SpawnPool& pool) override;
    void OnDespawned(engine::SpawnPool& pool) override;
    void Update() override;

protected:
    virtual void CheckHit(engine::Vector2 move);
    void TakeHitData(HitDataIndexName index);
    /// Back to the pool it came from (or destroyed when it was never pooled).
    void ReturnToPool();
    /// The victim behind a struck collider, or null.
    static BaseCharacter* VictimOf(engine::GameObject* struck);

    // The battle's effect pool lives as long as the world; set each time the blast is handed out.
    engine::SpawnPool* pool_ = nullptr;
};

/// The wave of a triggered counter: destroys any projectile it meets.
class CounterKi : public KiBlast {
public:
    CounterKi() {
        moveSpeed = 500.0f;
        lifeTime = 5.0f;
    }
    void StartSkill(BaseCharacter* skillOwner) override;
    void SetHitData(HitDataIndexName /*hit*/, float /*multi*/) override {}

protected:
    void CheckHit(engine::Vector2 move) override;
};

/// Registers the projectile templates of content/Effects whose component is
/// KiBlast or CounterKi, and the beams and orbs (once per process).
void RegisterSkillTemplates();

}  // namespace kestrix
