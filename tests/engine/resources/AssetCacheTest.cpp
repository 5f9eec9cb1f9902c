/*
 * Checks a cache that turns JSON documents under a content root into shared, immutable values. The
 * fixture points the static Resources at a temporary directory and writes one document there, so
 * each test starts from the same Levels/a. Most tests compare pointers, and several also count
 * runs of the maker, to tell a cached answer from a newly made one. A rewritten file shows only
 * after Resources::ClearCache, while pointers that callers already hold must stay readable.
 */
#include "engine/resources/AssetCache.h"

#include "engine/core/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <fstream>
#include <thread>
#include <vector>

namespace kestrix::engine {
namespace {

namespace fs = std::filesystem;

// Opening an ofstream does not create directories, so the parent is made first. The stream is a
// temporary that closes at the end of the statement, so the text is in the file before the caller
// reads it.
void WriteText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

struct Level {
    int hp = 0;
};
struct Label {
    std::string text;
};

class AssetCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        Resources::SetContentRoot(root_.Path());
        // The document has both an hp and a text member so that one path can produce a Level and a
        // Label.
        WriteText(root_.Path() / "Levels" / "a.json", R"({"hp": 10, "text": "ten"})");
    }
    // The root is static state shared by all tests. It is reset here, before root_ is destroyed,
    // so it does not keep naming this test's directory.
    void TearDown() override { Resources::SetContentRoot({}); }

    // Counts how often a value is made, so a test sees when the cache answered.
    AssetCache::Ptr<Level> LoadLevel(std::string_view path) {
        // The count goes up before the check, so a refused document counts as a run too. Returning
        // nullptr is how the maker refuses.
        return AssetCache::Load<Level>(path, [&](const nlohmann::json& j) -> AssetCache::Ptr<Level> {
            ++made_;
            if (!j.contains("hp") || !j["hp"].is_number_integer()) return nullptr;
            return std::make_shared<const Level>(Level{j["hp"].get<int>()});
        });
    }

    test::TempDir root_;
    // Atomic because the thread test calls LoadLevel from eight threads at once.
    std::atomic<int> made_{0};
};

TEST_F(AssetCacheTest, MakesAValueOncePerDocumentAndSharesIt) {
    const auto first = LoadLevel("Levels/a");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->hp, 10);
    // Comparing shared pointers compares addresses, so a second Level with the same hp would fail
    // here.
    EXPECT_EQ(LoadLevel("Levels/a"), first);
    EXPECT_EQ(made_, 1);
}

TEST_F(AssetCacheTest, KindsOfValueOfOnePathAreKeptApart) {
    const auto level = LoadLevel("Levels/a");
    // Same path, other type: a cache keyed by path alone would find the Level entry here.
    const auto label = AssetCache::Load<Label>("Levels/a", [](const nlohmann::json& j) {
        return std::make_shared<const Label>(Label{j["text"].get<std::string>()});
    });
    ASSERT_NE(level, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(level->hp, 10);
    EXPECT_EQ(label->text, "ten");
}

TEST_F(AssetCacheTest, AChangedDocumentMakesTheValueAgainAndOldCopiesStayValid) {
    const auto before = LoadLevel("Levels/a");
    WriteText(root_.Path() / "Levels" / "a.json", R"({"hp": 20})");
    EXPECT_EQ(LoadLevel("Levels/a"), before);  // the document in use is still the old one
    Resources::ClearCache();
    const auto after = LoadLevel("Levels/a");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->hp, 20);
    EXPECT_EQ(before->hp, 10);
    EXPECT_EQ(made_, 2);
}

TEST_F(AssetCacheTest, MissingAndRefusedDocumentsAreReportedOnce) {
    WriteText(root_.Path() / "Levels" / "bad.json", R"({"hp": "lots"})");
    LogCapture log;
    // Six loads give one log line and one maker run: the missing file never reaches the maker, and
    // the refusal of bad.json is remembered.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(LoadLevel("Levels/missing"), nullptr);
        EXPECT_EQ(LoadLevel("Levels/bad"), nullptr);
    }
    EXPECT_EQ(log.Lines().size(), 1u);  // the missing file, once
    EXPECT_EQ(made_, 1);                // the refused one was made once
}

TEST_F(AssetCacheTest, FromDocumentFollowsTheDocumentTheCallerHolds) {
    // Indexing a const json requires the key to exist, so each document given to this maker has an
    // hp.
    auto make = [&](const nlohmann::json& j) -> AssetCache::Ptr<Level> {
        ++made_;
        if (!j["hp"].is_number_integer()) return nullptr;
        return std::make_shared<const Level>(Level{j["hp"].get<int>()});
    };
    const auto docA = std::make_shared<const nlohmann::json>(nlohmann::json{{"hp", 1}});
    const auto docB = std::make_shared<const nlohmann::json>(nlohmann::json{{"hp", 2}});
    const auto bad = std::make_shared<const nlohmann::json>(nlohmann::json{{"hp", "x"}});
    const auto a = AssetCache::FromDocument<Level>("L", docA, make);
    EXPECT_EQ(AssetCache::FromDocument<Level>("L", docA, make), a);
    // The name is still "L" but the document differs, so a new value is made and the first keeps
    // its hp of 1.
    const auto b = AssetCache::FromDocument<Level>("L", docB, make);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->hp, 2);
    EXPECT_EQ(a->hp, 1);
    EXPECT_EQ(made_, 2);
    // A refused document is not kept: it is made again on every call.
    EXPECT_EQ(AssetCache::FromDocument<Level>("L", bad, make), nullptr);
    EXPECT_EQ(AssetCache::FromDocument<Level>("L", bad, make), nullptr);
    EXPECT_EQ(made_, 4);
    EXPECT_EQ(AssetCache::FromDocument<Level>("L", nullptr, make), nullptr);
}

TEST_F(AssetCacheTest, PinnedValuesOutliveAClear) {
    // The caller gets a raw pointer and owns nothing, so something other than the clearable cache
    // must keep the value alive.
    const Level* pinned = AssetCache::LoadPinned<Level>("Levels/a", [](const nlohmann::json& j) {
        return std::make_shared<const Level>(Level{j["hp"].get<int>()});
    });
    ASSERT_NE(pinned, nullptr);
    Resources::ClearCache();
    EXPECT_EQ(AssetCache::Size(), 0u);
    EXPECT_EQ(pinned->hp, 10);  // still readable (ASan would catch a freed one)
}

TEST_F(AssetCacheTest, ThreadsAskingTogetherGetOneValue) {
    std::vector<AssetCache::Ptr<Level>> seen(8);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop goes on changing it. Each thread writes only
    // its own slot of a vector that is not resized, so no lock is needed.
    for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&, i] { seen[i] = LoadLevel("Levels/a"); });
    for (auto& t : threads) t.join();
    ASSERT_NE(seen[0], nullptr);
    for (const auto& s : seen) EXPECT_EQ(s, seen[0]);
    EXPECT_EQ(LoadLevel("Levels/a"), seen[0]);
}

TEST_F(AssetCacheTest, ResolvedFilesAreRememberedUntilTheCacheIsCleared) {
    WriteText(root_.Path() / "Audio" / "hit.ogg", "x");
    const auto first = Resources::ResolveFile("Audio/hit", {".wav", ".ogg"});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->filename(), "hit.ogg");
    WriteText(root_.Path() / "Audio" / "hit.wav", "x");
    // The .wav now exists and comes first in the list, yet the remembered .ogg is still returned.
    // After the clear the list is tried afresh and .wav wins.
    EXPECT_EQ(Resources::ResolveFile("Audio/hit", {".wav", ".ogg"}), first);
    Resources::ClearCache();
    EXPECT_EQ(Resources::ResolveFile("Audio/hit", {".wav", ".ogg"})->filename(), "hit.wav");
}

}  // namespace
}  // namespace kestrix::engine
