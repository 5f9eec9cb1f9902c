#include "engine/runtime/Services.h"

#include "engine/core/Log.h"
#include "engine/runtime/MainThreadQueue.h"

namespace kestrix::engine::Services {
namespace {
PlatformServices& Get() { return World::Current()->Service<PlatformServices>(); }
}  // namespace

void Configure(const std::filesystem::path& dataDir, uint64_t seed) {
    PlatformServices& s = Get();
    s.dataDir = dataDir;
    s.prefs = std::make_unique<engine::Prefs>(dataDir);
    s.settings.reset();  // read again from the new data dir on next use
    s.seed = seed;
    s.random.Seed(seed);
    s.menuRandom.Seed(engine::Random::Mix(seed, 0x6d656e75ULL));
}

engine::Prefs& Prefs() {
    PlatformServices& s = Get();
    if (!s.prefs) {
        // Nothing configured (a test or tool): keep prefs in the temp dir, never in cwd.
        if (s.dataDir.empty()) s.dataDir = std::filesystem::temp_directory_path() / "kestrix-unconfigured";
        std::error_code ec;
        std::filesystem::create_directories(s.dataDir, ec);
        s.prefs = std::make_unique<engine::Prefs>(s.dataDir);
    }
    return *s.prefs;
}

engine::Random& Random() { return Get().random; }

engine::Random& MenuRandom() { return Get().menuRandom; }

const std::filesystem::path& DataDir() { return Get().dataDir; }

const engine::Settings& Settings() {
    PlatformServices& s = Get();
    if (!s.settings) {
        // Unconfigured (a test or tool): no file, defaults and the environment only.
        const std::filesystem::path file =
            s.dataDir.empty() ? std::filesystem::path() : s.dataDir / engine::Settings::kFileName;
        s.settings = std::make_unique<engine::Settings>(file, engine::Settings::GameDefaults());
    }
    return *s.settings;
}

std::shared_ptr<MainThreadQueue> MainThread() { return World::Current()->Service<MainThreadDispatch>().queue(); }

}  // namespace kestrix::engine::Services
