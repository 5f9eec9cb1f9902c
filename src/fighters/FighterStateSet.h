#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "fighters/BasicState.h"
#include "fighters/FighterEnums.h"
#include "modes/GameConfig.h"

namespace kestrix {

/// A fighter's states in one table indexed by StateID; the combo steps by
/// StateID and combo index. The two end states report NullStateID, so they take
/// the two slots past the last id. Whoever needs a state across frames keeps its
/// id and looks it up here when it acts.
class StateTable {
public:
    static constexpr size_t kComboSlots = 6;  ///< steps 0..3 are filled; 4 and 5 stay empty
    static constexpr size_t kDeadSlot = static_cast<size_t>(StateID::HitHardStateID) + 1;
    static constexpr size_t kWinSlot = kDeadSlot + 1;
    static constexpr size_t kSlots = kWinSlot + 1;

    /// The state `id` (combo step `comboIndex` for the combo), or null when there is none.
    [[nodiscard]] BasicState* Find(StateID id, int comboIndex = 0) const {
        if (id == StateID::AtkComboStateID) {
            if (comboIndex < 0 || static_cast<size_t>(comboIndex) >= kComboSlots) return nullptr;
            return combo_[static_cast<size_t>(comboIndex)].get();
        }
        auto i = static_cast<size_t>(id);
        if (id == StateID::NullStateID || i >= kDeadSlot) return nullptr;
        return slots_[i].get();
    }

    [[nodiscard]] const std::unique_ptr<BasicState>& Slot(size_t i) const { return slots_[i]; }
    [[nodiscard]] const std::unique_ptr<BasicState>& ComboSlot(size_t i) const { return combo_[i]; }
    /// Puts `state` in slot `i`, destroying what was there.
    void Put(size_t i, std::unique_ptr<BasicState> state) { slots_[i] = std::move(state); }
    void PutCombo(size_t i, std::unique_ptr<BasicState> state) { combo_[i] = std::move(state); }

private:
    std::array<std::unique_ptr<BasicState>, kSlots> slots_{};
    std::array<std::unique_ptr<BasicState>, kComboSlots> combo_{};
};

/// A typed window onto one slot of a state table: reads like the owning pointer
/// it replaced (`get`, `->`, `*`, truth), always showing what the slot holds now.
template <class T>
class StateView {
public:
    explicit StateView(const std::unique_ptr<BasicState>& slot) : slot_(&slot) {}
    [[nodiscard]] T* get() const { return static_cast<T*>(slot_->get()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return *slot_ != nullptr; }
    friend bool operator==(const StateView& v, std::nullptr_t) { return !v; }

private:
    const std::unique_ptr<BasicState>* slot_;
};

/// The state objects of one side, as typed views onto its fighter's table.
/// `Types` names that side's class for each state (the player's and the
/// opponent's differ only in their decision points), so both fighter classes
/// share one declaration and one construction.
template <class Types>
struct FighterStateSet {
    explicit FighterStateSet(StateTable& table)
        : table_(table),
          idleState(table.Slot(static_cast<size_t>(StateID::IdleStateID))),
          moveState(table.Slot(static_cast<size_t>(StateID::MoveStateID))),
          atkComboState{StateView<typename Types::AtkCombo>(table.ComboSlot(0)),
                        StateView<typename Types::AtkCombo>(table.ComboSlot(1)),
                        StateView<typename Types::AtkCombo>(table.ComboSlot(2)),
                        StateView<typename Types::AtkCombo>(table.ComboSlot(3)),
                        StateView<typename Types::AtkCombo>(table.ComboSlot(4)),
                        StateView<typename Types::AtkCombo>(table.ComboSlot(5))},
          dashState(table.Slot(static_cast<size_t>(StateID::DashStateID))),
          blockState(table.Slot(static_cast<size_t>(StateID::BlockStateID))),
          counterState(table.Slot(static_cast<size_t>(StateID::CounterStateID))),
          chargeEnergyState(table.Slot(static_cast<size_t>(StateID::ChargeEnergyStateID))),
          normalMoveState(table.Slot(static_cast<size_t>(StateID::NormalMoveStateID))),
          ultimateMoveState(table.Slot(static_cast<size_t>(StateID::UltimateMoveStateID))),
          superMoveState(table.Slot(static_cast<size_t>(StateID::SuperMoveStateID))),
          hitNormalState(table.Slot(static_cast<size_t>(StateID::HitNormalStateID))),
          hitHardState(table.Slot(static_cast<size_t>(StateID::HitHardStateID))),
          deadState(table.Slot(StateTable::kDeadSlot)),
          winState(table.Slot(StateTable::kWinSlot)) {}
    FighterStateSet(const FighterStateSet&) = delete;
    FighterStateSet& operator=(const FighterStateSet&) = delete;

private:
    StateTable& table_;  // declared first: the views below point into it

public:
    StateView<typename Types::Idle> idleState;
    StateView<typename Types::Move> moveState;
    std::array<StateView<typename Types::AtkCombo>, StateTable::kComboSlots> atkComboState;
    StateView<typename Types::Dash> dashState;
    StateView<typename Types::Block> blockState;
    StateView<typename Types::Counter> counterState;
    StateView<typename Types::ChargeEnergy> chargeEnergyState;
    StateView<typename Types::NormalMove> normalMoveState;
    StateView<typename Types::UltimateMove> ultimateMoveState;
    StateView<typename Types::SuperMove> superMoveState;
    StateView<typename Types::HitNormal> hitNormalState;
    StateView<typename Types::HitHard> hitHardState;
    StateView<typename Types::Dead> deadState;
    StateView<typename Types::Win> winState;

    /// The states whose data the form's records fill, in the order they are filled.
    void CollectStates(std::vector<BasicState*>& out) const {
        out.push_back(idleState.get());
        out.push_back(moveState.get());
        for (int i = 0; i < GameConfig::MAX_ATK_COMBO; ++i) out.push_back(atkComboState[static_cast<size_t>(i)].get());
        out.push_back(dashState.get());
        out.push_back(superMoveState.get());
        out.push_back(counterState.get());
        out.push_back(normalMoveState.get());
        out.push_back(ultimateMoveState.get());
    }

protected:
    /// Puts `next` in place of the ultimate state; the old one is destroyed (nothing keeps it).
    void ReplaceUltimate(std::unique_ptr<typename Types::UltimateMove> next) {
        table_.Put(static_cast<size_t>(StateID::UltimateMoveStateID), std::move(next));
    }

    /// Every state but the ultimate, whose class depends on the form's record.
    template <class Owner>
    void CreateStateObjects(Owner* owner) {
        auto put = [&](StateID id, std::unique_ptr<BasicState> s) {
            table_.Put(static_cast<size_t>(id), std::move(s));
        };
        put(StateID::IdleStateID, std::make_unique<typename Types::Idle>(owner));
        put(StateID::MoveStateID, std::make_unique<typename Types::Move>(owner));
        for (int i = 0; i < GameConfig::MAX_ATK_COMBO; ++i) {
            table_.PutCombo(static_cast<size_t>(i), std::make_unique<typename Types::AtkCombo>(owner, i));
        }
        put(StateID::DashStateID, std::make_unique<typename Types::Dash>(owner));
        put(StateID::BlockStateID, std::make_unique<typename Types::Block>(owner));
        put(StateID::CounterStateID, std::make_unique<typename Types::Counter>(owner));
        put(StateID::ChargeEnergyStateID, std::make_unique<typename Types::ChargeEnergy>(owner));
        put(StateID::NormalMoveStateID, std::make_unique<typename Types::NormalMove>(owner));
        put(StateID::SuperMoveStateID, std::make_unique<typename Types::SuperMove>(owner));
        put(StateID::HitNormalStateID, std::make_unique<typename Types::HitNormal>(owner));
        put(StateID::HitHardStateID, std::make_unique<typename Types::HitHard>(owner));
        table_.Put(StateTable::kDeadSlot, std::make_unique<typename Types::Dead>(owner));
        table_.Put(StateTable::kWinSlot, std::make_unique<typename Types::Win>(owner));
    }
};

}  // namespace kestrix
