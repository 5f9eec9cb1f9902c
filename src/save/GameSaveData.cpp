/*
 * Writes the progress record as JSON text and reads it back. Reading is tolerant: a Reader fills a
 * new record member by member, a missing member keeps its default silently, and a bad one keeps
 * its default and adds a line to the problem list. Only text that does not parse, or whose top
 * level is not an object, makes FromJson fail. The keys in ToJson and FromJson have to match, and
 * the counters share one table for that reason. InitData supplies the record when no stored one
 * can be used.
 */
#include "save/GameSaveData.h"

#include <nlohmann/json.hpp>

#include "data/ConfigDataManager.h"
#include "save/SaveJson.h"

namespace kestrix {
namespace {

using Json = nlohmann::ordered_json;

// The int32 members after "cv", in stored order up to the booleans, and the ad counters.
struct IntMember {
    // The key in the stored text. Changing it makes existing records read the default for that
    // member, with no problem reported.
    const char* name;
    int32_t GameSaveData::*field;
};

// Both ToJson and FromJson walk this table, so an entry added here is written and read without
// further code. Its order is the order in the text, since ordered_json keeps insertion order.
constexpr IntMember kAdsCounters[] = {
    {"krelmAdsWatched", &GameSaveData::krelmAdsWatched},
    {"futureAdsWatched", &GameSaveData::futureAdsWatched},
    {"krelm3AdsWatched", &GameSaveData::krelm3AdsWatched},
    {"blueTalskAdsWatched", &GameSaveData::blueTalskAdsWatched},
    {"pellAdsWatched", &GameSaveData::pellAdsWatched},
    {"lirraAdsWatched", &GameSaveData::lirraAdsWatched},
    {"desselVyrnAdsWatched", &GameSaveData::desselVyrnAdsWatched},
    {"tibbiAdsWatched", &GameSaveData::tibbiAdsWatched},
    {"quennAdsWatched", &GameSaveData::quennAdsWatched},
    {"rendoVyrn9AdsWatched", &GameSaveData::rendoVyrn9AdsWatched},
    {"blueRendoAdsWatched", &GameSaveData::blueRendoAdsWatched},
    {"blackRendoAdsWatched", &GameSaveData::blackRendoAdsWatched},
    {"totalAdsWatched", &GameSaveData::totalAdsWatched},
    {"boostPower", &GameSaveData::boostPower},
    {"boostHp", &GameSaveData::boostHp},
    {"boostKi", &GameSaveData::boostKi},
};

// The read methods leave their target untouched when the member is missing or has the wrong type,
// so the caller's preset value serves as the default. The document and the problem list are held
// by reference and must outlive the reader.
class Reader {
public:
    Reader(const Json& doc, std::vector<std::string>& problems) : doc_(doc), problems_(problems) {}

    void Int(const char* name, int32_t& out) {
        const Json* v = Find(name);
        if (v == nullptr) return;
        // A number written with a fraction, even 5.0, is not an integer to the JSON library and is
        // reported.
        if (!v->is_number_integer()) return Bad(name, "expected an integer, got " + Shown(*v));
        // Unsigned values are compared as unsigned first: 18446744073709551615 read as int64_t
        // would become -1 and pass the range test.
        if (v->is_number_unsigned() ? v->get<uint64_t>() > INT32_MAX
                                    : (v->get<int64_t>() < INT32_MIN || v->get<int64_t>() > INT32_MAX)) {
            return Bad(name, "out of the 32-bit range: " + v->dump());
        }
        out = static_cast<int32_t>(v->get<int64_t>());
    }
    void Bool(const char* name, bool& out) {
        const Json* v = Find(name);
        if (v == nullptr) return;
        if (!v->is_boolean()) return Bad(name, "expected true or false, got " + Shown(*v));
        out = v->get<bool>();
    }
    void Date(const char* name, DateTime& out) {
        const Json* v = Find(name);
        if (v == nullptr) return;
        DateTime read;
        if (!v->is_string() || !DateTime::ParseIso(v->get<std::string>(), read))
            return Bad(name, "expected an ISO 8601 date-time, got " + Shown(*v));
        out = read;
    }
    void Names(const char* name, std::vector<std::string>& out) {
        const Json* v = Find(name);
        if (v == nullptr) return;
        if (!v->is_array()) return Bad(name, "expected an array of names, got " + Shown(*v));
        std::vector<std::string> names;
        for (size_t i = 0; i < v->size(); ++i) {
            // A bad element costs only itself: ["A", 5, "B"] gives A and B and one problem.
            if ((*v)[i].is_string()) names.push_back((*v)[i].get<std::string>());
            else Bad(name, "element " + std::to_string(i) + " is not a name, dropped");
        }
        out = std::move(names);
    }
    void Difficulty(const char* name, GameDifficult& out) {
        int32_t raw = static_cast<int32_t>(out);
        // Int returns nothing, so a longer problem list is the sign that it failed. Without this
        // test the range check would go on with the old value. A missing member leaves raw as it
        // was, and the cast below gives back the same difficulty.
        const size_t before = problems_.size();
        Int(name, raw);
        if (problems_.size() != before) return;
        if (raw < 0 || raw > static_cast<int32_t>(GameDifficult::HELL))
            return Bad(name, "no difficulty " + std::to_string(raw) + " (0 to 3)");
        out = static_cast<GameDifficult>(raw);
    }
    void Tasks(const char* name, std::map<int32_t, DailyTaskData>& out) {
        const Json* v = Find(name);
        if (v == nullptr) return;
        if (!v->is_object()) return Bad(name, "expected an object keyed by task id, got " + Shown(*v));
        std::map<int32_t, DailyTaskData> tasks;
        for (auto it = v->begin(); it != v->end(); ++it) {
            const std::string& key = it.key();
            size_t used = 0;
            long long id = 0;
            try {
                id = std::stoll(key, &used);
            } catch (...) {
                used = 0;
            }
            // stoll stops at the first character it cannot use: "12a" gives 12 with 2 of 3
            // characters used, so the key is dropped. Text without a number, or one too large,
            // throws and arrives here with used at 0.
            if (used == 0 || used != key.size() || id < INT32_MIN || id > INT32_MAX) {
                Bad(name, "key \"" + key + "\" is not a task id, dropped");
                continue;
            }
            if (!it.value().is_object()) {
                Bad(name, "entry \"" + key + "\" is not an object, dropped");
                continue;
            }
            DailyTaskData task;
            Reader inner(it.value(), problems_);
            // The nested reader adds to the same problem list, and the prefix tells where: a bad
            // "n" of task 5 under "dt" is reported as "dt.5.n".
            inner.prefix_ = std::string(name) + "." + key + ".";
            inner.Int("n", task.number);
            inner.Bool("ic", task.isClaimed);
            // Keys that give the same number, such as "5" and "05", share one entry and the later
            // one wins. A task with a bad member is still stored, with that member at its default.
            tasks[static_cast<int32_t>(id)] = task;
        }
        out = std::move(tasks);
    }

private:
    // Null means the member is absent, which is not a problem: a record lacking some members loads
    // without being kept aside.
    const Json* Find(const char* name) const {
        const auto it = doc_.find(name);
        return it != doc_.end() ? &*it : nullptr;
    }
    static std::string Shown(const Json& v) {
        std::string text = v.dump();
        // 37 characters and three dots keep the excerpt within 40.
        if (text.size() > 40) text = text.substr(0, 37) + "...";
        return text;
    }
    void Bad(const char* name, const std::string& what) { problems_.push_back(prefix_ + name + ": " + what); }

    const Json& doc_;
    std::vector<std::string>& problems_;
    std::string prefix_;
};

}  // namespace

void GameSaveData::InitData() {
    *this = GameSaveData{};
    // FromJson presets the same value, so a fresh record and a stored one without this member
    // agree.
    lastFreeCasino = DateTimeHelper::GetTimeNow().AddYears(-1);
    // Without a fighter table the list stays empty, and the grant loop in
    // DataManager::LoadSaveGameData adds these fighters on a later load that finds the table.
    if (const ConfigFighter* fighters = ConfigDataManager::configFighter()) {
        for (const auto& f : fighters->records) {
            if (f.price_type == CurrencyType::ZENIE && f.unlock_price == 0) unlockCharacter.push_back(f.name);
        }
    }
}

// Checks the index on use rather than on load, since the table can change size: a stored 12 reads
// as 0 with ten fighters. The stored number is kept and saved as it is, so it counts again once
// the table is long enough. With an empty table the result is also 0, so 0 does not prove that a
// fighter exists.
int32_t GameSaveData::lastHeroChoose() const {
    const ConfigFighter* fighters = ConfigDataManager::configFighter();
    int count = fighters != nullptr ? static_cast<int>(fighters->records.size()) : 0;
    if (lastHeroChooseStored < 0 || lastHeroChooseStored >= count) return 0;
    return lastHeroChooseStored;
}

std::string GameSaveData::ToJson() const {
    Json doc = Json::object();
    doc["cv"] = codeVersion;
    doc["unlockCharacter"] = unlockCharacter;
    doc["vire"] = vire;
    doc["diamond"] = diamond;
    doc["dayLogin"] = dayLogin;
    doc["playedDay"] = playedDay;
    doc["playedDay_"] = playedDay;
    doc["ratingCounter"] = ratingCounter;
    doc["rewardVideoView"] = rewardVideoView;
    doc["doubleDailyTaskReward"] = doubleDailyTaskReward;
    doc["refreshDailyTaskReward"] = refreshDailyTaskReward;
    for (const IntMember& m : kAdsCounters) doc[m.name] = this->*m.field;
    // JSON object keys are strings, so task 5 is stored under "5" and Reader::Tasks turns it back
    // into a number.
    Json tasks = Json::object();
    for (const auto& [id, task] : dailyTask)
        tasks[std::to_string(id)] = Json{{"n", task.number}, {"ic", task.isClaimed}};
    doc["dt"] = std::move(tasks);
    doc["gameDifficult"] = static_cast<int32_t>(gameDifficult);
    doc["lastHeroChoose"] = lastHeroChooseStored;
    doc["lastLogin"] = lastLogin.ToIso();
    doc["lastFreeCasino"] = lastFreeCasino.ToIso();
    // Compact output on one line. Bytes that are not valid UTF-8 are replaced, where the library's
    // default handling would throw and the save would not happen.
    return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool GameSaveData::FromJson(std::string_view text, GameSaveData& out, std::vector<std::string>& problems) {
    Json doc;
    std::string problem;
    if (!ParseSaveJson(text, doc, problem)) {
        problems.push_back(problem);
        return false;
    }
    if (!doc.is_object()) {
        problems.push_back(std::string("top level is ") + doc.type_name() + ", expected an object");
        return false;
    }
    // Filled apart from out, which is assigned only at the end. After a false return out still
    // holds its earlier content, so LoadSaveGameData calls InitData itself.
    GameSaveData r;
    r.lastFreeCasino = DateTimeHelper::GetTimeNow().AddYears(-1);
    Reader read(doc, problems);
    read.Int("cv", r.codeVersion);
    read.Names("unlockCharacter", r.unlockCharacter);
    read.Int("vire", r.vire);
    read.Int("diamond", r.diamond);
    read.Int("dayLogin", r.dayLogin);
    read.Int("playedDay", r.playedDay);
    read.Int("ratingCounter", r.ratingCounter);
    read.Int("rewardVideoView", r.rewardVideoView);
    read.Bool("doubleDailyTaskReward", r.doubleDailyTaskReward);
    read.Bool("refreshDailyTaskReward", r.refreshDailyTaskReward);
    for (const IntMember& m : kAdsCounters) read.Int(m.name, r.*m.field);
    read.Tasks("dt", r.dailyTask);
    read.Difficulty("gameDifficult", r.gameDifficult);
    read.Int("lastHeroChoose", r.lastHeroChooseStored);
    read.Date("lastLogin", r.lastLogin);
    read.Date("lastFreeCasino", r.lastFreeCasino);
    out = std::move(r);
    // Also returned when members were bad, so the caller has to look at problems to learn whether
    // everything was read.
    return true;
}

}  // namespace kestrix
