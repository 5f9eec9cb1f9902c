/*
 * Tests a fighter's melee box for overlap and links body boxes to their fighter. While the box is
 * active, Update tests it until something is struck; the box then switches itself off and reports
 * the point to its fighter. Activating the object again runs OnEnable, which arms it for one more
 * hit.
 */
#include "combat/CheckAtkCollider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "fighters/BaseCharacter.h"

namespace kestrix {

namespace {

BaseCharacter* FindFighterAbove(engine::Transform* t) {
    for (; t != nullptr; t = t->parent()) {
        if (auto* f = t->gameObject()->GetComponent<BaseCharacter>()) return f;
    }
    return nullptr;
}

}  // namespace

void CheckAtkCollider::Awake() {
    parent = FindFighterAbove(transform());
    collider = gameObject()->GetComponent<engine::BoxCollider2D>();
    _trans = transform();
}

void CheckAtkCollider::OnEnable() { isChecked = false; }

void CheckAtkCollider::Update() { CheckHit(); }

void CheckAtkCollider::CheckHit() {
    if (isChecked) return;
    // Catches a box that was not yet below its fighter when Awake ran.
    if (!parent) parent = FindFighterAbove(transform());
    BaseCharacter* fighter = parent.Get();
    const engine::BoxCollider2D* box = collider.Get();
    if (fighter == nullptr || box == nullptr) return;
    engine::Transform* t = transform();
    // The authored size only: neither the object's scale nor the box offset counts.
    engine::RaycastHit2D hit = engine::Physics2D::OverlapBox(t->position().XY(), box->size(), t->eulerZ(), opMask);
    if (!hit) return;
    // Disarmed before the report, so if hitOpponent activates the box again, that new arming is
    // kept.
    isChecked = true;
    gameObject()->SetActive(false);
    fighter->hitOpponent({hit.point.x, hit.point.y, 0.0f});
}

void HitboxArea::Awake() { parent = FindFighterAbove(transform()); }

}  // namespace kestrix
