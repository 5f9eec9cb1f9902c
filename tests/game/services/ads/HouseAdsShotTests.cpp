/*
 * Shows the house advertisements and the achievement badge over the real main menu, drawn
 * headless, and checks position, texts, brightness and input. SetUp installs a HouseAdsProvider in
 * AdsNetwork before AdsManager starts, then opens the menu. A test asks AdsManager for an
 * advertisement, steps frames, and looks at the resulting card or banner through the house
 * pointer. The pictures are mainly for viewing; only the one of the running video is measured.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "support/MenuShots.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Random.h"
#include "engine/render/HeadlessTarget.h"
#include "engine/runtime/Services.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/core/Transform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"
#include "data/ConfigDataManager.h"
#include "modes/GameManager.h"
#include "save/DataManager.h"
#include "services/AdsManager.h"
#include "services/HouseAds.h"
#include "support/WorldFixture.h"
#include "ui/menus/CanvasManager.h"
#include "ui/menus/DialogManager.h"
#include "ui/menus/LoadingOverlays.h"
#include "ui/menus/UILayout.h"
#include "ui/screens/AchievementDialog.h"
#include "ui/screens/Screens.h"

namespace kestrix::test {
namespace {

// The house advertisements and the video badge as drawn over the main menu;
// KESTRIX_MENU_SHOTS=DIR keeps the pictures as PNGs to look at.
class HouseAdsShotTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        ASSERT_TRUE(ConfigDataManager::LoadAll());
        BootSaveData(false);
        HouseAdsProvider::Options o;
        o.videoSeconds = 4.0f;
        // With no loading time, an interstitial is ready after a single frame.
        o.interstitialLoadSeconds = 0.0f;
        auto owned = std::make_unique<HouseAdsProvider>(o);
        // The raw pointer is taken before ownership moves to the network. It is valid for as long
        // as that provider stays installed.
        house = owned.get();
        AdsNetwork::I()->SetProvider(std::move(owned));
        BuildPersistentUI();
        RegisterShellScreens();
        // Started after SetProvider so that the manager finds the house provider in place.
        AdsManager::I()->Init();
        ASSERT_NE(CanvasManager::Push("MainMenu"), nullptr);
        Step(24);
    }
    engine::Image Shot(const std::string& name) { return MenuShot(*world, name); }
    // A missing label reads as an empty string, so the comparison fails instead of the test
    // crashing.
    static std::string TextOf(engine::Text* t) { return t != nullptr ? t->text() : ""; }
    // Mean brightness (0..255) of a row band of the picture (y down, pixels).
    static float Brightness(const engine::Image& img, int y0, int y1) {
        // Picture rows count down while the measured rectangle counts up, so the band is flipped:
        // rows 0 to 100 become y 620 with height 100.
        return MeanBrightness(img, {0.0f, 720.0f - static_cast<float>(y1), 1280.0f, static_cast<float>(y1 - y0)});
    }

    HouseAdsProvider* house = nullptr;
};

TEST_F(HouseAdsShotTest, TheBannerSitsAtTheBottomRightOverTheMenusAndTakesNoPress) {
    AdsManager::I()->ShowBanner();
    Step(2);
    ASSERT_TRUE(house->bannerDisplayed());
    (void)Shot("house-banner.png");
    // World y points up from the bottom, so y 0 with the right edge at 1280 is the bottom right
    // corner.
    const engine::RectF strip = house->banner()->GetComponent<engine::RectTransform>()->worldRect();
    EXPECT_FLOAT_EQ(strip.y, 0.0f);
    EXPECT_FLOAT_EQ(strip.h, HouseAdBanner::kHeight);
    EXPECT_FLOAT_EQ(strip.x + strip.w, 1280.0f);
    EXPECT_FLOAT_EQ(CanvasManager::I()->UIRectTrans->offsetMin().y, 0.0f);  // the menus keep their layout
    // A press on the banner reaches whatever is under it, not the banner.
    engine::GameObject* hit = engine::EventSystem::Current()->Raycast({1280.0f - 100.0f, 720.0f - 25.0f});
    // The ray may hit a child, so the whole chain of parents is compared with the banner. Hitting
    // nothing also passes.
    for (engine::Transform* t = hit != nullptr ? hit->transform() : nullptr; t != nullptr; t = t->parent())
        EXPECT_NE(t->gameObject(), house->banner()->gameObject());
    EXPECT_NE(TextOf(house->banner()->nameText.Get()).find("Fight as "), std::string::npos);
    AdsManager::I()->HideBanner();
    EXPECT_FALSE(house->banner()->gameObject()->activeSelf());
}

TEST_F(HouseAdsShotTest, TheVideoCardCountsDownThenShowsItsReward) {
    std::vector<AdsVideoEndError> results;
    ASSERT_TRUE(AdsManager::I()->ShowVideo([&](AdsVideoEndError e) { results.push_back(e); }));
    Step(45);  // 1.5 s
    HouseAdCard* card = house->card();
    ASSERT_NE(card, nullptr);
    // 1.5 s of the 4 s have run; the remaining 2.5 s are shown as 3.
    EXPECT_EQ(TextOf(card->countdownText.Get()), "Reward in 3 s");
    EXPECT_FALSE(TextOf(card->nameText.Get()).empty());
    EXPECT_TRUE(card->closeButton->gameObject()->activeInHierarchy());
    const engine::Image during = Shot("house-video.png");
    EXPECT_LT(Brightness(during, 300, 420), 120.0f);  // the card's dark stage covers the menu
    // 135 frames in all, 4.5 s, which is past the 4 s video and on the end card.
    Step(90);                                         // past the end
    EXPECT_EQ(TextOf(card->countdownText.Get()), "Reward earned!");
    (void)Shot("house-video-reward.png");
    card->Close();
    // Comparing the whole list also proves that the callback ran exactly once.
    EXPECT_EQ(results, (std::vector<AdsVideoEndError>{AdsVideoEndError::None}));
}

TEST_F(HouseAdsShotTest, TheInterstitialHidesItsCloseButtonAtFirst) {
    Step();
    ASSERT_TRUE(AdsManager::I()->ShowInterstitial());
    Step(15);
    HouseAdCard* card = house->card();
    // At 0.5 s the button is still hidden, unlike on the video card, where it is there from the
    // start. After 60 more frames, 2.5 s in all, it has to be visible.
    EXPECT_FALSE(card->closeButton->gameObject()->activeInHierarchy());
    EXPECT_EQ(TextOf(card->countdownText.Get()), "Skip in 2 s");
    (void)Shot("house-interstitial.png");
    Step(60);
    EXPECT_TRUE(card->closeButton->gameObject()->activeInHierarchy());
}

TEST_F(HouseAdsShotTest, AnInterstitialBeforeABattleHoldsTheLoadAndCanBeSkippedThere) {
    // The frame finishes the load. The loop then tries the next draw on a copy of the generator
    // and moves the real one forward until that draw is below 50, so the battle's own draw shows
    // the interstitial.
    Step();
    // The next menu draw gives the interstitial (one battle in two).
    for (engine::Random probe = engine::Services::MenuRandom(); probe.Range(0, 100) >= 50;
         probe = engine::Services::MenuRandom())
        (void)engine::Services::MenuRandom().NextU32();
    LoadBattle* load = GlobalGUI::I()->loadBattle.Get();
    ASSERT_NE(load, nullptr);
    engine::LogCapture log;  // no battle scene here: asking for its load says so
    // The log line is the evidence that the load was requested; the capture has to exist before
    // EnterBattle for it to be caught.
    const auto loadAsked = [&] {
        for (const std::string& l : log.Lines())
            if (l.find("is not registered") != std::string::npos) return true;
        return false;
    };
    load->EnterBattle(nullptr);
    Step(12);  // the cover has faded in
    ASSERT_TRUE(AdsManager::I()->IsShowInterstitial());
    engine::EventSystem* events = engine::EventSystem::Current();
    EXPECT_FALSE(events->inputBlocked());  // the card's close button can be reached
    // Another 3 s, long enough for the skip delay to be over, so Back is accepted below.
    Step(90);
    EXPECT_FALSE(loadAsked());      // the load waits for the card
    EXPECT_TRUE(events->Cancel());  // Back skips it
    EXPECT_FALSE(AdsManager::I()->IsShowInterstitial());
    Step(2);
    EXPECT_TRUE(loadAsked());             // the load went on
    EXPECT_TRUE(events->inputBlocked());  // under its cover again
}

TEST_F(HouseAdsShotTest, TheBadgeShowsTheLifetimeVideosHeldToThirty) {
    for (auto [watched, shown, fill] :
         {std::tuple{12, "12/30", 0.4f}, std::tuple{45, "30/30", 1.0f}, std::tuple{-3, "0/30", 0.0f}}) {
        // Set before the dialog opens. The count is held between 0 and 30 and the bar is that
        // share: 12 gives 0.4, 45 gives a full bar and -3 an empty one.
        DataManager::I()->saveData.totalAdsWatched = watched;
        auto* d = dynamic_cast<AchievementDialog*>(DialogManager::Show(DialogIndex::AchievementDialog));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(TextOf(d->CurrentAdsWatched.Get()), shown);
        EXPECT_FLOAT_EQ(d->ProgressBar->fillAmount, fill);
        Step(12);
        if (watched == 12) (void)Shot("achievement.png");
        DialogManager::Hide(d);
        // Gives the hidden dialog time to leave before the next round shows the same one again.
        Step(12);
    }
}

}  // namespace
}  // namespace kestrix::test
