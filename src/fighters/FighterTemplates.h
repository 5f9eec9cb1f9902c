#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/resources/MathRecords.h"
#include "engine/resources/RecordFields.h"

namespace kestrix::engine {
class GameObject;
}

namespace kestrix {

/// Registers the fighter templates "Characters/PLAYER" and "Characters/AI"
/// (idempotent, process-wide). Each builds: root (fighter component, animator,
/// sound player, mover, effect spawner; AIControl on the AI), "BODY" with its
/// box collider on the side's body layer and HitboxArea, "SPRITE" under it with
/// the skeleton sets and the after-image, "SHADOW", and "ATK_COLLIDER".
void RegisterFighterTemplates();

/// Reads "Config/FighterBodies" afresh, logging each problem with the file and the field;
/// false when it is missing. For the content check (the game reads it once, on first use).
bool CheckFighterBodies();

/// Sizes the body box, the mover's edge box and the attack box of a built
/// fighter for its skeleton set (content "Config/FighterBodies"; the template
/// starts with the standard body). Unknown set: logged, sizes kept.
void ApplyFighterBody(engine::GameObject* fighter, int skeletonSetIndex);

}  // namespace kestrix
