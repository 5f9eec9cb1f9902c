#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Singleton.h"

namespace kestrix {

class BaseCharacter;
class MapInfo;
struct ConfigFighterRecord;

/// Builds one battle from the game flow's choices (map, both fighters), plays the
/// opening, starts the fight and then stands by for rebirths, replacement
/// opponents (survival, tower), the end of the fight, pause and resume. It does
/// not decide who wins: the fighters report their death.
class InGameManager : public engine::SingletonMono<InGameManager> {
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
    int opponentsSpawned = 0;   ///< replacement opponents brought in

    void Awake() override;
    void Start() override;
    void OnApplicationFocus(bool hasFocus) override;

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
    BaseCharacter* CreateFighter(bool isPlayer);
    bool built_ = false;
};

}  // namespace kestrix
