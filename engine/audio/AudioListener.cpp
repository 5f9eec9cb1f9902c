/*
 * Holds a master volume and hands it to the current world's audio system, at once while the
 * component is active and enabled, otherwise when it is next enabled.
 */
#include "engine/audio/AudioListener.h"

#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Math.h"

namespace kestrix::engine {

void AudioListener::SetVolume(float volume) {
    volume_ = std::isfinite(volume) ? Mathf::Clamp01(volume) : 1.0f;
    if (isActiveAndEnabled()) AudioSystem::Get().SetMasterVolume(volume_);
}

void AudioListener::OnEnable() {
    AudioSystem& audio = AudioSystem::Get();
    audio.ListenerAdded();
    audio.SetMasterVolume(volume_);
}

void AudioListener::OnDisable() { AudioSystem::Get().ListenerRemoved(); }

}  // namespace kestrix::engine
