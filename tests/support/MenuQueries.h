#pragma once

#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "ui/menus/CanvasManager.h"
#include "ui/menus/DialogManager.h"
#include "ui/menus/UILayout.h"

namespace kestrix::test {

/// What menu tests read and press, as a player sees it: the top menu and dialog, texts, buttons.
struct MenuQueries {
    /// The top menu of the Menu layer and its identifier ("" when none).
    [[nodiscard]] static BaseUIMenu* TopMenu() { return CanvasManager::GetTopMenu(eUILayer::Menu); }
    [[nodiscard]] static std::string TopMenuName() {
        BaseUIMenu* m = TopMenu();
        return m != nullptr ? m->UIIdentifier : "";
    }
    /// The open dialog on top (null when none), its name and the message it shows.
    [[nodiscard]] static BaseDialog* TopDialog() { return DialogManager::CurrentDialog(); }
    [[nodiscard]] static std::string TopDialogName() {
        BaseDialog* d = TopDialog();
        return d != nullptr ? DialogIndexName(d->dialogID) : "";
    }
    [[nodiscard]] static std::string TopDialogMessage() {
        BaseDialog* d = TopDialog();
        return d != nullptr ? TextOf(d->gameObject(), "MessageText") : "";
    }
    /// The text of node `name` (or of its label) under `root`; "" when none.
    [[nodiscard]] static std::string TextOf(engine::GameObject* root, std::string_view name) {
        engine::GameObject* go = FindNode(root, name);
        if (go == nullptr) return "";
        auto* t = go->GetComponent<engine::Text>();
        if (t == nullptr) {
            if (engine::Transform* label = go->transform()->Find("Text"))
                t = label->gameObject()->GetComponent<engine::Text>();
        }
        return t != nullptr ? std::string(t->text()) : "";
    }
    /// Whether node `name` under `root` is active in the hierarchy.
    [[nodiscard]] static bool Shown(engine::GameObject* root, std::string_view name) {
        engine::GameObject* go = FindNode(root, name);
        return go != nullptr && go->activeInHierarchy();
    }
    /// Presses the active, interactable button `name` in the top dialog, else in the top menu, as
    /// Enter would. False when there is no such button.
    static bool Press(std::string_view name) {
        engine::GameObject* root = TopDialog() != nullptr ? TopDialog()->gameObject() : nullptr;
        if (root == nullptr && TopMenu() != nullptr) root = TopMenu()->gameObject();
        engine::GameObject* go = FindNode(root, name);
        auto* button = go != nullptr ? go->GetComponent<engine::Button>() : nullptr;
        if (button == nullptr || !go->activeInHierarchy() || !button->interactable()) return false;
        engine::EventSystem* events = engine::EventSystem::Current();
        events->SetSelected(go);
        return events->Submit();
    }
};

}  // namespace kestrix::test
