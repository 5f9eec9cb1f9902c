/*
 * Gives every menu test a content root of its own: the shipped layouts are copied into a temporary
 * directory and small test layouts are written beside them. Resources is pointed there before the
 * world and the persistent interface are made, so both are set up against that root.
 */
#include "MenuFixture.h"

#include <filesystem>
#include <fstream>

#include "engine/resources/Resources.h"
#include "ui/menus/LoadingOverlays.h"

namespace kestrix::test {

namespace fs = std::filesystem;

void MenuFixture::SetUp() {
    // Has to be read before SetContentRoot below, while ContentRoot() still names the shipped
    // content.
    const fs::path shipped = engine::Resources::ContentRoot() / "Prefabs" / "UI";
    fs::create_directories(content.Path() / "Prefabs" / "UI");
    for (const auto& entry : fs::directory_iterator(shipped))
        fs::copy_file(entry.path(), content.Path() / "Prefabs" / "UI" / entry.path().filename());
    const char* menu = R"({"_UILayer": "Menu", "root": {"name": "M", "kind": "node", "stretch": true}})";
    const char* popup = R"({"_UILayer": "Popup", "root": {"name": "P", "kind": "panel", "size": [300, 200]}})";
    WriteContent("Prefabs/UI/TestMenuA", menu);
    WriteContent("Prefabs/UI/TestMenuB", menu);
    WriteContent("Prefabs/UI/TestPopup", popup);
    WriteContent("Prefabs/UI/TestPopup2", popup);
    engine::Resources::SetContentRoot(content.Path());
    // EmptyMenu gets no layout here; it comes from the copied files, but also runs as a
    // RecordingMenu.
    for (const char* id : {"EmptyMenu", "TestMenuA", "TestMenuB", "TestPopup", "TestPopup2"})
        CanvasManager::RegisterMenuClass<RecordingMenu>(id);
    WorldFixture::SetUp();
    BuildPersistentUI();
}

void MenuFixture::TearDown() {
    // The world goes first, while the content root it was built on is still set.
    WorldFixture::TearDown();
    engine::Resources::SetContentRoot({});
}

void MenuFixture::WriteContent(const std::string& resourcePath, const std::string& json) const {
    std::ofstream(content.Path() / (resourcePath + ".json")) << json;
}

std::vector<std::string> MenuFixture::Open(eUILayer layer) {
    std::vector<std::string> out;
    for (const auto& m : CanvasManager::I()->OpenedUIStack[static_cast<size_t>(layer)]) out.push_back(m->UIIdentifier);
    return out;
}

}  // namespace kestrix::test
