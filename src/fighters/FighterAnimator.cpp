/*
 * Drives the skeletal animations of one fighter and links them to its attack collider. Init
 * chooses the active skeleton or set and subscribes to its events; the Play methods then record an
 * animation index and hand a name to PlayName, which does the actual switch. When the skeleton
 * raises "Hit", OnHitEvent reads the recorded index to choose the hit data, so
 * mCurrentAnimationIndex must match what is on screen. The start of the next animation switches
 * the collider off again.
 */
#include "fighters/FighterAnimator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "fighters/BaseCharacter.h"

namespace kestrix {

namespace {

// Log text only. Entries are found by position, so they must follow the order of eAnimationIndex:
// index 16 must read "ATK_COMBO_0".
constexpr const char* kIndexNames[AnimationIndex::kCount] = {
    "WIN",
    "INTRO",
    "IDLE",
    "PREPARE",
    "SHOW_UP",
    "BLOCK",
    "COUNTER",
    "COUNTER_PREPARE",
    "CHARGE",
    "TRANSFORM",
    "MOVE_UP",
    "MOVE_DOWN",
    "MOVE_FORWARD",
    "MOVE_BACK",
    "JUMP_UP",
    "JUMP_DOWN",
    "ATK_COMBO_0",
    "ATK_COMBO_1",
    "ATK_COMBO_2",
    "ATK_COMBO_3",
    "SUPER_ATK",
    "SUPER_ATK_DASH",
    "NORMAL_SKILL_0",
    "NORMAL_SKILL_1",
    "ULTIMATE_SKILL",
    "HIT_NORMAL_0",
    "HIT_NORMAL_1",
    "HIT_HARD",
    "DEAD",
    "FALL",
    "TELEPORT",
    "TELEPORT_ATK_UP",
    "TELEPORT_ATK_DOWN",
    "TELEPORT_ATK_FORWARD",
    "TELEPORT_ATK_BACK",
};

const char* IndexName(int index) { return index >= 0 && index < AnimationIndex::kCount ? kIndexNames[index] : "?"; }

// Searches the whole subtree, whatever the depth.
engine::Transform* FindDeep(engine::Transform* node, std::string_view name) {
    // Depth first: a child is tested before its own subtree, and a whole subtree before the next
    // sibling, so the first match in that order wins. The starting node itself is not tested.
    for (engine::Transform* child : node->children()) {
        if (child->gameObject()->name() == name) return child;
        if (engine::Transform* found = FindDeep(child, name)) return found;
    }
    return nullptr;
}

}  // namespace

// May run again from Init. The list is assigned rather than appended to, so a second run leaves no
// duplicates.
void FighterAnimator::Awake() {
    mCharacter = gameObject()->GetComponent<BaseCharacter>();
    std::vector<engine::SkeletonAnimation*> found;
    gameObject()->GetComponentsInChildren(found, true);
    mSkeletonAnimation.assign(found.begin(), found.end());
    if (engine::Transform* atk = FindDeep(transform(), "ATK_COLLIDER")) mAttackCollider = atk->gameObject();
}

// The event handlers capture this, so they must be gone before the component is.
void FighterAnimator::OnDestroy() { Unsubscribe(); }

// Works on subscribed_, the component that issued the tokens, and not on ActiveSkeleton(), because
// Init has already changed mActiveIndex when it calls this. Resetting the reference makes a
// repeated call do nothing.
void FighterAnimator::Unsubscribe() {
    if (engine::SkeletonAnimation* sk = subscribed_.Get()) {
        sk->OnStart.Remove(startToken_);
        sk->OnEvent.Remove(eventToken_);
        sk->OnEnd.Remove(endToken_);
    }
    subscribed_.Reset();
}

void FighterAnimator::Init(int activeIndex) {
    // Covers a call that comes before Awake, or before the skeletons or the character were there
    // to be found.
    if (mSkeletonAnimation.empty() || !mCharacter) Awake();
    if (mSkeletonAnimation.empty()) {
        engine::Log::Error("FighterAnimator: %s has no skeleton", gameObject()->name().c_str());
        return;
    }
    int count = static_cast<int>(mSkeletonAnimation.size());
    engine::SkeletonAnimation* single = count == 1 ? mSkeletonAnimation[0].Get() : nullptr;
    // One component carrying several sets (our runtime) counts its sets, by their place in the set index
    // when it has one: a set that failed to load must not hand its fighters the next one.
    const bool listed = single != nullptr && single->listedCount() > 0;
    // The upper bound for activeIndex. One component listing 3 sets accepts 0 to 2 even if only
    // two of them loaded; with several components the bound is their number.
    int available = single == nullptr ? count : (listed ? single->listedCount() : single->setCount());
    if (activeIndex < 0 || activeIndex >= available) {
        engine::Log::Error("FighterAnimator: skeleton index %d out of range (%d found), using 0", activeIndex,
                           available);
        activeIndex = 0;
    }
    mActiveIndex = activeIndex;
    // Cleared first, so a failed switch does not keep the true left by an earlier Init.
    skeletonReady_ = false;
    // One component may carry several sets (our runtime); several components are also handled.
    for (int i = 0; i < count; ++i) {
        if (engine::SkeletonAnimation* sk = mSkeletonAnimation[static_cast<size_t>(i)].Get()) {
            if (count == 1) {
                // Turns the place in the set index into the component's own set number; a negative
                // result counts as not loaded.
                const int set = listed ? sk->ListedSet(activeIndex) : activeIndex;
                skeletonReady_ = set >= 0 && sk->SetActiveSet(set);
                if (!skeletonReady_)
                    engine::Log::Error("FighterAnimator: %s: skeleton set %d did not load",
                                       gameObject()->name().c_str(), activeIndex);
            } else {
                // Leaves one skeleton object active: with three components and activeIndex 1,
                // objects 0 and 2 are switched off.
                sk->gameObject()->SetActive(i == activeIndex);
                if (i == activeIndex) skeletonReady_ = true;
            }
        }
    }
    // Must come before the new handlers are added. Otherwise a second Init would leave the old
    // ones in place with their tokens overwritten, and one "Hit" could be handled twice.
    Unsubscribe();
    engine::SkeletonAnimation* active = ActiveSkeleton();
    if (active == nullptr) return;
    subscribed_ = active;
    // A box armed by the previous animation must not stay armed into the next one.
    startToken_ = active->OnStart.Add([this](const engine::TrackEntry&) {
        if (engine::GameObject* box = mAttackCollider.Get()) box->SetActive(false);
    });
    eventToken_ = active->OnEvent.Add([this](const engine::TrackEntry&, const engine::SkeletonEvent& e) {
        if (e.data != nullptr && e.name() == "Hit") OnHitEvent();
    });
    endToken_ = active->OnEnd.Add([](const engine::TrackEntry&) {});
}

engine::SkeletonAnimation* FighterAnimator::ActiveSkeleton() const {
    if (mSkeletonAnimation.empty()) return nullptr;
    // With a single component mActiveIndex selects a set inside it, not an element of the list, so
    // element 0 is right even when mActiveIndex is 2.
    size_t i = mSkeletonAnimation.size() == 1 ? 0 : static_cast<size_t>(mActiveIndex);
    // A negative index becomes a huge size_t in the cast above and fails this bound, giving null.
    return i < mSkeletonAnimation.size() ? mSkeletonAnimation[i].Get() : nullptr;
}

std::string FighterAnimator::CurrentAnimationName() const {
    engine::SkeletonAnimation* sk = ActiveSkeleton();
    return sk != nullptr ? std::string(sk->currentAnimation()) : std::string();
}

bool FighterAnimator::HasAnimation(std::string_view name) const {
    // The const track: asking must not pose the skeleton (headless fights never do).
    const engine::SkeletonAnimation* sk = ActiveSkeleton();
    const engine::AnimationState* state = sk != nullptr ? sk->state() : nullptr;
    return state != nullptr && state->data().FindAnimation(name) != nullptr;
}

// Leaves mCurrentAnimationIndex untouched, so a "Hit" event in this animation is resolved with the
// index of the last indexed play.
void FighterAnimator::Play(const std::string& name) { PlayName(name); }

// Names are viewed, not copied: states play an animation every frame.
void FighterAnimator::PlayName(std::string_view name) {
    engine::SkeletonAnimation* sk = ActiveSkeleton();
    // The comparison is by name, not index. HIT_NORMAL_1 and HIT_HARD both default to
    // "Hit_Normal_1", so going from one to the other lets the animation run on while the index
    // changes.
    if (sk == nullptr || sk->currentAnimation() == name) return;
    // Looping also depends on the name: a custom name equal to the default idle name loops,
    // whatever index came with it.
    sk->SetAnimation(name, name == std::string_view(AnimationIndex::sAnimationName[AnimationIndex::IDLE]));
}

void FighterAnimator::Play(AnimationIndex::eAnimationIndex index, const std::string& customAniName) {
    // Stored before playing, so an event raised while the animation starts would already see the
    // new index. It is stored even when the index is out of range and no custom name is given; in
    // that case the current animation simply continues.
    mCurrentAnimationIndex = index;
    if (!customAniName.empty()) {
        PlayName(customAniName);
    } else if (index >= 0 && index < AnimationIndex::kCount) {
        PlayName(AnimationIndex::sAnimationName[static_cast<size_t>(index)]);
    }
}

void FighterAnimator::PlayPreferred(AnimationIndex::eAnimationIndex index, std::string_view preferred) {
    if (HasAnimation(preferred)) {
        // The same index is recorded on both branches, so the hit dealt does not depend on which
        // animation the set offers.
        mCurrentAnimationIndex = index;
        PlayName(preferred);
    } else {
        Play(index, std::string());
    }
}

void FighterAnimator::ChangeSkin(const std::string& name) {
    if (engine::SkeletonAnimation* sk = ActiveSkeleton()) sk->SetSkin(name);
}

// Combo animations count from 0 and combo hits from 1, so each step shifts by one: ATK_COMBO_0
// (16) gives hit ATK_COMBO_1 (1).
HitDataIndexName FighterAnimator::HitForAnimation(AnimationIndex::eAnimationIndex index) {
    switch (index) {
        case AnimationIndex::ATK_COMBO_0: return HitDataIndexName::ATK_COMBO_1;
        case AnimationIndex::ATK_COMBO_1: return HitDataIndexName::ATK_COMBO_2;
        case AnimationIndex::ATK_COMBO_2: return HitDataIndexName::ATK_COMBO_3;
        case AnimationIndex::ATK_COMBO_3: return HitDataIndexName::ATK_COMBO_4;
        case AnimationIndex::SUPER_ATK: return HitDataIndexName::SUPER_ATK_1;
        case AnimationIndex::SUPER_ATK_DASH: return HitDataIndexName::SUPER_ATK_PUSH;
        case AnimationIndex::TELEPORT_ATK_UP:
        case AnimationIndex::TELEPORT_ATK_DOWN:
        case AnimationIndex::TELEPORT_ATK_FORWARD:
        case AnimationIndex::TELEPORT_ATK_BACK: return HitDataIndexName::DASH_ATK;
        case AnimationIndex::COUNTER_PREPARE: return HitDataIndexName::COUNTER_ATK;
        // Includes the skills and COUNTER itself; of the counter pair only COUNTER_PREPARE maps to
        // a hit.
        default: return HitDataIndexName::NONE;
    }
}

void FighterAnimator::OnHitEvent() {
    HitDataIndexName hit = HitForAnimation(mCurrentAnimationIndex);
    if (hit == HitDataIndexName::NONE) {
        engine::Log::Error("FighterAnimator: \"Hit\" event in animation %s, which deals no hit",
                           IndexName(mCurrentAnimationIndex));
    } else if (BaseCharacter* fighter = mCharacter.Get()) {
        // Set before the box is switched on, so a contact found on activation already reads the
        // right hit data.
        fighter->SetHitDataIndex(hit);
    }
    if (engine::GameObject* box = mAttackCollider.Get()) box->SetActive(true);
}

}  // namespace kestrix
