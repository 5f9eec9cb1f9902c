/*
 * Reads the game's content through the game's own loaders and returns one line of text for each
 * problem found. The tables and skeleton sets are loaded first into shared members, because the
 * later checks look up fighter names, skins and animations in them. Checks add to one problem list
 * and carry on where they can, so a single run reports many problems at once. Lines logged by the
 * loaders are captured and, except for the UI layouts, added to the same list.
 */
#include "data/ContentValidator.h"

#include <algorithm>
#include <map>
#include <set>

#include "battle/MapTemplates.h"
#include "data/ConfigRecords.h"
#include "effects/EffectDesign.h"
#include "engine/core/Log.h"
#include "engine/resources/Records.h"
#include "engine/resources/Resources.h"
#include "engine/skeleton/SkeletonData.h"
#include "fighters/CharacterInfo.h"
#include "fighters/FighterTemplates.h"
#include "modes/TowerManager.h"
#include "ui/menus/UILayout.h"

namespace kestrix {
namespace {

using engine::Resources;

// Hit indices a fighter's animations and projectiles can deal.
constexpr HitDataIndexName kDealtHits[] = {
    HitDataIndexName::ATK_COMBO_1,        HitDataIndexName::ATK_COMBO_2,
    HitDataIndexName::ATK_COMBO_3,        HitDataIndexName::ATK_COMBO_4,
    HitDataIndexName::NORMAL_MOVE,        HitDataIndexName::ULTIMATE_MOVE_0,
    HitDataIndexName::SUPER_ATK_1,        HitDataIndexName::SUPER_ATK_PUSH,
    HitDataIndexName::DASH_ATK,           HitDataIndexName::COUNTER,
    HitDataIndexName::COUNTER_ATK,        HitDataIndexName::ULTIMATE_MOVE_1,
    HitDataIndexName::ULTIMATE_MOVE_LOSE,
};

// One object serves one run: the tables, names_ and sets_ are filled once and not cleared, and Run
// gives its problem list away at the end.
class Validator {
public:
    std::vector<std::string> Run() {
        // The two loads must stay ahead of the checks. With sets_ still empty, CheckRoster would
        // report every fighter as having no skeleton set, and with names_ empty RequireFighter
        // would reject every name.
        LoadTables();
        LoadSkeletons();
        CheckRoster();
        CheckForms();
        CheckMaps();
        CheckAI();
        CheckModesAndMissions();
        CheckRewardsAndTower();
        CheckBodies();
        CheckEffects();
        CheckAvatars();
        CheckLayouts();
        // A member is not moved implicitly on return, so without std::move the whole list would be
        // copied.
        return std::move(problems_);
    }

private:
    void Problem(std::string line) { problems_.push_back(std::move(line)); }

    // Parses with the record reader and turns every line it logs (mistyped or
    // out-of-range fields) into a problem.
    template <class T>
    bool LoadTable(T& table, const std::string& path) {
        // Opened before the load so that the lines logged by the row checks land in it. They are
        // reported whatever the load returns. When the load fails the table keeps its old content,
        // here an empty list, so the later minimum counts are reported as well.
        engine::LogCapture capture;
        bool ok = table.Load(path);
        for (const auto& l : capture.Lines()) Problem(l);
        if (!ok) Problem(path + ": table missing or unreadable");
        return ok;
    }

    template <class T>
    bool LoadTyped(const std::string& path, T& out) {
        engine::LogCapture capture;
        // Callers stop when this returns false, so the checks that follow do not run on a record
        // whose read failed.
        bool ok = engine::LoadRecord(path, out);
        for (const auto& l : capture.Lines()) Problem(l);
        if (!ok) Problem(path + ": missing or unreadable");
        return ok;
    }

    bool Exists(const std::string& path) { return Resources::Exists(path); }

    void RequirePath(const std::string& owner, const std::string& field, const std::string& path) {
        // An empty path means that nothing is referenced. Letting it pass here means callers can
        // hand over optional prefabs without testing them first.
        if (path.empty()) return;
        if (!Exists(path)) Problem(owner + ": " + field + " '" + path + "' does not exist");
    }

    void LoadTables() {
        LoadTable(maps_, "DataTable/ConfigBattleMap");
        LoadTable(fighters_, "DataTable/ConfigFighter");
        LoadTable(ai_, "DataTable/ConfigAI");
        LoadTable(modes_, "DataTable/ConfigGameMode");
        LoadTable(missions_, "DataTable/ConfigDailyMission");
        // Load takes this name from the document only when it is text; otherwise the table's
        // default is what gets compared.
        if (ai_.primaryKeyName != "id") Problem("DataTable/ConfigAI: primaryKeyName must be 'id'");
        if (modes_.primaryKeyName != "id") Problem("DataTable/ConfigGameMode: primaryKeyName must be 'id'");
        // Duplicate names collapse in this set, so CheckRoster keeps a set of its own to find
        // them.
        for (const auto& f : fighters_.records) names_.insert(f.name);
    }

    // A skeleton set: its skins and animation names.
    struct SkeletonSet {
        std::string path;
        // Both sets stay empty when the skeleton cannot be loaded, so every skin or animation
        // looked up in them counts as absent.
        std::set<std::string> skins;
        std::set<std::string> animations;
    };

    // Fills sets_ in the order of the index document, because a fighter refers to its set by
    // position. Animations are checked here, once for each set, so a gap is not repeated for every
    // fighter that shares the set.
    void LoadSkeletons() {
        auto index = Resources::LoadJson("Skeletons/SkeletonSets");
        if (!index || !index->is_object() || !index->contains("sets") || !(*index)["sets"].is_array()) {
            Problem("Skeletons/SkeletonSets: missing or has no 'sets' list");
            return;
        }
        for (const auto& entry : (*index)["sets"]) {
            if (!entry.is_string()) {
                Problem("Skeletons/SkeletonSets: a set name is not text");
                continue;
            }
            SkeletonSet set;
            set.path = entry.get<std::string>();
            // The runtime's own parser, so the check sees what a fight will load.
            engine::LogCapture capture;
            auto data = engine::SkeletonData::Load(set.path);
            for (const auto& l : capture.Lines()) Problem(l);
            if (!data) {
                Problem(set.path + ": skeleton missing or unreadable");
                // The unreadable set is still stored, to hold its place. If the second of three
                // sets were dropped, a fighter with skeleton_set_index 2 would find nothing
                // instead of the third set.
                sets_.push_back(std::move(set));
                continue;
            }
            for (const auto& skin : data->skins()) set.skins.insert(skin.name);
            for (const auto& anim : data->animations()) set.animations.insert(anim.name);
            for (int i = 0; i < AnimationIndex::kCount; ++i) {
                std::string name = AnimationIndex::FindAnimationName(i);
                if (!set.animations.count(name)) Problem(set.path + ": lacks animation '" + name + "'");
            }
            for (const char* idle : {"idle_1_1", "idle_2_1", "idle_3_1"}) {
                if (!set.animations.count(idle)) Problem(set.path + ": lacks animation '" + std::string(idle) + "'");
            }
            sets_.push_back(std::move(set));
        }
        // Placeholders for unreadable sets count here too, since each has already been reported
        // above.
        if (sets_.size() < 3) Problem("Skeletons/SkeletonSets: fewer than 3 skeleton sets");
        if (!sets_.empty() && !sets_[0].skins.count("Stickman")) Problem(sets_[0].path + ": lacks skin 'Stickman'");
    }

    // Returns null for an index without a set, so callers must test the result. With three sets, 0
    // to 2 are valid. The pointer leads into sets_, so nothing may be added to that vector while
    // it is in use.
    const SkeletonSet* SetOf(int index) const {
        if (index < 0 || static_cast<size_t>(index) >= sets_.size()) return nullptr;
        return &sets_[static_cast<size_t>(index)];
    }

    // One pass over the rows checks each fighter and counts them by price type. The quotas are
    // compared with those totals afterwards, and the lists that refer to fighters by name come
    // last.
    void CheckRoster() {
        const auto& F = fighters_.records;
        if (F.size() < 40) Problem("ConfigFighter: " + std::to_string(F.size()) + " fighters, need at least 40");
        std::set<std::string> seenNames, seenDisplay;
        std::map<CurrencyType, int> byType;
        int freeCount = 0, notSoon = 0;
        for (size_t i = 0; i < F.size(); ++i) {
            const auto& f = F[i];
            std::string who = "ConfigFighter[" + std::to_string(i) + "] '" + f.name + "'";
            if (f.name.empty()) Problem(who + ": empty name");
            // insert returns false in second when the value is already present, so the first
            // holder of a name passes and each later one is reported.
            if (!seenNames.insert(f.name).second) Problem(who + ": duplicate name");
            if (!seenDisplay.insert(f.display_name).second) Problem(who + ": duplicate display_name");
            ++byType[f.price_type];
            // Free means priced in ZENIE at exactly 0; a DIAMOND fighter with a price of 0 does
            // not count.
            if (f.price_type == CurrencyType::ZENIE && f.unlock_price == 0) ++freeCount;
            if (f.price_type != CurrencyType::COMMING_SOON) ++notSoon;
            const SkeletonSet* set = SetOf(f.skeleton_set_index);
            if (set == nullptr) {
                Problem(who + ": skeleton_set_index " + std::to_string(f.skeleton_set_index) + " has no skeleton set");
            } else if (!set->skins.count(f.skin_name)) {
                Problem(who + ": skin_name '" + f.skin_name + "' not in " + set->path);
            }
            auto forms = f.GetLevelData();
            // Only the number of parts is tested here: "a,,b" counts as three forms. CheckForms
            // then looks up each part as a document.
            if (forms.empty() || forms.size() > 4) Problem(who + ": level_data must name 1 to 4 forms");
        }
        for (int i : {0, 1}) {
            // The size test comes first, so a roster with fewer than two rows is not indexed past
            // its end.
            if (static_cast<size_t>(i) < F.size() && !(F[static_cast<size_t>(i)].price_type == CurrencyType::ZENIE &&
                                                       F[static_cast<size_t>(i)].unlock_price == 0))
                Problem("ConfigFighter[" + std::to_string(i) + "]: the first-run fighters 0 and 1 must be free");
        }
        if (freeCount < 3) Problem("ConfigFighter: fewer than 3 free fighters");
        if (notSoon < 16) Problem("ConfigFighter: fewer than 16 fighters that are not COMMING_SOON");
        struct Need {
            CurrencyType type;
            const char* name;
            int min;
        };
        for (const Need& n :
             {Need{CurrencyType::ZENIE, "ZENIE", 1}, Need{CurrencyType::DIAMOND, "DIAMOND", 1},
              Need{CurrencyType::ADS, "ADS", 1}, Need{CurrencyType::DIRECT_ADS, "DIRECT_ADS", 10},
              Need{CurrencyType::COMMING_SOON, "COMMING_SOON", 1}, Need{CurrencyType::NOEL_GIFT, "NOEL_GIFT", 1},
              Need{CurrencyType::CASINO, "CASINO", 4}, Need{CurrencyType::TOWER, "TOWER", 1}}) {
            // operator[] creates a zero entry for a type that no fighter has, so an absent type
            // compares as 0 and is reported rather than skipped.
            if (byType[n.type] < n.min)
                Problem("ConfigFighter: " + std::to_string(byType[n.type]) + " " + n.name + " fighters, need " +
                        std::to_string(n.min));
        }
        // Together with the minimum of 1 in the list above, this allows one or two such fighters.
        if (byType[CurrencyType::NOEL_GIFT] > 2) Problem("ConfigFighter: more than two NOEL_GIFT fighters");
        // The ZENIE quota above can be met by free fighters alone, so a fighter with a real price
        // needs its own test.
        bool zeniPriced = std::any_of(F.begin(), F.end(), [](const auto& f) {
            return f.price_type == CurrencyType::ZENIE && f.unlock_price > 0;
        });
        if (!zeniPriced) Problem("ConfigFighter: no fighter is bought with zeni");
        for (const char* n : {"Boss2", "Boss4", "Boss8", "GOD BLACK RENDO"}) RequireFighter("ConfigFighter", n);

        auto lists = Resources::LoadJson("Config/RosterLists");
        if (!lists || !lists->is_object()) {
            Problem("Config/RosterLists: missing or unreadable");
        } else {
            CheckNameList(*lists, "sTopFighter", 17, nullptr);
            CheckNameList(*lists, "sCharacterList", 4, &F);
        }
        std::vector<ConfigFighterRecord> direct;
        for (const auto& f : F)
            if (f.price_type == CurrencyType::DIRECT_ADS) direct.push_back(f);
        auto ads = Resources::LoadJson("Config/DirectAdsFighters");
        std::set<std::string> mapped, counters;
        // contains returns false for a document that is not an object, so an array at the top
        // level ends up here as well and is never indexed by key.
        if (!ads || !ads->contains("records") || !(*ads)["records"].is_array()) {
            Problem("Config/DirectAdsFighters: missing or has no records");
        } else {
            for (const auto& r : (*ads)["records"]) {
                std::string name = engine::JsonOr(r, "name", std::string());
                std::string counter = engine::JsonOr(r, "counter", std::string());
                if (!mapped.insert(name).second) Problem("Config/DirectAdsFighters: '" + name + "' listed twice");
                if (!counters.insert(counter).second)
                    Problem("Config/DirectAdsFighters: counter '" + counter + "' used twice");
                RequireFighter("Config/DirectAdsFighters", name);
            }
            // mapped holds distinct names, so a repeated row does not help to reach ten: ten rows
            // with one name used twice give 9 and are reported here as well as above.
            if (mapped.size() != 10) Problem("Config/DirectAdsFighters: must map exactly ten fighters");
        }
        // The other direction of the check: the loop above asks whether each mapped name is in the
        // roster, this one whether each DIRECT_ADS fighter is mapped. If the document could not be
        // read, mapped is empty and each of them is listed.
        for (const auto& f : direct)
            if (!mapped.count(f.name))
                Problem("ConfigFighter '" + f.name + "': DIRECT_ADS fighter has no video counter");
    }

    // Checks the length of a list and that each name is in the roster. casino is null for a list
    // that may hold fighters of any price type; otherwise it is the roster, and every listed
    // fighter must also be priced as CASINO.
    void CheckNameList(const nlohmann::json& lists, const char* key, size_t count,
                       const std::vector<ConfigFighterRecord>* casino) {
        auto it = lists.find(key);
        if (it == lists.end() || !it->is_array()) {
            Problem(std::string("Config/RosterLists: no list '") + key + "'");
            return;
        }
        if (it->size() != count)
            Problem(std::string("Config/RosterLists: ") + key + " must hold " + std::to_string(count) + " names");
        for (const auto& n : *it) {
            // get would throw on an entry that is not text, so such an entry becomes an empty name
            // and goes through the same lookup as the rest.
            std::string name = n.is_string() ? n.get<std::string>() : std::string();
            RequireFighter(std::string("Config/RosterLists.") + key, name);
            if (casino != nullptr) {
                // names_ holds no price types, so the rows themselves are searched. A name that is
                // not in the roster matches no row and gets only the message from RequireFighter.
                for (const auto& f : *casino)
                    if (f.name == name && f.price_type != CurrencyType::CASINO)
                        Problem("Config/RosterLists.sCharacterList: '" + name + "' is not a CASINO fighter");
            }
        }
    }

    void RequireFighter(const std::string& owner, const std::string& name) {
        if (!names_.count(name)) Problem(owner + ": fighter '" + name + "' is not in the roster");
    }

    // Reads every form of every fighter. A form shared by two fighters is checked for each of
    // them, because the skeleton set and the expected number of sounds belong to the fighter, not
    // to the form.
    void CheckForms() {
        for (const auto& f : fighters_.records) {
            const SkeletonSet* set = SetOf(f.skeleton_set_index);
            size_t soundCount = 0;
            bool first = true;
            for (const std::string& form : f.GetLevelData()) {
                std::string path = "CharacterInfo/" + form;
                CharacterInfo info;
                if (!Exists(path)) {
                    Problem("ConfigFighter '" + f.name + "': form '" + form + "' has no " + path);
                    continue;
                }
                if (!LoadTyped(path, info)) continue;
                CheckForm(path, info, set);
                if (first) {
                    // The first form that could be read sets the expected count, as unreadable
                    // ones have already left this pass of the loop. With 12, 12 and 11 sounds,
                    // only the third form is reported.
                    soundCount = info.soundData.size();
                    first = false;
                } else if (info.soundData.size() != soundCount) {
                    Problem(path + ": " + std::to_string(info.soundData.size()) +
                            " sounds, the fighter's first form has " + std::to_string(soundCount));
                }
            }
        }
    }

    // The bounds of each number (HP, ki, damage, speeds, times) were checked as the record was read.
    void CheckForm(const std::string& path, const CharacterInfo& c, const SkeletonSet* set) {
        if (c.atkData.size() < 4) Problem(path + ": atkData must hold four combo steps");
        for (size_t i = 0; i < c.atkData.size(); ++i) {
            // Equal times are reported too: changeTime has to lie strictly before endTime.
            if (!(c.atkData[i].changeTime < c.atkData[i].endTime))
                Problem(path + ": atkData[" + std::to_string(i) + "].changeTime must be below endTime");
        }
        if (c.comboAttackList.size() < 4) Problem(path + ": comboAttackList must hold four names");
        // Each of these indices needs at least one entry in hitDataList. The order of the entries
        // does not matter, and further indices are allowed.
        for (HitDataIndexName h : kDealtHits) {
            bool found =
                std::any_of(c.hitDataList.begin(), c.hitDataList.end(), [h](const HitData& d) { return d.index == h; });
            if (!found) Problem(path + ": no HitData for index " + std::to_string(static_cast<int>(h)));
        }
        // The projectile count matters only for the variant that ultimateCustom selects, so an S3
        // form may leave the S2 count at any value.
        if (c.ultimateCustom == "S2" && c.ultimateMoveS2Data.numProjectile < 2)
            Problem(path + ": S2 ultimate needs numProjectile >= 2");
        if (c.ultimateCustom == "S3" && c.ultimateMoveS3Data.numProjectile < 1)
            Problem(path + ": S3 ultimate needs numProjectile >= 1");
        // Every template and clip the form refers to must exist.
        RequirePath(path, "normalMoveData.projectile.prefab", c.normalMoveData.projectile.prefab);
        RequirePath(path, "normalMoveData.particleFx.prefab", c.normalMoveData.particleFx.prefab);
        RequirePath(path, "ultimateMoveData.projectile.prefab", c.ultimateMoveData.projectile.prefab);
        for (const auto& p : c.ultimateMoveData.prepareFx) RequirePath(path, "ultimateMoveData.prepareFx", p.prefab);
        for (const auto& p : c.ultimateMoveData.auraFx) RequirePath(path, "ultimateMoveData.auraFx", p.prefab);
        // Unlike the counts above, the paths of all variants are checked, including those the form
        // does not select.
        RequirePath(path, "ultimateMoveS1Data.projectile.prefab", c.ultimateMoveS1Data.projectile.prefab);
        RequirePath(path, "ultimateMoveS2Data.projectile.prefab", c.ultimateMoveS2Data.projectile.prefab);
        RequirePath(path, "ultimateMoveS2Data.chargeAuraPrefab.prefab", c.ultimateMoveS2Data.chargeAuraPrefab.prefab);
        RequirePath(path, "ultimateMoveS3Data.projectile.prefab", c.ultimateMoveS3Data.projectile.prefab);
        RequirePath(path, "ultimateMoveS3Data.chargeAuraPrefab.prefab", c.ultimateMoveS3Data.chargeAuraPrefab.prefab);
        for (const auto& p : c.counterStateData.projectile) RequirePath(path, "counterStateData.projectile", p.prefab);
        for (const auto& p : c.counterStateData.particleFx) RequirePath(path, "counterStateData.particleFx", p.prefab);
        for (const auto& h : c.hitDataList) RequirePath(path, "hitDataList.hitFx", h.hitFx);
        for (const auto& s : c.soundData) {
            // RequirePath cannot pass file endings on to the lookup, so sounds repeat its rule
            // here: an empty clip is allowed, any other must exist.
            if (s.clip.empty()) continue;
            if (!Resources::Exists(s.clip, {".ogg", ".wav"}))
                Problem(path + ": sound clip '" + s.clip + "' does not exist");
        }
        // Skins and animations can only be compared with a known set. CheckRoster has already
        // reported the bad index, and everything above has been checked without one.
        if (set == nullptr) return;
        // Despite its name, this field is looked up among the skins of the set, not among its
        // animations.
        if (!set->skins.count(c.animatorController))
            Problem(path + ": skin '" + c.animatorController + "' not in " + set->path);
        auto anim = [&](const std::string& field, const std::string& name) {
            // An empty name passes as no animation given. The lambda captures set by reference,
            // which is fine only because the null case has returned above.
            if (!name.empty() && !set->animations.count(name))
                Problem(path + ": " + field + " animation '" + name + "' not in " + set->path);
        };
        for (const auto& n : c.comboAttackList) anim("comboAttackList", n);
        anim("ultimateMoveData.animationName", c.ultimateMoveData.animationName);
        anim("ultimateMoveS1Data.animationName", c.ultimateMoveS1Data.animationName);
        anim("ultimateMoveS2Data.animationName", c.ultimateMoveS2Data.animationName);
        anim("ultimateMoveS3Data.animationName", c.ultimateMoveS3Data.animationName);
    }

    // Works from both sides: each table row must lead to an existing document, and each document
    // in the folder must be readable, whether or not a row names it.
    void CheckMaps() {
        if (maps_.records.size() < 6) Problem("ConfigBattleMap: fewer than 6 maps");
        for (size_t i = 0; i < maps_.records.size(); ++i) {
            const auto& m = maps_.records[i];
            const std::string who = "DataTable/ConfigBattleMap: records[" + std::to_string(i) + "].prefab";
            // A bad name was reported with the table; it must not be looked up as a path at all.
            if (!IsMapPrefabName(m.prefab)) continue;
            if (!Exists("Map/" + m.prefab)) Problem(who + " '" + m.prefab + "': Map/" + m.prefab + " does not exist");
        }
        // Every map document becomes a template: each is read as a battle would read it.
        for (const std::string& path : Resources::ListDir("Map")) {
            // A new capture for each document keeps the lines of one from being added again with
            // the next.
            engine::LogCapture capture;
            auto doc = Resources::LoadJson(path);
            if (doc && !CheckMapDocument(*doc, path)) Problem(path + ": not a map document (an object)");
            for (const auto& l : capture.Lines()) Problem(l);
        }
    }

    void CheckAI() {
        // Reading the table clamps each difficulty to 0..3, so these four passes cover every row.
        // A row written with difficulty 9 counts towards 3, and its own line was reported when the
        // table was read.
        for (int d = 0; d < 4; ++d) {
            if (ai_.GetAiLevel(d).size() < 2)
                Problem("ConfigAI: difficulty " + std::to_string(d) + " has fewer than 2 profiles");
        }
        // Ranges of each number (rates 0..100, difficulty 0..3, delays) were checked with the table.
        std::set<int> ids;
        for (const auto& r : ai_.records) {
            std::string who = "ConfigAI id " + std::to_string(r.id);
            if (!ids.insert(r.id).second) Problem(who + ": duplicate id");
            // Equal ranges pass. The negated form also reports a NaN, for which every ordered
            // comparison is false.
            if (!(r.melee_range <= r.strong_atk_range)) Problem(who + ": melee_range must not exceed strong_atk_range");
        }
    }

    void CheckModesAndMissions() {
        std::set<int> ids;
        for (const auto& m : modes_.records) ids.insert(m.id);
        // Only absence is tested: each id from 0 to 23 needs a row, and further ids are allowed.
        for (int i = 0; i < 24; ++i)
            if (!ids.count(i)) Problem("ConfigGameMode: no row for mode id " + std::to_string(i));
        std::vector<int> missionIds;
        for (const auto& m : missions_.records) {
            missionIds.push_back(m.id);
            // A negative target was already raised to 0 while the row was read, so -5 arrives here
            // as 0 and is still reported.
            if (m.target <= 0) Problem("ConfigDailyMission id " + std::to_string(m.id) + ": target must be positive");
            if (m.reward_type != CurrencyType::ZENIE && m.reward_type != CurrencyType::DIAMOND)
                Problem("ConfigDailyMission id " + std::to_string(m.id) + ": reward_type must be ZENIE or DIAMOND");
        }
        // Sorting makes the row order irrelevant, and comparing whole vectors catches a gap, a
        // duplicate or an extra id in one test: 1, 2, 2, 4, 5 does not match. A set would hide
        // duplicates.
        std::sort(missionIds.begin(), missionIds.end());
        if (missionIds != std::vector<int>{1, 2, 3, 4, 5}) Problem("ConfigDailyMission: ids must be 1..5");
    }

    void CheckRewardsAndTower() {
        auto daily = Resources::LoadJson("Config/DailyRewardConfig");
        if (!daily || !daily->contains("Record") || !(*daily)["Record"].is_array()) {
            Problem("Config/DailyRewardConfig: missing or has no Record list");
        } else if ((*daily)["Record"].size() != 7) {
            Problem("Config/DailyRewardConfig: must hold 7 days");
        }
        TowerConfig tower;
        if (!LoadTyped("Config/TowerConfig", tower)) return;
        if (tower.Record.size() < 30) Problem("Config/TowerConfig: fewer than 30 stages");
        for (size_t i = 0; i < tower.Record.size(); ++i) {
            // Stages are numbered from 1 in the messages, so Record[0] appears as stage 1.
            std::string who = "Config/TowerConfig stage " + std::to_string(i + 1);
            const TowerConfigData& s = tower.Record[i];
            // A stage with a wrong number of enemies gets this one line, and the names in it are
            // not looked up.
            if (s.Enemies.empty() || s.Enemies.size() > 5) {
                Problem(who + ": must list 1 to 5 enemies");
                continue;
            }
            for (const auto& e : s.Enemies) RequireFighter(who, e);
            // A stage may reward no fighter, so only a name that is given has to be in the roster.
            if (!s.Reward.Fighter.empty()) RequireFighter(who + " reward", s.Reward.Fighter);
        }
    }

    // Every effect look as the renderer reads it (shapes, counts, colours); the effect set is not a look.
    void CheckEffects() {
        for (const std::string& path : Resources::ListDir("Effects")) {
            if (path == "Effects/FighterEffectSet") continue;
            engine::LogCapture capture;
            auto doc = Resources::LoadJson(path);
            EffectDesign design;
            std::string error;
            // The null test comes first because the parser is given the document itself, not the
            // pointer.
            const bool read = doc != nullptr && ParseEffectDesign(*doc, path, design, error);
            for (const auto& l : capture.Lines()) Problem(l);
            // The parser's error text is added only when nothing was logged, so a look that has
            // already been explained is not listed twice. A document that did not load is left to
            // its logged lines.
            if (doc != nullptr && !read && capture.Lines().empty()) Problem(path + ": " + error);
        }
    }

    void CheckBodies() {
        engine::LogCapture capture;
        // The call returns only whether the read succeeded; what is wrong inside the document
        // comes from the captured lines.
        const bool read = CheckFighterBodies();
        for (const auto& l : capture.Lines()) Problem(l);
        if (!read) Problem("Config/FighterBodies: missing or unreadable");
    }

    void CheckAvatars() {
        // Being a set, it checks an image shared by several fighters only once. "black" is
        // required even when no fighter uses it.
        std::set<std::string> images{"black"};
        for (const auto& f : fighters_.records) images.insert(f.image);
        for (const auto& img : images) {
            std::string path = "UI/MenuAvatar/" + img;
            if (!Resources::Exists(path, {".png"})) Problem("avatar '" + path + "' does not exist");
        }
    }

    // Every menu and dialog layout, as the menus read it.
    void CheckLayouts() {
        for (const std::string& path : Resources::ListDir("Prefabs/UI")) {
            std::vector<std::string> problems;
            engine::LogCapture quiet;  // the loader logs what it reports
            (void)UILayoutLoader::ReadFile(path, problems);
            for (auto& p : problems) Problem(std::move(p));
        }
    }

    std::vector<std::string> problems_;
    ConfigBattleMap maps_;
    ConfigFighter fighters_;
    ConfigAI ai_;
    ConfigGameMode modes_;
    ConfigDailyMission missions_;
    // Every fighter name from the roster table, filled by LoadTables and read by RequireFighter.
    std::set<std::string> names_;
    // The position in this list is what skeleton_set_index refers to, so entries must keep the
    // order of the index document.
    std::vector<SkeletonSet> sets_;
};

}  // namespace

// The tables are loaded into the members of a temporary object instead of being taken from
// ConfigDataManager, so this can run before the game's own tables are loaded and leaves them
// unchanged.
std::vector<std::string> ValidateContent() { return Validator().Run(); }

}  // namespace kestrix
