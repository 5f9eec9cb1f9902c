/*
 * Starts a free casino spin, closes the game while the wheel turns and follows the prize through
 * two restarts. The spin leaves one pending entry in the GrantJournal; the next start pays it and
 * marks its key granted, and the start after that must add nothing.
 */
#include <gtest/gtest.h>

#include "Menus2Fixture.h"
#include "engine/core/Log.h"
#include "engine/platform/Clock.h"
#include "save/DataManager.h"
#include "save/GrantJournal.h"
#include "ui/menus/CanvasManager.h"
#include "ui/screens/CasinoMenu.h"

namespace kestrix::test {
namespace {

using SpinAcrossRunsTest = Menus2Fixture;

// Quitting while the wheel turns: the prize recorded when the wheel started is paid once, plain, at
// the next start, and not again at the one after.
TEST_F(SpinAcrossRunsTest, QuittingMidSpinPaysThePrizeOnceAtTheNextStart) {
    GameSaveData& save = DataManager::I()->saveData;
    // Puts the last free spin 5,000 seconds (83 minutes 20 seconds) in the past, so that the free
    // button can be pressed.
    save.lastFreeCasino.wallMicros = engine::Clock::NowUtc() - int64_t{5000} * 1'000'000;
    save.lastFreeCasino.offsetSeconds = 0;
    save.lastFreeCasino.hasOffset = true;
    auto* menu = dynamic_cast<CasinoMenu*>(CanvasManager::Push("CasinoMenu"));
    ASSERT_NE(menu, nullptr);
    Step(2);
    ASSERT_TRUE(Press("FreeButton"));
    Step(30);
    ASSERT_TRUE(menu->mIsSpinning);
    // Copied by value, so the expected prize does not depend on the menu surviving the restart.
    const CasinoRewardConfig prize = (*CasinoMenu::sConfigReward())[static_cast<size_t>(menu->lastSlot())];
    const int zeni = save.vire, diamonds = save.diamond;
    ASSERT_EQ(GrantJournal::I()->mSaveData.Pending.size(), 1u);
    const std::string key = GrantJournal::I()->mSaveData.Pending.front().key;

    {
        engine::LogCapture log;
        Restart();
        EXPECT_EQ(log.Count("Lucky spin: settled on closing"), 0u) << "nothing is paid while the game closes";
        EXPECT_EQ(log.Count("wrong kind"), 0u) << "the closing interface is left alone";
        EXPECT_EQ(log.Count("left pending by the last run"), 1u);
    }
    GameSaveData& next = DataManager::I()->saveData;
    // At least one of the two stays zero: a DIAMOND prize of 10 expects 0 zeni and 10 diamonds, so
    // payment in the wrong currency fails too.
    const int zeniPrize = prize.Type == CasinoRewardType::ZENIE ? prize.Amount : 0;
    const int diamondPrize = prize.Type == CasinoRewardType::DIAMOND ? prize.Amount : 0;
    EXPECT_EQ(next.vire - zeni, zeniPrize);
    EXPECT_EQ(next.diamond - diamonds, diamondPrize);
    EXPECT_TRUE(GrantJournal::I()->mSaveData.Pending.empty());
    EXPECT_TRUE(GrantJournal::I()->IsGranted(key));

    Restart();
    // Still measured from the balance before the first restart, so a second payment would show as
    // twice the prize.
    EXPECT_EQ(DataManager::I()->saveData.vire - zeni, zeniPrize);
    EXPECT_EQ(DataManager::I()->saveData.diamond - diamonds, diamondPrize);
}

}  // namespace
}  // namespace kestrix::test
