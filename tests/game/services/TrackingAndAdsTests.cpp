#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "services/AdsManager.h"
#include "services/TrackingManager.h"
#include "support/WorldFixture.h"

using namespace kestrix;

namespace {

// ---- tracking -------------------------------------------------------------------

/// Keeps what it is handed, as "NAME k=v ..." lines, and its pause calls.
struct RecordingAnalytic : IAnalytic {
    // Both lists belong to the test and are merely pointed to, so they must be alive whenever an
    // event or a pause is delivered.
    std::vector<std::string>* events;
    std::vector<bool>* pauses;
    RecordingAnalytic(std::vector<std::string>* e, std::vector<bool>* p) : events(e), pauses(p) {}
    void Init() override {}
    void TrackEvent(const std::string& eventName) override { events->push_back(eventName); }
    // Parameters are appended in the order given: TOURNAMENT_LOSE with Round 2 becomes
    // "TOURNAMENT_LOSE Round=2". An empty list leaves the bare name.
    void TrackEvent(const std::string& eventName, const TrackParams& parameters) override {
        std::string line = eventName;
        for (const auto& p : parameters) line += " " + p.key + "=" + TrackValueText(p.value);
        events->push_back(line);
    }
    void ApplicationOnPause(bool Paused) override { pauses->push_back(Paused); }
};

class TrackingTest : public test::WorldFixture {};

TEST_F(TrackingTest, EveryServiceGetsEachEventInListOrderAndPausesOnlyOnceStarted) {
    TrackingManager* tracking = TrackingManager::I();
    std::vector<std::string> events;
    std::vector<bool> pauses;
    tracking->OnApplicationPause(true);  // not started: nothing to tell
    // One frame lets tracking start. The service list is replaced after that, so the recorder is
    // the sole receiver of what follows.
    Step(1);
    tracking->Analytics.clear();  // only the recorder: the real services write files
    tracking->Analytics.push_back(std::make_unique<RecordingAnalytic>(&events, &pauses));
    tracking->TrackEvent("TOURNAMENT_LOSE", TrackParams{{"Round", 2}});
    // The short form with one key and value must give the same kind of line as the parameter list
    // above.
    tracking->TrackEvent("USE_CASINO", "Type", "VideoSpin");
    world->SendApplicationPause(true);
    world->SendApplicationPause(false);
    EXPECT_EQ(events, (std::vector<std::string>{"TOURNAMENT_LOSE Round=2", "USE_CASINO Type=VideoSpin"}));
    EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
}

// ---- advertising ----------------------------------------------------------------

class AdsTest : public test::WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        auto owned = std::make_unique<ScriptedAdsProvider>();
        // The raw pointer is taken before ownership moves to the network. It stays usable for as
        // long as the network keeps this provider.
        provider = owned.get();
        AdsNetwork::I()->SetProvider(std::move(owned));
        ads = AdsManager::I();
        ads->Init();
    }
    /// Records each result handed to a video callback.
    AdsNetwork::VideoEnd Recorder() {
        return [this](AdsVideoEndError e) { results.push_back(e); };
    }

    ScriptedAdsProvider* provider = nullptr;
    AdsManager* ads = nullptr;
    std::vector<AdsVideoEndError> results;
};

TEST_F(AdsTest, EachVideoOutcomeReachesTheCallbackAsTheGameExpects) {
    using Outcome = ScriptedAdsProvider::VideoOutcome;
    struct Case {
        const char* name;
        Outcome outcome;
        AdsVideoEndError result;
    };
    const Case cases[] = {
        {"watched", Outcome::Watched, AdsVideoEndError::None},
        {"cancelled", Outcome::Cancelled, AdsVideoEndError::UserCancel},
        // Told, not dropped: a menu waiting on the video must hear of it.
        {"failed", Outcome::Failed, AdsVideoEndError::ShowFailed},
    };
    provider->SetVideoReady(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        // Has to be set before FinishVideo, which ends the video with this outcome.
        provider->nextOutcome = c.outcome;
        ASSERT_TRUE(ads->IsVideoAvaiable());
        EXPECT_TRUE(ads->ShowVideo(Recorder()));
        EXPECT_TRUE(results.empty());  // nothing until the video ends
        ASSERT_TRUE(provider->FinishVideo());
        EXPECT_EQ(results, (std::vector<AdsVideoEndError>{c.result}));
        // After any outcome neither the callback nor the reward mark may remain, or the next video
        // would inherit them.
        EXPECT_FALSE(AdsNetwork::I()->mOnAdsVideoEnd);
        EXPECT_FALSE(AdsNetwork::I()->mCanReward);
    }
}

TEST_F(AdsTest, NoVideoReadyTellsUserCancelAtOnce) {
    EXPECT_FALSE(ads->IsVideoAvaiable());
    // The call returns false and still runs the callback before it returns, so a caller that waits
    // for an answer gets one on this path too.
    EXPECT_FALSE(ads->ShowVideo(Recorder()));
    EXPECT_EQ(results, (std::vector<AdsVideoEndError>{AdsVideoEndError::UserCancel}));
    EXPECT_FALSE(provider->showingVideo());
}

TEST_F(AdsTest, ARewardFromAnEarlierVideoDoesNotCarryOverAndASecondRequestEndsTheFirstAsCancelled) {
    provider->SetVideoReady(true);
    std::vector<AdsVideoEndError> first;
    ads->ShowVideo([&](AdsVideoEndError e) { first.push_back(e); });
    AdsNetwork::I()->OnRewardedVideoRewarded();  // the first one's reward must not reach the second
    ads->ShowVideo(Recorder());                  // ends the pending one
    EXPECT_EQ(first, (std::vector<AdsVideoEndError>{AdsVideoEndError::UserCancel}));
    EXPECT_TRUE(results.empty());
    // The second video is cancelled on purpose: had the first one's reward survived, this close
    // would report None instead of UserCancel.
    provider->nextOutcome = ScriptedAdsProvider::VideoOutcome::Cancelled;
    provider->FinishVideo();
    // The first callback was used up when the second request ended it, so finishing the second
    // video must not reach it again.
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(results, (std::vector<AdsVideoEndError>{AdsVideoEndError::UserCancel}));
    results.clear();
    // A watched video still earns its reward after all this, which shows that the mark is reset
    // and not blocked for good.
    ads->ShowVideo(Recorder());
    provider->nextOutcome = ScriptedAdsProvider::VideoOutcome::Watched;
    provider->FinishVideo();
    EXPECT_EQ(results, (std::vector<AdsVideoEndError>{AdsVideoEndError::None}));

    // The service reporting a reward and then a close with no pending callback is harmless,
    // and the reward is gone before the next video.
    AdsNetwork::I()->OnRewardedVideoRewarded();
    AdsNetwork::I()->OnRewardedVideoClosed();
    results.clear();
    ads->ShowVideo(Recorder());
    provider->nextOutcome = ScriptedAdsProvider::VideoOutcome::Cancelled;
    provider->FinishVideo();
    EXPECT_EQ(results, (std::vector<AdsVideoEndError>{AdsVideoEndError::UserCancel}));
}

TEST_F(AdsTest, AvailabilityChangesReachRegisteredHandlersUntilRemoved) {
    std::vector<bool> seen;
    // The token is what removes the handler later. The third change comes after the removal, so
    // the list stays at two entries.
    const uint32_t token = ads->RegisterAdsAvailableCallback([&](bool a) { seen.push_back(a); });
    provider->SetVideoReady(true);
    provider->SetVideoReady(false);
    ads->UnRegisterAdsAvailableCallback(token);
    provider->SetVideoReady(true);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(AdsTest, BannerShowsOnlyWhenLoadedAndWantedAtThatMoment) {
    const int loadsAtInit = provider->bannerLoads();
    EXPECT_EQ(loadsAtInit, 1);  // start-up loads one
    ads->ShowBanner();
    EXPECT_EQ(provider->bannerLoads(), loadsAtInit + 1);  // another load, even with one loaded
    EXPECT_FALSE(provider->bannerDisplayed());            // not before the load reports
    provider->FinishBannerLoad();
    EXPECT_TRUE(provider->bannerDisplayed());

    // The load started here is still open when HideBanner runs. Whether to display is decided when
    // the load completes, by what is wanted then.
    ads->ShowBanner();
    ads->HideBanner();
    EXPECT_FALSE(provider->bannerDisplayed());
    provider->FinishBannerLoad();  // completes after the hide
    EXPECT_FALSE(provider->bannerDisplayed());

    // IsBannerShowing follows the provider's screen reports: it turns true here although
    // bannerDisplayed() was false just before.
    provider->BannerScreen(true);
    EXPECT_TRUE(ads->IsBannerShowing());
    provider->BannerScreen(false);
    EXPECT_FALSE(ads->IsBannerShowing());
}

TEST_F(AdsTest, InterstitialShowsWhenReadyElseRequestsOneAndPauseReachesTheService) {
    // Start-up may have requested some already, so loads are counted from here: the failed show
    // adds one, the successful show none, and the close another, which makes two.
    const int loads = provider->interstitialLoads();
    EXPECT_FALSE(ads->ShowInterstitial());
    EXPECT_EQ(provider->interstitialLoads(), loads + 1);
    provider->interstitialReady = true;
    EXPECT_TRUE(ads->IsInterstitialAvaiable());
    EXPECT_TRUE(ads->ShowInterstitial());
    EXPECT_TRUE(ads->IsShowInterstitial());
    provider->CloseInterstitial();
    EXPECT_FALSE(ads->IsShowInterstitial());
    EXPECT_EQ(provider->interstitialLoads(), loads + 2);  // the next one is loaded after a close
    EXPECT_FALSE(ads->IsOfferWallAvaiable());

    // Pause is sent through the world, as the application would, and must pass through the
    // advertising layer to the provider in both directions.
    world->SendApplicationPause(true);
    EXPECT_TRUE(provider->paused());
    world->SendApplicationPause(false);
    EXPECT_FALSE(provider->paused());
}

}  // namespace
