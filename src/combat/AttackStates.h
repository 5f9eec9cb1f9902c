#pragma once

#include "engine/core/Math.h"
#include "fighters/BasicState.h"
#include "fighters/CharacterInfo.h"

namespace kestrix {

class BaseCharacter;
class PlayerControl;
class NpcControl;

// Melee states: one combo step, the strong dash attack and the counter. The
// shared Fighter* classes do the work; Player*/NPC* add the decision point.

/// One step (0..3) of the four-hit combo.
class FighterAtkComboState : public BasicState {
public:
    FighterAtkComboState(BaseCharacter* owner, int comboIndex)
        : BasicState(StateID::AtkComboStateID), _comboIndex(comboIndex), owner_(owner) {}
    void LoadData() override;
    void EnterState() override;
    void ExcuseState() override;
    void ExitState() override;
    /// AtkReloadParam: copies isHitOP / isHitBlock (anything else carries no flags).
    void ReloadState(const ReloadStateParam* reloadData) override;

    [[nodiscard]] int comboIndex() const { return _comboIndex; }

    int _comboIndex;
    float _runStateTime = 0.0f;
    AtkStateData stateData;
    float _atkSpeed = 0.0f;
    bool _isHitOP = false;
    bool _isHitBlock = false;
    engine::Vector2 _atkDirection{0, 0};

protected:
    BaseCharacter* owner_;
};

class PlayerAtkComboState final : public FighterAtkComboState {
public:
    PlayerAtkComboState(PlayerControl* parent, int comboIndex);
    void CheckNextState() override;

private:
    PlayerControl* _parent;
};

class NPCAtkComboState final : public FighterAtkComboState {
public:
    NPCAtkComboState(NpcControl* parent, int comboIndex);
    void EnterState() override;
    void CheckNextState() override;

    bool isAiThinking = false;

private:
    NpcControl* _parent;
};

/// The strong attack: a dash that turns into a strong hit when it touches.
class FighterSuperMoveState : public BasicState {
public:
    explicit FighterSuperMoveState(BaseCharacter* owner) : BasicState(StateID::SuperMoveStateID), owner_(owner) {}
    void LoadData() override;
    void EnterState() override;
    void ExcuseState() override;
    void ExitState() override;
    /// Any call: the dash connected; the strong-hit phase starts.
    void ReloadState(const ReloadStateParam* reloadData) override;

    float _runStateTime = 0.0f;
    float _pushSpeed = 0.0f;
    engine::Vector2 _atkDirection{0, 0};
    bool _isHitOP = false;
    SuperMoveData stateData;

protected:
    /// Past the phase's end time?
    [[nodiscard]] bool Ended() const;
    BaseCharacter* owner_;
};

class PlayerSuperMoveState final : public FighterSuperMoveState {
public:
    explicit PlayerSuperMoveState(PlayerControl* parent);
    void CheckNextState() override;

private:
    PlayerControl* _parent;
};

class NPCSuperMoveState final : public FighterSuperMoveState {
public:
    explicit NPCSuperMoveState(NpcControl* parent);
    void CheckNextState() override;

private:
    NpcControl* _parent;
};

/// The counter: a guarded lunge that answers a struck hit with projectiles and effects.
class FighterCounterState : public BasicState {
public:
    explicit FighterCounterState(BaseCharacter* owner) : BasicState(StateID::CounterStateID), owner_(owner) {}
    void LoadData() override;
    void EnterState() override;
    void ExcuseState() override;
    void ExitState() override;
    /// Any call: the counter triggers.
    void ReloadState(const ReloadStateParam* reloadData) override;

    /// Registers the counter's templates with the effect pool (one made ahead each).
    void AddPrefabs();
    void SpawnProjectile(int i);
    void SpawnFX(int i);

    float _runStateTime = 0.0f;
    float _counterSpeed = 0.0f;
    engine::Vector2 _counterDirection{0, 0};
    bool counterActive = false;
    CounterStateData stateData;
    int spawnProjectileIndex = 0;
    int spawnFXIndex = 0;

protected:
    BaseCharacter* owner_;
};

class PlayerCounterState final : public FighterCounterState {
public:
    explicit PlayerCounterState(PlayerControl* parent);
    void CheckNextState() override;

private:
    PlayerControl* _parent;
};

class NPCCounterState final : public FighterCounterState {
public:
    explicit NPCCounterState(NpcControl* parent);
    void CheckNextState() override;

private:
    NpcControl* _parent;
};

}  // namespace kestrix
