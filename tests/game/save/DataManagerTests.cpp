/*
 * Checks what a new save starts with and how a stored hero index is limited when read. The
 * expectations are worked out from the fighter table, which SetUp loads before each test body, so
 * they follow the table when it changes.
 */
#include <gtest/gtest.h>

#include "data/ConfigDataManager.h"
#include "save/DataManager.h"
#include "support/WorldFixture.h"

using namespace kestrix;

namespace {

class DataManagerTest : public test::WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        ASSERT_TRUE(ConfigDataManager::LoadAll());
    }
};

TEST_F(DataManagerTest, FreshRecordUnlocksExactlyTheFreeZeniFighters) {
    DataManager* data = DataManager::I();
    EXPECT_EQ(data->vire(), 0);
    EXPECT_EQ(data->diamond(), 0);
    EXPECT_EQ(data->gameDifficult(), GameDifficult::EASY);
    int free = 0;
    for (const auto& f : ConfigDataManager::configFighter()->records) {
        bool shouldBeFree = f.price_type == CurrencyType::ZENIE && f.unlock_price == 0;
        free += shouldBeFree ? 1 : 0;
        EXPECT_EQ(data->IsUnlockCharacter(f.name), shouldBeFree) << f.name;
    }
    // Without this, a table with no free fighter would pass the loop with nothing unlocked.
    EXPECT_GT(free, 0);
    EXPECT_EQ(data->GetNumUnlockedCharacter(), free);
    EXPECT_FALSE(data->IsUnlockCharacter("rendo"));  // case-sensitive
}

TEST_F(DataManagerTest, LastHeroOutsideTheTableReadsAsFighterZero) {
    GameSaveData record;
    int count = static_cast<int>(ConfigDataManager::configFighter()->records.size());
    // The last valid index is count - 1, and count itself already reads as 0. The fixed rows need
    // more than 3 and at most 57 fighters.
    struct Case {
        int stored;
        int read;
    } cases[] = {{3, 3}, {count - 1, count - 1}, {count, 0}, {57, 0}, {-2, 0}};
    for (const auto& c : cases) {
        record.SetLastHeroChoose(c.stored);
        EXPECT_EQ(record.lastHeroChoose(), c.read) << c.stored;
    }
}

TEST_F(DataManagerTest, SwitchesDefaultOnAndStoreOneOrZero) {
    DataManager* data = DataManager::I();
    EXPECT_TRUE(data->isSoundOn());
    EXPECT_TRUE(data->isVibrateOn());
    data->SetSoundOn(false);
    data->SetVibrateOn(false);
    EXPECT_FALSE(data->isSoundOn());
    EXPECT_FALSE(data->isVibrateOn());
    // Switching the other two off must leave music alone.
    EXPECT_TRUE(data->isMusicOn());
}

}  // namespace
