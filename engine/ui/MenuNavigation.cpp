/*
 * Picks the control a menu selects when it opens, and gives the menu its back action.
 * DefaultSelection becomes pending on enable, and LateUpdate calls Apply until a selection holds:
 * an existing one inside the menu, the remembered one, first, then whatever the event system
 * finds. BackHandler keeps its callback registered only between enable and disable.
 */
#include "engine/ui/MenuNavigation.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"

namespace kestrix::engine {
namespace {

EventSystem* FoundEventSystem() {
    World* w = World::Current();
    return w != nullptr ? w->FindService<EventSystem>() : nullptr;
}

// Walks up the parents starting at go itself, so root counts as within root; a null go gives
// false.
bool Within(const GameObject* root, const GameObject* go) {
    for (const Transform* t = go != nullptr ? go->transform() : nullptr; t != nullptr; t = t->parent()) {
        if (t->gameObject() == root) return true;
    }
    return false;
}

}  // namespace

bool DefaultSelection::HoldsSelection() const {
    const EventSystem* es = FoundEventSystem();
    const GameObject* sel = es != nullptr ? es->selected() : nullptr;
    return sel != nullptr && sel->activeInHierarchy() && Within(gameObject(), sel);
}

bool DefaultSelection::TrySelect(GameObject* go) {
    EventSystem* es = EventSystem::Current();
    if (es == nullptr || go == nullptr || !go->activeInHierarchy() || !Within(gameObject(), go)) return false;
    const auto* s = go->GetComponent<Selectable>();
    if (s == nullptr || !es->IsReachable(s)) return false;
    es->SetSelected(go);
    // Reads the selection back, so if it did not take hold Apply moves on to the next candidate.
    return es->selected() == go;
}

bool DefaultSelection::Apply() {
    pending_ = false;
    if (HoldsSelection()) return true;
    if (restoreLast && TrySelect(last_.Get())) return true;
    if (TrySelect(first.Get())) return true;
    EventSystem* es = EventSystem::Current();
    if (es != nullptr) {
        if (Selectable* s = es->FirstSelectableIn(gameObject()); s != nullptr && TrySelect(s->gameObject()))
            return true;
    }
    // Nothing could be selected yet, so LateUpdate tries again next frame.
    pending_ = true;
    return false;
}

// Children become active after their parent's OnEnable, so the choice waits for the frame's LateUpdate;
// a selection made meanwhile (the menu's own Init) is kept.
void DefaultSelection::OnEnable() { pending_ = true; }

void DefaultSelection::OnDisable() { pending_ = false; }

void DefaultSelection::LateUpdate() {
    if (pending_) Apply();
    if (HoldsSelection()) {
        if (restoreLast) {
            // Not null here, because HoldsSelection has just found a selection through the same
            // lookup.
            const EventSystem* es = FoundEventSystem();
            last_ = es->selected();
        }
    }
}

void BackHandler::OnEnable() {
    // The callback captures this, so OnDisable has to remove it, using the same game object as the
    // key.
    if (EventSystem* es = EventSystem::Current()) es->PushBackHandler(gameObject(), [this] { onBack.Invoke(); });
}

void BackHandler::OnDisable() {
    if (EventSystem* es = FoundEventSystem()) es->RemoveBackHandler(gameObject());
}

}  // namespace kestrix::engine
