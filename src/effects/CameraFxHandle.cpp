/*
 * Drives the battle camera: it follows two fighters and answers the fight's camera cues with
 * shakes, a close-up and slow motion. Awake subscribes to the cues and sets up the close-up's two
 * drawing nodes, while framing waits until SetP has supplied the fighters. LateUpdate then fades
 * the backdrop and frames the fight, except during a close-up, which holds the view where
 * StartSkillCutscene put it. CameraShake moves a child node, so its offsets add to the rig's
 * position instead of competing with it.
 */
#include "effects/CameraFxHandle.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/TouchControls.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Services.h"
#include "battle/BattleContext.h"
#include "battle/MapInfo.h"
#include "effects/CutsceneBackdrop.h"
#include "fighters/BaseCharacter.h"

namespace kestrix {

using engine::Vector3;

void CameraShake::Awake() { camTransform = transform(); }

// Offsets are added to this stored position, not to the current one, so a shake cannot drift.
void CameraShake::OnEnable() { originalPos = transform()->localPosition(); }

void CameraShake::Update() {
    // With no time passing the shake would not run down, and the view would jitter for the whole
    // pause.
    if (engine::Time::timeScale() == 0.0f) return;
    engine::Transform* t = transform();
    if (shakeDuration <= 0.0f) {
        shakeDuration = 0.0f;
        t->SetLocalPosition(originalPos);
        t->SetLocalEulerZ(0.0f);
        return;
    }
    // A point inside the unit sphere by rejection, from the world's seeded source.
    engine::Random& random = engine::Services::Random();
    Vector3 p;
    do {
        p = {random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f)};
    } while (p.x * p.x + p.y * p.y + p.z * p.z > 1.0f);
    t->SetLocalPosition(originalPos + p * shakeAmount);
    t->SetLocalEulerZ(random.Value() * shakeAmount);
    shakeDuration -= engine::Time::deltaTime();
    // At the default maximum of 0.7, a flash shake falls from 1.4 to about 0.8 in its 0.3 s, and a
    // short one from 0.35 to about 0.05 in 0.15 s.
    shakeAmount -= 2.0f * engine::Time::deltaTime();
}

void CameraFxHandle::SetP(engine::Transform* p1, engine::Transform* p2) {
    if (engine::GameObject* mapObject = engine::GameObject::FindWithTag("MAP"))
        mapInfo = mapObject->GetComponent<MapInfo>();
    _trans = transform();
    targetPosition = transform()->position();
    targetOrthographicSize = kNearSize;
    mainCamera = engine::Camera::main();
    shake = gameObject()->GetComponentInChildren<CameraShake>(false);
    // The height limit follows the screen shape: 180 wide at 16:9 gives 101.25. It is worked out
    // only here, so a later change of aspect needs another SetP.
    minCamHeight = minCamWidth / engine::Camera::aspect();
    playerP1 = p1;
    npcP2 = p2;
    showOnlyP1 = false;
    showOnlyP2 = false;
    isInitDone = true;
}

void CameraFxHandle::ShowP1() {
    showOnlyP1 = true;
    showOnlyP2 = false;
}

void CameraFxHandle::ShowP2() {
    showOnlyP2 = true;
    showOnlyP1 = false;
}

void CameraFxHandle::ResetShow() {
    showOnlyP1 = false;
    showOnlyP2 = false;
}

void CameraFxHandle::Awake() {
    // The handler captures this rig, so the token must be kept for OnDestroy to unsubscribe it.
    eventToken_ = BattleContext::Current().events.Subscribe([this](const BattleEvent& e) {
        if (e.kind != BattleEventKind::CameraCue) return;
        switch (static_cast<CameraCue>(e.detail)) {
            case CameraCue::Shake: ShakeShort(); break;
            case CameraCue::FlashShake: ShakeNormalWithFlash(); break;
            case CameraCue::CloseUpStart: StartSkillCutscene(e.fighter); break;
            case CameraCue::CloseUpEnd: EndSkillCutscene(); break;
            case CameraCue::KnockOut: StartDeadFX(e.fighter); break;
        }
    });
    // The close-up's backdrop and decoration are the rig's own drawing.
    if (!CutsceneBG) {
        engine::GameObject* bg = engine::GameObject::Create("CutsceneBG");
        bg->transform()->SetParent(transform(), false);
        bg->AddComponent<CutsceneBackdrop>()->rig = this;
        CutsceneBG = bg;
    }
    if (!CutsceneFX) {
        engine::GameObject* fx = engine::GameObject::Create("CutsceneFX");
        fx->transform()->SetParent(transform(), false);
        fx->AddComponent<CutsceneDecoration>()->rig = this;
        // Hidden until a close-up starts; switching it on then restarts its animation clock
        // through OnEnable.
        fx->SetActive(false);
        CutsceneFX = fx;
    }
}

void CameraFxHandle::OnDestroy() {
    if (BattleContext* ctx = BattleContext::Find()) ctx->events.Unsubscribe(eventToken_);
}

void CameraFxHandle::StartSkillCutscene(engine::Component* fighter) {
    // A cue that arrives during a close-up is ignored, so the first fighter keeps it until
    // EndSkillCutscene.
    if (mOnSkillCutscene || !cutscenesOn || !BattleContext::Current().rules.closeUpOn || fighter == nullptr) return;
    cutsceneBgTarget = 1.0f;
    cutsceneTarget = fighter->transform();
    auto* character = dynamic_cast<BaseCharacter*>(fighter);
    cutsceneColor = character != nullptr ? character->KiColor() : engine::Color::White();
    if (CutsceneFX) CutsceneFX->SetActive(true);
    mOnSkillCutscene = true;
    Vector3 p = fighter->transform()->position();
    // The position is copied once: a fighter at (40, 10) puts the rig at (40, 45), and it stays
    // there even if the fighter moves.
    transform()->SetPosition({p.x, p.y + 35.0f, -30.0f});
    if (engine::Camera* cam = mainCamera.Get()) cam->SetOrthographicSize(kCloseUpSize);
}

void CameraFxHandle::EndSkillCutscene() {
    // Framing resumes from the close-up's position and size, so the view glides back instead of
    // jumping.
    mOnSkillCutscene = false;
    cutsceneBgTarget = 0.0f;
    if (CutsceneFX) CutsceneFX->SetActive(false);
}

void CameraFxHandle::StartDeadFX(engine::Component* /*fighter*/) {
    ++deadFxCount;
    StartCoroutine(DeadFxRoutine());
}

engine::Routine CameraFxHandle::DeadFxRoutine() {
    deadFxRunning = true;
    // The knock-out's own request: a pause overrides it, and the rig going away
    // mid-way gives it back.
    engine::ScopedTimeScale slowMotion(engine::TimeScaleOwner::KnockOut, 0.1f);
    // Real time, but not the time spent paused: after a pause the slow motion
    // goes on where it stopped.
    const double start = engine::Time::unpausedRealtimeAsDouble();
    while (engine::Time::unpausedRealtimeAsDouble() + 1e-6 < start + 1.0) co_await engine::NextFrame{};
    // 0.1 -> 1 over 0.5 s of real time, stepped once a frame.
    float elapsed = 0.0f;
    // The ramp counts unscaled time, since scaled time would be stretched by the very slow motion
    // it is ending. Halfway, at 0.25 s, the scale is 0.55.
    while (elapsed < 0.5f) {
        co_await engine::NextFrame{};
        if (engine::Time::frameWasPaused()) continue;
        elapsed += engine::Time::unscaledDeltaTime();
        slowMotion.Set(engine::Mathf::Lerp(0.1f, 1.0f, elapsed / 0.5f));
    }
    slowMotion.Release();
    deadFxRunning = false;
}

void CameraFxHandle::ShakeNormalWithFlash() {
    ++shakeCount;
    if (CameraShake* s = shake.Get()) {
        // Strength and duration are overwritten, not added, so the latest shake replaces a running
        // one even if it is weaker.
        s->shakeAmount = 2.0f * s->maxShakeAmount;
        s->shakeDuration = 0.3f;
    }
    if (BattleContext::Current().rules.vibrateOn) {
        ++hapticPulses;
        (void)engine::TouchControls::Get().VibrateLight();
    }
}

void CameraFxHandle::ShakeShort() {
    ++shakeCount;
    if (CameraShake* s = shake.Get()) {
        s->shakeAmount = 0.5f * s->maxShakeAmount;
        s->shakeDuration = 0.15f;
    }
}

void CameraFxHandle::LateUpdate() {
    // The backdrop fades in over 0.2 s and out over 0.1 s.
    const float dt = engine::Time::deltaTime();
    // The fade uses scaled time: a 0.02 s frame adds 0.1 on the way in and takes off 0.2 on the
    // way out, and slow motion stretches both.
    cutsceneBgAlpha = engine::Mathf::MoveTowards(cutsceneBgAlpha, cutsceneBgTarget,
                                                 dt / (cutsceneBgTarget > cutsceneBgAlpha ? 0.2f : 0.1f));
    if (isInitDone && !mOnSkillCutscene) Frame();
}

void CameraFxHandle::Frame() {
    engine::Transform* p1 = playerP1.Get();
    engine::Transform* p2 = npcP2.Get();
    if (p1 == nullptr || p2 == nullptr) return;
    Vector3 a = p1->position();
    Vector3 b = p2->position();
    // Putting both points on one fighter makes their distance zero, which also selects the near
    // zoom.
    if (showOnlyP1) {
        b = a;
    } else if (showOnlyP2) {
        a = b;
    }
    targetOrthographicSize =
        (std::fabs(a.y - b.y) > minCamHeight || std::fabs(a.x - b.x) > minCamWidth) ? kFarSize : kNearSize;
    engine::Camera* cam = mainCamera.Get();
    // The limits below use the size on screen now, not the target, so they match the view while
    // the zoom is still easing.
    float s = cam != nullptr ? cam->orthographicSize() : targetOrthographicSize;
    float w = s * engine::Camera::aspect();
    float h = s;
    Vector3 c = (a + b) * 0.5f;
    Vector3 r = transform()->position();
    // When the second fighter is outside the current view, the first takes priority and sits 5
    // units inside the edge. With w = 230, a.x = 300 and b.x = -200, the centre is 75 and the
    // right edge 305.
    if (std::fabs(b.x - r.x) > w) c.x = a.x > b.x ? a.x - w + 5.0f : a.x + w - 5.0f;
    if (std::fabs(b.y - r.y) > h) c.y = a.y > b.y ? a.y - h + 20.0f : a.y + h - 20.0f;
    if (MapInfo* map = mapInfo.Get()) {
        // Up to 20 units beyond the side may show: left = -400 with w = 230 keeps the centre at
        // -190 or more. The right side is checked second, so it wins if the view is wider than the
        // allowed span.
        if (c.x - w < map->left - 20.0f) c.x = map->left - 20.0f + w;
        if (c.x + w > map->right + 20.0f) c.x = map->right + 20.0f - w;
        if (c.y - h < map->ground - 60.0f) c.y = map->ground - 60.0f + h;
        if (c.y + h > map->sky + 20.0f) c.y = map->sky + 20.0f - h;
    }
    targetPosition = {c.x, c.y, -30.0f};
    if (cam != nullptr)
        cam->SetOrthographicSize(engine::Mathf::Lerp(s, targetOrthographicSize, engine::Time::deltaTime() * 7.0f));
    // 10 units a frame whatever the frame time, as the rig always moved.
    Vector3 d = targetPosition - r;
    float dist = d.Magnitude();
    // Landing exactly on near targets prevents overshoot and keeps a zero distance out of the
    // division.
    transform()->SetPosition(dist <= 10.0f ? targetPosition : r + d * (10.0f / dist));
}

}  // namespace kestrix
