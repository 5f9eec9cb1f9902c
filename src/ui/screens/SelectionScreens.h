#pragma once

#include <any>
#include <functional>
#include <string>
#include <string_view>

#include "services/AdsManager.h"

namespace kestrix::engine {
class GameObject;
class Transform;
class UISkeleton;
}  // namespace kestrix::engine

namespace kestrix {

struct ConfigFighterRecord;

/// Registers the main menu, the mode menu, fighter selection, the booster and unlock dialogs, the
/// versus screen and the collection with the menu and dialog managers.
void RegisterSelectionScreens();

/// Pieces the selection screens share.
namespace screens {

inline constexpr const char* kAdsNotAvailable = "Ads not available! Please come back later!";

/// The fighter record of an ID; null for the random element and out-of-range IDs.
[[nodiscard]] const ConfigFighterRecord* Fighter(int id);
/// Number of fighter records (the random element's ID).
[[nodiscard]] int FighterCount();
/// "UI/MenuAvatar/<image>".
[[nodiscard]] std::string AvatarPath(std::string_view image);

/// Fades the navigation overlay in and, once it covers the screen, pops the Menu layer (when asked)
/// and pushes `target`. Refused (nothing happens) while an earlier navigation is still showing.
void Navigate(std::string target, std::any params = {}, bool popAllMenus = false);
/// The notice dialog with `msg`.
void ShowMessage(const std::string& msg);
/// The option dialog: `option` runs `onOption`, the back button (`backLabel`, empty: as authored) `onBack`.
void AskOption(const std::string& msg, const std::string& option, const std::string& backLabel,
               std::function<void()> onOption, std::function<void()> onBack = nullptr, bool isWatchAds = false);
/// Shows a rewarded video when one is available (`ended` gets its outcome); otherwise the "not
/// available" notice and false.
bool PlayVideo(std::function<void(AdsVideoEndError)> ended);
/// Sends the player to where a prize-only fighter is won (lucky spin, tower).
void GoToPrize(int fighter);

/// Builds a copy of the node `nodeName` of the layout `layoutPath` (an element template) under `parent`.
engine::GameObject* BuildTemplateNode(std::string_view layoutPath, std::string_view nodeName,
                                      engine::Transform* parent);
/// Keys and pads for a menu or dialog root: `first` is selected when it opens (the element it was
/// left on when it comes back), and a menu's Back runs `onBack` (a dialog's Back is its OnBack).
void MakeNavigable(engine::GameObject* root, engine::GameObject* first, std::function<void()> onBack,
                   bool isDialog = false);
/// The portrait view on node `name` under `root` (made on first use).
engine::UISkeleton* PortraitView(engine::GameObject* root, std::string_view name);
/// Shows fighter `id` on a portrait view; the random element shows "Stickman" of set 0.
void ShowFighterOn(engine::UISkeleton* view, int id, std::string_view animation = {});

}  // namespace screens

}  // namespace kestrix
