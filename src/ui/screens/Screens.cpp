#include "ui/screens/Screens.h"

#include "ui/screens/GiftCodeDialog.h"
#include "ui/menus/DialogManager.h"
#include "ui/screens/AchievementDialog.h"
#include "ui/screens/SelectionScreens.h"
#include "ui/screens/CasinoMenu.h"
#include "ui/screens/ResultScreens.h"
#include "ui/screens/SettingMenu.h"
#include "ui/screens/TournamentScreens.h"
#include "ui/screens/TowerScreens.h"

namespace kestrix {

void RegisterShellScreens() {
    // One line per group of screens; a screen without a registered class is a plain menu of its layout.
    RegisterSelectionScreens();
    RegisterResultScreens();
    RegisterGiftCodeDialog();
    RegisterSettingScreens();
    RegisterTournamentScreens();
    RegisterTowerScreens();
    RegisterRewardScreens();
    RegisterDialogClass<AchievementDialog>("AchievementDialog");
}

}  // namespace kestrix
