#pragma once

#include <cstdint>

#include "battle/NodeRef.h"
#include "combat/BaseSkill.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/pool/IPoolable.h"
#include "fighters/CharacterInfo.h"

namespace kestrix::engine {
class SpawnPool;
}

namespace kestrix {

class BaseCharacter;

/// The sustained beam of the standard ultimate: grows from the hands towards the
/// opponent, grinds it with five lesser hits then the final one, and can lock into
/// a pushing contest with an opposing beam. Its ultimate state takes it back.
class Zorvane : public BaseSkill {
public:
    NodeRef _mTrans;
    float height = 22.0f;
    NodeRef startPoint, midPoint, endPoint;
    float moveSpeed = 1.0f;
    float currentSpeed = 0.0f;
    float oppSpeed = 0.0f;
    float startSprWidth = 0.0f, midSprWidth = 1.0f, endSprWidth = 0.0f;
    float currentDistance = 0.0f;
    float moveDirection = 1.0f;
    engine::Ref<engine::BoxCollider2D> boxCollider2D;
    HitData hitNormal;
    HitData hitData;
    bool hasHitNormal = false, hasHitData = false;
    float lastHitTime = 0.0f;
    int hitTime = 0;
    bool isCheckHitKiBeam = false;
    bool canHitOp = false;
    bool isEndSkill = false;
    engine::Vector2 textureScale{1, 1};
    /// The middle piece's texture tiling (what the drawing repeats).
    engine::Vector2 midTiling{1, 1};

    // Pixel widths of the three pieces (template settings; 0.25 units per pixel).
    float startPixels = 64.0f, midPixels = 32.0f, endPixels = 80.0f;

    void StartSkill(BaseCharacter* skillOwner) override;
    void OwnerPushSpeed(float speed) override { currentSpeed += speed; }
    void OppenentPushSpeed(float speed) override { oppSpeed = speed; }
    [[nodiscard]] bool CanHitOppenent() override;
    void Update() override;

    /// Minimum length: both caps touching.
    [[nodiscard]] float MinDistance() const { return startSprWidth + endSprWidth; }

protected:
    void Move();
    void CheckHit();

private:
    void Measure();
    void Layout(float endDistance);
    [[nodiscard]] float WorldScaleX() const;
    [[nodiscard]] engine::Vector2 Direction() const;
    bool measured_ = false;
};

/// The S1 orb: grows in the hands, flies once launched, grinds its victim slowed
/// to a fifth of its speed and passes on; it ends itself a second after leaving
/// the ±2000 square. Its final hit is reported to the ultimate state entry that
/// launched it, and dropped once that entry is over.
class PowerOrb : public BaseSkill, public engine::IPoolable {
public:
    static constexpr float kArenaLimit = 2000.0f;

    // Room for any hit effect's path: a pooled orb takes its owner's hits without allocating.
    PowerOrb() {
        hitNormal.hitFx.reserve(48);
        hitData.hitFx.reserve(48);
    }

    float moveSpeed = 1.0f;
    float currentSpeed = 0.0f;
    float oppSpeed = 0.0f;
    HitData hitNormal;
    HitData hitData;
    bool hasHitNormal = false, hasHitData = false;
    float lastHitTime = 0.0f;
    int hitTime = 0;
    bool isCheckHitKiBeam = false;
    bool canHitOp = false;
    bool isEndSkill = false;
    bool isStartMove = false;
    engine::Ref<engine::BoxCollider2D> mCollider;
    NodeRef mGraphic;
    float ScaleTime = 1.0f;
    /// Set once its timed end has been asked for.
    bool isLeaving = false;

    void StartSkill(BaseCharacter* skillOwner) override;
    void OwnerPushSpeed(float speed) override { currentSpeed += speed; }
    void OppenentPushSpeed(float speed) override { oppSpeed = speed; }
    [[nodiscard]] bool CanHitOppenent() override;
    void OnSpawned(engine::SpawnPool& pool) override;
    void OnDespawned(engine::SpawnPool& pool) override;
    void Update() override;

protected:
    void Move();
    void CheckHit();

private:
    /// Whether the state entry that launched the orb still runs (its final report is for that entry alone).
    [[nodiscard]] bool LauncherRuns(const BaseCharacter* o) const;
    engine::SpawnPool* pool_ = nullptr;
    bool grown_ = false;
    bool launchedInUltimate_ = false;
    uint32_t launchEntry_ = 0;
};

/// The needle beam fired with a counter wave: visual only, grows every frame.
class FingerBeam : public BaseSkill {
public:
    float height = 6.0f;
    NodeRef startPoint, midPoint, endPoint;
    float moveSpeed = 1.0f;
    float midSprWidth = 1.0f, startSprWidth = 0.0f, endSprWidth = 0.0f;
    engine::Vector2 currentMaterial{1, 1};  ///< the middle piece's texture tiling
    float currentDistance = 0.0f;
    float moveDirection = 1.0f;
    engine::Ref<engine::BoxCollider2D> boxCollider2D;
    engine::SpawnPool* spawnPool = nullptr;  // kept, not used
    int hitedId = 0;                         // kept, not used

    float startPixels = 64.0f, midPixels = 32.0f, endPixels = 80.0f;
    float pieceScale = 1.0f;

    void StartSkill(BaseCharacter* skillOwner) override;
    void Update() override;

private:
    void Layout();
    bool measured_ = false;
};

/// Registers the templates of content/Effects whose component is Zorvane,
/// PowerOrb or FingerBeam (once per process; RegisterSkillTemplates calls it).
void RegisterSpecialSkillTemplates();

}  // namespace kestrix
