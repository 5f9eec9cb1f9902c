#include "ui/screens/Screens.h"

#include "ui/screens/ResultScreens.h"

namespace kestrix {

void RegisterShellScreens() {
    // One line per group of screens; a screen without a registered class is a plain menu of its layout.
    RegisterResultScreens();
}

}  // namespace kestrix
