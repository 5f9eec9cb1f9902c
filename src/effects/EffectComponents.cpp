/*
 * Supplies the small behaviours placed on effect objects, and turns effect descriptions in JSON
 * into templates that build such objects. RegisterEffectTemplates walks the effects directory once
 * and RegisterOne reads each description, capturing its settings in a builder that adds the
 * matching components whenever it runs. Components with OnSpawned arrange their own return to the
 * pool, while the others act from the frame updates.
 */
#include "effects/EffectComponents.h"

#include <algorithm>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "battle/InGameManager.h"
#include "effects/EffectRenderer.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/pool/SpawnPool.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/resources/Records.h"
#include "engine/resources/Resources.h"

namespace kestrix {

void AutoDestroyFX::OnSpawned(engine::SpawnPool& pool) {
    if (!pool.Despawn(gameObject(), lifeTime)) return;
}

void AutoPlayAudio::OnSpawned(engine::SpawnPool& pool) {
    float hold = lifeTime;
    if (engine::AudioSource* s = source.Get()) {
        // Without a battle there is no mute setting to obey, so the sound plays.
        InGameManager* battle = InGameManager::Peek();
        if (battle == nullptr || !battle->isMute) s->Play();
        // The clip's length counts even when muted, so the object lives equally long either way:
        // lifeTime 1 with a 2.4 s clip holds for 2.4 s.
        if (const auto& clip = s->clip()) hold = std::max(hold, clip->length());
    }
    (void)pool.Despawn(gameObject(), hold);
}

namespace {
void ScrollSprite(engine::Component* c, engine::Vector2 offset) {
    if (auto* r = c->GetComponent<engine::SpriteRenderer>()) r->material().mainTextureOffset = offset;
}
}  // namespace

void Parallax::Update() {
    // The offset comes from total game time, not from a running sum, so objects with equal speeds
    // stay in step whenever they appear.
    offset.x = engine::Time::time() * speed;
    ScrollSprite(this, offset);
}

void ScrollTexture::Update() { ScrollSprite(this, {engine::Time::time() * scrollSpeed, 0.0f}); }

void AutoMoveFX::Update() {
    engine::Transform* t = transform();
    // The direction is not normalised, so its length scales the speed: (0, 2, 0) at speed 5 moves
    // 10 units a second.
    t->SetPosition(t->position() + moveDirection * (speed * engine::Time::deltaTime()));
}

void RotateFollow::SetTarget(engine::Transform* target, engine::Transform* posTarget) {
    mTarget = target;
    mPosTarget = posTarget;
}

void RotateFollow::LateUpdate() {
    engine::Transform* target = mTarget.Get();
    // The rotation target is required: without it the position is not followed either.
    if (target == nullptr) return;
    transform()->SetLocalEulerZ(target->localEulerZ());
    if (engine::Transform* pos = mPosTarget.Get()) transform()->SetPosition(pos->position());
}

// Our transforms turn about z only: the spin is kept in `angle` and shown as z.
void Rotate::Start() { angle = {0, 0, transform()->localEulerZ()}; }

void Rotate::Update() {
    // The turn builds up at 100 degrees a second on top of the starting angle: from 30, half a
    // second later it shows 80.
    angle.y += 100.0f * engine::Time::deltaTime();
    transform()->SetLocalEulerZ(angle.z + angle.y);
}

namespace {

// A value of the wrong type gives the fallback, where a direct get would throw.
float Number(const nlohmann::json& j, const char* key, float fallback) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<float>() : fallback;
}

void RegisterOne(const std::string& path) {
    auto json = engine::Resources::LoadJson(path);
    if (!json || !json->is_object()) return;
    auto component = json->find("component");
    if (component == json->end() || !component->is_string() || !component->get<std::string>().empty()) return;
    // The builder keeps only what it needs from the file, so the document can be dropped.
    std::string name = path.substr(path.rfind('/') + 1);
    bool hasLife = false, hasMove = false;
    float lifeTime = 1.0f, speed = 0.0f;
    engine::Vector3 direction{};
    // The object's presence alone turns the behaviour on, and a missing lifeTime then means 1
    // second.
    if (auto it = json->find("autoDestroy"); it != json->end() && it->is_object()) {
        hasLife = true;
        lifeTime = Number(*it, "lifeTime", 1.0f);
    }
    if (auto it = json->find("autoMove"); it != json->end() && it->is_object()) {
        hasMove = true;
        speed = Number(*it, "speed", 0.0f);
        if (auto d = it->find("moveDirection"); d != it->end() && d->is_object())
            direction = {Number(*d, "x", 0), Number(*d, "y", 0), Number(*d, "z", 0)};
    }
    bool follow = engine::JsonOr(*json, "rotateFollow", false);
    bool rotate = engine::JsonOr(*json, "rotate", false);
    const EffectDesign* design = FindEffectDesign(path);
    // Captured by copy because the builder runs long after this function returns. The design is
    // copied only as a pointer, so it must outlive the template.
    engine::Templates::Register(path, [=]() {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->AddComponent<EffectLook>();
        go->AddComponent<EffectRenderer>()->SetDesign(design);
        if (hasLife) go->AddComponent<AutoDestroyFX>()->lifeTime = lifeTime;
        if (hasMove) {
            auto* move = go->AddComponent<AutoMoveFX>();
            move->moveDirection = direction;
            move->speed = speed;
        }
        // Does nothing until someone calls SetTarget on the built object.
        if (follow) go->AddComponent<RotateFollow>();
        if (rotate) go->AddComponent<Rotate>();
        return go;
    });
}

}  // namespace

void RegisterEffectTemplates() {
    static std::once_flag once;
    // Concurrent callers wait for the first to finish, and later calls return at once.
    std::call_once(once, [] {
        for (const std::string& path : engine::Resources::ListDir("Effects")) {
            // A template already registered under the same path is kept, so code that needs its
            // own builder can register first.
            if (path == "Effects/FighterEffectSet" || engine::Templates::Has(path)) continue;
            RegisterOne(path);
        }
    });
}

}  // namespace kestrix
