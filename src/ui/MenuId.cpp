/*
 * Turns menu identifiers into their printed names and back through one table indexed by the enum's
 * value.
 */
#include "ui/MenuId.h"

#include <iterator>

namespace kestrix {

namespace {
constexpr const char* kNames[] = {"MainMenu",          "CasinoMenu",         "CollectionMenu",       "SelectModeMenu",
                                  "SelectFighterMenu", "TournamentMainMenu", "SettingMenu",          "PrepareFightMenu",
                                  "EmptyMenu",         "PauseMenu",          "TournamentRewardMenu", "RewardMenu",
                                  "TowerModeMainMenu", "TowerRewardMenu"};
// A menu added without a name stops the build here; a changed order would not, so the names must
// follow the enum.
static_assert(std::size(kNames) == static_cast<size_t>(MenuId::Count));
}  // namespace

const char* MenuIdName(MenuId id) {
    auto i = static_cast<size_t>(id);
    // Count equals the table's size, so it gives an empty string too.
    return id != MenuId::None && i < std::size(kNames) ? kNames[i] : "";
}

std::optional<MenuId> ParseMenuId(std::string_view name) {
    for (size_t i = 0; i < std::size(kNames); ++i) {
        if (name == kNames[i]) return static_cast<MenuId>(i);
    }
    return std::nullopt;
}

}  // namespace kestrix
