#include "services/TutorialManager.h"

namespace kestrix {

// The guided steps come with the tutorial; a tutorial match meanwhile plays as a normal fight.
void TutorialManager::SetupTutorial(BaseCharacter* /*player*/, BaseCharacter* /*npc*/) {}

void TutorialManager::StartTutorialMove() {}

}  // namespace kestrix
