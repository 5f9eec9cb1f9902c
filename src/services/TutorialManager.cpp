/*
 * Runs the battle tutorial as seven lessons inside one coroutine. The battle's opening event finds
 * the scene objects and starts CRTutorial, which shows each lesson and then waits on a counter or
 * flag. Update fills the counters from the touch controls, and OnBattleEvent turns the fighters'
 * events into success flags. The last lesson goes on into a teleport exercise that slows and then
 * freezes the game. Finishing and skipping both pass through EndTutorial, but OnTutorial stays
 * true until OnEndConfirmed hands control back to the battle.
 */
#include "services/TutorialManager.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/TouchControls.h"
#include "engine/ui/RectTransform.h"
#include "battle/BattleContext.h"
#include "battle/InGameManager.h"
#include "fighters/BaseCharacter.h"
#include "fighters/FighterEnums.h"
#include "services/TrackingManager.h"
#include "ui/InGameGUI.h"
#include "ui/PauseOverlay.h"
#include "ui/TouchControlsView.h"
#include "ui/menus/DialogManager.h"
#include "ui/menus/UILayout.h"
#include "ui/screens/PauseMenu.h"

namespace kestrix {

using engine::Vector2;
using Step = TutorialManager::eTutorialStep;
using Input = eTutorialInputType;

namespace {
constexpr const char* kRed = "<color=#ff0000ff><size=30>";
constexpr const char* kEnd = "</size></color>";
// Closes the tags in reverse order of opening, so the size tag nests inside the colour tag.
std::string Red(const char* word) { return std::string(kRed) + word + kEnd; }

// Looked up afresh at each use, and null when there is no battle context, so callers test the
// result.
BattleTutorialControl* Control() {
    BattleContext* ctx = BattleContext::Find();
    return ctx != nullptr ? ctx->tutorial : nullptr;
}
}  // namespace

// Entries must stay in the order of the step values, because ShowStep and CRTeleportLesson use the
// step's number as the index. The table is filled during static initialisation, where Red is
// usable because it needs nothing but compile-time constants.
const std::array<TutorialManager::TutorialConfig, 7> TutorialManager::mConfig = {{
    {Red("Drag") + " the left control to move your fighter!", {0.3f, 0.95f}, {Input::Drag}},
    {Red("Press") + " Fight Button to fight!", {0.3f, 0.95f}, {Input::Touch}},
    {Red("Hold") + " Block Button to defend enemy attack!", {0.3f, 0.95f}, {Input::Hold}},
    {Red("Hold") + " Charge Button to increase energy!", {0.3f, 0.95f}, {Input::Hold}},
    {Red("Press") + " KI Button to fire a KI!", {0.3f, 0.95f}, {Input::Touch}},
    {Red("Hold") + " Charge Button and " + Red("Press") + " KI Button to play Ultimate Skill!",
     {0.3f, 1.0f},
     {Input::Hold, Input::Touch}},
    {Red("Hold") + " Charge Button and " + Red("Press") + " Block Button to play Counter Skill!",
     {0.3f, 1.0f},
     {Input::Hold, Input::Touch}},
}};

// ---- the fighters' reports ----

void TutorialManager::SetBlockSuccess() {
    // Ignored outside the tutorial. A flag raised during an earlier lesson can still linger, so
    // the coroutine clears it when its own lesson begins.
    if (OnTutorial) mBlockSuccess = true;
}
void TutorialManager::SetPlaySuperKI() {
    if (OnTutorial) mPlaySuperKI = true;
}
void TutorialManager::SetCounterSuccess() {
    if (OnTutorial) mIsCounterSuccess = true;
}
void TutorialManager::SetTeleportSuccess() {
    if (OnTutorial) mTeleportSuccess = true;
}

// Handles the opening first, ahead of the OnTutorial test, because that event is what turns
// OnTutorial on. The other events matter only while the tutorial runs.
void TutorialManager::OnBattleEvent(const BattleEvent& e) {
    switch (e.kind) {
        case BattleEventKind::Opening:
            if (e.detail == static_cast<int32_t>(OpeningStep::Tutorial)) {
                if (InGameManager* battle = InGameManager::Peek()) {
                    // Setup has to come first: StartTutorialMove gives up when the canvas has not
                    // been found.
                    SetupTutorial(battle->playerP1.Get(), battle->npcP2.Get());
                    StartTutorialMove();
                }
            }
            return;
        default: break;
    }
    if (!OnTutorial) return;
    switch (e.kind) {
        case BattleEventKind::Block:
            // The player was hit while blocking.
            if (e.side == BattleSide::Player) SetBlockSuccess();
            break;
        case BattleEventKind::Counter:
            // The player's counter struck back at a normal hit.
            if (e.side == BattleSide::Player) SetCounterSuccess();
            break;
        case BattleEventKind::Hit:
            // The opponent knocked away by the player's counter. Only the counter's own hit counts: the
            // last hard hit of an ultimate fired in the lesson before must not pass this one.
            if (e.side == BattleSide::Npc && !e.blocked && e.detail == static_cast<int32_t>(HitType::Hard) &&
                e.hitIndex == static_cast<int32_t>(HitDataIndexName::COUNTER)) {
                SetCounterSuccess();
            }
            break;
        case BattleEventKind::UltimateUsed:
            if (e.side == BattleSide::Player) SetPlaySuperKI();
            break;
        case BattleEventKind::Teleport:
            if (e.side == BattleSide::Player) SetTeleportSuccess();
            break;
        default: break;
    }
}

// ---- start and end ----

void TutorialManager::SetupTutorial(BaseCharacter* player, BaseCharacter* npc) {
    // Every reference taken here may end up null, and later code fetches and tests it at each use
    // rather than keeping a raw pointer across frames.
    mPlayer = player;
    mNPC = npc;
    engine::World* world = ownerWorld();
    mTutorialCanvas = world != nullptr ? world->FindObjectOfType<TutorialCanvas>(true) : nullptr;
    TouchControlsView* view = world != nullptr ? world->FindObjectOfType<TouchControlsView>(true) : nullptr;
    mTouchControlPanel = view != nullptr ? view->panel() : nullptr;
}

void TutorialManager::StartTutorialMove() {
    TutorialCanvas* canvas = mTutorialCanvas.Get();
    if (canvas == nullptr) return;
    mMoveTime = 0.0f;
    // Set before the coroutine starts, since Update and the success setters do nothing while it is
    // false and the lessons' waits would never be met.
    OnTutorial = true;
    ended_ = false;
    TutorialStep = Step::Move;
    if (BattleTutorialControl* control = Control()) control->SetTutorialMode(true);
    canvas->ShowTutorial();
    engine::TouchControls::Get().ShowControls();
    // Running before the first lesson ends, so its report is not dropped.
    (void)TrackingManager::I();
    mCurrentTutorialCoroutine = StartCoroutine(CRTutorial());
}

// Does nothing once the end message is up. The lesson being skipped sends no completion event,
// because its coroutine is stopped before it gets there.
void TutorialManager::SkipTutorial() {
    if (!OnTutorial || ended_) return;
    EndTutorial();
}

void TutorialManager::EndTutorial() {
    if (ended_) return;
    // Set first so that the ending runs once. Update also returns early on it, which stops the
    // opponent from being forced into new attacks while the end message waits for its answer.
    ended_ = true;
    engine::Log::Info("tutorial: end message at frame %d", engine::Time::frameCount());
    waitingForTeleport_ = false;
    StopAllCoroutines();
    // A skip during the teleport lesson leaves the game neither slowed nor frozen, and pausable.
    engine::Time::ReleaseScale(engine::TimeScaleOwner::Tutorial);
    HoldPauseButton(false);
    if (TutorialCanvas* canvas = mTutorialCanvas.Get()) canvas->HideTutorial();
    if (BattleTutorialControl* control = Control()) {
        control->ForceState(BattleSide::Player, StateID::NullStateID);
        control->ForceState(BattleSide::Npc, StateID::NullStateID);
    }
    if (DialogManager::Peek() != nullptr) {
        auto params = std::make_unique<MessageDialogParams>();
        params->msg = kEndMessage;
        // Finds the manager when the button is pressed instead of capturing `this`, so a press
        // after the manager has gone does nothing.
        params->OnButtonOK = [] {
            if (TutorialManager* tutorial = TutorialManager::Peek()) tutorial->OnEndConfirmed();
        };
        // Only a dialog that really opened defers the end to its button. A null result falls
        // through to confirming at once, otherwise the battle would wait for a press that cannot
        // come.
        if (DialogManager::Show(DialogIndex::MessageDialog, params.get()) != nullptr) return;
    }
    // No dialogs in this world: the message has nobody to read it.
    OnEndConfirmed();
}

void TutorialManager::OnEndConfirmed() {
    // Makes a second confirmation harmless. The battle is told next, while OnTutorial is still
    // true.
    if (!OnTutorial) return;
    if (InGameManager* battle = InGameManager::Peek()) battle->OnDoneTutorial();
    OnTutorial = false;
    TutorialStep = Step::None;
    if (BattleTutorialControl* control = Control()) control->SetTutorialMode(false);
}

void TutorialManager::OnDestroy() {
    // The battle scene went with the tutorial still running: nothing it held outlives it.
    if (OnTutorial || waitingForTeleport_) {
        // The scale request is held by the world's time, not by this object, so without the
        // release a slowed or frozen game would stay that way.
        if (ownerWorld() != nullptr) ownerWorld()->time().ReleaseScale(engine::TimeScaleOwner::Tutorial);
    }
}

// ---- every frame ----

bool TutorialManager::InputLive() {
    // As the fighters' input does: a frozen game takes no presses, nor the frame that resumes it.
    int64_t frame = engine::Time::frameCount();
    // Records the latest frozen frame, so this has to run every frame to stay accurate. If frames
    // up to 100 were frozen, frame 101 is still refused and frame 102 is the first to accept
    // presses.
    if (engine::Time::timeScale() == 0.0f) {
        frozenFrame_ = frame;
        return false;
    }
    return frame != frozenFrame_ + 1;
}

// Only measures the player's input and keeps the opponent busy. Moving from one lesson to the next
// is left to the coroutine, which polls these counters.
void TutorialManager::Update() {
    if (!OnTutorial) return;
    engine::TouchControls& tc = engine::TouchControls::Get();
    // Called before the early returns below so that the frozen frame is recorded even when the
    // rest of the update is skipped.
    const bool live = InputLive();
    if (ended_) return;
    // Backspace or a pad's B skips; Escape (which also pauses) does not.
    bool paused = PauseMenu::Holding() != nullptr || (PauseOverlay::I() != nullptr && PauseOverlay::I()->isOpen());
    if (!paused && DialogManager::CurrentDialog() == nullptr && tc.GetMenuDown(engine::MenuSignal::Back) &&
        !tc.GetMenuDown(engine::MenuSignal::Pause)) {
        SkipTutorial();
        return;
    }
    tc.WakeControls();
    // The teleport exercise reads its own button in the coroutine. This return sits below the skip
    // check, so the player can still skip while the game is frozen.
    if (waitingForTeleport_) return;
    const float dt = engine::Time::deltaTime();
    using engine::InputAxis;
    using engine::InputButton;
    BaseCharacter* npc = mNPC.Get();
    BattleTutorialControl* control = Control();
    switch (TutorialStep) {
        case Step::Move:
            // Adds up over separate pushes: letting go of the stick pauses the total but does not
            // reset it.
            if (tc.GetAxis(InputAxis::Horizontal) != 0.0f || tc.GetAxis(InputAxis::Vertical) != 0.0f) mMoveTime += dt;
            break;
        case Step::Fight:
            if (live && tc.GetButtonDown(InputButton::ATK)) mNumATK += 1;
            break;
        case Step::Block:
            // The opponent keeps firing at the player.
            if (npc != nullptr && control != nullptr && npc->stateID() == StateID::IdleStateID)
                control->ForceState(BattleSide::Npc, StateID::NormalMoveStateID);
            if (tc.GetButton(InputButton::BLOCK)) mBlockTime += dt;
            break;
        case Step::Charge:
            if (tc.GetButton(InputButton::CHARGE)) mChargeTime += dt;
            break;
        case Step::KI:
            if (live && tc.GetButtonDown(InputButton::KI)) mNumKI += 1;
            break;
        case Step::CounterBlock:
            // The opponent attacks until it has been countered.
            if (npc != nullptr && control != nullptr && !mIsCounterSuccess && npc->stateID() == StateID::IdleStateID)
                control->ForceState(BattleSide::Npc, StateID::AtkComboStateID);
            break;
        default: break;
    }
}

// ---- the steps ----

bool TutorialManager::ControlArea(const char* name, Vector2& centre, Vector2& size) const {
    // On failure centre and size are left as they were, so callers must test the result. A rect at
    // (100, 50) measuring 80 by 40 gives centre (140, 70) and size (80, 40).
    engine::GameObject* node = FindNode(mTouchControlPanel.Get(), name);
    const engine::RectTransform* r = node != nullptr ? node->GetComponent<engine::RectTransform>() : nullptr;
    if (r == nullptr) return false;
    engine::RectF rect = r->worldRect();
    centre = {rect.x + rect.w * 0.5f, rect.y + rect.h * 0.5f};
    size = {rect.w, rect.h};
    return true;
}

// With the fallback canvas of 1280 by 720 and a world scale of 1, the centre is (640 - 57, 360 -
// 20) = (583, 340) and the size is (768, 432).
TutorialCanvas::Area TutorialManager::CentralArea() const {
    const TutorialCanvas* canvas = mTutorialCanvas.Get();
    Vector2 size = canvas != nullptr ? canvas->mCanvasSize : Vector2{1280.0f, 720.0f};
    float scale = TutorialCanvas::WorldScale();
    Vector2 centre{size.x * scale / 2 - 57.0f, size.y * scale / 2 - 20.0f};
    return {centre, {size.x * 0.6f, size.y * 0.6f}};
}

void TutorialManager::BeginStep(Step step) {
    TutorialStep = step;
    engine::Log::Info("tutorial: step %d at frame %d", static_cast<int>(step), engine::Time::frameCount());
    // Clears the counters but not the success flags, which the lessons that use them reset
    // themselves. Until this runs, input during the closing pause still counts towards the
    // previous lesson.
    mMoveTime = mBlockTime = mChargeTime = 0.0f;
    mNumATK = mNumKI = 0;
}

void TutorialManager::ShowStep(Step step) {
    TutorialCanvas* canvas = mTutorialCanvas.Get();
    if (canvas == nullptr) return;
    // The step must be one of the configured lessons, as the array index is not checked.
    const TutorialConfig& config = mConfig[static_cast<size_t>(step)];
    canvas->SetMessage(true, config.Message, config.MessagePosition, true);
}

void TutorialManager::HighlightControl(int mask, const char* target, const char* handOn, Input input) {
    TutorialCanvas* canvas = mTutorialCanvas.Get();
    Vector2 centre, size, hand, handSize;
    if (canvas == nullptr || !ControlArea(target, centre, size)) return;
    // The hand may point at a different node from the highlighted one, as in the move lesson. If
    // that node is missing, the hand falls back to the centre of the target.
    if (!ControlArea(handOn, hand, handSize)) hand = centre;
    canvas->SetMask(mask, centre, size, true, hand, input);
}

void TutorialManager::HighlightCentre(int mask) {
    TutorialCanvas* canvas = mTutorialCanvas.Get();
    if (canvas == nullptr) return;
    TutorialCanvas::Area area = CentralArea();
    // Takes the slot after the last control highlight: 1 for lessons with one control, 2 for those
    // with two. It carries no hand and no input hint.
    canvas->SetMask(mask, area.centre, area.size, false, {}, Input::None);
}

void TutorialManager::SendStepDone(int step) {
    TrackingManager::I()->TrackEvent("DONE_TUTORIAL", "step", std::to_string(step));
}

void TutorialManager::HoldPauseButton(bool off) {
    InGameGUI* gui = InGameGUI::Peek();
    // With no button to restore, the held state is forgotten, so a later release does not act on a
    // button this method never hid.
    if (gui == nullptr || !gui->menuBtn) {
        pauseHeld_ = false;
        return;
    }
    if (off && !pauseHeld_) {
        // Remembers whether the button was showing. If it was already hidden, nothing counts as
        // held and the later release leaves it hidden.
        pauseHeld_ = gui->menuBtn->activeSelf();
        gui->menuBtn->SetActive(false);
    } else if (!off && pauseHeld_) {
        pauseHeld_ = false;
        gui->menuBtn->SetActive(true);
    }
}

// Each lesson resets the counters, shows its message and highlights, waits for its goal, shows the
// done message and reports its number after half a second. EndTutorial can stop the routine at any
// of these waits.
engine::Routine TutorialManager::CRTutorial() {
    // Fetched again after each wait: nothing is held across frames but references.
    auto done = [this](const char* message) {
        if (TutorialCanvas* canvas = mTutorialCanvas.Get()) canvas->DoneTutorial(message);
    };

    BeginStep(Step::Move);
    // Stick movement already counts during this half second, because BeginStep has set the step
    // that Update measures.
    co_await engine::WaitForSeconds{0.5f};
    ShowStep(Step::Move);
    HighlightControl(0, "DynamicRegion", "Joystick-0", Input::Drag);
    HighlightCentre(1);
    co_await engine::WaitUntil{[this] { return mMoveTime >= 2.0f; }};
    done(kDoneMessage);
    co_await engine::WaitForSeconds{0.5f};
    SendStepDone(0);

    BeginStep(Step::Fight);
    ShowStep(Step::Fight);
    HighlightControl(0, "ATK-Button", "ATK-Button", Input::Touch);
    HighlightCentre(1);
    // Needs three presses: after two, 2 > 2 is still false.
    co_await engine::WaitUntil{[this] { return mNumATK > 2; }};
    done(kDoneMessage);
    co_await engine::WaitForSeconds{0.5f};
    SendStepDone(1);

    BeginStep(Step::Block);
    // A block during an earlier lesson may have raised this, which would pass the lesson at once.
    mBlockSuccess = false;
    ShowStep(Step::Block);
    HighlightControl(0, "BLOCK-Button", "BLOCK-Button", Input::Hold);
    HighlightCentre(1);
    // Four seconds of holding in total is enough even if no attack lands; a blocked hit ends the
    // lesson sooner and earns its own message.
    co_await engine::WaitUntil{[this] { return mBlockTime >= 4.0f || mBlockSuccess; }};
    done(mBlockSuccess ? kBlockSuccessMessage : kDoneMessage);
    co_await engine::WaitForSeconds{0.5f};
    SendStepDone(2);

    BeginStep(Step::Charge);
    ShowStep(Step::Charge);
    HighlightControl(0, "CHARGE-Button", "CHARGE-Button", Input::Hold);
    HighlightCentre(1);
    co_await engine::WaitUntil{[this] { return mChargeTime >= 2.0f; }};
    done(kDoneMessage);
    co_await engine::WaitForSeconds{0.5f};
    SendStepDone(3);

    BeginStep(Step::KI);
    ShowStep(Step::KI);
    HighlightControl(0, "KI-Button", "KI-Button", Input::Touch);
    HighlightCentre(1);
    // Passes on the second press. The presses themselves are counted, whether or not a shot came
    // out.
    co_await engine::WaitUntil{[this] { return mNumKI > 1; }};
    done(kDoneMessage);
    co_await engine::WaitForSeconds{0.5f};
    SendStepDone(4);

    BeginStep(Step::SuperKI);
    mPlaySuperKI = false;
    ShowStep(Step::SuperKI);
    HighlightControl(0, "CHARGE-Button", "CHARGE-Button", Input::Hold);
    HighlightControl(1, "KI-Button", "KI-Button", Input::Touch);
    HighlightCentre(2);
    // Pressing the buttons is not enough here: only the battle's report that the player used the
    // ultimate raises this flag, and there is no time limit.
    co_await engine::WaitUntil{[this] { return mPlaySuperKI; }};
    co_await engine::WaitForSeconds{1.5f};
    done(kDoneMessage);
    co_await engine::WaitForSeconds{0.5f};
    SendStepDone(5);

    BeginStep(Step::CounterBlock);
    // Cleared before the wait so that an earlier counter does not pass this lesson. It also lets
    // Update start forcing the opponent's combo.
    mIsCounterSuccess = false;
    mTeleportSuccess = false;
    ShowStep(Step::CounterBlock);
    HighlightControl(0, "CHARGE-Button", "CHARGE-Button", Input::Hold);
    HighlightControl(1, "BLOCK-Button", "BLOCK-Button", Input::Touch);
    HighlightCentre(2);
    co_await engine::WaitUntil{[this] { return mIsCounterSuccess; }};
    // Continues the same lesson: TutorialStep stays at CounterBlock, and the completion event is
    // sent only after the teleport.
    co_await CRTeleportLesson();
}

engine::Routine TutorialManager::CRTeleportLesson() {
    // Each scale request replaces the tutorial's previous one, from half speed here to a full stop
    // below, and one release ends it.
    engine::Time::RequestScale(engine::TimeScaleOwner::Tutorial, 0.5f);
    co_await engine::WaitUntil{[this] {
        BaseCharacter* npc = mNPC.Get();
        // Waits until the opponent can be hit by a dash attack, so the teleport is asked for when
        // it has a target.
        return npc != nullptr && npc->canBeDashAtk;
    }};
    co_await engine::WaitForSeconds{0.5f};
    engine::Time::RequestScale(engine::TimeScaleOwner::Tutorial, 0.0f);
    // Nothing may resume the game under the lesson: the pause is held off until the press.
    HoldPauseButton(true);
    const Vector2 at = mConfig[static_cast<size_t>(Step::CounterBlock)].MessagePosition;
    if (TutorialCanvas* canvas = mTutorialCanvas.Get()) {
        canvas->DoneTutorial("");
        canvas->SetMessage(true, kTeleportMessage, at, false);
    }
    HighlightControl(0, "TELEPORT-Button", "TELEPORT-Button", Input::Touch);
    // From here Update leaves the lesson logic alone. It is set after the highlight is in place
    // and cleared as soon as the press arrives.
    waitingForTeleport_ = true;
    engine::Log::Info("tutorial: frozen for the teleport at frame %d", engine::Time::frameCount());
    // The frozen game's input snapshot reads nothing: the lesson reads the controls itself.
    co_await engine::WaitUntil{[] {
        bool paused = PauseMenu::Holding() != nullptr || (PauseOverlay::I() != nullptr && PauseOverlay::I()->isOpen());
        // A teleport press made while a pause menu or overlay is open is ignored, and the wait
        // goes on.
        return !paused && engine::TouchControls::Get().GetButtonDown(engine::InputButton::TELEPORT);
    }};
    waitingForTeleport_ = false;
    // The frozen fighters did not see the press, so the dash is forced. It comes before the scale
    // is released, so the player is already in that state when time moves again.
    if (BattleTutorialControl* control = Control()) control->ForceState(BattleSide::Player, StateID::DashStateID);
    engine::Time::ReleaseScale(engine::TimeScaleOwner::Tutorial);
    // EndTutorial releases both of these again. The repeat changes nothing for the button, since
    // it is no longer marked as held.
    HoldPauseButton(false);
    co_await engine::WaitForSecondsRealtime{0.5f};
    if (TutorialCanvas* canvas = mTutorialCanvas.Get()) {
        canvas->DoneTutorial(kDoneMessage);
        canvas->HideSkipButton();
    }
    co_await engine::WaitForSecondsRealtime{0.5f};
    // Covers the counter and the teleport together, so skipping during the teleport part leaves
    // step 6 unreported.
    SendStepDone(6);
    // Has to stay last, because it stops all of this object's coroutines, including the one it is
    // called from.
    EndTutorial();
}

}  // namespace kestrix
