#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "fighters/BasicState.h"
#include "fighters/CharacterInfo.h"

namespace kestrix::engine {
class GameObject;
}

namespace kestrix {

class BaseCharacter;
class BaseSkill;
class PlayerControl;
class NpcControl;

/// Which ultimate a form uses: "S1", "S2", "S3" (case-sensitive), else the standard one.
enum class UltimateKind { Standard, S1, S2, S3 };
[[nodiscard]] UltimateKind UltimateKindOf(const std::string& ultimateCustom);

/// The ultimate move of one form: charge (open to the opponent's teleport attack),
/// release, flight, and for beams the clash. One object per form, rebuilt on a
/// power-up. The four kinds share this class's fields and steps; the player and
/// NPC sides differ in how they push during a clash and what they do on exit.
class FighterUltimateMoveState : public BasicState {
public:
    FighterUltimateMoveState(BaseCharacter* owner, UltimateKind kind);
    ~FighterUltimateMoveState() override;

    void LoadData() override;
    /// Ki >= the form's kiCost.
    [[nodiscard]] bool CanEnterState() override;
    void EnterState() override;
    void ExcuseState() override;
    void CheckNextState() override;
    void ReloadState(const ReloadStateParam* reloadData) override;
    void ExitState() override;

    void SpawnPrepareEffect(int i);
    void SpawnAuraEffect(int i);
    void SpawnProjectile();
    void AddPrefabs();

    [[nodiscard]] UltimateKind kind() const { return kind_; }
    /// The ki the form's variant costs.
    [[nodiscard]] float kiCost() const { return kiCost_; }

    float _runStateTime = 0.0f;
    UltimateMoveData stateData;      ///< standard kind
    UltimateMoveS1Data stateDataS1;  ///< S1
    UltimateMoveS2Data stateDataS2;  ///< S2
    UltimateMoveS3Data stateDataS3;  ///< S3
    std::vector<engine::Ref<engine::GameObject>> prepareFxSpawn;
    std::vector<engine::Ref<engine::GameObject>> auraFxSpawn;
    bool isSpawnProjectile = false;
    int spawnPrepareFxIndex = 0;
    int spawnAuraFxIndex = 0;
    engine::Vector3 atkDirection{1, 0, 0};
    bool hitUltimateMove = false;
    engine::Ref<BaseSkill> superSkill;
    bool mIsStartSkill = false;
    int mNumSpawnedProjectile = 0;
    float mDeltaTime = 0.0f;
    float _pushUltimateMoveSpd = 0.0f;  ///< NPC: countdown to the next push

protected:
    [[nodiscard]] virtual bool IsNpc() const = 0;
    [[nodiscard]] virtual BasicState* Idle() const = 0;
    /// Player: a screen tap this frame.
    [[nodiscard]] virtual bool TappedPush() const { return false; }
    /// Player: vibration off; NPC: the AI's task is done.
    virtual void SideExit() = 0;

    [[nodiscard]] float ChargeTime() const;
    [[nodiscard]] float EndTime() const;
    [[nodiscard]] float PushSpeed() const;
    [[nodiscard]] const std::string& AnimationName() const;

    /// Every kind's first step: open to teleport attacks during the charge; alert once.
    void ChargeStep();
    /// During a clash: player on each tap, NPC on its random timer.
    void PushStep();
    void StandardExcuse();
    void S1Excuse();
    void S2Excuse();
    void S3Excuse();
    void ShowPushPrompt(bool show);
    void SpawnChargeAura(const ParticleEffect& aura);
    engine::GameObject* SpawnEffectAt(const std::string& prefab, engine::Vector3 position, engine::Vector3 direction);
    void GoIdle();

    UltimateKind kind_;
    float kiCost_ = 0.0f;
    bool clashReported_ = false;  ///< a ClashStart went out without its ClashEnd
    BaseCharacter* owner_;
};

class PlayerUltimateMoveState : public FighterUltimateMoveState {
public:
    PlayerUltimateMoveState(PlayerControl* parent, UltimateKind kind = UltimateKind::Standard);

protected:
    [[nodiscard]] bool IsNpc() const override { return false; }
    [[nodiscard]] BasicState* Idle() const override;
    [[nodiscard]] bool TappedPush() const override;
    void SideExit() override;

    PlayerControl* _parent;
};

class NPCUltimateMoveState : public FighterUltimateMoveState {
public:
    NPCUltimateMoveState(NpcControl* parent, UltimateKind kind = UltimateKind::Standard);

protected:
    [[nodiscard]] bool IsNpc() const override { return true; }
    [[nodiscard]] BasicState* Idle() const override;
    void SideExit() override;

    NpcControl* _parent;
};

/// The orb held, then launched.
class PlayerUltimateMoveS1State final : public PlayerUltimateMoveState {
public:
    explicit PlayerUltimateMoveS1State(PlayerControl* p) : PlayerUltimateMoveState(p, UltimateKind::S1) {}
};
/// The stream of projectiles spread over time.
class PlayerUltimateMoveS2State final : public PlayerUltimateMoveState {
public:
    explicit PlayerUltimateMoveS2State(PlayerControl* p) : PlayerUltimateMoveState(p, UltimateKind::S2) {}
};
/// The ring released at once.
class PlayerUltimateMoveS3State final : public PlayerUltimateMoveState {
public:
    explicit PlayerUltimateMoveS3State(PlayerControl* p) : PlayerUltimateMoveState(p, UltimateKind::S3) {}
};
class NPCUltimateMoveS1State final : public NPCUltimateMoveState {
public:
    explicit NPCUltimateMoveS1State(NpcControl* p) : NPCUltimateMoveState(p, UltimateKind::S1) {}
};
class NPCUltimateMoveS2State final : public NPCUltimateMoveState {
public:
    explicit NPCUltimateMoveS2State(NpcControl* p) : NPCUltimateMoveState(p, UltimateKind::S2) {}
};
class NPCUltimateMoveS3State final : public NPCUltimateMoveState {
public:
    explicit NPCUltimateMoveS3State(NpcControl* p) : NPCUltimateMoveState(p, UltimateKind::S3) {}
};

/// The ultimate state object for a form.
[[nodiscard]] std::unique_ptr<PlayerUltimateMoveState> MakePlayerUltimateState(PlayerControl* parent,
                                                                               const std::string& ultimateCustom);
[[nodiscard]] std::unique_ptr<NPCUltimateMoveState> MakeNPCUltimateState(NpcControl* parent,
                                                                         const std::string& ultimateCustom);

}  // namespace kestrix
