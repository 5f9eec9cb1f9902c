#pragma once

#include <any>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/WorldFixture.h"
#include "engine/core/GameObject.h"
#include "ui/menus/BaseUIMenu.h"
#include "ui/menus/CanvasManager.h"

namespace kestrix::test {

/// A menu that writes down what it was told.
class RecordingMenu : public BaseUIMenu {
public:
    void Init(const std::any& initParams) override {
        inits.push_back(initParams.has_value() ? std::any_cast<int>(initParams) : -1);
    }
    void Preload() override { ++preloads; }
    void UpdateUI() override { ++updates; }
    std::vector<int> inits;  // -1: called with no parameters
    int preloads = 0;
    int updates = 0;
};

/// A world with the persistent interface built as the boot scene makes it, on a content root of
/// its own: the shipped layouts plus the test menus "TestMenuA", "TestMenuB" (Menu layer) and
/// "TestPopup", "TestPopup2" (Popup layer).
class MenuFixture : public WorldFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    /// The open menus of a layer, bottom first, by identifier.
    [[nodiscard]] static std::vector<std::string> Open(eUILayer layer);
    void WriteContent(const std::string& resourcePath, const std::string& json) const;

    TempDir content;
};

}  // namespace kestrix::test
