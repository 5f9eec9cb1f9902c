/*
 * Shows, stacks and reuses the game's menus. Push takes an idle instance from the cache of its
 * identifier, or builds one from a layout file, and puts it on the open stack of its layer;
 * popping hides it and hands it back to the same cache. The static operations reach this state
 * through I() and do nothing when there is no manager. Awake has to run first, because it makes
 * the layer containers and the stacks the other methods index. The class table and the list of
 * reached names belong to the process and share one mutex.
 */
#include "ui/menus/CanvasManager.h"

#include <cmath>
#include <cstring>
#include <set>
#include <mutex>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIFactory.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIImage.h"
#include "ui/menus/DialogManager.h"
#include "ui/menus/LoadingOverlays.h"
#include "ui/menus/LayoutParts.h"
#include "ui/menus/UILayout.h"

namespace kestrix {

namespace {

// The order must match the values of eUILayer: Awake creates one container and one stack per name,
// and LayerContainer and Stack later find them by the layer's number alone.
constexpr const char* kLayerNames[kUILayerCount] = {"Background", "Menu", "Popup", "AlwaysOnTop"};

// Menu classes by identifier and the line sink are the process's, set up before any world runs.
std::mutex gRegistryMutex;
// A function-local static is built on first use, so a class can be registered even while other
// globals are still being initialised. std::less<> lets callers look up by string_view without
// making a string. Callers hold gRegistryMutex.
std::map<std::string, MenuClassFactory, std::less<>>& Classes() {
    static std::map<std::string, MenuClassFactory, std::less<>> classes;
    return classes;
}
std::FILE* gMenuLog = nullptr;
std::set<std::string> gReached;  // every menu pushed and dialog shown in this process

int LayerIndex(eUILayer layer) { return static_cast<int>(layer); }

}  // namespace

// A second registration for the same identifier replaces the first. Instances already built keep
// the class they were made with.
void CanvasManager::RegisterMenuClass(std::string identifier, MenuClassFactory factory) {
    std::lock_guard lock(gRegistryMutex);
    Classes()[std::move(identifier)] = std::move(factory);
}

bool CanvasManager::HasMenuClass(std::string_view identifier) {
    std::lock_guard lock(gRegistryMutex);
    return Classes().find(identifier) != Classes().end();
}

void CanvasManager::SetMenuLog(std::FILE* out) { gMenuLog = out; }

// Returns a copy taken under the lock, so the caller can walk it while further menus are recorded.
std::vector<std::string> CanvasManager::Reached() {
    std::lock_guard lock(gRegistryMutex);
    return {gReached.begin(), gReached.end()};
}

void CanvasManager::LogLine(const char* kind, const char* verb, const std::string& name) {
    // Opening verbs are recorded before the stream is checked, so Reached() works even when no log
    // is set. "pop" and "hide" add nothing, and the set keeps a name opened twice once.
    if (std::strcmp(verb, "push") == 0 || std::strcmp(verb, "show") == 0) {
        std::lock_guard lock(gRegistryMutex);
        gReached.insert(name);
    }
    if (gMenuLog == nullptr) return;
    std::fprintf(gMenuLog, "%s: %s %s\n", kind, verb, name.c_str());
    // Flushed line by line, so what was logged is already out if the process dies soon after.
    std::fflush(gMenuLog);
}

void CanvasManager::LogText(const std::string& line) {
    if (gMenuLog == nullptr) return;
    std::fprintf(gMenuLog, "%s\n", line.c_str());
    std::fflush(gMenuLog);
}

void CanvasManager::Print(const char* verb, const std::string& identifier) { LogLine("menu", verb, identifier); }

void CanvasManager::Awake() {
    auto* canvas = gameObject()->GetComponent<engine::Canvas>();
    // A canvas already on the object keeps its own sorting order; kMenuCanvasOrder applies to one
    // made here.
    if (canvas == nullptr) {
        canvas = gameObject()->AddComponent<engine::Canvas>();
        canvas->SetSortingOrder(kMenuCanvasOrder);
    }
    UICanvas = canvas;
    engine::GameObject* ui = engine::UI::CreateElement("UI", transform());
    SetFullScreenRect(ui->GetComponent<engine::RectTransform>());
    UIRectTrans = ui->GetComponent<engine::RectTransform>();
    engine::GameObject* ads = engine::UI::CreateElement("Ads", transform());
    SetFullScreenRect(ads->GetComponent<engine::RectTransform>());
    AdsRectTrans = ads->GetComponent<engine::RectTransform>();
    OpenedUIStack.clear();
    // Each pass adds a container under "UI" and an empty stack together, which keeps both at the
    // same index. Nothing else may be put among these first children of "UI", or LayerContainer
    // would return the wrong one.
    for (const char* name : kLayerNames) {
        engine::GameObject* layer = engine::UI::CreateElement(name, ui->transform());
        SetFullScreenRect(layer->GetComponent<engine::RectTransform>());
        OpenedUIStack.emplace_back();
    }
    // The oldest back handler: anything a screen registers for itself comes before it.
    if (engine::EventSystem* events = engine::EventSystem::Current())
        events->PushBackHandler(gameObject(), [] { RouteBack(); });
}

// One press reaches at most one receiver. A dialog or menu that is inactive in the hierarchy is
// passed over and the next candidate is tried, while an active one ends the search even if its
// OnBack returns false. Background and AlwaysOnTop menus are not asked.
void CanvasManager::RouteBack() {
    if (DialogManager* dialogs = DialogManager::Peek()) {
        BaseDialog* top = dialogs->currentDialog.Get();
        if (top != nullptr && top->gameObject()->activeInHierarchy()) {
            top->OnBack();
            return;
        }
    }
    for (eUILayer layer : {eUILayer::Popup, eUILayer::Menu}) {
        if (BaseUIMenu* top = GetTopMenu(layer); top != nullptr && top->gameObject()->activeInHierarchy()) {
            (void)top->OnBack();
            return;
        }
    }
}

engine::Transform* CanvasManager::LayerContainer(eUILayer layer) const {
    engine::RectTransform* ui = UIRectTrans.Get();
    const int i = LayerIndex(layer);
    // Null when "UI" has been destroyed or the layer has no container.
    if (ui == nullptr || i < 0 || i >= ui->transform()->childCount()) return nullptr;
    return ui->transform()->GetChild(i);
}

// Looking up an unknown identifier adds an empty list for it. The returned reference stays valid
// while other identifiers are added, since std::map does not move its elements.
std::vector<engine::Ref<BaseUIMenu>>& CanvasManager::Cache(std::string_view identifier) {
    auto it = UICached.find(identifier);
    if (it == UICached.end())
        it = UICached.emplace(std::string(identifier), std::vector<engine::Ref<BaseUIMenu>>{}).first;
    return it->second;
}

std::vector<engine::Ref<BaseUIMenu>>& CanvasManager::Stack(eUILayer layer) {
    const int i = LayerIndex(layer);
    // A layer outside the four (a bad cast) lands in Menu rather than out of bounds.
    return OpenedUIStack[static_cast<size_t>(i >= 0 && i < kUILayerCount ? i : LayerIndex(eUILayer::Menu))];
}

// Builds a new instance and leaves it in the idle cache, still active: Preload then hides it, and
// Push takes it out again. Null when the layout cannot be loaded.
BaseUIMenu* CanvasManager::CreateInstance(std::string_view identifier) {
    // Joined without a separator, so the data path must end in a slash: "Prefabs/UI/" and
    // "EmptyMenu" give "Prefabs/UI/EmptyMenu".
    const std::string path = DefaultDataPath + std::string(identifier);
    std::shared_ptr<const UILayout> layout = UILayoutLoader::Load(path);
    if (layout == nullptr) {
        engine::Log::Warning("CanvasManager: no menu template '%s'", path.c_str());
        return nullptr;
    }
    MenuClassFactory factory;
    {
        // The factory is copied out and called after the lock is released. The mutex is not
        // recursive, so a factory that registered a class or logged a push while it was held would
        // deadlock.
        std::lock_guard lock(gRegistryMutex);
        if (auto it = Classes().find(identifier); it != Classes().end()) factory = it->second;
    }
    engine::Transform* parent = LayerContainer(layout->layer);
    engine::GameObject* go = UILayoutLoader::Build(*layout, parent);
    AddDefaultSelection(go);
    // Named as an engine instance of the template is, so "begins with EmptyMenu" tests hold.
    go->SetName(std::string(identifier) + "(Clone)");
    BaseUIMenu* menu = factory ? factory(go) : go->AddComponent<BaseUIMenu>();
    // Set before Preload, so the menu can already read its layer there. UIIdentifier follows after
    // Preload, so Preload must not rely on it.
    menu->_UILayer = layout->layer;
    menu->Preload();
    // DoPopTop uses this name to choose the cache to return the instance to, so it has to equal
    // the key used below.
    menu->UIIdentifier = std::string(identifier);
    Cache(identifier).push_back(menu);
    return menu;
}

BaseUIMenu* CanvasManager::Init(std::string_view dataPath, std::string_view defaultMenuIdentifier,
                                const std::vector<std::string>& preloadMenus) {
    CanvasManager* self = I();
    if (self == nullptr) return nullptr;
    // Comes before the preloads, because CreateInstance builds its template path from it.
    self->DefaultDataPath = std::string(dataPath);
    for (const std::string& id : preloadMenus) (void)Preload(id);
    return defaultMenuIdentifier.empty() ? nullptr : Push(defaultMenuIdentifier);
}

BaseUIMenu* CanvasManager::Preload(std::string_view identifier, const std::any& /*initParams*/) {
    CanvasManager* self = I();
    if (self == nullptr) return nullptr;
    // Looks at idle entries alone: a menu that is open and has no idle twin gets a second
    // instance. Null therefore means either that an idle entry exists or that the template is
    // missing.
    if (!self->Cache(identifier).empty()) return nullptr;
    BaseUIMenu* made = self->CreateInstance(identifier);
    if (made != nullptr) made->gameObject()->SetActive(false);
    return made;
}

BaseUIMenu* CanvasManager::Push(std::string_view identifier, const std::any& initParams) {
    CanvasManager* self = I();
    if (self == nullptr) return nullptr;
    auto& cache = self->Cache(identifier);
    // Idle instances destroyed by someone else (a scene unload they were moved into) are skipped.
    while (!cache.empty() && !cache.back()) cache.pop_back();
    // CreateInstance puts what it builds into this same cache, so both the reused and the new
    // instance are taken from the back below.
    if (cache.empty() && self->CreateInstance(identifier) == nullptr) return nullptr;
    BaseUIMenu* m = self->Cache(identifier).back().Get();
    self->Cache(identifier).pop_back();
    // A new Menu-layer screen hides the one beneath, which stays on the stack so that
    // BaseUIMenu::Pop can bring it back, and closes the popups that were over it. Menus of other
    // layers leave what is below them visible. This runs before the new menu is stacked, as
    // GetTopMenu would otherwise return the new one.
    if (m->_UILayer == eUILayer::Menu) {
        if (BaseUIMenu* top = GetTopMenu(eUILayer::Menu)) top->gameObject()->SetActive(false);
        if (IsPopupShown()) PopAllLayer(eUILayer::Popup);
    }
    m->gameObject()->SetActive(true);
    self->Stack(m->_UILayer).push_back(m);
    Print("push", m->UIIdentifier);
    // Called once the menu is active and on its stack, so inside Init GetTopMenu already returns
    // it.
    m->Init(initParams);
    m->transform()->SetAsLastSibling();
    if (LoadUIView* view = LoadUIView::I()) view->EndLoadView();
    return m;
}

BaseUIMenu* CanvasManager::Push(MenuId id, const std::any& initParams) { return Push(MenuIdName(id), initParams); }

// Closes the top menu of a layer but does not show the one beneath; BaseUIMenu::Pop does that for
// the Menu layer. Entries whose object was destroyed are dropped on the way.
BaseUIMenu* CanvasManager::DoPopTop(eUILayer layer) {
    auto& stack = Stack(layer);
    while (!stack.empty() && !stack.back()) stack.pop_back();
    if (stack.empty()) return nullptr;
    BaseUIMenu* m = stack.back().Get();
    stack.pop_back();
    m->gameObject()->SetActive(false);
    // Back in the cache before OnPopped runs, so a Push of the same identifier from there can
    // reuse this instance.
    Cache(m->UIIdentifier).push_back(m);
    Print("pop", m->UIIdentifier);
    m->OnPopped();
    return m;
}

BaseUIMenu* CanvasManager::PopTop(eUILayer layer) {
    CanvasManager* self = I();
    return self != nullptr ? self->DoPopTop(layer) : nullptr;
}

// Pops one at a time so that each menu gets its OnPopped. A menu opened in this layer by an
// OnPopped is popped as well.
void CanvasManager::PopAllLayer(eUILayer layer) {
    while (PopTop(layer) != nullptr) {
    }
}

bool CanvasManager::PopSelf(BaseUIMenu* menu, bool /*destroy*/) { return menu != nullptr && menu->Pop(); }

// Also trims destroyed entries off the top, so a menu that was deleted elsewhere does not hide the
// live one below it.
BaseUIMenu* CanvasManager::GetTopMenu(eUILayer layer) {
    CanvasManager* self = I();
    if (self == nullptr) return nullptr;
    auto& stack = self->Stack(layer);
    while (!stack.empty() && !stack.back()) stack.pop_back();
    return stack.empty() ? nullptr : stack.back().Get();
}

void CanvasManager::RefreshMenu() {
    if (BaseUIMenu* top = GetTopMenu(eUILayer::Menu)) top->UpdateUI();
}

// Counts stacked popups whether or not their objects are active, unlike RouteBack.
bool CanvasManager::IsPopupShown() { return GetTopMenu(eUILayer::Popup) != nullptr; }

BaseUIMenu* CanvasManager::MenuTakingInput() {
    if (Peek() == nullptr || IsPopupShown()) return nullptr;
    if (DialogManager* dialogs = DialogManager::Peek(); dialogs != nullptr && dialogs->currentDialog) return nullptr;
    if (engine::EventSystem* events = engine::EventSystem::Current(); events == nullptr || events->inputBlocked())
        return nullptr;
    BaseUIMenu* top = GetTopMenu(eUILayer::Menu);
    return top != nullptr && top->gameObject()->activeInHierarchy() ? top : nullptr;
}

// Gives the banner a strip at one edge and "UI" the rest. With a parent 1000 high and a height of
// 100, "UI" becomes 900 high. At the top, "Ads" then gets a lower offset of 900 and an upper one
// of 0; at the bottom, 0 and -900; both leave 100. This relies on both rects being stretched over
// the parent, as Awake sets them.
void CanvasManager::SetAdsBannerSize(bool top, float height) {
    CanvasManager* self = I();
    engine::RectTransform* ui = self != nullptr ? self->UIRectTrans.Get() : nullptr;
    engine::RectTransform* ads = self != nullptr ? self->AdsRectTrans.Get() : nullptr;
    if (ui == nullptr || ads == nullptr) return;
    ui->SetOffsetMin({ui->offsetMin().x, top ? 0.0f : height});
    ui->SetOffsetMax({ui->offsetMax().x, top ? -height : 0.0f});
    // Read after the new offsets are set, since the banner's strip is worked out from the reduced
    // height.
    const float uiHeight = ui->size().y;
    if (top) {
        ads->SetOffsetMin({ads->offsetMin().x, uiHeight});
        ads->SetOffsetMax({ads->offsetMax().x, 0.0f});
    } else {
        ads->SetOffsetMin({ads->offsetMin().x, 0.0f});
        ads->SetOffsetMax({ads->offsetMax().x, -uiHeight});
    }
}

void CanvasManager::SetAdsBannerSizeByRatio(bool top, float ratioByWidth) {
    CanvasManager* self = I();
    engine::RectTransform* ads = self != nullptr ? self->AdsRectTrans.Get() : nullptr;
    if (ads == nullptr) return;
    // Rounded up to a whole unit: a width of 750 and a ratio of 0.125 give 93.75, so the banner is
    // 94 high.
    SetAdsBannerSize(top, std::ceil(ads->size().x * ratioByWidth));
}

namespace {
// Adds the image the first time a background is set. One made here ignores raycasts, so it does
// not take presses.
engine::UIImage* AdsImage() {
    CanvasManager* self = CanvasManager::I();
    engine::RectTransform* ads = self != nullptr ? self->AdsRectTrans.Get() : nullptr;
    if (ads == nullptr) return nullptr;
    auto* img = ads->gameObject()->GetComponent<engine::UIImage>();
    if (img == nullptr) {
        img = ads->gameObject()->AddComponent<engine::UIImage>();
        img->raycastTarget = false;
    }
    return img;
}
}  // namespace

void CanvasManager::SetBannerBackgroundColor(engine::Color input) {
    if (engine::UIImage* img = AdsImage()) img->color = input;
}

void CanvasManager::SetBannerBackgroundSprite(const engine::Sprite& input) {
    if (engine::UIImage* img = AdsImage()) img->SetSprite(input);
}

void CanvasManager::SetRenderCamera(engine::Camera* newCamera) {
    if (CanvasManager* self = I()) self->renderCamera = newCamera;
}

void CanvasManager::SetFullScreenRect(engine::RectTransform* target) {
    if (target == nullptr) return;
    target->transform()->SetLocalScale({1.0f, 1.0f, 1.0f});
    // Anchors on the parent's opposite corners with zero offsets make the rect follow the parent's
    // size.
    target->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    target->SetOffsetMin({0.0f, 0.0f});
    target->SetOffsetMax({0.0f, 0.0f});
}

// A MenuBackAction with something to run wins over the "BackButton" node. The button is invoked
// only when it is visible and interactable, so Back cannot do what a press could not. False means
// nothing was run.
bool BaseUIMenu::OnBack() {
    if (auto* action = gameObject()->GetComponent<MenuBackAction>(); action != nullptr && action->run) {
        action->run();
        return true;
    }
    engine::GameObject* node = FindNode(gameObject(), "BackButton");
    auto* button = node != nullptr ? node->GetComponent<engine::Button>() : nullptr;
    if (button == nullptr || !node->activeInHierarchy() || !button->IsInteractable()) return false;
    button->onClick.Invoke();
    return true;
}

bool BaseUIMenu::Pop() {
    CanvasManager* manager = CanvasManager::I();
    if (manager == nullptr || manager->DoPopTop(_UILayer) == nullptr) return false;
    // Popping in another layer ends here: its menus did not hide the Menu layer when they opened,
    // so there is nothing to show again.
    if (_UILayer != eUILayer::Menu) return true;
    if (BaseUIMenu* top = CanvasManager::GetTopMenu(eUILayer::Menu)) {
        top->gameObject()->SetActive(true);
        // The parameters of the original Push are not kept, so a menu that is shown again gets an
        // empty std::any and its Init must cope with that.
        top->Init(std::any{});
    }
    if (LoadUIView* view = LoadUIView::I()) view->EndLoadView();
    return true;
}

}  // namespace kestrix
