/*
 * Settles a match once it is over: works out and pays the reward, counts the win and the daily
 * mission, and sends the game to the menu of its mode. The state lives in GameManager, where
 * matchRewardOpen guards claiming and leaving, matchMissionOpen guards the once-only counting, and
 * matchPayments counts payouts. Revival by diamonds or video is handled here too. SettleHeadless
 * runs the same steps without any screens.
 */
#include "modes/MatchRewards.h"

#include <atomic>

#include "engine/core/Log.h"
#include "battle/BattleContext.h"
#include "battle/BattleResult.h"
#include "battle/InGameManager.h"
#include "modes/GameDataManager.h"
#include "modes/GameManager.h"
#include "save/DataManager.h"

namespace kestrix::MatchRewards {

namespace {

// The daily mission a result screen counts for its mode; 0 for none.
int MissionOf(GameMode mode) {
    switch (mode) {
        case GameMode::ARCADE: return 2;
        case GameMode::VERSUS: return 1;
        case GameMode::SURVIVAL: return 3;
        default: return 0;
    }
}

// Payments per match across every claim path; a second one in a match is a fault whichever path made it.
std::atomic<int> gDoublePayments{0};

// Reports a repeated payment but does not stop it; preventing one is up to the callers' own
// checks.
void CountPayment() {
    GameManager* game = GameManager::I();
    if (++game->matchPayments > 1) {
        gDoublePayments.fetch_add(1);
        engine::Log::Error("MatchRewards: a second payment for one match (mode %d)", static_cast<int>(game->gameMode));
    }
}

}  // namespace

int DoublePayments() { return gDoublePayments.load(); }

// Pays nothing and may be called again for the same match, as ClaimReward does. A win is claimable
// even at amount 0; a loss only in SURVIVAL with a non-zero amount.
RewardOffer OpenRewardMenu() {
    GameManager* game = GameManager::I();
    RewardOffer offer;
    offer.amount = game->GetZenieReward();
    if (game->isWin) {
        offer.bonus = game->isPrefectWin ? 5 : 0;
        offer.claimable = true;
    } else {
        offer.bonus = game->totalBonus;
        offer.claimable = game->gameMode == GameMode::SURVIVAL && offer.amount != 0;
    }
    // A rebirth shows the screen again for the same match; what its first opening records counts once.
    if (game->matchMissionOpen) {
        game->matchMissionOpen = false;
        if (game->isWin) game->ratingPromptDue = CountWinForRating();
        if (const int mission = MissionOf(game->gameMode); mission != 0)
            DataManager::I()->UpdateDailyMission(mission, 1);
    }
    return offer;
}

// Any multiplier above 1 doubles, so 3 pays the same as 2: amount 100 with bonus 5 gives 210. An
// offer that cannot be claimed returns 0 and leaves both the flag and the screen as they were.
int ClaimReward(int multiplier) {
    GameManager* game = GameManager::I();
    if (!game->matchRewardOpen) return 0;
    const RewardOffer offer = OpenRewardMenu();
    if (!offer.claimable) return 0;
    // Closed before paying, so a repeated claim stops at the check above.
    game->matchRewardOpen = false;
    const int paid = (offer.amount + offer.bonus) * (multiplier > 1 ? 2 : 1);
    if (paid > 0) {
        CountPayment();
        DataManager::I()->AddVire(paid);
    }
    game->ClearToMenu();
    return paid;
}

// Only the first call reports the match to the bracket; once the flag is closed, a call does not
// even change the menu.
void LeaveTournamentMatch() {
    GameManager* game = GameManager::I();
    if (!game->matchRewardOpen) return;
    game->matchRewardOpen = false;
    TournamentManager::I()->PlayerEndGame(game->isWin);
    game->ClearToTournament();
}

TournamentClaim ClaimTournament() {
    TournamentClaim claim = TournamentManager::I()->ClaimReward();
    if (claim.kind != TournamentClaim::Kind::None) CountPayment();
    return claim;
}

// Surrenders only for a player already knocked out; a bracket still being played is kept.
void QuitTournament() {
    TournamentManager* tournament = TournamentManager::I();
    if (tournament->IsOnTournament() && !tournament->IsPlayerAlive()) tournament->Surrender();
}

// The tower's own CanClaimReward is the gate here, not matchRewardOpen. The menu is left to the
// caller.
TowerReward ClaimTower() {
    GameManager* game = GameManager::I();
    TowerManager* tower = TowerManager::I();
    if (!tower->CanClaimReward()) return {};
    game->matchRewardOpen = false;
    CountPayment();
    return tower->ClaimReward();
}

// Leaving a tournament match early counts as a loss, whatever isWin says. In other modes the open
// reward is forfeited.
void LeaveFromPause() {
    GameManager* game = GameManager::I();
    if (game->gameMode == GameMode::TOURNAMENT) {
        if (game->matchRewardOpen) {
            game->matchRewardOpen = false;
            TournamentManager::I()->PlayerEndGame(false);
        }
        game->ClearToTournament();
        return;
    }
    game->matchRewardOpen = false;
    game->ClearToMenu();
}

// Due at counter values 0, 3, 6 and 9, that is on the first, fourth, seventh and tenth win. The
// counter stops at 12, after which nothing is saved and the answer stays false.
bool CountWinForRating() {
    DataManager* data = DataManager::I();
    int32_t& counter = data->saveData.ratingCounter;
    if (counter > 11) return false;
    const bool due = counter % 3 == 0;
    counter += 1;
    data->SaveGameData();
    return due;
}

// With no battle present, no revival counts as used. A tournament match allows one, other modes up
// to sMaxReborn.
bool CanReborn() {
    const InGameManager* battle = InGameManager::Peek();
    const int used = battle != nullptr ? battle->RebornCounter : 0;
    return GameManager::I()->gameMode == GameMode::TOURNAMENT ? used == 0 : used < InGameManager::sMaxReborn;
}

bool CanOfferVideo() {
    return DataManager::I()->saveData.rewardVideoView < GameConfig::MAX_VIEW_ADS_REWARD &&
           AdsManager::I()->IsVideoAvaiable();
}

// The diamonds are taken before the revival, so a refused payment leaves the battle untouched.
RebornOutcome RebornWithDiamonds() {
    DataManager* data = DataManager::I();
    if (data->diamond() < 5 || !data->SpendDiamond(5)) return RebornOutcome::NotEnoughDiamonds;
    if (InGameManager* battle = InGameManager::Peek()) battle->Reborn(0.5f);
    return RebornOutcome::Revived;
}

// Any end other than None leaves the result screen and counts neither the view nor the mission.
RebornOutcome RebornVideoEnded(AdsVideoEndError end) {
    if (end != AdsVideoEndError::None) {
        LeaveResult();
        return RebornOutcome::Left;
    }
    DataManager* data = DataManager::I();
    GameDataManager::I()->WatchAds("REBORN");
    data->ViewRewaredAds();
    data->UpdateDailyMission(4, 1);
    if (InGameManager* battle = InGameManager::Peek()) battle->Reborn(0.2f);
    return RebornOutcome::Revived;
}

void LeaveResult() {
    GameManager* game = GameManager::I();
    switch (game->gameMode) {
        // The flag is not closed here: LeaveTournamentMatch tests it and would return without
        // reporting the match.
        case GameMode::TOURNAMENT: LeaveTournamentMatch(); break;
        case GameMode::TOWER:
            game->matchRewardOpen = false;
            game->ClearToTowerMenu();
            break;
        default:
            game->matchRewardOpen = false;
            game->ClearToMenu();
            break;
    }
}

void OpenBracketMenu() {
    GameManager* game = GameManager::I();
    if (!game->NeedShowRating) return;
    // Cleared first, so opening the menu again does not count the same win twice.
    game->NeedShowRating = false;
    game->ratingPromptDue = CountWinForRating();
}

// Uses the same flag as OpenRewardMenu, so a match is counted by whichever runs first. No daily
// mission is added, as MissionOf has none for the tower.
void OpenTowerResult() {
    GameManager* game = GameManager::I();
    if (!game->matchMissionOpen) return;
    game->matchMissionOpen = false;
    if (game->isWin) game->ratingPromptDue = CountWinForRating();
}

// Returns the claim's message, or an empty text when the battle is unfinished or nothing was paid.
std::string SettleHeadless() {
    const BattleResult& result = BattleContext::Current().result;
    if (!result.finished) return "";
    GameManager* game = GameManager::I();
    switch (game->gameMode) {
        case GameMode::TOURNAMENT:
            if (!result.playerWon) {
                LeaveTournamentMatch();
                return "";
            }
            // A won round went back to the bracket menu; a champion's bracket offers its claim there.
            OpenBracketMenu();
            return TournamentManager::I()->CanClaimReward() ? ClaimTournament().message : "";
        case GameMode::TOWER: {
            if (!result.playerWon) {
                LeaveResult();
                return "";
            }
            OpenTowerResult();
            // Read before the claim, so the message does not depend on what claiming does to the
            // current stage.
            const int stage = TowerManager::I()->CurrentStage();
            const TowerReward reward = ClaimTower();
            game->ClearToTowerMenu();
            return TowerManager::ClaimMessage(reward, stage + 1);
        }
        default: {
            const RewardOffer offer = OpenRewardMenu();
            // ClaimReward would return 0 without leaving the match, so the way back to the menu is
            // taken here.
            if (!offer.claimable) {
                game->ClearToMenu();
                return "";
            }
            const int paid = ClaimReward(1);
            return paid > 0 ? "+" + std::to_string(paid) + " zeni" : "";
        }
    }
}

}  // namespace kestrix::MatchRewards
