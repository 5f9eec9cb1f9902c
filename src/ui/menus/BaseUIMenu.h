#pragma once

#include <any>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Singleton.h"
#include "engine/core/World.h"
#include "ui/menus/UILayer.h"

namespace kestrix {

/// Base of the interface components of the menus (list entries and the like); nothing of its own.
class BaseUIComp : public engine::Component {};

/// Base of every menu. CanvasManager makes one instance per identifier from its layout and class,
/// keeps it and reuses it; menus are never destroyed.
class BaseUIMenu : public BaseUIComp {
public:
    /// The layer the menu lives in; the layout file's "_UILayer".
    eUILayer _UILayer = eUILayer::Menu;
    /// The identifier (template name) it was made under.
    std::string UIIdentifier;

    [[nodiscard]] eUILayer UILayer() const { return _UILayer; }

    /// Every time Push shows the menu, and with no parameters (an empty `initParams`) when it is
    /// the top menu again after the one above it was popped.
    virtual void Init(const std::any& initParams) { (void)initParams; }
    /// Once, right after the instance is made: menus wire their buttons here.
    virtual void Preload() {}
    /// Refreshes shown values (currencies, badges); CanvasManager::RefreshMenu calls it.
    virtual void UpdateUI() {}
    /// Closes the top menu of this menu's layer; a Menu-layer pop shows the one below again.
    /// False when the layer was empty.
    virtual bool Pop();
    /// Right after the menu left its layer's stack, also when it was hidden under another menu then
    /// (a covered menu gets no OnDisable when it is popped).
    virtual void OnPopped() {}
    /// Back (Escape, the pad's B, Android's back) reached this menu: it presses the menu's
    /// "BackButton" when one is showing and can be pressed. False when nothing took it (a menu
    /// without one, such as the blank battle menu, ignores Back).
    virtual bool OnBack();
};

/// SingletonMono's rule for interface components: I() returns the stored instance, else an active
/// one in the loaded scenes, else a new one on an object named "[@" + type name + "]".
template <class T>
class SingletonUI : public BaseUIComp {
public:
    static T* I() {
        engine::World* w = engine::World::Current();
        if (w == nullptr) return nullptr;
        if (void* stored = w->SingleInstance(Slot())) return static_cast<T*>(stored);
        if (T* found = w->FindObjectOfType<T>()) {
            w->SetSingleInstance(Slot(), found);
            return found;
        }
        engine::GameObject* go = w->CreateGameObject("[@" + engine::TypeName<T>() + "]");
        T* made = go->AddComponent<T>();
        w->SetSingleInstance(Slot(), made);
        return made;
    }
    [[nodiscard]] static T* Peek() {
        engine::World* w = engine::World::Current();
        return w != nullptr ? static_cast<T*>(w->SingleInstance(Slot())) : nullptr;
    }

protected:
    ~SingletonUI() override {
        engine::World* w = this->ownerWorld();
        if (w != nullptr && w->SingleInstance(Slot()) == static_cast<void*>(this))
            w->SetSingleInstance(Slot(), nullptr);
    }

private:
    static size_t Slot() { return engine::detail::SingletonSlot<SingletonUI>(); }
};

/// Hides a piece of a menu on the phone build: whenever the object is enabled with HideInAndroid
/// set (and the game runs as that build), it switches itself off.
class HideInPlatform : public engine::Component {
public:
    bool HideInAndroid = false;
    /// Whether this build is the phone one (desktop builds show everything).
    static bool RunningOnAndroid();
    void OnEnable() override;
};

/// Keeps a menu icon at the same distance from the centre on any aspect: at its first frame its
/// local x becomes (screen width / screen height) x 125.
class MenuIcon : public engine::Component {
public:
    void Start() override;
};

/// Shows one of several interface objects and hides the others.
class UI2DManager : public engine::SingletonMono<UI2DManager> {
public:
    std::vector<engine::Ref<engine::GameObject>> UIList;
    void ShowUI(int ui);
};

namespace TavroFramework {
/// Marks its object, at its first frame, to live through scene loads.
class DontDestroyOnLoad : public engine::Component {
public:
    void Start() override;
};
}  // namespace TavroFramework

}  // namespace kestrix
