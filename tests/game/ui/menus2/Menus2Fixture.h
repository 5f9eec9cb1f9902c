#pragma once

#include <string>
#include <string_view>

#include "support/TempDir.h"
#include "support/WorldFixture.h"

namespace kestrix {
class BaseDialog;
class BaseUIMenu;
class ScriptedAdsProvider;
namespace engine {
class GameObject;
}
}  // namespace kestrix

namespace kestrix::test {

/// The menus as the game boots them, with the saves in a data dir on disk so Restart() is a new
/// run of the game reading what the last one wrote: tables, the save file and switches, the
/// persistent interface, every screen registered, a scripted advertising service.
class Menus2Fixture : public WorldFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Ends this run (world and every single-instance manager gone) and boots the next on the same data dir.
    void Restart();
    void Settle(int frames = 24) { Step(frames); }
    /// Presses the active, interactable button `name` in the top dialog, else the top menu, as Enter would.
    bool Press(std::string_view name);
    [[nodiscard]] static BaseUIMenu* TopMenu();
    [[nodiscard]] static std::string TopMenuName();
    [[nodiscard]] static BaseDialog* TopDialog();
    [[nodiscard]] static std::string TopDialogName();
    [[nodiscard]] static std::string TopDialogMessage();
    /// The text of node `name` (or of its label) under `root`; "" when none.
    [[nodiscard]] static std::string TextOf(engine::GameObject* root, std::string_view name);
    [[nodiscard]] static bool Shown(engine::GameObject* root, std::string_view name);

    TempDir dataDir;
    ScriptedAdsProvider* ads = nullptr;

private:
    void Boot();
};

}  // namespace kestrix::test
