/*
 * Runs CheckMapDocument over real and broken map documents and reads its verdict and log output.
 * Shipped maps must pass without a logged line. A document with one bad field must still be
 * accepted but log one line naming it, while a root that is no object is refused. Each check has
 * its own LogCapture, so counts do not mix.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "battle/MapTemplates.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

using namespace kestrix;

namespace {

std::string Join(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

TEST(MapDocumentTest, EveryMapInContentReadsCleanly) {
    engine::Resources::SetContentRoot({});
    int maps = 0;
    for (const std::string& path : engine::Resources::ListDir("Map")) {
        auto doc = engine::Resources::LoadJson(path);
        ASSERT_NE(doc, nullptr) << path;
        engine::LogCapture log;
        EXPECT_TRUE(CheckMapDocument(*doc, path));
        EXPECT_TRUE(log.Lines().empty()) << Join(log.Lines());
        ++maps;
    }
    // Guards the loop above: an empty directory listing would otherwise pass without checking a
    // single map.
    EXPECT_GE(maps, 6);
}

// Wrong types and numbers in a map document: one line naming the file and the field each; the
// template is still made, with defaults where the value was refused.
TEST(MapDocumentTest, NamesEachBadField) {
    struct Case {
        const char* doc;
        // Searched for as a substring of the logged line, so a row may give just the start of the
        // message.
        const char* says;
    };
    const Case cases[] = {
        {R"({"name": 5})", "Map/T: field 'name' expected string, got number"},
        {R"({"tag": null})", "Map/T: field 'tag' expected string, got null"},
        {R"({"tag": "FLOOR"})", "Map/T: field 'tag' = \"FLOOR\" must be \"MAP\""},
        {R"({"MapInfo": 3})", "Map/T: field 'MapInfo' expected object, got number"},
        {R"({"MapInfo": {"left": -1e30}})", "Map/T: field 'MapInfo.left' = -1e+30 is outside -1e+05..1e+05"},
        {R"({"MapInfo": {"sky": 1e39}})", "Map/T: field 'MapInfo.sky' expected a number within float range"},
        {R"({"MapInfo": {"left": 500, "right": -500}})", "Map/T: field 'MapInfo.right' must be right of 'left'"},
        {R"({"MapInfo": {"p1SpawmPoint": {"x": 3e20, "y": 0, "z": 0}}})", "Map/T: field 'MapInfo.p1SpawmPoint'"},
        {R"({"backdrop": 5})", "Map/T: field 'backdrop' must be an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doc);
        // Skips the row's opening brace and splices the rest in after an empty MapInfo: {"name":
        // 5} becomes {"MapInfo": {}, "name": 5}. Where the row brings its own MapInfo the key
        // occurs twice, and the parser keeps the later one.
        const std::string doc = std::string(R"({"MapInfo": {}, )") + (c.doc + 1);
        engine::LogCapture log;
        EXPECT_TRUE(CheckMapDocument(nlohmann::json::parse(doc), "Map/T"));
        ASSERT_EQ(log.Lines().size(), 1u) << Join(log.Lines());
        EXPECT_NE(log.Lines()[0].find(c.says), std::string::npos) << log.Lines()[0];
    }
    engine::LogCapture log;
    EXPECT_FALSE(CheckMapDocument(nlohmann::json::parse("[1, 2]"), "Map/T"));
    EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace
