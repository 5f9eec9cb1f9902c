#include "services/TutorialManager.h"

#include "battle/BattleContext.h"
#include "battle/InGameManager.h"
#include "fighters/BaseCharacter.h"
#include "fighters/FighterEnums.h"

namespace kestrix {

void TutorialManager::OnBattleEvent(const BattleEvent& e) {
    const BattleContext* ctx = BattleContext::Find();
    bool guided = ctx != nullptr && ctx->tutorialMode;
    switch (e.kind) {
        case BattleEventKind::Opening:
            if (e.detail == static_cast<int32_t>(OpeningStep::Tutorial)) {
                if (InGameManager* battle = InGameManager::Peek()) {
                    SetupTutorial(battle->playerP1.Get(), battle->npcP2.Get());
                    StartTutorialMove();
                }
            }
            break;
        case BattleEventKind::Block:
            if (guided && e.side == BattleSide::Player) SetBlockSuccess();
            break;
        case BattleEventKind::Counter:
            if (guided && e.side == BattleSide::Player) SetCounterSuccess();
            break;
        case BattleEventKind::Hit:
            // A hard hit that lands on the opponent also counts as the counter lesson.
            if (guided && e.side == BattleSide::Npc && !e.blocked && e.detail == static_cast<int32_t>(HitType::Hard)) {
                SetCounterSuccess();
            }
            break;
        default: break;
    }
}

// The guided steps come with the tutorial; a tutorial match meanwhile plays as a normal fight.
void TutorialManager::SetupTutorial(BaseCharacter* /*player*/, BaseCharacter* /*npc*/) {}

void TutorialManager::StartTutorialMove() {}

}  // namespace kestrix
