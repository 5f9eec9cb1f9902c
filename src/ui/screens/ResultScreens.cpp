/*
 * Ties the result menus' identifiers to their classes, so CanvasManager can find them by name.
 */
#include "ui/screens/ResultScreens.h"

#include "ui/menus/CanvasManager.h"
#include "ui/screens/PauseMenu.h"
#include "ui/screens/RewardMenu.h"

namespace kestrix {

void RegisterResultScreens() {
    CanvasManager::RegisterMenuClass<RewardMenu>("RewardMenu");
    CanvasManager::RegisterMenuClass<PauseMenu>(PauseMenu::kIdentifier);
}

}  // namespace kestrix
