#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace kestrix::engine {

class GameObject;

/// The element a panel (a menu, a dialog) selects when it becomes active and
/// nothing inside it is selected, so keys and pads have somewhere to start.
/// The choice is made in the LateUpdate of the frame it became active in (or
/// the next frame's, when activated between frames): its children are active by then,
/// and a selection the menu made itself meanwhile wins.
/// With `restoreLast` a panel that comes back (the menu above it closed)
/// selects what was selected in it when it was left. With no `first` (or one
/// that cannot be reached) it takes the reachable selectable nearest its
/// upper-left corner. When nothing inside can be reached yet (children made
/// after activation), it tries again each frame until something can.
class DefaultSelection : public Component {
public:
    DefaultSelection() = default;

    Ref<GameObject> first;
    bool restoreLast = true;

    /// Selects now when nothing inside is selected; true when something inside is selected afterwards.
    bool Apply();
    /// Whether the event system's selection is this object or inside it.
    [[nodiscard]] bool HoldsSelection() const;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    bool TrySelect(GameObject* go);
    Ref<GameObject> last_;
    bool pending_ = false;
};

/// A back handler on a menu or dialog: while it is enabled and its object
/// active, it is on the event system's back stack (the newest enabled on
/// top), and Back (Escape, pad B, Android back, EventSystem::Cancel) raises
/// `onBack` on the topmost one.
class BackHandler : public Component {
public:
    BackHandler() = default;

    Event<> onBack;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace kestrix::engine
