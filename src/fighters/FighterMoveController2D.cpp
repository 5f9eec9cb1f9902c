/*
 * Moves a fighter by displacements kept inside the map rectangle and records which edges it
 * touches. move clamps and then translates; moveATK adds a raycast against EnemyMask between the
 * two steps. The contact flags are refreshed by Update, not by the moves, so after a move they
 * describe the earlier position until the next refresh. The flags measure with colliderSize, while
 * the clamp measures with the body collider.
 */
#include "fighters/FighterMoveController2D.h"

#include "battle/MapInfo.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/runtime/Services.h"

namespace kestrix {

using engine::Vector2;

void FighterMoveController2D::Awake() {
    _mTrans = transform();
    // Without a "BODY" child both references stay empty, and the movement code then uses a half
    // size of 0.
    if (engine::Transform* body = transform()->Find("BODY")) {
        bodyBoxCollider = body->gameObject()->GetComponent<engine::BoxCollider2D>();
        if (engine::Transform* shadow = body->Find("SHADOW")) shadowObj = shadow->gameObject();
    }
    FindMap();
}

void FighterMoveController2D::Start() { FindMap(); }

void FighterMoveController2D::FindMap() {
    // Searches only while there is no map, so the call on each refresh picks up a map that appears
    // after Start.
    if (!mapInfo) mapInfo = MapInfo::FindCurrent();
}

void FighterMoveController2D::Update() { UpdateCollisionState(); }

void FighterMoveController2D::UpdateCollisionState() {
    FindMap();
    // Must precede reset(), which clears below.
    collisionState.wasGroundedLastFrame = collisionState.below;
    collisionState.reset();
    if (const MapInfo* map = mapInfo.Get()) {
        Vector2 h = colliderSize * 0.5f;
        Vector2 p = transform()->position().XY();
        // With p.y 10, h.y 5 and ground 4 the gap is 1, under 2, so the fighter is grounded. A box
        // already past the edge gives a negative gap and counts too.
        collisionState.below = (p.y - h.y) - map->ground < checkMapValue;
        collisionState.above = map->sky - (h.y + p.y) < checkMapValue;
        collisionState.left = (p.x - h.x) - map->left < checkMapValue;
        collisionState.right = map->right - (h.x + p.x) < checkMapValue;
    }
    // True for one refresh per landing, as the next one finds wasGroundedLastFrame set.
    collisionState.becameGroundedThisFrame = !collisionState.wasGroundedLastFrame && collisionState.below;
    if (engine::GameObject* shadow = shadowObj.Get()) {
        if (shadow->activeSelf() != collisionState.below) shadow->SetActive(collisionState.below);
        shadow->transform()->SetEulerZ(0.0f);
    }
}

Vector2 FighterMoveController2D::ClampToMap(Vector2 delta) const {
    const MapInfo* map = mapInfo.Get();
    if (map == nullptr) return delta;
    Vector2 h{0, 0};
    if (const engine::BoxCollider2D* box = bodyBoxCollider.Get()) h = box->size() * 0.5f;
    Vector2 p = transform()->position().XY();
    if (delta.x != 0.0f) {
        if (delta.x < 0.0f) {
            float edge = p.x - h.x;
            // Shortens the step to the remaining gap. Mirrored on the right: p.x 8, h.x 1, right
            // 10 and delta 5 give edge 9 and a step of 1. If the box is already outside and moves
            // further out, the result points back inside.
            if (edge + delta.x < map->left) delta.x = map->left - edge;
        } else {
            float edge = p.x + h.x;
            if (edge + delta.x > map->right) delta.x = map->right - edge;
        }
    }
    if (delta.y != 0.0f) {
        if (delta.y < 0.0f) {
            float edge = p.y - h.y;
            if (edge + delta.y < map->ground) delta.y = map->ground - edge;
        } else {
            float edge = p.y + h.y;
            if (edge + delta.y > map->sky) delta.y = map->sky - edge;
        }
    }
    return delta;
}

void FighterMoveController2D::Translate(Vector2 delta) {
    engine::Transform* t = transform();
    t->SetPosition(t->position() + engine::Vector3(delta));
    float dt = engine::Time::deltaTime();
    // With a zero time step the last velocity is kept, which avoids dividing by zero.
    if (dt > 0.0f) velocity = delta / dt;
}

void FighterMoveController2D::move(Vector2 deltaMovement) { Translate(ClampToMap(deltaMovement)); }

void FighterMoveController2D::moveATK(Vector2 deltaMovement) {
    Vector2 delta = ClampToMap(deltaMovement);
    float len = delta.Magnitude();
    if (len > 0.0f) {
        float half = 0.0f;
        if (const engine::BoxCollider2D* box = bodyBoxCollider.Get()) half = box->size().x * 0.5f;
        Vector2 origin = transform()->position().XY();
        // The ray starts at the body's centre, so it needs half a width more than the step to
        // cover what the front edge reaches.
        engine::RaycastHit2D hit = engine::Physics2D::Raycast(origin, delta / len, len + half, EnemyMask);
        if (hit) {
            float d = hit.distance;
            // With len 10, half 2 and a hit at 7, the step is scaled by (7 - 2) / 10 to 5, which
            // puts the front edge at the hit point. A hit within half a width cancels the step,
            // where the formula would go backwards.
            delta = d <= half ? Vector2{0, 0} : delta * ((d - half) / len);
        }
    }
    Translate(delta);
}

Vector2 FighterMoveController2D::CalDashPosition(Vector2 /*opPos*/) {
    engine::Random& random = engine::Services::Random();
    float a = random.Range(-1.0f, 1.0f);
    float b = random.Range(-1.0f, 1.0f);
    // Draws of 0.3 and 0.4 normalize to (0.6, 0.8) and give the offset (12, 16).
    return Vector2{a, b}.Normalized() * 20.0f;
}

}  // namespace kestrix
