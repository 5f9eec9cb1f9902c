#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kestrix::engine {
class Button;
class GameObject;
class RectTransform;
class Text;
}  // namespace kestrix::engine

namespace kestrix {

/// One task row ("Task0".. under the panel).
struct DailyTaskItem {
    engine::Ref<engine::GameObject> OBJ_ZENIE, OBJ_DIAMOND;
    engine::Ref<engine::Text> LBL_TASK_DESCRIPTION, LBL_TASK_PROGRESS, LBL_REWARD, LBL_CLAIM;
    engine::Ref<engine::Button> BTN_CLAIM;
};

/// The daily tasks on the main menu: a box ("DailyTaskBox") that slides in from the right over a
/// dim, one row per daily-mission record, claims paid through the grant journal (once per task and
/// day, however often pressed), today's rewards doubled or the list refreshed once for a video.
class DailyTaskPanel : public engine::Component {
public:
    static constexpr float posY = -255.0f;
    static constexpr float hidePosX = 230.0f;
    static constexpr float showPosX = -230.0f;
    static constexpr float showTime = 0.3f;

    std::vector<DailyTaskItem> dailyTaskList;
    engine::Ref<engine::Button> BTN_DAILY_TASK_X2, BTN_DAILY_TASK_REFRESH;
    engine::Ref<engine::RectTransform> box;
    bool IsOpen = false;
    bool isSetup = false;

    /// Hidden position (when closed), rows wired once, refreshed; whether some task can be claimed.
    bool CheckDailyTask();
    void Open();
    void Close();
    void Toggle() { IsOpen ? Close() : Open(); }
    void OnClaim(int taskIndex);
    void DoubleReward();
    void RefreshTask();
    /// Refreshes the rows; whether something is claimable.
    bool LoadDailyTaskData();

    void Update() override;

    /// Every task of the table is claimed today.
    [[nodiscard]] static bool AllClaimed();
    /// The journal key of claiming `taskId` in the current daily list.
    [[nodiscard]] static std::string ClaimKey(int32_t taskId);

private:
    void Setup();
    void SlideTo(float x);
    float from_ = 0.0f;
    float to_ = 0.0f;
    float elapsed_ = -1.0f;
    /// Shows a rewarded video for `what`; watched to the end, `apply` changes the save (false: nothing
    /// owed any more, as for a second callback) and the view is counted, tracked and saved.
    void WatchVideoFor(const char* what, bool (*apply)());
    bool videoPending_ = false;
};

}  // namespace kestrix
