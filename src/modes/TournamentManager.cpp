/*
 * Runs a saved knockout bracket from the draw to the champion's prize. The record keeps the first
 * round's names, a flat list of results and the round number; later line-ups are replayed from
 * these, so the three must agree. JoinTournament fills the bracket, PlayerEndGame adds results,
 * and ClaimReward pays a champion and ends it. SetData repairs a loaded record first. The player
 * holds the last slot, so the player's match closes each round and a 0 there is a win.
 */
#include "modes/TournamentManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/runtime/Services.h"
#include "data/ConfigDataManager.h"
#include "modes/GameManager.h"
#include "save/DataManager.h"
#include "save/SaveRecord.h"
#include "services/TrackingManager.h"

namespace kestrix {

// Roster content: the heavy hitters of the table (its AI levels 3 and 4 at the top).
const std::vector<std::string> TournamentManager::sTopFighter = {"Rendo Vyrn9", "Boss2",        "Kurdane",
                                                                 "Boss4",       "Boss8",        "GOD BLACK RENDO",
                                                                 "Black Rendo", "Future Krelm", "Krelm3",
                                                                 "Dessel Vyrn", "Quenn",        "Auric",
                                                                 "Zephra",      "Blue Rendo",   "Nyxa",
                                                                 "Vask",        "Dro"};

namespace {

constexpr const char* kDifficultNames[] = {"EASY", "MEDIUM", "HARD", "HELL"};

// Guards the casts that index sReward, sIALevel and kDifficultNames, since a loaded number may
// name no difficulty.
bool ValidDifficult(GameDifficult d) {
    const auto i = static_cast<int32_t>(d);
    return i >= 0 && i <= static_cast<int32_t>(GameDifficult::HELL);
}

/// Matches decided before round `round` starts (8, 4, 2, 1 a round).
size_t ResultsBefore(int round) {
    // Rounds 0 to 4 give 0, 8, 12, 14 and 15, which is the length ResultList must have on reaching
    // that round.
    size_t n = 0;
    for (int r = 0; r < round; ++r) n += static_cast<size_t>(8 >> r);
    return n;
}

bool IsTop(const std::string& name) {
    const auto& top = TournamentManager::sTopFighter;
    return std::find(top.begin(), top.end(), name) != top.end();
}

// A fighter's ID is its row in the table. -1 means an unknown name or a table that is not loaded.
int RosterIndex(const std::string& name) {
    const ConfigFighter* fighters = ConfigDataManager::configFighter();
    if (fighters == nullptr) return -1;
    for (size_t i = 0; i < fighters->records.size(); ++i) {
        if (fighters->records[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

void KxCheckRecord(TournamentManager::SaveGameData& r, engine::RecordCheck& check) {
    const auto d = static_cast<int32_t>(r.CurrentDifficult);
    const bool known = ValidDifficult(r.CurrentDifficult);
    check.Require(known, "CurrentDifficult", "no difficulty " + std::to_string(d) + " (0 to 3)");
    if (!known) r.CurrentDifficult = GameDifficult::EASY;
}

std::string TournamentManager::GetData() { return SavedRecordText(mSaveData); }

void TournamentManager::SetData(const std::string& data) {
    ReadSavedRecord(data, mSaveData, kSaveName);
    if (mSaveData.IsFirstWinMode.size() != 4) mSaveData.IsFirstWinMode.resize(4, false);
    CheckBracket();
}

void TournamentManager::RegisterSaveData() { SaveGameManager::I()->RegisterMandatoryData(kSaveName, this); }

void TournamentManager::Save() { SaveGameManager::I()->Save(true, true); }

// Bad names drop the whole bracket, since no line-up can be replayed without them; bad progress
// costs only the results, and the same fighters start again.
void TournamentManager::CheckBracket() {
    auto& s = mSaveData;
    if (!ValidDifficult(s.CurrentDifficult)) s.CurrentDifficult = GameDifficult::EASY;
    if (s.FighterListIndex.empty()) return;
    if (!IsOnTournament()) {
        engine::Log::Warning("save record \"tournament\": FighterListIndex holds %zu names, not %d; no tournament",
                             s.FighterListIndex.size(), sNumFighter);
        s.FighterListIndex.clear();
        return;
    }
    // Rules look fighters up by name; one off the roster or twice in the bracket has no sound reading.
    if (ConfigDataManager::configFighter() != nullptr) {
        // This runs only with a table loaded: without one RosterIndex gives -1 for every name, and
        // a good bracket would be thrown away.
        for (size_t i = 0; i < s.FighterListIndex.size(); ++i) {
            const std::string& name = s.FighterListIndex[i];
            const bool twice = std::find(s.FighterListIndex.begin(), s.FighterListIndex.begin() + static_cast<long>(i),
                                         name) != s.FighterListIndex.begin() + static_cast<long>(i);
            if (RosterIndex(name) < 0 || twice) {
                engine::Log::Warning("save record \"tournament\": FighterListIndex[%zu] \"%s\" is %s; no tournament", i,
                                     name.c_str(), twice ? "repeated" : "not in the roster");
                s.FighterListIndex.clear();
                return;
            }
        }
    }
    const bool roundKnown = s.Round >= 0 && s.Round <= kNumRound;
    const bool binary =
        std::all_of(s.ResultList.begin(), s.ResultList.end(), [](int32_t v) { return v == 0 || v == 1; });
    // roundKnown is tested first to keep a wild round number out of ResultsBefore, where it could
    // shift by more bits than an int has.
    const bool lengthFits = roundKnown && s.ResultList.size() == ResultsBefore(s.Round);
    // Before the end the player must still be in: every one of the player's results is a win (0).
    bool playerIn = true;
    if (roundKnown && lengthFits && binary && s.Round < kNumRound) {
        // The player's match closes each round, so the indexes read are 7, 11 and 13. Round 4 is
        // exempt because a finished bracket may hold a loss.
        for (int r = 0; r < s.Round; ++r) playerIn = playerIn && s.ResultList[ResultsBefore(r + 1) - 1] == 0;
    }
    if (roundKnown && lengthFits && binary && playerIn) return;
    engine::Log::Warning(
        "save record \"tournament\": Round %d with %zu results does not hold together; the bracket restarts at round 0",
        s.Round, s.ResultList.size());
    s.Round = 0;
    s.ResultList.clear();
}

// The checks come before mSaveData is touched, so a failed join leaves a running bracket intact. A
// successful one replaces it.
bool TournamentManager::JoinTournament(const std::string& characterName) {
    const ConfigFighter* fighters = ConfigDataManager::configFighter();
    if (fighters == nullptr || RosterIndex(characterName) < 0) {
        engine::Log::Error("TournamentManager: \"%s\" is not a roster fighter; no tournament", characterName.c_str());
        return false;
    }
    std::vector<std::string> candidates;
    for (const auto& f : fighters->records) {
        if (f.price_type != CurrencyType::COMMING_SOON) candidates.push_back(f.name);
    }
    auto self = std::find(candidates.begin(), candidates.end(), characterName);
    if (self != candidates.end()) candidates.erase(self);
    if (static_cast<int>(candidates.size()) < sNumFighter - 1) {
        engine::Log::Error("TournamentManager: the roster has %zu opponents for a bracket of %d; no tournament",
                           candidates.size(), sNumFighter);
        return false;
    }
    std::vector<std::string> slots;
    for (int i = 0; i < sNumFighter - 1; ++i) {
        int pick = engine::Services::Random().Range(0, static_cast<int>(candidates.size()));
        slots.push_back(candidates[static_cast<size_t>(pick)]);
        // A drawn name leaves the candidates so that it cannot fill a second slot; CheckBracket
        // would reject such a bracket on load.
        candidates.erase(candidates.begin() + pick);
    }
    // The player must go in last: GetPlayerFighterName reads slot 15, and PlayerEndGame leaves the
    // last pair out of its simulation.
    slots.push_back(characterName);
    mSaveData.FighterListIndex = std::move(slots);
    mSaveData.Round = 0;
    mSaveData.ResultList.clear();
    GameManager* game = GameManager::I();
    mSaveData.CurrentDifficult = game != nullptr ? game->gameDifficult : GameDifficult::EASY;
    if (!ValidDifficult(mSaveData.CurrentDifficult)) mSaveData.CurrentDifficult = GameDifficult::EASY;
    Save();
    return true;
}

// Replays the bracket from the first names, halving the list each round. Round 0 uses results 0 to
// 7, round 1 results 8 to 11; for the pair at k, a 1 keeps list[k] and a 0 keeps list[k + 1].
// Winners keep their order, so a player who is still in stays last.
std::optional<std::vector<std::string>> TournamentManager::GetFighterListAtRound(int round) const {
    if (!IsOnTournament() || round < 0 || round > kNumRound || round > mSaveData.Round) return std::nullopt;
    std::vector<std::string> list = mSaveData.FighterListIndex;
    size_t next = 0;
    for (int r = 0; r < round; ++r) {
        std::vector<std::string> winners;
        for (size_t k = 0; k + 1 < list.size(); k += 2) {
            // A record checked on load always holds these results; anything else is not a bracket.
            if (next >= mSaveData.ResultList.size()) return std::nullopt;
            winners.push_back(mSaveData.ResultList[next++] == 1 ? list[k] : list[k + 1]);
        }
        list = std::move(winners);
    }
    return list;
}

std::string TournamentManager::GetPlayerFighterName() const {
    return IsOnTournament() ? mSaveData.FighterListIndex[sNumFighter - 1] : std::string();
}

int TournamentManager::GetPlayerFighterIndex() const {
    return IsOnTournament() ? RosterIndex(GetPlayerFighterName()) : -1;
}

bool TournamentManager::IsPlayerAlive() const {
    auto list = GetFighterListAtRound(mSaveData.Round);
    if (!list) return false;
    return std::find(list->begin(), list->end(), GetPlayerFighterName()) != list->end();
}

int TournamentManager::GetEnemyIndex() const {
    auto list = GetFighterListAtRound(mSaveData.Round);
    if (!list || list->size() < 2) return -1;
    // The player is last in the line-up, so the opponent is the name before. After round 3 a
    // single name is left and the check above gives -1.
    return RosterIndex((*list)[list->size() - 2]);
}

GameDifficult TournamentManager::GetAILevel() const {
    GameManager* game = GameManager::I();
    GameDifficult d = game != nullptr ? game->gameDifficult : mSaveData.CurrentDifficult;
    if (!ValidDifficult(d)) d = mSaveData.CurrentDifficult;
    // A finished bracket has round 4, one past the table's columns, so it reads column 3. MEDIUM
    // at round 2 gives HARD.
    const int round = std::clamp(mSaveData.Round, 0, kNumRound - 1);
    return sIALevel[static_cast<size_t>(d)][static_cast<size_t>(round)];
}

int TournamentManager::GetDiamondReward(GameDifficult difficult) const {
    if (!ValidDifficult(difficult)) return 0;
    const auto d = static_cast<size_t>(difficult);
    const bool wonBefore = d < mSaveData.IsFirstWinMode.size() && mSaveData.IsFirstWinMode[d];
    return sReward[d][wonBefore ? 1 : 0];
}

void TournamentManager::PlayerEndGame(bool isWin) {
    auto& s = mSaveData;
    // IsPlayerAlive also proves that this round's line-up can be built, so the list below is used
    // without a check. A second report after a loss stops here because the round is already 4.
    if (!IsOnTournament() || s.Round >= kNumRound || !IsPlayerAlive()) {
        engine::Log::Warning("TournamentManager: a match result with no match to record (round %d)", s.Round);
        return;
    }
    if (isWin) {
        auto list = GetFighterListAtRound(s.Round);
        for (size_t k = 0; k + 2 < list->size(); k += 2) {  // the last pair is the player's
            const bool firstTop = IsTop((*list)[k]);
            const bool secondTop = IsTop((*list)[k + 1]);
            int32_t result = 0;
            // A single top fighter in the pair decides it; two or none leave it to a random draw.
            if (firstTop != secondTop) {
                result = firstTop ? 1 : 0;
            } else {
                result = engine::Services::Random().Range(0, 2);
            }
            s.ResultList.push_back(result);
        }
        s.Round += 1;
        // The player's 0 goes in after the simulated matches to keep pair order: at round 0, seven
        // results and this one make the eight that ResultsBefore(1) expects.
        s.ResultList.push_back(0);
    } else {
        if (TrackingManager* t = TrackingManager::I())
            t->TrackEvent("TOURNAMENT_LOSE", "Round", std::to_string(s.Round));
        // Fills the list up to 15 with 1. A loss at round 1 keeps the 8 earlier results and adds
        // 7; the player, second in the last pair, goes out through the 1 in that place.
        s.ResultList.resize(ResultsBefore(kNumRound), 1);
        s.Round = kNumRound;
    }
    // A loss is saved too: a restart must not hand the match back.
    Save();
}

void TournamentManager::Surrender() {
    if (!IsOnTournament()) return;
    if (TrackingManager* t = TrackingManager::I())
        t->TrackEvent("TOURNAMENT_LOSE", "Round", std::to_string(mSaveData.Round));
    // An empty name list is enough to mean no bracket. Round and ResultList may keep old values,
    // since JoinTournament resets them.
    mSaveData.FighterListIndex.clear();
    Save();
}

TournamentClaim TournamentManager::ClaimReward() {
    TournamentClaim claim;
    if (!CanClaimReward()) return claim;
    const GameDifficult d = mSaveData.CurrentDifficult;
    DataManager* data = DataManager::I();
    if (data == nullptr) return claim;
    // The prize fighter replaces the diamonds and leaves the first-win flag as it was, so a first
    // HELL title paid in diamonds still gives 100, and later ones 10.
    if (d == GameDifficult::HELL && !data->IsUnlockCharacter(sFighterRewardName)) {
        data->UnlockNewCharacter(CurrencyType::ADS, 0, sFighterRewardName);
        claim.kind = TournamentClaim::Kind::Fighter;
        claim.message = "You have win Great Fighter Vyrn4!!";
    } else {
        // Must be read before the flag is set below, or a first title would pay the smaller
        // amount.
        claim.amount = GetDiamondReward(d);
        if (d == GameDifficult::HARD || d == GameDifficult::HELL) {
            claim.kind = TournamentClaim::Kind::Diamond;
            claim.message = "You have win " + std::to_string(claim.amount) + " Diamond!!";
            data->AddDiamond(claim.amount);
        } else {
            claim.kind = TournamentClaim::Kind::Coin;
            claim.message = "You have win " + std::to_string(claim.amount) + " Coin!!";
            data->AddVire(claim.amount);
        }
        // The full reward is for the first champion paid in coin or diamonds at this difficulty.
        if (mSaveData.IsFirstWinMode.size() < 4) mSaveData.IsFirstWinMode.resize(4, false);
        mSaveData.IsFirstWinMode[static_cast<size_t>(d)] = true;
    }
    data->SaveGameData();
    if (TrackingManager* t = TrackingManager::I())
        t->TrackEvent("TOURNAMENT_WIN", "Difficult", kDifficultNames[static_cast<size_t>(d)]);
    Surrender();
    return claim;
}

}  // namespace kestrix
