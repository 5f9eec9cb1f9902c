/*
 * Tests the batch simulator from its settings to its report: what it refuses, how its hash is
 * formed, what the JSON holds, which data folder its worlds use and how battle events turn into
 * counts. The tests that play matches fill a BatchSettings, run it through the local PlayBatch
 * wrapper and inspect the summary, whose plans, outcomes and tallies share one index per match.
 * The tally test plays nothing and feeds hand-made events to the counter. The last test joins both
 * sides, replaying two matches outside the runner and adding up the tallies of the whole batch.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "battle/BattleEvents.h"
#include "battle/BattleRun.h"
#include "data/ConfigDataManager.h"
#include "fighters/FighterEnums.h"
#include "sim/SimRunner.h"
#include "support/TempDir.h"

namespace kestrix::test {
namespace {

namespace fs = std::filesystem;

// Mode, skills, fighters, map and data folder keep their defaults until a test overrides them on
// the returned value.
sim::BatchSettings Settings(int matches, uint64_t seed, int threads, int maxFrames) {
    sim::BatchSettings s;
    s.matches = matches;
    s.seed = seed;
    s.threads = threads;
    s.maxFrames = maxFrames;
    return s;
}

// A batch that cannot run records its error text as a test failure and comes back as a
// default-built summary. The test carries on after that, so the number of outcomes needs checking
// before they are indexed.
sim::BatchSummary PlayBatch(const sim::BatchSettings& s) {
    std::string error;
    auto summary = sim::RunBatch(s, error);
    EXPECT_TRUE(summary.has_value()) << error;
    return summary.value_or(sim::BatchSummary{});
}

TEST(SimRunner, ABatchHasOneHashWhateverTheThreadCount) {
    // Even one match of one frame is a valid batch; status 0 means accepted.
    ASSERT_EQ(sim::CheckBatch(Settings(1, 1, 1, 1)).status, 0);
    const sim::BatchSummary one = PlayBatch(Settings(5, 7, 1, 9000));
    const sim::BatchSummary three = PlayBatch(Settings(5, 7, 3, 9000));
    EXPECT_EQ(one.threads, 1);
    EXPECT_EQ(three.threads, 3);
    EXPECT_EQ(one.hash, three.hash);
    // Recomputing the hash from just the seed and the outcomes shows that nothing else, such as
    // the thread count or the time taken, has entered it.
    EXPECT_EQ(one.hash, sim::BatchHash(7, one.outcomes));
    ASSERT_EQ(one.outcomes.size(), 5u);
    std::set<uint64_t> distinct;
    long long frames = 0;
    for (size_t i = 0; i < one.outcomes.size(); ++i) {
        EXPECT_EQ(one.outcomes[i].hash, three.outcomes[i].hash) << "match " << i;
        EXPECT_EQ(one.outcomes[i].p1Id, one.plans[i].setup.player) << "match " << i;
        distinct.insert(one.outcomes[i].hash);
        frames += one.outcomes[i].frames;
    }
    EXPECT_GT(distinct.size(), 1u);
    EXPECT_EQ(one.frames, frames);
    // Each match falls into exactly one of the three groups, so they add up to the batch size.
    EXPECT_EQ(one.playerWins + one.npcWins + one.unfinished, 5);
    EXPECT_EQ(one.unfinished, 0) << "whole matches end well inside 9000 frames";
    // The hash is over the outcomes: another seed plays other matches.
    EXPECT_NE(PlayBatch(Settings(5, 8, 2, 9000)).hash, one.hash);
}

TEST(SimRunner, TheJsonSummaryCarriesEveryFieldOfTheBatch) {
    ASSERT_TRUE(ConfigDataManager::LoadAll());
    // Matches, seed, threads and frame limit all differ, as do the two skill levels below, so a
    // value written under the wrong key shows up.
    sim::BatchSettings s = Settings(4, 3, 2, 600);
    s.mode = GameMode::SURVIVAL;
    s.difficulty = GameDifficult::HARD;
    s.playerSkill = GameDifficult::EASY;
    const sim::BatchSummary sum = PlayBatch(s);
    const std::string text = sim::BatchJson(s, sum);
    nlohmann::json j = nlohmann::json::parse(text);
    const char* keys[] = {"matches",
                          "player_wins",
                          "npc_wins",
                          "unfinished",
                          "opponents_defeated",
                          "frames_total",
                          "mean_frames_per_match",
                          "wall_seconds",
                          "frames_per_second",
                          "threads",
                          "seed",
                          "mode",
                          "difficulty",
                          "player_skill",
                          "max_frames",
                          "state_hash",
                          "ultimates",
                          "player_ultimates",
                          "player_ultimate_landed_share",
                          "clashes",
                          "knockouts_by_ultimate",
                          "fighters"};
    // The equal count and the lookup of each key together prove that the two sets are identical:
    // an extra key breaks the count, a renamed one the lookup. A new field in the JSON therefore
    // needs an entry in the list above.
    EXPECT_EQ(j.size(), std::size(keys));
    for (const char* k : keys) EXPECT_TRUE(j.contains(k)) << k;
    EXPECT_EQ(j["matches"], 4);
    // At 600 frames some matches may be cut off, so only the sum is fixed, not the split.
    EXPECT_EQ(j["player_wins"].get<int>() + j["npc_wins"].get<int>() + j["unfinished"].get<int>(), 4);
    EXPECT_EQ(j["frames_total"], sum.frames);
    EXPECT_EQ(j["threads"], 2);
    EXPECT_EQ(j["seed"], 3);
    EXPECT_EQ(j["mode"], "SURVIVAL");
    EXPECT_EQ(j["difficulty"], "HARD");
    EXPECT_EQ(j["player_skill"], "EASY");
    EXPECT_EQ(j["max_frames"], 600);
    // Sixteen hex digits and the terminator. The JSON holds the hash as zero-padded text, so 0x2a
    // reads 000000000000002a; as a number, a 64-bit value could lose digits in readers that use
    // doubles.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(sum.hash));
    EXPECT_EQ(j["state_hash"], hash);
    EXPECT_EQ(j["ultimates"], sum.total.ultimates);
    EXPECT_EQ(j["player_ultimates"], sum.total.playerUltimates);
    EXPECT_EQ(j["clashes"], sum.total.clashes);
    EXPECT_EQ(j["knockouts_by_ultimate"], sum.total.knockoutsByUltimate);
    // The tolerance leaves room for a share that is rounded when written.
    EXPECT_NEAR(j["player_ultimate_landed_share"].get<double>(), sum.PlayerUltimateLandedShare(), 1e-4);
    // Each match counts once for each of its two fighters (once when a fighter meets itself).
    int fighterMatches = 0, expected = 0;
    for (const auto& row : j["fighters"]) {
        const int id = row["id"];
        // A fighter's id is also its position in the config records.
        EXPECT_EQ(row["name"], ConfigDataManager::configFighter()->records[static_cast<size_t>(id)].name);
        EXPECT_LE(row["wins"].get<int>(), row["matches"].get<int>());
        fighterMatches += row["matches"].get<int>();
    }
    // Four matches of which one pits a fighter against itself give 2 + 2 + 2 + 1 = 7.
    for (const auto& plan : sum.plans) expected += plan.setup.player == plan.setup.npc ? 1 : 2;
    EXPECT_EQ(fighterMatches, expected);
    // A prefix test: searching backwards from position 0 can only match at the very start.
    EXPECT_EQ(sim::BatchLine(sum).rfind("4 matches: player ", 0), 0u);
}

TEST(SimRunner, RefusesFightersAndMapsThatDoNotExist) {
    ASSERT_TRUE(ConfigDataManager::LoadAll());
    const int fighters = static_cast<int>(ConfigDataManager::configFighter()->records.size());
    const int maps = static_cast<int>(ConfigDataManager::configBattleMap()->records.size());
    struct Case {
        int player, npc, map, status;
    };
    // -1 is accepted in all three fields. Otherwise the valid range ends at size - 1: the last
    // player and the last map pass, and the index one past the end is refused with status 2 for
    // each field in turn.
    const Case cases[] = {{-1, -1, -1, 0},
                          {fighters - 1, 0, maps - 1, 0},
                          {fighters, -1, -1, 2},
                          {0, fighters, -1, 2},
                          {-1, -1, maps, 2}};
    for (const Case& c : cases) {
        sim::BatchSettings s;
        s.player = c.player;
        s.npc = c.npc;
        s.map = c.map;
        sim::BatchRefusal r = sim::CheckBatch(s);
        EXPECT_EQ(r.status, c.status) << c.player << " " << c.npc << " " << c.map << ": " << r.message;
        // A message is present exactly when the batch is refused.
        EXPECT_EQ(r.message.empty(), c.status == 0) << r.message;
    }
}

// A file that cannot be opened reads as an empty string, so a missing file and an empty one look
// the same to the caller.
std::string Read(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lists direct entries only. The error code keeps a missing folder from throwing; it gives an
// empty set instead.
std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.insert(e.path().filename().string());
    return out;
}

// The user's data dir holds a prefs file the game could not read: opening it would move it
// aside. A batch without --data-dir must leave it as it is, and leave nothing of its own in
// the temp dir; a batch given a folder reads that one.
TEST(SimRunner, ABatchPlaysOnAFolderOfItsOwnNeverTheUsers) {
    ASSERT_TRUE(ConfigDataManager::LoadAll());
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The test plants its file below this folder, so it cannot go on without the variable;
    // building a path from a null pointer would be undefined.
    ASSERT_NE(xdg, nullptr);
    const fs::path user = fs::path(xdg) / "Tavro" / "Kestrix";
    fs::create_directories(user);
    const std::string unreadable = "{ not a store";
    // The temporary stream closes at the end of the statement, so the text is on disk before any
    // world starts.
    std::ofstream(user / "prefs.json") << unreadable;
    TempDir tmp;
    // The standard library looks up TMPDIR for its temp folder on POSIX systems. Pointing it at a
    // fresh, empty folder makes anything the batch leaves behind visible. It is set before the
    // batch starts its workers, since changing the environment while other threads read it is a
    // race.
    setenv("TMPDIR", tmp.Path().c_str(), 1);

    (void)PlayBatch(Settings(2, 1, 2, 30));
    // Both checks are needed: the text shows that the file was not rewritten, the listing that
    // nothing was moved aside or added next to it.
    EXPECT_EQ(Read(user / "prefs.json"), unreadable);
    EXPECT_EQ(Names(user), std::set<std::string>{"prefs.json"});
    EXPECT_TRUE(Names(tmp.Path()).empty()) << "the batch's folder outlived it";

    // The counterpart to the first half: the same broken file now lies in the folder the batch is
    // told to use and must be noticed. Without this, the checks above would also pass if no world
    // ever opened its prefs.
    TempDir own;
    std::ofstream(own.Path() / "prefs.json") << unreadable;
    sim::BatchSettings s = Settings(1, 1, 1, 30);
    s.dataDir = own.Path().string();
    (void)PlayBatch(s);
    // A file that was moved away reads as empty and so counts as changed, as does one written
    // anew.
    EXPECT_NE(Read(own.Path() / "prefs.json"), unreadable) << "a given --data-dir is the one the worlds read";
    EXPECT_EQ(Read(user / "prefs.json"), unreadable);
    unsetenv("TMPDIR");
}

// For a hit or a knock-out, the side is the fighter who was struck. The detail depends on the
// kind: for an UltimatePhase event it is the phase.
BattleEvent Ev(BattleEventKind kind, BattleSide side, int frame, int detail = 0, HitDataIndexName hit = {}) {
    BattleEvent e;
    e.kind = kind;
    e.side = side;
    e.frame = frame;
    e.detail = detail;
    e.hitIndex = static_cast<int32_t>(hit);
    return e;
}

TEST(SimRunner, TheTallyReadsUltimatesClashesAndKnockOutsFromTheEvents) {
    using K = BattleEventKind;
    constexpr BattleSide P = BattleSide::Player, N = BattleSide::Npc;
    // Events carry the phase as a plain int, hence the casts.
    constexpr int kRelease = static_cast<int>(UltimatePhase::Release),
                  kCharge = static_cast<int>(UltimatePhase::Charge);
    struct Case {
        const char* what;
        std::vector<BattleEvent> events;
        sim::MatchTally want;
    };
    // The five expected numbers are all ultimates, the player's, the player's that landed,
    // clashes, and knock-outs by ultimate. In the first case, uses at frames 10, 50 and 90 make 3,
    // two of them the player's. Only the player's release at 40 counts as landed; the opponent's
    // release at 80 and the player's charge phase at 91 add nothing.
    const Case cases[] = {
        {"both sides' ultimates count; only the player's releases",
         {Ev(K::UltimateUsed, P, 10), Ev(K::UltimatePhase, P, 40, kRelease), Ev(K::UltimateUsed, N, 50),
          Ev(K::UltimatePhase, N, 80, kRelease), Ev(K::UltimateUsed, P, 90), Ev(K::UltimatePhase, P, 91, kCharge)},
         {3, 2, 1, 0, 0}},
        {"a contest both sides show is one clash; the next one counts again",
         {Ev(K::ClashStart, P, 5), Ev(K::ClashStart, N, 5), Ev(K::ClashEnd, N, 30), Ev(K::ClashEnd, P, 30),
          Ev(K::ClashStart, P, 60), Ev(K::ClashEnd, P, 90)},
         {0, 0, 0, 2, 0}},
        {"the hit after a knock-out names its cause",
         {Ev(K::KnockOut, N, 7), Ev(K::Hit, N, 7, 1, HitDataIndexName::ULTIMATE_MOVE_0)},
         {0, 0, 0, 0, 1}},
        {"a beam's grinding hit and a lost clash's backlash are the ultimate's too",
         {Ev(K::KnockOut, N, 7), Ev(K::Hit, N, 7, 0, HitDataIndexName::ULTIMATE_MOVE_1), Ev(K::KnockOut, P, 9),
          Ev(K::Hit, P, 9, 1, HitDataIndexName::ULTIMATE_MOVE_LOSE)},
         {0, 0, 0, 0, 2}},
        {"a melee finish is not",
         {Ev(K::KnockOut, N, 7), Ev(K::Hit, N, 7, 1, HitDataIndexName::ATK_COMBO_4)},
         {0, 0, 0, 0, 0}},
        {"an ultimate landing on the other side, or later, did not knock this one out",
         {Ev(K::KnockOut, N, 7), Ev(K::Hit, P, 7, 1, HitDataIndexName::ULTIMATE_MOVE_0),
          Ev(K::Hit, N, 8, 1, HitDataIndexName::ULTIMATE_MOVE_0)},
         {0, 0, 0, 0, 0}},
        {"a hit is no knock-out by itself", {Ev(K::Hit, N, 7, 1, HitDataIndexName::ULTIMATE_MOVE_0)}, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh counter, because it remembers earlier events and must get them
        // in order. Starts from both sides at frame 5 are one contest, and the start at 60, after
        // the ends at 30, makes the second. A knock-out of the opponent at frame 7 is matched with
        // a hit on the same side in the same frame, so a hit on the player at 7 or on the opponent
        // at 8 does not count.
        sim::EventTally counter;
        for (const BattleEvent& e : c.events) counter(e);
        const sim::MatchTally& t = counter.tally;
        EXPECT_EQ(t.ultimates, c.want.ultimates) << c.what;
        EXPECT_EQ(t.playerUltimates, c.want.playerUltimates) << c.what;
        EXPECT_EQ(t.playerUltimatesLanded, c.want.playerUltimatesLanded) << c.what;
        EXPECT_EQ(t.clashes, c.want.clashes) << c.what;
        EXPECT_EQ(t.knockoutsByUltimate, c.want.knockoutsByUltimate) << c.what;
    }
}

// Counting listens only: the tallied matches are PlayHeadlessMatch's to the frame. Two beam
// fighters meet, so the counts have ultimates, clashes and knock-outs to find.
TEST(SimRunner, TalliedMatchesPlayAsTheGameDoesAndCountWhatHappened) {
    ASSERT_TRUE(ConfigDataManager::LoadAll());
    sim::BatchSettings s = Settings(16, 8, 4, 9000);
    s.player = 18;
    s.npc = 5;
    // Stops early if either fighter does not exist, before the batch is played.
    ASSERT_EQ(sim::CheckBatch(s).status, 0);
    const sim::BatchSummary sum = PlayBatch(s);
    ASSERT_EQ(sum.tallies.size(), 16u);
    TempDir dir;
    for (size_t m : {size_t{0}, size_t{7}}) {
        BattleOutcome direct;
        std::thread([&] {
            // The plan's setup and seed are enough to replay a match on its own. The frame limit
            // has to equal the batch's, or an unfinished match would stop elsewhere and hash
            // differently.
            direct = PlayHeadlessMatch(sum.plans[m].setup, sum.plans[m].seed, 9000, dir.Path());
        }).join();
        EXPECT_EQ(direct.hash, sum.outcomes[m].hash) << "match " << m;
        EXPECT_EQ(direct.frames, sum.outcomes[m].frames) << "match " << m;
    }
    sim::MatchTally total;
    for (const sim::MatchTally& t : sum.tallies) {
        // The counts are nested: landed ultimates are part of the player's, and those are part of
        // all.
        EXPECT_LE(t.playerUltimatesLanded, t.playerUltimates);
        EXPECT_LE(t.playerUltimates, t.ultimates);
        EXPECT_LE(t.knockoutsByUltimate, 1) << "one knock-out ends an arcade match";
        total += t;
    }
    // The batch total must be the plain sum of the per-match tallies.
    EXPECT_EQ(total.ultimates, sum.total.ultimates);
    EXPECT_EQ(total.clashes, sum.total.clashes);
    // These lower bounds hold for this pairing and seed, not by rule: other fighters, another seed
    // or changed balance could leave a count at zero. The strict comparison on the next line also
    // requires at least one ultimate from the opponent.
    EXPECT_GT(sum.total.playerUltimates, 0);
    EXPECT_GT(sum.total.ultimates, sum.total.playerUltimates);
    EXPECT_GT(sum.total.clashes, 0) << "the autoplayer meets the opponent's beam with its own";
    EXPECT_GT(sum.total.knockoutsByUltimate, 0);
    EXPECT_GT(sum.PlayerUltimateLandedShare(), 0.0);
    EXPECT_LE(sum.PlayerUltimateLandedShare(), 1.0);
}

}  // namespace
}  // namespace kestrix::test
