#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Singleton.h"
#include "battle/BattleContext.h"

namespace kestrix {

class BaseCharacter;
class MapInfo;
struct ConfigFighterRecord;

/// Builds one battle from the battle rules (map, both fighters), plays the
/// opening, starts the fight and then stands by for rebirths, replacement
/// opponents (survival, tower), the end of the fight, pause and resume. It does
/// not decide who wins: the fighters report their knock-out. It runs the
/// end-of-fight and next-opponent sequences and reports everything as battle
/// events; the mode's side of it goes through the context's BattleHost.
class InGameManager : public engine::SingletonMono<InGameManager>, public BattleTutorialControl {
public:
    /// Most rebirths in one battle (the reward menus check it).
    static constexpr int32_t sMaxReborn = 3;

    engine::Ref<MapInfo> currentMap;
    engine::Ref<BaseCharacter> npcP2;
    engine::Ref<BaseCharacter> playerP1;
    bool isMute = false;
    int32_t RebornCounter = 0;

    // What happened, for the battle run's outcome and tests.
    bool battleEnded = false;   ///< BattleEnd ran
    bool battleWon = false;     ///< its argument
    int battleEndFrame = -1;    ///< Time::frameCount() at BattleEnd
    bool fightStarted = false;  ///< the opening reached StartFight on both fighters
    int fightStartFrame = -1;
    int opponentsSpawned = 0;  ///< replacement opponents brought in

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool hasFocus) override;

    /// A fighter's HP reached 0 for the first time. Decides between the next
    /// opponent and the end of the fight (the winner's pose, the end sequence when
    /// a battle runs); after the final knock-out it does nothing and returns false.
    static bool KnockOut(BaseCharacter* fighter);
    /// The knocked-out fighter lies on the ground.
    static void DeadLanded(BaseCharacter* fighter);

    // BattleTutorialControl
    void SetTutorialMode(bool on) override;
    void ForceState(BattleSide side, StateID id) override;

    /// Builds map and fighters; false (logged) when something essential is missing.
    bool InitBattle();
    engine::Routine StartFight();
    /// One fighter of each side from the table and its power-level records.
    BaseCharacter* CreatePlayer();
    BaseCharacter* CreateNPC();
    void Reborn(float hp);
    void CreateNewNpcEnemy();
    void CreateNewTowerEnemy();
    engine::Routine SpawmNewNpc();
    void BattleEnd(bool isWin);
    void OnDoneTutorial();
    void OnPause();
    void OnResume();
    /// Leave the battle for the menu scene.
    void ChangeScene();

private:
    engine::Routine CRStartFightAfterTutorial();
    engine::Routine EndFightRoutine(bool isPlayerWin);
    engine::Routine NewEnemyRoutine();
    void FinishBattle();
    BaseCharacter* CreateFighter(bool isPlayer);
    /// Logs `reason` and hands it to the battle context (the first one is kept); returns false.
    bool Fail(const std::string& reason);
    bool built_ = false;
};

}  // namespace kestrix
