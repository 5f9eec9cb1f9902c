/*
 * Small menu helpers that switch objects on or off by platform or index, place an icon by the
 * screen's aspect and keep an object through scene loads.
 */
#include "ui/menus/BaseUIMenu.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/UISystem.h"

namespace kestrix {

bool HideInPlatform::RunningOnAndroid() {
#if defined(__ANDROID__)
    return true;
#else
    return false;
#endif
}

void HideInPlatform::OnEnable() {
    if (HideInAndroid && RunningOnAndroid()) gameObject()->SetActive(false);
}

void MenuIcon::Start() {
    const engine::Vector2 screen = ownerWorld()->Service<engine::UISystem>().screenSize();
    // Avoids dividing by a zero height; at 1280x720 x becomes 222.2.
    if (screen.y <= 0.0f) return;
    engine::Vector3 p = transform()->localPosition();
    p.x = screen.x / screen.y * 125.0f;
    transform()->SetLocalPosition(p);
}

void UI2DManager::ShowUI(int ui) {
    // An index outside the list hides them all.
    for (int i = 0; i < static_cast<int>(UIList.size()); ++i) {
        if (engine::GameObject* go = UIList[static_cast<size_t>(i)].Get()) go->SetActive(i == ui);
    }
}

namespace TavroFramework {
void DontDestroyOnLoad::Start() { engine::DontDestroyOnLoad(gameObject()); }
}  // namespace TavroFramework

}  // namespace kestrix
