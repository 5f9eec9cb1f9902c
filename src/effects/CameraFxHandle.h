#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "battle/NodeRef.h"
#include "engine/core/Singleton.h"

namespace kestrix::engine {
class Camera;
}

namespace kestrix {

class MapInfo;

/// Shakes its own node (a child of the camera rig) around its resting position.
class CameraShake : public engine::Component {
public:
    NodeRef camTransform;
    float shakeDuration = 0.0f;
    float shakeAmount = 0.0f;
    float maxShakeAmount = 0.7f;
    engine::Vector3 originalPos{0, 0, 0};

    void Awake() override;
    void OnEnable() override;
    void Update() override;
};

/// The camera rig: frames both fighters, zooms out when they are far apart, keeps
/// inside the map, and plays the camera effects the fight's camera cues ask for
/// (shakes, the ultimate close-up, the knock-out slow motion; it listens to the
/// battle's events) and the one-fighter result views the battle asks for.
class CameraFxHandle : public engine::SingletonMono<CameraFxHandle> {
public:
    static constexpr float kNearSize = 130.0f;
    static constexpr float kFarSize = 175.0f;
    static constexpr float kCloseUpSize = 70.0f;

    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<CameraShake> shake;
    NodeRef _trans;
    NodeRef playerP1;
    NodeRef npcP2;
    bool isInitDone = false;
    float minCamWidth = 180.0f;
    float minCamHeight = 0.0f;
    engine::Ref<MapInfo> mapInfo;
    engine::Vector3 targetPosition{0, 0, -30};
    float targetOrthographicSize = kNearSize;
    bool showOnlyP1 = false;
    bool showOnlyP2 = false;
    bool mOnSkillCutscene = false;
    float cutsceneBgAlpha = 0.0f;   ///< CutsceneBG opacity now (fades towards the target)
    float cutsceneBgTarget = 0.0f;  ///< 1 during a close-up, else 0
    engine::Ref<engine::GameObject> CutsceneBG;
    engine::Ref<engine::GameObject> CutsceneFX;
    NodeRef cutsceneTarget;                   ///< the fighter of the close-up
    engine::Color cutsceneColor{1, 1, 1, 1};  ///< its ki colour (the decoration's)
    /// Close-ups on (the battle rules' close-up switch is also read at each one).
    bool cutscenesOn = true;

    // Kept for tests and the later look.
    int shakeCount = 0;
    int hapticPulses = 0;
    int deadFxCount = 0;
    bool deadFxRunning = false;

    void SetP(engine::Transform* p1, engine::Transform* p2);
    void ShowP1();
    void ShowP2();
    void ResetShow();
    /// `fighter` is the fighter component (a BaseCharacter).
    void StartSkillCutscene(engine::Component* fighter);
    void EndSkillCutscene();
    /// Knock-out: time scale 0.1 at once, back to 1 over 0.5 s after 1 s of real time.
    void StartDeadFX(engine::Component* fighter);
    void ShakeNormalWithFlash();
    void ShakeShort();

    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;

private:
    engine::Routine DeadFxRoutine();
    int eventToken_ = 0;
    void Frame();
};

}  // namespace kestrix
