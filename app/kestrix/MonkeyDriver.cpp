/*
 * Plays the random player's hands. Before each frame BeforeFrame ends the presses that are due,
 * takes a fresh picture of the world with Look, asks the monkey for one action and hands the
 * resulting held_ state to the touch controls. Taps take another way, as pointer events on the
 * event system. held_, the pending tap and the button release frame carry over between calls, so
 * frames must come in order.
 */
#include "MonkeyDriver.h"

#include <string_view>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/InGameManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/TouchControls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "ui/menus/CanvasManager.h"
#include "ui/menus/DialogManager.h"

namespace kestrix::app {

namespace {

// A finger of its own: it hovers only while down, so it never leaves a focus behind.
constexpr int64_t kMonkeyFinger = 7;

// XOR then multiply, the step of FNV-1a, but with a whole 64-bit value at a time. The result
// depends on the order of the folds.
uint64_t Fold(uint64_t h, uint64_t v) { return (h ^ v) * 0x100000001b3ull; }

uint64_t FoldText(uint64_t h, std::string_view text) {
    // Without the unsigned cast, bytes above 127 would sign-extend where char is signed and give
    // another hash there.
    for (char c : text) h = Fold(h, static_cast<unsigned char>(c));
    return h;
}

bool Fighting() {
    const InGameManager* battle = InGameManager::Peek();
    // A paused fight counts as not fighting, which also makes BeforeFrame centre the stick.
    if (battle == nullptr || !battle->fightStarted || engine::Time::HoldsScale(engine::TimeScaleOwner::Pause))
        return false;
    const BattleContext* ctx = BattleContext::Find();
    // No context yet still counts as fighting once the start flag is set; only a recorded end says
    // otherwise.
    return ctx == nullptr || !ctx->result.ended;
}

}  // namespace

engine::MonkeyView MonkeyDriver::Look() {
    engine::MonkeyView view;
    engine::World* world = engine::World::Current();
    if (world == nullptr) return view;
    view.fighting = Fighting();
    uint64_t screen = 0xcbf29ce484222325ull;
    if (const engine::Scene* scene = world->scenes().GetActiveScene()) screen = Fold(screen, scene->buildIndex() + 1);
    if (CanvasManager::Peek() != nullptr) {
        for (eUILayer layer : {eUILayer::Menu, eUILayer::Popup}) {
            if (const BaseUIMenu* top = CanvasManager::GetTopMenu(layer)) screen = FoldText(screen, top->UIIdentifier);
        }
    }
    if (const DialogManager* dialogs = DialogManager::Peek()) {
        // Widened as a signed number and shifted before the unsigned cast, so a dialog value of -1
        // folds as 1.
        screen = Fold(screen, static_cast<uint64_t>(static_cast<int64_t>(dialogs->GetCurrentDialog()) + 2));
        // The depth is folded too, so the same dialog over a different number of others gives a
        // different screen value.
        screen = Fold(screen, dialogs->dialogStack.size());
    }
    view.screen = screen;

    // Every visible interactable selectable a tap at its centre would reach.
    engine::EventSystem* events = engine::EventSystem::Current();
    std::vector<engine::Selectable*> selectables;
    world->FindObjectsOfType(selectables);
    for (const engine::Selectable* s : selectables) {
        // Without an event system nothing can be tapped, so the target list stays empty.
        if (events == nullptr || !s->interactable() || !events->IsReachable(s)) continue;
        const auto* rect = s->gameObject()->GetComponent<engine::RectTransform>();
        if (rect == nullptr) continue;
        const engine::RectF r = rect->worldRect();
        // The centre with y mirrored in a height of 720: a rect at x 200, y 100, 80 wide and 40
        // high gives (240, 600).
        view.targets.push_back({r.x + r.w * 0.5f, 720.0f - (r.y + r.h * 0.5f)});
    }
    return view;
}

void MonkeyDriver::BeforeFrame(int64_t frame) {
    engine::TouchControls& controls = engine::TouchControls::Get();
    engine::EventSystem* events = engine::EventSystem::Current();
    // Last frame's signal and tap are let go first: each is one press.
    held_.menu = 0;
    if (tapDown_) {
        tapDown_ = false;
        // The finger lifts where it went down, and before Look runs, so the view already shows
        // what the tap changed.
        if (events != nullptr) events->OnPointer(kMonkeyFinger, engine::PointerPhase::Up, tapAt_);
    }
    // A fight action at frame 10 sets the release to 12: the buttons are down for frames 10 and 11
    // and cleared here at 12.
    if (frame >= releaseButtonsAt_) held_.buttons = 0;

    const engine::MonkeyView view = Look();
    if (!view.fighting) held_.axes[0] = held_.axes[1] = 0.0f;
    const engine::MonkeyAction action = monkey_.Next(frame, view);
    switch (action.kind) {
        case engine::MonkeyAction::Kind::None: break;
        case engine::MonkeyAction::Kind::Signal: held_.menu = engine::MenuBit(action.signal); break;
        case engine::MonkeyAction::Kind::Tap:
            if (events != nullptr) {
                tapDown_ = true;
                tapAt_ = action.position;
                events->OnPointer(kMonkeyFinger, engine::PointerPhase::Down, tapAt_);
            }
            break;
        case engine::MonkeyAction::Kind::Fight:
            // A press is short; the stick stays where it was put until the next decision.
            held_.buttons = action.fight.buttons;
            held_.axes[0] = action.fight.axes[0];
            held_.axes[1] = action.fight.axes[1];
            releaseButtonsAt_ = frame + 2;
            break;
    }
    // Sent every frame, even with no action, or the releases made above would not reach the
    // controls.
    controls.SetMonkeyInput(held_);
}

}  // namespace kestrix::app
