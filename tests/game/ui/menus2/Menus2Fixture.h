#pragma once

#include <string>
#include <string_view>

#include "support/MenuQueries.h"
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
class Menus2Fixture : public WorldFixture, protected MenuQueries {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Ends this run (world and every single-instance manager gone) and boots the next on the same data dir.
    void Restart();
    void Settle(int frames = 24) { Step(frames); }

    TempDir dataDir;
    ScriptedAdsProvider* ads = nullptr;

private:
    void Boot();
};

}  // namespace kestrix::test
