#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Singleton.h"
#include "engine/render/RenderTypes.h"

namespace kestrix::engine {
class GameObject;
class RectTransform;
class SpawnPool;
class Transform;
}  // namespace kestrix::engine

namespace kestrix {

/// The dialogs; each value names its template (the enumerator's name) in the dialog pool.
enum class DialogIndex : int32_t {
    None = -1,
    MessageDialog = 2,
    ExitGameDialog = 3,
    DailyLoginDialog = 4,
    MessageWithOptionDialog = 6,
    YesNoDialog = 9,
    BoosterDialog = 10,
    AchievementDialog = 11,
    RatingDialog = 20,
    GiftCodeDialog = 21,
    DailyRewardDialog = 25,
    HelpDialog = 26,
    BuyFighterDialog = 33,
    InGameHelpDialog = 37,
    TowerCurrentStageInfoDialog = 40,
    TowerStageInfoDialog = 41,
    NoelGiftDialog = 50,
};

/// "MessageDialog", ...; "-1" for None and for values that name no dialog.
[[nodiscard]] std::string DialogIndexName(DialogIndex index);

using DialogCallback = std::function<void()>;

/// Base of what a dialog is opened with.
struct DialogParams {
    virtual ~DialogParams() = default;
};
struct MessageDialogParams : DialogParams {
    std::string msg;
    DialogCallback OnButtonOK;
};
struct YesNoDialogParams : DialogParams {
    std::string msg;
    DialogCallback OnYesOption;
    DialogCallback OnNoOption;
};
struct MessageWithOptionDialogParams : DialogParams {
    std::string msg;
    DialogCallback OnOptionButton;
    DialogCallback OnBackButton;
    std::string option;         ///< the option button's label
    std::string defaultOption;  ///< the back button's label; empty keeps the layout's
    bool isWatchAds = false;    ///< shows the rewarded-video marker on the option button
};
struct BuyFighterDialogParams : DialogParams {
    int32_t FighterIndex = 0;
};
struct TowerStageInfoDialogParams : DialogParams {
    int32_t StageIndex = 0;
};

/// A component that finds its own transform once and keeps it.
class CachedBehaviour : public engine::Component {
public:
    [[nodiscard]] engine::Transform* cachedTransform();

private:
    engine::Transform* transform_ = nullptr;
};

/// Base of every dialog: a pooled instance of its layout ("Prefabs/UI/<name>") and class.
class BaseDialog : public CachedBehaviour {
public:
    DialogIndex dialogID = DialogIndex::None;
    /// Textures the dialog made or loaded itself; destroyed when it is hidden.
    std::vector<engine::TextureHandle> texturesUnloadWhenDestroy;
    /// The child named "Content" (what dialogs animate).
    engine::Ref<engine::RectTransform> contentRect;

    void Awake() override;

    /// Fills the dialog from what it was opened with (null when opened with nothing).
    virtual void Setup(const DialogParams* dialogParams) { (void)dialogParams; }
    /// It has become the top dialog (after Show, and again when the one above is hidden).
    virtual void WalkIn() {}
    /// It is being hidden.
    virtual void WalkOut() {}
    /// The back / close button: click sound, then hide.
    virtual void OnBack();
};

/// Registers the dialog class T under its template name (process-wide; at start-up).
void RegisterDialogClass(const std::string& templateName, std::function<BaseDialog*(engine::GameObject*)> factory);
template <class T>
void RegisterDialogClass(const std::string& templateName) {
    RegisterDialogClass(templateName, [](engine::GameObject* go) -> BaseDialog* { return go->AddComponent<T>(); });
}

/// The dialogs: spawned from the pool "DialogManager" under the manager's object, stacked with
/// the newest on top; the ones below stay open and visible.
class DialogManager : public engine::SingletonMono<DialogManager> {
public:
    std::map<DialogIndex, std::string> dialogDictionary;
    std::vector<engine::Ref<BaseDialog>> dialogStack;
    engine::Ref<BaseDialog> currentDialog;
    engine::SpawnPool* dialogPool = nullptr;

    void Awake() override;
    /// At the end of the first frame (LateUpdate): Init.
    void LateUpdate() override;
    /// Takes the pool and fills the dictionary. Show runs it first when the first frame has not
    /// ended yet, so an early dialog opens instead of failing.
    void Init();
    [[nodiscard]] bool initialised() const { return initialised_; }

    static BaseDialog* Show(DialogIndex dialogID);
    static BaseDialog* Show(DialogIndex dialogID, const DialogParams* params);
    static void Hide();
    static void Hide(BaseDialog* dialog);
    static void HideAndRun(BaseDialog* dialog, const DialogCallback& callback);
    [[nodiscard]] static BaseDialog* CurrentDialog();
    [[nodiscard]] DialogIndex GetCurrentDialog() const;

private:
    BaseDialog* DoShow(DialogIndex dialogID, const DialogParams* params);
    void DoHide(BaseDialog* dialog, const DialogCallback* callback);
    bool initialised_ = false;
};

/// Every dialog template the game registers (the generic dialogs); safe to call more than once.
void RegisterGenericDialogs();

}  // namespace kestrix
