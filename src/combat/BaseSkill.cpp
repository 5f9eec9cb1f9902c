/*
 * Ties a projectile to the fighter that fired it and sets which layers its hit tests can strike.
 */
#include "combat/BaseSkill.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Layers.h"
#include "fighters/BaseCharacter.h"

namespace kestrix {

void BaseSkill::StartSkill(BaseCharacter* skillOwner) {
    owner = skillOwner;
    // Keeping its own layer in the mask lets projectiles strike each other.
    targetMask = engine::Layers::Bit(gameObject()->layer()) | (skillOwner != nullptr ? skillOwner->opMask : 0u);
}

}  // namespace kestrix
