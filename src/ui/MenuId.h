#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrix {

/// The menus by identifier; the printed names are the templates' names under "Prefabs/UI/".
/// The order is the order the game prepares them in.
enum class MenuId : int32_t {
    None = -1,
    MainMenu = 0,
    CasinoMenu,
    CollectionMenu,
    SelectModeMenu,
    SelectFighterMenu,
    TournamentMainMenu,
    SettingMenu,
    PrepareFightMenu,
    EmptyMenu,
    PauseMenu,
    TournamentRewardMenu,
    RewardMenu,
    TowerModeMainMenu,
    TowerRewardMenu,
    Count
};

/// "MainMenu", ...; "" for None.
[[nodiscard]] const char* MenuIdName(MenuId id);
[[nodiscard]] std::optional<MenuId> ParseMenuId(std::string_view name);

}  // namespace kestrix
