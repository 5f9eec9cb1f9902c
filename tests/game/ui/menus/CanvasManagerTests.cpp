/*
 * Checks CanvasManager, which keeps one stack of open menus per layer and a cache of idle
 * instances per identifier. Push takes an idle instance or makes one, initialises it and puts it
 * on its layer's stack; Pop takes it off, hides it and returns it to the cache. The tests follow
 * this through return values, active flags and the calls that RecordingMenu notes. The manager is
 * a shared instance, so pushes within a test build on each other.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "MenuFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/ui/RectTransform.h"
#include "ui/menus/CanvasManager.h"

namespace kestrix::test {
namespace {

using Stack = std::vector<std::string>;

class CanvasManagerTest : public MenuFixture {};

RecordingMenu* PushRecording(const char* id, int param) {
    // Null when the push fails and also when the menu is of another type, so callers check the
    // result before using it.
    return dynamic_cast<RecordingMenu*>(CanvasManager::Push(id, param));
}

TEST_F(CanvasManagerTest, SetUpMakesUiAdsAndTheFourLayersInOrder) {
    CanvasManager* cm = CanvasManager::I();
    ASSERT_TRUE(cm->UIRectTrans);
    EXPECT_EQ(cm->UIRectTrans->gameObject()->name(), "UI");
    EXPECT_EQ(cm->AdsRectTrans->gameObject()->name(), "Ads");
    const char* names[] = {"Background", "Menu", "Popup", "AlwaysOnTop"};
    ASSERT_EQ(cm->UIRectTrans->transform()->childCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(cm->UIRectTrans->transform()->GetChild(i)->gameObject()->name(), names[i]);
    EXPECT_EQ(cm->OpenedUIStack.size(), 4u);
}

TEST_F(CanvasManagerTest, PushHidesTheLowerMenuAndPopShowsItAgainWithNoParameters) {
    RecordingMenu* a = PushRecording("TestMenuA", 1);
    RecordingMenu* b = PushRecording("TestMenuB", 2);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Hidden but still open: the menu below stays on the stack and is only made inactive.
    EXPECT_FALSE(a->gameObject()->activeSelf());
    EXPECT_TRUE(b->gameObject()->activeSelf());
    EXPECT_EQ(Open(eUILayer::Menu), (Stack{"TestMenuA", "TestMenuB"}));
    // Made under the layer container its layout names, once, with Preload before Init.
    EXPECT_EQ(a->transform()->parent()->gameObject()->name(), "Menu");
    EXPECT_EQ(a->preloads, 1);

    // Popping B initialises A a second time. Its record reads 1 from the push and then -1, which
    // stands for no parameters.
    EXPECT_TRUE(b->Pop());
    EXPECT_FALSE(b->gameObject()->activeSelf());
    EXPECT_TRUE(a->gameObject()->activeSelf());
    EXPECT_EQ(a->inits, (std::vector<int>{1, -1}));
    EXPECT_EQ(Open(eUILayer::Menu), (Stack{"TestMenuA"}));
    // Idle again and reused: the next push of B is the same instance, not a new one.
    EXPECT_EQ(PushRecording("TestMenuB", 3), b);
    // Preload belongs to making the instance, not to showing it, so reuse leaves the count at 1.
    EXPECT_EQ(b->preloads, 1);
}

TEST_F(CanvasManagerTest, MenuPushClosesEveryPopupButOtherLayersHideNothing) {
    RecordingMenu* a = PushRecording("TestMenuA", 1);
    BaseUIMenu* p1 = CanvasManager::Push("TestPopup");
    BaseUIMenu* p2 = CanvasManager::Push("TestPopup2");
    ASSERT_NE(p2, nullptr);
    EXPECT_TRUE(a->gameObject()->activeSelf());  // popups cover nothing
    EXPECT_TRUE(p1->gameObject()->activeSelf());
    EXPECT_TRUE(CanvasManager::IsPopupShown());
    (void)PushRecording("TestMenuB", 2);
    // One push on the menu layer empties the popup stack, however many popups were open.
    EXPECT_FALSE(CanvasManager::IsPopupShown());
    EXPECT_FALSE(p1->gameObject()->activeSelf());
    EXPECT_FALSE(p2->gameObject()->activeSelf());
    // Closed popups are not destroyed; they wait in the cache under their identifier.
    EXPECT_EQ(CanvasManager::I()->UICached["TestPopup"].size(), 1u);
}

TEST_F(CanvasManagerTest, TheSameIdentifierTwiceIsTwoInstances) {
    RecordingMenu* first = PushRecording("TestMenuA", 1);
    // The first instance is in use and so not in the cache, which forces the manager to make a
    // second one.
    RecordingMenu* second = PushRecording("TestMenuA", 2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(Open(eUILayer::Menu), (Stack{"TestMenuA", "TestMenuA"}));
    // The second is popped first because it is on top. Afterwards both are idle under the same
    // key.
    EXPECT_TRUE(second->Pop());
    EXPECT_TRUE(first->Pop());
    EXPECT_EQ(CanvasManager::I()->UICached["TestMenuA"].size(), 2u);
}

TEST_F(CanvasManagerTest, PopOnAnEmptyLayerIsFalseAndChangesNothing) {
    RecordingMenu* a = PushRecording("TestMenuA", 1);
    // Preloading gives an instance without opening it, so there is a popup to call Pop on while
    // its layer is still empty.
    BaseUIMenu* popup = CanvasManager::Preload("TestPopup");
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->Pop());  // the popup layer is empty
    EXPECT_EQ(CanvasManager::PopTop(eUILayer::AlwaysOnTop), nullptr);
    EXPECT_EQ(Open(eUILayer::Menu), (Stack{"TestMenuA"}));
    // A failed pop must not show the top menu again; that would have added a second entry here.
    EXPECT_EQ(a->inits.size(), 1u);
    EXPECT_TRUE(a->Pop());
    // The last menu can be popped too, and after that the layer reports false like any empty one.
    EXPECT_FALSE(a->Pop());
}

TEST_F(CanvasManagerTest, PreloadMakesOneIdleInstanceAndInitPreloadsInOrder) {
    // With no menu named to open, Init only preloads and returns null. TestMenuA is listed twice
    // but gets one idle instance, since one is already waiting the second time.
    EXPECT_EQ(CanvasManager::Init("Prefabs/UI/", "", {"TestMenuA", "TestMenuB", "TestMenuA"}), nullptr);
    auto* cm = CanvasManager::I();
    EXPECT_EQ(cm->UICached["TestMenuA"].size(), 1u);
    EXPECT_EQ(cm->UICached["TestMenuB"].size(), 1u);
    EXPECT_FALSE(cm->UICached["TestMenuA"].back()->gameObject()->activeSelf());
    EXPECT_EQ(CanvasManager::Preload("TestMenuA"), nullptr);  // one waits already
    BaseUIMenu* pushed = CanvasManager::Init("Prefabs/UI/", "TestMenuB", {});
    ASSERT_NE(pushed, nullptr);
    EXPECT_EQ(pushed->UIIdentifier, "TestMenuB");
}

TEST_F(CanvasManagerTest, RefreshReachesOnlyTheTopMenu) {
    RecordingMenu* a = PushRecording("TestMenuA", 1);
    RecordingMenu* b = PushRecording("TestMenuB", 2);
    CanvasManager::RefreshMenu();
    EXPECT_EQ(a->updates, 0);
    EXPECT_EQ(b->updates, 1);
}

TEST_F(CanvasManagerTest, MenusByMenuIdAndTheEmptyMenuName) {
    BaseUIMenu* empty = CanvasManager::Push(MenuId::EmptyMenu);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->UIIdentifier, "EmptyMenu");
    // Only the start of the object's name is compared, so a suffix after the identifier is
    // allowed.
    EXPECT_EQ(empty->gameObject()->name().rfind("EmptyMenu", 0), 0u);
    EXPECT_EQ(CanvasManager::GetTopMenu(eUILayer::Menu), empty);
}

TEST_F(CanvasManagerTest, AMissingTemplateIsOneLineAndNoMenu) {
    // Capturing has to begin before the push, or the line would be missed.
    engine::LogCapture log;
    EXPECT_EQ(CanvasManager::Push("NoSuchMenu"), nullptr);
    EXPECT_EQ(log.Count("CanvasManager: no menu template 'Prefabs/UI/NoSuchMenu'"), 1u);
    EXPECT_TRUE(Open(eUILayer::Menu).empty());
}

TEST_F(CanvasManagerTest, PrintsEveryPushAndPop) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    CanvasManager::SetMenuLog(out);
    RecordingMenu* a = PushRecording("TestMenuA", 1);
    (void)CanvasManager::Push("TestPopup");
    (void)PushRecording("TestMenuB", 2);  // closes the popup first
    // Pops from the top down, which is why B comes before A in the expected text.
    CanvasManager::PopAllLayer(eUILayer::Menu);
    // The log is detached before the file is closed, so that later pushes and pops do not write to
    // a closed file.
    CanvasManager::SetMenuLog(nullptr);
    (void)a;
    std::rewind(out);
    std::string text;
    char buf[256];
    while (std::fgets(buf, sizeof buf, out) != nullptr) text += buf;
    std::fclose(out);
    EXPECT_EQ(text,
              "menu: push TestMenuA\nmenu: push TestPopup\nmenu: pop TestPopup\nmenu: push TestMenuB\n"
              "menu: pop TestMenuB\nmenu: pop TestMenuA\n");
}

TEST_F(CanvasManagerTest, BannerStripShrinksTheMenusAndAdsCoversIt) {
    auto* cm = CanvasManager::I();
    Step();
    // False puts the strip at the bottom, and the canvas is 720 high: the menus keep 630 units
    // above it.
    CanvasManager::SetAdsBannerSize(false, 90);
    EXPECT_FLOAT_EQ(cm->UIRectTrans->offsetMin().y, 90);
    EXPECT_FLOAT_EQ(cm->UIRectTrans->size().y, 720 - 90);
    EXPECT_FLOAT_EQ(cm->AdsRectTrans->worldRect().h, 90);
    EXPECT_FLOAT_EQ(cm->AdsRectTrans->worldRect().y, 0);
    // True moves the strip to the top and replaces the earlier one. The menus now end at 660,
    // where the strip begins.
    CanvasManager::SetAdsBannerSize(true, 60);
    EXPECT_FLOAT_EQ(cm->UIRectTrans->worldRect().y + cm->UIRectTrans->worldRect().h, 720 - 60);
    EXPECT_FLOAT_EQ(cm->AdsRectTrans->worldRect().h, 60);
    EXPECT_FLOAT_EQ(cm->AdsRectTrans->worldRect().y, 660);
    CanvasManager::SetAdsBannerSizeByRatio(false, 0.1f);  // ceil(1280 x 0.1)
    // The height is a share of the width, not of the canvas height. 0.1f is slightly more than
    // 0.1, so the product must be rounded to float before the ceiling; in double precision it
    // would come out as 129.
    EXPECT_FLOAT_EQ(cm->AdsRectTrans->worldRect().h, 128);
}

}  // namespace
}  // namespace kestrix::test
