/*
 * Builds interface objects in layers: a button starts as an image, and images, texts and
 * full-screen layers start as a plain element. Each layer adds its component and settings to the
 * object made by the one below. When that object cannot be created, the null is handed up before
 * anything is added to it.
 */
#include "engine/ui/UIFactory.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"

namespace kestrix::engine::UI {

GameObject* CreateCanvas(std::string name, int sortingOrder) {
    GameObject* go = GameObject::Create(std::move(name));
    if (go == nullptr) return nullptr;
    go->AddComponent<Canvas>()->SetSortingOrder(sortingOrder);
    return go;
}

// A null parent leaves the new object unattached. Size and position belong to the RectTransform,
// so they can be set only once it has been added.
GameObject* CreateElement(std::string name, Transform* parent, Vector2 anchoredPosition, Vector2 size) {
    GameObject* go = GameObject::Create(std::move(name));
    if (go == nullptr) return nullptr;
    if (parent != nullptr) go->transform()->SetParent(parent, false);
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(anchoredPosition);
    return go;
}

GameObject* CreateFullScreen(std::string name, Transform* parent) {
    GameObject* go = CreateElement(std::move(name), parent);
    // Replaces the default 100 by 100 rectangle the element was made with.
    if (go != nullptr) go->GetComponent<RectTransform>()->SetFullScreen();
    return go;
}

UIImage* CreateImage(std::string name, Transform* parent, Color color, Vector2 anchoredPosition, Vector2 size) {
    GameObject* go = CreateElement(std::move(name), parent, anchoredPosition, size);
    if (go == nullptr) return nullptr;
    auto* img = go->AddComponent<UIImage>();
    img->color = color;
    return img;
}

Text* CreateText(std::string name, Transform* parent, std::string_view text, int fontSize, FontFace font,
                 Vector2 anchoredPosition, Vector2 size) {
    GameObject* go = CreateElement(std::move(name), parent, anchoredPosition, size);
    if (go == nullptr) return nullptr;
    auto* t = go->AddComponent<Text>();
    t->SetText(text);
    t->SetFontSize(fontSize);
    t->SetFont(font);
    return t;
}

Button* CreateButton(std::string name, Transform* parent, std::string_view label, Vector2 anchoredPosition,
                     Vector2 size) {
    UIImage* img = CreateImage(std::move(name), parent, Color::White(), anchoredPosition, size);
    if (img == nullptr) return nullptr;
    auto* b = img->gameObject()->AddComponent<Button>();
    if (!label.empty()) {
        Text* t = CreateText("Text", img->transform(), label, 28, FontFace::BodyBold);
        // Gives up the default 200 by 50 rectangle for one that follows the button, so the label
        // stays centred at whatever size the button has.
        t->rectTransform()->SetFullScreen();
        t->SetAlignment(TextAnchor::MiddleCenter);
        t->color = Color::Black();
        // Keeps the label from standing between the pointer and the button's own image.
        t->raycastTarget = false;
    }
    return b;
}

}  // namespace kestrix::engine::UI
