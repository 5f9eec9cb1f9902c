/*
 * Stores fights as JSON and plays their input back. ReplayRecorder::Capture turns the controls
 * into a list of changes, SaveReplay writes it with the seed, setup and final hash, and LoadReplay
 * reads it back, refusing the whole file at the first field that does not fit. RestoreReplayRules
 * then puts the recorded rules over freshly prepared ones, and ReplayPlayer::Feed presses the
 * bot's controls frame by frame. Feed relies on the strictly rising frame numbers that LoadReplay
 * enforces.
 */
#include "Replay.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/input/TouchControls.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/OutsideFile.h"
#include "engine/resources/Records.h"

KX_RECORD_ENUM(kestrix::GameMode, {kestrix::GameMode::ARCADE, "ARCADE"}, {kestrix::GameMode::VERSUS, "VERSUS"},
               {kestrix::GameMode::SURVIVAL, "SURVIVAL"}, {kestrix::GameMode::TRANING, "TRANING"},
               {kestrix::GameMode::TOURNAMENT, "TOURNAMENT"}, {kestrix::GameMode::TOWER, "TOWER"})
KX_RECORD_ENUM(kestrix::GameDifficult, {kestrix::GameDifficult::EASY, "EASY"},
               {kestrix::GameDifficult::MEDIUM, "MEDIUM"}, {kestrix::GameDifficult::HARD, "HARD"},
               {kestrix::GameDifficult::HELL, "HELL"})

namespace kestrix {

KX_RECORD(BattleRules, mode, matchDifficulty, savedDifficulty, playerId, npcId, mapId, boostPower, boostHp, boostKi,
          enemyAILevel, isTutorialMatch, towerStage, towerDamageBonus, unlockedFighterCount, carriedHP, soundOn,
          vibrateOn, closeUpOn)

// Resolved rules: ids are table rows (never the "random" -1) and amounts are not negative.
void KxCheckRecord(BattleRules& r, engine::RecordCheck& check) {
    // The same upper limit LoadReplay puts on the fighters, map and stage of the setup.
    constexpr int32_t kMaxId = 1 << 20;
    check.Clamp("playerId", r.playerId, 0, kMaxId);
    check.Clamp("npcId", r.npcId, 0, kMaxId);
    check.Clamp("mapId", r.mapId, 0, kMaxId);
    check.Clamp("enemyAILevel", r.enemyAILevel, 0, kMaxId);
    check.Clamp("towerStage", r.towerStage, 0, kMaxId);
    check.Clamp("towerDamageBonus", r.towerDamageBonus, 0, 100000);
    check.Clamp("unlockedFighterCount", r.unlockedFighterCount, 0, kMaxId);
    check.Clamp("carriedHP", r.carriedHP, 0, 1 << 30);
}

}  // namespace kestrix

namespace kestrix::app {
namespace {

using nlohmann::json;
constexpr const char* kFormat = "kestrix-replay";
// Version 2 adds the resolved battle rules; version 1 files still play.
constexpr int kVersion = 2;
// SaveReplay still writes this version when a replay carries no rules.
constexpr int kVersionWithoutRules = 1;
// A five-minute fight is well under a megabyte; the cap leaves room for fights days long.
constexpr engine::OutsideFileKind kReplayFile{"replay", 64u << 20};

std::string HashText(uint64_t h) {
    char buf[24];
    // Padded to 16 digits because ParseHash takes no other length: 0x1f becomes 000000000000001f,
    // which with its end mark fits the buffer.
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// A whole JSON number that fits a long long (unsigned ones past it do not wrap round).
bool WholeNumber(const json& j, long long& out) {
    // Unsigned numbers are tested first because the library counts them as integers too. Without
    // the limit, 18446744073709551615 would turn into -1, a value the player field accepts. A
    // number with a fraction part, even 3.0, is refused.
    if (j.is_number_unsigned()) {
        const uint64_t u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<long long>::max())) return false;
        out = static_cast<long long>(u);
        return true;
    }
    if (!j.is_number_integer()) return false;
    out = j.get<long long>();
    return true;
}

bool ParseHash(const std::string& text, uint64_t& out) {
    if (text.size() != 16) return false;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out, 16);
    // The end pointer must reach the last character, or text such as "12g" plus padding would pass
    // on its leading digits.
    return ec == std::errc() && p == text.data() + text.size();
}

}  // namespace

bool SaveReplay(const std::filesystem::path& file, const Replay& r, std::string& error) {
    json inputs = json::array();
    // Each entry is an array of five in this fixed order, which LoadReplay reads by position.
    for (const auto& in : r.input) inputs.push_back({in.frame, in.horizontal, in.vertical, in.held, in.pressed});
    json doc = {
        {"format", kFormat},
        {"version", kVersion},
        {"seed", r.seed},
        {"mode", static_cast<int>(r.setup.mode)},
        {"player", r.setup.player},
        {"npc", r.setup.npc},
        {"map", r.setup.map},
        {"difficulty", static_cast<int>(r.setup.difficulty)},
        {"stage", r.setup.towerStage},
        {"boost", {r.setup.boostPower, r.setup.boostHp, r.setup.boostKi}},
        {"frames", r.frames},
        {"final_hash", HashText(r.finalHash)},
        {"input", inputs},
    };
    // Parsed back from text so the rules sit in the document as an object, not as a quoted string.
    // Without rules the version drops to 1, since LoadReplay demands them from a version 2 file.
    if (r.rules) doc["rules"] = json::parse(engine::WriteRecordText(*r.rules));
    else doc["version"] = kVersionWithoutRules;
    return engine::WriteFileAtomically(file, doc.dump(), error);
}

std::optional<Replay> LoadReplay(const std::filesystem::path& file, std::string& error) {
    std::string text;
    switch (engine::ReadOutsideFile(file, kReplayFile, text, error)) {
        case engine::ReadResult::Ok: break;
        case engine::ReadResult::Missing: error = "replay " + file.string() + ": no such file"; return std::nullopt;
        // The message ReadOutsideFile was given to fill is passed on as it is; only a missing file
        // gets its text here.
        case engine::ReadResult::TooLarge:
        case engine::ReadResult::Failed: return std::nullopt;
    }
    auto bad = [&](const std::string& why) {
        error = file.string() + ": not a valid replay (" + why + ")";
        return std::nullopt;
    };
    // The checks below copy and walk the document: a too deep one is refused unparsed.
    if (std::string why; !engine::JsonDepthWithin(text, why)) return bad("JSON " + why);
    // With exceptions switched off, broken JSON comes back as a discarded value, which the next
    // line tests.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return bad("not JSON");
    // Fields are checked for their type before they are read: a mistyped one is refused, never thrown on.
    const auto format = doc.find("format");
    if (format == doc.end() || !format->is_string() || format->get<std::string>() != kFormat)
        return bad("format is not \"kestrix-replay\"");
    long long version = 0;
    // A missing version reads as null, which WholeNumber refuses, so it needs no test of its own.
    if (!WholeNumber(doc.value("version", json()), version) || (version != kVersion && version != kVersionWithoutRules))
        return bad("unsupported version");
    // Compares as long long before narrowing, so 4294967297 is refused instead of becoming 1. The
    // output is written only on success.
    auto intField = [&](const char* name, int lo, int hi, int& out) {
        auto it = doc.find(name);
        long long v = 0;
        if (it == doc.end() || !WholeNumber(*it, v)) return false;
        if (v < lo || v > hi) return false;
        out = static_cast<int>(v);
        return true;
    };
    Replay r;
    // Read directly and not through intField, as a seed may use all 64 bits. A negative or
    // fractional one is not unsigned and fails.
    if (!doc.contains("seed") || !doc["seed"].is_number_unsigned()) return bad("seed");
    r.seed = doc["seed"].get<uint64_t>();
    int mode = 0, difficulty = 0;
    // 0 to 5 spans six modes and 0 to 3 four difficulties, as many as the name tables above list;
    // the casts below rely on these bounds.
    if (!intField("mode", 0, 5, mode)) return bad("mode");
    if (!intField("difficulty", 0, 3, difficulty)) return bad("difficulty");
    if (!intField("player", -1, 1 << 20, r.setup.player) || !intField("npc", -1, 1 << 20, r.setup.npc) ||
        !intField("map", -1, 1 << 20, r.setup.map) || !intField("stage", -1, 1 << 20, r.setup.towerStage))
        return bad("fighters, map or stage");
    if (!intField("frames", 1, 1 << 26, r.frames)) return bad("frames");
    r.setup.mode = static_cast<GameMode>(mode);
    r.setup.difficulty = static_cast<GameDifficult>(difficulty);
    // A missing boost reads as an empty array and fails the size test, so it is refused and not
    // taken as three times false.
    const json& boost = doc.value("boost", json::array());
    if (!boost.is_array() || boost.size() != 3 || !boost[0].is_boolean() || !boost[1].is_boolean() ||
        !boost[2].is_boolean())
        return bad("boost");
    r.setup.boostPower = boost[0].get<bool>();
    r.setup.boostHp = boost[1].get<bool>();
    r.setup.boostKi = boost[2].get<bool>();
    if (!doc.contains("final_hash") || !doc["final_hash"].is_string() ||
        !ParseHash(doc["final_hash"].get<std::string>(), r.finalHash))
        return bad("final_hash");
    // A version 1 file leaves r.rules empty, even if it holds a rules member, and
    // RestoreReplayRules then keeps the prepared ones.
    if (version == kVersion) {
        const auto rules = doc.find("rules");
        if (rules == doc.end() || !rules->is_object()) return bad("rules");
        BattleRules read;
        std::string problem;
        bool complete = true;
        // The visit cannot be stopped early, so the flag makes later members do nothing and the
        // first missing name is the one reported.
        KxVisitRecord(read, [&](const char* name, const auto&) {
            if (complete && !rules->contains(name)) {
                complete = false;
                problem = std::string("rules.") + name + " missing";
            }
        });
        if (!complete) return bad(problem);
        // Every member must be of its kind and in range: a replay is refused, never half read.
        if (!engine::ParseRecordStrict(*rules, read, file.string() + ": rules", &problem)) return bad(problem);
        r.rules = read;
    }
    const json& inputs = doc.value("input", json());
    if (!inputs.is_array()) return bad("input");
    // One low bit per button: with three buttons this would be binary 111.
    constexpr uint32_t kAllButtons = (1u << engine::kInputButtonCount) - 1;
    int lastFrame = 0;
    for (const auto& e : inputs) {
        long long frame = 0;
        if (!e.is_array() || e.size() != 5 || !WholeNumber(e[0], frame) || !e[1].is_number() || !e[2].is_number() ||
            !e[3].is_number_unsigned() || !e[4].is_number_unsigned())
            return bad("an input entry");
        // Out-of-range numbers are refused, not cut down to ones that happen to pass.
        if (frame <= lastFrame || frame > r.frames) return bad("input frames out of order");
        ReplayInput x;
        x.frame = static_cast<int>(frame);
        x.horizontal = e[1].get<float>();
        x.vertical = e[2].get<float>();
        if (!std::isfinite(x.horizontal) || !std::isfinite(x.vertical) || std::fabs(x.horizontal) > 1.0f ||
            std::fabs(x.vertical) > 1.0f)
            return bad("an axis value");
        // Kept at 64 bits until the mask is checked: 4294967296 cut to 32 bits would be 0 and pass
        // as no buttons.
        const uint64_t held = e[3].get<uint64_t>(), pressed = e[4].get<uint64_t>();
        if ((held & ~uint64_t{kAllButtons}) != 0 || (pressed & ~uint64_t{kAllButtons}) != 0)
            return bad("a button mask");
        x.held = static_cast<uint32_t>(held);
        x.pressed = static_cast<uint32_t>(pressed);
        lastFrame = x.frame;
        r.input.push_back(x);
    }
    return r;
}

bool RestoreReplayRules(const Replay& replay, BattleRules& prepared, std::string& error) {
    if (!replay.rules) return true;  // an older file: the rules are derived as they always were
    const BattleRules& recorded = *replay.rules;
    // Only these four must agree, as they say which battle it is. On a mismatch prepared stays
    // untouched.
    if (recorded.playerId != prepared.playerId || recorded.npcId != prepared.npcId ||
        recorded.mapId != prepared.mapId || recorded.mode != prepared.mode) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "the replay's rules are for mode %d, player %d, npc %d, map %d, but the battle was prepared "
                      "for mode %d, player %d, npc %d, map %d",
                      static_cast<int>(recorded.mode), recorded.playerId, recorded.npcId, recorded.mapId,
                      static_cast<int>(prepared.mode), prepared.playerId, prepared.npcId, prepared.mapId);
        error = text;
        return false;
    }
    // Replaces every other rule too, such as the carried HP and the tower bonus, so those come
    // from the recording and not from the current save.
    prepared = recorded;
    return true;
}

// Call it once per frame with rising numbers from 1, or LoadReplay will refuse the saved file.
void ReplayRecorder::Capture(int frame) {
    auto& tc = engine::TouchControls::Get();
    ReplayInput now;
    now.frame = frame;
    now.horizontal = tc.GetAxis(engine::InputAxis::Horizontal);
    now.vertical = tc.GetAxis(engine::InputAxis::Vertical);
    for (int b = 0; b < engine::kInputButtonCount; ++b) {
        auto button = static_cast<engine::InputButton>(b);
        // Held and pressed are kept apart because a tap can start and end between two frames: it
        // then shows as pressed but not held.
        if (tc.GetButton(button)) now.held |= 1u << b;
        if (tc.GetButtonDown(button)) now.pressed |= 1u << b;
    }
    // Only changes are kept; a frame with a press always differs from the last.
    if (input_.empty() ? !(now == ReplayInput{}) : !(now == last_)) input_.push_back(now);
    last_ = now;
}

// Call it for consecutive frames, before the frame reads its input. An entry is taken only when
// its number matches exactly, so skipping its frame would leave it at the front and block all
// later ones.
void ReplayPlayer::Feed(int frame) {
    auto& tc = engine::TouchControls::Get();
    // Between entries the axes and held buttons stay: with entries at 10 and 15, frames 11 to 14
    // repeat the state of 10 without its presses.
    if (next_ < input_.size() && input_[next_].frame == frame) current_ = input_[next_++];
    else current_.pressed = 0;  // a press lasts one frame
    tc.SetBotAxis(engine::InputAxis::Horizontal, current_.horizontal);
    tc.SetBotAxis(engine::InputAxis::Vertical, current_.vertical);
    for (int b = 0; b < engine::kInputButtonCount; ++b) {
        const uint32_t bit = 1u << b;
        auto button = static_cast<engine::InputButton>(b);
        const bool wantHeld = (current_.held & bit) != 0, pressed = (current_.pressed & bit) != 0;
        const bool isHeld = (botHeld_ & bit) != 0;
        if (pressed && isHeld) tc.ReleaseBotButton(button);  // released and pressed again between frames
        // A new press is sent for a recorded press or when a button becomes held; one that simply
        // stays held is left alone, so it does not count as pressed again.
        if (pressed || (wantHeld && !isHeld)) tc.PressBotButton(button);
        if (!wantHeld) tc.ReleaseBotButton(button);  // a tap: down and up before the frame reads it
        // Remembers what is down after this call, which the next frame compares with its own
        // wanted state.
        botHeld_ = wantHeld ? (botHeld_ | bit) : (botHeld_ & ~bit);
    }
}

}  // namespace kestrix::app
