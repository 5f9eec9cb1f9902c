#pragma once

namespace kestrix {

/// Registers the result screens' classes: "RewardMenu" and "PauseMenu".
void RegisterResultScreens();

}  // namespace kestrix
