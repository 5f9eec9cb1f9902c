#include "ui/screens/MainMenu.h"

#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/platform/Clock.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "modes/GameConfig.h"
#include "modes/GameDataManager.h"
#include "modes/DailyRewardManager.h"
#include "modes/GameManager.h"
#include "modes/SeasonalGift.h"
#include "save/DataManager.h"
#include "services/AdsManager.h"
#include "ui/menus/DialogManager.h"
#include "ui/menus/UILayout.h"
#include "ui/screens/DailyTaskPanel.h"
#include "ui/screens/SelectionScreens.h"

namespace kestrix {

namespace {

constexpr int64_t kMicrosPerSecond = 1'000'000;

// A stored time on the UTC line: times taken from the clock carry their offset; others are read as
// local wall times now.
int64_t UtcMicros(const DateTime& t) {
    if (t.hasOffset) return t.wallMicros - int64_t{t.offsetSeconds} * kMicrosPerSecond;
    return engine::Clock::UtcFromLocal(t.wallMicros);
}

}  // namespace

void MainMenu::Preload() {
    DataManager::I()->CheckResetNewDay();
    engine::GameObject* root = gameObject();
    DailyTaskNotify = FindNode(root, "DailyTaskNotify");
    CasinoNotify = FindNode(root, "CasinoNotify");
    CasinoText = FindNode<engine::Text>(root, "CasinoText");
    DailyTaskPanel = FindNode(root, "DailyTaskPanel");
    GiftNotify = FindNode(root, "GiftNotify");
    if (engine::GameObject* panel = DailyTaskPanel.Get()) {
        tasks_ = panel->GetComponent<kestrix::DailyTaskPanel>();
        if (tasks_ == nullptr) tasks_ = panel->AddComponent<kestrix::DailyTaskPanel>();
        // Back and pads inside the open panel: its first claimable row, else its close button.
        screens::MakeNavigable(panel, FindNode(panel, "DailyTaskCloseButton"), nullptr, true);
    }
    BindButton(root, "StartGameButton", [] { screens::Navigate("SelectModeMenu"); });
    BindButton(root, "CollectionButton", [] { screens::Navigate("CollectionMenu"); });
    BindButton(root, "CasinoButton", [] { screens::Navigate("CasinoMenu"); });
    BindButton(root, "SettingButton", [] { screens::Navigate("SettingMenu"); });
    BindButton(root, "DailyTaskButton", [this] { ToggleDailyTaskPanel(); });
    BindButton(root, "DailyTaskCloseButton", [this] { ToggleDailyTaskPanel(); });
    BindButton(root, "GiftButton", [] { (void)DialogManager::Show(DialogIndex::NoelGiftDialog); });
    BindButton(root, "CalendarButton", [] { (void)DialogManager::Show(DialogIndex::DailyLoginDialog); });
    // The root menu: Back closes the daily-task panel when it is open and is otherwise left alone.
    screens::MakeNavigable(root, FindNode(root, "StartGameButton"), [this] {
        if (tasks_ != nullptr && tasks_->IsOpen) ToggleDailyTaskPanel();
    });
}

void MainMenu::Init(const std::any& /*initParams*/) {
    AdsManager::I()->ShowBanner();
    GameDataManager::I()->TrackingStep(2);
    // A reward due by the date opens its dialog; the install day's first one comes after the first battle.
    DailyRewardManager::I()->CheckReward();
    if (GameManager::I()->HavePlayGame) {
        if (mShowCounter == 0 && DailyRewardManager::I()->IsFirstTime())
            DailyRewardManager::I()->OpenDailyRewardPopup();
        mShowCounter += 1;
    }
    UpdateUI();

    counting_ = false;
    freeNextFrame_ = false;
    if (FreeSpinRemainingMicros() < 0) {
        ShowFreeSpin();
    } else {
        if (CasinoNotify) CasinoNotify->SetActive(false);
        counting_ = true;
        shownSeconds_ = -1;
        Tick();
    }
}

int64_t MainMenu::FreeSpinRemainingMicros() {
    const int64_t elapsed = engine::Clock::NowUtc() - UtcMicros(DataManager::I()->saveData.lastFreeCasino);
    return int64_t{GameConfig::CASINO_TIME_COOLDOWN} * kMicrosPerSecond - elapsed;
}

std::string MainMenu::FormatCountdown(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

void MainMenu::ToggleDailyTaskPanel() {
    if (tasks_ != nullptr) {
        tasks_->Toggle();
        // Keys and pads come back to the button that opened it.
        if (!tasks_->IsOpen)
            if (engine::GameObject* button = FindNode(gameObject(), "DailyTaskButton"))
                engine::EventSystem::Current()->SetSelected(button);
    }
    UpdateUI();
}

void MainMenu::UpdateUI() {
    const bool claimable = tasks_ != nullptr && tasks_->CheckDailyTask();
    if (DailyTaskNotify) DailyTaskNotify->SetActive(claimable && !(tasks_ != nullptr && tasks_->IsOpen));
    if (GiftNotify) GiftNotify->SetActive(SeasonalGift::CanClaim());
}

void MainMenu::ShowFreeSpin() {
    counting_ = false;
    if (CasinoNotify) CasinoNotify->SetActive(true);
    if (engine::Text* t = CasinoText.Get()) t->SetText("FREE SPIN");
}

void MainMenu::Tick() {
    const int64_t remaining = FreeSpinRemainingMicros();
    if (remaining < 0) {
        // One frame with the last text, then the badge.
        freeNextFrame_ = true;
        counting_ = false;
        return;
    }
    // Whole seconds rounded up: "00:00:01" while any of the last second is left.
    const int64_t seconds = (remaining + kMicrosPerSecond - 1) / kMicrosPerSecond;
    if (seconds == shownSeconds_) return;
    shownSeconds_ = seconds;
    if (engine::Text* t = CasinoText.Get()) t->SetText(FormatCountdown(seconds));
}

void MainMenu::Update() {
    if (freeNextFrame_) {
        freeNextFrame_ = false;
        ShowFreeSpin();
        return;
    }
    // The clock is read every frame; the text changes once a second.
    if (counting_) Tick();
}

}  // namespace kestrix
