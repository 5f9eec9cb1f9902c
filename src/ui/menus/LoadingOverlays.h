#pragma once

#include <functional>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Singleton.h"
#include "engine/tween/TweenHandle.h"

namespace kestrix::engine {
class CanvasGroup;
class GameObject;
class Text;
class Transform;
class UIImage;
}  // namespace kestrix::engine

namespace kestrix {

/// The navigation overlay between menus: a dark full-screen veil that fades in over 0.3 s before a
/// menu change and out over 0.3 s after it (at once while the game is paused). While it shows it
/// takes every press and holds the event system's input (keys, pads, back, pointers), and
/// StartLoadView is refused until the overlay has gone again, so a double tap or a double
/// confirm cannot navigate twice. Fades run on real time (headless: the virtual clock).
class LoadUIView : public engine::ManualSingletonMono<LoadUIView> {
public:
    static constexpr float kFadeSeconds = 0.3f;
    enum class State : uint8_t { Hidden, FadingIn, Shown, FadingOut };

    engine::Ref<engine::CanvasGroup> canv;

    void Awake() override;
    void OnDestroy() override;

    /// Shows the overlay and runs `callback` once it is opaque. False (nothing runs) while the
    /// overlay is still up from an earlier navigation, fading in or out.
    bool StartLoadView(std::function<void()> callback = nullptr);
    /// Fades the overlay out, then runs `callback` and hides it; at once when the time scale is 0
    /// or nothing shows. Asked while still fading in, it waits for the fade-in (and its callback).
    void EndLoadView(std::function<void()> callback = nullptr);

    [[nodiscard]] State state() const { return state_; }
    /// Whether presses on the menus below are taken by the overlay.
    [[nodiscard]] bool IsBlocking() const { return state_ != State::Hidden; }

private:
    void FadeOut();
    void Finish();
    void Show(bool on);
    State state_ = State::Hidden;
    engine::TweenHandle tween_;
    std::function<void()> startCallback_;
    std::vector<std::function<void()>> endCallbacks_;
    bool endPending_ = false;
};

/// A full-screen loading picture with a progress bar and "Loading... N%", covering a scene load.
/// While it shows (fades included) the interface's input is held.
class LoadingScreen : public engine::Component {
public:
    engine::Ref<engine::CanvasGroup> canv;
    engine::Ref<engine::Text> progressTx;
    engine::Ref<engine::UIImage> ProgressImage;
    engine::Ref<engine::UIImage> LoadingImage;

    void OnEnable() override;
    /// Fades the picture and the group to 0 over 0.3 s, then hides the overlay.
    void Hide();
    /// Shows the overlay opaque now (the boot picture, before anything loads).
    void ShowAtOnce();
    [[nodiscard]] bool loading() const { return loading_; }
    [[nodiscard]] int percent() const { return percent_; }
    /// Showing or fading in (not on its way out).
    [[nodiscard]] bool shown() const;

protected:
    /// Shows the overlay and fades it in over 0.3 s, then runs `then`. False (nothing happens)
    /// while an earlier cover is still fading in or loading, so a load is never asked for twice.
    bool FadeIn(std::function<void()> then);
    /// Loads scene `index` asynchronously, showing the progress every frame until 100 %.
    /// `waitFirst`, when given, holds the load back until it returns true (checked each frame).
    void StartLoad(int index, std::function<bool()> waitFirst = nullptr);
    virtual void OnLoaded(int index) { (void)index; }

private:
    void SetPercent(int percent);
    void KillFades();
    engine::TweenHandle groupFade_;
    engine::TweenHandle pictureFade_;
    bool loading_ = false;
    bool covering_ = false;  // fading in, until its load has started
    bool hiding_ = false;
    int percent_ = 0;
};

/// Covers loading the menu scene.
class LoadMainMenu : public LoadingScreen {
public:
    void ShowBackground(int insceneIndex);
    void HideBackground() { Hide(); }

protected:
    void OnLoaded(int index) override;
};

/// Covers loading the battle scene (and the interstitial that may come first).
class LoadBattle : public LoadingScreen {
public:
    void EnterBattle(std::function<void()> callback);
    void HideLoadBattle() { Hide(); }
};

/// Shared pieces of the persistent UI.
class GlobalGUI : public engine::SingletonMono<GlobalGUI> {
public:
    engine::Ref<LoadBattle> loadBattle;
    engine::Ref<LoadMainMenu> loadMainMenu;
    engine::Ref<LoadUIView> loadUIView;
};

/// Loads the menu scene behind its loading overlay (at once when there is no persistent interface:
/// a command-line battle).
void LoadMenuScene();
/// Leaves a battle for the menus: every menu of the menu layer closes and the menu scene loads.
void LeaveBattleForMenus();

/// Builds the persistent interface of the boot scene: the canvas with CanvasManager and its
/// layers, DialogManager, and the three loading overlays on a canvas above them; all kept across
/// scene loads. Returns the canvas object.
engine::GameObject* BuildPersistentUI();

}  // namespace kestrix
