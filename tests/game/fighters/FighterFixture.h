#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/WorldFixture.h"
#include "ai/AIControl.h"
#include "battle/MapInfo.h"
#include "data/ConfigDataManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"
#include "engine/core/Transform.h"
#include "engine/input/TouchControls.h"
#include "engine/resources/Records.h"
#include "engine/resources/Resources.h"
#include "engine/runtime/Services.h"
#include "fighters/FighterTemplates.h"
#include "fighters/NpcControl.h"
#include "fighters/PlayerControl.h"
#include "battle/BattleContext.h"
#include "modes/GameManager.h"
#include "save/DataManager.h"

namespace kestrix::test {

/// A map, the two fighter templates and helpers to build fighters from records.
/// The map spans x -600..600, y 0..400.
class FighterFixture : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        engine::Services::Configure(dir.Path(), 7);
        ASSERT_TRUE(ConfigDataManager::LoadAll());
        RegisterFighterTemplates();
        engine::GameObject* mapGo = engine::GameObject::Create("Map");
        mapGo->SetTag("MAP");
        map = mapGo->AddComponent<MapInfo>();
        map->left = -600;
        map->right = 600;
        map->ground = 0;
        map->sky = 400;
        DataManager::I()->saveData.gameDifficult = GameDifficult::MEDIUM;
        GameManager::I()->gameMode = GameMode::VERSUS;
    }

    /// Every power level of a roster fighter ("Rendo" -> Rendo_1, Rendo_2...).
    static std::vector<CharacterInfo> Levels(const std::string& slug, int count) {
        std::vector<CharacterInfo> out;
        for (int i = 1; i <= count; ++i) {
            CharacterInfo info;
            EXPECT_TRUE(engine::LoadRecord("CharacterInfo/" + slug + "_" + std::to_string(i), info)) << slug << i;
            out.push_back(info);
        }
        return out;
    }

    /// The roster row whose form records these are (by the first form's name), else a standard body.
    static ConfigFighterRecord Row(const std::vector<CharacterInfo>& levels) {
        if (const ConfigFighter* table = ConfigDataManager::configFighter(); table != nullptr && !levels.empty()) {
            for (const ConfigFighterRecord& row : table->records) {
                auto names = row.GetLevelData();
                if (!names.empty() && names[0] == levels[0].fighterName) return row;
            }
        }
        ConfigFighterRecord row;
        row.skeleton_set_index = 1;
        return row;
    }

    /// The battle rules from the game flow and the records as the test set them, the way
    /// a battle's starter resolves them (the fighters read only these). A new fight:
    /// the last one's knock-out no longer holds.
    static void ResolveRules() {
        BattleContext& ctx = BattleContext::Current();
        ctx.rules = GameManager::I()->MakeBattleRules();
        ctx.BeginBattle();
    }

    PlayerControl* MakePlayer(const std::vector<CharacterInfo>& levels, engine::Vector3 pos = {-100, 0, 0}) {
        ResolveRules();
        engine::GameObject* go = engine::Instantiate("Characters/PLAYER");
        auto* p = go->GetComponent<PlayerControl>();
        p->InitFighter(levels, Row(levels));
        go->transform()->SetPosition(pos);
        return p;
    }

    /// The opponent; without `withAi` its states fall back to idle where they would ask the AI.
    NpcControl* MakeNpc(const std::vector<CharacterInfo>& levels, engine::Vector3 pos = {100, 0, 0},
                        bool withAi = false) {
        ResolveRules();
        engine::GameObject* go = engine::Instantiate("Characters/AI");
        if (!withAi) engine::DestroyImmediate(go->GetComponent<AIControl>());
        auto* n = go->GetComponent<NpcControl>();
        n->InitFighter(levels, Row(levels));
        go->transform()->SetPosition(pos);
        return n;
    }

    /// Both fighters linked and fighting (idle).
    void Start(BaseCharacter* a, BaseCharacter* b) {
        a->_oppenent = b;
        b->_oppenent = a;
        a->StartFight();
        b->StartFight();
    }

    static engine::TouchControls& Controls() { return engine::TouchControls::Get(); }

    TempDir dir;
    MapInfo* map = nullptr;
};

}  // namespace kestrix::test
