/*
 * Shows the daily missions as rows in a sliding box and pays their rewards. Setup ties row i to
 * mission record i once, and LoadDailyTaskData redraws the rows from the save after anything
 * changes. Open and Close only set a target, while Update moves the box and switches the object
 * off once it is hidden. Claims go through the grant journal; doubling and refreshing go through
 * WatchVideoFor, which changes the save only after a completed video. The save holds the real
 * state, so handlers check it again and do not rely on which buttons are enabled.
 */
#include "ui/screens/DailyTaskPanel.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/tween/Ease.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "data/ConfigDataManager.h"
#include "modes/GameConfig.h"
#include "modes/GameDataManager.h"
#include "save/DataManager.h"
#include "save/GrantJournal.h"
#include "services/AdsManager.h"
#include "ui/menus/CanvasManager.h"
#include "ui/menus/MenuSounds.h"
#include "ui/menus/UILayout.h"
#include "ui/screens/SelectionScreens.h"

namespace kestrix {

namespace {

// Returns null for an absent table or an index past its end, which is how Setup finds surplus rows
// and OnClaim rejects a bad index.
const ConfigDailyMissionRecord* Mission(size_t i) {
    const ConfigDailyMission* table = ConfigDataManager::configDailyMission();
    if (table == nullptr || i >= table->records.size()) return nullptr;
    return &table->records[i];
}

std::string Progress(int a, int b) { return "PROGRESS: " + std::to_string(a) + "/" + std::to_string(b); }

}  // namespace

std::string DailyTaskPanel::ClaimKey(int32_t taskId) {
    // The last reset (a new day or a refresh) names the list: each task pays once in it.
    const GameSaveData& save = DataManager::I()->saveData;
    // For task 3 the key ends in ":d:3" on the day's first list and ":r:3" after a refresh, so the
    // refreshed list can pay the same task again under the same lastLogin.
    return "task:" + save.lastLogin.ToIso() + (save.refreshDailyTaskReward ? ":r:" : ":d:") + std::to_string(taskId);
}

// Rows are found by counting up from Task0, and the first absent name ends the scan, so the layout
// must number them without gaps. Surplus rows come after all real ones, which keeps
// dailyTaskList[i] in step with Mission(i).
void DailyTaskPanel::Setup() {
    isSetup = true;
    engine::GameObject* root = gameObject();
    if (engine::GameObject* b = FindNode(root, "DailyTaskBox")) box = b->GetComponent<engine::RectTransform>();
    dailyTaskList.clear();
    for (size_t i = 0;; ++i) {
        const std::string n = std::to_string(i);
        engine::GameObject* row = FindNode(root, "Task" + n);
        if (row == nullptr) break;
        const ConfigDailyMissionRecord* r = Mission(i);
        if (r == nullptr) {
            row->SetActive(false);  // rows beyond the table show nothing
            continue;
        }
        DailyTaskItem item;
        item.OBJ_ZENIE = FindNode(row, "OBJ_ZENIE" + n);
        item.OBJ_DIAMOND = FindNode(row, "OBJ_DIAMOND" + n);
        item.LBL_TASK_DESCRIPTION = FindNode<engine::Text>(row, "LBL_TASK_DESCRIPTION" + n);
        item.LBL_TASK_PROGRESS = FindNode<engine::Text>(row, "LBL_TASK_PROGRESS" + n);
        item.LBL_REWARD = FindNode<engine::Text>(row, "LBL_REWARD" + n);
        item.LBL_CLAIM = FindNode<engine::Text>(row, "LBL_CLAIM" + n);
        item.BTN_CLAIM = FindNode<engine::Button>(row, "BTN_CLAIM" + n);
        if (engine::Text* t = item.LBL_TASK_DESCRIPTION.Get()) t->SetText(r->desciption);
        // The index is copied into the callback because the loop variable is gone by the time the
        // button is pressed. The binding has no sound since OnClaim plays its own.
        const int index = static_cast<int>(i);
        BindButton(
            row, "BTN_CLAIM" + n, [this, index] { OnClaim(index); }, MenuSoundIndex::None);
        dailyTaskList.push_back(item);
    }
    BTN_DAILY_TASK_X2 = FindNode<engine::Button>(root, "BTN_DAILY_TASK_X2");
    BTN_DAILY_TASK_REFRESH = FindNode<engine::Button>(root, "BTN_DAILY_TASK_REFRESH");
    BindButton(
        root, "BTN_DAILY_TASK_X2", [this] { DoubleReward(); }, MenuSoundIndex::CLICK);
    BindButton(
        root, "BTN_DAILY_TASK_REFRESH", [this] { RefreshTask(); }, MenuSoundIndex::CLICK);
}

bool DailyTaskPanel::CheckDailyTask() {
    if (!isSetup) Setup();
    // The box is placed off screen only when closed and at rest; a closing slide still under way
    // is left to finish.
    if (!IsOpen && elapsed_ < 0.0f) {
        if (engine::RectTransform* r = box.Get()) r->SetAnchoredPosition({hidePosX, posY});
    }
    return LoadDailyTaskData();
}

bool DailyTaskPanel::LoadDailyTaskData() {
    if (!isSetup) Setup();
    DataManager* data = DataManager::I();
    // Must match the multiplier in OnClaim so the label shows what is paid: a reward of 50 reads
    // "x100" once doubled.
    const int m = data->saveData.doubleDailyTaskReward ? 2 : 1;
    bool claimable = false;
    bool allClaimed = true;
    for (size_t i = 0; i < dailyTaskList.size(); ++i) {
        const ConfigDailyMissionRecord* r = Mission(i);
        if (r == nullptr) continue;
        DailyTaskItem& row = dailyTaskList[i];
        const auto it = data->saveData.dailyTask.find(r->id);
        // A task without a saved entry is drawn from a default DailyTaskData.
        const DailyTaskData p = it != data->saveData.dailyTask.end() ? it->second : DailyTaskData{};
        if (engine::GameObject* z = row.OBJ_ZENIE.Get()) z->SetActive(r->reward_type == CurrencyType::ZENIE);
        if (engine::GameObject* d = row.OBJ_DIAMOND.Get()) d->SetActive(r->reward_type == CurrencyType::DIAMOND);
        if (engine::Text* t = row.LBL_REWARD.Get()) t->SetText("x" + std::to_string(r->reward * m));
        bool active = false;
        if (p.isClaimed) {
            if (engine::Text* t = row.LBL_TASK_PROGRESS.Get()) t->SetText(Progress(r->target, r->target));
            if (engine::Text* t = row.LBL_CLAIM.Get()) t->SetText("CLAIMED");
        } else {
            allClaimed = false;
            // Progress can run past the target, so the label is capped: 7 of 5 reads "5/5". The
            // claim test below uses the uncapped number.
            const int shown = std::min(p.number, r->target);
            if (engine::Text* t = row.LBL_TASK_PROGRESS.Get()) t->SetText(Progress(shown, r->target));
            if (engine::Text* t = row.LBL_CLAIM.Get()) t->SetText("CLAIM");
            active = p.number >= r->target;
            claimable = claimable || active;
        }
        if (engine::Button* b = row.BTN_CLAIM.Get()) b->SetInteractable(active);
    }
    if (engine::Button* b = BTN_DAILY_TASK_X2.Get()) b->SetInteractable(!data->saveData.doubleDailyTaskReward);
    // allClaimed starts true and would stay so with no rows, hence the separate check for an empty
    // list.
    if (engine::Button* b = BTN_DAILY_TASK_REFRESH.Get())
        b->SetInteractable(allClaimed && !dailyTaskList.empty() && !data->saveData.refreshDailyTaskReward);
    return claimable;
}

// Starts from wherever the box is now, so reversing in the middle of a slide does not make it
// jump. Setting elapsed_ to zero is what starts the movement in Update.
void DailyTaskPanel::SlideTo(float x) {
    engine::RectTransform* r = box.Get();
    from_ = r != nullptr ? r->anchoredPosition().x : x;
    to_ = x;
    elapsed_ = 0.0f;
}

void DailyTaskPanel::Open() {
    if (!isSetup) Setup();
    if (IsOpen) return;
    IsOpen = true;
    // Undoes the deactivation Update applies at the end of a closing slide.
    gameObject()->SetActive(true);
    (void)LoadDailyTaskData();
    SlideTo(showPosX);
}

void DailyTaskPanel::Close() {
    if (!IsOpen) return;
    IsOpen = false;
    // The object stays active here so that the slide out can be seen; Update deactivates it at the
    // end.
    SlideTo(hidePosX);
}

void DailyTaskPanel::Update() {
    // A negative elapsed_ means no slide is running.
    if (elapsed_ < 0.0f) return;
    elapsed_ += engine::Time::unscaledDeltaTime();
    // Halfway through an opening slide, 0.15 of 0.3 seconds, t is 0.5 and OutQuad gives 0.75, so x
    // is 230 - 460 * 0.75 = -115. The cap at 1 makes a long frame land exactly on the target.
    const float t = std::min(1.0f, elapsed_ / showTime);
    if (engine::RectTransform* r = box.Get())
        r->SetAnchoredPosition({from_ + (to_ - from_) * engine::EaseValue(engine::Ease::OutQuad, t), posY});
    if (t < 1.0f) return;
    elapsed_ = -1.0f;
    if (!IsOpen) gameObject()->SetActive(false);
}

void DailyTaskPanel::OnClaim(int taskIndex) {
    MenuSounds::Play(MenuSoundIndex::CHOOSE);
    // The sign is tested before the cast, since a negative index would turn into a huge size_t.
    const ConfigDailyMissionRecord* r = taskIndex >= 0 ? Mission(static_cast<size_t>(taskIndex)) : nullptr;
    if (r == nullptr) return;
    DataManager* data = DataManager::I();
    const auto it = data->saveData.dailyTask.find(r->id);
    // Repeats the conditions that enable the button, so a press on a stale row pays nothing.
    if (it == data->saveData.dailyTask.end() || it->second.isClaimed || it->second.number < r->target) return;
    const int m = data->saveData.doubleDailyTaskReward ? 2 : 1;
    GrantPayload pay;
    if (r->reward_type == CurrencyType::DIAMOND) pay.diamond = r->reward * m;
    if (r->reward_type == CurrencyType::ZENIE) pay.zeni = r->reward * m;
    // Paid, marked claimed and counted for the claim-them-all task in one write.
    pay.claimTask = r->id;
    pay.countTasks = {5};
    (void)GrantJournal::I()->Grant(ClaimKey(r->id), pay);
    (void)LoadDailyTaskData();
    CanvasManager::RefreshMenu();
}

void DailyTaskPanel::DoubleReward() {
    if (DataManager::I()->saveData.doubleDailyTaskReward) return;
    WatchVideoFor("DOUBLE_DAILY_REWARD", [] {
        GameSaveData& save = DataManager::I()->saveData;
        // A second call of the same callback finds today already doubled.
        if (save.doubleDailyTaskReward) return false;
        save.doubleDailyTaskReward = true;
        return true;
    });
}

// Goes through the whole table, not the rows, so a mission without a row on screen still counts.
// An empty table is rejected first because all_of is true for an empty range.
bool DailyTaskPanel::AllClaimed() {
    const ConfigDailyMission* table = ConfigDataManager::configDailyMission();
    if (table == nullptr || table->records.empty()) return false;
    const auto& tasks = DataManager::I()->saveData.dailyTask;
    return std::all_of(table->records.begin(), table->records.end(), [&](const ConfigDailyMissionRecord& r) {
        const auto it = tasks.find(r.id);
        return it != tasks.end() && it->second.isClaimed;
    });
}

void DailyTaskPanel::RefreshTask() {
    if (DataManager::I()->saveData.refreshDailyTaskReward || !AllClaimed()) return;
    WatchVideoFor("REFRESH_DAILY_REWARD", [] {
        DataManager* d = DataManager::I();
        // Checked again because the save may have changed between the press and the end of the
        // video.
        if (d->saveData.refreshDailyTaskReward || !AllClaimed()) return false;
        d->saveData.refreshDailyTaskReward = true;
        d->ResetDailyTask(false);
        return true;
    });
}

// Takes a plain function pointer, so `apply` cannot capture the panel and works on the save alone.
void DailyTaskPanel::WatchVideoFor(const char* what, bool (*apply)()) {
    if (videoPending_) return;
    if (DataManager::I()->saveData.rewardVideoView >= GameConfig::MAX_VIEW_ADS_REWARD) {
        screens::ShowMessage(screens::kAdsNotAvailable);
        return;
    }
    // The panel may be destroyed while the video plays. The reward is still applied and saved
    // then; only the panel's own updates are skipped.
    engine::Ref<DailyTaskPanel> self(this);
    // Set before PlayVideo, because a callback run inside that call would otherwise have its reset
    // overwritten and the panel would stay locked.
    videoPending_ = true;
    const bool shown = screens::PlayVideo([self, what, apply](AdsVideoEndError end) {
        DailyTaskPanel* panel = self.Get();
        if (panel != nullptr) panel->videoPending_ = false;
        // Only a video watched to the end pays, and only while what it pays is still owed.
        if (end != AdsVideoEndError::None || !apply()) return;
        GameDataManager::I()->WatchAds(what);
        DataManager* d = DataManager::I();
        d->ViewRewaredAds();
        // Saved after both the reward and the view count have changed, so one save covers the two.
        d->SaveGameData();
        if (panel != nullptr) (void)panel->LoadDailyTaskData();
        CanvasManager::RefreshMenu();
    });
    // Without this a video that never started would block every later request.
    if (!shown) videoPending_ = false;
}

}  // namespace kestrix
