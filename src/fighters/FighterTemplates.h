#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/resources/MathRecords.h"
#include "engine/resources/Records.h"

namespace kestrix {

/// Registers the fighter templates "Characters/PLAYER" and "Characters/AI"
/// (idempotent, process-wide). Each builds: root (fighter component, animator,
/// sound player, mover, effect spawner; AIControl on the AI), "BODY" with its
/// box collider on the side's body layer and HitboxArea, "SPRITE" under it with
/// the skeleton sets and the after-image, "SHADOW", and "ATK_COLLIDER".
void RegisterFighterTemplates();

}  // namespace kestrix
