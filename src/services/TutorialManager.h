#pragma once

#include "engine/core/Singleton.h"

namespace kestrix {

class BaseCharacter;
struct BattleEvent;

/// The first-battle tutorial. Flags only for now: the guided steps come with the tutorial work.
/// It hears the fight through the battle's events (the game flow forwards them) and
/// commands it only through the battle's BattleTutorialControl.
class TutorialManager : public engine::SingletonMono<TutorialManager> {
public:
    /// True while the tutorial's guided part runs (false outside the tutorial).
    bool OnTutorial = false;
    bool mBlockSuccess = false;
    bool mIsCounterSuccess = false;

    /// The player blocked a hit during the tutorial.
    void SetBlockSuccess() { mBlockSuccess = true; }
    /// A counter landed during the tutorial.
    void SetCounterSuccess() { mIsCounterSuccess = true; }

    /// The lessons' successes, from the battle's events (the control-tutorial flag is the
    /// game-data record's, GameDataManager::ShowControlTutorial).
    void OnBattleEvent(const BattleEvent& e);

    /// Hands both fighters to the tutorial; the guided part is not built yet, so it holds nothing.
    void SetupTutorial(BaseCharacter* player, BaseCharacter* npc);
    void StartTutorialMove();
};

}  // namespace kestrix
