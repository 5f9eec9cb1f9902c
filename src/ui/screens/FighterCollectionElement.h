/*
 * Declares one collection card: references to its text, image and button widgets, together with
 * the fighter's index and a pointer to its config record. Init takes the index, and OnVideoEnded
 * receives how an ad video ended.
 */
#pragma once

#include "engine/core/Object.h"
#include "services/AdsManager.h"
#include "ui/menus/BaseUIMenu.h"

namespace kestrix::engine {
class Button;
class GameObject;
class Text;
class UISkeleton;
}  // namespace kestrix::engine

namespace kestrix {

struct ConfigFighterRecord;

/// One fighter card of the collection: portrait, name, unlock state and how it is unlocked.
class FighterCollectionElement : public BaseUIComp {
public:
    engine::Ref<engine::Text> FighterNameText;
    engine::Ref<engine::GameObject> UnlockedText;
    engine::Ref<engine::UISkeleton> FighterImage;
    engine::Ref<engine::Button> UnlockButton;
    engine::Ref<engine::Text> PriceText;
    engine::Ref<engine::GameObject> CoinIconImage;
    engine::Ref<engine::GameObject> DiamondIconImage;
    engine::Ref<engine::Text> AdsUnlockText;
    engine::Ref<engine::GameObject> AdsLabelText;
    // Null until a record is assigned, and not owned here, so the record must outlive its use.
    const ConfigFighterRecord* mConfig = nullptr;
    // Starts at -1, which no zero-based index can equal.
    int mFighterIndex = -1;

    void Init(int fighter);
    void UpdateUI();
    void OnUnlock();
    void OnVideoEnded(AdsVideoEndError end);
};

}  // namespace kestrix
