/*
 * Turns pointer, wheel, text, key and menu input into handler calls on interface elements. The
 * feeding calls only queue; at BeginFrame, OnPhase updates the layout, adds the menu signals and
 * works through the queue in order. Pointer events are hit-tested against the canvases and keep
 * press, drag and hover state per pointer id, text and keys go to the focused field, and menu
 * signals move, submit or cancel from the selection. Blocks are checked again before each event,
 * because a handler may raise one halfway through the queue.
 */
#include "engine/ui/EventSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/input/TouchControls.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"

namespace kestrix::engine {
namespace {

// Front-most hit under `p` (canvas units) in the subtree of `node`.
GameObject* RaycastNode(RectTransform* node, Vector2 p, bool blocks) {
    // Depth first: the children are tried before the node itself, and later siblings before
    // earlier ones, so the first hit returned is the front-most.
    GameObject* go = node->gameObject();
    if (!go->activeInHierarchy()) return nullptr;
    if (CanvasGroup* g = node->canvasGroup(); g != nullptr && g->enabled()) {
        // A false value does not end the walk, because a group further down that ignores its
        // parents can turn hits back on for its own subtree.
        blocks = g->ignoreParentGroups ? g->blocksRaycasts : (blocks && g->blocksRaycasts);
    }
    // Leaving before the children are visited cuts off the whole subtree, so nested masks need no
    // intersection here: the point has passed each enabled mask on the way down.
    if (RectMask* m = node->rectMask(); m != nullptr && m->enabled() && !node->ContainsWorldPoint(p)) return nullptr;
    const auto& kids = go->transform()->children();
    for (size_t i = kids.size(); i-- > 0;) {
        if (auto* rt = kids[i]->gameObject()->GetComponent<RectTransform>()) {
            if (GameObject* hit = RaycastNode(rt, p, blocks)) return hit;
        }
    }
    if (!blocks) return nullptr;
    Graphic* g = node->graphic();
    if (g != nullptr && g->raycastTarget && g->isActiveAndEnabled() && g->Raycast(p)) return go;
    return nullptr;
}

bool IsSelfOrAncestor(const GameObject* ancestor, const GameObject* go) {
    for (const Transform* t = go != nullptr ? go->transform() : nullptr; t != nullptr; t = t->parent()) {
        if (t->gameObject() == ancestor) return true;
    }
    return false;
}

Vector2 RectCenter(const RectTransform* rt) {
    RectF r = rt->worldRect();
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

RectF Intersect(const RectF& a, const RectF& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    // Rectangles that do not overlap get a size of zero instead of a negative one: spans 0 to 10
    // and 20 to 30 give x0 = 20, x1 = 10 and width 0. Reachable relies on this to spot an empty
    // window.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool Inside(const RectF& r, Vector2 p) { return p.x >= r.x && p.y >= r.y && p.x <= r.x + r.w && p.y <= r.y + r.h; }

// Canvas units have y up, so Up is +1, the opposite of screen pixels.
Vector2 DirVector(MoveDirection d) {
    switch (d) {
        case MoveDirection::Left: return {-1, 0};
        case MoveDirection::Right: return {1, 0};
        case MoveDirection::Up: return {0, 1};
        case MoveDirection::Down: return {0, -1};
    }
    return {};
}

std::optional<UIKey> KeyFromSdl(SDL_Keycode k) {
    switch (k) {
        case SDLK_BACKSPACE: return UIKey::Backspace;
        case SDLK_DELETE: return UIKey::Delete;
        case SDLK_LEFT: return UIKey::Left;
        case SDLK_RIGHT: return UIKey::Right;
        case SDLK_HOME: return UIKey::Home;
        case SDLK_END: return UIKey::End;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return UIKey::Enter;
        case SDLK_ESCAPE: return UIKey::Escape;
        // Other keys are dropped here; typed characters arrive separately as SDL_TEXTINPUT.
        default: return std::nullopt;
    }
}

}  // namespace

EventSystem::EventSystem() {
    // The input snapshot must be built before this system reads menu signals in
    // the same BeginFrame, so the controls are made first.
    if (World* w = World::Current()) (void)w->Service<TouchControls>();
    textInputHook_ = [](bool on) {
        // Without SDL's video subsystem there is no text input to switch, so the hook does
        // nothing.
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
        if (on) {
            SDL_StartTextInput();
        } else {
            SDL_StopTextInput();
        }
    };
}

EventSystem::~EventSystem() = default;

EventSystem* EventSystem::Current() {
    World* w = World::Current();
    // Service returns a reference, so null here means that there is no world.
    return w != nullptr ? &w->Service<EventSystem>() : nullptr;
}

void EventSystem::OnWorldShutdown() {
    // Stops OnPhase from doing more work. The pointers and registrations below are then dropped
    // without any up, exit or deselect calls.
    shuttingDown_ = true;
    if (focused_) {
        focused_.Reset();
        if (textInputHook_) textInputHook_(false);
    }
    queue_.clear();
    pointers_.clear();
    selectables_.clear();
    backHandlers_.clear();
    blockers_.clear();
}

// ---- feeding

void EventSystem::OnPointer(int64_t pointerId, PointerPhase phase, Vector2 screenPos) {
    Queued q{Queued::Kind::Pointer};
    q.id = pointerId;
    q.phase = phase;
    q.pos = screenPos;
    queue_.push_back(std::move(q));
}

void EventSystem::OnWheel(float dy, float dx) {
    Queued q{Queued::Kind::Wheel};
    // The vertical amount is the first parameter, but the pair is stored as x, y; the wheel delta
    // travels in the field that pointer events use for their position.
    q.pos = {dx, dy};
    queue_.push_back(std::move(q));
}

void EventSystem::OnTextInput(std::string_view utf8) {
    if (utf8.empty()) return;
    Queued q{Queued::Kind::Text};
    q.text.assign(utf8);
    queue_.push_back(std::move(q));
}

void EventSystem::OnKey(UIKey key) {
    Queued q{Queued::Kind::Key};
    q.key = key;
    queue_.push_back(std::move(q));
}

void EventSystem::OnMenuSignal(MenuSignal signal) {
    Queued q{Queued::Kind::Menu};
    q.signal = signal;
    queue_.push_back(std::move(q));
}

void EventSystem::HandleSdlEvent(const SDL_Event& e) {
    auto window = [&](float x, float y) {
        Vector2 p{x, y};
        return windowToCanvas_ ? windowToCanvas_(p) : p;
    };
    auto normalized = [&](float x, float y) {
        Vector2 p{x, y};
        // SDL reports fingers as fractions of the window. Without a mapping they are spread over
        // the canvas size: (0.5, 0.25) on 1280x720 becomes (640, 180).
        return normalizedToCanvas_
                   ? normalizedToCanvas_(p)
                   : Vector2{x * static_cast<float>(kCanvasWidth), y * static_cast<float>(kCanvasHeight)};
    };
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touch-made mouse events repeat the finger events.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
            OnPointer(kMousePointerId, e.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Down : PointerPhase::Up,
                      window(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            return;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            OnPointer(kMousePointerId, PointerPhase::Move,
                      window(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            return;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
            // SDL negates the amounts when the direction is flipped, so multiplying by -1 brings
            // both devices to the same sign.
            float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            OnWheel(e.wheel.preciseY * flip, e.wheel.preciseX * flip);
            return;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            PointerPhase ph = e.type == SDL_FINGERDOWN ? PointerPhase::Down
                              : e.type == SDL_FINGERUP ? PointerPhase::Up
                                                       : PointerPhase::Move;
            OnPointer(static_cast<int64_t>(e.tfinger.fingerId), ph, normalized(e.tfinger.x, e.tfinger.y));
            return;
        }
        case SDL_TEXTINPUT: OnTextInput(e.text.text); return;
        case SDL_KEYDOWN:
            if (auto k = KeyFromSdl(e.key.keysym.sym)) OnKey(*k);
            return;
        default: return;
    }
}

// ---- frame

void EventSystem::OnPhase(FramePhase phase) {
    if (phase != FramePhase::BeginFrame || shuttingDown_) return;
    // Must come first: the hit tests and navigation below read the rectangles this brings up to
    // date.
    if (UISystem* ui = UISystem::Current()) ui->UpdateLayout();
    if (readMenuSignals) {
        if (World* w = World::Current()) {
            if (const auto* tc = w->FindService<TouchControls>()) {
                for (MenuSignal s : {MenuSignal::Up, MenuSignal::Down, MenuSignal::Left, MenuSignal::Right,
                                     MenuSignal::Confirm, MenuSignal::Back}) {
                    // Signals go to the back of the queue, so they are handled after the pointer
                    // and key events already waiting there.
                    if (tc->GetMenuDown(s)) OnMenuSignal(s);
                }
            }
        }
    }
    ProcessQueued();
    // The interface may have moved under a resting mouse.
    const bool blocked = inputBlocked();
    for (Pointer& p : pointers_) {
        // Only the mouse hovers while at rest, and only once its position is known. Passing null
        // during a block sends the exit calls for what was hovered.
        if (p.id == kMousePointerId && p.known) UpdateHover(p, blocked ? nullptr : Raycast(p.screen));
    }
}

void EventSystem::ProcessQueued() {
    processing_.swap(queue_);  // handlers may feed more; those wait for the next frame
    // Needed besides the call in the loop, since a block may have been raised outside event
    // handling while the queue is empty.
    ReleaseBlockedPresses();
    for (Queued& q : processing_) {
        // A handler of the previous event may have raised a block (a click that starts a fade).
        ReleaseBlockedPresses();
        const bool blocked = inputBlocked();
        // Pointer events still pass during a block so that positions and held state stay right;
        // the other kinds are dropped, not saved for later.
        if (blocked && q.kind != Queued::Kind::Pointer) continue;
        switch (q.kind) {
            case Queued::Kind::Pointer: HandlePointer(q.id, q.phase, q.pos); break;
            case Queued::Kind::Wheel: HandleWheel(q.pos); break;
            case Queued::Kind::Text:
                if (InputField* f = focused_.Get()) f->InsertText(q.text);
                break;
            case Queued::Kind::Key:
                if (InputField* f = focused_.Get()) f->HandleKey(q.key);
                break;
            case Queued::Kind::Menu: HandleMenu(q.signal); break;
        }
    }
    // Must be empty before the next swap, or these events would go back into queue_ and run a
    // second time.
    processing_.clear();
    // Covers a block raised by the handler of the last event.
    ReleaseBlockedPresses();
}

// ---- blocking

void EventSystem::BlockInput(const Object* owner) {
    if (owner == nullptr) return;
    // Blocks are kept per owner and not counted: two calls from the same owner are undone by one
    // UnblockInput, while blocks from two owners must both be lifted.
    for (const Ref<Object>& r : blockers_) {
        if (r.Get() == owner) return;
    }
    blockers_.emplace_back(const_cast<Object*>(owner));
}

void EventSystem::UnblockInput(const Object* owner) {
    std::erase_if(blockers_, [owner](const Ref<Object>& r) { return r.Get() == nullptr || r.Get() == owner; });
}

bool EventSystem::inputBlocked() const {
    if (blockers_.empty()) return false;
    // A block ends with its owner, so an object destroyed in the middle of a fade cannot leave the
    // interface locked.
    std::erase_if(blockers_, [](const Ref<Object>& r) { return r.Get() == nullptr; });
    return !blockers_.empty();
}

void EventSystem::ReleaseBlockedPresses() {
    if (!inputBlocked()) return;
    for (Pointer& p : pointers_) {
        // The press ends with an up call and, if a drag was running, an end-drag call, but no
        // click. Both targets are cleared by that, so calling this repeatedly does nothing more.
        if (p.down && (p.data.pointerPress || p.data.pointerDrag)) ReleasePointer(p, nullptr, false);
    }
}

// ---- hit testing

GameObject* EventSystem::Raycast(Vector2 screenPos) const {
    UISystem* ui = UISystem::Current();
    if (ui == nullptr) return nullptr;
    const auto& cs = ui->canvases();
    // The list runs back to front, so it is walked from the end. Each canvas converts the point
    // with its own scale before its tree is searched.
    for (size_t i = cs.size(); i-- > 0;) {
        Canvas* c = cs[i];
        RectTransform* root = c->rectTransform();
        if (root == nullptr) continue;
        if (GameObject* hit = RaycastNode(root, c->ScreenToCanvas(screenPos), true)) return hit;
    }
    return nullptr;
}

Vector2 EventSystem::ToCanvas(Vector2 screen) const {
    UISystem* ui = UISystem::Current();
    // Event positions are in the units of the front-most canvas, whichever canvas is hit. With no
    // canvas one unit is one pixel and only y flips: 100 on a 720 high screen becomes 620.
    if (ui != nullptr && !ui->canvases().empty()) return ui->canvases().back()->ScreenToCanvas(screen);
    return {screen.x, static_cast<float>(kCanvasHeight) - screen.y};
}

bool EventSystem::IsPointerOverUI(int64_t pointerId) const {
    for (const Pointer& p : pointers_) {
        if (p.id != pointerId) continue;
        if (inputBlocked()) return p.known;  // the block covers the whole screen
        // A held press counts as over the interface even after the pointer has slid off the
        // element, so a drag that began on a button does not reach the game halfway.
        if (p.down && p.data.pointerPress) return true;
        return p.known && Raycast(p.screen) != nullptr;
    }
    return false;
}

// ---- pointers

EventSystem::Pointer& EventSystem::GetPointer(int64_t id) {
    for (Pointer& p : pointers_) {
        if (p.id == id) return p;
    }
    // A record is made the first time an id is seen. Finger records are removed on Up or Cancel,
    // while the mouse's stays and keeps its last position for hover and wheel.
    pointers_.emplace_back();
    pointers_.back().id = id;
    pointers_.back().data.pointerId = id;
    return pointers_.back();
}

bool EventSystem::IsCaptured(const GameObject* go, int64_t exceptId) const {
    if (go == nullptr) return false;
    for (const Pointer& p : pointers_) {
        // Pointers that are down without a press target do not capture anything, and the asking
        // pointer is left out so that it cannot block itself.
        if (p.id != exceptId && p.down && p.data.pointerPress.Get() == go) return true;
    }
    return false;
}

// Only the difference between the old and new chains is reported. Moving from button A to button B
// in the same panel sends an exit to A and an enter to B; the panel is in both chains and hears
// nothing.
void EventSystem::UpdateHover(Pointer& p, GameObject* hit) {
    // The hit element and all its parents are "inside"; compare with the last chain.
    chainScratch_.clear();
    for (Transform* t = hit != nullptr ? hit->transform() : nullptr; t != nullptr; t = t->parent()) {
        chainScratch_.push_back(t->gameObject());
    }
    PointerEventData& d = p.data;
    d.pointerEnter = hit;
    // Exits first, deepest first. Copy out: a handler may change the hierarchy.
    for (size_t i = 0; i < p.hovered.size();) {
        GameObject* old = p.hovered[i].Get();
        bool stays =
            old != nullptr && std::find(chainScratch_.begin(), chainScratch_.end(), old) != chainScratch_.end();
        if (stays) {
            ++i;
            continue;
        }
        // Erasing moves the next entry to index i, so i is not advanced. Entries whose object is
        // gone are dropped without a call.
        p.hovered.erase(p.hovered.begin() + static_cast<std::ptrdiff_t>(i));
        if (old != nullptr)
            UIEvents::Execute<IPointerExitHandler>(old, [&](IPointerExitHandler& h) { h.OnPointerExit(d); });
    }
    for (GameObject* go : chainScratch_) {
        bool known =
            std::any_of(p.hovered.begin(), p.hovered.end(), [go](const Ref<GameObject>& r) { return r.Get() == go; });
        if (known) continue;
        p.hovered.emplace_back(go);
        UIEvents::Execute<IPointerEnterHandler>(go, [&](IPointerEnterHandler& h) { h.OnPointerEnter(d); });
    }
}

// Lets go of whatever the pointer holds, in the order up, click, end drag. The data is cleared
// last, so these handlers can still read the press and drag targets.
void EventSystem::ReleasePointer(Pointer& p, GameObject* hit, bool click) {
    PointerEventData& d = p.data;
    GameObject* press = d.pointerPress.Get();
    if (press != nullptr) UIEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    // The click handler found from the release point must be the object that took the press.
    // Pressing a button's label and releasing on its icon still clicks the button; releasing on a
    // neighbour does not.
    if (click && press != nullptr && d.eligibleForClick &&
        UIEvents::FindHandlerUp<IPointerClickHandler>(hit) == press) {
        UIEvents::Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    }
    if (d.dragging) {
        if (GameObject* drag = d.pointerDrag.Get()) {
            UIEvents::Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
        }
    }
    p.down = false;
    d.pointerPress.Reset();
    d.pointerDrag.Reset();
    d.dragging = false;
    d.eligibleForClick = false;
}

void EventSystem::HandlePointer(int64_t id, PointerPhase phase, Vector2 screenPos) {
    Pointer& p = GetPointer(id);
    const bool mouse = id == kMousePointerId;
    Vector2 pos = ToCanvas(screenPos);
    PointerEventData& d = p.data;
    // The first event of a pointer has no earlier position, so its delta is zero instead of a jump
    // from the origin. Later, (100, 200) to (110, 195) gives (10, -5).
    d.delta = p.known ? pos - d.position : Vector2{};
    d.position = pos;
    p.screen = screenPos;
    p.known = true;
    const bool blocked = inputBlocked();
    GameObject* hit = blocked ? nullptr : Raycast(screenPos);

    switch (phase) {
        case PointerPhase::Down: {
            if (blocked) {
                // Nothing is pressed, and the selection stays where it was.
                if (p.down) ReleasePointer(p, nullptr, false);
                UpdateHover(p, nullptr);
                // Recorded as held but with no press or drag target, so even if the block lifts
                // before the up, this touch cannot click or drag anything.
                p.down = true;
                d.pressPosition = pos;
                d.eligibleForClick = false;
                break;
            }
            if (p.down) ReleasePointer(p, hit, false);  // a lost up: let go first
            UpdateHover(p, hit);
            p.down = true;
            d.pressPosition = pos;
            d.eligibleForClick = true;
            d.dragging = false;
            // A handler for the down event is preferred; an element that handles only clicks can
            // still take the press through the second lookup.
            GameObject* press = UIEvents::FindHandlerUp<IPointerDownHandler>(hit);
            if (press == nullptr) press = UIEvents::FindHandlerUp<IPointerClickHandler>(hit);
            // One pointer per element: a second finger on a held button does nothing.
            if (IsCaptured(press, id)) press = nullptr;
            // The nearest Selectable at or above the hit becomes the selection. If there is none
            // this stays null, so pressing empty space clears the selection.
            GameObject* selectable = nullptr;
            for (Transform* t = hit != nullptr ? hit->transform() : nullptr; t != nullptr; t = t->parent()) {
                if (t->gameObject()->GetComponent<Selectable>() != nullptr) {
                    selectable = t->gameObject();
                    break;
                }
            }
            SetSelected(selectable);
            // Set after SetSelected, which resets the flag on a change, and only if no select or
            // deselect handler has moved the selection elsewhere.
            if (selected_.Get() == selectable) selectionFromPointer_ = true;
            d.pointerPress = press;
            // Looked up separately from the press, so a button inside a list can hold the press
            // while the list waits for a drag.
            d.pointerDrag = UIEvents::FindHandlerUp<IDragHandler>(hit);
            if (press != nullptr) {
                UIEvents::Execute<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
            }
            break;
        }
        case PointerPhase::Move: {
            // A finger hovers only while it is down; the mouse does so at all times.
            if (mouse || p.down) UpdateHover(p, hit);
            if (!p.down) break;
            GameObject* drag = d.pointerDrag.Get();
            if (drag == nullptr) break;
            // Measured from the press point and not from the last move, so many small steps add up
            // to a drag. Once started, the drag goes on even if the pointer returns to where it
            // began.
            if (!d.dragging && Vector2::Distance(pos, d.pressPosition) >= dragThreshold) {
                d.dragging = true;
                UIEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
                // Dragging something else (the list under a button) cancels the press.
                GameObject* press = d.pointerPress.Get();
                if (press != nullptr && press != drag) {
                    UIEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
                    d.pointerPress.Reset();
                    d.eligibleForClick = false;
                }
            }
            // The move that starts a drag also delivers its first OnDrag. State and target are
            // read again because the begin handler may have ended the drag or destroyed the
            // object.
            if (d.dragging) {
                if (GameObject* dg = d.pointerDrag.Get()) {
                    UIEvents::Execute<IDragHandler>(dg, [&](IDragHandler& h) { h.OnDrag(d); });
                }
            }
            break;
        }
        case PointerPhase::Up:
        case PointerPhase::Cancel: {
            // Cancel releases in the same way as Up but never clicks.
            if (p.down) ReleasePointer(p, hit, phase == PointerPhase::Up);
            if (mouse) {
                UpdateHover(p, hit);
            } else {
                UpdateHover(p, nullptr);
                // A lifted finger hovers over nothing and its record goes away. The reference p
                // points into pointers_, so it must not be used after this.
                std::erase_if(pointers_, [id](const Pointer& q) { return q.id == id; });
            }
            break;
        }
    }
}

void EventSystem::HandleWheel(Vector2 delta) {
    if (inputBlocked()) return;
    Vector2 screen{};
    bool known = false;
    for (const Pointer& p : pointers_) {
        if (p.id == kMousePointerId && p.known) {
            screen = p.screen;
            known = true;
        }
    }
    // Wheel events carry no position of their own, so the last known mouse position picks the
    // target; before the first mouse event there is none.
    if (!known) return;
    GameObject* target = UIEvents::FindHandlerUp<IScrollHandler>(Raycast(screen));
    if (target == nullptr) return;
    Pointer& p = GetPointer(kMousePointerId);
    p.data.scrollDelta = delta;
    UIEvents::Execute<IScrollHandler>(target, [&](IScrollHandler& h) { h.OnScroll(p.data); });
    // The delta is valid only during the scroll call; clearing it keeps later pointer events from
    // carrying it.
    p.data.scrollDelta = {};
}

// ---- selection and navigation

void EventSystem::SetSelected(GameObject* go) {
    GameObject* old = selected_.Get();
    if (old == go) return;
    // The new selection is stored before any handler runs, so a handler that asks or selects again
    // works from the new state.
    selected_ = go;
    ++selectionSerial_;
    selectionFromPointer_ = false;
    if (old != nullptr) UIEvents::Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
    // If the deselect handler chose another object, that nested call has already notified it, and
    // this outdated select call is skipped.
    if (go != nullptr && selected_.Get() == go) {
        UIEvents::Execute<ISelectHandler>(go, [](ISelectHandler& h) { h.OnSelect(); });
    }
}

void EventSystem::Register(Selectable* s) {
    if (s != nullptr && std::find(selectables_.begin(), selectables_.end(), s) == selectables_.end()) {
        selectables_.push_back(s);
    }
}

void EventSystem::Unregister(Selectable* s) { std::erase(selectables_, s); }

bool EventSystem::Reachable(const Selectable* s) const {
    // Decides whether navigation may land on an element, by probing the screen the way a pointer
    // would. An element that pointers pass through is therefore not reachable either.
    if (s == nullptr || !s->isActiveAndEnabled() || !s->IsInteractable()) return false;
    const RectTransform* rt = s->rectTransform();
    if (rt == nullptr) return false;
    Canvas* c = rt->canvas();
    if (c == nullptr) return false;
    if (!CanvasGroup::AllowsRaycasts(s->gameObject())) return false;
    // The window the masks above leave, and the scroll view that could bring the element into it.
    const Vector2 centre = RectCenter(rt);
    // Starts practically unbounded and is narrowed by each enabled mask above. The walk starts at
    // the parent, so a mask on the element itself does not count.
    RectF window{-1e30f, -1e30f, 2e30f, 2e30f};
    bool masked = false;
    const ScrollView* scroller = nullptr;
    for (const RectTransform* r = rt->parentRect(); r != nullptr; r = r->parentRect()) {
        if (scroller == nullptr) scroller = r->gameObject()->GetComponent<ScrollView>();
        if (RectMask* m = r->rectMask(); m != nullptr && m->enabled()) {
            window = Intersect(window, r->worldRect());
            masked = true;
        }
    }
    if (!masked || Inside(window, centre)) {
        // Covered by a popup: a pointer at its centre would not reach it.
        GameObject* hit = Raycast(c->CanvasToScreen(centre));
        // A hit on a child, such as a button's label, counts as reaching the element.
        return hit != nullptr && IsSelfOrAncestor(s->gameObject(), hit);
    }
    // Scrolled out of sight: reachable when its scroll view can bring it in and nothing covers the view.
    if (scroller == nullptr || window.w <= 0.0f || window.h <= 0.0f) return false;
    // The centre is pulled to the nearest point half a unit inside the window: with x from 0 to
    // 200 and a centre at 500, the probe is at 199.5.
    Vector2 probe{std::clamp(centre.x, window.x + 0.5f, window.x + window.w - 0.5f),
                  std::clamp(centre.y, window.y + 0.5f, window.y + window.h - 0.5f)};
    GameObject* hit = Raycast(c->CanvasToScreen(probe));
    // Hitting nothing is fine, as is anything inside the scroll view; a hit elsewhere means that
    // something covers the view.
    return hit == nullptr || IsSelfOrAncestor(scroller->gameObject(), hit);
}

Selectable* EventSystem::FirstSelectableIn(const GameObject* root) const {
    Selectable* best = nullptr;
    Vector2 bestPos{};
    for (Selectable* s : selectables_) {
        if (!IsSelfOrAncestor(root, s->gameObject()) || !Reachable(s)) continue;
        Vector2 c = RectCenter(s->rectTransform());
        // Reading order: higher first, then further left. Centres within half a unit count as one
        // row, so (100, 500.3) beats (300, 500) on x.
        if (best == nullptr || c.y > bestPos.y + 0.5f || (std::fabs(c.y - bestPos.y) <= 0.5f && c.x < bestPos.x)) {
            best = s;
            bestPos = c;
        }
    }
    return best;
}

bool EventSystem::Navigate(MoveDirection dir) {
    if (inputBlocked()) return false;
    UISystem* ui = UISystem::Current();
    if (ui != nullptr) ui->UpdateLayout();
    GameObject* cur = selected_.Get();
    Selectable* from = cur != nullptr ? cur->GetComponent<Selectable>() : nullptr;
    // A selection that is hidden or covered counts as none, so the move starts again from the
    // top-left element instead of from a place the player cannot see.
    if (from != nullptr && !Reachable(from)) from = nullptr;
    Selectable* best = nullptr;
    if (from == nullptr) {
        // Nothing selected yet: take the top-left reachable one.
        Vector2 bestPos{};
        for (Selectable* s : selectables_) {
            if (!Reachable(s)) continue;
            Vector2 c = RectCenter(s->rectTransform());
            if (best == nullptr || c.y > bestPos.y + 0.5f || (std::fabs(c.y - bestPos.y) <= 0.5f && c.x < bestPos.x)) {
                best = s;
                bestPos = c;
            }
        }
    } else {
        Vector2 d = DirVector(dir);
        RectF fr = from->rectTransform()->worldRect();
        Vector2 fc{fr.x + fr.w * 0.5f, fr.y + fr.h * 0.5f};
        // Start from the edge facing the move so side-by-side neighbours win over far ones.
        Vector2 origin{fc.x + d.x * fr.w * 0.5f, fc.y + d.y * fr.h * 0.5f};
        float bestScore = 0.0f;
        for (Selectable* s : selectables_) {
            if (s == from || !Reachable(s)) continue;
            Vector2 v = RectCenter(s->rectTransform()) - origin;
            float along = Vector2::Dot(d, v);
            // Candidates behind the starting edge or exactly level with it are left out.
            if (along <= 0.0f) continue;
            // Distance and sideways offset both lower the score. Moving right, an offset of (100,
            // 0) scores 0.01, (100, 100) scores 0.005 and (300, 0) about 0.0033, so the near,
            // straight one wins.
            float score = along / std::max(v.SqrMagnitude(), 1e-4f);
            if (score > bestScore) {
                bestScore = score;
                best = s;
            }
        }
    }
    // With no candidate in that direction the selection stays where it is.
    if (best == nullptr) return false;
    SetSelected(best->gameObject());
    return true;
}

bool EventSystem::Submit() {
    if (inputBlocked()) return false;
    GameObject* sel = selected_.Get();
    // An inactive selection is kept but cannot be submitted.
    if (sel == nullptr || !sel->activeInHierarchy()) return false;
    return UIEvents::Execute<ISubmitHandler>(sel, [](ISubmitHandler& h) { h.OnSubmit(); });
}

bool EventSystem::Cancel() {
    if (inputBlocked()) return false;
    // Three steps, each tried only if the one before found nothing: a cancel handler at or above
    // the selection, the newest usable back handler, then the onCancel event. That last step
    // returns false, telling the caller that no handler took it.
    GameObject* sel = selected_.Get();
    GameObject* target =
        sel != nullptr && sel->activeInHierarchy() ? UIEvents::FindHandlerUp<ICancelHandler>(sel) : nullptr;
    if (target != nullptr) {
        UIEvents::Execute<ICancelHandler>(target, [](ICancelHandler& h) { h.OnCancel(); });
        return true;
    }
    std::erase_if(backHandlers_, [](const BackEntry& e) { return e.owner.Get() == nullptr; });
    for (size_t i = backHandlers_.size(); i-- > 0;) {
        GameObject* owner = backHandlers_[i].owner.Get();
        // Entries of inactive owners are passed over but kept, so a hidden menu gets its turn
        // again once it is shown.
        if (owner == nullptr || !owner->activeInHierarchy() || !backHandlers_[i].onBack) continue;
        // A copy: the handler may close its menu and change the stack.
        std::function<void()> run = backHandlers_[i].onBack;
        run();
        return true;
    }
    onCancel.Invoke();
    return false;
}

void EventSystem::PushBackHandler(GameObject* owner, std::function<void()> onBack) {
    if (owner == nullptr) return;
    // One entry per owner: pushing again replaces the callback and moves the owner to the top of
    // the stack.
    RemoveBackHandler(owner);
    backHandlers_.push_back({owner, std::move(onBack)});
}

void EventSystem::RemoveBackHandler(const GameObject* owner) {
    std::erase_if(backHandlers_,
                  [owner](const BackEntry& e) { return e.owner.Get() == nullptr || e.owner.Get() == owner; });
}

GameObject* EventSystem::TopBackHandler() const {
    for (size_t i = backHandlers_.size(); i-- > 0;) {
        GameObject* owner = backHandlers_[i].owner.Get();
        // The same test as in Cancel, so this names the owner whose handler would run there if the
        // selection does not take the cancel.
        if (owner != nullptr && owner->activeInHierarchy() && backHandlers_[i].onBack) return owner;
    }
    return nullptr;
}

void EventSystem::HandleMenu(MenuSignal s) {
    if (focused_) return;  // typing: arrows and Return belong to the field
    switch (s) {
        case MenuSignal::Up: Navigate(MoveDirection::Up); break;
        case MenuSignal::Down: Navigate(MoveDirection::Down); break;
        case MenuSignal::Left: Navigate(MoveDirection::Left); break;
        case MenuSignal::Right: Navigate(MoveDirection::Right); break;
        case MenuSignal::Confirm: Submit(); break;
        case MenuSignal::Back: Cancel(); break;
        case MenuSignal::Pause: break;
    }
}

InputField* EventSystem::focusedField() const { return focused_.Get(); }

void EventSystem::SetFocusedField(InputField* field) {
    InputField* old = focused_.Get();
    if (old == field) return;
    focused_ = field;
    // The hook runs only when focus appears or disappears. Going straight from one field to
    // another leaves text input on.
    if (textInputHook_) {
        if (field != nullptr && old == nullptr) textInputHook_(true);
        if (field == nullptr && old != nullptr) textInputHook_(false);
    }
}

}  // namespace kestrix::engine
