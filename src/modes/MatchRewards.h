#pragma once

#include <string>

#include "modes/TournamentManager.h"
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

/// The tower result screen's claim after the stage's last enemy fell; empty when nothing is due.
TowerReward ClaimTower();

/// The pause menu's exit: a tournament match counts as lost (back to the bracket), any other
/// run is cleared back to the mode menu.
void LeaveFromPause();

/// What a headless run does in place of the result screen once the battle has finished: the
/// screen's claim (or, after a defeat, its main-menu button), and for a champion the bracket's claim.
/// Returns the message the screen would show ("" when none).
std::string SettleHeadless();

}  // namespace MatchRewards

}  // namespace kestrix
