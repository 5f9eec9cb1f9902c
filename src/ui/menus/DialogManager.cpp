/*
 * Opens dialogs from an object pool and keeps them in a stack with the current one on top. Showing
 * one spawns it by template path, fills it through Setup, stacks it and calls WalkIn; hiding it
 * calls WalkOut, returns it to the pool and calls WalkIn on the dialog below. Only the current
 * dialog can be hidden. Init creates the pool and the name table once, either from the first
 * LateUpdate or from an earlier Show. Dialog classes are registered as template builders, which
 * the pool finds under the same path.
 */
#include "ui/menus/DialogManager.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/pool/PoolManager.h"
#include "engine/pool/SpawnPool.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "ui/menus/CanvasManager.h"
#include "ui/menus/MenuSounds.h"
#include "ui/menus/UILayer.h"
#include "ui/menus/LayoutParts.h"
#include "ui/menus/UILayout.h"

namespace kestrix {

namespace {

constexpr const char* kPoolName = "DialogManager";

// Feeds both DialogIndexName and the dictionary that DoShow searches, so a dialog without a row
// here cannot be shown.
constexpr std::pair<DialogIndex, const char*> kDialogs[] = {
    {DialogIndex::MessageDialog, "MessageDialog"},
    {DialogIndex::ExitGameDialog, "ExitGameDialog"},
    {DialogIndex::DailyLoginDialog, "DailyLoginDialog"},
    {DialogIndex::MessageWithOptionDialog, "MessageWithOptionDialog"},
    {DialogIndex::YesNoDialog, "YesNoDialog"},
    {DialogIndex::BoosterDialog, "BoosterDialog"},
    {DialogIndex::AchievementDialog, "AchievementDialog"},
    {DialogIndex::RatingDialog, "RatingDialog"},
    {DialogIndex::GiftCodeDialog, "GiftCodeDialog"},
    {DialogIndex::DailyRewardDialog, "DailyRewardDialog"},
    {DialogIndex::HelpDialog, "HelpDialog"},
    {DialogIndex::BuyFighterDialog, "BuyFighterDialog"},
    {DialogIndex::InGameHelpDialog, "InGameHelpDialog"},
    {DialogIndex::TowerCurrentStageInfoDialog, "TowerCurrentStageInfoDialog"},
    {DialogIndex::TowerStageInfoDialog, "TowerStageInfoDialog"},
    {DialogIndex::NoelGiftDialog, "NoelGiftDialog"},
};

// Registration and DoShow both build their key here; the two must agree or the template is not
// found.
std::string TemplatePath(const std::string& name) { return std::string(UILayoutLoader::kFolder) + name; }

}  // namespace

std::string DialogIndexName(DialogIndex index) {
    for (const auto& [value, name] : kDialogs) {
        if (value == index) return name;
    }
    // A value without a row is given as its number, so None becomes "-1" and an unlisted 5 becomes
    // "5".
    return std::to_string(static_cast<int32_t>(index));
}

engine::Transform* CachedBehaviour::cachedTransform() {
    if (transform_ == nullptr) transform_ = transform();
    return transform_;
}

void BaseDialog::Awake() {
    // contentRect stays null when the layout has no "Content" child, so a dialog that animates it
    // has to check.
    if (engine::Transform* content = transform()->Find("Content"))
        contentRect = content->gameObject()->GetComponent<engine::RectTransform>();
}

void BaseDialog::OnBack() {
    MenuSounds::Play(MenuSoundIndex::CLICK);
    DialogManager::Hide(this);
}

// Stores a builder and loads nothing yet; the layout is read when the template is built. The
// lambda owns copies of the path, name and factory because it outlives this call.
void RegisterDialogClass(const std::string& templateName, std::function<BaseDialog*(engine::GameObject*)> factory) {
    const std::string path = TemplatePath(templateName);
    engine::Templates::Register(path, [path, templateName, factory = std::move(factory)]() -> engine::GameObject* {
        std::shared_ptr<const UILayout> layout = UILayoutLoader::Load(path);
        if (layout == nullptr) return nullptr;
        engine::GameObject* go = UILayoutLoader::Build(*layout, nullptr);
        AddDefaultSelection(go);
        go->SetName(templateName);
        // The result is not used: DoShow finds the class again with GetComponent<BaseDialog>, so
        // the factory must add its component to this object.
        factory(go);
        return go;
    });
}

void DialogManager::Awake() {
    // Drawn over the menus, under the loading overlays.
    if (gameObject()->GetComponent<engine::Canvas>() == nullptr && transform()->parent() == nullptr) {
        auto* canvas = gameObject()->AddComponent<engine::Canvas>();
        canvas->SetSortingOrder(kDialogCanvasOrder);
    }
    if (gameObject()->GetComponent<engine::RectTransform>() == nullptr)
        gameObject()->AddComponent<engine::RectTransform>();
}

void DialogManager::LateUpdate() {
    if (!initialised_) Init();
}

void DialogManager::Init() {
    if (initialised_) return;
    // Set before the work below, so a nested call returns at once. Later calls must do nothing
    // too, because a second run would clear the stack of open dialogs.
    initialised_ = true;
    RegisterGenericDialogs();
    // The waiting instances sit under the manager, so they live as long as it does (across scene loads).
    engine::GameObject* root = engine::GameObject::Create("DialogPool");
    root->transform()->SetParent(transform(), false);
    dialogPool = &ownerWorld()->Service<engine::PoolManager>().Create(kPoolName, root);
    dialogDictionary.clear();
    for (const auto& [value, name] : kDialogs) dialogDictionary[value] = name;
    dialogStack.clear();
    currentDialog = nullptr;
}

BaseDialog* DialogManager::Show(DialogIndex dialogID) { return Show(dialogID, nullptr); }

BaseDialog* DialogManager::Show(DialogIndex dialogID, const DialogParams* params) {
    DialogManager* self = I();
    return self != nullptr ? self->DoShow(dialogID, params) : nullptr;
}

// The parameters are handed to Setup and not kept, so a dialog must copy what it needs later. The
// dialog that was on top stays open and gets no WalkOut. Null, with a warning, when there is no
// template or it has no BaseDialog.
BaseDialog* DialogManager::DoShow(DialogIndex dialogID, const DialogParams* params) {
    Init();
    auto name = dialogDictionary.find(dialogID);
    engine::GameObject* go = nullptr;
    if (name != dialogDictionary.end()) {
        const std::string path = TemplatePath(name->second);
        // A dialog nobody built yet is reported below, once, rather than by the pool too.
        if (engine::Templates::Has(path)) go = dialogPool->Spawn(path, {}, 0.0f, transform());
    }
    BaseDialog* dialog = go != nullptr ? go->GetComponent<BaseDialog>() : nullptr;
    if (dialog == nullptr) {
        // An object that turns out to have no dialog component goes back to the pool, or it would
        // stay spawned with nothing to hide it.
        if (go != nullptr) (void)dialogPool->Despawn(go);
        engine::Log::Warning("View prefab not found %s", DialogIndexName(dialogID).c_str());
        return nullptr;
    }
    // A pooled instance may carry the placement of its last use, so parent, scale and position are
    // set on every show.
    go->transform()->SetParent(transform(), false);
    go->transform()->SetLocalScale({1.0f, 1.0f, 1.0f});
    go->transform()->SetLocalPosition({0.0f, 0.0f, 0.0f});
    dialog->dialogID = dialogID;
    // Runs before the dialog is stacked, so during Setup currentDialog is still the previous one.
    // In WalkIn it is already this one.
    dialog->Setup(params);
    go->transform()->SetAsLastSibling();
    dialogStack.push_back(dialog);
    currentDialog = dialog;
    CanvasManager::LogLine("dialog", "show", DialogIndexName(dialogID));
    dialog->WalkIn();
    return dialog;
}

void DialogManager::Hide() {
    if (DialogManager* self = I()) self->DoHide(self->currentDialog.Get(), nullptr);
}

void DialogManager::Hide(BaseDialog* dialog) {
    if (DialogManager* self = I()) self->DoHide(dialog, nullptr);
}

// The callback runs after a successful hide; when DoHide turns the dialog down, it is not called.
void DialogManager::HideAndRun(BaseDialog* dialog, const DialogCallback& callback) {
    if (DialogManager* self = I()) self->DoHide(dialog, &callback);
}

BaseDialog* DialogManager::CurrentDialog() {
    DialogManager* self = I();
    return self != nullptr ? self->currentDialog.Get() : nullptr;
}

// Skips entries whose object was destroyed, so it can name a lower dialog while currentDialog is
// already null.
DialogIndex DialogManager::GetCurrentDialog() const {
    for (auto it = dialogStack.rbegin(); it != dialogStack.rend(); ++it) {
        if (*it) return (*it)->dialogID;
    }
    return DialogIndex::None;
}

// With A below B, hiding B calls its WalkOut, removes it, makes A current and calls A's WalkIn
// again. Hiding A at that point changes nothing and logs a warning.
void DialogManager::DoHide(BaseDialog* dialog, const DialogCallback* callback) {
    if (dialog == nullptr) return;
    BaseDialog* current = currentDialog.Get();
    if (dialog != current) {
        engine::Log::Warning("[DialogManager] Hide wrong dialog!!!");
        engine::Log::Warning("Current dialog: %s",
                             current != nullptr ? DialogIndexName(current->dialogID).c_str() : "-1");
        engine::Log::Warning("Hide dialog: %s", DialogIndexName(dialog->dialogID).c_str());
        return;
    }
    current->WalkOut();
    CanvasManager::LogLine("dialog", "hide", DialogIndexName(dialog->dialogID));
    // Destroyed entries are removed along with the dialog, so the back of the stack below is a
    // live one.
    dialogStack.erase(std::remove_if(dialogStack.begin(), dialogStack.end(),
                                     [&](const engine::Ref<BaseDialog>& d) { return !d || d.Get() == dialog; }),
                      dialogStack.end());
    if (dialogPool != nullptr && dialogPool->IsSpawned(dialog->gameObject()))
        (void)dialogPool->Despawn(dialog->gameObject());
    // What the dialog loaded for itself goes with it.
    if (!dialog->texturesUnloadWhenDestroy.empty()) {
        auto& store = ownerWorld()->Service<engine::TextureStore>();
        for (engine::TextureHandle t : dialog->texturesUnloadWhenDestroy) {
            // A handle the dialog has already destroyed itself is skipped.
            if (store.IsValid(t)) store.Destroy(t);
        }
        // The instance is reused, so handles left here would be handled again on its next hide.
        dialog->texturesUnloadWhenDestroy.clear();
    }
    if (dialogStack.empty()) {
        currentDialog = nullptr;
    } else {
        currentDialog = dialogStack.back();
        currentDialog->WalkIn();
    }
    // Last, when the stack and currentDialog are settled, so the callback can show another dialog
    // on top of a consistent state.
    if (callback != nullptr && *callback) (*callback)();
}

}  // namespace kestrix
