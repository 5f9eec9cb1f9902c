#pragma once

namespace kestrix {

/// Registers the classes of the shell's screens with the menu and dialog managers, once per world
/// before the first menu is made (menus by identifier, dialogs by template name).
void RegisterShellScreens();

}  // namespace kestrix
