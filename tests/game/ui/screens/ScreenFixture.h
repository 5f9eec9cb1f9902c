#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/TempDir.h"
#include "support/WorldFixture.h"
#include "ui/menus/UILayer.h"

namespace kestrix {
class BaseDialog;
class BaseUIMenu;
class ScriptedAdsProvider;
namespace engine {
class GameObject;
}
}  // namespace kestrix

namespace kestrix::test {

/// A world booted as the menus see it: tables, a fresh progress record kept in memory, the
/// persistent interface, the selection screens registered and a scripted advertising service. The
/// content is the shipped one, with plain stand-ins for the menus other screens lead to when the
/// tree has no layout for them yet.
class ScreenFixture : public WorldFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Lets the navigation overlay finish (and anything else timed on real time).
    void Settle(int frames = 24) { Step(frames); }
    /// Presses the active button `name` in the top dialog, or else in the top menu, as Enter would.
    /// False when there is no such active, interactable button.
    bool Press(std::string_view name);
    /// The top menu of the Menu layer and its identifier ("" when none).
    [[nodiscard]] static BaseUIMenu* TopMenu();
    [[nodiscard]] static std::string TopMenuName();
    /// The menus of the Menu layer, bottom first.
    [[nodiscard]] static std::vector<std::string> OpenMenus();
    /// The text of node `name` (or of its label) under `root`; "" when none.
    [[nodiscard]] static std::string TextOf(engine::GameObject* root, std::string_view name);
    /// The open dialog on top (null when none) and the message it shows.
    [[nodiscard]] static BaseDialog* TopDialog();
    [[nodiscard]] static std::string TopDialogMessage();
    /// Whether node `name` under `root` is active in the hierarchy.
    [[nodiscard]] static bool Shown(engine::GameObject* root, std::string_view name);

    TempDir content;
    ScriptedAdsProvider* ads = nullptr;
};

}  // namespace kestrix::test
