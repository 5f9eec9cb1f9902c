#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputTypes.h"

namespace kestrix::engine {

/// A scripted input source for tests and demos. One event a line:
///
///     # comment (also after an event)
///     30 ATK down
///     34 ATK up
///     40 Horizontal -0.5
///     90 MENU_CONFIRM down
///
/// The frame is the world's frame number (`Time::frameCount()`, the first
/// frame is 1); events apply at the start of their frame, before the input
/// snapshot, in file order within a frame. Controls are the six buttons, the
/// two axes (a value in -1..1) and the menu signals (MENU_UP ... PAUSE).
struct InputScriptEvent {
    enum class Kind : uint8_t { Button, Axis, Menu };
    int64_t frame = 0;
    Kind kind = Kind::Button;
    uint8_t index = 0;   // InputButton, InputAxis or MenuSignal
    bool down = false;   // buttons and menu signals
    float value = 0.0f;  // axes
};

class InputScript {
public:
    /// Parses a whole script or nothing: on the first bad line returns
    /// nothing, with "<fileName>:<line>: <reason>" in `error` when given.
    [[nodiscard]] static std::optional<InputScript> Parse(std::string_view text, std::string_view fileName,
                                                          std::string* error = nullptr);
    /// Reads and parses `file`; on failure logs one line and returns nothing.
    [[nodiscard]] static std::optional<InputScript> Load(const std::filesystem::path& file);

    /// Events ordered by frame (file order within a frame).
    [[nodiscard]] const std::vector<InputScriptEvent>& events() const { return events_; }

private:
    std::vector<InputScriptEvent> events_;
};

}  // namespace kestrix::engine
