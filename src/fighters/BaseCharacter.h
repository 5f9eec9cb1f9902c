#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/ConfigRecords.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "fighters/BasicState.h"
#include "fighters/CharacterInfo.h"
#include "fighters/FighterEnums.h"
#include "battle/BattleEvents.h"
#include "battle/BattleRules.h"
#include "fighters/FighterStateSet.h"
#include "battle/NodeRef.h"

namespace kestrix::engine {
class SkeletonGhost;
class Transform;
}  // namespace kestrix::engine

namespace kestrix {

class FighterAnimator;
class FighterEffectSpam;
class AudioHandle;
class FighterMoveController2D;
class FighterHitNormalState;
class FighterHitHardState;

/// What both fighters have: HP, ki, power levels, the opponent, and the parts
/// that draw, move, sound and decorate them. PlayerControl and NpcControl own
/// their states and drive them each frame.
///
/// Built by InitFighter from the fighter's records; does nothing (null state)
/// until StartFight.
class BaseCharacter : public engine::Component {
public:
    ~BaseCharacter() override;

    engine::Ref<BaseCharacter> _oppenent;
    uint32_t opMask = 0;  ///< layers of the opponent's body box (set by the template)
    engine::Ref<FighterAnimator> animator;
    engine::Ref<FighterEffectSpam> effectSpam;
    engine::Ref<engine::SkeletonGhost> SkeletonGhostFX;
    engine::Ref<AudioHandle> audioHandle;
    engine::Ref<FighterMoveController2D> moveHandler;
    std::vector<CharacterInfo> levelPowerInfo;
    ConfigFighterRecord mFighterConfig;
    int32_t currentPowerLevel = 0;
    NodeRef bodyTrans;
    NodeRef tmpTrans;
    NodeRef _trans;
    bool isFacingRight = true;
    bool canBeDashAtk = false;
    bool canCounterAtk = false;
    bool _isDead = false;
    BasicState* currentState = nullptr;  ///< one of this fighter's own states (or nullState_)
    bool trainingMode = false;
    /// The battle's rules as they stood when this fighter was built.
    BattleRules rules;
    int32_t maxHP = 0;
    int32_t _hp = 0;
    float maxKI = 0.0f;
    float _ki = 0.0f;
    int32_t def = 0;
    HitDataIndexName currentHitDataIndex = HitDataIndexName::NONE;
    int32_t S3UltimateHitCounter = 0;

    // Derived values.
    [[nodiscard]] const CharacterInfo& currentPowerData() const;
    [[nodiscard]] const CharacterInfo& previousPowerData() const;
    [[nodiscard]] bool isMaxPowerLevel() const {
        return static_cast<int32_t>(levelPowerInfo.size()) == currentPowerLevel + 1;
    }
    [[nodiscard]] bool showPowerAura() const { return currentPowerLevel > 0; }
    [[nodiscard]] bool isDead() const { return _isDead; }
    [[nodiscard]] bool isTraining() const { return trainingMode; }
    /// The tutorial's guided part runs (no damage, free ultimates, the AI holds).
    [[nodiscard]] bool OnTutorial() const;
    [[nodiscard]] BattleSide Side() const { return IsPlayerSide() ? BattleSide::Player : BattleSide::Npc; }
    /// Reports to the battle's event stream, this fighter as `side`.
    void Report(BattleEventKind kind, int32_t value = 0, int32_t detail = 0, bool blocked = false,
                HitDataIndexName hit = HitDataIndexName::NONE) const;
    /// Asks for camera work on this fighter (the camera rig listens).
    void Cue(CameraCue cue);
    /// Vibrates the device for the player's side when the vibration switch is on.
    void VibrateLight() const;
    /// The tutorial's command: into the state with this id (NullStateID: the empty state; idle when it has none).
    void ForceState(StateID id);
    [[nodiscard]] StateID stateID() const {
        return currentState != nullptr ? currentState->ID() : StateID::NullStateID;
    }
    [[nodiscard]] int32_t HP() const { return _hp; }
    /// Training refill at 20 % or less, death at 0 or less, gauge otherwise; not clamped.
    void SetHP(int32_t value);
    /// HP less `damage`, computed so that it cannot wrap around.
    [[nodiscard]] int32_t HpAfter(int32_t damage) const {
        const int64_t left = static_cast<int64_t>(_hp) - damage;
        return static_cast<int32_t>(std::clamp<int64_t>(left, INT32_MIN, INT32_MAX));
    }
    [[nodiscard]] float KI() const { return _ki; }
    /// Not clamped; refreshes the gauge and the full-ki effect.
    void SetKI(float value);

    // Virtual operations (slot order of the fighter contract).
    virtual void Reborn(float hp);
    virtual void InitFighter(const std::vector<CharacterInfo>& lvPowerInfo, const ConfigFighterRecord& config);
    virtual void StartFight();
    virtual void PlayAnimation(AnimationIndex::eAnimationIndex animName);
    virtual void PlaySound(SoundIndex sound);
    virtual void OnGetHit(const HitData& hit, engine::Vector3 position);
    virtual void hitOpponent(engine::Vector3 position);
    virtual void OnDead();
    virtual void OnWin() {}
    virtual void OnPause() {}
    virtual void OnResume() {}
    virtual void AlertAI(StateID /*stateID*/) {}
    virtual void AlertUltimateMove() {}

    void SetHitDataIndex(HitDataIndexName index) { currentHitDataIndex = index; }
    /// First entry of the current level's hitDataList with this index, or null.
    [[nodiscard]] const HitData* GetHitData(HitDataIndexName index) const;
    void ChangeAnimationController(const std::string& skin);

    /// Switches state: exit, enter; refused once dead. The player also alerts the opponent's AI.
    virtual void ChangeState(BasicState* nextState);
    /// This fighter's state `id` (combo step `comboIndex` for the combo), or null when it has none.
    [[nodiscard]] BasicState* FindState(StateID id, int comboIndex = 0) const { return states_.Find(id, comboIndex); }
    /// Counts state entries: what was launched in one entry of a state can tell whether it still runs.
    [[nodiscard]] uint32_t stateEntry() const { return stateEntries_; }

    // Facing and directions (shared by both fighter classes).
    void UpdateFacingEnemy();
    void ForceFacingEnemy();
    void StopFacingEnemy();
    /// Unit vector from this fighter to the opponent (zero without one).
    [[nodiscard]] engine::Vector3 GetAtkDirection() const;
    [[nodiscard]] engine::Vector3 GetOpDirection() const { return GetAtkDirection(); }
    [[nodiscard]] engine::Vector3 GetSkillDirection() const { return GetAtkDirection(); }
    /// World position of a body-space offset (follows the mirroring).
    [[nodiscard]] engine::Vector3 CalculatorSpawnPosition(engine::Vector3 offset);
    /// KI += 5, not clamped.
    void RecoveryKI() { SetKI(KI() + 5.0f); }
    /// The mid-fight transformation; at the last level nothing changes.
    void PowerUpLevel();
    /// The ki-aura colour of the current form.
    [[nodiscard]] engine::Color KiColor() const { return currentPowerData().kiColor; }
    /// Switches the after-image trail (no-op without one).
    void SetGhosting(bool on);
    /// Whether the mover reports ground contact (false without a mover).
    [[nodiscard]] bool IsGrounded() const;
    /// The body's box collider size (zero without one).
    [[nodiscard]] engine::Vector2 BodySize() const;

    /// Damage with this fighter's multipliers (see the fighter classes).
    virtual void OnGetDame(int32_t dame) = 0;
    /// The player's side (p1)? Used by the shared hit and end code.
    [[nodiscard]] virtual bool IsPlayerSide() const = 0;

protected:
    /// Steps shared by both fighter classes' construction.
    void MakeFighter(const std::string& namePrefix);
    void LoadLevelPower();
    void LoadStateData();
    /// The player's maxHP multipliers differ from the opponent's.
    [[nodiscard]] virtual int32_t ApplyHpMultipliers(int32_t recordMaxHP) const = 0;
    /// Builds the ultimate state for a form's ultimateCustom ("S1", "S2", "S3", else standard).
    virtual void MakeUltimateState(const std::string& ultimateCustom) = 0;
    /// The states that load data, in load order (idle, move, combos, dash, super, counter, normal, ultimate).
    virtual void CollectDataStates(std::vector<BasicState*>& out) = 0;
    /// Whether the power-up re-applies the current ki through the setter (opponent) or keeps it (player).
    [[nodiscard]] virtual bool ReapplyKiOnPowerUp() const { return false; }

    // Shared hit reception: the classes' overrides call these.
    void HitOpponentCommon(engine::Vector3 position, bool logMissingHit);
    void OnGetHitCommon(const HitData& hit, engine::Vector3 position);
    void OnGetNormalOrHardHit(const HitData& hit, bool hard, engine::Vector3 position);
    void OnGetBrokenHit(const HitData& hit);
    void EnterHitReaction(const HitData& hit, bool hard);
    /// Hooks of the hit path that only one side has.
    virtual void OnHitReactionEntered(bool /*hard*/) {}

    /// Set while this fighter's counter hit is being applied to the attacker.
    bool resolvingCounter_ = false;

    /// This fighter's states by id; the fighter class fills it.
    StateTable states_;
    uint32_t stateEntries_ = 0;

    std::unique_ptr<NullState> nullState_ = std::make_unique<NullState>();
};

}  // namespace kestrix
