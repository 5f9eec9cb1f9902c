/*
 * Checks the roster rules shared by fighter selection, buying, boosters and the collection.
 * Fighters are passed around as indices into the configured roster, and the index equal to the
 * roster's size stands for the random element. The tests look fighters up by price kind instead of
 * by name, set stock and currency directly in the save data, call a rule, then compare its result
 * with what the save or GameManager now holds. Since that state is shared, the order of calls
 * within a test matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/ConfigDataManager.h"
#include "game/modes/TrackingRecorder.h"
#include "modes/GameManager.h"
#include "save/DataManager.h"
#include "support/WorldFixture.h"
#include "ui/screens/RosterRules.h"

using namespace kestrix;
namespace R = RosterRules;

namespace {

class RosterRulesTest : public test::WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        ASSERT_TRUE(ConfigDataManager::LoadAll());
        BootSaveData(false);
        data = DataManager::I();
    }
    const std::vector<ConfigFighterRecord>& Roster() { return ConfigDataManager::configFighter()->records; }
    // The first fighter of a price kind matching `pred`; -1 when the roster has none.
    template <typename P>
    int First(CurrencyType type, P pred) {
        for (size_t i = 0; i < Roster().size(); ++i)
            if (Roster()[i].price_type == type && pred(Roster()[i])) return static_cast<int>(i);
        return -1;
    }
    int First(CurrencyType type) {
        return First(type, [](const ConfigFighterRecord&) { return true; });
    }
    // The index must come from the roster: a -1 from First would turn into a huge position in the
    // cast, and so would the random element's index lie one past the end.
    bool Unlocked(int f) { return data->IsUnlockCharacter(Roster()[static_cast<size_t>(f)].name); }
    DataManager* data = nullptr;
};

TEST_F(RosterRulesTest, GridOrderPutsUnlockedThenRandomThenTrialsAndHidesTowerPrizesInTheTower) {
    const int count = static_cast<int>(Roster().size());
    const auto grid = R::GridFighters();
    ASSERT_EQ(grid.back(), count) << "the random element is last";
    for (int f : grid) {
        // The random element has no roster record, so it has to be skipped before any lookup.
        if (f == count) continue;
        EXPECT_NE(Roster()[static_cast<size_t>(f)].price_type, CurrencyType::COMMING_SOON);
        if (Roster()[static_cast<size_t>(f)].price_type == CurrencyType::NOEL_GIFT) {
            EXPECT_TRUE(Unlocked(f));
        }
    }
    // The second argument says whether trials are offered; it decides which locked fighters move
    // up behind the random element.
    const auto order = R::GridOrder(grid, true, GameMode::VERSUS);
    const auto randomAt = std::find(order.begin(), order.end(), count) - order.begin();
    for (long i = 0; i < static_cast<long>(order.size()); ++i) {
        if (i == randomAt) continue;
        const int f = order[static_cast<size_t>(i)];
        // Checks both directions at once: an unlocked fighter after the random element fails, and
        // so does a locked one before it.
        EXPECT_EQ(Unlocked(f), i < randomAt) << "fighter " << f << " at " << i;
    }
    // Trial-able fighters come right after the random element, in table order.
    std::vector<int> trial;
    for (int f : grid)
        if (f != count && R::CanTrial(f, true)) trial.push_back(f);
    ASSERT_FALSE(trial.empty());
    // Compares only the start of the locked part, as long as the trial list. Locked fighters that
    // cannot be tried may follow in an order this test leaves open.
    EXPECT_TRUE(std::equal(trial.begin(), trial.end(), order.begin() + randomAt + 1));

    const int towerPrize = First(CurrencyType::TOWER);
    ASSERT_GE(towerPrize, 0);
    const auto tower = R::GridOrder(grid, false, GameMode::TOWER);
    EXPECT_EQ(std::count(tower.begin(), tower.end(), towerPrize), 0);
    EXPECT_EQ(std::count(order.begin(), order.end(), towerPrize), 1);
}

TEST_F(RosterRulesTest, TrialsAndChoicesFollowThePriceKind) {
    // The price filter passes over zeni fighters that cost nothing; the test needs a locked one.
    const int zeni = First(CurrencyType::ZENIE, [&](const ConfigFighterRecord& r) { return r.unlock_price > 0; });
    const int video = First(CurrencyType::DIRECT_ADS);
    const int random = static_cast<int>(Roster().size());
    ASSERT_FALSE(Unlocked(zeni));
    EXPECT_TRUE(R::CanTrial(zeni, true));
    EXPECT_FALSE(R::CanTrial(zeni, false)) << "trials only where offered";
    EXPECT_FALSE(R::CanTrial(video, true));
    EXPECT_TRUE(R::CanChoose(zeni, true, true));
    EXPECT_FALSE(R::CanChoose(zeni, true, false)) << "a trial is for the player's fighter only";
    // The random element can be chosen for the opponent with no trial on offer.
    EXPECT_TRUE(R::CanChoose(random, false, false));
    EXPECT_TRUE(R::CanChoose(0, false, true));
    // The opponent preselected is the fighter after the player's: 1 gives 2, and 0 gives 1.
    EXPECT_EQ(R::OpponentPreselect(1), 2);
    EXPECT_EQ(R::OpponentPreselect(0), 1);

    // The remembered fighter is locked on purpose. With trials it can still be selected, so it is
    // kept; without them the selection falls back.
    data->saveData.SetLastHeroChoose(zeni);
    EXPECT_EQ(R::FirstSelection(true), zeni);
    EXPECT_EQ(R::FirstSelection(false), 0) << "a locked last fighter without trials starts at fighter 0";
}

TEST_F(RosterRulesTest, BuyingPaysOnlyWhatThePriceKindAllows) {
    // A price above zero is needed because the test sets the balance to one less than the price.
    const int zeni = First(CurrencyType::ZENIE, [](const ConfigFighterRecord& r) { return r.unlock_price > 0; });
    const int diamond = First(CurrencyType::DIAMOND, [](const ConfigFighterRecord& r) { return r.unlock_price > 0; });
    const int casino = First(CurrencyType::CASINO);
    const int comingSoon = First(CurrencyType::COMMING_SOON);
    const int video = First(CurrencyType::DIRECT_ADS);
    const auto& z = Roster()[static_cast<size_t>(zeni)];

    data->saveData.vire = z.unlock_price - 1;
    EXPECT_FALSE(R::Buy(zeni, R::UnlockFrom::BuyDialog).unlocked);
    EXPECT_EQ(data->vire(), z.unlock_price - 1) << "too little zeni takes nothing";
    data->saveData.vire = z.unlock_price;
    auto bought = R::Buy(zeni, R::UnlockFrom::BuyDialog);
    EXPECT_TRUE(bought.unlocked);
    // The buy dialog names the fighter, while the collection's message further down is a general
    // one.
    EXPECT_EQ(bought.message, "You have unlocked " + z.name + "!");
    EXPECT_EQ(data->vire(), 0) << "exactly the price";
    EXPECT_FALSE(R::Buy(zeni, R::UnlockFrom::BuyDialog).unlocked) << "an owned fighter is not sold twice";

    // 1000 has to cover the price of the first diamond fighter in the roster, or the purchase
    // below is refused.
    data->saveData.diamond = 1000;
    auto gem = R::Buy(diamond, R::UnlockFrom::Collection);
    EXPECT_TRUE(gem.unlocked);
    EXPECT_EQ(gem.message, "You have unlocked a new warrior!!");
    EXPECT_EQ(data->diamond(), 1000 - Roster()[static_cast<size_t>(diamond)].unlock_price);

    // Buy does not unlock a video fighter itself; it asks the caller to show a video, whose
    // outcome then goes to VideoEnded.
    EXPECT_TRUE(R::Buy(video, R::UnlockFrom::BuyDialog).askVideo);
    EXPECT_EQ(R::Buy(casino, R::UnlockFrom::BuyDialog).message, "") << "the dialog does nothing for a spin prize";
    std::string option;
    EXPECT_EQ(R::PrizeOnlyMessage(casino, &option),
              Roster()[static_cast<size_t>(casino)].display_name + " only unlock in Lucky Spin!!");
    EXPECT_EQ(option, "SPIN");
    // From the collection the same purchase explains where the prize comes from. The option text
    // is an optional output, left out here.
    EXPECT_EQ(R::Buy(casino, R::UnlockFrom::Collection).message, R::PrizeOnlyMessage(casino));
    const auto none = R::Buy(comingSoon, R::UnlockFrom::BuyDialog);
    EXPECT_FALSE(none.unlocked || none.askVideo);
}

TEST_F(RosterRulesTest, AFighterOfItsOwnVideosUnlocksOnTheLastCompletedOne) {
    std::vector<std::string> seen;
    // The recorder goes on writing into this vector after the call, so it must stay alive while
    // videos are reported.
    RecordTrackingInto(seen);
    const int video = First(CurrencyType::DIRECT_ADS);
    const auto& r = Roster()[static_cast<size_t>(video)];
    ASSERT_NE(R::VideoCounter(data->saveData, r.name), nullptr);
    // For this price kind unlock_price is a number of videos, not an amount of money. With a price
    // of 1 the loop below would not run and the progress text would go unchecked.
    ASSERT_GT(r.unlock_price, 1);
    EXPECT_FALSE(R::VideoEnded(video, AdsVideoEndError::UserCancel, R::UnlockFrom::BuyDialog).unlocked);
    EXPECT_EQ(*R::VideoCounter(data->saveData, r.name), 0) << "a cancelled video does not count";
    // Stops one video short of the price: at a price of 3, videos 1 and 2 leave the fighter locked
    // and the call after the loop is the third.
    for (int i = 1; i < r.unlock_price; ++i) {
        EXPECT_FALSE(R::VideoEnded(video, AdsVideoEndError::None, R::UnlockFrom::BuyDialog).unlocked) << i;
        EXPECT_EQ(R::VideoProgressText(video),
                  "View " + std::to_string(i) + "/" + std::to_string(r.unlock_price) + " Ads\nto unlock");
    }
    const auto last = R::VideoEnded(video, AdsVideoEndError::None, R::UnlockFrom::BuyDialog);
    EXPECT_TRUE(last.unlocked);
    EXPECT_EQ(last.message, "You have unlocked " + r.name + "!");
    EXPECT_EQ(data->saveData.rewardVideoView, r.unlock_price);
    // Each completed video sends one event, the last one included, and the cancelled one sends
    // none. A fighter whose event number is 0 has no such event.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "CHAR_UNLOCKBYADS_" + std::to_string(R::VideoEventNumber(r.name))),
              R::VideoEventNumber(r.name) != 0 ? r.unlock_price : 0);
}

TEST_F(RosterRulesTest, BoostersAreTakenFromStockOnlyWhenChosenAndNeverInTraining) {
    GameManager* game = GameManager::I();
    data->saveData.boostPower = 2;
    data->saveData.boostHp = 0;
    data->saveData.boostKi = 1;
    EXPECT_EQ(R::BoosterUseText(R::Hp, false), "WATCH ADS\nFor Free Booster");
    // The flag says whether the booster is already chosen. It matters for a booster in stock; HP,
    // with none, offers a video instead.
    EXPECT_EQ(R::BoosterUseText(R::Power, false), "USE");
    EXPECT_EQ(R::BoosterUseText(R::Power, true), "USED");
    EXPECT_EQ(R::BoosterVideoQuestion(R::Ki), "Watch ads to have FULL KI for 1 matchs!!");

    R::ApplyBoosters({true, false, false}, GameMode::TRANING);
    EXPECT_EQ(data->saveData.boostPower, 2);
    EXPECT_FALSE(game->BoostPower);

    EXPECT_FALSE(R::BoosterVideoEnded(R::Hp, AdsVideoEndError::UserCancel, GameMode::ARCADE));
    EXPECT_EQ(data->saveData.boostHp, 0);
    EXPECT_TRUE(R::BoosterVideoEnded(R::Hp, AdsVideoEndError::None, GameMode::ARCADE));
    // The first two flags are power and HP, the third is ki. Power goes from 2 to 1, HP is covered
    // by the video just watched, and ki stays at 1 because it was not chosen.
    R::ApplyBoosters({true, true, false}, GameMode::ARCADE);
    EXPECT_EQ(data->saveData.boostPower, 1);
    EXPECT_EQ(data->saveData.boostHp, 0) << "the watched booster is used in the coming fight";
    EXPECT_EQ(data->saveData.boostKi, 1);
    EXPECT_TRUE(game->BoostPower && game->BoostHp);
    EXPECT_FALSE(game->BoostKi);
}

TEST_F(RosterRulesTest, CollectionSortsByPriceKindThenPriceAndCountsEveryRecord) {
    // Static so that the lambda below can use it without a capture. A kind missing from the list
    // would rank after all the listed ones.
    static const CurrencyType kOrder[] = {CurrencyType::DIRECT_ADS, CurrencyType::ZENIE,       CurrencyType::DIAMOND,
                                          CurrencyType::CASINO,     CurrencyType::NOEL_GIFT,   CurrencyType::ADS,
                                          CurrencyType::TOWER,      CurrencyType::COMMING_SOON};
    auto rank = [](CurrencyType t) { return std::find(std::begin(kOrder), std::end(kOrder), t) - std::begin(kOrder); };
    const auto order = R::CollectionOrder();
    // Comparing neighbours is enough to prove the whole order. Price counts only within one kind,
    // so a dear zeni fighter still comes before a cheap diamond one; equal prices may stand either
    // way.
    for (size_t i = 1; i < order.size(); ++i) {
        const auto& a = Roster()[static_cast<size_t>(order[i - 1])];
        const auto& b = Roster()[static_cast<size_t>(order[i])];
        EXPECT_TRUE(rank(a.price_type) < rank(b.price_type) ||
                    (rank(a.price_type) == rank(b.price_type) && a.unlock_price <= b.unlock_price))
            << a.name << " before " << b.name;
    }
    const int gift = First(CurrencyType::NOEL_GIFT);
    ASSERT_GE(gift, 0);
    EXPECT_EQ(std::count(order.begin(), order.end(), gift), 0) << "a locked gift fighter is not listed";
    // The total is the full roster, so it includes fighters that the list itself leaves out.
    EXPECT_EQ(R::CollectionTitle(),
              "CHARACTER: " + std::to_string(data->GetNumUnlockedCharacter()) + "/" + std::to_string(Roster().size()));
}

}  // namespace
