/*
 * Holds the rules for which fighters can be seen, chosen, tried and unlocked, and for the stock of
 * boosters, apart from any menu. Fighters are passed as indices into the config table, and the
 * index one past the last record stands for the random choice. Buy handles currencies at once, but
 * for a video fighter it only asks; the caller shows the video and reports its end to VideoEnded,
 * which counts it and may unlock. Boosters follow the same split: a finished video adds stock, and
 * ApplyBoosters spends it when the flags for a match are set. Stocks and counters live in
 * DataManager's save data, which is written after they change.
 */
#include "ui/screens/RosterRules.h"

#include <algorithm>
#include <cstdlib>

#include "data/ConfigDataManager.h"
#include "modes/GameDataManager.h"
#include "modes/GameManager.h"
#include "save/DataManager.h"
#include "services/TrackingManager.h"

namespace kestrix::RosterRules {

namespace {

// The fighters of their own videos, in the order their counters were added to the record.
struct CounterEntry {
    const char* name;
    int32_t GameSaveData::*counter;
};
// The order matters: VideoEventNumber takes the first four positions as event numbers, so new
// entries belong at the end.
constexpr CounterEntry kVideoCounters[] = {
    {"Krelm", &GameSaveData::krelmAdsWatched},
    {"Future Krelm", &GameSaveData::futureAdsWatched},
    {"Krelm3", &GameSaveData::krelm3AdsWatched},
    {"Blue Talsk", &GameSaveData::blueTalskAdsWatched},
    {"Pell", &GameSaveData::pellAdsWatched},
    {"Lirra", &GameSaveData::lirraAdsWatched},
    {"Dessel Vyrn", &GameSaveData::desselVyrnAdsWatched},
    {"Tibbi", &GameSaveData::tibbiAdsWatched},
    {"Quenn", &GameSaveData::quennAdsWatched},
    {"Rendo Vyrn9", &GameSaveData::rendoVyrn9AdsWatched},
};

// The static empty list lets callers hold a reference even when no fighter config is loaded; the
// roster then has size 0.
const std::vector<ConfigFighterRecord>& Roster() {
    static const std::vector<ConfigFighterRecord> none;
    const ConfigFighter* fighters = ConfigDataManager::configFighter();
    return fighters != nullptr ? fighters->records : none;
}

// Gives null for an index outside the table, which includes the random choice and negative values,
// so callers test the result instead of the range.
const ConfigFighterRecord* Record(int fighter) {
    const auto& roster = Roster();
    return fighter >= 0 && fighter < static_cast<int>(roster.size()) ? &roster[static_cast<size_t>(fighter)] : nullptr;
}

bool Unlocked(const ConfigFighterRecord& r) { return DataManager::I()->IsUnlockCharacter(r.name); }

// Replaces only the first "{0}", whose three characters are the 3 in the call; text without one
// comes back unchanged.
std::string Fill(std::string text, const std::string& value) {
    if (auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, value);
    return text;
}

// Returns a reference into the save data, so writing through it changes the stock directly. A
// number that is neither Power nor Hp lands on ki, so callers that write must check the range
// first.
int32_t& StockOf(int booster) {
    GameSaveData& s = DataManager::I()->saveData;
    return booster == Power ? s.boostPower : booster == Hp ? s.boostHp : s.boostKi;
}

constexpr const char* kBoosterNames[] = {"POWER", "HP", "KI"};

}  // namespace

// The pointer leads into the save that was passed in and lives no longer than it. Null means that
// the fighter has no counter of its own.
int32_t* VideoCounter(GameSaveData& save, const std::string& name) {
    for (const auto& e : kVideoCounters)
        if (name == e.name) return &(save.*e.counter);
    return nullptr;
}

// Numbers start at 1 so that 0 can mean "no event": "Krelm" gives 1, "Blue Talsk" gives 4, and
// "Pell", the fifth entry, gives 0.
int VideoEventNumber(const std::string& name) {
    for (int i = 0; i < 4; ++i)
        if (name == kVideoCounters[i].name) return i + 1;
    return 0;
}

std::vector<int> GridFighters() {
    std::vector<int> out;
    const auto& roster = Roster();
    for (size_t i = 0; i < roster.size(); ++i) {
        const auto& r = roster[i];
        if (r.price_type == CurrencyType::COMMING_SOON) continue;
        // A gift fighter stays out of the grid until it is owned.
        if (r.price_type == CurrencyType::NOEL_GIFT && !Unlocked(r)) continue;
        out.push_back(static_cast<int>(i));
    }
    // The random choice is added last: with 40 records the grid ends with index 40.
    out.push_back(static_cast<int>(roster.size()));
    return out;
}

// A trial needs a fighter that is still locked and has a positive price in one of the two
// currencies; once it is bought, this turns false.
bool CanTrial(int fighter, bool trialsOffered) {
    const ConfigFighterRecord* r = Record(fighter);
    return trialsOffered && r != nullptr &&
           (r->price_type == CurrencyType::ZENIE || r->price_type == CurrencyType::DIAMOND) && r->unlock_price > 0 &&
           !Unlocked(*r);
}

// The random choice is open to both sides. A trial fighter can be chosen for the player only,
// while the opponent has to be an unlocked one.
bool CanChoose(int fighter, bool trialsOffered, bool choosingPlayer) {
    if (fighter == static_cast<int>(Roster().size())) return true;
    const ConfigFighterRecord* r = Record(fighter);
    return r != nullptr && ((CanTrial(fighter, trialsOffered) && choosingPlayer) || Unlocked(*r));
}

// Groups the cells as unlocked, random, trial, then the rest, and keeps the incoming order within
// each group. With fighters 0 and 3 unlocked, 1 on trial, 2 locked and 4 as random, the input 0 1
// 2 3 4 becomes 0 3 4 1 2.
std::vector<int> GridOrder(const std::vector<int>& elements, bool trialsOffered, GameMode mode) {
    const int random = static_cast<int>(Roster().size());
    std::vector<int> unlocked, trial, rest;
    bool hasRandom = false;
    for (int f : elements) {
        // Handled before the record lookup, which would give null for this index and drop the
        // cell.
        if (f == random) {
            hasRandom = true;
            continue;
        }
        const ConfigFighterRecord* r = Record(f);
        if (r == nullptr) continue;
        if (Unlocked(*r)) {
            unlocked.push_back(f);
        } else if (trialsOffered && CanTrial(f, true)) {
            // Reached only for locked fighters that are no trial: in tower mode, those with the
            // tower as their price are left out of the grid altogether.
            trial.push_back(f);
        } else if (!(mode == GameMode::TOWER && r->price_type == CurrencyType::TOWER)) {
            rest.push_back(f);
        }
    }
    std::vector<int> out = unlocked;
    if (hasRandom) out.push_back(random);
    out.insert(out.end(), trial.begin(), trial.end());
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// The saved choice may no longer hold: the index can be out of range, or a trial may have ended.
// Fighter 0 is the fallback.
int FirstSelection(bool trialsOffered) {
    const int last = DataManager::I()->saveData.lastHeroChoose();
    const ConfigFighterRecord* r = Record(last);
    if (r == nullptr || (!Unlocked(*r) && !CanTrial(last, trialsOffered))) return 0;
    return last;
}

// Keeps the opponent different from the player: 1 meets 2, and any other player meets 1.
int OpponentPreselect(int player) { return player == 1 ? 2 : 1; }

// A default result, with nothing unlocked and no message, means that nothing happened: unknown or
// owned fighter, too little money, or a price type that is not sold here.
UnlockResult Buy(int fighter, UnlockFrom from) {
    UnlockResult out;
    const ConfigFighterRecord* r = Record(fighter);
    if (r == nullptr || Unlocked(*r)) return out;
    DataManager* data = DataManager::I();
    switch (r->price_type) {
        case CurrencyType::ZENIE:
        case CurrencyType::DIAMOND: {
            // The absolute value is what gets compared and paid, so a zeni price of -500 costs
            // 500.
            const int price = std::abs(r->unlock_price);
            const int balance = r->price_type == CurrencyType::ZENIE ? data->vire() : data->diamond();
            // A diamond fighter without a price is not for sale; too little money does nothing.
            if ((r->price_type == CurrencyType::DIAMOND && r->unlock_price <= 0) || balance < price) return out;
            // The message depends on the outcome, so a refused unlock stays silent.
            out.unlocked = data->UnlockNewCharacter(r->price_type, price, r->name);
            if (out.unlocked)
                out.message = from == UnlockFrom::BuyDialog ? Fill("You have unlocked {0}!", r->name)
                                                            : "You have unlocked a new warrior!!";
            return out;
        }
        case CurrencyType::DIRECT_ADS:
            // Nothing is unlocked yet: the caller has to show the video and pass its end to
            // VideoEnded.
            out.askVideo = true;
            out.message = "Watch ads to unlock fighter!!";
            return out;
        case CurrencyType::CASINO:
        case CurrencyType::TOWER:
            // Only the collection explains where the prize is won; from elsewhere the result stays
            // empty.
            if (from == UnlockFrom::Collection) out.message = PrizeOnlyMessage(fighter);
            return out;
        default: return out;
    }
}

// A video that ended with an error changes nothing. A finished one is recorded as watched even for
// a fighter without a counter or one already owned, but only a locked fighter with a counter moves
// closer to its unlock.
UnlockResult VideoEnded(int fighter, AdsVideoEndError end, UnlockFrom from) {
    UnlockResult out;
    const ConfigFighterRecord* r = Record(fighter);
    if (r == nullptr || end != AdsVideoEndError::None) return out;
    DataManager* data = DataManager::I();
    GameDataManager::I()->WatchAds("UNLOCK_CHARACTER");
    if (int32_t* counter = VideoCounter(data->saveData, r->name); counter != nullptr && !Unlocked(*r)) {
        *counter = *counter < INT32_MAX ? *counter + 1 : *counter;
        if (const int n = VideoEventNumber(r->name); n != 0 && from == UnlockFrom::BuyDialog)
            TrackingManager::I()->TrackEvent("CHAR_UNLOCKBYADS_" + std::to_string(n));
        // With a price of 3, the first two videos only raise the counter and the third, taking it
        // from 2 to 3, unlocks the fighter.
        if (*counter >= r->unlock_price) {
            out.unlocked = data->UnlockNewCharacter(r->price_type, std::abs(r->unlock_price), r->name);
            if (out.unlocked)
                out.message = from == UnlockFrom::BuyDialog ? Fill("You have unlocked {0}!", r->name)
                                                            : "You have unlocked a new warrior!!";
        }
    }
    data->SaveGameData();
    data->ViewRewaredAds();
    data->SaveGameData();
    return out;
}

// Here the price is a number of videos: a counter of 1 and a price of 3 read "View 1/3 Ads". A
// fighter without a counter shows 0.
std::string VideoProgressText(int fighter) {
    const ConfigFighterRecord* r = Record(fighter);
    if (r == nullptr) return "";
    const int32_t* counter = VideoCounter(DataManager::I()->saveData, r->name);
    return "View " + std::to_string(counter != nullptr ? *counter : 0) + "/" + std::to_string(r->unlock_price) +
           " Ads\nto unlock";
}

// The button label in option is written only for the two prize types and left as it was otherwise,
// so the caller should set it beforehand. An empty return means that the fighter is no prize.
std::string PrizeOnlyMessage(int fighter, std::string* option) {
    const ConfigFighterRecord* r = Record(fighter);
    if (r == nullptr) return "";
    if (r->price_type == CurrencyType::CASINO) {
        if (option != nullptr) *option = "SPIN";
        return Fill("{0} only unlock in Lucky Spin!!", r->display_name);
    }
    if (r->price_type == CurrencyType::TOWER) {
        if (option != nullptr) *option = "TOWER";
        return Fill("{0} only unlock in Tower!!", r->display_name);
    }
    return "";
}

int BoosterStock(int booster) { return StockOf(booster); }

std::string BoosterUseText(int booster, bool used) {
    if (used) return "USED";
    return StockOf(booster) <= 0 ? "WATCH ADS\nFor Free Booster" : "USE";
}

std::string BoosterVideoQuestion(int booster) {
    static constexpr const char* kQuestions[] = {"Watch ads to boost 30% DMG for {0} matchs!!",
                                                 "Watch ads to boost 50% HP for {0} matchs!!",
                                                 "Watch ads to have FULL KI for {0} matchs!!"};
    // The clamp keeps the index inside the three questions, so a booster number of 7 asks about
    // ki.
    return Fill(kQuestions[std::clamp(booster, 0, 2)], std::to_string(GameConfig::BOOST_BONUS_TIME));
}

bool BoosterVideoEnded(int booster, AdsVideoEndError end, GameMode mode) {
    // The range check guards both the names table and StockOf, which would otherwise add the stock
    // to ki.
    if (end != AdsVideoEndError::None || booster < 0 || booster > 2) return false;
    GameDataManager::I()->WatchAds("BOOSTER");
    int32_t& stock = StockOf(booster);
    if (stock < INT32_MAX) stock += 1;
    GameDataManager::I()->TrackingUseBooster(kBoosterNames[booster], mode);
    DataManager::I()->ViewRewaredAds();
    DataManager::I()->SaveGameData();
    return true;
}

// Turns the chosen boosters into flags for the coming match and takes one from the stock of each.
void ApplyBoosters(const std::array<bool, 3>& used, GameMode mode) {
    GameManager* game = GameManager::I();
    bool* flags[] = {&game->BoostPower, &game->BoostHp, &game->BoostKi};
    // Cleared before the training check, so a booster from the previous match can't carry over,
    // and training neither uses nor spends one.
    for (bool* f : flags) *f = false;
    if (mode == GameMode::TRANING) return;
    for (int i = 0; i < 3; ++i) {
        int32_t& stock = StockOf(i);
        // Choosing a booster with an empty stock has no effect, which keeps the stock from going
        // below 0.
        if (!used[static_cast<size_t>(i)] || stock <= 0) continue;
        stock -= 1;
        *flags[i] = true;
    }
    DataManager::I()->SaveGameData();
}

std::vector<int> CollectionOrder() {
    static constexpr CurrencyType kOrder[] = {CurrencyType::DIRECT_ADS, CurrencyType::ZENIE,
                                              CurrencyType::DIAMOND,    CurrencyType::CASINO,
                                              CurrencyType::NOEL_GIFT,  CurrencyType::ADS,
                                              CurrencyType::TOWER,      CurrencyType::COMMING_SOON};
    auto rank = [](CurrencyType t) {
        const auto* at = std::find(std::begin(kOrder), std::end(kOrder), t);
        // A type missing from the list gets rank 8, one past the last entry, and sorts behind all
        // the others.
        return static_cast<int>(at - std::begin(kOrder));
    };
    std::vector<int> out;
    const auto& roster = Roster();
    for (size_t i = 0; i < roster.size(); ++i) {
        if (roster[i].price_type == CurrencyType::NOEL_GIFT && !Unlocked(roster[i])) continue;
        out.push_back(static_cast<int>(i));
    }
    // Price type decides first and price only within a type, so a diamond fighter for 90 (rank 2)
    // comes before a casino one with price 0 (rank 3). Equal prices keep the roster order because
    // the sort is stable.
    std::stable_sort(out.begin(), out.end(), [&](int a, int b) {
        const auto& ra = roster[static_cast<size_t>(a)];
        const auto& rb = roster[static_cast<size_t>(b)];
        const int ka = rank(ra.price_type), kb = rank(rb.price_type);
        return ka != kb ? ka < kb : ra.unlock_price < rb.unlock_price;
    });
    return out;
}

// The total is the whole roster, including locked gift fighters that CollectionOrder leaves out,
// so it can exceed the number of cells shown.
std::string CollectionTitle() {
    return "CHARACTER: " + std::to_string(DataManager::I()->GetNumUnlockedCharacter()) + "/" +
           std::to_string(Roster().size());
}

}  // namespace kestrix::RosterRules
