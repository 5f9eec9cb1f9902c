#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "engine/core/World.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Random.h"
#include "engine/platform/Settings.h"

namespace kestrix::engine {

class MainThreadQueue;

/// The platform pieces a world's game code reaches: data dir, preferences
/// store, random source. The host (or a test) fills them in.
class PlatformServices : public WorldSystem {
public:
    std::filesystem::path dataDir;
    std::unique_ptr<engine::Prefs> prefs;
    std::unique_ptr<engine::Settings> settings;
    engine::Random random{1};
    /// The interface's and advertising's own draws, kept off `random` so a fight's
    /// draws do not depend on the way through the menus.
    engine::Random menuRandom{1};
    uint64_t seed = 1;
};

namespace Services {
/// The current world's preferences store (created in the data dir on first use).
engine::Prefs& Prefs();
/// The current world's seeded random source.
engine::Random& Random();
/// The current world's stream for menus and advertisements (seeded from the same seed).
engine::Random& MenuRandom();
const std::filesystem::path& DataDir();
/// The current world's settings (service addresses): code defaults, then the data
/// dir's "settings.json", then the environment; read on first use after Configure.
const engine::Settings& Settings();
/// The current world's main-thread queue, for workers to hand results back.
std::shared_ptr<MainThreadQueue> MainThread();
/// Sets up the current world's services; used by the host and by tests.
void Configure(const std::filesystem::path& dataDir, uint64_t seed);
}  // namespace Services

}  // namespace kestrix::engine
