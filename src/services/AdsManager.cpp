/*
 * Carries the game's advertising requests to a replaceable provider and turns the provider's
 * events back into callbacks. A call goes from AdsManager through the AdsNetwork singleton to the
 * provider, and the answer returns through the On... handlers, possibly before the request itself
 * has returned. AdsNetwork::Init has to run before events can arrive, since it tells the provider
 * where to report. PlayRewardVideo shares the pending callback and the reward flag with the
 * handlers that reward or end a video, while the banner wish lives in AdsManager and is read when
 * a load finishes.
 */
#include "services/AdsManager.h"

#include <cstdlib>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/runtime/Services.h"
#include "services/HouseAds.h"

namespace kestrix {

std::string AdsSetting(std::string_view key, std::string_view fallback) {
    // A variable that is set but empty still wins and gives ""; the settings file and `fallback`
    // are consulted only when it is unset.
    if (const char* env = std::getenv(engine::Settings::EnvironmentName(key).c_str())) return env;
    return engine::Services::Settings().Get(key, fallback);
}

namespace {

bool IsAppKey(const std::string& key) {
    if (key.size() != 8) return false;
    for (char c : key) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return false;
    }
    return true;
}

}  // namespace

// ---- the scripted service ----------------------------------------------------

void ScriptedAdsProvider::Init(const std::string& /*appKey*/, AdsNetwork& events) { events_ = &events; }

void ScriptedAdsProvider::SetVideoReady(bool ready) {
    if (ready == videoReady_) return;
    // Stored before the event goes out, so a handler that asks IsRewardedVideoAvailable sees the
    // new value. Before Init the change is kept but not reported.
    videoReady_ = ready;
    if (events_ != nullptr) events_->OnRewardedVideoAvailabilityChanged(ready);
}

void ScriptedAdsProvider::ShowRewardedVideo() {
    showingVideo_ = true;
    if (finishAtOnce) FinishVideo();
}

bool ScriptedAdsProvider::FinishVideo() {
    if (!showingVideo_ || events_ == nullptr) return false;
    // Cleared before the events, because they run the game's callback, which may show another
    // video and set the flag again.
    showingVideo_ = false;
    switch (nextOutcome) {
        case VideoOutcome::Watched:
            events_->OnRewardedVideoRewarded();
            events_->OnRewardedVideoClosed();
            break;
        case VideoOutcome::Cancelled: events_->OnRewardedVideoClosed(); break;
        case VideoOutcome::Failed: events_->OnRewardedVideoShowFailed(); break;
    }
    return true;
}

void ScriptedAdsProvider::ShowInterstitial() {
    // A shown interstitial is used up. LoadInterstitial only counts requests here, so the script
    // must set this flag again to offer another.
    interstitialReady = false;
    OpenInterstitial();
}

void ScriptedAdsProvider::OpenInterstitial() {
    if (events_ != nullptr) events_->OnInterstitialOpened();
}

void ScriptedAdsProvider::CloseInterstitial() {
    if (events_ != nullptr) events_->OnInterstitialClosed();
}

void ScriptedAdsProvider::LoadBanner() {
    ++bannerLoads_;
    bannerLoadPending_ = true;
}

bool ScriptedAdsProvider::FinishBannerLoad(bool loaded) {
    if (!bannerLoadPending_ || events_ == nullptr) return false;
    // Cleared before the event, since AdsNetwork answers a failure by loading again. After one
    // load, FinishBannerLoad(false) leaves bannerLoads_ at 2 and a new load pending.
    bannerLoadPending_ = false;
    if (loaded) events_->OnBannerLoaded();
    else events_->OnBannerLoadFailed();
    return true;
}

void ScriptedAdsProvider::BannerScreen(bool presented) {
    if (events_ == nullptr) return;
    if (presented) events_->OnBannerScreenPresented();
    else events_->OnBannerScreenDismissed();
}

// ---- the adapter ---------------------------------------------------------------

void AdsNetwork::SetProvider(std::unique_ptr<IAdsProvider> provider) { provider_ = std::move(provider); }

// Requests go through this accessor, which creates a provider when none is installed. The queries
// in AdsManager use provider() instead, which may be null, so merely asking creates nothing.
IAdsProvider& AdsNetwork::Provider() {
    // The desktop game's own: house ads drawn by the game.
    if (!provider_) provider_ = std::make_unique<HouseAdsProvider>();
    return *provider_;
}

void AdsNetwork::Init(std::function<void(bool)> rewardVideoAvailableCallback,
                      std::function<void(bool)> /*offerWallAvailableCallback*/) {
    mRewardVideoAvailableCallback = std::move(rewardVideoAvailableCallback);
    // The key is static, so a value set earlier or by a previous Init is kept. A malformed key
    // only logs a warning and is still passed on.
    if (sAppKey.empty()) sAppKey = AdsSetting("ads_app_key", kDefaultAppKey);
    if (!IsAppKey(sAppKey)) engine::Log::Warning("Ads: the ads_app_key setting is not 8 hexadecimal characters");
    // Must precede the two loads: the provider needs this object before it can report how they
    // ended.
    Provider().Init(sAppKey, *this);
    Provider().LoadInterstitial();
    Provider().LoadBanner();
}

bool AdsNetwork::PlayRewardVideo(VideoEnd callback) {
    // One video at a time: a request still waiting ends as cancelled before the new one starts.
    // Looped, as the ended one's callback may itself ask for a video.
    while (mOnAdsVideoEnd) {
        // Emptying the slot first lets the callback store a request of its own there. The next
        // pass then ends that one too, so the outermost request is the one that goes ahead.
        VideoEnd earlier = std::exchange(mOnAdsVideoEnd, nullptr);
        mCanReward = false;
        earlier(AdsVideoEndError::UserCancel);
    }
    if (Provider().IsRewardedVideoAvailable()) {
        mCanReward = false;
        // Stored before showing, because a provider may finish inside ShowRewardedVideo.
        // ScriptedAdsProvider does so with finishAtOnce, and its closing event must find the
        // callback here.
        mOnAdsVideoEnd = std::move(callback);
        Provider().ShowRewardedVideo();
        return true;
    }
    if (callback) callback(AdsVideoEndError::UserCancel);
    return false;
}

bool AdsNetwork::ShowInterstitial() {
    if (Provider().IsInterstitialReady()) {
        Provider().ShowInterstitial();
        return true;
    }
    // Nothing is shown later for this call; the load only gives a later call a chance to succeed.
    Provider().LoadInterstitial();
    return false;
}

void AdsNetwork::LoadBanner() { Provider().LoadBanner(); }

void AdsNetwork::OnRewardedVideoAvailabilityChanged(bool available) {
    if (mRewardVideoAvailableCallback) mRewardVideoAvailableCallback(available);
}

// Only records the reward; the callback waits for the close. Rewarded then closed reports None,
// while closed alone reports UserCancel.
void AdsNetwork::OnRewardedVideoRewarded() { mCanReward = true; }

void AdsNetwork::OnRewardedVideoClosed() {
    // Taken out before the call, so the callback may start another video.
    VideoEnd pending = std::exchange(mOnAdsVideoEnd, nullptr);
    // Reset along with the slot, so this reward can't count for the next video. A repeated close
    // finds no callback and does nothing.
    const bool rewarded = std::exchange(mCanReward, false);
    if (pending) pending(rewarded ? AdsVideoEndError::None : AdsVideoEndError::UserCancel);
}

void AdsNetwork::OnRewardedVideoShowFailed() {
    // Told, not dropped: a result menu waiting on the video would otherwise stay stuck.
    VideoEnd pending = std::exchange(mOnAdsVideoEnd, nullptr);
    mCanReward = false;
    if (pending) pending(AdsVideoEndError::ShowFailed);
}

void AdsNetwork::OnInterstitialOpened() { mIsShowingInterstitial = true; }

void AdsNetwork::OnInterstitialClosed() {
    mIsShowingInterstitial = false;
    // Requests the next interstitial as soon as one closes, so that it can be ready by the next
    // ShowInterstitial.
    Provider().LoadInterstitial();
}

void AdsNetwork::OnInterstitialLoadFailed() { Provider().LoadInterstitial(); }

void AdsNetwork::OnBannerLoaded() {
    // The wish is read when the load finishes, not when it was requested. Init loads a banner
    // before the game has asked for one, and with ShouldShowBanner still false that banner is
    // hidden.
    const AdsManager* ads = AdsManager::Peek();
    if (ads != nullptr && ads->ShouldShowBanner) Provider().DisplayBanner();
    else Provider().HideBanner();
}

void AdsNetwork::OnBannerLoadFailed() { Provider().LoadBanner(); }

void AdsNetwork::OnBannerScreenPresented() { mIsBannerShowing = true; }

void AdsNetwork::OnBannerScreenDismissed() { mIsBannerShowing = false; }

// ---- the facade ----------------------------------------------------------------

void AdsManager::Awake() { engine::DontDestroyOnLoad(gameObject()); }

void AdsManager::Init() {
    AdsNetwork::I()->Init(
        [](bool available) {
            // Looked up on each event instead of captured at Init, so an event arriving when there
            // is no manager is dropped.
            if (AdsManager* ads = AdsManager::Peek()) ads->OnAdsVideoAvaiable.Invoke(available);
        },
        [](bool) {});
}

bool AdsManager::IsVideoAvaiable() const {
    const IAdsProvider* p = AdsNetwork::I()->provider();
    return p != nullptr && p->IsRewardedVideoAvailable();
}

bool AdsManager::ShowVideo(AdsNetwork::VideoEnd callback) {
    return AdsNetwork::I()->PlayRewardVideo(std::move(callback));
}

bool AdsManager::IsInterstitialAvaiable() const {
    const IAdsProvider* p = AdsNetwork::I()->provider();
    return p != nullptr && p->IsInterstitialReady();
}

bool AdsManager::ShowInterstitial() { return AdsNetwork::I()->ShowInterstitial(); }

bool AdsManager::IsShowInterstitial() const { return AdsNetwork::I()->mIsShowingInterstitial; }

void AdsManager::ShowBanner() {
    // Set before loading, as a provider may answer at once and OnBannerLoaded would otherwise hide
    // the banner.
    ShouldShowBanner = true;
    AdsNetwork::I()->LoadBanner();
}

void AdsManager::HideBanner() {
    // Clearing the wish also covers a load still under way, which then ends in HideBanner.
    ShouldShowBanner = false;
    if (IAdsProvider* p = AdsNetwork::I()->provider()) p->HideBanner();
}

bool AdsManager::IsBannerShowing() const { return AdsNetwork::I()->mIsBannerShowing; }

void AdsManager::LoadBanner() { AdsNetwork::I()->LoadBanner(); }

void AdsManager::OnApplicationPause(bool paused) {
    // Pausing can happen before Init has created a provider; there is then nothing to tell.
    if (IAdsProvider* p = AdsNetwork::I()->provider()) p->SetPaused(paused);
}

}  // namespace kestrix
