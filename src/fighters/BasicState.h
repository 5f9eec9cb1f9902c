#pragma once

#include "fighters/FighterEnums.h"

namespace kestrix {

struct ReloadStateParam;

/// One state of a fighter's state machine. State objects live as long as their
/// fighter and are re-entered many times; each keeps a raw pointer to its owner,
/// which owns it (so the owner always outlives it).
class BasicState {
public:
    explicit BasicState(StateID id) : _stateID(id) {}
    virtual ~BasicState() = default;
    BasicState(const BasicState&) = delete;
    BasicState& operator=(const BasicState&) = delete;

    [[nodiscard]] StateID ID() const { return _stateID; }

    /// Copies the state's record from the owner's current power level.
    virtual void LoadData() {}
    /// Runs after ExcuseState every frame; switches through the owner's ChangeState.
    virtual void CheckNextState() {}
    /// Something happened to the running state from outside (a null parameter carries no flags).
    virtual void ReloadState(const ReloadStateParam* /*reloadData*/) {}
    /// Per-frame work while current.
    virtual void ExcuseState() {}
    virtual void EnterState() {}
    virtual void ExitState() {}
    [[nodiscard]] virtual bool CanEnterState() { return true; }

protected:
    StateID _stateID;
};

/// The placeholder before the fight starts: does nothing.
class NullState final : public BasicState {
public:
    NullState() : BasicState(StateID::NullStateID) {}
};

}  // namespace kestrix
