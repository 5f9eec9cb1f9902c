#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "services/AdsManager.h"

namespace kestrix::engine {
class Button;
class GameObject;
class Text;
class Transform;
class UIImage;
class UISkeleton;
}  // namespace kestrix::engine

namespace kestrix {

class HouseAdsProvider;

/// The full-screen house advertisement: an animated card for one fighter of the
/// roster. As a rewarded "video" it counts down and pays out only when watched to
/// the end; as an interstitial it can be skipped after a moment. It runs on real
/// time (a paused game does not stop it; the app in the background does).
class HouseAdCard : public engine::Component {
public:
    enum class Kind : uint8_t { Video, Interstitial };

    engine::Ref<engine::UISkeleton> fighterView;
    engine::Ref<engine::Text> nameText;
    engine::Ref<engine::Text> taglineText;
    engine::Ref<engine::Text> countdownText;
    engine::Ref<engine::UIImage> progressBar;
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Text> closeLabel;

    /// Shows the card for `fighter` (a roster index; out of range: the stand-in figure).
    void Begin(Kind kind, int fighter, float seconds, bool closesItselfEarly);
    /// The close button (and Back): ends the card; a video closed before its end pays nothing.
    void Close();
    /// Ends the card now, reporting as a close does (an interstitial that gives way to a video).
    void End();
    [[nodiscard]] bool showing() const { return showing_; }
    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] bool rewarded() const { return rewarded_; }
    [[nodiscard]] float elapsed() const { return elapsed_; }
    [[nodiscard]] float seconds() const { return seconds_; }

    void Update() override;

    HouseAdsProvider* owner = nullptr;
    bool paused = false;
    /// How long the card stays after the reward before it closes by itself.
    static constexpr float kEndCardSeconds = 3.0f;
    /// An interstitial's close button comes after this share of its length.
    static constexpr float kSkipShare = 0.4f;

private:
    void Refresh();
    void NextMove();

    Kind kind_ = Kind::Video;
    float seconds_ = 15.0f;
    float elapsed_ = 0.0f;
    float moveClock_ = 0.0f;
    int move_ = 0;
    bool showing_ = false;
    bool rewarded_ = false;
    bool closesItselfEarly_ = false;
    int shownSecond_ = -1;
};

/// The house banner for one fighter of the roster, as an advertising service draws one: a
/// standard-size strip at the bottom right of the screen over the menus. The menus keep their
/// layout (the banner-strip operations of the menu manager are left to whoever wants to use them).
class HouseAdBanner : public engine::Component {
public:
    engine::Ref<engine::UISkeleton> fighterView;
    engine::Ref<engine::Text> nameText;
    static constexpr float kWidth = 468.0f;
    static constexpr float kHeight = 50.0f;

    void ShowFighter(int fighter);
};

/// The desktop advertising service: house ads drawn by the game itself. Videos are
/// always ready unless the "ads_video" setting (environment KESTRIX_ADS_VIDEO)
/// says "unavailable"; "cancel" closes each video before its end, "fail" makes
/// each showing fail. "ads_video_seconds" sets the card's length (15 s by default);
/// "ads_interstitial" = "off" leaves interstitials out (tests timed without them).
/// Whatever the service reports reaches the adapter on the main thread, a frame
/// after the request at the earliest, as a real service answers.
class HouseAdsProvider : public IAdsProvider {
public:
    enum class VideoMode : uint8_t { Ready, Unavailable, Cancel, Fail };
    struct Options {
        VideoMode video = VideoMode::Ready;
        float videoSeconds = 15.0f;
        float interstitialSeconds = 5.0f;
        /// Real seconds an interstitial takes to load: none is ready at the first battle of a
        /// run, and they come no more often than this.
        float interstitialLoadSeconds = 45.0f;
        /// "ads_interstitial" = "off" (environment KESTRIX_ADS_INTERSTITIAL): none ever loads.
        bool interstitials = true;
    };
    static constexpr float kDefaultVideoSeconds = 15.0f;

    /// The options from the settings; an unknown "ads_video" value logs one line and counts as ready.
    [[nodiscard]] static Options FromSettings();

    HouseAdsProvider();
    /// Fixed options (tests); otherwise they are read at Init.
    explicit HouseAdsProvider(Options options);
    ~HouseAdsProvider() override;
    HouseAdsProvider(const HouseAdsProvider&) = delete;
    HouseAdsProvider& operator=(const HouseAdsProvider&) = delete;

    void Init(const std::string& appKey, AdsNetwork& events) override;
    [[nodiscard]] bool IsRewardedVideoAvailable() const override;
    void ShowRewardedVideo() override;
    [[nodiscard]] bool IsInterstitialReady() const override;
    void ShowInterstitial() override;
    void LoadInterstitial() override;
    void LoadBanner() override;
    void DisplayBanner() override;
    void HideBanner() override;
    void SetPaused(bool paused) override;

    [[nodiscard]] const Options& options() const { return options_; }
    /// The card and banner as built (null before their first use).
    [[nodiscard]] HouseAdCard* card() const;
    [[nodiscard]] HouseAdBanner* banner() const;
    [[nodiscard]] bool bannerDisplayed() const { return bannerDisplayed_; }

    // The card's reports.
    void CardRewarded();
    void CardClosed(HouseAdCard::Kind kind);

private:
    /// Runs `report` on the main thread at the end of this frame, unless this provider is gone by then.
    void Later(std::function<void(AdsNetwork&)> report);
    HouseAdCard* Card();
    engine::Transform* CanvasTransform();
    HouseAdBanner* Banner();
    [[nodiscard]] int PickFighter() const;

    Options options_;
    bool optionsFixed_ = false;
    AdsNetwork* events_ = nullptr;
    bool interstitialLoading_ = false;
    double interstitialReadyAt_ = 0.0;
    bool bannerDisplayed_ = false;
    bool paused_ = false;
    std::shared_ptr<HouseAdsProvider*> alive_;
    engine::Ref<engine::GameObject> canvas_;
    engine::Ref<HouseAdCard> card_;
    engine::Ref<HouseAdBanner> banner_;
};

}  // namespace kestrix
