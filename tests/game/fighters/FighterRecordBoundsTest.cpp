#include "game/fighters/FighterFixture.h"

#include <cstdint>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace kestrix::test {
namespace {

// An authored form with one member replaced (`pointer` is a JSON pointer, "/hitDataList/0/dame").
nlohmann::json FormWith(const std::string& pointer, const nlohmann::json& value) {
    auto doc = engine::Resources::LoadJson("CharacterInfo/Rendo_1");
    EXPECT_NE(doc, nullptr);
    nlohmann::json out = *doc;
    out[nlohmann::json::json_pointer(pointer)] = value;
    return out;
}

TEST(FighterRecordBounds, EveryAuthoredFormIsWithinBounds) {
    engine::Resources::SetContentRoot({});
    int forms = 0;
    for (const std::string& path : engine::Resources::ListDir("CharacterInfo")) {
        auto doc = engine::Resources::LoadJson(path);
        ASSERT_NE(doc, nullptr) << path;
        CharacterInfo info;
        std::string problem;
        EXPECT_TRUE(engine::ParseRecordStrict(*doc, info, path, &problem)) << problem;
        ++forms;
    }
    EXPECT_GT(forms, 100);
}

// Wrong types and numbers no fight can use: one line naming the file and the field, and a value
// inside the bounds (the default for a refused one), never undefined behaviour.
TEST(FighterRecordBounds, HostileNumbersAreNamedAndBroughtInside) {
    struct Case {
        const char* pointer;
        nlohmann::json value;
        const char* field;  // as the log line names it
        const char* says;
        double want;  // what the form holds afterwards
        double (*read)(const CharacterInfo&);
    };
    const Case cases[] = {
        {"/maxHP", 2147483647, "'maxHP'", "= 2147483647 is outside 1..1000000, clamped", 1000000,
         [](const CharacterInfo& c) { return double(c.maxHP); }},
        {"/maxHP", 1e300, "'maxHP'", "expected integer in", 1,  // refused, then the default 0 is raised to 1
         [](const CharacterInfo& c) { return double(c.maxHP); }},
        {"/maxHP", "lots", "'maxHP'", "expected integer, got string", 1,
         [](const CharacterInfo& c) { return double(c.maxHP); }},
        {"/maxKI", 1e39, "'maxKI'", "expected a number within float range", 1,
         [](const CharacterInfo& c) { return double(c.maxKI); }},
        {"/maxKI", -5, "'maxKI'", "is outside 1..1e+05", 1, [](const CharacterInfo& c) { return double(c.maxKI); }},
        {"/def", -2147483648, "'def'", "is outside 0..1000000", 0,
         [](const CharacterInfo& c) { return double(c.def); }},
        {"/moveSpd/x", 1e30, "'moveSpd.x'", "is outside 0..10000", 10000,
         [](const CharacterInfo& c) { return double(c.moveSpd.x); }},
        {"/kiColor/r", 7, "'kiColor.r'", "is outside 0..1", 1,
         [](const CharacterInfo& c) { return double(c.kiColor.r); }},
        {"/hitDataList/0/dame", 3e9, "'hitDataList[0].dame'", "expected integer in", 0,
         [](const CharacterInfo& c) { return double(c.hitDataList[0].dame); }},
        {"/hitDataList/0/dame", 50000000, "'hitDataList[0].dame'", "is outside 0..1000000", 1000000,
         [](const CharacterInfo& c) { return double(c.hitDataList[0].dame); }},
        {"/hitDataList/0/index", 99, "'hitDataList[0].index'", "= 99 is outside 0..14, read as 0", 0,
         [](const CharacterInfo& c) { return double(c.hitDataList[0].index); }},
        {"/hitDataList/0/stunTime", 1e20, "'hitDataList[0].stunTime'", "is outside 0..60", 60,
         [](const CharacterInfo& c) { return double(c.hitDataList[0].stunTime); }},
        {"/atkData/1/friction", -3, "'atkData[1].friction'", "is outside 0..1e+06", 0,
         [](const CharacterInfo& c) { return double(c.atkData[1].friction); }},
        {"/counterStateData/friction", 1.5, "'counterStateData.friction'", "is outside 0..1", 1,
         [](const CharacterInfo& c) { return double(c.counterStateData.friction); }},
        {"/ultimateMoveS2Data/numProjectile", 2000000000, "'ultimateMoveS2Data.numProjectile'", "outside 0..64", 64,
         [](const CharacterInfo& c) { return double(c.ultimateMoveS2Data.numProjectile); }},
        {"/normalMoveData/projectile/offset/y", -1e12, "'normalMoveData.projectile.offset.y'", "outside -10000..10000",
         -10000, [](const CharacterInfo& c) { return double(c.normalMoveData.projectile.offset.y); }},
        {"/soundData/0/pitch", 0, "'soundData[0].pitch'", "is outside 0.05..20", 0.05f,
         [](const CharacterInfo& c) { return double(c.soundData[0].pitch); }},
        {"/soundData/0/soundIndex", -1, "'soundData[0].soundIndex'", "outside 0..18, read as 0", 0,
         [](const CharacterInfo& c) { return double(c.soundData[0].soundIndex); }},
        {"/superMoveData/atkSound", 1e10, "'superMoveData.atkSound'", "expected integer in", 0,  // default kept
         [](const CharacterInfo& c) { return double(c.superMoveData.atkSound); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pointer) + " = " + c.value.dump());
        CharacterInfo info;
        engine::LogCapture log;
        ASSERT_TRUE(engine::ParseRecord(FormWith(c.pointer, c.value), info, "CharacterInfo/Rendo_1"));
        ASSERT_FALSE(log.Lines().empty());
        const std::string& first = log.Lines()[0];
        EXPECT_NE(first.find(std::string("CharacterInfo/Rendo_1: field ") + c.field), std::string::npos) << first;
        std::string all;
        for (const auto& l : log.Lines()) all += l + "\n";
        EXPECT_NE(all.find(c.says), std::string::npos) << all;
        EXPECT_LE(log.Lines().size(), 2u) << all;  // at most the refusal and the bound of the default
        EXPECT_FLOAT_EQ(static_cast<float>(c.read(info)), static_cast<float>(c.want));
    }
}

class FighterNumbersTest : public FighterFixture {};

// The HP and damage multipliers saturate: a form made in code, or rules a replay carries, may
// scale far past 32 bits; the fighter must not start dead or be healed by a wrapped hit.
TEST_F(FighterNumbersTest, MultipliersNeverWrapAround) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    auto levels = Levels("Rendo", 1);
    levels[0].maxHP = kMax;
    DataManager::I()->saveData.gameDifficult = GameDifficult::EASY;
    GameManager::I()->BoostHp = true;
    PlayerControl* player = MakePlayer(levels);
    EXPECT_EQ(player->maxHP, kMax);
    EXPECT_EQ(player->HP(), kMax);
    EXPECT_FALSE(player->isDead());
    levels[0].maxHP = 1000;
    EXPECT_EQ(MakePlayer(levels, {-200, 0, 0})->maxHP, 1800);  // 1000 x 1.5 x 1.2, as before

    NpcControl* npc = MakeNpc(Levels("Jexa", 1));
    const int64_t hp = npc->HP();
    ASSERT_GT(hp, 0);
    EXPECT_EQ(npc->HpAfter(kMax), static_cast<int32_t>(hp - kMax));
    EXPECT_EQ(npc->HpAfter(std::numeric_limits<int32_t>::min()), kMax);
    npc->rules.towerDamageBonus = 100000;
    npc->rules.boostPower = true;
    npc->OnGetDame(1000000);  // 1.3e6 plus a bonus of a thousand times that
    EXPECT_TRUE(npc->isDead());
    EXPECT_LT(npc->HP(), 0);
}

}  // namespace
}  // namespace kestrix::test
