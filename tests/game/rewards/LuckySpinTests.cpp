#include <gtest/gtest.h>

#include "RewardFixture.h"
#include "data/ConfigDataManager.h"
#include "engine/core/GameObject.h"
#include "save/DataManager.h"
#include "services/AdsManager.h"
#include "ui/menus/CanvasManager.h"
#include "ui/menus/DialogManager.h"
#include "ui/screens/CasinoMenu.h"

namespace kestrix::test {
namespace {

class LuckySpinTest : public RewardFixture {
protected:
    CasinoMenu* Open() {
        auto* menu = dynamic_cast<CasinoMenu*>(CanvasManager::Push("CasinoMenu"));
        EXPECT_NE(menu, nullptr);
        Step(2);
        return menu;
    }
    static GameSaveData& Save() { return DataManager::I()->saveData; }
    void LastFreeSpinSecondsAgo(int seconds) {
        Save().lastFreeCasino.wallMicros = clock->UtcNowMicros() - int64_t{seconds} * 1'000'000;
        Save().lastFreeCasino.offsetSeconds = 0;
        Save().lastFreeCasino.hasOffset = true;
    }
    // Turns the wheel to its end and past the pause.
    void RunOut() { Step(static_cast<int>((CasinoMenu::kTurnSeconds + CasinoMenu::kPauseSeconds) * 30) + 4); }
};

TEST(LuckySpinWheel, DrawBoundaries) {
    CasinoWheel wheel{{{CasinoRewardType::FIGHTER, 1, 800},
                       {CasinoRewardType::ZENIE, 10, 32200},
                       {CasinoRewardType::DIAMOND, 25, 5000},
                       {CasinoRewardType::ZENIE, 20, 20000},
                       {CasinoRewardType::DIAMOND, 50, 1000},
                       {CasinoRewardType::ZENIE, 30, 10000},
                       {CasinoRewardType::DIAMOND, 5, 30000},
                       {CasinoRewardType::ZENIE, 100, 1000}}};
    const std::pair<int, int> cases[] = {{0, 0},     {799, 0},   {800, 1},   {32999, 1}, {33000, 2},
                                         {37999, 2}, {38000, 3}, {98999, 6}, {99000, 7}, {99999, 7}};
    for (auto [r, slot] : cases) EXPECT_EQ(CasinoMenu::DrawSlot(wheel, r), slot) << "r = " << r;
    EXPECT_EQ(CasinoMenu::TimeToString(1), "00:00:01");
    EXPECT_EQ(CasinoMenu::TimeToString(3725), "01:02:05");
}

TEST_F(LuckySpinTest, WinningTheFighterMovesSlotZeroOnAndFinallyToDiamonds) {
    const std::vector<std::string> names = CasinoMenu::sCharacterList();
    ASSERT_EQ(names.size(), 4u);
    for (size_t i = 0; i + 1 < names.size(); ++i) Save().UnlockNewCharacter(names[i]);
    CasinoMenu::sConfigReward().reset();
    CasinoMenu* menu = Open();
    ASSERT_TRUE(CasinoMenu::sConfigReward().has_value());
    EXPECT_EQ((*CasinoMenu::sConfigReward())[0].Type, CasinoRewardType::FIGHTER);
    const ConfigFighter* fighters = ConfigDataManager::configFighter();
    EXPECT_EQ(fighters->records[static_cast<size_t>(CasinoMenu::mHeroReward())].name, names[3]);

    menu->mIsSpinning = true;
    menu->RequestSpin(SpinType::ZenniSpin);
    const std::string message = menu->GetCasinoReward(CasinoRewardType::FIGHTER, 1);
    EXPECT_NE(message.find("Congratulations! You unlock"), std::string::npos) << message;
    EXPECT_TRUE(DataManager::I()->IsUnlockCharacter(names[3]));
    // The last locked one was won: slot 0 is 100 diamonds at once, and the menu is free again.
    EXPECT_EQ((*CasinoMenu::sConfigReward())[0].Type, CasinoRewardType::DIAMOND);
    EXPECT_EQ((*CasinoMenu::sConfigReward())[0].Amount, 100);
    EXPECT_EQ(CasinoMenu::mHeroReward(), -1);
    EXPECT_FALSE(menu->mIsSpinning);
    // Called back a second time, the same spin pays nothing more.
    const int diamonds = Save().diamond;
    EXPECT_EQ(menu->GetCasinoReward(CasinoRewardType::DIAMOND, 100), "");
    EXPECT_EQ(Save().diamond, diamonds);
}

TEST_F(LuckySpinTest, FreeSpinCooldownOneSecondBeforeAndAt900) {
    LastFreeSpinSecondsAgo(899);
    CasinoMenu* menu = Open();
    EXPECT_EQ(TextOf(menu->gameObject(), "CooldownText"), "Free on 00:00:01");
    EXPECT_FALSE(Shown(menu->gameObject(), "FreeText"));
    EXPECT_TRUE(Shown(menu->gameObject(), "PriceText"));
    // The second runs out while it shows: one frame later the free spin is offered.
    clock->AdvanceSeconds(1.5);
    Step(3);
    EXPECT_TRUE(Shown(menu->gameObject(), "FreeText"));
    EXPECT_FALSE(Shown(menu->gameObject(), "CooldownText"));
    (void)menu->Pop();
    Step(2);

    LastFreeSpinSecondsAgo(900);
    menu = Open();
    EXPECT_TRUE(Shown(menu->gameObject(), "FreeText"));
    EXPECT_FALSE(Shown(menu->gameObject(), "CooldownText"));
    const int zeni = Save().vire;
    ASSERT_TRUE(Press("FreeButton"));
    EXPECT_TRUE(menu->mIsSpinning);
    EXPECT_EQ(Save().vire, zeni);  // free
    EXPECT_EQ(TextOf(menu->gameObject(), "CooldownText"), "Free on 00:15:00");
}

TEST_F(LuckySpinTest, ZeniSpinWithExactlyThePriceAndOneShort) {
    LastFreeSpinSecondsAgo(10);
    Save().vire = 29;
    CasinoMenu* menu = Open();
    ASSERT_TRUE(Press("FreeButton"));
    EXPECT_FALSE(menu->mIsSpinning);
    EXPECT_EQ(Save().vire, 29);

    Save().vire = 30;
    ASSERT_TRUE(Press("FreeButton"));
    EXPECT_TRUE(menu->mIsSpinning);
    EXPECT_EQ(Save().vire, 0);
    EXPECT_FALSE(Press("FreeButton")) << "inactive while spinning";
    EXPECT_EQ(DataManager::I()->GetDailyMission(4).number, 1);
}

// A whole spin: Back is taken and ignored while it turns, the prize is paid once and the wheel is usable.
TEST_F(LuckySpinTest, ASpinEndsWithItsPrizePaidOnceAndBackWaitsForIt) {
    LastFreeSpinSecondsAgo(5000);
    CasinoMenu* menu = Open();
    const int zeni = Save().vire;
    const int diamonds = Save().diamond;
    ASSERT_TRUE(Press("FreeButton"));
    Step(10);
    EXPECT_TRUE(menu->OnBack());
    Step(24);
    EXPECT_EQ(TopMenuName(), "CasinoMenu");
    RunOut();
    ASSERT_FALSE(menu->mIsSpinning);
    const CasinoRewardConfig prize = (*CasinoMenu::sConfigReward())[static_cast<size_t>(menu->lastSlot())];
    ASSERT_NE(TopDialog(), nullptr);
    EXPECT_NE(TopDialogMessage().find("from Lucky Spin"), std::string::npos) << TopDialogMessage();
    EXPECT_EQ(Save().vire - zeni, prize.Type == CasinoRewardType::ZENIE ? prize.Amount : 0);
    EXPECT_EQ(Save().diamond - diamonds, prize.Type == CasinoRewardType::DIAMOND ? prize.Amount : 0);
    // The wheel stops with the won slot under the pointer (within its half width).
    const float rest = std::fmod(std::fmod(menu->wheelAngle() - 45.0f * menu->lastSlot(), 360.0f) + 360.0f, 360.0f);
    EXPECT_TRUE(rest <= 22.5f || rest >= 337.5f) << rest;
}

// A doubling video watched to the end pays twice the prize; the offer is made only while videos show.
TEST_F(LuckySpinTest, ADoubledPrizeAndAVideoSpinThatFailsToShow) {
    ads->finishAtOnce = true;
    ads->SetVideoReady(true);
    LastFreeSpinSecondsAgo(5000);
    CasinoMenu* menu = Open();
    const int zeni = Save().vire;
    const int diamonds = Save().diamond;
    ASSERT_TRUE(Press("FreeButton"));
    RunOut();
    const CasinoRewardConfig prize = (*CasinoMenu::sConfigReward())[static_cast<size_t>(menu->lastSlot())];
    if (prize.Type != CasinoRewardType::FIGHTER) {
        ASSERT_NE(TopDialogMessage().find("Watch ads to x2"), std::string::npos) << TopDialogMessage();
        ASSERT_TRUE(Press("OptionButton"));
        Step(2);
        EXPECT_EQ(Save().vire - zeni, prize.Type == CasinoRewardType::ZENIE ? 2 * prize.Amount : 0);
        EXPECT_EQ(Save().diamond - diamonds, prize.Type == CasinoRewardType::DIAMOND ? 2 * prize.Amount : 0);
    }
    EXPECT_FALSE(menu->mIsSpinning);
    while (TopDialog() != nullptr) DialogManager::Hide();

    // The video spin's video cannot be shown: the spin still runs and ends.
    ads->nextOutcome = ScriptedAdsProvider::VideoOutcome::Failed;
    ASSERT_TRUE(Press("AdsButton"));
    ASSERT_TRUE(Press("OptionButton"));
    Step(2);
    EXPECT_TRUE(menu->mIsSpinning);
    ads->SetVideoReady(false);  // and the doubling is not offered without a video
    RunOut();
    EXPECT_FALSE(menu->mIsSpinning);
    while (TopDialog() != nullptr) DialogManager::Hide();
    EXPECT_TRUE(Press("AdsButton")) << "usable again";
    EXPECT_EQ(TopDialogMessage(), "Ads not available! Please come back later!");
}

// The menu closed in the middle of a spin (nothing in the game does it, but a scene load could):
// the drawn prize is paid at once, plain, and only once.
TEST_F(LuckySpinTest, ClosingMidSpinSettlesThePrize) {
    LastFreeSpinSecondsAgo(5000);
    CasinoMenu* menu = Open();
    const int total = Save().vire + Save().diamond;
    ASSERT_TRUE(Press("FreeButton"));
    Step(30);
    CanvasManager::PopAllLayer(eUILayer::Menu);
    Step(2);
    EXPECT_FALSE(menu->mIsSpinning);
    const CasinoRewardConfig prize = (*CasinoMenu::sConfigReward())[static_cast<size_t>(menu->lastSlot())];
    EXPECT_EQ(Save().vire + Save().diamond - total, prize.Type == CasinoRewardType::FIGHTER ? 0 : prize.Amount);
    CanvasManager::Push("CasinoMenu");
    Step(200);
    EXPECT_EQ(Save().vire + Save().diamond - total, prize.Type == CasinoRewardType::FIGHTER ? 0 : prize.Amount);
}

}  // namespace
}  // namespace kestrix::test
