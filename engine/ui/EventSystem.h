#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/InputTypes.h"
#include "engine/ui/PointerEvents.h"

union SDL_Event;

namespace kestrix::engine {

class InputField;
class Selectable;

/// Keys that edit a focused input field.
enum class UIKey : uint8_t { Backspace, Delete, Left, Right, Home, End, Enter, Escape };

/// Pointer, wheel, text and navigation input for the world's interface.
///
/// The runtime feeds it from the platform events (HandleSdlEvent, or the
/// entry points below); everything fed is queued and handled at the start
/// of the world's next frame (FramePhase::BeginFrame), so handlers run
/// inside the frame like any other game code. Pointer positions are draw
/// list pixels of the letterboxed canvas (1280x720, y down, origin top-left),
/// which is what the renderer's window-to-canvas mapping gives.
///
/// Hit testing goes front to back: canvases by sorting order, inside a
/// canvas later siblings and children before their parents. An element is
/// hit when it has an enabled Graphic with raycastTarget under the point,
/// inside every mask above it and not under a CanvasGroup that lets
/// raycasts through. Events then go to the first object up from the hit
/// element that handles them. A pointer that goes down on an element keeps
/// sending it its events (up, drag) wherever it moves, and a click needs the
/// up over the same element it went down on. Touch pointers hover only while down.
///
/// Navigation (arrows, d-pad, confirm, back) comes from the input module's
/// menu signals each frame, or from Navigate/Submit/Cancel directly.
class EventSystem : public WorldSystem {
public:
    static constexpr int64_t kMousePointerId = -1;

    EventSystem();
    ~EventSystem() override;

    /// The current world's event system, created on first use (null without a world).
    static EventSystem* Current();

    // ---- entry points (queued until the next frame starts)
    void OnPointer(int64_t pointerId, PointerPhase phase, Vector2 screenPos);
    /// Wheel notches: dy > 0 is away from the user (scrolls the view up), dx > 0 right.
    void OnWheel(float dy, float dx = 0.0f);
    void OnTextInput(std::string_view utf8);
    /// Editing keys; they only reach a focused input field.
    void OnKey(UIKey key);
    void OnMenuSignal(MenuSignal signal);

    /// Feeds one SDL event (mouse, fingers, wheel, text input, editing keys);
    /// never consumes it, so the input module sees the same events.
    void HandleSdlEvent(const SDL_Event& event);
    /// Window points -> draw list pixels (the renderer's letterbox mapping). Default: unchanged.
    void SetWindowToCanvas(std::function<Vector2(Vector2)> map) { windowToCanvas_ = std::move(map); }
    /// Touch positions (0..1 over the window) -> draw list pixels. Default: times 1280x720.
    void SetNormalizedToCanvas(std::function<Vector2(Vector2)> map) { normalizedToCanvas_ = std::move(map); }

    /// Handles what is queued now (the frame does it by itself).
    void ProcessQueued();

    // ---- navigation, run at once
    /// Moves the selection to the nearest reachable selectable in `dir`; with
    /// nothing selected selects the first one (top-left).
    bool Navigate(MoveDirection dir);
    /// Confirms the selected element (a button clicks).
    bool Submit();
    /// Back (Escape, the pad's B or Back, Android's back key, an on-screen back
    /// button that calls it): the selected element's cancel handler, else the
    /// newest back handler whose owner is active, else `onCancel`. True when a
    /// handler took it.
    bool Cancel();
    /// Raised by Cancel when no handler takes it.
    Event<> onCancel;

    /// Registers `onBack` as the newest back handler of `owner` (a menu, a
    /// dialog); registering an owner again moves it to the top. Handlers whose
    /// owner is inactive are passed over; a destroyed owner's handler goes.
    void PushBackHandler(GameObject* owner, std::function<void()> onBack);
    void RemoveBackHandler(const GameObject* owner);
    /// The owner that the next Back would reach (null when none).
    [[nodiscard]] GameObject* TopBackHandler() const;
    /// Read the input module's menu signals every frame.
    bool readMenuSignals = true;

    [[nodiscard]] GameObject* selected() const { return selected_.Get(); }
    void SetSelected(GameObject* go);
    /// Grows at every change of the selection.
    [[nodiscard]] uint32_t selectionSerial() const { return selectionSerial_; }
    /// Whether the last change came from a pointer press (scroll views follow
    /// only the selection that keys, pads and code move).
    [[nodiscard]] bool selectionFromPointer() const { return selectionFromPointer_; }
    /// The reachable selectable inside `root` (itself included) nearest the
    /// upper-left corner, or null.
    [[nodiscard]] Selectable* FirstSelectableIn(const GameObject* root) const;
    /// Whether navigation can reach `s`: active, interactable, and either hit
    /// by a pointer at its centre or inside a scroll view that is not covered
    /// (it is scrolled to when selected).
    [[nodiscard]] bool IsReachable(const Selectable* s) const { return Reachable(s); }

    // ---- blocking (a loading overlay's fade)
    /// While any owner holds a block, no pointer presses, clicks, wheel,
    /// navigation, confirm, back or typing reach the interface; presses
    /// already down are let go without a click. Owners are counted once; a
    /// destroyed owner's block ends by itself.
    void BlockInput(const Object* owner);
    void UnblockInput(const Object* owner);
    [[nodiscard]] bool inputBlocked() const;
    // ---- queries
    /// Top-most element hit at a draw list pixel, or null.
    [[nodiscard]] GameObject* Raycast(Vector2 screenPos) const;
    [[nodiscard]] bool IsOverUI(Vector2 screenPos) const { return Raycast(screenPos) != nullptr; }
    /// Whether the pointer is down on, or (mouse) over, an interface element.
    [[nodiscard]] bool IsPointerOverUI(int64_t pointerId) const;
    /// Distance in canvas units a pointer must travel before a drag begins.
    float dragThreshold = 10.0f;

    // ---- text input focus (InputField)
    [[nodiscard]] InputField* focusedField() const;
    void SetFocusedField(InputField* field);
    /// Called with true when a field takes focus and false when it lets go
    /// (default: SDL_StartTextInput / SDL_StopTextInput when video is up).
    void SetTextInputHook(std::function<void(bool)> hook) { textInputHook_ = std::move(hook); }

    void OnPhase(FramePhase phase) override;
    void OnWorldShutdown() override;

    // Selectables register for navigation.
    void Register(Selectable* s);
    void Unregister(Selectable* s);

private:
    struct Queued {
        enum class Kind : uint8_t { Pointer, Wheel, Text, Key, Menu } kind;
        int64_t id = 0;
        PointerPhase phase = PointerPhase::Move;
        Vector2 pos{};
        UIKey key = UIKey::Enter;
        MenuSignal signal = MenuSignal::Confirm;
        std::string text;
    };
    struct Pointer {
        int64_t id = 0;
        bool down = false;
        bool known = false;
        Vector2 screen{};
        PointerEventData data;
        std::vector<Ref<GameObject>> hovered;
    };

    Pointer& GetPointer(int64_t id);
    void HandlePointer(int64_t id, PointerPhase phase, Vector2 screenPos);
    void HandleWheel(Vector2 delta);
    void HandleMenu(MenuSignal s);
    void UpdateHover(Pointer& p, GameObject* hit);
    void ReleasePointer(Pointer& p, GameObject* hit, bool click);
    [[nodiscard]] bool IsCaptured(const GameObject* go, int64_t exceptId) const;
    [[nodiscard]] Vector2 ToCanvas(Vector2 screen) const;
    [[nodiscard]] bool Reachable(const Selectable* s) const;
    void ReleaseBlockedPresses();

    struct BackEntry {
        Ref<GameObject> owner;
        std::function<void()> onBack;
    };

    std::vector<Queued> queue_;
    std::vector<Queued> processing_;
    std::vector<Pointer> pointers_;
    std::vector<Selectable*> selectables_;
    std::vector<GameObject*> chainScratch_;
    Ref<GameObject> selected_;
    Ref<InputField> focused_;
    std::vector<BackEntry> backHandlers_;
    mutable std::vector<Ref<Object>> blockers_;
    uint32_t selectionSerial_ = 0;
    bool selectionFromPointer_ = false;
    std::function<Vector2(Vector2)> windowToCanvas_;
    std::function<Vector2(Vector2)> normalizedToCanvas_;
    std::function<void(bool)> textInputHook_;
    bool shuttingDown_ = false;
};

}  // namespace kestrix::engine
