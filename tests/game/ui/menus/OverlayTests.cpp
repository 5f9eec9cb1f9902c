/*
 * Tests the overlay that hides a menu change. StartLoadView fades it in and runs its callback once
 * it covers the screen; a menu pushed there, or a call to EndLoadView, makes it go away again.
 * Time is counted in frames of about a thirtieth of a second, and ten of them are enough for a
 * fade in either direction. The last tests look at a loading screen's starting values and at the
 * names of singleton objects.
 */
#include <gtest/gtest.h>

#include <string>

#include "MenuFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Singleton.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"
#include "ui/menus/LoadingOverlays.h"

namespace kestrix::test {
namespace {

class OverlayTest : public MenuFixture {
protected:
    static LoadUIView* View() { return LoadUIView::I(); }
    // The way every menu button navigates.
    static bool Navigate(const char* target, int& pushes) {
        // The callback runs some frames later, so the counter it holds by reference and the target
        // text must outlive the fade. The result is false when the overlay refuses the request.
        return View()->StartLoadView([target, &pushes] {
            // The parameter has to be an int: RecordingMenu::Init reads it with any_cast<int>,
            // which throws for another type.
            if (CanvasManager::Push(target, 7) != nullptr) ++pushes;
        });
    }
};

TEST_F(OverlayTest, NavigationFadesInPushesAndFadesOutOnRealTime) {
    int pushes = 0;
    ASSERT_TRUE(Navigate("TestMenuA", pushes));
    EXPECT_EQ(View()->state(), LoadUIView::State::FadingIn);
    EXPECT_TRUE(View()->gameObject()->activeSelf());
    // The fade ignores the game's clock: a held slow motion changes nothing.
    engine::Time::RequestScale(engine::TimeScaleOwner::Manual, 0.1f);
    Step(8);  // 0.27 s
    EXPECT_EQ(pushes, 0);
    // Ten frames are about 0.33 s of real time. At a scale of 0.1 they would count as only 0.03 s,
    // so a push by now proves that the fade runs on real time.
    Step(2);
    EXPECT_EQ(pushes, 1);
    EXPECT_EQ(View()->state(), LoadUIView::State::FadingOut);
    Step(10);
    EXPECT_EQ(View()->state(), LoadUIView::State::Hidden);
    EXPECT_FALSE(View()->gameObject()->activeSelf());
    engine::Time::ReleaseScale(engine::TimeScaleOwner::Manual);
}

TEST_F(OverlayTest, ADoubleTapNavigatesOnce) {
    int pushes = 0;
    EXPECT_TRUE(Navigate("TestMenuA", pushes));
    Step();
    EXPECT_FALSE(Navigate("TestMenuA", pushes));  // second tap while fading in
    Step(10);
    EXPECT_FALSE(Navigate("TestMenuA", pushes));  // and while fading out
    Step(12);
    // Refused taps are dropped and not queued, so the count is still 1 after the overlay has gone.
    EXPECT_EQ(pushes, 1);
    EXPECT_EQ(Open(eUILayer::Menu), (std::vector<std::string>{"TestMenuA"}));
    // Once it has gone, the next navigation works.
    EXPECT_TRUE(Navigate("TestMenuB", pushes));
    Step(20);
    EXPECT_EQ(pushes, 2);
}

TEST_F(OverlayTest, TheOverlayTakesPressesWhileItShows) {
    auto* events = engine::EventSystem::Current();
    int pushes = 0;
    ASSERT_TRUE(Navigate("TestMenuA", pushes));
    Step();
    engine::GameObject* hit = events->Raycast({640, 360});
    ASSERT_NE(hit, nullptr);
    // The ray hits a child of the overlay, so it is the parent that is compared.
    EXPECT_EQ(hit->transform()->parent()->gameObject(), View()->gameObject());
    Step(25);
    EXPECT_EQ(events->Raycast({640, 360}), nullptr);  // the test menu is an empty node
}

TEST_F(OverlayTest, APushWhilePausedRemovesTheOverlayAtOnce) {
    int pushes = 0;
    ASSERT_TRUE(Navigate("TestMenuA", pushes));
    Step(20);
    // A second start without a callback leaves the overlay in Shown, the state this test needs
    // before the pause.
    ASSERT_TRUE(View()->StartLoadView(nullptr));
    Step(10);
    EXPECT_EQ(View()->state(), LoadUIView::State::Shown);
    engine::Time::RequestScale(engine::TimeScaleOwner::Pause, 0.0f);
    Step();
    bool ended = false;
    // At a time scale of 0 the end is carried out inside the call: the callback has run, and state
    // and alpha are final without another frame.
    View()->EndLoadView([&] { ended = true; });
    EXPECT_TRUE(ended);
    EXPECT_EQ(View()->state(), LoadUIView::State::Hidden);
    EXPECT_FLOAT_EQ(View()->canv->alpha, 0.0f);
    engine::Time::ReleaseScale(engine::TimeScaleOwner::Pause);
}

TEST_F(OverlayTest, AnEndAskedForDuringTheFadeInWaitsForItsCallback) {
    bool started = false;
    bool ended = false;
    ASSERT_TRUE(View()->StartLoadView([&] { started = true; }));
    // Asked for while the overlay is still fading in, the end is held back. The start callback
    // comes first, within ten frames, then the fade-out takes its own time before this one runs.
    View()->EndLoadView([&] {
        EXPECT_TRUE(started);
        ended = true;
    });
    Step(10);
    EXPECT_TRUE(started);
    EXPECT_FALSE(ended);
    Step(10);
    EXPECT_TRUE(ended);
}

TEST_F(OverlayTest, LoadingScreensStartAtZeroPercent) {
    LoadMainMenu* menu = GlobalGUI::I()->loadMainMenu.Get();
    ASSERT_NE(menu, nullptr);
    menu->gameObject()->SetActive(true);
    // No frame passes between activation and these checks, so the screen must never appear with
    // older values.
    EXPECT_EQ(menu->progressTx->text(), "Loading... 0%");
    EXPECT_FLOAT_EQ(menu->ProgressImage->fillAmount, 0.0f);
}

// The single-instance accessors name what they make after the type.
class SingletonNamingTest : public WorldFixture {};
// Declared only for this test, so the first I() finds no instance and has to make one.
class ProbeUI : public SingletonUI<ProbeUI> {};

TEST_F(SingletonNamingTest, SingletonUiMakesItsObjectWhenNoneExists) {
    ProbeUI* made = ProbeUI::I();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->gameObject()->name(), "[@ProbeUI]");
    // A second call must return the same instance and not make another.
    EXPECT_EQ(ProbeUI::I(), made);
    EXPECT_EQ(CanvasManager::I()->gameObject()->name(), "[@CanvasManager]");
}

}  // namespace
}  // namespace kestrix::test
