/*
 * Drives three special projectiles, a sustained beam, a flying orb and a needle that only grows,
 * and builds their templates from JSON. StartSkill prepares each one for its owner; the beam and
 * the orb then move and test an overlap box from Update, pass fighter contacts to GrindHit, which
 * counts lesser hits before the final one, and tell the owner's running state through Report. Two
 * beams that clash push each other by writing oppSpeed, which Move uses up.
 * RegisterSpecialSkillTemplates scans the effects folder once and registers a builder for each
 * matching file.
 */
#include "combat/SpecialSkills.h"

#include <cmath>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "combat/CheckAtkCollider.h"
#include "effects/EffectComponents.h"
#include "effects/EffectRenderer.h"
#include "effects/FighterEffectSpam.h"
#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Physics2D.h"
#include "engine/pool/SpawnPool.h"
#include "engine/resources/Records.h"
#include "engine/resources/Resources.h"
#include "engine/tween/Tween.h"
#include "fighters/BaseCharacter.h"

namespace kestrix {

using engine::Vector2;
using engine::Vector3;

namespace {

// Local units per pixel of a beam piece: the default widths of 64, 32 and 80 pixels become 16, 8
// and 20 units.
constexpr float kPixelsToUnits = 0.25f;
constexpr int kLesserHits = 5;
constexpr float kLesserHitInterval = 0.15f;

BaseCharacter* VictimOf(engine::GameObject* struck) {
    if (struck == nullptr) return nullptr;
    auto* area = struck->GetComponent<HitboxArea>();
    return area != nullptr ? area->parent.Get() : nullptr;
}

bool TakeHit(const BaseCharacter* owner, HitDataIndexName index, HitData& out) {
    const HitData* h = owner != nullptr ? owner->GetHitData(index) : nullptr;
    // out is written only when a record exists, so callers keep the returned flag beside the data
    // and test it before dealing the hit.
    if (h != nullptr) out = *h;
    return h != nullptr;
}

void SpawnHitFx(BaseCharacter* owner, const HitData& hit, Vector2 point) {
    if (owner == nullptr || hit.hitFx.empty()) return;
    FighterEffectSpam* fx = owner->effectSpam.Get();
    if (fx == nullptr) return;
    if (engine::GameObject* go = fx->SpawnPrefab(hit.hitFx)) go->transform()->SetPosition(Vector3(point));
}

/// One contact of a grinding projectile (beam, orb): a lesser hit at most every
/// 0.15 s until five have landed, then the final hit. True once the final hit landed.
bool GrindHit(BaseCharacter* owner, BaseCharacter* victim, Vector2 point, int& hitTime, float& lastHitTime,
              const HitData& hitNormal, bool hasHitNormal, const HitData& hitData, bool hasHitData) {
    // hitTime and lastHitTime belong to the projectile, not to a victim, so two victims share one
    // count. Five hits more than 0.15 s apart span over 0.6 s; the final hit has no wait of its
    // own and lands at the next contact after the fifth. A contact inside the interval does
    // nothing.
    if (hitTime < kLesserHits) {
        float now = engine::Time::time();
        if (now - lastHitTime > kLesserHitInterval) {
            ++hitTime;
            lastHitTime = now;
            if (hasHitNormal) victim->OnGetHit(hitNormal, Vector3(point));
            SpawnHitFx(owner, hitNormal, point);
        }
        return false;
    }
    if (hasHitData) victim->OnGetHit(hitData, Vector3(point));
    SpawnHitFx(owner, hitData, point);
    return true;
}

/// Sparks at the head while this beam presses against another, and how hard each
/// pushes, so the drawing can show who is winning (drawing only).
void ShowClash(const Zorvane& beam, const Zorvane& other) {
    auto* fx = beam.GetComponent<EffectRenderer>();
    if (fx == nullptr) return;
    const auto* look = other.GetComponent<EffectLook>();
    const BaseCharacter* owner = beam.GetOwner();
    fx->NoteClash(beam.currentSpeed, other.currentSpeed, look != nullptr ? look->color : engine::Color::White(),
                  owner != nullptr && !owner->IsPlayerSide());
}

/// Tells the owner's running state what the projectile did.
void Report(BaseCharacter* owner, bool isEndSkill, bool isHitSuperSkill, bool isLosehitFight) {
    if (owner == nullptr || owner->currentState == nullptr) return;
    // The parameter lives on this stack frame, so its address is good only during the call. The
    // flag sets in use are true, true, true for a lost clash, false, true, false for a clash that
    // begins, and true, false, false for a landed final hit.
    SuperSkillReloadParam p(isEndSkill, isHitSuperSkill, isLosehitFight);
    owner->currentState->ReloadState(&p);
}

void Tint(engine::GameObject* go, const BaseCharacter* owner) {
    if (owner == nullptr) return;
    if (auto* look = go->GetComponent<EffectLook>()) look->color = owner->KiColor();
    for (int i = 0; i < go->transform()->childCount(); ++i) {
        if (auto* look = go->transform()->GetChild(i)->gameObject()->GetComponent<EffectLook>())
            look->color = owner->KiColor();
    }
}

}  // namespace

// ---- Zorvane ----

float Zorvane::WorldScaleX() const {
    // Mirroring makes the scale negative, so only its size counts. Move divides by the result, and
    // a scale near zero is replaced by 1 to keep that division finite.
    float s = std::fabs(transform()->lossyScale().x);
    return s > 1e-4f ? s : 1.0f;
}

Vector2 Zorvane::Direction() const {
    // The local x axis in the world, mirroring and rotation included.
    Vector3 d = transform()->TransformPoint({1, 0, 0}) - transform()->position();
    Vector2 v = d.XY();
    float len = v.Magnitude();
    return len > 0.0f ? v / len : Vector2{1, 0};
}

void Zorvane::Measure() {
    // Measuring waits for the first StartSkill because Build fills in the pixel widths after the
    // component is added. The middle width is kept at 1e-3 or more since Move divides by it.
    measured_ = true;
    startSprWidth = startPixels * kPixelsToUnits;
    midSprWidth = std::max(midPixels * kPixelsToUnits, 1e-3f);
    endSprWidth = endPixels * kPixelsToUnits;
    boxCollider2D = GetComponent<engine::BoxCollider2D>();
}

// Only the end piece follows endDistance; the collider spans the full currentDistance. Move passes
// one unit less than the length, so at 100 the end piece sits at 99 while the box is 100 long with
// its centre at 50.
void Zorvane::Layout(float endDistance) {
    // Pieces are children of the beam, so local placement carries rotation and mirroring.
    if (engine::Transform* e = endPoint.Get()) e->SetLocalPosition({endDistance, 0, 0});
    if (engine::BoxCollider2D* box = boxCollider2D.Get()) {
        box->SetSize({currentDistance, box->size().y});
        box->SetOffset({currentDistance / 2.0f, 0});
    }
}

void Zorvane::StartSkill(BaseCharacter* skillOwner) {
    BaseSkill::StartSkill(skillOwner);
    if (!measured_) Measure();
    _mTrans = transform();
    // ULTIMATE_MOVE_0 holds the final hit and ULTIMATE_MOVE_1 the lesser ones, the reverse of the
    // order in which they land.
    hasHitData = TakeHit(skillOwner, HitDataIndexName::ULTIMATE_MOVE_0, hitData);
    hasHitNormal = TakeHit(skillOwner, HitDataIndexName::ULTIMATE_MOVE_1, hitNormal);
    currentSpeed = moveSpeed;
    oppSpeed = 0.0f;
    lastHitTime = 0.0f;
    hitTime = 0;
    isEndSkill = isCheckHitKiBeam = canHitOp = false;
    moveDirection = transform()->localScale().x > 0.0f ? 1.0f : -1.0f;
    currentDistance = MinDistance();
    Layout(currentDistance);
    if (engine::Transform* m = midPoint.Get()) m->SetLocalScale({1, m->localScale().y, 1});
    midTiling = {1, textureScale.y};
    Tint(gameObject(), skillOwner);
}

void Zorvane::Update() {
    if (isEndSkill || !owner) return;
    Move();
    if (!gameObject()->activeSelf()) return;  // taken back by a lost clash
    CheckHit();
}

void Zorvane::Move() {
    // Speeds are in world units and currentDistance is local, hence the division: a net speed of
    // 300 over 0.02 s is 6 units, or 3 at scale 2. With oppSpeed above currentSpeed the beam
    // shrinks.
    currentDistance += (currentSpeed - oppSpeed) * engine::Time::deltaTime() / WorldScaleX();
    Layout(currentDistance - 1.0f);
    // Number of middle-piece widths between the caps: at 100 units, (100 - 16 - 20) / 8 = 8. The
    // same number scales the piece and sets its tiling, so the texture repeats as the beam grows.
    float stretch = (currentDistance - startSprWidth - endSprWidth) / midSprWidth;
    if (engine::Transform* m = midPoint.Get()) m->SetLocalScale({stretch, m->localScale().y, 1});
    midTiling = {stretch, textureScale.y};
    // A push counts for one Move only; the opposing beam must set it again from its CheckHit, so
    // the shrinking stops once contact ends.
    oppSpeed = 0.0f;
    // Shorter than its two caps, 36 units with the default pieces, the beam has lost the clash.
    // The state may take it back during this call, which is why Update checks activeSelf
    // afterwards.
    if (currentDistance < MinDistance()) Report(owner.Get(), true, true, true);
}

bool Zorvane::CanHitOppenent() {
    engine::Transform* s = startPoint.Get();
    Vector2 origin = (s != nullptr ? s->position() : transform()->position()).XY();
    float angle = s != nullptr ? s->eulerZ() : transform()->eulerZ();
    // The box is 2000 long with its centre 1000 ahead, so it covers the lane from the start piece
    // to 2000 units forward, not just the beam's present reach.
    Vector2 centre = origin + Direction() * 1000.0f;
    engine::HitList2D hits = engine::Physics2D::OverlapBoxAll(centre, {2000.0f, height}, angle, targetMask);
    engine::BoxCollider2D* own = boxCollider2D.Get();
    for (const engine::RaycastHit2D& h : hits) {
        if (h.collider == own) continue;
        if (h.gameObject->CompareTag("KI_BLAST") || h.gameObject->CompareTag("KI_BEAM")) continue;
        if (h.gameObject->GetComponent<HitboxArea>() != nullptr) return true;
    }
    return false;
}

void Zorvane::CheckHit() {
    engine::Transform* s = startPoint.Get();
    engine::Transform* e = endPoint.Get();
    Vector2 a = (s != nullptr ? s->position() : transform()->position()).XY();
    Vector2 b = e != nullptr ? e->position().XY() : a + Direction() * (currentDistance * WorldScaleX());
    float angle = s != nullptr ? s->eulerZ() : transform()->eulerZ();
    engine::HitList2D hits =
        engine::Physics2D::OverlapBoxAll((a + b) * 0.5f, {(b - a).Magnitude(), height}, angle, targetMask);
    engine::BoxCollider2D* own = boxCollider2D.Get();
    BaseCharacter* o = owner.Get();
    for (const engine::RaycastHit2D& h : hits) {
        if (h.collider == own) continue;
        engine::GameObject* go = h.gameObject;
        if (go->CompareTag("KI_BLAST")) {
            if (auto* other = go->GetComponent<BaseSkill>()) other->GetDestroy();
            continue;
        }
        if (go->CompareTag("KI_BEAM")) {
            // Only another beam can be a clash partner (orbs and the visual needle beam cannot).
            auto* other = go->GetComponent<Zorvane>();
            if (other == nullptr || other == this) continue;
            // The first contact with another beam decides for the rest of this run.
            // isCheckHitKiBeam is set before the test, so if either side has no fighter in its
            // lane, canHitOp stays false and this beam ignores other beams from then on.
            if (!isCheckHitKiBeam) {
                isCheckHitKiBeam = true;
                if (other->CanHitOppenent() && CanHitOppenent()) {
                    canHitOp = true;
                    ShowClash(*this, *other);
                    // Each beam writes its speed into the other: at 300 against 200 and unit
                    // scale, one grows by 100 a second while the other shrinks by 100. Returning
                    // here spares the fighters later in the hit list while the clash lasts.
                    other->OppenentPushSpeed(currentSpeed);
                    Report(o, false, true, false);
                    return;
                }
            } else if (canHitOp) {
                ShowClash(*this, *other);
                other->OppenentPushSpeed(currentSpeed);
                return;
            }
            continue;
        }
        BaseCharacter* victim = VictimOf(go);
        if (victim == nullptr) continue;
        // Set before the hit goes out, because GrindHit lands the final hit on this same contact
        // and the report that follows may end the state.
        if (hitTime >= kLesserHits) isEndSkill = true;
        if (GrindHit(o, victim, h.point, hitTime, lastHitTime, hitNormal, hasHitNormal, hitData, hasHitData)) {
            Report(o, true, false, false);
            return;
        }
    }
}

// ---- PowerOrb ----

void PowerOrb::OnSpawned(engine::SpawnPool& pool) {
    // A pooled orb still has its fields from the last flight. Clearing grown_ makes the graphic
    // grow again, and clearing isStartMove holds the orb in place until StartSkill launches it.
    pool_ = &pool;
    isStartMove = false;
    isEndSkill = false;
    isLeaving = false;
    grown_ = false;
}

void PowerOrb::OnDespawned(engine::SpawnPool& /*pool*/) { isStartMove = false; }

void PowerOrb::StartSkill(BaseCharacter* skillOwner) {
    BaseSkill::StartSkill(skillOwner);
    hasHitData = TakeHit(skillOwner, HitDataIndexName::ULTIMATE_MOVE_0, hitData);
    hasHitNormal = TakeHit(skillOwner, HitDataIndexName::ULTIMATE_MOVE_1, hitNormal);
    currentSpeed = moveSpeed;
    oppSpeed = 0.0f;
    lastHitTime = 0.0f;
    hitTime = 0;
    isEndSkill = isCheckHitKiBeam = canHitOp = false;
    mCollider = GetComponent<engine::BoxCollider2D>();
    isStartMove = true;
    // Launched on the way out of the ultimate, the entry is already over: its report goes nowhere.
    launchedInUltimate_ = skillOwner != nullptr && skillOwner->stateID() == StateID::UltimateMoveStateID;
    launchEntry_ = skillOwner != nullptr ? skillOwner->stateEntry() : 0;
    Tint(gameObject(), skillOwner);
}

bool PowerOrb::LauncherRuns(const BaseCharacter* o) const {
    // The state id alone is not enough: an orb launched in entry 7 that lands its final hit during
    // entry 9 may find the same ultimate id, but the number differs and the report is dropped.
    return o != nullptr && launchedInUltimate_ && o->stateID() == StateID::UltimateMoveStateID &&
           o->stateEntry() == launchEntry_;
}

void PowerOrb::Update() {
    // Growth starts at the first Update after spawning, ahead of the isStartMove test, so the orb
    // swells while it waits to be launched. Only the child graphic is scaled; the collider on the
    // root keeps its size.
    if (!grown_) {
        grown_ = true;
        if (transform()->childCount() > 0) {
            mGraphic = transform()->GetChild(0);
            engine::Transform* g = mGraphic.Get();
            g->SetLocalScale({0.1f, 0.1f, 0.1f});
            (void)engine::Tween::Scale(g, 1.0f, ScaleTime);  // the template's graphic is at unit scale
        }
    }
    if (!isStartMove) return;
    Move();
    // Once isEndSkill is set the orb still moves but no longer strikes, which lets it fly on past
    // its victim after the final hit.
    if (!isEndSkill && owner && gameObject()->activeSelf()) CheckHit();
    Vector3 p = transform()->position();
    // isLeaving makes the request go out once; the orb is still outside the limit during the
    // one-second delay and would otherwise ask again each frame.
    if (!isLeaving && (std::fabs(p.x) > kArenaLimit || std::fabs(p.y) > kArenaLimit)) {
        isLeaving = true;
        if (pool_ == nullptr || !pool_->Despawn(gameObject(), 1.0f)) engine::Destroy(gameObject(), 1.0f);
    }
}

void PowerOrb::Move() {
    Vector2 step = transform()->right() * (currentSpeed * engine::Time::deltaTime());
    transform()->SetPosition(transform()->position() + Vector3(step));
}

bool PowerOrb::CanHitOppenent() {
    Vector2 dir = transform()->right();
    Vector2 centre = transform()->position().XY() + dir * 1000.0f;
    float h = mCollider ? mCollider->size().y : 1.0f;
    engine::HitList2D hits = engine::Physics2D::OverlapBoxAll(centre, {2000.0f, h}, transform()->eulerZ(), targetMask);
    for (const engine::RaycastHit2D& hit : hits) {
        if (hit.collider == mCollider.Get()) continue;
        if (hit.gameObject->CompareTag("KI_BLAST") || hit.gameObject->CompareTag("KI_BEAM")) continue;
        if (hit.gameObject->GetComponent<HitboxArea>() != nullptr) return true;
    }
    return false;
}

void PowerOrb::CheckHit() {
    engine::BoxCollider2D* own = mCollider.Get();
    Vector2 size = own != nullptr ? own->size() : Vector2{1, 1};
    Vector3 scale = transform()->lossyScale();
    // The overlap box is in world units: a 10 by 10 collider at scale (-2, 2) becomes 20 by 20,
    // the absolute value removing the mirroring.
    size = {size.x * std::fabs(scale.x), size.y * std::fabs(scale.y)};
    engine::HitList2D hits =
        engine::Physics2D::OverlapBoxAll(transform()->position().XY(), size, transform()->eulerZ(), targetMask);
    BaseCharacter* o = owner.Get();
    for (const engine::RaycastHit2D& h : hits) {
        if (h.collider == own) continue;
        engine::GameObject* go = h.gameObject;
        if (go->CompareTag("KI_BLAST")) {
            if (auto* other = go->GetComponent<BaseSkill>()) other->GetDestroy();
            continue;
        }
        BaseCharacter* victim = VictimOf(go);
        if (victim == nullptr) {
            currentSpeed = moveSpeed;
            continue;
        }
        // Slowed to a fifth while it grinds; full speed again for the final hit.
        const bool final = hitTime >= kLesserHits;
        currentSpeed = final ? moveSpeed : moveSpeed / 5.0f;
        if (final) isEndSkill = true;
        if (GrindHit(o, victim, h.point, hitTime, lastHitTime, hitNormal, hasHitNormal, hitData, hasHitData)) {
            if (LauncherRuns(o)) Report(o, true, false, false);
            return;
        }
    }
}

// ---- FingerBeam ----

void FingerBeam::StartSkill(BaseCharacter* skillOwner) {
    BaseSkill::StartSkill(skillOwner);
    if (!measured_) {
        measured_ = true;
        // The needle draws its pieces at pieceScale of the beam's.
        startSprWidth = startPixels * kPixelsToUnits * pieceScale;
        midSprWidth = std::max(midPixels * kPixelsToUnits * pieceScale, 1e-3f);
        endSprWidth = endPixels * kPixelsToUnits * pieceScale;
        boxCollider2D = GetComponent<engine::BoxCollider2D>();
    }
    moveDirection = transform()->localScale().x > 0.0f ? 1.0f : -1.0f;
    // Unlike the sustained beam, the needle begins with one middle piece between its caps: at
    // pieceScale 0.5 with the default widths that is 8 + 4 + 10 = 22 units.
    currentDistance = startSprWidth + midSprWidth + endSprWidth;
    Layout();
    if (engine::Transform* m = midPoint.Get()) m->SetLocalScale({1, m->localScale().y, 1});
    currentMaterial = {1, 1};
    Tint(gameObject(), skillOwner);
}

void FingerBeam::Layout() {
    if (engine::Transform* e = endPoint.Get()) e->SetLocalPosition({currentDistance, 0, 0});
    if (engine::BoxCollider2D* box = boxCollider2D.Get()) {
        box->SetSize({currentDistance, box->size().y});
        box->SetOffset({currentDistance / 2.0f, 0});
    }
}

void FingerBeam::Update() {
    currentDistance += moveSpeed * engine::Time::deltaTime();
    Layout();
    float stretch = (currentDistance - startSprWidth - endSprWidth) / midSprWidth;
    if (engine::Transform* m = midPoint.Get()) m->SetLocalScale({stretch, m->localScale().y, 1});
    currentMaterial = {stretch, 1};
}

// ---- templates ----

namespace {

float Number(const nlohmann::json& j, const char* key, float fallback) {
    // A missing key and a value of another type both give the fallback, so a wrongly typed setting
    // does not throw.
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<float>() : fallback;
}

/// A piece's width in pixels, from its beam_piece shape (else its size at 0.25 units per pixel).
float PiecePixels(const std::string& path, float fallback) {
    auto json = engine::Resources::LoadJson(path);
    if (!json || !json->is_object()) return fallback;
    if (auto shapes = json->find("shapes"); shapes != json->end() && shapes->is_array()) {
        for (const auto& s : *shapes) {
            if (s.is_object() && engine::JsonOr(s, "kind", std::string()) == "beam_piece")
                return Number(s, "pixelWidth", fallback);
        }
    }
    // size is in units, so it is turned back into pixels: an x of 8 gives 8 / 0.25 = 32. The
    // fallback is converted to units first so that the division restores it.
    if (auto size = json->find("size"); size != json->end() && size->is_object())
        return Number(*size, "x", fallback * kPixelsToUnits) / kPixelsToUnits;
    return fallback;
}

// Settings of one template, copied whole into its builder. autoDestroy adds a timer only when
// above 0, so -1 means none. design is a borrowed pointer and must stay valid for as long as the
// builder can run.
struct SpecialTemplate {
    std::string name;
    std::string component;
    bool isSuperSkill = true;
    float height = 22.0f;
    float moveSpeed = 1.0f;
    float scaleTime = 1.0f;
    float pieceScale = 1.0f;
    float autoDestroy = -1.0f;
    bool rotate = false;
    Vector2 textureScale{1, 1};
    Vector2 size{10, 10};
    Vector2 offset{0, 0};
    std::string tag = "KI_BEAM";
    std::string pieces[3];
    float pixels[3] = {64, 32, 80};
    const EffectDesign* design = nullptr;
};

engine::Transform* MakePiece(engine::GameObject* root, const char* name, const std::string& path, float scale) {
    // An empty or unregistered path falls back to a bare object with an EffectLook, so the beam
    // still gets a piece to place.
    engine::GameObject* go = (!path.empty() && engine::Templates::Has(path)) ? engine::Instantiate(path) : nullptr;
    if (go == nullptr) {
        go = engine::GameObject::Create(name);
        go->AddComponent<EffectLook>();
    }
    go->SetName(name);
    engine::Transform* t = go->transform();
    t->SetParent(root->transform(), false);
    // The local placement is reset because an instantiated piece may bring its own; Layout later
    // writes local positions and relies on the pieces lying along the root's x axis.
    t->SetLocalPosition({0, 0, 0});
    t->SetLocalEulerZ(0.0f);
    t->SetLocalScale({scale, scale, 1});
    return t;
}

engine::GameObject* Build(const SpecialTemplate& t) {
    engine::GameObject* go = engine::GameObject::Create(t.name);
    go->SetLayer(engine::Layers::Skill);
    go->SetTag(t.tag);
    go->AddComponent<EffectLook>();
    // The orb is drawn on its growing graphic; beams on the root (head sparks) and their pieces.
    if (t.component != "PowerOrb") go->AddComponent<EffectRenderer>()->SetDesign(t.design);
    go->AddComponent<engine::BoxCollider2D>(t.size, t.offset)->SetIsTrigger(true);
    if (t.autoDestroy > 0.0f) go->AddComponent<AutoDestroyFX>()->lifeTime = t.autoDestroy;
    if (t.component == "Zorvane") {
        auto* beam = go->AddComponent<Zorvane>();
        beam->IsSuperSkill = t.isSuperSkill;
        beam->height = t.height;
        beam->moveSpeed = t.moveSpeed;
        beam->textureScale = t.textureScale;
        beam->startPixels = t.pixels[0];
        beam->midPixels = t.pixels[1];
        beam->endPixels = t.pixels[2];
        beam->startPoint = MakePiece(go, "startPoint", t.pieces[0], 1.0f);
        beam->midPoint = MakePiece(go, "midPoint", t.pieces[1], 1.0f);
        // Directly after the start cap: 64 pixels * 0.25 = 16 units. Layout does not move this
        // piece; only its x scale changes as the beam grows.
        beam->midPoint->SetLocalPosition({t.pixels[0] * kPixelsToUnits, 0, 0});
        beam->endPoint = MakePiece(go, "endPoint", t.pieces[2], 1.0f);
    } else if (t.component == "PowerOrb") {
        auto* orb = go->AddComponent<PowerOrb>();
        orb->IsSuperSkill = t.isSuperSkill;
        orb->moveSpeed = t.moveSpeed;
        orb->ScaleTime = t.scaleTime;
        engine::GameObject* graphic = engine::GameObject::Create("Graphic");
        graphic->AddComponent<EffectLook>();
        graphic->AddComponent<EffectRenderer>()->SetDesign(t.design);
        if (t.rotate) graphic->AddComponent<Rotate>();  // the spin stays off the flight axis
        graphic->transform()->SetParent(go->transform(), false);
    } else {
        auto* needle = go->AddComponent<FingerBeam>();
        needle->IsSuperSkill = t.isSuperSkill;
        needle->height = t.height;
        needle->moveSpeed = t.moveSpeed;
        needle->pieceScale = t.pieceScale;
        needle->startPixels = t.pixels[0];
        needle->midPixels = t.pixels[1];
        needle->endPixels = t.pixels[2];
        needle->startPoint = MakePiece(go, "startPoint", t.pieces[0], t.pieceScale);
        needle->midPoint = MakePiece(go, "midPoint", t.pieces[1], t.pieceScale);
        needle->midPoint->SetLocalPosition({t.pixels[0] * kPixelsToUnits * t.pieceScale, 0, 0});
        needle->endPoint = MakePiece(go, "endPoint", t.pieces[2], t.pieceScale);
    }
    return go;
}

void RegisterOne(const std::string& path, const nlohmann::json& json, const std::string& component) {
    SpecialTemplate t;
    t.name = path.substr(path.rfind('/') + 1);
    t.component = component;
    t.isSuperSkill = engine::JsonOr(json, "isSuperSkill", component != "FingerBeam");
    t.rotate = engine::JsonOr(json, "rotate", false);
    const nlohmann::json* pieces = nullptr;
    if (auto p = json.find("pieces"); p != json.end() && p->is_object()) pieces = &*p;
    if (auto s = json.find("settings"); s != json.end() && s->is_object()) {
        t.height = Number(*s, "height", t.height);
        t.moveSpeed = Number(*s, "moveSpeed", t.moveSpeed);
        t.scaleTime = Number(*s, "ScaleTime", t.scaleTime);
        t.pieceScale = Number(*s, "pieceScale", t.pieceScale);
        if (auto ts = s->find("textureScale"); ts != s->end() && ts->is_object())
            t.textureScale = {Number(*ts, "x", 1), Number(*ts, "y", 1)};
        // Pieces listed inside settings win over those at the top level.
        if (auto p = s->find("pieces"); p != s->end() && p->is_object()) pieces = &*p;
    }
    if (pieces != nullptr) {
        const char* keys[3] = {"start", "middle", "end"};
        for (int i = 0; i < 3; ++i) {
            t.pieces[i] = engine::JsonOr(*pieces, keys[i], std::string());
            if (!t.pieces[i].empty()) t.pixels[i] = PiecePixels(t.pieces[i], t.pixels[i]);
        }
    }
    if (auto c = json.find("collider"); c != json.end() && c->is_object()) {
        if (auto sz = c->find("size"); sz != c->end() && sz->is_object())
            t.size = {Number(*sz, "x", 10), Number(*sz, "y", 10)};
        if (auto of = c->find("offset"); of != c->end() && of->is_object())
            t.offset = {Number(*of, "x", 0), Number(*of, "y", 0)};
        t.tag = engine::JsonOr(*c, "tag", t.tag);
    }
    // An autoDestroy object without lifeTime means 1 second; with no such object the value stays
    // -1 and no timer is added.
    if (auto a = json.find("autoDestroy"); a != json.end() && a->is_object())
        t.autoDestroy = Number(*a, "lifeTime", 1.0f);
    t.design = FindEffectDesign(path);
    // The builder captures its own copy of t, since this function's locals are gone by the time a
    // template is instantiated.
    engine::Templates::Register(path, [t]() { return Build(t); });
}

}  // namespace

void RegisterSpecialSkillTemplates() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterEffectTemplates();  // the beam pieces are plain effects
        for (const std::string& path : engine::Resources::ListDir("Effects")) {
            // A path that already has a template is left as it is, so an earlier registration
            // wins.
            if (engine::Templates::Has(path)) continue;
            auto json = engine::Resources::LoadJson(path);
            if (!json || !json->is_object()) continue;
            std::string component = engine::JsonOr(*json, "component", std::string());
            if (component == "Zorvane" || component == "PowerOrb" || component == "FingerBeam")
                RegisterOne(path, *json, component);
        }
    });
}

}  // namespace kestrix
