#include "ui/screens/PrepareFightMenu.h"

#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISkeleton.h"
#include "data/ConfigRecords.h"
#include "modes/GameManager.h"
#include "ui/menus/CanvasManager.h"
#include "ui/menus/LoadingOverlays.h"
#include "ui/menus/UILayout.h"
#include "ui/screens/SelectionScreens.h"

namespace kestrix {

namespace {

engine::RectTransform* RectOf(engine::UISkeleton* view) {
    return view != nullptr ? view->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
}

void SlideX(engine::RectTransform* rect, float toX, float seconds) {
    if (rect == nullptr) return;
    const float from = rect->anchoredPosition().x;
    engine::Tween::Value(from, toX, seconds,
                         [rect](float x) {
                             rect->SetAnchoredPosition({x, rect->anchoredPosition().y});
                         })
        .SetEase(engine::Ease::OutSine)
        .BindTo(rect);
}

}  // namespace

void PrepareFightMenu::Preload() {
    engine::GameObject* root = gameObject();
    PlayerImage = screens::PortraitView(root, "PlayerImage");
    NPCImage = screens::PortraitView(root, "NPCImage");
    if (engine::UISkeleton* npc = NPCImage.Get()) npc->flipX = true;
    if (engine::RectTransform* r = RectOf(PlayerImage.Get())) playerStart_ = r->anchoredPosition();
    if (engine::RectTransform* r = RectOf(NPCImage.Get())) npcStart_ = r->anchoredPosition();
}

void PrepareFightMenu::Init(const std::any& /*initParams*/) {
    // Shown again when a menu above it closes: the sequence has already run.
    if (entered_) return;
    GameManager* game = GameManager::I();
    screens::ShowFighterOn(PlayerImage.Get(), game->player);
    screens::ShowFighterOn(NPCImage.Get(), game->npc);
    const ConfigFighterRecord* player = screens::Fighter(game->player);
    const ConfigFighterRecord* npc = screens::Fighter(game->npc);
    SetNodeText(gameObject(), "PlayerNameText", player != nullptr ? player->display_name : "");
    SetNodeText(gameObject(), "NPCNameText", npc != nullptr ? npc->display_name : "");
    if (engine::RectTransform* r = RectOf(PlayerImage.Get())) r->SetAnchoredPosition(playerStart_);
    if (engine::RectTransform* r = RectOf(NPCImage.Get())) r->SetAnchoredPosition(npcStart_);
    StopAllCoroutines();
    StartCoroutine(Sequence());
}

// Covered (the empty menu over the battle) it stays open; popped, its next showing is a new fight. It
// is popped while covered (the menu scene's load closes the whole layer), so OnDisable cannot tell.
void PrepareFightMenu::OnPopped() {
    StopAllCoroutines();
    entered_ = false;
}

engine::Routine PrepareFightMenu::Sequence() {
    SlideX(RectOf(PlayerImage.Get()), kPlayerX, kSlideSeconds);
    co_await engine::WaitForSeconds{kBetweenSeconds};
    SlideX(RectOf(NPCImage.Get()), kOpponentX, kSlideSeconds);
    co_await engine::WaitForSeconds{kHoldSeconds};
    EnterBattle();
}

void PrepareFightMenu::EnterBattle() {
    entered_ = true;
    GameManager::I()->IsTutorialMatch = false;
    // The battle overlay loads the battle scene; which battle it builds is the game flow's to set up
    // before this screen is pushed (GameManager::OnPlay).
    LoadBattle* loading = GlobalGUI::I()->loadBattle.Get();
    auto pushEmpty = [] { (void)CanvasManager::Push("EmptyMenu"); };
    if (loading != nullptr) {
        loading->EnterBattle(pushEmpty);
    } else {
        pushEmpty();
    }
}

}  // namespace kestrix
