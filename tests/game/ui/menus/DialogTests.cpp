/*
 * Tests the dialog stack: showing, stacking, hiding and reuse from the pool, and the order in
 * which a button closes its dialog and runs the callback from the parameters. Each test opens
 * dialogs through DialogManager::Show, presses buttons by invoking the named node's click event,
 * then looks at the current dialog, the stack, the sounds or the captured log. DialogTest steps
 * one frame before every body, so its tests start with the manager ready; EarlyDialogTest leaves
 * that step out to cover a Show that comes sooner.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/pool/PoolManager.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"
#include "ui/menus/DialogManager.h"
#include "ui/menus/GenericDialogs.h"
#include "ui/menus/MenuSounds.h"
#include "ui/menus/UILayout.h"

namespace kestrix::test {
namespace {

class DialogTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        Step();  // the manager initialises at the end of its first frame
    }
    // Invokes onClick directly, so no raycast, pointer or focus takes part. ASSERT_NE returns from
    // this helper only: a missing button is reported by name and the calling test carries on with
    // its next check.
    static void Click(BaseDialog* d, const char* button) {
        auto* b = FindNode<engine::Button>(d->gameObject(), button);
        ASSERT_NE(b, nullptr) << button;
        b->onClick.Invoke();
    }
    static std::string TextOf(BaseDialog* d, const char* node) {
        engine::GameObject* go = FindNode(d->gameObject(), node);
        auto* t = go != nullptr ? go->GetComponent<engine::Text>() : nullptr;
        if (t == nullptr && go != nullptr) t = go->GetComponentInChildren<engine::Text>(true);
        return t != nullptr ? t->text() : "<none>";
    }
};

/// Counts its WalkIn and WalkOut calls.
class CountingDialog : public BaseDialog {
public:
    // Neither override calls a base version, so walking in or out changes nothing but the count.
    void WalkIn() override { ++walkIns; }
    void WalkOut() override { ++walkOuts; }
    int walkIns = 0;
    int walkOuts = 0;
};

// Pins the number behind each enumerator, so renumbering one fails here. The table has None and
// sixteen dialogs, which matches the size expected of the dictionary; a new dialog needs a row
// here and a larger size.
TEST_F(DialogTest, DictionaryHoldsEveryDialogAtItsFixedValue) {
    const std::pair<DialogIndex, int> values[] = {
        {DialogIndex::None, -1},
        {DialogIndex::MessageDialog, 2},
        {DialogIndex::ExitGameDialog, 3},
        {DialogIndex::DailyLoginDialog, 4},
        {DialogIndex::MessageWithOptionDialog, 6},
        {DialogIndex::YesNoDialog, 9},
        {DialogIndex::BoosterDialog, 10},
        {DialogIndex::AchievementDialog, 11},
        {DialogIndex::RatingDialog, 20},
        {DialogIndex::GiftCodeDialog, 21},
        {DialogIndex::DailyRewardDialog, 25},
        {DialogIndex::HelpDialog, 26},
        {DialogIndex::BuyFighterDialog, 33},
        {DialogIndex::InGameHelpDialog, 37},
        {DialogIndex::TowerCurrentStageInfoDialog, 40},
        {DialogIndex::TowerStageInfoDialog, 41},
        {DialogIndex::NoelGiftDialog, 50},
    };
    DialogManager* dm = DialogManager::I();
    // Checked before the loop uses operator[], which on a standard map adds an entry for a missing
    // key and so would change the size.
    EXPECT_EQ(dm->dialogDictionary.size(), 16u);
    for (const auto& [index, value] : values) {
        EXPECT_EQ(static_cast<int>(index), value);
        if (index != DialogIndex::None) {
            EXPECT_EQ(dm->dialogDictionary[index], DialogIndexName(index));
        }
    }
    EXPECT_EQ(dm->GetCurrentDialog(), DialogIndex::None);
    EXPECT_NE(world->Service<engine::PoolManager>().Find("DialogManager"), nullptr);
}

// Both Show calls ask for the same index while the first dialog is still open, so the second has
// to get an instance of its own. The lower dialog's walk-in count goes from 1 after its Show to 2
// when Hide uncovers it.
TEST_F(DialogTest, TwoStackedDialogsStayOpenAndHidingTheTopWalksTheOtherInAgain) {
    RegisterDialogClass<CountingDialog>("YesNoDialog");  // a counting class on a shipped layout
    MessageDialogParams first;
    first.msg = "first";
    // The cast gives null both when Show fails and when the dialog was built with another class,
    // so the assertions below also prove that the registration took effect.
    auto* under = dynamic_cast<CountingDialog*>(DialogManager::Show(DialogIndex::YesNoDialog, &first));
    auto* over = dynamic_cast<CountingDialog*>(DialogManager::Show(DialogIndex::YesNoDialog, &first));
    ASSERT_NE(under, nullptr);
    ASSERT_NE(over, nullptr);
    EXPECT_NE(under, over);
    EXPECT_TRUE(under->gameObject()->activeSelf());
    EXPECT_TRUE(over->gameObject()->activeSelf());
    EXPECT_GT(over->transform()->GetSiblingIndex(), under->transform()->GetSiblingIndex());
    EXPECT_EQ(DialogManager::CurrentDialog(), over);
    EXPECT_EQ(under->walkIns, 1);

    DialogManager::Hide();
    EXPECT_EQ(over->walkOuts, 1);
    EXPECT_FALSE(over->gameObject()->activeSelf());  // back in the pool
    EXPECT_EQ(under->walkIns, 2);
    EXPECT_EQ(DialogManager::CurrentDialog(), under);
    EXPECT_EQ(DialogManager::I()->GetCurrentDialog(), DialogIndex::YesNoDialog);
    DialogManager::Hide();
    EXPECT_EQ(DialogManager::CurrentDialog(), nullptr);
    EXPECT_EQ(DialogManager::I()->GetCurrentDialog(), DialogIndex::None);
    // Pairs with the registration at the top: the name belongs to the shipped class again when the
    // test ends.
    RegisterDialogClass<YesNoDialog>("YesNoDialog");
}

TEST_F(DialogTest, HidingADialogUnderTheTopLogsThreeLinesAndChangesNothing) {
    MessageDialogParams p;
    BaseDialog* under = DialogManager::Show(DialogIndex::MessageDialog, &p);
    YesNoDialogParams q;
    BaseDialog* over = DialogManager::Show(DialogIndex::YesNoDialog, &q);
    bool ran = false;
    // The capture starts after both dialogs are open, so the lines compared below come from the
    // refused hide alone.
    engine::LogCapture log;
    // Only the top dialog may be hidden. The refusal must drop the callback as well, since running
    // it would tell the caller that its dialog had closed.
    DialogManager::HideAndRun(under, [&] { ran = true; });
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"[DialogManager] Hide wrong dialog!!!",
                                                     "Current dialog: YesNoDialog", "Hide dialog: MessageDialog"}));
    EXPECT_FALSE(ran);
    EXPECT_TRUE(under->gameObject()->activeSelf());
    EXPECT_EQ(DialogManager::CurrentDialog(), over);
    EXPECT_EQ(DialogManager::I()->dialogStack.size(), 2u);
}

// Relies on BoosterDialog having a dictionary entry but no layout in the content. Once such a
// layout is added, this test needs another index.
TEST_F(DialogTest, AMissingTemplateLogsItsNameAndOpensNothing) {
    engine::LogCapture log;
    EXPECT_EQ(DialogManager::Show(DialogIndex::BoosterDialog), nullptr);
    EXPECT_EQ(log.Count("View prefab not found BoosterDialog"), 1u);
    // A failed Show must leave no entry behind, or the next Hide would act on a dialog that never
    // opened.
    EXPECT_TRUE(DialogManager::I()->dialogStack.empty());
}

// The message dialog runs OnButtonOK first and hides afterwards, the reverse of the yes/no and
// option dialogs in the next test. Its callback therefore still finds this dialog on top of the
// stack.
TEST_F(DialogTest, MessageRunsItsCallbackWhileStillCurrentThenHides) {
    MessageDialogParams p;
    p.msg = "Not enough diamonds";
    BaseDialog* seenDuring = nullptr;
    p.OnButtonOK = [&] { seenDuring = DialogManager::CurrentDialog(); };
    BaseDialog* d = DialogManager::Show(DialogIndex::MessageDialog, &p);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(TextOf(d, "MessageText"), "Not enough diamonds");
    // The sound count is compared with its value before the press, so clicks counted earlier don't
    // matter.
    const int clicks = MenuSounds::I()->Count(MenuSoundIndex::CLICK);
    Click(d, "OkButton");
    EXPECT_EQ(seenDuring, d);
    EXPECT_EQ(DialogManager::CurrentDialog(), nullptr);
    EXPECT_EQ(MenuSounds::I()->Count(MenuSoundIndex::CLICK), clicks + 1);
}

// Four buttons share one check: the action runs once and finds no current dialog. Because the hide
// comes first, an action can open a dialog of its own without the old one still lying on the
// stack.
TEST_F(DialogTest, YesNoAndOptionDialogsHideBeforeRunningTheirAction) {
    struct Case {
        const char* name;
        DialogIndex index;
        const char* button;
    };
    const Case cases[] = {
        {"yes", DialogIndex::YesNoDialog, "YesButton"},
        {"no", DialogIndex::YesNoDialog, "NoButton"},
        {"option", DialogIndex::MessageWithOptionDialog, "OptionButton"},
        {"back", DialogIndex::MessageWithOptionDialog, "BackButton"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int runs = 0;
        // A marker that is only compared, never dereferenced. The expected result is nullptr, so
        // starting from nullptr would look right even if the action had stored nothing.
        BaseDialog* seenDuring = reinterpret_cast<BaseDialog*>(1);
        auto action = [&] {
            ++runs;
            seenDuring = DialogManager::CurrentDialog();
        };
        // Both parameter objects are declared outside the branch because params points at one of
        // them when Show is called.
        YesNoDialogParams yn;
        MessageWithOptionDialogParams mo;
        const DialogParams* params = &yn;
        // The conditional yields the callback member itself, so just the pressed button's callback
        // is set. For "no", OnNoOption gets the action and OnYesOption stays empty, so a button
        // wired to the wrong option would leave runs at 0. The names are wrapped in std::string
        // because comparing two char pointers compares addresses.
        if (c.index == DialogIndex::YesNoDialog) {
            (std::string(c.button) == "YesButton" ? yn.OnYesOption : yn.OnNoOption) = action;
        } else {
            (std::string(c.button) == "OptionButton" ? mo.OnOptionButton : mo.OnBackButton) = action;
            params = &mo;
        }
        BaseDialog* d = DialogManager::Show(c.index, params);
        ASSERT_NE(d, nullptr);
        Click(d, c.button);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(seenDuring, nullptr);  // already hidden when the action ran
    }
}

// Shows the same dialog twice with different parameters: the first round checks that they are
// applied, the second that nothing of them survives a trip through the pool.
TEST_F(DialogTest, OptionDialogLabelsTintAndVideoMarker) {
    MessageWithOptionDialogParams p;
    p.msg = "Unlock for 1 video?";
    p.option = "WATCH";
    p.isWatchAds = true;
    auto* d = dynamic_cast<MessageWithOptionDialog*>(DialogManager::Show(DialogIndex::MessageWithOptionDialog, &p));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(TextOf(d, "OptionButton"), "WATCH");
    EXPECT_EQ(TextOf(d, "BackButton"), "BACK");  // an empty defaultOption keeps the layout's label
    EXPECT_TRUE(FindNode(d->gameObject(), "AdsMarker")->activeSelf());
    Step();
    auto* img = FindNode<engine::UIImage>(d->gameObject(), "OptionButton");
    // A white button would have 1 in both channels; green at 1 with red at 0.2 shows that the tint
    // was applied.
    EXPECT_FLOAT_EQ(img->color.g, 1.0f);
    EXPECT_FLOAT_EQ(img->color.r, 0.2f);
    DialogManager::Hide();

    // Reused from the pool: the old option listener is gone, the new labels and marker apply.
    MessageWithOptionDialogParams again;
    // Both fields the first round set, option and isWatchAds, stay at their defaults here, so the
    // marker has to be switched off again, while "LATER" has to replace the layout's "BACK".
    again.defaultOption = "LATER";
    int runs = 0;
    again.OnOptionButton = [&] { ++runs; };
    auto* reused = DialogManager::Show(DialogIndex::MessageWithOptionDialog, &again);
    // The same pointer proves that the instance was reused. With a new instance, the checks below
    // would say nothing about leftovers.
    EXPECT_EQ(reused, d);
    EXPECT_EQ(TextOf(d, "BackButton"), "LATER");
    EXPECT_FALSE(FindNode(d->gameObject(), "AdsMarker")->activeSelf());
    Click(d, "OptionButton");
    EXPECT_EQ(runs, 1);
}

// Show takes any DialogParams, so the mismatch compiles and shows up only at run time. The dialog
// must still open, log one line and show an empty text; "question" must not reach it.
TEST_F(DialogTest, WrongParametersShowAnEmptyDialogAndSaySo) {
    engine::LogCapture log;
    YesNoDialogParams wrong;
    wrong.msg = "question";
    BaseDialog* d = DialogManager::Show(DialogIndex::MessageDialog, &wrong);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(log.Count("MessageDialog: opened without its parameters"), 1u);
    EXPECT_EQ(TextOf(d, "MessageText"), "");
    Click(d, "OkButton");  // no callback to run; it just closes
    EXPECT_EQ(DialogManager::CurrentDialog(), nullptr);
}

// The installed handler takes the place of really quitting, so the OK button can be pressed inside
// a test and its effect counted.
TEST_F(DialogTest, ExitGameQuitsThroughTheInstalledHandlerAndCancelCloses) {
    int quits = 0;
    ExitGameDialog::SetQuitHandler([&] { ++quits; });
    BaseDialog* d = DialogManager::Show(DialogIndex::ExitGameDialog);
    ASSERT_NE(d, nullptr);
    Click(d, "OkButton");
    EXPECT_EQ(quits, 1);
    Click(d, "CancelButton");
    EXPECT_EQ(DialogManager::CurrentDialog(), nullptr);
    // The handler holds a reference to the local quits, so it is removed before that variable goes
    // out of scope.
    ExitGameDialog::SetQuitHandler(nullptr);
}

// Derives from MenuFixture and not from DialogTest, because DialogTest's SetUp would already have
// run the first frame.
class EarlyDialogTest : public MenuFixture {};

TEST_F(EarlyDialogTest, AShowBeforeTheFirstFrameEndsStillOpens) {
    MessageDialogParams p;
    p.msg = "early";
    EXPECT_NE(DialogManager::Show(DialogIndex::MessageDialog, &p), nullptr);
}

}  // namespace
}  // namespace kestrix::test
