/*
 * Runs a prize wheel: takes payment for a spin, draws a weighted slot, animates the turn and pays
 * the prize. Preload finds the widgets; Init builds the wheel and shows either the free spin or
 * its countdown. FreeSpin and AdsSpin both lead to RequestSpin, which fixes the result and records
 * the prize before the wheel moves. Update then takes phase_ through Turning and Pause to
 * CRGetReward, and GetCasinoReward pays. Callbacks compare phase_ and spinSerial_ to drop answers
 * that come too late, and spinKey_ keeps one spin from being paid twice.
 */
#include "ui/screens/CasinoMenu.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/core/Time.h"
#include "engine/platform/Clock.h"
#include "engine/resources/Resources.h"
#include "engine/runtime/Services.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "data/ConfigDataManager.h"
#include "modes/GameConfig.h"
#include "modes/GameDataManager.h"
#include "save/DataManager.h"
#include "save/GrantJournal.h"
#include "services/AdsManager.h"
#include "services/TrackingManager.h"
#include "ui/DeferredImage.h"
#include "ui/HudStyle.h"
#include "ui/menus/CanvasManager.h"
#include "ui/menus/LoadingOverlays.h"
#include "ui/menus/MenuSounds.h"
#include "ui/menus/UILayout.h"
#include "ui/screens/SelectionScreens.h"

namespace kestrix {

namespace {

constexpr int64_t kMicrosPerSecond = 1'000'000;
constexpr int kWheelFrames = 15;  // the art repeats every 90 degrees: 6 degrees a frame
constexpr float kSlotRadius = 156.0f;

// The wheel and its fighter belong to the game's run (its world), not to one menu instance.
struct WheelState : engine::Singleton<WheelState> {
    std::optional<CasinoWheel> wheel;
    // Index into the fighter table's records, set together with the wheel. PrizePayload reads it
    // when the prize is recorded and again when it is paid, so it must not change between the two.
    int32_t hero = -1;
};

// Brings a saved time to UTC so it can be compared with Clock::NowUtc. With an offset of 7200 s, a
// wall time of 10:00 becomes 08:00; without one the time is taken as local.
int64_t UtcMicros(const DateTime& t) {
    if (t.hasOffset) return t.wallMicros - int64_t{t.offsetSeconds} * kMicrosPerSecond;
    return engine::Clock::UtcFromLocal(t.wallMicros);
}

// RequestSpin picks from this table with Range(0, 7), so a change in its length has to be made
// there too.
constexpr engine::Ease kEases[] = {engine::Ease::OutSine,  engine::Ease::OutQuad,  engine::Ease::OutCubic,
                                   engine::Ease::OutQuart, engine::Ease::OutQuint, engine::Ease::OutExpo,
                                   engine::Ease::OutCirc};

// Needs both a video ready to show and a view count below the cap. It guards the video spin and
// the offer to double a prize.
bool VideoAllowed() {
    return AdsManager::I()->IsVideoAvaiable() &&
           DataManager::I()->saveData.rewardVideoView < GameConfig::MAX_VIEW_ADS_REWARD;
}

// Used both for the prize recorded at the start of a spin and for the one paid at its end, so the
// two agree on what a type means. For a fighter the amount is ignored and the name comes from
// mHeroReward; without a matching record the payload stays empty.
GrantPayload PrizePayload(CasinoRewardType type, int32_t amount) {
    GrantPayload pay;
    if (type == CasinoRewardType::FIGHTER) {
        if (const ConfigFighterRecord* r = screens::Fighter(CasinoMenu::mHeroReward())) pay.fighters = {r->name};
    } else if (type == CasinoRewardType::DIAMOND) {
        pay.diamond = amount;
    } else {
        pay.zeni = amount;
    }
    return pay;
}

void Announce(const std::string& message) {
    if (!message.empty()) screens::ShowMessage(message);
}

void SetButtonOn(engine::Button* button, bool on) {
    if (button == nullptr) return;
    button->SetInteractable(on);
}

}  // namespace

// A missing config, a missing key or a value that is not an array gives an empty list, and entries
// that are not strings are skipped. With an empty list slot 0 keeps its diamonds.
std::vector<std::string> CasinoMenu::sCharacterList() {
    std::vector<std::string> names;
    if (!engine::Resources::Exists("Config/RosterLists")) return names;
    engine::Resources::Json json = engine::Resources::LoadJson("Config/RosterLists");
    if (!json || !json->contains("sCharacterList") || !(*json)["sCharacterList"].is_array()) return names;
    for (const auto& n : (*json)["sCharacterList"])
        if (n.is_string()) names.push_back(n.get<std::string>());
    return names;
}

std::optional<CasinoWheel>& CasinoMenu::sConfigReward() { return WheelState::I()->wheel; }
int32_t& CasinoMenu::mHeroReward() { return WheelState::I()->hero; }

void CasinoMenu::TryGenerateRewards() {
    // An existing wheel is kept, so calling this again from Init or RequestSpin changes neither
    // the slots nor the fighter on offer. To get a new wheel, reset sConfigReward first, as
    // GetCasinoReward does after a fighter is won.
    if (sConfigReward().has_value()) return;
    const ConfigFighter* fighters = ConfigDataManager::configFighter();
    if (fighters == nullptr) return;
    // The weights must add up to sTotalChance: 800 + 32200 + 5000 + 20000 + 1000 + 10000 + 30000 +
    // 1000 = 100000. Slot 1 thus comes up in 32.2% of the draws.
    CasinoWheel wheel{{
        {CasinoRewardType::DIAMOND, 100, 800},
        {CasinoRewardType::ZENIE, 10, 32200},
        {CasinoRewardType::DIAMOND, 25, 5000},
        {CasinoRewardType::ZENIE, 20, 20000},
        {CasinoRewardType::DIAMOND, 50, 1000},
        {CasinoRewardType::ZENIE, 30, 10000},
        {CasinoRewardType::DIAMOND, 5, 30000},
        {CasinoRewardType::ZENIE, 100, 1000},
    }};
    mHeroReward() = -1;
    // Takes the first name in list order that is still locked and also has a record. A name the
    // table lacks is passed over and the search goes on with the next one.
    for (const std::string& name : sCharacterList()) {
        if (DataManager::I()->IsUnlockCharacter(name)) continue;
        for (size_t i = 0; i < fighters->records.size(); ++i) {
            if (fighters->records[i].name != name) continue;
            mHeroReward() = static_cast<int32_t>(i);
            // The fighter takes over the weight of 800 from the 100 diamonds it replaces, which
            // leaves the total unchanged.
            wheel[0] = {CasinoRewardType::FIGHTER, 1, 800};
            break;
        }
        if (mHeroReward() >= 0) break;
    }
    sConfigReward() = wheel;
}

// Walks the slots, taking each weight off r until r falls inside one. With the diamond wheel, r =
// 40000 goes to 39200, 7000 and 2000, and 2000 is below the 20000 of slot 3. A slot therefore owns
// as many values of r as its weight.
int CasinoMenu::DrawSlot(const CasinoWheel& wheel, int r) {
    for (size_t k = 0; k < wheel.size(); ++k) {
        if (r < wheel[k].Chance) return static_cast<int>(k);
        r -= wheel[k].Chance;
    }
    return static_cast<int>(wheel.size()) - 1;  // weights short of the total: the last slot
}

std::string CasinoMenu::TimeToString(int64_t time) {
    // Negative times read as 00:00:00. For 3725 the parts are 1 hour, 62 - 60 = 2 minutes and 5
    // seconds, giving "01:02:05".
    if (time < 0) time = 0;
    const int64_t hours = time / 3600;
    char text[72];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(hours),
                  static_cast<long long>(time / 60 - 60 * hours), static_cast<long long>(time % 60));
    return text;
}

double CasinoMenu::FreeSpinRemainingSeconds() {
    // Both times are UTC microseconds, so a change of time zone does not shift the cooldown. With
    // a cooldown of 900 s, a spin taken 600 s ago leaves 300.
    const int64_t elapsed = engine::Clock::NowUtc() - UtcMicros(DataManager::I()->saveData.lastFreeCasino);
    return GameConfig::CASINO_TIME_COOLDOWN - static_cast<double>(elapsed) / kMicrosPerSecond;
}

void CasinoMenu::Preload() {
    engine::GameObject* root = gameObject();
    ZenieButton = FindNode(root, "ZenieButton");
    DiamondButton = FindNode(root, "DiamondButton");
    ZenieText = FindNode<engine::Text>(root, "ZenieText");
    DiamondText = FindNode<engine::Text>(root, "DiamondText");
    CooldownText = FindNode(root, "CooldownText");
    // The same node is kept twice: as an object to show and hide, and as a text to write the
    // countdown into.
    CooldownLabel = FindNode<engine::Text>(root, "CooldownText");
    PriceText = FindNode(root, "PriceText");
    FreeText = FindNode(root, "FreeText");
    RotateGroup = FindNode(root, "RotateGroup");
    FreeButton = FindNode<engine::Button>(root, "FreeButton");
    AdsButton = FindNode<engine::Button>(root, "AdsButton");
    BackButton = FindNode<engine::Button>(root, "BackButton");
    Reward.clear();
    for (int k = 0; k < 8; ++k) {
        engine::GameObject* view = FindNode(root, "Reward" + std::to_string(k));
        // A missing view is stored as an empty reference too, so that the index in Reward stays
        // equal to the slot number.
        Reward.emplace_back(view);
        if (view == nullptr) continue;
        const std::string image_name = "Reward" + std::to_string(k) + "Image";
        if (engine::GameObject* image = FindNode(view, image_name);
            image != nullptr && !image->GetComponent<DeferredImage>())
            image->AddComponent<DeferredImage>()->preserveAspect = true;
    }
    if (engine::GameObject* art = FindNode(root, "WheelArt")) {
        wheelArt_ = art->GetComponent<DeferredImage>();
        if (wheelArt_ == nullptr) wheelArt_ = art->AddComponent<DeferredImage>();
    }
    BindButton(
        root, "FreeButton", [this] { FreeSpin(); }, MenuSoundIndex::None);
    BindButton(
        root, "AdsButton", [this] { AdsSpin(); }, MenuSoundIndex::None);
    BindButton(
        root, "BackButton",
        [this] {
            // A press during a spin is ignored here as well, since the button can be reached by
            // other ways than OnBack.
            if (mIsSpinning) return;
            MenuSounds::Play(MenuSoundIndex::BACK);
            auto back = [this] {
                // With another menu beneath, this one is popped. If it is the only one on the
                // layer, the layer is emptied and MainMenu pushed, so the player is not left
                // without a menu.
                if (CanvasManager::I()->OpenedUIStack[static_cast<size_t>(eUILayer::Menu)].size() > 1) {
                    (void)Pop();
                    return;
                }
                CanvasManager::PopAllLayer(eUILayer::Menu);
                (void)CanvasManager::Push("MainMenu");
            };
            LoadUIView* view = LoadUIView::I();
            if (view == nullptr) {
                back();
            } else {
                (void)view->StartLoadView(back);  // refused while an earlier press is on its way
            }
        },
        MenuSoundIndex::None);
    // Back reaches OnBack, which presses BackButton unless the wheel is turning.
    screens::MakeNavigable(root, FreeButton ? FreeButton->gameObject() : nullptr, nullptr);
}

void CasinoMenu::Init(const std::any& /*initParams*/) {
    // Has to run before SetupSpiner, which does nothing without a wheel.
    TryGenerateRewards();
    SetupSpiner();
    // Init can run again without OnDisable in between; the flag keeps the callback from being
    // registered twice and the first token from being lost.
    if (!listening_) {
        listening_ = true;
        adsToken_ = AdsManager::I()->RegisterAdsAvailableCallback([this](bool) { UpdateUI(); });
    }
    counting_ = false;
    freeNextFrame_ = false;
    if (FreeSpinRemainingSeconds() <= 0.0) {
        ShowFree();
    } else {
        CRCasinoCountdown();
    }
}

void CasinoMenu::OnDisable() {
    if (listening_) {
        // Peek can return null when the service is already gone, in which case there is nothing to
        // unregister from.
        if (AdsManager* ads = AdsManager::Peek()) ads->UnRegisterAdsAvailableCallback(adsToken_);
        listening_ = false;
    }
    // A spin still under way is finished here, because Update will no longer carry it to its end.
    SettleNow();
}

bool CasinoMenu::OnBack() {
    if (mIsSpinning) return true;  // taken and ignored: the wheel finishes first
    return BaseUIMenu::OnBack();
}

void CasinoMenu::SetupSpiner() {
    const std::optional<CasinoWheel>& wheel = sConfigReward();
    if (!wheel) return;
    for (size_t k = 0; k < Reward.size() && k < wheel->size(); ++k) {
        engine::GameObject* view = Reward[k].Get();
        if (view == nullptr) continue;
        const CasinoRewardConfig& slot = (*wheel)[k];
        const std::string prefix = "Reward" + std::to_string(k);
        engine::GameObject* image = FindNode(view, prefix + "Image");
        auto* picture = image != nullptr ? image->GetComponent<DeferredImage>() : nullptr;
        const bool fighter = slot.Type == CasinoRewardType::FIGHTER;
        if (picture != nullptr) {
            const ConfigFighterRecord* r = fighter ? screens::Fighter(mHeroReward()) : nullptr;
            // RewardImageSprites has entries for zeni and diamonds only, so a fighter must not be
            // used as an index into it. A fighter takes its avatar instead, or an empty path when
            // its record is missing.
            picture->SetPath(fighter ? (r != nullptr ? screens::AvatarPath(r->image) : std::string())
                                     : RewardImageSprites[static_cast<size_t>(slot.Type)]);
            const float scale = fighter ? 1.5f : 1.0f;
            image->transform()->SetLocalScale({scale, scale, 1.0f});
        }
        SetNodeText(view, prefix + "Text", fighter ? "" : std::to_string(slot.Amount));
        if (engine::GameObject* glow = FindNode(view, prefix + "Highlight")) glow->SetActive(fighter);
    }
    SetNodeText(gameObject(), "PriceText", "x" + std::to_string(sZenniSpinPrice));
    PlaceSlots();
    UpdateUI();
}

void CasinoMenu::PlaceSlots() {
    for (size_t k = 0; k < Reward.size(); ++k) {
        engine::GameObject* view = Reward[k].Get();
        auto* rect = view != nullptr ? view->GetComponent<engine::RectTransform>() : nullptr;
        if (rect == nullptr) continue;
        // Slot 0 stands at 90 degrees when the wheel is at angle 0, and each further slot lies 45
        // degrees clockwise of it: slot 2 is at 0 degrees. Adding angle_ turns all of them
        // together.
        const float a = (90.0f - 45.0f * static_cast<float>(k) + angle_) * 3.14159265f / 180.0f;
        rect->SetAnchoredPosition({kSlotRadius * std::cos(a), kSlotRadius * std::sin(a)});
        rect->EnsureLayout();  // pictures draw from the transform: move it now, not a frame late
    }
    if (wheelArt_ != nullptr) {
        // The double fmod brings negative angles into 0 to 90 as well. For -4189 the first gives
        // -49 and the second 41; 41 / 6 rounds to frame 7. Near the end of the range, 88 / 6
        // rounds to 15, which the modulo turns back into frame 0.
        const float within = std::fmod(std::fmod(angle_, 90.0f) + 90.0f, 90.0f);
        const int frame = static_cast<int>(std::lround(within / (90.0f / kWheelFrames))) % kWheelFrames;
        // The path is set only when the frame changes, not at each small step of the turn.
        if (frame != wheelFrame_) {
            wheelFrame_ = frame;
            char path[48];
            std::snprintf(path, sizeof path, "UI/Casino/wheel_%02d", frame);
            wheelArt_->SetPath(path);
        }
    }
}

// Also runs whenever the ads service reports a change in availability, so it must be correct in
// any phase.
void CasinoMenu::UpdateUI() {
    const DataManager* data = DataManager::I();
    if (engine::Text* t = ZenieText.Get()) t->SetText(std::to_string(data->vire()));
    if (engine::Text* t = DiamondText.Get()) t->SetText(std::to_string(data->diamond()));
    SetButtonOn(FreeButton.Get(), !mIsSpinning);
    SetButtonOn(AdsButton.Get(), !mIsSpinning);
    SetButtonOn(BackButton.Get(), !mIsSpinning);
    if (engine::Button* ads = AdsButton.Get()) {
        // Without a video the button only looks dimmed. It stays pressable, and AdsSpin then tells
        // the player that no video is available.
        const bool available = AdsManager::I()->IsVideoAvaiable();
        if (auto* look = ads->gameObject()->GetComponent<hud::FocusLook>()) {
            look->restFill = available ? hud::Hex("#2a2833", 0.98f) : hud::Hex("#1b1a20", 0.98f);
            look->restLabel = available ? hud::Hex(hud::kPaper) : hud::Hex("#77737f");
        }
        if (auto* icon = FindNode<engine::UIImage>(ads->gameObject(), "VideoIcon")) icon->greyscale = !available;
    }
}

void CasinoMenu::ShowFree() {
    counting_ = false;
    if (engine::GameObject* f = FreeText.Get()) f->SetActive(true);
    if (engine::GameObject* c = CooldownText.Get()) c->SetActive(false);
    if (engine::GameObject* p = PriceText.Get()) p->SetActive(false);
    if (engine::GameObject* icon = FindNode(gameObject(), "PriceIcon")) icon->SetActive(false);
    UpdateUI();
}

void CasinoMenu::CRCasinoCountdown() {
    if (engine::GameObject* f = FreeText.Get()) f->SetActive(false);
    if (engine::GameObject* c = CooldownText.Get()) c->SetActive(true);
    if (engine::GameObject* p = PriceText.Get()) p->SetActive(true);
    if (engine::GameObject* icon = FindNode(gameObject(), "PriceIcon")) icon->SetActive(true);
    // Hands the countdown to Update, which rewrites the text when the whole second changes.
    counting_ = true;
    shownSeconds_ = -1;
    const double remaining = FreeSpinRemainingSeconds();
    const auto seconds = static_cast<int64_t>(remaining);  // truncated: 899 s after a spin reads 00:00:01
    shownSeconds_ = seconds;
    if (engine::Text* t = CooldownLabel.Get()) t->SetText("Free on " + TimeToString(seconds));
}

void CasinoMenu::WatchVideo(std::function<void(AdsVideoEndError)> ended) {
    // The callback sits behind a shared pointer so that all copies of the lambda see the same one.
    // It is taken out before it runs, so a second answer, even one arriving during the first,
    // finds it empty and stops.
    auto once = std::make_shared<std::function<void(AdsVideoEndError)>>(std::move(ended));
    (void)AdsManager::I()->ShowVideo([once](AdsVideoEndError end) {
        if (!*once) return;
        auto run = std::exchange(*once, nullptr);
        run(end);
    });
}

void CasinoMenu::Update() {
    // Unscaled time keeps the wheel turning at its own speed whatever the game's time scale is.
    const float dt = engine::Time::unscaledDeltaTime();
    if (freeNextFrame_) {
        freeNextFrame_ = false;
        ShowFree();
    } else if (counting_) {
        const double remaining = FreeSpinRemainingSeconds();
        if (remaining < 0.0) {
            counting_ = false;
            freeNextFrame_ = true;  // one frame with the last text, then the free spin
        } else if (static_cast<int64_t>(remaining) != shownSeconds_) {
            shownSeconds_ = static_cast<int64_t>(remaining);
            if (engine::Text* t = CooldownLabel.Get()) t->SetText("Free on " + TimeToString(shownSeconds_));
        }
    }
    if (phase_ == Phase::Turning) {
        turnElapsed_ += dt;
        // Capped at 1, so a long last frame does not carry the wheel past its target. Halfway, at
        // 2.75 of 5.5 s, t is 0.5.
        const float t = std::min(1.0f, turnElapsed_ / kTurnSeconds);
        angle_ = fromAngle_ + (toAngle_ - fromAngle_) * engine::EaseValue(ease_, t);
        PlaceSlots();
        if (t >= 1.0f) {
            phase_ = Phase::Pause;
            pauseLeft_ = kPauseSeconds;
        }
    } else if (phase_ == Phase::Pause) {
        pauseLeft_ -= dt;
        if (pauseLeft_ <= 0.0f) CRGetReward();
    }
}

void CasinoMenu::FreeSpin() {
    if (mIsSpinning) return;
    MenuSounds::Play(MenuSoundIndex::CLICK);
    DataManager* data = DataManager::I();
    // While the cooldown runs the same button sells a spin for zeni; a player who cannot pay gets
    // no spin and no message.
    if (FreeSpinRemainingSeconds() > 0.0) {
        if (data->vire() < sZenniSpinPrice) return;
        if (!data->SpendVire(sZenniSpinPrice)) return;  // saves
        mIsSpinning = true;
        RequestSpin(SpinType::ZenniSpin);
        UpdateUI();
    } else {
        mIsSpinning = true;
        // Taken before the spin is drawn and saved with it: a crash mid-spin gives no second free spin.
        data->saveData.lastFreeCasino = DateTimeHelper::GetTimeNow();
        RequestSpin(SpinType::FreeSpin);
        UpdateUI();
        CRCasinoCountdown();
    }
    // Saves what both branches changed, including the daily mission progress from RequestSpin.
    data->SaveGameData();
}

void CasinoMenu::AdsSpin() {
    if (mIsSpinning) return;
    MenuSounds::Play(MenuSoundIndex::CLICK);
    if (!VideoAllowed()) {
        screens::ShowMessage(screens::kAdsNotAvailable);
        return;
    }
    // The question and the video can outlast this menu, so the callbacks hold a Ref and check it
    // instead of capturing this.
    engine::Ref<CasinoMenu> self(this);
    screens::AskOption(
        "Watch ads video to spin casion for free!!", "Watch", "Back",
        [self] {
            CasinoMenu* menu = self.Get();
            if (menu == nullptr || menu->mIsSpinning) return;
            menu->mIsSpinning = true;
            // No slot has been drawn in this phase, so SettleNow can drop the spin without paying
            // anything.
            menu->phase_ = Phase::VideoSpin;
            menu->UpdateUI();
            // The new number marks this video request; if the menu closes meanwhile, SettleNow
            // raises it again and the late answer is dropped.
            const uint32_t serial = ++menu->spinSerial_;
            // Whatever the video's outcome (a failure to show included), the spin runs.
            menu->WatchVideo([self, serial](AdsVideoEndError) {
                CasinoMenu* m = self.Get();
                if (m == nullptr || m->spinSerial_ != serial || m->phase_ != Phase::VideoSpin) return;
                GameDataManager::I()->WatchAds("CASINO");
                DataManager::I()->ViewRewaredAds();
                m->RequestSpin(SpinType::VideoSpin);
                m->UpdateUI();
            });
        },
        nullptr, true);
}

void CasinoMenu::RequestSpin(SpinType spinType) {
    TryGenerateRewards();
    if (!sConfigReward()) {
        mIsSpinning = false;
        phase_ = Phase::Idle;
        UpdateUI();
        return;
    }
    mIsSpinning = true;
    TrackingManager::I()->TrackEvent("USE_CASINO", "Type", std::to_string(static_cast<int32_t>(spinType)));
    engine::Random& random = engine::Services::Random();
    const int r = random.Range(0, sTotalChance);
    // The outcome is settled here, before the wheel moves. The animation only leads to it and has
    // no influence on the prize.
    slot_ = DrawSlot(*sConfigReward(), r);
    // Moves the stopping point up to 10 degrees off the slot's centre. A slot reaches 22.5 degrees
    // to each side, so the wheel still stops within the drawn one.
    const int j = random.Range(-10, 10);
    const int n = random.Range(12, 18);
    ease_ = kEases[random.Range(0, 7)];
    // Drops the full turns left from the last spin; the wheel looks the same, and the angle does
    // not grow from spin to spin.
    fromAngle_ = std::fmod(angle_, 360.0f);
    // Cancels the slot's own offset in PlaceSlots, so the drawn slot ends at 90 - j degrees. For
    // slot 3, j = 4 and n = 12 the target is 135 - 4 - 4320 = -4189, and the slot lands at 90 -
    // 135 - 4189 = -4234, which is 86 degrees after 12 full turns.
    toAngle_ = 45.0f * static_cast<float>(slot_) - static_cast<float>(j) - 360.0f * static_cast<float>(n);
    angle_ = fromAngle_;
    turnElapsed_ = 0.0f;
    phase_ = Phase::Turning;
    ++spinSerial_;
    // Each spin gets its own key, under which the prize is recorded now and paid later.
    spinKey_ = GrantJournal::I()->NewKey("spin");
    // Owed from now on: a crash while the wheel turns pays the plain prize at the next start.
    const CasinoRewardConfig prize = (*sConfigReward())[static_cast<size_t>(slot_)];
    (void)GrantJournal::I()->Record(spinKey_, PrizePayload(prize.Type, prize.Amount));
    DataManager::I()->UpdateDailyMission(4, 1);
}

void CasinoMenu::CRGetReward() {
    const std::optional<CasinoWheel>& wheel = sConfigReward();
    if (!wheel || slot_ < 0) {
        (void)GetCasinoReward(CasinoRewardType::ZENIE, 0);
        return;
    }
    const CasinoRewardConfig prize = (*wheel)[static_cast<size_t>(slot_)];
    // A fighter cannot be doubled, so it is paid without a question, as is any prize when no video
    // may be shown.
    if (prize.Type == CasinoRewardType::FIGHTER || !VideoAllowed()) {
        Announce(GetCasinoReward(prize.Type, prize.Amount));
        return;
    }
    phase_ = Phase::Offer;
    engine::Ref<CasinoMenu> self(this);
    // Both answers carry the number of this spin. If the menu closes while the question is open,
    // the prize is paid by SettleNow, and a later answer finds a different number and does
    // nothing.
    const uint32_t serial = spinSerial_;
    const std::string what = prize.Type == CasinoRewardType::ZENIE ? "Vire" : "Diamond";
    screens::AskOption(
        "Watch ads to x2 your reward (" + std::to_string(2 * prize.Amount) + " " + what + ")!!", "Watch", "Claim",
        [self, serial, prize] {
            CasinoMenu* m = self.Get();
            if (m == nullptr || m->spinSerial_ != serial || m->phase_ != Phase::Offer) return;
            m->phase_ = Phase::VideoDouble;
            m->WatchVideo([self, serial, prize](AdsVideoEndError end) {
                CasinoMenu* menu = self.Get();
                if (menu == nullptr || menu->spinSerial_ != serial || menu->phase_ != Phase::VideoDouble) return;
                // Only a video that ends without an error doubles the prize: 25 diamonds become
                // 50, otherwise they stay 25. The spin ends in either case.
                const int multiplier = end == AdsVideoEndError::None ? 2 : 1;
                if (multiplier == 2) GameDataManager::I()->WatchAds("CASINO_REWARD");
                DataManager::I()->ViewRewaredAds();
                Announce(menu->GetCasinoReward(prize.Type, multiplier * prize.Amount));
            });
        },
        [self, serial, prize] {
            CasinoMenu* m = self.Get();
            if (m == nullptr || m->spinSerial_ != serial || m->phase_ != Phase::Offer) return;
            Announce(m->GetCasinoReward(prize.Type, prize.Amount));
        },
        true);
}

std::string CasinoMenu::GetCasinoReward(CasinoRewardType type, int32_t amount) {
    std::string message;
    if (!spinKey_.empty()) {
        const std::string key = spinKey_;
        // Cleared before anything is paid, so a second call skips the payment, returns an empty
        // message and only resets the state.
        spinKey_.clear();
        const GrantPayload pay = PrizePayload(type, amount);
        const ConfigFighterRecord* won = type == CasinoRewardType::FIGHTER ? screens::Fighter(mHeroReward()) : nullptr;
        const std::string fighterName = won != nullptr ? won->display_name : std::string();
        GrantJournal* journal = GrantJournal::I();
        // Passes on the amount to pay now, which may be twice the recorded one. Grant is tried
        // only if Settle did not succeed.
        if (journal->Settle(key, &pay) || journal->Grant(key, pay) == GrantResult::Paid) {
            if (type == CasinoRewardType::FIGHTER) {
                message = "Congratulations! You unlock " + fighterName + "!!";
                // The wheel and its fighter are reset together and rebuilt, so slot 0 moves on to
                // the next locked fighter or back to diamonds. The payload and name were read
                // above, while mHeroReward still pointed at the winner.
                mHeroReward() = -1;
                sConfigReward().reset();
                TryGenerateRewards();
                SetupSpiner();
            } else if (type == CasinoRewardType::DIAMOND) {
                message = "Congratulations! You get " + std::to_string(amount) + " Diamond from Lucky Spin!!";
            } else {
                message = "Congratulations! You get " + std::to_string(amount) + " Vire from Lucky Spin!!";
            }
        } else {
            message = "The prize could not be saved. Please try again later.";
        }
    }
    mIsSpinning = false;
    phase_ = Phase::Idle;
    // Makes any callback still waiting for this spin out of date.
    ++spinSerial_;
    UpdateUI();
    if (CanvasManager::Peek() != nullptr) CanvasManager::RefreshMenu();
    return message;
}

void CasinoMenu::SettleNow() {
    const engine::World* world = engine::World::Current();
    const bool ending = world == nullptr || world->shuttingDown();
    // Nothing is paid on this path, because GetCasinoReward goes on to UpdateUI, which uses both
    // managers.
    if (phase_ != Phase::Idle && (ending || DataManager::Peek() == nullptr || AdsManager::Peek() == nullptr)) {
        // The world is ending: the prize recorded when the wheel started is paid at the next start.
        phase_ = Phase::Idle;
        mIsSpinning = false;
        return;
    }
    switch (phase_) {
        case Phase::Idle: return;
        case Phase::VideoSpin:
            // No spin was drawn: nothing to pay, the wheel is free again.
            mIsSpinning = false;
            phase_ = Phase::Idle;
            ++spinSerial_;
            return;
        case Phase::Turning:
        case Phase::Pause:
        case Phase::Offer:
        case Phase::VideoDouble: {
            // Puts the wheel at the drawn slot, so it does not reappear stopped halfway through a
            // turn.
            angle_ = toAngle_;
            const std::optional<CasinoWheel>& wheel = sConfigReward();
            const CasinoRewardConfig prize =
                wheel && slot_ >= 0 ? (*wheel)[static_cast<size_t>(slot_)] : CasinoRewardConfig{};
            const std::string message = GetCasinoReward(prize.Type, prize.Amount);
            // Logged instead of shown, as the menu is closing. An open offer is settled here at
            // the plain amount.
            if (!message.empty()) engine::Log::Info("Lucky spin: settled on closing: %s", message.c_str());
            return;
        }
    }
}

}  // namespace kestrix
