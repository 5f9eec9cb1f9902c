/*
 * Checks the contract between AdsManager and the house provider: which result a video reports and
 * when, how banners and interstitials load, and which card wins when two are wanted. Install puts
 * a provider with short durations into the network and starts the manager; Recorder collects the
 * results of a video. Time passes only through stepped frames, so Seconds decides whether a card
 * is before its reward, on its end card or gone. The last test covers reading the options from
 * environment variables.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIFactory.h"
#include "services/AdsManager.h"
#include "services/HouseAds.h"
#include "support/WorldFixture.h"

using namespace kestrix;

namespace {

using Mode = HouseAdsProvider::VideoMode;

/// The real adapter over the house service with a short card (1 s video, 1 s interstitial).
class HouseAdsTest : public test::WorldFixture {
protected:
    // May be called more than once in a test. Each call replaces the provider, so house is set
    // again and cards of the earlier one should no longer be used.
    void Install(Mode mode) {
        HouseAdsProvider::Options o;
        o.video = mode;
        o.videoSeconds = 1.0f;
        o.interstitialSeconds = 1.0f;
        // Long enough for a test to look at the state in which nothing is loaded yet.
        o.interstitialLoadSeconds = 2.0f;
        auto owned = std::make_unique<HouseAdsProvider>(o);
        house = owned.get();
        AdsNetwork::I()->SetProvider(std::move(owned));
        ads = AdsManager::I();
        ads->Init();
    }
    AdsNetwork::VideoEnd Recorder() {
        // The callback writes into the fixture's list, so tests that use it several times clear
        // the list between rounds.
        return [this](AdsVideoEndError e) { results.push_back(e); };
    }
    /// Real seconds of frames (30 a second).
    void Seconds(double s) { Step(static_cast<int>(s * 30.0 + 0.5)); }

    HouseAdsProvider* house = nullptr;
    AdsManager* ads = nullptr;
    std::vector<AdsVideoEndError> results;
};

TEST_F(HouseAdsTest, AVideoPaysOnlyWhenWatchedToTheEndAndTellsItsCallbackOnce) {
    struct Case {
        const char* name;
        double closeAfter;  // seconds before the close button is pressed; < 0: never pressed
        AdsVideoEndError result;
    };
    // Measured against the 1 s video: 0.5 s is before the reward, and 1.5 s is after it with the
    // end card still up.
    const Case cases[] = {
        {"closed before the end", 0.5, AdsVideoEndError::UserCancel},
        {"closed on the end card", 1.5, AdsVideoEndError::None},
        {"left to close by itself", -1.0, AdsVideoEndError::None},
    };
    Install(Mode::Ready);
    Step();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        // Asked again in every round, so this also shows that a new video is ready after the
        // previous one has closed.
        ASSERT_TRUE(ads->IsVideoAvaiable());
        ASSERT_TRUE(ads->ShowVideo(Recorder()));
        ASSERT_NE(house->card(), nullptr);
        EXPECT_TRUE(house->card()->gameObject()->activeSelf());
        if (c.closeAfter >= 0) {
            Seconds(c.closeAfter);
            // Even at 1.5 s, with the reward earned, nothing is reported until the card closes.
            EXPECT_TRUE(results.empty());
            house->card()->closeButton->onClick.Invoke();
        } else {
            // The video, its end card and a small margin, after which the card has to have closed
            // without help.
            Seconds(1.0 + HouseAdCard::kEndCardSeconds + 0.2);
        }
        EXPECT_EQ(results, (std::vector<AdsVideoEndError>{c.result}));
        EXPECT_FALSE(house->card()->gameObject()->activeSelf());
        Seconds(5.0);  // nothing more comes
        EXPECT_EQ(results.size(), 1u);
    }
}

TEST_F(HouseAdsTest, TheCardTakesKeysPadsAndPressesBeforeAnythingUnderIt) {
    Install(Mode::Ready);
    int menuPresses = 0;
    auto* under = engine::UI::CreateButton("Under", engine::UI::CreateCanvas("Menus", 10)->transform(), "GO");
    under->onClick.Add([&] { ++menuPresses; });
    Step();
    ads->ShowVideo(Recorder());
    Step();
    engine::EventSystem* events = engine::EventSystem::Current();
    // A press in the middle lands on the card, not on the button under it; Enter is the close button's.
    engine::GameObject* hit = events->Raycast({640.0f, 360.0f});
    ASSERT_NE(hit, nullptr);
    // The card must not only be hit itself but also keep the press from the button below, which
    // the count of menu presses confirms at the end.
    EXPECT_NE(hit, under->gameObject());
    EXPECT_EQ(events->selected(), house->card()->closeButton->gameObject());
    EXPECT_TRUE(events->Cancel());  // Back closes it, before the reward
    // Closed after a single frame of a 1 s video, so the result is a cancel.
    EXPECT_EQ(results, (std::vector<AdsVideoEndError>{AdsVideoEndError::UserCancel}));
    EXPECT_EQ(menuPresses, 0);
    EXPECT_EQ(events->Raycast({640.0f, 360.0f}), under->gameObject());  // and gives the screen back
}

TEST_F(HouseAdsTest, AVideoRunsOnRealTimeThroughAGamePauseButHoldsWhileTheAppIsAway) {
    Install(Mode::Ready);
    Step();
    // Game time stands still for the whole test, so a card that counted scaled time would not
    // reach its reward.
    engine::Time::RequestScale(engine::TimeScaleOwner::Pause, 0.0f);
    ads->ShowVideo(Recorder());
    world->SendApplicationPause(true);
    // Three times the length of the video, yet no progress may be made while the application is
    // paused.
    Seconds(3.0);
    EXPECT_FALSE(house->card()->rewarded());
    world->SendApplicationPause(false);
    Seconds(1.2);
    EXPECT_TRUE(house->card()->rewarded());
    house->card()->Close();
    EXPECT_EQ(results, (std::vector<AdsVideoEndError>{AdsVideoEndError::None}));
    // The time scale is shared state; without the release the game would stay stopped for whatever
    // runs next.
    engine::Time::ReleaseScale(engine::TimeScaleOwner::Pause);
}

TEST_F(HouseAdsTest, FailingNoneReadyAndCancellingVideosEachCallBackOnce) {
    Install(Mode::Fail);
    // True means that the request was accepted, not that a video will play. The failure follows
    // through the callback one frame later.
    EXPECT_TRUE(ads->ShowVideo(Recorder()));
    EXPECT_TRUE(results.empty());  // the failure comes from the service, not from inside the request
    Step();
    EXPECT_EQ(results, (std::vector<AdsVideoEndError>{AdsVideoEndError::ShowFailed}));

    results.clear();
    Install(Mode::Unavailable);
    EXPECT_FALSE(ads->IsVideoAvaiable());
    EXPECT_FALSE(ads->ShowVideo(Recorder()));
    // With no video ready the callback has already run when ShowVideo returns: no frame is stepped
    // before this check.
    EXPECT_EQ(results, (std::vector<AdsVideoEndError>{AdsVideoEndError::UserCancel}));

    results.clear();
    Install(Mode::Cancel);
    EXPECT_TRUE(ads->ShowVideo(Recorder()));
    // 0.7 s is past the middle of the 1 s video but before its end, so the cancel cannot come from
    // a finished video.
    Seconds(0.7);  // gives up halfway
    EXPECT_EQ(results, (std::vector<AdsVideoEndError>{AdsVideoEndError::UserCancel}));
    EXPECT_FALSE(house->card()->showing());
}

TEST_F(HouseAdsTest, ASecondRequestWhileACardShowsEndsTheFirstAsCancelled) {
    Install(Mode::Ready);
    std::vector<AdsVideoEndError> first;
    ads->ShowVideo([&](AdsVideoEndError e) { first.push_back(e); });
    // 0.1 s short of the reward. If the second video took over this clock, 0.5 s more would earn
    // it.
    Seconds(0.9);
    ads->ShowVideo(Recorder());
    // The first caller hears about the cancel during the second request, with no frame in between.
    EXPECT_EQ(first, (std::vector<AdsVideoEndError>{AdsVideoEndError::UserCancel}));
    Seconds(0.5);  // the second card started over: no reward yet
    EXPECT_FALSE(house->card()->rewarded());
    // 0.5 + 0.7 = 1.2 s on the second card's own clock, now past its 1 s.
    Seconds(0.7);
    house->card()->Close();
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(results, (std::vector<AdsVideoEndError>{AdsVideoEndError::None}));
}

TEST_F(HouseAdsTest, TheBannerShowsOnlyOnceLoadedAndStaysHiddenWhenHiddenBeforeItsLoad) {
    Install(Mode::Ready);
    Step();  // the start-up load reports with nobody wanting the banner
    EXPECT_FALSE(house->bannerDisplayed());
    ads->ShowBanner();
    // Asking for the banner only starts the load; it appears when the load reports in the next
    // frame.
    EXPECT_FALSE(house->bannerDisplayed());
    EXPECT_FALSE(ads->IsBannerShowing());
    Step();
    EXPECT_TRUE(house->bannerDisplayed());
    EXPECT_TRUE(ads->IsBannerShowing());
    ASSERT_NE(house->banner(), nullptr);
    EXPECT_TRUE(house->banner()->gameObject()->activeSelf());

    ads->HideBanner();
    EXPECT_FALSE(ads->IsBannerShowing());
    ads->ShowBanner();
    ads->HideBanner();  // before the load asked for reports
    // The report arrives after the hide, and must not bring the banner back.
    Step();
    EXPECT_FALSE(house->bannerDisplayed());
    EXPECT_FALSE(house->banner()->gameObject()->activeSelf());
}

TEST_F(HouseAdsTest, AnInterstitialLoadsShowsCannotBeSkippedAtOnceAndLoadsTheNext) {
    Install(Mode::Ready);
    // The load takes 2 s: at 1.5 s it is not ready, at 2.1 s it is.
    Seconds(1.5);
    EXPECT_FALSE(ads->IsInterstitialAvaiable());  // still loading
    Seconds(0.6);
    ASSERT_TRUE(ads->IsInterstitialAvaiable());
    EXPECT_TRUE(ads->ShowInterstitial());
    EXPECT_TRUE(ads->IsShowInterstitial());
    house->card()->Close();  // the skip comes later
    // A close in the first moment is ignored. Half a second later the same call works, well before
    // the 1 s card ends by itself.
    EXPECT_TRUE(ads->IsShowInterstitial());
    Seconds(0.5);
    house->card()->Close();
    EXPECT_FALSE(ads->IsShowInterstitial());
    EXPECT_FALSE(ads->IsInterstitialAvaiable());  // the next one is loading
    // Closing one interstitial starts the load of the next, which again needs its 2 s.
    Seconds(2.1);
    EXPECT_TRUE(ads->IsInterstitialAvaiable());
    EXPECT_TRUE(ads->ShowInterstitial());
    Seconds(1.2);  // ends by itself
    EXPECT_FALSE(ads->IsShowInterstitial());

    // A video asked for over an interstitial ends it (reported closed) and takes the screen;
    // an interstitial asked for over a video waits, still loaded.
    Seconds(2.1);
    ASSERT_TRUE(ads->ShowInterstitial());
    ads->ShowVideo(Recorder());
    EXPECT_FALSE(ads->IsShowInterstitial());
    EXPECT_EQ(house->card()->kind(), HouseAdCard::Kind::Video);
    // Long enough for the video to pass its 1 s and for the next interstitial to load behind it.
    Seconds(2.1);
    // The call returns true although the video keeps the screen, so the return value does not tell
    // whether a card is displayed; IsShowInterstitial does.
    EXPECT_TRUE(ads->ShowInterstitial());
    EXPECT_FALSE(ads->IsShowInterstitial());
    EXPECT_TRUE(ads->IsInterstitialAvaiable());
    house->card()->Close();  // on its end card: watched
    EXPECT_EQ(results, (std::vector<AdsVideoEndError>{AdsVideoEndError::None}));
}

TEST_F(HouseAdsTest, TheSettingsChooseTheVideoOutcomeAndLength) {
    struct Case {
        const char* video;
        const char* seconds;
        Mode mode;
        float length;
    };
    // An unknown mode falls back to Ready. An empty, negative or far too large length falls back
    // to the default, and a valid one such as 0.5 is used as given.
    const Case cases[] = {
        {"unavailable", "", Mode::Unavailable, HouseAdsProvider::kDefaultVideoSeconds},
        {"cancel", "2", Mode::Cancel, 2.0f},
        {"fail", "0.5", Mode::Fail, 0.5f},
        {"sometimes", "-3", Mode::Ready, HouseAdsProvider::kDefaultVideoSeconds},  // both refused
        {"ready", "1e9", Mode::Ready, HouseAdsProvider::kDefaultVideoSeconds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.video);
        ::setenv("KESTRIX_ADS_VIDEO", c.video, 1);
        ::setenv("KESTRIX_ADS_VIDEO_SECONDS", c.seconds, 1);
        // The variables are set before the call in each round, and removed after the loop so that
        // later tests do not see them.
        const HouseAdsProvider::Options o = HouseAdsProvider::FromSettings();
        EXPECT_EQ(o.video, c.mode);
        EXPECT_FLOAT_EQ(o.videoSeconds, c.length);
    }
    ::unsetenv("KESTRIX_ADS_VIDEO");
    ::unsetenv("KESTRIX_ADS_VIDEO_SECONDS");
}

}  // namespace
