#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/Singleton.h"

namespace kestrix {

class AdsNetwork;

/// The advertising service's side, as the adapter sees it: requests go in here,
/// and the service answers by calling the adapter's event handlers on the main thread.
class IAdsProvider {
public:
    virtual ~IAdsProvider() = default;
    virtual void Init(const std::string& appKey, AdsNetwork& events) = 0;
    [[nodiscard]] virtual bool IsRewardedVideoAvailable() const = 0;
    virtual void ShowRewardedVideo() = 0;
    [[nodiscard]] virtual bool IsInterstitialReady() const = 0;
    virtual void ShowInterstitial() = 0;
    virtual void LoadInterstitial() = 0;
    virtual void LoadBanner() = 0;
    virtual void DisplayBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void SetPaused(bool paused) = 0;
};

/// A stand-in service whose answers a test (or a developer) scripts. With nothing
/// scripted no video and no interstitial is ever ready, as with no network.
class ScriptedAdsProvider : public IAdsProvider {
public:
    /// How the next rewarded video ends once shown.
    enum class VideoOutcome {
        Watched,    // rewarded, then closed
        Cancelled,  // closed before the reward
        Failed,     // the service could not show it
    };

    VideoOutcome nextOutcome = VideoOutcome::Watched;
    /// Deliver a shown video's events at once instead of on FinishVideo().
    bool finishAtOnce = false;
    bool interstitialReady = false;

    /// Makes a video ready or not, reporting the change as the service would.
    void SetVideoReady(bool ready);
    /// Ends the video being shown with `nextOutcome`; false if none is shown.
    bool FinishVideo();
    /// Reports the banner load asked for last as done (or failed).
    bool FinishBannerLoad(bool loaded = true);
    /// Presents or dismisses the banner's screen, as the service reports it.
    void BannerScreen(bool presented);
    /// Opens and closes the interstitial being shown.
    void OpenInterstitial();
    void CloseInterstitial();

    [[nodiscard]] bool showingVideo() const { return showingVideo_; }
    [[nodiscard]] int bannerLoads() const { return bannerLoads_; }
    [[nodiscard]] int interstitialLoads() const { return interstitialLoads_; }
    [[nodiscard]] bool bannerDisplayed() const { return bannerDisplayed_; }
    [[nodiscard]] bool paused() const { return paused_; }

    void Init(const std::string& appKey, AdsNetwork& events) override;
    [[nodiscard]] bool IsRewardedVideoAvailable() const override { return videoReady_; }
    void ShowRewardedVideo() override;
    [[nodiscard]] bool IsInterstitialReady() const override { return interstitialReady; }
    void ShowInterstitial() override;
    void LoadInterstitial() override { ++interstitialLoads_; }
    void LoadBanner() override;
    void DisplayBanner() override { bannerDisplayed_ = true; }
    void HideBanner() override { bannerDisplayed_ = false; }
    void SetPaused(bool paused) override { paused_ = paused; }

private:
    AdsNetwork* events_ = nullptr;
    bool videoReady_ = false;
    bool showingVideo_ = false;
    bool bannerLoadPending_ = false;
    bool bannerDisplayed_ = false;
    bool paused_ = false;
    int bannerLoads_ = 0;
    int interstitialLoads_ = 0;
};

/// What a rewarded video's callback is told.
enum class AdsVideoEndError : int32_t {
    UserCancel = 0,  // not watched to its reward (closed early, none ready, or replaced by a newer request)
    None = 1,        // watched: the reward may be given
    ShowFailed = 2,  // the service took the request but could not show the video
};

/// Reads an advertising setting: the environment (`KESTRIX_<KEY>`), else the settings file, else `fallback`.
[[nodiscard]] std::string AdsSetting(std::string_view key, std::string_view fallback);

/// The adapter between the game and the advertising service: turns the
/// service's events into the game's callbacks. Main thread only.
class AdsNetwork : public engine::Singleton<AdsNetwork> {
public:
    using VideoEnd = std::function<void(AdsVideoEndError)>;

    /// The game's key with the advertising network (8 hexadecimal characters): the
    /// "ads_app_key" setting, read at Init when nothing set it before.
    static inline std::string sAppKey;
    static constexpr const char* kDefaultAppKey = "6c1e94b2";

    std::function<void(bool)> mRewardVideoAvailableCallback;
    VideoEnd mOnAdsVideoEnd;
    bool mCanReward = false;
    bool mIsShowingInterstitial = false;
    bool mIsBannerShowing = false;

    /// Installs the service used from the next Init on (the scripted one by default).
    void SetProvider(std::unique_ptr<IAdsProvider> provider);
    [[nodiscard]] IAdsProvider* provider() const { return provider_.get(); }

    void Init(std::function<void(bool)> rewardVideoAvailableCallback,
              std::function<void(bool)> offerWallAvailableCallback);
    /// Shows a video when one is ready (true); otherwise tells `callback` UserCancel at once.
    /// Every callback is called exactly once: a request still pending when another comes
    /// is ended as UserCancel first, and a video that fails to show ends as ShowFailed.
    bool PlayRewardVideo(VideoEnd callback);
    bool ShowInterstitial();
    void LoadBanner();

    // The service's events.
    void OnRewardedVideoAvailabilityChanged(bool available);
    void OnRewardedVideoRewarded();
    void OnRewardedVideoClosed();
    void OnRewardedVideoShowFailed();
    void OnInterstitialOpened();
    void OnInterstitialClosed();
    void OnInterstitialLoadFailed();
    void OnBannerLoaded();
    void OnBannerLoadFailed();
    void OnBannerScreenPresented();
    void OnBannerScreenDismissed();

private:
    IAdsProvider& Provider();

    std::unique_ptr<IAdsProvider> provider_;
};

/// What the rest of the game calls for advertisements.
class AdsManager : public engine::SingletonMono<AdsManager> {
public:
    using AdsVideoEndError = kestrix::AdsVideoEndError;

    bool AutoRequestVideo = true;  // not consulted: the service loads videos itself
    engine::Event<bool> OnAdsVideoAvaiable;
    engine::Event<bool> OnOfferRewardAvaiable;  // there is no offer wall: never raised
    bool ShouldShowBanner = false;

    void Init();
    [[nodiscard]] bool IsVideoAvaiable() const;
    bool ShowVideo(AdsNetwork::VideoEnd callback);
    void RequestVideo() {}
    uint32_t RegisterAdsAvailableCallback(std::function<void(bool)> cb) {
        return OnAdsVideoAvaiable.Add(std::move(cb));
    }
    void UnRegisterAdsAvailableCallback(uint32_t token) { OnAdsVideoAvaiable.Remove(token); }
    [[nodiscard]] bool IsInterstitialAvaiable() const;
    bool ShowInterstitial();
    [[nodiscard]] bool IsShowInterstitial() const;
    [[nodiscard]] bool IsOfferWallAvaiable() const { return false; }
    bool ShowOfferWall(const std::function<void(bool)>& /*callback*/) { return false; }
    void ShowBanner();
    void HideBanner();
    [[nodiscard]] bool IsBannerShowing() const;
    void LoadBanner();

    /// Kept across scene loads, with the banner wish and the availability handlers.
    void Awake() override;
    void OnApplicationPause(bool paused) override;
};

}  // namespace kestrix
