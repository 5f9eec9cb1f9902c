#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "fighters/FighterEnums.h"

namespace kestrix {

class BaseCharacter;

/// Base of every projectile: a pooled object that a state places, orients and
/// starts; it then flies, tests its own hits and returns itself to the pool.
class BaseSkill : public engine::Component {
public:
    bool IsSuperSkill = false;
    bool IsS3Skill = false;
    uint32_t targetMask = 0;
    engine::Ref<BaseCharacter> owner;

    /// targetMask = own layer | owner's opMask.
    virtual void StartSkill(BaseCharacter* skillOwner);
    virtual void SetHitData(HitDataIndexName /*hit*/, float /*multi*/) {}
    virtual void OwnerPushSpeed(float /*speed*/) {}
    virtual void OppenentPushSpeed(float /*speed*/) {}
    [[nodiscard]] virtual bool CanHitOppenent() { return false; }
    virtual void GetDestroy() {}
    [[nodiscard]] BaseCharacter* GetOwner() const { return owner.Get(); }
};

}  // namespace kestrix
