#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Singleton.h"
#include "engine/runtime/Services.h"
#include "data/ConfigDataManager.h"
#include "save/SaveGameManager.h"
#include "save/SaveProfile.h"
#include "support/TempDir.h"
#include "support/WorldFixture.h"

namespace kestrix::test {

/// A world whose saves live in a temporary data dir; Restart() is the next run of the game.
class SaveFixture : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        ASSERT_TRUE(ConfigDataManager::LoadAll());
        Start();
    }
    void Start() {
        engine::Services::Configure(dir.Path(), 1);
        SaveProfile::Current().UseDataDir();
    }
    void Restart() {
        world.reset();
        engine::ResetAllSingletons();
        world = std::make_unique<engine::World>();
        Start();
    }
    [[nodiscard]] std::filesystem::path File(const std::string& name) const { return dir.Path() / name; }
    [[nodiscard]] static std::string Read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void Write(const std::filesystem::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    /// The records of a save file as this device decodes it ("" when it does not decode).
    [[nodiscard]] std::string Decoded(const std::string& name) const {
        std::string bytes = Read(File(name));
        SaveGameManager::SimpleEncrypt(bytes, SaveProfile::Current().DeviceId());
        LoadGameDictionary records;
        std::string problem;
        if (!SaveGameManager::DecodeContent(bytes, records, problem)) return "";
        std::string out;
        for (const auto& [k, v] : records) out += k + "=" + v + ";";
        return out;
    }
    /// Bytes of a save file holding `records`, encrypted with `key` (this device's by default).
    [[nodiscard]] static std::string Encrypted(const LoadGameDictionary& records, const std::string& key) {
        std::string bytes = SaveGameManager::EncodeContent(records);
        SaveGameManager::SimpleEncrypt(bytes, key);
        return bytes;
    }

    TempDir dir;
};

}  // namespace kestrix::test
