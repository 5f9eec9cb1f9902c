#pragma once

#include <string>

#include "modes/TournamentManager.h"
#include "services/AdsManager.h"
#include "modes/TowerManager.h"

namespace kestrix {

/// What the result screen of the match just played shows and pays.
struct RewardOffer {
    int amount = 0;          ///< zeni of the match (GameManager::GetZenieReward)
    int bonus = 0;           ///< 5 for a perfect win; after a defeat GameManager::totalBonus
    bool claimable = false;  ///< a claim button is offered (a win, or a survival run that earned something)
};

/// The payments of the result screens, in one place: the menus call these, and so does a headless
/// `--battle` run standing in for the menus, so a reward is paid once whoever asks and however often.
/// A match's payment opens at its start (GameManager::ApplyMatchStart) and closes when it is paid or left.
namespace MatchRewards {

/// The arcade/versus/survival/training result screen opening: its record effects (the mode's daily
/// mission, counted once per match) and the offer it shows.
RewardOffer OpenRewardMenu();
/// The claim of that screen: (amount + bonus) x multiplier zeni (the video doubles it), the run
/// cleared back to the mode menu. Returns the zeni paid; 0 when this match was paid already.
int ClaimReward(int multiplier = 1);

/// The tournament result screen's main-menu button after a lost match: the loss goes into the
/// bracket, back to the bracket menu. Once per match.
void LeaveTournamentMatch();
/// The bracket menu's "CLAIM REWARD" (the champion's prize; the bracket ends with it).
TournamentClaim ClaimTournament();
/// The bracket menu's "QUIT" for a bracket the player is out of.
void QuitTournament();

/// The bracket menu opening: after a won round it weighs the rating prompt (GameManager::ratingPromptDue).
void OpenBracketMenu();
/// The tower result screen opening: after a win the rating prompt is weighed, once per match.
void OpenTowerResult();
/// The tower result screen's claim after the stage's last enemy fell; empty when nothing is due.
TowerReward ClaimTower();

/// The pause menu's exit: a tournament match counts as lost (back to the bracket), any other
/// run is cleared back to the mode menu.
void LeaveFromPause();

/// The rate-the-game rule after a won match, once per match: while the record's counter is 11 or
/// less it counts the win (saved); true when the prompt is due (the counter was a multiple of 3).
bool CountWinForRating();

/// How a rebirth offer ended.
enum class RebornOutcome {
    Revived,            ///< the fight goes on
    NotEnoughDiamonds,  ///< "Don't have enought diamond!!"
    Left,               ///< the video was not watched: the screen acts as its main-menu button
};
/// A rebirth is still offered after this defeat: fewer than the battle's most (none used in a tournament).
[[nodiscard]] bool CanReborn();
/// A rewarded video can be offered: fewer than the day's most watched and one is available.
[[nodiscard]] bool CanOfferVideo();
/// Five diamonds for half the HP back.
RebornOutcome RebornWithDiamonds();
/// The rebirth video ended: watched to the end it counts and brings back a fifth of the HP; otherwise
/// the result screen is left (LeaveResult).
RebornOutcome RebornVideoEnded(AdsVideoEndError end);
/// The result screen's main-menu button: the run back to its menu (a tournament match recorded as lost).
void LeaveResult();

/// How many times, in this process, a match was paid a second time by any claim path (each one is
/// also logged as an error). The monkey reports it; it stays 0.
[[nodiscard]] int DoublePayments();

/// What a headless run does in place of the result screen once the battle has finished: the
/// screen's claim (or, after a defeat, its main-menu button), and for a champion the bracket's claim.
/// Returns the message the screen would show ("" when none).
std::string SettleHeadless();

}  // namespace MatchRewards

}  // namespace kestrix
