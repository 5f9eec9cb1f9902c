#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/input/InputTypes.h"

struct _SDL_GameController;  // SDL's own opaque controller type

namespace kestrix::engine {

/// Every connected game controller, by SDL instance id. State is kept from
/// the button and axis events alone, so events for a pad that was never
/// opened (tests feed them directly) work the same as a real pad's.
///
/// Layout (README): left stick and d-pad move; A = ATK (also SCREEN_TAB),
/// B = BLOCK, X = KI, Y = TELEPORT, right shoulder / right trigger = CHARGE,
/// left shoulder / left trigger = BLOCK; menus: d-pad or stick, A confirms,
/// B and Back go back, Start pauses.
class Gamepads {
public:
    static constexpr int kButtonCount = 21;  // SDL_CONTROLLER_BUTTON_MAX
    static constexpr int kAxisCount = 6;     // SDL_CONTROLLER_AXIS_MAX
    static constexpr float kDefaultDeadZone = 0.25f;
    static constexpr float kTriggerThreshold = 0.5f;
    static constexpr float kMenuStickThreshold = 0.5f;

    Gamepads() = default;
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    /// SDL_CONTROLLERDEVICEADDED (`which` is a device index): opens the pad.
    void OnDeviceAdded(int deviceIndex);
    /// SDL_CONTROLLERDEVICEREMOVED (`which` is an instance id): closes it and
    /// lets go of whatever it held.
    void OnDeviceRemoved(int32_t instanceId);
    /// Returns true when the change counts as the player using the pad.
    bool OnButton(int32_t instanceId, int button, bool down);
    bool OnAxis(int32_t instanceId, int axis, int16_t value);

    /// Buttons, menu signals and axes of all pads together.
    [[nodiscard]] DeviceInput Combined() const;
    /// Left stick of one pad after the radial dead zone, length at most 1, y up.
    static void StickAxes(int16_t rawX, int16_t rawY, float deadZone, float& x, float& y);

    void SetDeadZone(float deadZone);
    [[nodiscard]] float deadZone() const { return deadZone_; }

    /// Rumble on every opened pad; false when none could rumble.
    bool Rumble(float strength, uint32_t milliseconds);

    [[nodiscard]] size_t count() const { return pads_.size(); }
    [[nodiscard]] size_t openedCount() const;
    void CloseAll();
    /// Forgets what every pad holds; the pads stay connected.
    void ReleaseAll();

private:
    struct Pad {
        int32_t instanceId = -1;
        _SDL_GameController* controller = nullptr;  // null for pads known only from events
        uint32_t buttons = 0;
        std::array<int16_t, kAxisCount> axes{};
    };
    Pad* FindOrAdd(int32_t instanceId);

    std::vector<Pad> pads_;
    float deadZone_ = kDefaultDeadZone;
};

}  // namespace kestrix::engine
