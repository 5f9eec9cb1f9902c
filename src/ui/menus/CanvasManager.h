#pragma once

#include <any>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Singleton.h"
#include "engine/render/Sprite.h"
#include "ui/MenuId.h"
#include "ui/menus/BaseUIMenu.h"
#include "ui/menus/UILayer.h"

namespace kestrix::engine {
class Camera;
class Canvas;
class GameObject;
class RectTransform;
}  // namespace kestrix::engine

namespace kestrix {

/// Makes the menu component of a menu class on the object its layout was built into.
using MenuClassFactory = std::function<BaseUIMenu*(engine::GameObject*)>;

/// The menus: four layers, each a stack, on the persistent UI canvas. A menu is made from its
/// template the first time it is needed ("Prefabs/UI/<identifier>": its layout file, plus the class
/// registered for the identifier, a plain BaseUIMenu when none is) and reused afterwards: an
/// instance is either idle in UICached or open in OpenedUIStack, and never destroyed.
///
/// The operations are class-wide; the state is the current world's (its one CanvasManager, made
/// with its own canvas when none sits on the persistent UI yet).
class CanvasManager : public engine::SingletonMono<CanvasManager> {
public:
    engine::Ref<engine::Canvas> UICanvas;
    engine::Ref<engine::RectTransform> UIRectTrans;
    engine::Ref<engine::RectTransform> AdsRectTrans;
    std::string DefaultDataPath = "Prefabs/UI/";
    std::map<std::string, std::vector<engine::Ref<BaseUIMenu>>, std::less<>> UICached;
    std::vector<std::vector<engine::Ref<BaseUIMenu>>> OpenedUIStack;

    void Awake() override;

    // ---- class-wide operations (the current world's manager)
    static BaseUIMenu* Init(std::string_view dataPath, std::string_view defaultMenuIdentifier,
                            const std::vector<std::string>& preloadMenus);
    static BaseUIMenu* Preload(std::string_view identifier, const std::any& initParams = {});
    /// Opens a menu (always a fresh idle instance: the same identifier twice is two instances).
    /// Null, with one log line, when the identifier has no template.
    static BaseUIMenu* Push(std::string_view identifier, const std::any& initParams = {});
    static BaseUIMenu* Push(MenuId id, const std::any& initParams = {});
    static BaseUIMenu* PopTop(eUILayer layer);
    static void PopAllLayer(eUILayer layer);
    static bool PopSelf(BaseUIMenu* menu, bool destroy = false);
    [[nodiscard]] static BaseUIMenu* GetTopMenu(eUILayer layer);
    static void RefreshMenu();
    [[nodiscard]] static bool IsPopupShown();
    /// The Menu-layer menu a press would reach now: the top one, shown, with no popup or dialog over
    /// it and no overlay holding the interface's input (a fade done). Null otherwise.
    [[nodiscard]] static BaseUIMenu* MenuTakingInput();
    static void SetAdsBannerSize(bool top, float height);
    static void SetAdsBannerSizeByRatio(bool top, float ratioByWidth);
    static void SetBannerBackgroundColor(engine::Color input);
    static void SetBannerBackgroundSprite(const engine::Sprite& input);
    static void SetRenderCamera(engine::Camera* newCamera);
    static void SetFullScreenRect(engine::RectTransform* target);

    /// Registers the class of a menu identifier (process-wide; screens register at start-up).
    static void RegisterMenuClass(std::string identifier, MenuClassFactory factory);
    template <class T>
    static void RegisterMenuClass(std::string identifier) {
        RegisterMenuClass(std::move(identifier),
                          [](engine::GameObject* go) -> BaseUIMenu* { return go->AddComponent<T>(); });
    }

    /// Where Back goes: the top dialog (BaseDialog::OnBack), else the top popup menu, else the top
    /// menu of the Menu layer (BaseUIMenu::OnBack). The canvas registers it as a back handler.
    static void RouteBack();

    /// Whether a class was registered for the identifier (else it is a plain menu of its layout).
    [[nodiscard]] static bool HasMenuClass(std::string_view identifier);

    /// Where "menu: push NAME" / "menu: pop NAME" lines go (null: nowhere); --print-menus sets stdout.
    static void SetMenuLog(std::FILE* out);
    /// Writes "KIND: VERB NAME" to that stream (dialogs print "dialog: show NAME" there too).
    static void LogLine(const char* kind, const char* verb, const std::string& name);
    /// Writes `line` as it stands to that stream ("open: ADDRESS").
    static void LogText(const std::string& line);
    /// Every menu pushed and dialog shown in this process so far, by name, sorted.
    [[nodiscard]] static std::vector<std::string> Reached();

    /// The container of a layer ("Background", "Menu", "Popup", "AlwaysOnTop" under "UI").
    [[nodiscard]] engine::Transform* LayerContainer(eUILayer layer) const;
    /// The camera the canvas was told to draw with (the UI draws in screen space whatever it is).
    engine::Ref<engine::Camera> renderCamera;

private:
    friend class BaseUIMenu;
    BaseUIMenu* CreateInstance(std::string_view identifier);
    std::vector<engine::Ref<BaseUIMenu>>& Cache(std::string_view identifier);
    std::vector<engine::Ref<BaseUIMenu>>& Stack(eUILayer layer);
    BaseUIMenu* DoPopTop(eUILayer layer);
    static void Print(const char* verb, const std::string& identifier);
};

}  // namespace kestrix
