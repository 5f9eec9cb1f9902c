#include "ui/screens/Screens.h"

#include "ui/menus/DialogManager.h"
#include "ui/screens/AchievementDialog.h"
#include "ui/screens/SelectionScreens.h"
#include "ui/screens/ResultScreens.h"

namespace kestrix {

void RegisterShellScreens() {
    // One line per group of screens; a screen without a registered class is a plain menu of its layout.
    RegisterSelectionScreens();
    RegisterResultScreens();
    RegisterDialogClass<AchievementDialog>("AchievementDialog");
}

}  // namespace kestrix
