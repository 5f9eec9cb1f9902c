/*
 * Makes the casino menu and the reward dialogs available by name; this must run before one of them
 * is opened by its identifier.
 */
#include "ui/menus/CanvasManager.h"
#include "ui/menus/DialogManager.h"
#include "ui/screens/CasinoMenu.h"
#include "ui/screens/RewardDialogs.h"

namespace kestrix {

void RegisterRewardScreens() {
    CanvasManager::RegisterMenuClass<CasinoMenu>("CasinoMenu");
    RegisterDialogClass<DailyRewardDialog>("DailyRewardDialog");
    RegisterDialogClass<DailyLoginDialog>("DailyLoginDialog");
    RegisterDialogClass<NoelGiftDialog>("NoelGiftDialog");
}

}  // namespace kestrix
