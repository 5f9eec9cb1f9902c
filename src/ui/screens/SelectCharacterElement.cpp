/*
 * Runs one cell of the fighter grid, from its avatar and click handling to its colours and icons.
 * Init ties the cell to a position in the fighter table, and the fighter count stands for the
 * random element. The owning menu then sets the trial, chosen and interactable flags, and UpdateUI
 * turns them and the saved unlock state into what is drawn. SetInteractable and SetCanTrail do not
 * redraw by themselves, so a call to UpdateUI or SetChoosed has to follow them.
 */
#include "ui/screens/SelectCharacterElement.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIImage.h"
#include "data/ConfigDataManager.h"
#include "save/DataManager.h"
#include "ui/DeferredImage.h"
#include "ui/menus/UILayout.h"
#include "ui/screens/RosterRules.h"
#include "ui/screens/SelectionScreens.h"

namespace kestrix {

void SelectCharacterElement::Init(const ConfigFighterRecord* record,
                                  std::function<void(SelectCharacterElement*)> callback) {
    engine::GameObject* root = gameObject();
    button_ = root->GetComponent<engine::Button>();
    frame_ = FindNode<engine::UIImage>(root, "Frame");
    focusRing_ = FindNode(root, "FocusRing");
    lockIcon_ = FindNode(root, "LockIcon");
    trialIcon_ = FindNode(root, "TrialIcon");
    // Starts as the random element and is replaced once a record with the same name is found, so a
    // name absent from the table leaves the cell acting as random.
    mFighterIndex = screens::FighterCount();
    if (record != nullptr) {
        const ConfigFighter* fighters = ConfigDataManager::configFighter();
        for (size_t i = 0; i < fighters->records.size(); ++i) {
            if (fighters->records[i].name == record->name) {
                mFighterIndex = static_cast<int32_t>(i);
                break;
            }
        }
    }
    if (engine::GameObject* avatarNode = FindNode(root, "CharacterImage")) {
        auto* avatar = avatarNode->GetComponent<DeferredImage>();
        if (avatar == nullptr) avatar = avatarNode->AddComponent<DeferredImage>();
        avatar->preserveAspect = true;
        avatar->SetPath(screens::AvatarPath(record != nullptr ? record->image : "black"));
        CharacterImage = avatar;
    }
    mSelectCallback = std::move(callback);
    SetInteractable(true);
    if (engine::Button* b = button_.Get()) {
        // The callback runs first because it may change the flags of this cell, which the redraw
        // then picks up.
        b->onClick.Add([this] {
            if (mSelectCallback) mSelectCallback(this);
            UpdateUI();
        });
    }
    UpdateUI();
}

bool SelectCharacterElement::IsRandom() const { return mFighterIndex == screens::FighterCount(); }

bool SelectCharacterElement::Locked() const {
    const ConfigFighterRecord* r = screens::Fighter(mFighterIndex);
    return r != nullptr && !DataManager::I()->IsUnlockCharacter(r->name);
}

bool SelectCharacterElement::CanChoose() const { return (mCanTrial && mIsPlayerSelect) || IsRandom() || !Locked(); }

// The rule is asked about mFighterIndex, so this only makes sense after Init. The result is kept
// until the next call.
void SelectCharacterElement::SetCanTrail(bool canTrial) { mCanTrial = RosterRules::CanTrial(mFighterIndex, canTrial); }

void SelectCharacterElement::SetChoosed(bool choosed) {
    mIsChoosed = choosed;
    UpdateUI();
}

void SelectCharacterElement::SetInteractable(bool on) {
    if (engine::Button* b = button_.Get()) b->SetInteractable(on);
}

bool SelectCharacterElement::interactable() const {
    const engine::Button* b = button_.Get();
    return b != nullptr && b->interactable();
}

void SelectCharacterElement::UpdateUI() {
    const bool locked = Locked();
    const bool offeredTrial = mCanTrial && mIsPlayerSelect;
    // A trial lifts the grey only while the player's own fighter is being picked; in the opponent
    // step the same locked cell turns grey again.
    greyed_ = !interactable() || (locked && !offeredTrial);
    if (DeferredImage* avatar = CharacterImage.Get()) {
        avatar->greyscale = greyed_;
        avatar->color = greyed_ ? engine::Color{0.55f, 0.55f, 0.55f, 1.0f} : engine::Color::White();
    }
    engine::Color frame = mIsChoosed ? SPR_ACTIVE : (mCanTrial && locked && mIsPlayerSelect) ? SPR_TRIAL : SPR_NORMAL;
    // Grey overrides the normal and trial frames but not the chosen one, so a disabled cell that
    // is still chosen keeps its accent.
    if (greyed_ && !mIsChoosed) frame = engine::Color{0.2f, 0.2f, 0.22f, 1.0f};
    if (engine::UIImage* f = frame_.Get()) f->color = frame;
    if (engine::UIImage* own = button_.Get() != nullptr ? gameObject()->GetComponent<engine::UIImage>() : nullptr)
        own->color = frame;
    if (engine::GameObject* lock = lockIcon_.Get()) lock->SetActive(locked && !offeredTrial);
    // Locked is checked again because mCanTrial is a stored answer: a fighter unlocked since then
    // shows neither the lock nor the trial icon.
    if (engine::GameObject* trial = trialIcon_.Get()) trial->SetActive(locked && offeredTrial);
    // The chosen cell sits a little larger than its neighbours.
    const float scale = mIsChoosed ? 1.08f : 1.0f;
    transform()->SetLocalScale({scale, scale, 1.0f});
}

void SelectCharacterElement::LateUpdate() {
    // The cell keys and pads are on gets a white ring, apart from the chosen one's accent frame.
    const engine::EventSystem* events = engine::EventSystem::Current();
    const bool focused = events != nullptr && events->selected() == gameObject();
    // Runs every frame, so the ring is touched only when the focus changes.
    if (focused == focused_) return;
    focused_ = focused;
    if (engine::GameObject* ring = focusRing_.Get()) ring->SetActive(focused);
}

}  // namespace kestrix
