/*
 * Turns battle events into the HUD state that HudView reads each frame. Awake creates the two hubs
 * plus banner and button objects, then subscribes OnBattleEvent, which passes health, ki and
 * portraits to the hub of the event's side and starts combos, banner coroutines and menu flags.
 * Combo counters are not tweened: Advance records a hit's time and starting alpha, and Animate
 * recomputes scale and fade from them on every Update until the hide time passes. Banners run as
 * coroutines that wait between steps and fetch their object again after each wait.
 */
#include "ui/InGameGUI.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "battle/BattleContext.h"
#include "battle/InGameManager.h"
#include "data/ConfigDataManager.h"
#include "modes/GameConfig.h"
#include "services/AudioManager.h"
#include "ui/Hub.h"
#include "ui/PauseOverlay.h"

namespace kestrix {

namespace {
engine::GameObject* Child(engine::GameObject* parent, const char* name, bool active) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    go->SetActive(active);
    return go;
}
}  // namespace

void InGameGUI::Awake() {
    (void)I();
    engine::GameObject* root = gameObject();
    p1Hub = Child(root, "P1Hub", true)->AddComponent<Hub>();
    p2Hub = Child(root, "P2Hub", true)->AddComponent<Hub>();
    // Banners and buttons start inactive because HudView takes their active flag as shown or
    // hidden, and copies the active banner's x scale.
    readyImg = Child(root, "Ready", false);
    fightImg = Child(root, "Fight", false);
    koImg = Child(root, "KO", false);
    winImg = Child(root, "YouWin", false);
    loseImg = Child(root, "YouLose", false);
    menuBtn = Child(root, "MenuButton", false);
    pushBtn = Child(root, "PushButton", false);
    // The lambda captures this, so the token is kept for OnDestroy to end the subscription before
    // the component goes away.
    eventToken_ = BattleContext::Current().events.Subscribe([this](const BattleEvent& e) { OnBattleEvent(e); });
}

void InGameGUI::OnDestroy() {
    if (BattleContext* ctx = BattleContext::Find()) ctx->events.Unsubscribe(eventToken_);
}

void InGameGUI::OnBattleEvent(const BattleEvent& e) {
    Hub* hub = (e.side == BattleSide::Player ? p1Hub : p2Hub).Get();
    switch (e.kind) {
        case BattleEventKind::HpChanged:
            if (hub != nullptr) hub->SetHp(e.value, e.detail);
            break;
        case BattleEventKind::KiChanged:
            if (hub != nullptr) hub->SetKi(e.amount, static_cast<float>(e.detail));
            break;
        case BattleEventKind::FighterSpawned: {
            const ConfigFighter* table = ConfigDataManager::configFighter();
            // The event's value is an index into the fighter table; a negative or too large one
            // leaves the avatar as it was.
            if (hub != nullptr && table != nullptr && e.value >= 0 &&
                e.value < static_cast<int32_t>(table->records.size())) {
                hub->SetAvatar(table->records[static_cast<size_t>(e.value)].image);
            }
            break;
        }
        case BattleEventKind::Transformed:
            if (hub != nullptr) hub->SetAvatarForm(e.value);
            break;
        // A blocked hit neither raises the count nor extends its time on screen, since both happen
        // in Advance.
        case BattleEventKind::Hit:
            // The counter of the side that landed the hit goes on.
            if (!e.blocked) Advance(e.side == BattleSide::Player ? p2Combo_ : p1Combo_);
            break;
        case BattleEventKind::Opening:
            if (e.detail == static_cast<int32_t>(OpeningStep::Begin)) {
                // A rebirth reopens the fight: the result menu that offered it has closed.
                openedMenu = MenuId::None;
                // HudView shows no banner while openedMenu is set, so these flags are reset at
                // Begin, ahead of the Ready and Fight steps.
                requestedSceneChange = false;
            }
            if (e.detail == static_cast<int32_t>(OpeningStep::Ready)) ReadyFX();
            if (e.detail == static_cast<int32_t>(OpeningStep::Fight)) FightFX();
            if (e.detail == static_cast<int32_t>(OpeningStep::MenuButton) && menuBtn) menuBtn->SetActive(true);
            break;
        case BattleEventKind::KnockOut:
            if (e.detail == 0) break;  // the next opponent comes in
            if (menuBtn) menuBtn->SetActive(false);
            // The side is the one knocked out, so an Npc event means the player has won.
            if (e.side == BattleSide::Npc) {
                WinFX();
            } else {
                LoseFX();
            }
            break;
        case BattleEventKind::ClashStart:
        case BattleEventKind::ClashEnd:
            if (pushBtn) pushBtn->SetActive(e.kind == BattleEventKind::ClashStart);
            break;
        case BattleEventKind::BattleFinished:
            if (const BattleContext* ctx = BattleContext::Find()) {
                openedMenu = ctx->result.resultMenu;
                openedMenuParamWin = ctx->result.resultParamWin;
                requestedSceneChange = ctx->result.sceneChange;
            }
            break;
        default: break;
    }
}

void InGameGUI::Update() {
    float now = engine::Time::time();
    for (ComboCounter* c : {&p1Combo_, &p2Combo_}) {
        // Expiry is tested before animating, so a counter hidden in this frame is not given a new
        // alpha below. A hideAt of -1 means no deadline is pending.
        if (*c->shown && c->hideAt >= 0.0f && now >= c->hideAt) {
            *c->shown = false;
            *c->count = 0;
            c->hideAt = -1.0f;
            *c->textAlpha = 0.0f;
        }
        if (*c->shown) Animate(*c, now);
    }
}

namespace {
constexpr float kComboGrowSeconds = 0.3f;
constexpr float kComboFadeSeconds = 0.1f;
}  // namespace

// The text's scale and fade as the tweens of one hit would have them at `now`.
void InGameGUI::Animate(ComboCounter& c, float now) {
    float t = std::max(0.0f, now - c.hitTime);
    float target = *c.scale;
    // The number starts at 80% of its target and OutBack carries it slightly past before it
    // settles. For a target of 1.5 it starts at 1.2.
    float from = target * 0.8f;
    float grow = engine::EaseValue(engine::Ease::OutBack, std::min(1.0f, t / kComboGrowSeconds));
    *c.textScale = from + (target - from) * grow;
    float alpha;
    if (t < kComboFadeSeconds) {
        // The fade-in continues from the alpha at the moment of the hit, so a hit during a
        // fade-out does not blink. From 0.4, halfway through the 0.1 s it is 0.7.
        alpha = c.alphaAtHit + (1.0f - c.alphaAtHit) * (t / kComboFadeSeconds);
    } else {
        // Time since the hold ended: negative or zero keeps full alpha, and 0.1 s later alpha
        // reaches 0, which is the moment set in hideAt.
        float out = t - kComboFadeSeconds - sHitComboTime;
        alpha = out <= 0.0f ? 1.0f : std::max(0.0f, 1.0f - out / kComboFadeSeconds);
    }
    *c.textAlpha = alpha;
}

void InGameGUI::Advance(ComboCounter& c) {
    float scale = 1.0f;
    if (*c.shown) {
        *c.count += 1;
        int n = *c.count;
        if (n > 10) {
            scale = 1.8f;
        } else if (n > 6) {
            scale = 1.6f;
        } else if (n >= 5) {
            scale = 1.5f;
        } else {
            // Reached for counts 2 to 4, growing evenly: 2 gives about 1.17, 3 about 1.33 and 4
            // gives 1.5, which meets the fixed step for 5 and 6.
            scale = 1.0f + static_cast<float>(n - 1) / 3.0f * 0.5f;
        }
    } else {
        *c.shown = true;
        *c.count = 1;
        *c.textAlpha = 0.0f;
    }
    *c.scale = scale;
    // The running animations are dropped where they are: the fade-in starts from the alpha shown now.
    float now = engine::Time::time();
    c.hitTime = now;
    // Must be read before Animate below overwrites the alpha; a counter that has just appeared
    // starts from 0.
    c.alphaAtHit = *c.textAlpha;
    // Fade in 0.1 s, hold sHitComboTime, fade out 0.1 s, then the panel hides.
    c.hideAt = now + kComboFadeSeconds + sHitComboTime + kComboFadeSeconds;
    Animate(c, now);
}

// The count goes to the opponent of the side that was hit, as with the Hit event.
void InGameGUI::OnP1GetHit() { Advance(p2Combo_); }
void InGameGUI::OnP2GetHit() { Advance(p1Combo_); }

void InGameGUI::ReadyFX() {
    ++readyCount;
    StartCoroutine(BannerRoutine(true));
}

void InGameGUI::FightFX() {
    ++fightCount;
    StartCoroutine(BannerRoutine(false));
}

void InGameGUI::PlayBannerSound(MenuSoundIndex sound) { AudioManager::I()->PlaySound(sound); }

// READY lasts 1.9 s in all (0.2 in, 1.0 hold, 0.2 out, 0.5 pause) and FIGHT 1.2 s, with no shrink.
engine::Routine InGameGUI::BannerRoutine(bool ready) {
    engine::Ref<engine::GameObject> banner = ready ? readyImg : fightImg;
    PlayBannerSound(ready ? MenuSoundIndex::READY : MenuSoundIndex::FIGHT);
    if (engine::GameObject* b = banner.Get()) {
        // A tween left from an earlier showing would keep changing the scale set next.
        engine::Tween::Kill(b->transform());
        float authored = ready ? kReadyAuthoredScale : 0.0f;
        b->transform()->SetLocalScale({authored, authored, 1.0f});
        b->SetActive(true);
        engine::Tween::Scale(b->transform(), 1.0f, 0.2f).SetEase(engine::Ease::OutBack);
    }
    co_await engine::WaitForSeconds{0.2f};
    co_await engine::WaitForSeconds{1.0f};
    if (ready) {
        if (engine::GameObject* b = banner.Get())
            engine::Tween::Scale(b->transform(), 0.0f, 0.2f).SetEase(engine::Ease::InQuad);
        co_await engine::WaitForSeconds{0.2f};
        co_await engine::WaitForSeconds{0.5f};
    }
    if (banner) banner->SetActive(false);
}

void InGameGUI::WinFX() {
    ++winFxCount;
    StartCoroutine(EndBannerRoutine(true));
}

void InGameGUI::LoseFX() {
    ++loseFxCount;
    StartCoroutine(EndBannerRoutine(false));
}

// Timeline from the knockout: KO appears at 1 s at its authored scale, gets its sound and scales
// to 1 from 2 s, and gives way to the result banner at 4 s. That banner stays up until HideAll.
engine::Routine InGameGUI::EndBannerRoutine(bool win) {
    co_await engine::WaitForSeconds{1.0f};
    if (engine::GameObject* ko = koImg.Get()) {
        engine::Tween::Kill(ko->transform());
        ko->transform()->SetLocalScale({kKoAuthoredScale, kKoAuthoredScale, 1.0f});
        ko->SetActive(true);
    }
    co_await engine::WaitForSeconds{1.0f};
    PlayBannerSound(MenuSoundIndex::KO);
    if (engine::GameObject* ko = koImg.Get()) {
        engine::Tween::Scale(ko->transform(), 1.0f, 0.2f).SetEase(engine::Ease::OutBack);
    }
    co_await engine::WaitForSeconds{2.0f};
    if (koImg) koImg->SetActive(false);
    PlayBannerSound(win ? MenuSoundIndex::YOU_WIN : MenuSoundIndex::YOU_LOSE);
    if (engine::GameObject* banner = (win ? winImg : loseImg).Get()) {
        // A quick scale-in, like the others.
        engine::Tween::Kill(banner->transform());
        banner->transform()->SetLocalScale({0.0f, 0.0f, 1.0f});
        banner->SetActive(true);
        engine::Tween::Scale(banner->transform(), 1.0f, 0.25f).SetEase(engine::Ease::OutBack);
    }
}

// Covers the end banners; READY and FIGHT are switched off by their own routine.
void InGameGUI::HideAll() {
    for (auto* banner : {&koImg, &winImg, &loseImg}) {
        if (engine::GameObject* b = banner->Get()) {
            engine::Tween::Kill(b->transform());
            b->SetActive(false);
        }
    }
}

// The pause overlay stands in for the menus' pause menu until they exist.
void InGameGUI::OnPause() {
    // With an overlay present, HudView's pause button goes to it directly and calls this method
    // only when there is none, which leads to the manager below.
    if (PauseOverlay* pause = PauseOverlay::I()) {
        pause->Open();
    } else {
        InGameManager::I()->OnPause();
    }
}

}  // namespace kestrix
