/*
 * Draws the game's own advertisements, a full-screen card and a small banner, and reports to the
 * AdsNetwork what an advertising service would report. The provider builds its canvas, card and
 * banner on first use and keeps them for later showings. A showing starts in HouseAdCard::Begin,
 * then Update counts real time, pays the reward and closes the card, and the outcome returns
 * through the owner pointer to CardRewarded and CardClosed. Load, availability and failure reports
 * are posted to the main-thread queue through Later, while opening, reward, closing and banner
 * reports are direct calls. Init must come first, because it supplies the AdsNetwork that every
 * report needs.
 */
#include "services/HouseAds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/runtime/MainThreadQueue.h"
#include "engine/runtime/Services.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFactory.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UISkeleton.h"
#include "data/ConfigDataManager.h"
#include "fighters/FighterPortrait.h"
#include "ui/HudStyle.h"
#include "ui/menus/CanvasManager.h"

namespace kestrix {

using engine::Color;
using engine::Vector2;
using hud::Hex;

namespace {

// Over every menu, dialog and loading overlay: an advertisement covers the whole screen.
constexpr int kAdsCanvasOrder = 95;

// The moves a card cycles through, each for a moment, as a trailer would.
constexpr const char* kMoves[] = {"idle_1_1",       "Atk_Combo_0",      "Atk_Combo_1",
                                  "Normal_Skill_0", "buff_power_2_1_2", "Atk_Strong_1"};
// Six moves at 1.6 s make a cycle of about 9.6 s, so a 15 s video runs through them once and
// starts again.
constexpr float kMoveSeconds = 1.6f;

// Returns null for an index outside the roster and also while the fighter table is absent. The
// callers below turn null into a default look and name, so a card or banner can still be shown
// without fighter data.
const ConfigFighterRecord* Record(int fighter) {
    const ConfigFighter* fighters = ConfigDataManager::configFighter();
    if (fighters == nullptr || fighter < 0 || fighter >= static_cast<int>(fighters->records.size())) return nullptr;
    return &fighters->records[static_cast<size_t>(fighter)];
}

// An unknown fighter gets the Stickman look, so the -1 that PickFighter gives for an empty roster
// still puts a figure on screen.
void ShowFighter(engine::UISkeleton* view, int fighter, std::string_view animation) {
    if (view == nullptr) return;
    if (const ConfigFighterRecord* r = Record(fighter)) {
        (void)ApplyFighterLookToUISkeleton(*view, *r, animation);
    } else {
        (void)ApplyFighterLookToUISkeleton(*view, 0, "Stickman", animation);
    }
}

// The display name wins when it is set, and the record's plain name fills in for an empty one.
// Without a record the game's own name stands there.
std::string FighterName(int fighter) {
    const ConfigFighterRecord* r = Record(fighter);
    if (r == nullptr) return "KESTRIX";
    return r->display_name.empty() ? r->name : r->display_name;
}

// Builds the whole card once, wires its parts into the component and leaves it inactive until
// Begin. The caller still has to set owner and paused, as Card does; without an owner the card
// runs but reports nothing.
HouseAdCard* BuildCard(engine::Transform* parent) {
    engine::GameObject* root = engine::UI::CreateFullScreen("HouseAdCard", parent);
    engine::UIImage* backdrop = hud::Image("Backdrop", root->transform(), Hex("#07060b"));
    backdrop->rectTransform()->SetFullScreen();
    backdrop->raycastTarget = true;  // the card takes every press not meant for its button
    engine::UIImage* band = hud::Image("Band", root->transform(), Hex(hud::kAccent, 0.16f));
    hud::Place(band->gameObject(), {0.0f, 0.5f}, {0.0f, 0.5f}, {0, -40}, {1280, 300});
    engine::UIImage* stage = hud::Panel("Stage", root->transform(), Hex("#1b1926"), 40);
    hud::Place(stage->gameObject(), {0.0f, 0.5f}, {0.0f, 0.5f}, {70, -10}, {520, 560});
    engine::UIImage* rim = hud::Image("Rim", stage->transform(), Hex(hud::kAccent, 0.85f));
    hud::Place(rim->gameObject(), {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 0}, {440, 6});

    engine::GameObject* fighter = engine::UI::CreateElement("Fighter", root->transform());
    hud::Place(fighter, {0.0f, 0.5f}, {0.0f, 0.5f}, {90, -10}, {480, 520});
    auto* view = fighter->AddComponent<engine::UISkeleton>();
    view->fill = 0.92f;

    engine::Text* badge =
        hud::Label("AdBadge", root->transform(), "AD", 28, engine::FontFace::Title, Hex(hud::kInk), 0);
    engine::UIImage* badgeBack = hud::Panel("AdBadgeBack", root->transform(), Hex(hud::kAccent), 10);
    hud::Pin(badgeBack->gameObject(), {0.0f, 1.0f}, {30, -26}, {64, 38});
    // The label was created under the root, so it is moved into its coloured plate and stretched
    // over it. From then on the plate alone decides where the badge stands.
    badge->transform()->SetParent(badgeBack->transform(), false);
    badge->rectTransform()->SetFullScreen();
    badge->SetAlignment(engine::TextAnchor::MiddleCenter);

    engine::Text* name =
        hud::Label("FighterName", root->transform(), "", 104, engine::FontFace::Title, Hex(hud::kAccent), 4);
    hud::Place(name->gameObject(), {0.0f, 0.5f}, {0.0f, 0.5f}, {640, 90}, {600, 130});
    name->SetAlignment(engine::TextAnchor::MiddleLeft);
    engine::Text* tagline =
        hud::Label("Tagline", root->transform(), "", 34, engine::FontFace::Body, Hex(hud::kPaper), 2);
    hud::Place(tagline->gameObject(), {0.0f, 0.5f}, {0.0f, 0.5f}, {640, -5}, {600, 60});
    tagline->SetAlignment(engine::TextAnchor::MiddleLeft);
    engine::Text* game =
        hud::Label("GameName", root->transform(), "KESTRIX", 60, engine::FontFace::Title, Hex(hud::kPaper), 3);
    hud::Place(game->gameObject(), {0.0f, 0.5f}, {0.0f, 0.5f}, {640, -100}, {600, 80});
    game->SetAlignment(engine::TextAnchor::MiddleLeft);

    engine::Text* countdown =
        hud::Label("Countdown", root->transform(), "", 30, engine::FontFace::Title, Hex(hud::kPaper), 2);
    hud::Pin(countdown->gameObject(), {1.0f, 1.0f}, {-120, -28}, {420, 44});
    countdown->SetAlignment(engine::TextAnchor::MiddleRight);

    engine::UIImage* track = hud::Panel("ProgressTrack", root->transform(), Hex("#2a2833", 0.95f), 5);
    hud::Place(track->gameObject(), {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 30}, {1180, 10});
    engine::UIImage* bar = hud::Image("ProgressBar", track->transform(), Hex(hud::kAccent));
    bar->rectTransform()->SetFullScreen();
    // The bar spans its whole track and shows progress by its fill amount, which Refresh sets; its
    // rectangle never changes.
    bar->type = engine::ImageType::Filled;
    bar->SetFillAmount(0.0f);

    engine::Button* close =
        hud::RoundButton("CloseButton", root->transform(), "X", Hex(hud::kPaper), Hex(hud::kInk), 34, 30);
    hud::Pin(close->gameObject(), {1.0f, 1.0f}, {-28, -20}, {72, 60});
    auto* closeText = close->transform()->Find("Text");

    auto* card = root->AddComponent<HouseAdCard>();
    card->fighterView = view;
    card->nameText = name;
    card->taglineText = tagline;
    card->countdownText = countdown;
    card->progressBar = bar;
    card->closeButton = close;
    if (closeText != nullptr) card->closeLabel = closeText->gameObject()->GetComponent<engine::Text>();
    // The lambda holds a bare card pointer. The button sits below the card's own root object, so
    // the two belong to the same hierarchy. The press goes through Close, not End, so the skip
    // rule for interstitials applies to it.
    close->onClick.Add([card] { card->Close(); });
    root->SetActive(false);
    return card;
}

// The parent is either the menus' rectangle or the provider's canvas, chosen in Banner. The banner
// starts inactive, with no fighter and an empty message; DisplayBanner fills both in before it
// activates the object.
HouseAdBanner* BuildBanner(engine::Transform* parent) {
    // A standard banner at the bottom right, over the menus, where their buttons leave room (the
    // middle holds the selection's Fight); it takes no press, so anything it overlaps still works.
    engine::GameObject* root = engine::UI::CreateElement("HouseAdBanner", parent);
    hud::Place(root, {1.0f, 0.0f}, {1.0f, 0.0f}, {0, 0}, {HouseAdBanner::kWidth, HouseAdBanner::kHeight});
    engine::UIImage* back = hud::Panel("Back", root->transform(), Hex("#0b0a10", 0.96f), 10);
    back->rectTransform()->SetFullScreen();
    engine::UIImage* line = hud::Image("Line", root->transform(), Hex(hud::kAccent));
    hud::Place(line->gameObject(), {0.5f, 1.0f}, {0.5f, 1.0f}, {0, 0}, {HouseAdBanner::kWidth - 20, 2});

    engine::GameObject* fighter = engine::UI::CreateElement("Fighter", root->transform());
    hud::Place(fighter, {0.0f, 0.0f}, {0.0f, 0.0f}, {14, 2}, {60, 46});
    auto* view = fighter->AddComponent<engine::UISkeleton>();
    view->fill = 0.95f;
    engine::Text* name = hud::Label("Message", root->transform(), "", 24, engine::FontFace::Title, Hex(hud::kPaper), 2);
    hud::Place(name->gameObject(), {0.0f, 0.5f}, {0.0f, 0.5f}, {80, 0}, {250, 40});
    name->SetAlignment(engine::TextAnchor::MiddleLeft);
    engine::UIImage* pill = hud::Panel("Pill", root->transform(), Hex(hud::kAccent), 15);
    hud::Place(pill->gameObject(), {1.0f, 0.5f}, {1.0f, 0.5f}, {-40, 0}, {90, 30});
    engine::Text* play =
        hud::Label("PillText", pill->transform(), "PLAY", 22, engine::FontFace::Title, Hex(hud::kInk), 0);
    play->rectTransform()->SetFullScreen();
    play->SetAlignment(engine::TextAnchor::MiddleCenter);
    engine::Text* badge =
        hud::Label("AdBadge", root->transform(), "AD", 16, engine::FontFace::Title, Hex(hud::kAccent), 0);
    hud::Place(badge->gameObject(), {1.0f, 0.5f}, {1.0f, 0.5f}, {-10, 0}, {28, 24});

    auto* banner = root->AddComponent<HouseAdBanner>();
    banner->fighterView = view;
    banner->nameText = name;
    root->SetActive(false);
    return banner;
}

}  // namespace

// ---- the card -------------------------------------------------------------------

void HouseAdCard::Begin(Kind kind, int fighter, float seconds, bool closesItselfEarly) {
    kind_ = kind;
    // Refresh divides by this length, so the floor of 0.1 s keeps zero and negative values out of
    // the division.
    seconds_ = std::max(seconds, 0.1f);
    elapsed_ = 0.0f;
    moveClock_ = 0.0f;
    move_ = 0;
    rewarded_ = false;
    closesItselfEarly_ = closesItselfEarly;
    // No countdown second can be -1, so the Refresh at the end of Begin is sure to write the text
    // and set the close button for the new kind, whatever the last showing left there.
    shownSecond_ = -1;
    showing_ = true;
    gameObject()->SetActive(true);
    ShowFighter(fighterView.Get(), fighter, kMoves[0]);
    const std::string name = FighterName(fighter);
    if (engine::Text* t = nameText.Get()) t->SetText(name);
    if (engine::Text* t = taglineText.Get())
        t->SetText(kind == Kind::Video ? "Watch to the end for your reward" : "Now fighting in the tower");
    if (engine::EventSystem* events = engine::EventSystem::Current()) {
        // Keys and pads reach the close button, and Back closes the card, before anything below.
        events->PushBackHandler(gameObject(), [this] { Close(); });
        if (engine::Button* close = closeButton.Get()) events->SetSelected(close->gameObject());
    }
    Refresh();
}

// Serves the button, the Back handler and the card's own timeouts. For an interstitial of 5 s,
// calls before 2 s (5 × 0.4) do nothing. A video can be closed at any moment, and whether it paid
// was settled earlier in Update.
void HouseAdCard::Close() {
    if (!showing_) return;
    // An interstitial cannot be skipped before its close button shows.
    if (kind_ == Kind::Interstitial && elapsed_ < seconds_ * kSkipShare) return;
    End();
}

// Ends the card without the skip check, which is what a video needs when it takes over from an
// interstitial. The flag drops first and the report goes last, so the owner hears of the close
// when the card is already hidden and its Back handler removed. A second call finds the flag down
// and reports nothing.
void HouseAdCard::End() {
    if (!showing_) return;
    showing_ = false;
    gameObject()->SetActive(false);
    if (engine::EventSystem* events = engine::EventSystem::Current()) events->RemoveBackHandler(gameObject());
    if (owner != nullptr) owner->CardClosed(kind_);
}

// Wraps from the last move to the first. The move index advances even when the view is gone, so it
// stays within the table either way.
void HouseAdCard::NextMove() {
    move_ = (move_ + 1) % static_cast<int>(std::size(kMoves));
    if (engine::UISkeleton* view = fighterView.Get()) (void)view->SetAnimation(kMoves[move_], true);
}

// Advances one showing by a frame. A video passes through countdown, reward and end card: at 15 s
// it pays, and at 18 s (15 + 3) it closes by itself. An interstitial closes as soon as its length
// is reached. Each closing path returns before Refresh, so a card that has just been hidden is not
// updated again.
void HouseAdCard::Update() {
    if (!showing_ || paused) return;
    const float dt = engine::Time::unscaledDeltaTime();
    elapsed_ += dt;
    moveClock_ += dt;
    if (moveClock_ >= kMoveSeconds) {
        moveClock_ = 0.0f;
        NextMove();
    }
    if (kind_ == Kind::Video) {
        // This stands before the reward check and fires at half the length, 7.5 s of 15, so the
        // close is reported without a reward before it.
        if (closesItselfEarly_ && elapsed_ >= seconds_ * 0.5f) {
            Close();  // as a viewer who gives up halfway
            return;
        }
        if (!rewarded_ && elapsed_ >= seconds_) {
            // Set before the report, so the reward is paid once per showing although the time
            // condition stays true for the whole end card. Only Begin clears it.
            rewarded_ = true;
            if (owner != nullptr) owner->CardRewarded();
        }
        if (rewarded_ && elapsed_ >= seconds_ + kEndCardSeconds) {
            Close();
            return;
        }
    } else if (elapsed_ >= seconds_) {
        Close();
        return;
    }
    Refresh();
}

// Brings bar, countdown and close button in line with the elapsed time. Begin calls it once for
// the first picture and Update on each frame the card stays up.
void HouseAdCard::Refresh() {
    const float left = std::max(0.0f, seconds_ - elapsed_);
    // Rounding up keeps the count honest at its end: 14.2 s left reads 15, 0.3 s left reads 1, and
    // 0 appears only when the time is over.
    const int second = static_cast<int>(std::ceil(left));
    if (engine::UIImage* bar = progressBar.Get()) bar->SetFillAmount(elapsed_ / seconds_);
    // The bar moves on each call, but text and button are touched only when the whole second
    // changes. A rewarded video is let through although its second stays at 0.
    if (second == shownSecond_ && !(kind_ == Kind::Video && rewarded_)) return;
    shownSecond_ = second;
    std::string text;
    bool canClose = true;
    if (kind_ == Kind::Video) {
        text = rewarded_ ? "Reward earned!" : "Reward in " + std::to_string(second) + " s";
    } else {
        // For a 5 s interstitial the button is due at 2 s. The text reads "Skip in 2 s" at the
        // start and "Skip in 1 s" after one second; at two seconds the count reaches 0, the text
        // empties and the button appears.
        const int skipIn = static_cast<int>(std::ceil(std::max(0.0f, seconds_ * kSkipShare - elapsed_)));
        canClose = skipIn == 0;
        text = canClose ? "" : "Skip in " + std::to_string(skipIn) + " s";
    }
    if (engine::Text* t = countdownText.Get()) t->SetText(text);
    if (engine::Button* close = closeButton.Get()) close->gameObject()->SetActive(canClose);
    // The close button takes the selection only when nothing holds it, so a selection the player
    // already has is left alone. This matters for interstitials, whose button is inactive at
    // first.
    if (canClose) {
        if (engine::EventSystem* events = engine::EventSystem::Current();
            events != nullptr && events->selected() == nullptr && closeButton.Get() != nullptr)
            events->SetSelected(closeButton->gameObject());
    }
}

// ---- the banner -------------------------------------------------------------------

void HouseAdBanner::ShowFighter(int fighter) {
    // The namespace is spelled out because this method's own name hides the free function of the
    // same name.
    kestrix::ShowFighter(fighterView.Get(), fighter, "idle_1_1");
    if (engine::Text* t = nameText.Get()) t->SetText("Fight as " + FighterName(fighter));
}

// ---- the service -------------------------------------------------------------------

HouseAdsProvider::Options HouseAdsProvider::FromSettings() {
    Options o;
    const std::string video = AdsSetting("ads_video", "ready");
    if (video == "unavailable") {
        o.video = VideoMode::Unavailable;
    } else if (video == "cancel") {
        o.video = VideoMode::Cancel;
    } else if (video == "fail") {
        o.video = VideoMode::Fail;
    } else if (video != "ready") {
        engine::Log::Warning("Ads: ads_video '%s' is not ready, unavailable, cancel or fail; ready kept",
                             video.substr(0, 40).c_str());
    }
    o.interstitials = AdsSetting("ads_interstitial", "on") != "off";
    const std::string seconds = AdsSetting("ads_video_seconds", "");
    if (!seconds.empty()) {
        char* end = nullptr;
        const double v = std::strtod(seconds.c_str(), &end);
        // The whole text must be a number within range, so "12s" is refused because parsing stops
        // at the "s". With "8" the video lasts 8 s and the interstitial keeps its 5 s; with "2"
        // both last 2 s.
        if (end != nullptr && *end == '\0' && std::isfinite(v) && v >= 0.1 && v <= 120.0) {
            o.videoSeconds = static_cast<float>(v);
            // A shortened card shortens the interstitial with it.
            o.interstitialSeconds = std::min(o.interstitialSeconds, o.videoSeconds);
        } else {
            engine::Log::Warning("Ads: ads_video_seconds is not a number of seconds from 0.1 to 120; %g kept",
                                 static_cast<double>(o.videoSeconds));
        }
    }
    return o;
}

// The shared cell holds this provider's address until the destructor clears it. Reports waiting in
// the queue keep the cell alive and look there, instead of holding a pointer to a provider that
// may be gone.
HouseAdsProvider::HouseAdsProvider() : alive_(std::make_shared<HouseAdsProvider*>(this)) {}

HouseAdsProvider::HouseAdsProvider(Options options)
    : options_(options), optionsFixed_(true), alive_(std::make_shared<HouseAdsProvider*>(this)) {}

// Card and banner are scene objects that can outlive this call, so the card loses its owner
// pointer first. A banner placed in the menus' rectangle is not below the canvas and has to be
// destroyed by itself; one on the canvas goes with it.
HouseAdsProvider::~HouseAdsProvider() {
    *alive_ = nullptr;
    if (HouseAdCard* c = card_.Get()) c->owner = nullptr;
    HouseAdBanner* b = banner_.Get();
    engine::GameObject* canvas = canvas_.Get();
    if (b != nullptr && (canvas == nullptr || b->transform()->parent() != canvas->transform()))
        engine::Destroy(b->gameObject());
    if (canvas != nullptr) engine::Destroy(canvas);
}

// Creates the canvas on the first request, and again if the old one has been destroyed, since the
// reference then yields null. It is kept across scene loads so that a change of scene does not
// take a running card away.
engine::Transform* HouseAdsProvider::CanvasTransform() {
    if (engine::GameObject* c = canvas_.Get()) return c->transform();
    engine::GameObject* canvas = engine::UI::CreateCanvas("HouseAdsCanvas", kAdsCanvasOrder);
    engine::DontDestroyOnLoad(canvas);
    canvas_ = canvas;
    return canvas->transform();
}

// Events are looked up when the report runs, not when it is posted. With no main-thread queue the
// report is dropped.
void HouseAdsProvider::Later(std::function<void(AdsNetwork&)> report) {
    std::shared_ptr<engine::MainThreadQueue> queue = engine::Services::MainThread();
    if (!queue) return;
    (void)queue->Post([alive = alive_, report = std::move(report)] {
        HouseAdsProvider* self = *alive;
        if (self != nullptr && self->events_ != nullptr) report(*self->events_);
    });
}

// The AdsNetwork is kept as a bare pointer, so it must live as long as this provider may report to
// it. Options given to the constructor win over the settings, which are otherwise read here.
void HouseAdsProvider::Init(const std::string& /*appKey*/, AdsNetwork& events) {
    events_ = &events;
    if (!optionsFixed_) options_ = FromSettings();
    if (options_.video != VideoMode::Unavailable)
        Later([](AdsNetwork& n) { n.OnRewardedVideoAvailabilityChanged(true); });
}

bool HouseAdsProvider::IsRewardedVideoAvailable() const { return options_.video != VideoMode::Unavailable; }

int HouseAdsProvider::PickFighter() const {
    const ConfigFighter* fighters = ConfigDataManager::configFighter();
    const int count = fighters != nullptr ? static_cast<int>(fighters->records.size()) : 0;
    return count > 0 ? engine::Services::MenuRandom().Range(0, count) : -1;
}

HouseAdCard* HouseAdsProvider::Card() {
    if (HouseAdCard* c = card_.Get()) return c;
    HouseAdCard* c = BuildCard(CanvasTransform());
    c->owner = this;
    // A pause that arrived before the card was built is carried over here; later ones reach it
    // through SetPaused.
    c->paused = paused_;
    card_ = c;
    return c;
}

void HouseAdsProvider::ShowRewardedVideo() {
    // Failure is answered before the card is touched, so nothing appears on screen and an
    // interstitial already showing stays up.
    if (options_.video == VideoMode::Fail) {
        Later([](AdsNetwork& n) { n.OnRewardedVideoShowFailed(); });
        return;
    }
    // A second request while a card shows starts the card again: the adapter has ended the first.
    // An interstitial still up is ended first, so it reports its close.
    HouseAdCard* c = Card();
    if (c->showing() && c->kind() == HouseAdCard::Kind::Interstitial) c->End();
    c->Begin(HouseAdCard::Kind::Video, PickFighter(), options_.videoSeconds, options_.video == VideoMode::Cancel);
}

// Loading is simulated by a time stamp. A call at 10 s makes the interstitial ready at 55 s with
// the default 45 s, and another call at 30 s changes nothing, because the flag stays up until
// ShowInterstitial clears it. Repeated requests therefore cannot push the moment back.
void HouseAdsProvider::LoadInterstitial() {
    if (interstitialLoading_) return;
    interstitialLoading_ = true;
    interstitialReadyAt_ = engine::Time::realtimeAsDouble() + options_.interstitialLoadSeconds;
}

bool HouseAdsProvider::IsInterstitialReady() const {
    return options_.interstitials && interstitialLoading_ && engine::Time::realtimeAsDouble() >= interstitialReadyAt_;
}

// Giving way to a video leaves the loading flag alone, so the interstitial stays ready for a later
// try. Once it is shown, the flag drops and a new LoadInterstitial has to start the next wait.
void HouseAdsProvider::ShowInterstitial() {
    HouseAdCard* c = Card();
    if (c->showing() && c->kind() == HouseAdCard::Kind::Video) return;  // a video keeps the screen; this one waits
    interstitialLoading_ = false;
    c->Begin(HouseAdCard::Kind::Interstitial, PickFighter(), options_.interstitialSeconds, false);
    if (events_ != nullptr) events_->OnInterstitialOpened();
}

void HouseAdsProvider::CardRewarded() {
    if (events_ != nullptr) events_->OnRewardedVideoRewarded();
}

void HouseAdsProvider::CardClosed(HouseAdCard::Kind kind) {
    if (events_ == nullptr) return;
    if (kind == HouseAdCard::Kind::Video) {
        events_->OnRewardedVideoClosed();
    } else {
        events_->OnInterstitialClosed();
    }
}

HouseAdBanner* HouseAdsProvider::Banner() {
    if (HouseAdBanner* b = banner_.Get()) return b;
    // In the menus' "Ads" rectangle when they are there (over the menus, under the dialogs), else on its own.
    CanvasManager* menus = CanvasManager::Peek();
    engine::RectTransform* ads = menus != nullptr ? menus->AdsRectTrans.Get() : nullptr;
    HouseAdBanner* b = BuildBanner(ads != nullptr ? ads->transform() : CanvasTransform());
    banner_ = b;
    return b;
}

void HouseAdsProvider::LoadBanner() {
    Later([](AdsNetwork& n) { n.OnBannerLoaded(); });
}

// Each call picks a new fighter, but only the first one after a hide activates the banner and
// reports it as presented. HideBanner mirrors this, so presented and dismissed reports alternate.
void HouseAdsProvider::DisplayBanner() {
    HouseAdBanner* b = Banner();
    b->ShowFighter(PickFighter());
    if (bannerDisplayed_) return;
    bannerDisplayed_ = true;
    b->gameObject()->SetActive(true);
    if (events_ != nullptr) events_->OnBannerScreenPresented();
}

void HouseAdsProvider::HideBanner() {
    if (!bannerDisplayed_) return;
    bannerDisplayed_ = false;
    if (HouseAdBanner* b = banner_.Get()) b->gameObject()->SetActive(false);
    if (events_ != nullptr) events_->OnBannerScreenDismissed();
}

// Remembers the state even when no card exists yet, since Card copies it into a new one. A paused
// card keeps its place on screen while its time stands still.
void HouseAdsProvider::SetPaused(bool paused) {
    paused_ = paused;
    if (HouseAdCard* c = card_.Get()) c->paused = paused;
}

HouseAdCard* HouseAdsProvider::card() const { return card_.Get(); }

HouseAdBanner* HouseAdsProvider::banner() const { return banner_.Get(); }

}  // namespace kestrix
