/*
 * Covers the interface while menus change or scenes load, and builds the persistent canvases these
 * covers live on. LoadUIView is a small state machine: fade in, run the start callback, wait for
 * an end request, fade out, run the end callbacks. A LoadingScreen fades in, runs a coroutine that
 * loads the scene and moves the bar, then stays up until Hide is called; reaching 100 % does not
 * remove it. Both hold the event system's input under their own pointer, so each hold must be
 * released by the same object. LoadBattle may put an interstitial between the cover and the load.
 */
#include "ui/menus/LoadingOverlays.h"

#include <cmath>
#include <string>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/runtime/Services.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFactory.h"
#include "engine/ui/UIImage.h"
#include "services/AdsManager.h"
#include "services/SceneSetup.h"
#include "services/TrackingManager.h"
#include "ui/HudStyle.h"
#include "ui/menus/CanvasManager.h"
#include "ui/menus/DialogManager.h"
#include "ui/menus/LayoutParts.h"

namespace kestrix {

using engine::Color;
using hud::Hex;

namespace {
// The one place an overlay holds the interface's input: from the moment it shows until it has gone.
void HoldInput(const engine::Object* owner, bool hold) {
    // With no event system there is no input to hold, so the overlays still work without one.
    engine::EventSystem* events = engine::EventSystem::Current();
    if (events == nullptr) return;
    if (hold) {
        events->BlockInput(owner);
    } else {
        events->UnblockInput(owner);
    }
}
}  // namespace

// ---- navigation overlay

void LoadUIView::Awake() {
    canv = gameObject()->GetComponent<engine::CanvasGroup>();
    if (!canv) canv = gameObject()->AddComponent<engine::CanvasGroup>();
    // Starts transparent and inactive in step with state_, which begins as Hidden.
    canv->alpha = 0.0f;
    Show(false);
}

void LoadUIView::OnDestroy() { tween_.Kill(); }

void LoadUIView::Show(bool on) {
    // The hold is updated even when the active flag already matches, so it cannot drift from what
    // was asked.
    if (gameObject()->activeSelf() != on) gameObject()->SetActive(on);
    HoldInput(this, on);
}

bool LoadUIView::StartLoadView(std::function<void()> callback) {
    // Presses under the veil never get here; this refuses the rest (code, a tap in the same frame).
    if (state_ != State::Hidden) return false;
    state_ = State::FadingIn;
    startCallback_ = std::move(callback);
    Show(true);
    engine::CanvasGroup* group = canv.Get();
    // The tween writes straight into the group's alpha, so it is bound to this view and also
    // killed in OnDestroy. Real time lets it finish while the game's time scale is 0.
    tween_ = engine::Tween::Fade(&group->alpha, 1.0f, kFadeSeconds).SetRealtime().BindTo(this).OnComplete([this] {
        state_ = State::Shown;
        // Moved to a local first, so the member is already free if the callback starts another
        // navigation. The state is Shown by now, so a callback that calls EndLoadView starts the
        // fade-out directly.
        std::function<void()> cb = std::move(startCallback_);
        startCallback_ = nullptr;
        if (cb) cb();
        // An end asked for while fading in (a push that came early) happens now.
        if (endPending_ && state_ == State::Shown) {
            endPending_ = false;
            FadeOut();
        }
    });
    return true;
}

void LoadUIView::EndLoadView(std::function<void()> callback) {
    // Queued before the state is looked at, so every branch leads to the same list and callbacks
    // run in the order they were asked for.
    if (callback) endCallbacks_.push_back(std::move(callback));
    switch (state_) {
        case State::Hidden: Finish(); return;
        // Asked 0.1 s into the 0.3 s fade-in, the veil still reaches full opacity at 0.3 s, runs
        // the start callback, and only then fades out.
        case State::FadingIn: endPending_ = true; return;
        case State::FadingOut: return;  // the running fade will run it
        case State::Shown: FadeOut(); return;
    }
}

void LoadUIView::FadeOut() {
    // A paused game skips the fade, so the end callbacks run inside this call instead of 0.3 s
    // later.
    if (engine::Time::timeScale() <= 0.0f) {
        Finish();
        return;
    }
    state_ = State::FadingOut;
    engine::CanvasGroup* group = canv.Get();
    tween_ = engine::Tween::Fade(&group->alpha, 0.0f, kFadeSeconds).SetRealtime().BindTo(this).OnComplete([this] {
        Finish();
    });
}

void LoadUIView::Finish() {
    // The view is fully reset before any callback runs, so a callback can start the next
    // navigation without being refused.
    state_ = State::Hidden;
    endPending_ = false;
    if (engine::CanvasGroup* group = canv.Get()) group->alpha = 0.0f;
    Show(false);
    // The list is moved out because a callback may call EndLoadView, which would otherwise grow
    // the vector being walked.
    std::vector<std::function<void()>> callbacks = std::move(endCallbacks_);
    endCallbacks_.clear();
    for (auto& cb : callbacks) cb();
}

// ---- scene loading overlays

void LoadingScreen::OnEnable() { SetPercent(0); }

void LoadingScreen::SetPercent(int percent) {
    percent_ = percent;
    if (engine::Text* t = progressTx.Get()) t->SetText("Loading... " + std::to_string(percent) + "%");
    // The fill is a fraction: 45 percent gives 0.45.
    if (engine::UIImage* bar = ProgressImage.Get()) bar->SetFillAmount(static_cast<float>(percent) / 100.0f);
}

void LoadingScreen::KillFades() {
    groupFade_.Kill();
    pictureFade_.Kill();
}

bool LoadingScreen::shown() const { return gameObject()->activeSelf() && !hiding_; }

bool LoadingScreen::FadeIn(std::function<void()> then) {
    // Covering and loading together span the time from the request to the loaded scene. A screen
    // that is only fading out is accepted, and its fades are killed below so that they do not
    // compete with the new ones.
    if (covering_ || loading_) return false;
    covering_ = true;
    hiding_ = false;
    KillFades();
    gameObject()->SetActive(true);
    HoldInput(this, true);
    if (engine::UIImage* picture = LoadingImage.Get())
        pictureFade_ = engine::Tween::Fade(&picture->color, 1.0f, 0.3f).BindTo(this);
    engine::CanvasGroup* group = canv.Get();
    groupFade_ = engine::Tween::Fade(&group->alpha, 1.0f, 0.3f).BindTo(this).OnComplete([this, then = std::move(then)] {
        // Cleared just before the callback, which for both screens calls StartLoad and sets
        // loading_ in the same call, so no frame passes in which a second request could slip in.
        covering_ = false;
        if (then) then();
    });
    return true;
}

void LoadingScreen::ShowAtOnce() {
    KillFades();
    // Dropping a fade-in here also drops what it was to run: its callback hangs on the killed
    // tween.
    covering_ = false;
    hiding_ = false;
    gameObject()->SetActive(true);
    HoldInput(this, true);
    if (engine::UIImage* picture = LoadingImage.Get()) picture->color.a = 1.0f;
    if (engine::CanvasGroup* group = canv.Get()) group->alpha = 1.0f;
}

void LoadingScreen::Hide() {
    if (!gameObject()->activeSelf()) return;
    KillFades();
    covering_ = false;
    // From here shown() is false although the object stays active, and input remains held, until
    // the fade completes.
    hiding_ = true;
    if (engine::UIImage* picture = LoadingImage.Get())
        pictureFade_ = engine::Tween::Fade(&picture->color, 0.0f, 0.3f).BindTo(this);
    engine::CanvasGroup* group = canv.Get();
    groupFade_ = engine::Tween::Fade(&group->alpha, 0.0f, 0.3f).BindTo(this).OnComplete([this] {
        hiding_ = false;
        gameObject()->SetActive(false);
        HoldInput(this, false);
    });
}

namespace {
// A coroutine outlives the call that starts it, so the callbacks are taken by value and kept in
// its frame; references to the caller's arguments would dangle after the first wait.
engine::Routine LoadRoutine(LoadingScreen* self, int index, std::function<void(int)> setPercent,
                            std::function<void(int)> done, std::function<bool()> waitFirst) {
    if (waitFirst) co_await engine::WaitUntil{waitFirst};
    std::shared_ptr<engine::AsyncOperation> op = engine::World::Current()->scenes().LoadSceneAsync(index);
    int percent = 0;
    // Needed when the screen was still active from an earlier load, since OnEnable did not run to
    // reset it.
    setPercent(0);
    while (percent < 100) {
        co_await engine::NextFrame{};
        // Rounding down keeps 0.999 at 99, so the loop ends only when progress reaches 1. Without
        // an operation the percentage jumps to 100 after one frame, and done still runs.
        percent = op != nullptr ? static_cast<int>(std::floor(op->progress * 100.0f)) : 100;
        setPercent(percent);
    }
    (void)self;
    done(index);
}
}  // namespace

void LoadingScreen::StartLoad(int index, std::function<bool()> waitFirst) {
    loading_ = true;
    StartCoroutine(LoadRoutine(
        this, index, [this](int p) { SetPercent(p); },
        [this](int i) {
            // Cleared before the hook, so OnLoaded sees the screen as no longer loading.
            loading_ = false;
            OnLoaded(i);
        },
        std::move(waitFirst)));
}

void LoadMainMenu::ShowBackground(int insceneIndex) {
    (void)FadeIn([this, insceneIndex] { StartLoad(insceneIndex); });
}

// Brings back the banner that EnterBattle took down, for scenes other than the battle.
void LoadMainMenu::OnLoaded(int index) {
    if (index != SceneIndex::Battle) AdsManager::I()->ShowBanner();
}

void LoadBattle::EnterBattle(std::function<void()> callback) {
    // A call during the fade-in passes this test, but FadeIn refuses it and its callback never
    // runs.
    if (loading()) return;
    AdsManager::I()->HideBanner();
    (void)FadeIn([this, callback = std::move(callback)] {
        // Every other battle opens with an interstitial; the load waits for it to close.
        bool shown = false;
        // A fresh draw each time, not strict alternation: 49 asks for an interstitial, 50 goes
        // straight to the load. The event is tracked before the request, so it counts attempts,
        // and shown stays false when no advertisement appears.
        if (engine::Services::MenuRandom().Range(0, 100) < 50) {
            TrackingManager::I()->TrackEvent("INTERSTITIAL", "Inter_Where", "Start_Battle");
            shown = AdsManager::I()->ShowInterstitial();
        }
        // The fight must not start under the advertisement, and the advertisement takes the input
        // meanwhile (the picture still covers the menus; the card is above it); then the load holds it again.
        if (shown) HoldInput(this, false);
        // LoadRoutine polls this each frame. The input is taken back in the same check that
        // reports the advertisement closed, so the hold is in place before the load begins.
        StartLoad(SceneIndex::Battle, shown ? std::function<bool()>([this] {
                      if (AdsManager::I()->IsShowInterstitial()) return false;
                      HoldInput(this, true);
                      return true;
                  })
                                            : nullptr);
        // Runs once the load has been started or is waiting for the advertisement, behind the full
        // cover, not when the battle scene is ready.
        if (callback) callback();
    });
}

void LoadMenuScene() {
    GlobalGUI* gui = GlobalGUI::Peek();
    if (gui != nullptr && gui->loadMainMenu) {
        gui->loadMainMenu->ShowBackground(SceneIndex::MainScene);
    } else if (engine::World* world = engine::World::Current()) {
        world->scenes().LoadScene(SceneIndex::MainScene);
    }
}

void LeaveBattleForMenus() {
    // Peek avoids creating a CanvasManager just to empty it when a battle runs without menus.
    if (CanvasManager::Peek() != nullptr) CanvasManager::PopAllLayer(eUILayer::Menu);
    LoadMenuScene();
}

// ---- the persistent interface

namespace {

engine::UIImage* Picture(engine::Transform* parent, const char* name, Color color, bool blocks) {
    engine::UIImage* img = engine::UI::CreateImage(name, parent, color);
    img->rectTransform()->SetFullScreen();
    img->raycastTarget = blocks;
    return img;
}

// The loading picture leaves a calm band at the bottom for the bar and its text.
template <class T>
T* BuildLoadingScreen(engine::Transform* parent, const char* name, const char* picturePath) {
    engine::GameObject* root = engine::UI::CreateFullScreen(name, parent);
    auto* group = root->AddComponent<engine::CanvasGroup>();
    group->alpha = 0.0f;
    auto* picture = root->AddComponent<LayoutPicture>();
    picture->kind = LayoutPicture::Kind::File;
    picture->path = picturePath;
    picture->color = Color{1, 1, 1, 0};
    engine::Text* title =
        hud::Label("Title", root->transform(), "KESTRIX", 120, engine::FontFace::Title, Hex(hud::kAccent), 4);
    title->SetAlignment(engine::TextAnchor::MiddleCenter);
    hud::Place(title->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {800, 140});
    engine::UIImage* track = hud::Panel("ProgressTrack", root->transform(), Hex("#2a2833", 0.95f), 8);
    hud::Place(track->gameObject(), {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 120}, {640, 16});
    engine::UIImage* bar = hud::Image("ProgressBar", track->transform(), Hex(hud::kAccent));
    bar->rectTransform()->SetFullScreen();
    bar->type = engine::ImageType::Filled;
    engine::Text* progress =
        hud::Label("ProgressText", root->transform(), "Loading... 0%", 26, engine::FontFace::Body, Hex(hud::kPaper), 0);
    progress->SetAlignment(engine::TextAnchor::MiddleCenter);
    hud::Place(progress->gameObject(), {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 150}, {640, 40});
    // The references are filled in after the component is added, so SetPercent tests each one for
    // null. The label already reads 0 % from its creation.
    T* screen = root->AddComponent<T>();
    screen->canv = group;
    screen->progressTx = progress;
    screen->ProgressImage = bar;
    screen->LoadingImage = picture;
    picture->raycastTarget = true;  // a loading screen takes every press
    // Hidden only after the wiring is complete; FadeIn and ShowAtOnce activate it later.
    root->SetActive(false);
    return screen;
}

}  // namespace

namespace {
LoadUIView* BuildNavigationOverlay(engine::Transform* parent) {
    engine::GameObject* root = engine::UI::CreateFullScreen("LoadUIView", parent);
    // Opaque at the end of the fade-in, so the change of menu happens out of sight; the veil
    // catches every press while it shows.
    (void)Picture(root->transform(), "Veil", Hex("#07060b", 1.0f), true);
    return root->AddComponent<LoadUIView>();
}
}  // namespace

engine::GameObject* BuildPersistentUI() {
    engine::GameObject* canvasObject = engine::UI::CreateCanvas("UICanvas", kMenuCanvasOrder);
    engine::DontDestroyOnLoad(canvasObject);
    canvasObject->AddComponent<CanvasManager>();

    engine::GameObject* dialogs = engine::UI::CreateCanvas("DialogCanvas", kDialogCanvasOrder);
    engine::DontDestroyOnLoad(dialogs);
    dialogs->AddComponent<DialogManager>();

    engine::GameObject* overlays = engine::UI::CreateCanvas("LoadingCanvas", kOverlayCanvasOrder);
    engine::DontDestroyOnLoad(overlays);
    GlobalGUI* gui = overlays->AddComponent<GlobalGUI>();
    // Both screens and the veil are built under one canvas marked to survive scene loads, because
    // a cover must outlive the scene it replaces.
    gui->loadMainMenu = BuildLoadingScreen<LoadMainMenu>(overlays->transform(), "LoadMainMenu", "UI/Menu/loading_menu");
    gui->loadBattle = BuildLoadingScreen<LoadBattle>(overlays->transform(), "LoadBattle", "UI/Menu/loading_battle");
    gui->loadUIView = BuildNavigationOverlay(overlays->transform());
    // Stored as the world's instances now, so "are the menus here" never makes them.
    (void)CanvasManager::I();
    (void)DialogManager::I();
    (void)GlobalGUI::I();
    return canvasObject;
}

}  // namespace kestrix
