#pragma once

#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace kestrix::engine {

/// One pointer's event as the interface sees it. Positions are canvas units
/// (y up) of the canvas the pointer is over.
struct PointerEventData {
    int64_t pointerId = 0;
    Vector2 position{};
    Vector2 delta{};          // since the pointer's previous event
    Vector2 pressPosition{};  // where it went down
    Vector2 scrollDelta{};    // wheel notches, y positive = away from the user
    /// The element under the pointer (first raycast hit), the one it went down
    /// on (its press handler) and the one being dragged.
    Ref<GameObject> pointerEnter;
    Ref<GameObject> pointerPress;
    Ref<GameObject> pointerDrag;
    bool dragging = false;
    bool eligibleForClick = false;
};

enum class MoveDirection : uint8_t { Left, Up, Right, Down };

/// Handler interfaces: a component implements the ones it cares about, and
/// the event system calls every enabled component of the receiving object
/// that implements one. Pointer events go to the first object, from the hit
/// element up its parents, that has a handler of that kind.
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& e) = 0;
};
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};
class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};
/// Confirm (Enter, pad A) on the selected element.
class ISubmitHandler {
public:
    virtual ~ISubmitHandler() = default;
    virtual void OnSubmit() = 0;
};
/// Back (Escape, pad B) while the element is selected.
class ICancelHandler {
public:
    virtual ~ICancelHandler() = default;
    virtual void OnCancel() = 0;
};

namespace UIEvents {

/// Calls `f(handler)` on every active, enabled component of `go` implementing H;
/// returns whether there was one.
template <class H, class F>
bool Execute(GameObject* go, F&& f) {
    if (go == nullptr || !go->activeInHierarchy()) return false;
    bool any = false;
    // Index loop: a handler may add components.
    const auto& comps = go->components();
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (c == nullptr || c->IsDestroyPending() || !c->isActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<H*>(c)) {
            any = true;
            f(*h);
        }
    }
    return any;
}

template <class H>
bool HasHandler(const GameObject* go) {
    if (go == nullptr || !go->activeInHierarchy()) return false;
    for (const auto& c : go->components()) {
        if (c == nullptr || c->IsDestroyPending() || !c->isActiveAndEnabled()) continue;
        if (dynamic_cast<H*>(c.get()) != nullptr) return true;
    }
    return false;
}

/// `go` or its nearest parent with a handler of kind H.
template <class H>
GameObject* FindHandlerUp(GameObject* go) {
    for (Transform* t = go != nullptr ? go->transform() : nullptr; t != nullptr; t = t->parent()) {
        if (HasHandler<H>(t->gameObject())) return t->gameObject();
    }
    return nullptr;
}

}  // namespace UIEvents

}  // namespace kestrix::engine
