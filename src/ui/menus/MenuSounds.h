#pragma once

#include <array>

#include "engine/core/Singleton.h"
#include "services/AudioManager.h"

namespace kestrix {

/// The one place menus and dialogs ask for an interface sound. It goes to AudioManager (which
/// honours the sound switch) and is counted per key, so tests see which sound a button asked for
/// even where nothing can be heard.
class MenuSounds : public engine::Singleton<MenuSounds> {
public:
    static void Play(MenuSoundIndex index);
    [[nodiscard]] int Count(MenuSoundIndex index) const;
    [[nodiscard]] int Total() const;

private:
    std::array<int, 8> counts_{};
};

}  // namespace kestrix
