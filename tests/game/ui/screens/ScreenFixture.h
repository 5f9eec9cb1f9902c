#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/MenuQueries.h"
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
class ScreenFixture : public WorldFixture, protected MenuQueries {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Lets the navigation overlay finish (and anything else timed on real time).
    void Settle(int frames = 24) { Step(frames); }
    /// The menus of the Menu layer, bottom first.
    [[nodiscard]] static std::vector<std::string> OpenMenus();

    TempDir content;
    ScriptedAdsProvider* ads = nullptr;
};

}  // namespace kestrix::test
