/*
 * Forwards each interface sound request to AudioManager and tallies it per index; either singleton
 * may be absent, and then its half is skipped.
 */
#include "ui/menus/MenuSounds.h"

#include <numeric>

namespace kestrix {

void MenuSounds::Play(MenuSoundIndex index) {
    const auto i = static_cast<int>(index);
    // An index outside the counters is still passed to AudioManager, just not counted.
    if (MenuSounds* self = I(); self != nullptr && i >= 0 && i < static_cast<int>(self->counts_.size()))
        ++self->counts_[static_cast<size_t>(i)];
    if (AudioManager* audio = AudioManager::I()) audio->PlaySound(index);
}

int MenuSounds::Count(MenuSoundIndex index) const {
    const auto i = static_cast<int>(index);
    return i >= 0 && i < static_cast<int>(counts_.size()) ? counts_[static_cast<size_t>(i)] : 0;
}

int MenuSounds::Total() const { return std::accumulate(counts_.begin(), counts_.end(), 0); }

}  // namespace kestrix
