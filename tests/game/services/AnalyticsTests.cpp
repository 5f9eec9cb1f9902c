/*
 * Checks what analytics events the game sends and how they reach the disk. The first fixture runs
 * the real services against a folder of its own: a frame starts them, workers report back over
 * later frames, and events are then read from JSON lines files. The second fixture puts a Recorder
 * in the tracking manager instead, so that the events raised by the game data can be compared as
 * plain text without files or waiting.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/runtime/Services.h"
#include "modes/GameConfig.h"
#include "modes/GameDataManager.h"
#include "save/DataManager.h"
#include "save/SaveProfile.h"
#include "services/AnalyticsServices.h"
#include "services/TrackingManager.h"
#include "support/WorldFixture.h"

using namespace kestrix;
namespace fs = std::filesystem;

namespace {

/// A world whose data dir is a fresh folder, so the analytics files are this test's own.
class AnalyticsTest : public test::WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        // The process id and the test name keep runs side by side apart. Removing the folder first
        // clears anything left by an earlier process that had the same id.
        dir = fs::temp_directory_path() / ("kestrix-analytics-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::Services::Configure(dir, 1);
    }
    void TearDown() override {
        // The base teardown runs while the data folder still exists; the folder goes last.
        WorldFixture::TearDown();
        fs::remove_all(dir);
    }
    /// Steps frames until `done` holds (the workers' answers come back at the end of a frame).
    bool StepUntil(const std::function<bool()>& done) {
        // Gives up after 500 frames, with a pause of at least a millisecond after each so that
        // worker threads get time to run. If the condition already holds, no frame is stepped.
        for (int i = 0; i < 500 && !done(); ++i) {
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asked once more, so an answer that arrives in the last frame still counts.
        return done();
    }
    /// Every line of an analytics file, parsed (a line that is not JSON fails the test).
    std::vector<nlohmann::ordered_json> Lines(const char* file) {
        // The ordered JSON type keeps keys as they stand in the file, which the parameter order
        // checks depend on. A file that does not exist gives an empty list.
        std::vector<nlohmann::ordered_json> out;
        std::ifstream in(dir / "analytics" / file);
        std::string line;
        while (std::getline(in, line)) {
            // With exceptions off, a broken line gives a discarded value, so the failure can show
            // the line itself.
            nlohmann::ordered_json j = nlohmann::ordered_json::parse(line, nullptr, false);
            EXPECT_FALSE(j.is_discarded()) << line;
            out.push_back(j);
        }
        return out;
    }
    static std::vector<std::string> Names(const std::vector<nlohmann::ordered_json>& lines) {
        std::vector<std::string> names;
        // A line without an event name shows up as "?" and keeps its place in the list.
        for (const auto& l : lines) names.push_back(l.value("event", std::string("?")));
        return names;
    }
    static std::vector<std::string> Keys(const nlohmann::ordered_json& line) {
        std::vector<std::string> keys;
        // A line without parameters gives an empty list.
        if (line.contains("params"))
            for (const auto& [k, v] : line["params"].items()) keys.push_back(k);
        return keys;
    }

    fs::path dir;
};

// Sends the same events to both services and compares the two files. Each file opens with its
// service's own start event, so the first event sent from here is at index 1.
TEST_F(AnalyticsTest, BothServicesWriteTheirEventsAsJsonLinesOnceReadyWithTheirOwnValueForms) {
    TrackingManager* tracking = TrackingManager::I();
    tracking->TrackEvent("RATING");  // before its first frame: dropped
    Step();
    ASSERT_TRUE(tracking->mInited);
    // Being initialised is not enough: both services become ready some frames later, and the
    // events below must wait for that to appear in both files.
    ASSERT_TRUE(StepUntil([] { return TrackingManager::IsEventLogReady() && AppEventsService::I()->IsInitialized(); }));

    tracking->TrackEvent("CUTSCENE", "TURN", "OFF");
    // The mixture of numbers and text matters: one service keeps 4 as a number, the other writes
    // "4".
    tracking->TrackEvent("WATCH_ADS", TrackParams{{"User_Playing_Time", 4},
                                                  {"User_Pay_Type", std::string("Free")},
                                                  {"User_Collection", 12},
                                                  {"Ads_Type", std::string("BOOSTER")}});
    tracking->TrackEvent("PUSH_BTN");

    const auto app = Lines(AppEventsService::kFileName);
    const auto log = Lines(EventLogService::kFileName);
    // RATING is missing from both lists, which shows that an event sent too early is dropped and
    // not queued.
    EXPECT_EQ(Names(app), (std::vector<std::string>{"app_activated", "CUTSCENE", "WATCH_ADS", "PUSH_BTN"}));
    EXPECT_EQ(Names(log), (std::vector<std::string>{"login", "CUTSCENE", "WATCH_ADS", "PUSH_BTN"}));
    const std::vector<std::string> order{"User_Playing_Time", "User_Pay_Type", "User_Collection", "Ads_Type"};
    ASSERT_EQ(app.size(), 4u);
    ASSERT_EQ(log.size(), 4u);
    // Index 2 is WATCH_ADS, the event with four parameters; both files must keep the order in
    // which they were handed over.
    EXPECT_EQ(Keys(app[2]), order);
    EXPECT_EQ(Keys(log[2]), order);
    EXPECT_EQ(app[2]["params"]["User_Playing_Time"], 4);    // as handed over
    EXPECT_EQ(log[2]["params"]["User_Playing_Time"], "4");  // its text form
    EXPECT_EQ(log[1]["params"]["TURN"], "OFF");
    // An event without parameters has no "params" key at all, rather than an empty object.
    EXPECT_FALSE(app[3].contains("params"));
    EXPECT_TRUE(app[1].contains("time"));
}

TEST_F(AnalyticsTest, ResumingReactivatesTheAppEventsServiceAndAPauseDoesNothing) {
    Step();  // makes the tracking (and starts it) on the first frame
    (void)TrackingManager::I();
    Step();
    ASSERT_TRUE(StepUntil([] { return AppEventsService::I()->IsInitialized(); }));
    // Start and resume write one activation each. If the pause wrote one as well, there would be
    // three lines.
    world->SendApplicationPause(true);
    world->SendApplicationPause(false);
    EXPECT_EQ(Names(Lines(AppEventsService::kFileName)), (std::vector<std::string>{"app_activated", "app_activated"}));
}

TEST_F(AnalyticsTest, AFolderThatCannotBeMadeLeavesBothSilentWithOneErrorNamingTheStatus) {
    // The temporary stream closes at the end of the statement, leaving a regular file under the
    // folder's name, so the folder can't be created.
    std::ofstream(dir / "analytics") << "in the way";  // a file where the folder would go
    engine::LogCapture capture;
    TrackingManager* tracking = TrackingManager::I();
    Step();
    const auto errors = [&] {
        // Counts the messages that carry the status name, so other log lines don't disturb the
        // result.
        int n = 0;
        for (const std::string& l : capture.Lines()) {
            if (l.find("event log dependencies not available: UnavailableNoFolder") != std::string::npos) ++n;
        }
        return n;
    };
    ASSERT_TRUE(StepUntil([&] { return errors() > 0; }));
    // Further frames and an event follow the first error, to show that neither a retry nor a
    // dropped event logs it again.
    Step(3);
    tracking->TrackEvent("RATING");
    EXPECT_EQ(errors(), 1);
    EXPECT_FALSE(TrackingManager::IsEventLogReady());
    EXPECT_FALSE(AppEventsService::I()->IsInitialized());
    // The file in the way must still be there; the services may not replace it with a folder.
    EXPECT_TRUE(fs::is_regular_file(dir / "analytics"));
}

// Each line has 21 characters and a line break, 22 bytes in all, so four lines (88 bytes) fit
// under the limit of 100 and a fifth would make 110. Twenty lines therefore don't fit in the
// current file and two older ones, and the oldest are dropped.
TEST_F(AnalyticsTest, AFileRotatesBySizeKeepsWholeLinesAndHasOneWriter) {
    const fs::path file = dir / "analytics" / "rot.jsonl";
    std::shared_ptr<JsonLinesFile> w = JsonLinesFile::Open(file);
    EXPECT_EQ(JsonLinesFile::Open(file), w);  // the same writer
    w->maxBytes = 100;
    w->keep = 2;
    // Starting at 100 keeps each number at three digits and so each line at the same length.
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(w->Append(R"({"event":"E","n":)" + std::to_string(100 + i) + "}"));
    EXPECT_TRUE(fs::exists(dir / "analytics" / "rot.1.jsonl"));
    EXPECT_TRUE(fs::exists(dir / "analytics" / "rot.2.jsonl"));
    EXPECT_FALSE(fs::exists(dir / "analytics" / "rot.3.jsonl"));
    // Carried across all three files, so the numbers must rise from one file to the next as well
    // as within each.
    int last = 0;
    for (const char* name : {"rot.2.jsonl", "rot.1.jsonl", "rot.jsonl"}) {
        EXPECT_LE(fs::file_size(dir / "analytics" / name), 100u) << name;
        std::ifstream in(dir / "analytics" / name);
        std::string line;
        while (std::getline(in, line)) {
            const auto j = nlohmann::json::parse(line);
            EXPECT_GT(j["n"].get<int>(), last);  // oldest file first, nothing lost inside what is kept
            last = j["n"].get<int>();
        }
    }
    // The last line written is 100 + 19, so the newest data must be in the current file.
    EXPECT_EQ(last, 119);
}

// ---- what the game data reports --------------------------------------------------

/// Keeps each event as "NAME k=v ..." in the order received.
struct Recorder : IAnalytic {
    // Points at the fixture's list, because the tracking manager owns the recorder and the test
    // still needs to read the events.
    std::vector<std::string>* seen;
    explicit Recorder(std::vector<std::string>* s) : seen(s) {}
    void Init() override {}
    void TrackEvent(const std::string& name) override { seen->push_back(name); }
    void TrackEvent(const std::string& name, const TrackParams& p) override {
        std::string line = name;
        // Values are turned into text, so a number and its text form look the same here; the order
        // of parameters is kept.
        for (const auto& param : p) line += " " + param.key + "=" + TrackValueText(param.value);
        seen->push_back(line);
    }
    void ApplicationOnPause(bool) override {}
};

class GameDataTrackingTest : public test::WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        TrackingManager* tracking = TrackingManager::I();
        // Set by hand so that events pass at once, without stepping a frame.
        tracking->mInited = true;
        tracking->Analytics.push_back(std::make_unique<Recorder>(&seen));
        data = GameDataManager::I();
        data->RegisterSaveData();
        // An empty string is what a record gets when nothing is saved, so each test starts from
        // default game data.
        data->SetData("");
    }
    // Looks for the main save in the in-memory profile. It tells about one call only if the files
    // were cleared before it.
    bool SaveWritten() { return SaveProfile::Current().memoryFiles.count(SaveGameManager::MANDATORY_SAVE_NAME) > 0; }

    std::vector<std::string> seen;
    GameDataManager* data = nullptr;
};

// A step is sent and saved when it is higher than the highest one so far. In the list below that
// happens at the first 1, the first 2 and the first 3, which are calls 1, 3 and 6; repeats and
// lower steps do nothing.
TEST_F(GameDataTrackingTest, FunnelStepsAreSentOnceEachInRisingOrderAndOnlyThenSaved) {
    const int calls[] = {1, 1, 2, 1, 2, 3, 2, 1, 3};  // a first run: tutorial, menu, battles, menus again
    std::vector<bool> saved;
    for (int step : calls) {
        // Without clearing, the file from the first save would make each later call look like a
        // save.
        SaveProfile::Current().memoryFiles.clear();
        data->TrackingStep(step);
        saved.push_back(SaveWritten());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"TRACKING_STEP Step=1", "TRACKING_STEP Step=2", "TRACKING_STEP Step=3"}));
    EXPECT_EQ(saved, (std::vector<bool>{true, false, true, false, false, true, false, false, false}));
    EXPECT_EQ(data->mSaveData->TrackingStep, 3);

    // A fresh install that reaches the menu first never sends step 1 afterwards.
    seen.clear();
    // Back to default data, so that step 2 counts as new again and step 1 then comes too late.
    data->SetData("");
    data->TrackingStep(2);
    data->TrackingStep(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"TRACKING_STEP Step=2"}));
}

TEST_F(GameDataTrackingTest, ProfileEventsCarryTheProfileFirstThenTheirOwnParametersInOrder) {
    DataManager* d = DataManager::I();
    d->saveData.playedDay = 7;
    // Read from the manager rather than written as a number, so the expected text follows the
    // character data.
    const int collection = d->GetNumUnlockedCharacter();
    const std::string profile =
        "User_Playing_Time=7 User_Pay_Type=Free User_Collection=" + std::to_string(collection) + " ";
    data->WatchAds("DOUBLE_REWARD_GAME");
    data->TrackingWhenStartInGame(GameMode::TOURNAMENT);
    data->TrackingUseBooster("KI", GameMode::TOWER);
    data->UseTrial("Auric");
    // The first three events start with the three profile values and then add their own. USE_TRIAL
    // carries its hero alone.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "WATCH_ADS " + profile + "Ads_Type=DOUBLE_REWARD_GAME",
                        "START_GAME " + profile + "Mode=TOURNAMENT",
                        "USE_BOOSTER " + profile + "Booster=KI Mode=TOWER",
                        "USE_TRIAL Hero=Auric",
                    }));
    EXPECT_EQ(data->mSaveData->AdsCount, 1);
    EXPECT_EQ(data->mSaveData->TrialTimeRemain, 0);
}

}  // namespace
