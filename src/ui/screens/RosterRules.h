#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "modes/GameConfig.h"
#include "services/AdsManager.h"

namespace kestrix {

struct ConfigFighterRecord;
struct GameSaveData;

/// The rules behind the fighter screens (selection grid, unlock dialog, boosters, collection), kept
/// apart from their views so each rule is one tested function the screens call.
namespace RosterRules {

/// The counter of watched videos of a fighter unlocked by its own videos; null when it has none.
[[nodiscard]] int32_t* VideoCounter(GameSaveData& save, const std::string& name);
/// 1..4 for the fighters whose video unlocks are reported ("CHAR_UNLOCKBYADS_N"), else 0.
[[nodiscard]] int VideoEventNumber(const std::string& name);

// --- selection grid ---

/// The fighter IDs the grid is built from, in table order: all but the coming-soon ones and the
/// seasonal gift fighters not yet unlocked; the random element (ID = fighter count) last.
[[nodiscard]] std::vector<int> GridFighters();
/// A locked fighter bought with zeni or diamonds at a positive price may be tried, when trials are offered.
[[nodiscard]] bool CanTrial(int fighter, bool trialsOffered);
/// Selectable: a trial-able fighter while the player's is chosen, the random element, or an unlocked fighter.
[[nodiscard]] bool CanChoose(int fighter, bool trialsOffered, bool choosingPlayer);
/// The grid's display order after a refresh: unlocked fighters, the random element, then (with trials)
/// the trial-able locked ones, then the rest; in tower mode the locked tower-prize fighters are left out.
[[nodiscard]] std::vector<int> GridOrder(const std::vector<int>& elements, bool trialsOffered, GameMode mode);
/// Where the selection starts: the last fighter played, or fighter 0 when it is locked and not trial-able.
[[nodiscard]] int FirstSelection(bool trialsOffered);
/// The opponent preselected once the player took `player`: fighter 2 after fighter 1, else fighter 1.
[[nodiscard]] int OpponentPreselect(int player);

// --- unlocking ---

/// What pressing buy (or unlock) did.
struct UnlockResult {
    bool unlocked = false;
    bool askVideo = false;  ///< a fighter of its own videos: the video question comes next
    std::string message;    ///< the message to show ("" for none)
};
/// Where an unlock is pressed: the two screens differ in their messages and events.
enum class UnlockFrom { BuyDialog, Collection };

/// The unlock dialog's Buy / the collection's unlock button for `fighter`, by its price kind: zeni and
/// diamonds pay when the balance allows (nothing happens otherwise), a fighter of its own videos asks
/// for one, lucky-spin and tower prizes send the player there, the rest cannot be bought.
UnlockResult Buy(int fighter, UnlockFrom from);
/// A rewarded video for `fighter` ended: only a completed one counts, and the fighter unlocks when its
/// counter reaches the price. Saves.
UnlockResult VideoEnded(int fighter, AdsVideoEndError end, UnlockFrom from);
/// "View {0}/{1} Ads\nto unlock" for a fighter of its own videos.
[[nodiscard]] std::string VideoProgressText(int fighter);
/// The message of a prize fighter that is not sold ("" for the others) and the option that leads to it.
[[nodiscard]] std::string PrizeOnlyMessage(int fighter, std::string* option = nullptr);

// --- boosters ---

enum Booster : int { Power = 0, Hp = 1, Ki = 2 };
[[nodiscard]] int BoosterStock(int booster);
/// "USED", "WATCH ADS\nFor Free Booster" or "USE".
[[nodiscard]] std::string BoosterUseText(int booster, bool used);
/// The question offering a video for an empty booster.
[[nodiscard]] std::string BoosterVideoQuestion(int booster);
/// A video for an empty booster ended: a completed one adds one to the stock (and counts the video).
/// True when the booster was paid (the screen then marks it chosen). Saves.
bool BoosterVideoEnded(int booster, AdsVideoEndError end, GameMode mode);
/// Next: the flags for the coming match, one taken from each chosen booster's stock; nothing in training.
void ApplyBoosters(const std::array<bool, 3>& used, GameMode mode);

// --- collection ---

/// The collection's fighters (the locked seasonal gift ones left out), by price kind in the collection's
/// order, then by price; ties keep table order.
[[nodiscard]] std::vector<int> CollectionOrder();
/// "CHARACTER: {unlocked}/{records}".
[[nodiscard]] std::string CollectionTitle();

}  // namespace RosterRules

}  // namespace kestrix
