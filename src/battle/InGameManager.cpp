#include "battle/InGameManager.h"

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/TouchControls.h"
#include "engine/pool/PoolManager.h"
#include "engine/resources/AssetCache.h"
#include "engine/resources/MathRecords.h"
#include "engine/resources/Records.h"
#include "engine/resources/Resources.h"
#include "battle/BattleContext.h"
#include "battle/MapInfo.h"
#include "battle/MapTemplates.h"
#include "data/ConfigDataManager.h"
#include "data/ConfigRecords.h"
#include "effects/CameraFxHandle.h"
#include "effects/EffectComponents.h"
#include "effects/FighterEffectSpam.h"
#include "fighters/BaseCharacter.h"
#include "fighters/FighterAnimator.h"
#include "fighters/FighterTemplates.h"
#include "ui/MenuId.h"
#include "ui/menus/CanvasManager.h"
#include "ui/menus/LoadingOverlays.h"

namespace kestrix {

namespace {

std::string Format(const char* pattern, const std::string& value) {
    std::string out(pattern);
    size_t at = out.find("{0}");
    if (at != std::string::npos) out.replace(at, 3, value);
    return out;
}

// Power-level records are shared by every battle and thread: reading one is a
// pure function of its document, so a document the resource cache hands out
// again is not read again.
bool ReadLevel(const std::string& path, const engine::Resources::Json& doc, CharacterInfo& out) {
    const auto info = engine::AssetCache::FromDocument<CharacterInfo>(
        path, doc, [&](const nlohmann::json& json) -> engine::AssetCache::Ptr<CharacterInfo> {
            auto made = std::make_shared<CharacterInfo>();
            const bool read = engine::ParseRecord(json, *made, path);
            // A record with problems is not kept: it is read (and its problems logged) every time.
            if (!read) out = *made;
            return read ? made : nullptr;
        });
    if (!info) return false;
    out = *info;
    return true;
}

void PlayBoth(BaseCharacter* a, BaseCharacter* b, AnimationIndex::eAnimationIndex anim) {
    if (a != nullptr) a->PlayAnimation(anim);
    if (b != nullptr) b->PlayAnimation(anim);
}

void AuraBoth(BaseCharacter* a, BaseCharacter* b, bool show) {
    for (BaseCharacter* f : {a, b}) {
        if (f == nullptr || !f->effectSpam) continue;
        f->effectSpam->ShowAura(show, false, show ? f->KiColor() : engine::Color::White());
    }
}

BattleContext& Ctx() { return BattleContext::Current(); }

BattleSide SideOf(const BaseCharacter* f) { return f->IsPlayerSide() ? BattleSide::Player : BattleSide::Npc; }

void Opening(OpeningStep step) {
    Ctx().events.Emit(BattleEventKind::Opening, BattleSide::None, 0, static_cast<int32_t>(step));
}

}  // namespace

void InGameManager::Awake() {
    (void)I();  // registers this one, so Peek() finds the battle without searching
    BattleContext& ctx = Ctx();
    ctx.BeginBattle();
    ctx.tutorial = this;
    RegisterEffectTemplates();
    RegisterMapTemplates();
    RegisterFighterTemplates();
    engine::GameObject* poolRoot = engine::GameObject::Create("InGameEffectPool");
    poolRoot->transform()->SetPosition({0, 0, 0});
    poolRoot->transform()->SetLocalScale({1, 1, 1});
    engine::World::Current()->Service<engine::PoolManager>().Create(GameConfig::EFFECT_POOL_NAME, poolRoot);
    isMute = !ctx.rules.soundOn;
}

void InGameManager::Start() {
    if (!InitBattle()) {
        // Nothing of the fight runs: whoever started it hears why (the command line ends the run).
        if (!Ctx().Failed()) Fail("the battle could not be built");
        return;
    }
    Ctx().events.Emit(BattleEventKind::ControlTutorialSeen, BattleSide::Player);
    StartCoroutine(StartFight());
}

void InGameManager::OnDestroy() {
    if (BattleContext* ctx = BattleContext::Find(); ctx != nullptr && ctx->tutorial == this) ctx->tutorial = nullptr;
}

void InGameManager::OnApplicationFocus(bool hasFocus) {
    if (!hasFocus) engine::TouchControls::Get().CancelVibration();
}

bool InGameManager::Fail(const std::string& reason) {
    engine::Log::Error("battle: %s", reason.c_str());
    Ctx().Fail(reason);
    return false;
}

bool InGameManager::InitBattle() {
    if (built_) return playerP1 && npcP2;
    built_ = true;
    const BattleRules& rules = Ctx().rules;
    const ConfigBattleMap* maps = ConfigDataManager::configBattleMap();
    if (maps == nullptr || ConfigDataManager::configFighter() == nullptr) return Fail("the data tables are not loaded");
    if (maps->records.empty()) return Fail("the map table DataTable/ConfigBattleMap is empty");
    // The map index is not checked by the game flow; an index outside the table
    // would read past it, so it falls back to map 0 like a fighter ID does.
    int mapIndex = rules.mapId;
    if (mapIndex < 0 || mapIndex >= static_cast<int>(maps->records.size())) {
        engine::Log::Warning("InGameManager: map %d is not in the map table, using map 0", mapIndex);
        mapIndex = 0;
    }
    const std::string& prefab = maps->records[static_cast<size_t>(mapIndex)].prefab;
    const std::string where = "DataTable/ConfigBattleMap map " + std::to_string(mapIndex);
    // A prefab is a file of the Map folder, never a path that climbs out of it.
    if (!IsMapPrefabName(prefab)) return Fail(where + ": prefab \"" + prefab + "\" is not a file name in Map/");
    std::string mapPath = Format(GameConfig::MAP_PATH, prefab);
    if (!engine::Templates::Has(mapPath)) return Fail(where + ": no map " + mapPath + " (missing or unreadable)");
    engine::GameObject* map = engine::Instantiate(mapPath, {0, 0, 0}, 0.0f);
    if (map == nullptr) return Fail(where + ": " + mapPath + " could not be made");
    currentMap = map->GetComponent<MapInfo>();
    if (!currentMap) return Fail(mapPath + " has no MapInfo");
    // The fighters, the camera and the AI find the map by its tag.
    if (MapInfo::FindCurrent() != currentMap.Get()) return Fail(mapPath + ": field 'tag' is not \"MAP\"");
    if (ConfigDataManager::configFighter()->records.empty())
        return Fail("the fighter table DataTable/ConfigFighter is empty");
    if (CreatePlayer() == nullptr || CreateNPC() == nullptr) return false;
    BaseCharacter* p1 = playerP1.Get();
    BaseCharacter* p2 = npcP2.Get();
    p1->_oppenent = p2;
    p2->_oppenent = p1;
    CameraFxHandle::I()->SetP(p1->transform(), p2->transform());
    return true;
}

BaseCharacter* InGameManager::CreatePlayer() { return CreateFighter(true); }

BaseCharacter* InGameManager::CreateNPC() { return CreateFighter(false); }

BaseCharacter* InGameManager::CreateFighter(bool isPlayer) {
    const BattleRules& rules = Ctx().rules;
    const ConfigFighter* fighters = ConfigDataManager::configFighter();
    if (fighters == nullptr || fighters->records.empty()) {
        Fail("the fighter table DataTable/ConfigFighter is empty");
        return nullptr;
    }
    int id = isPlayer ? rules.playerId : rules.npcId;
    // Negative IDs also read as fighter 0: only "random" is negative, and it is resolved before a battle.
    if (id < 0 || id >= static_cast<int>(fighters->records.size())) id = 0;
    const ConfigFighterRecord& row = fighters->records[static_cast<size_t>(id)];
    const std::string who = "fighter " + std::to_string(id) + " (" + row.name + ")";

    std::vector<CharacterInfo> levels;
    for (const std::string& name : row.GetLevelData()) {
        std::string path = Format(GameConfig::FIGHETR_CONFIG_PATH, name);
        auto json = engine::Resources::LoadJson(path);
        if (!json) continue;  // the loader logged the missing record
        CharacterInfo info;
        if (!ReadLevel(path, json, info)) engine::Log::Warning("%s: record read with defaults", path.c_str());
        levels.push_back(std::move(info));
    }
    if (levels.empty()) {
        Fail(who + " has no power-level record (level_data \"" + row.level_data + "\")");
        return nullptr;
    }

    const char* templatePath = isPlayer ? GameConfig::PLAYER_PREFAB_PATH : GameConfig::NPC_PREFAB_PATH;
    engine::GameObject* go = engine::Instantiate(templatePath);
    if (go == nullptr) {
        Fail(std::string("no fighter template ") + templatePath);
        return nullptr;
    }
    auto* fighter = go->GetComponent<BaseCharacter>();
    if (fighter == nullptr) {
        Fail(std::string(templatePath) + " has no fighter component");
        engine::Destroy(go);
        return nullptr;
    }
    (isPlayer ? playerP1 : npcP2) = fighter;

    Ctx().events.Emit(BattleEventKind::FighterSpawned, isPlayer ? BattleSide::Player : BattleSide::Npc, id);
    fighter->InitFighter(levels, row);
    // A fighter without its skeleton never plays an animation, so it never deals a hit or moves on.
    const FighterAnimator* animator = fighter->animator.Get();
    if (animator == nullptr || !animator->HasSkeleton()) {
        Fail(who + " has no usable skeleton set (skeleton_set_index " + std::to_string(row.skeleton_set_index) +
             " in Skeletons/SkeletonSets)");
        engine::Destroy(go);
        (isPlayer ? playerP1 : npcP2) = nullptr;
        return nullptr;
    }
    if (MapInfo* map = currentMap.Get()) {
        engine::Transform* spawn = isPlayer ? map->p1SpawmPoint.Get() : map->p2SpawmPoint.Get();
        if (spawn != nullptr) go->transform()->SetPosition(spawn->position());
    }
    return fighter;
}

engine::Routine InGameManager::StartFight() {
    // Single instances are fetched again after each wait: nothing is held across frames.
    Opening(OpeningStep::Begin);
    co_await engine::WaitForSeconds{0.8f};
    Opening(OpeningStep::Music);
    // The loading screen and the help dialog arrive with their own work;
    // the steps that wait on them have nothing to wait for yet.
    PlayBoth(playerP1.Get(), npcP2.Get(), AnimationIndex::PREPARE);
    co_await engine::WaitForSeconds{0.5f};
    co_await engine::WaitForSeconds{0.5f};
    Opening(OpeningStep::Ready);
    co_await engine::WaitForSeconds{0.3f};
    PlayBoth(playerP1.Get(), npcP2.Get(), AnimationIndex::INTRO);
    co_await engine::WaitForSeconds{0.2f};
    AuraBoth(playerP1.Get(), npcP2.Get(), true);
    co_await engine::WaitForSeconds{0.8f};
    AuraBoth(playerP1.Get(), npcP2.Get(), false);
    co_await engine::WaitForSeconds{0.5f};
    Opening(OpeningStep::Fight);
    co_await engine::WaitForSeconds{0.8f};
    Opening(OpeningStep::MenuButton);
    if (Ctx().rules.isTutorialMatch) Opening(OpeningStep::Tutorial);
    if (BaseCharacter* p1 = playerP1.Get()) p1->StartFight();
    if (BaseCharacter* p2 = npcP2.Get()) p2->StartFight();
    fightStarted = true;
    fightStartFrame = engine::Time::frameCount();
    Ctx().events.Emit(BattleEventKind::BattleStarted, BattleSide::None);
}

engine::Routine InGameManager::CRStartFightAfterTutorial() {
    Opening(OpeningStep::Ready);
    co_await engine::WaitForSeconds{0.3f};
    PlayBoth(playerP1.Get(), npcP2.Get(), AnimationIndex::INTRO);
    co_await engine::WaitForSeconds{1.2f};
    Opening(OpeningStep::Fight);
    co_await engine::WaitForSeconds{0.8f};
    Opening(OpeningStep::MenuButton);
    if (BaseCharacter* p1 = playerP1.Get()) p1->StartFight();
    if (BaseCharacter* p2 = npcP2.Get()) p2->StartFight();
}

void InGameManager::Reborn(float hp) {
    RebornCounter += 1;
    battleEnded = false;
    fightStarted = false;
    // The result menu that offered the rebirth has closed; the fight goes on.
    Ctx().ReopenFight();
    if (BaseCharacter* p1 = playerP1.Get()) p1->Reborn(hp);
    CameraFxHandle::I()->ResetShow();
    StartCoroutine(StartFight());
}

void InGameManager::CreateNewNpcEnemy() {
    BattleContext& ctx = Ctx();
    int32_t id = ctx.rules.npcId, ai = ctx.rules.enemyAILevel;
    if (ctx.host == nullptr || !ctx.host->NextOpponent(id, ai)) {
        engine::Log::Error("InGameManager: no next opponent was named");
        return;
    }
    ctx.rules.npcId = id;
    ctx.rules.enemyAILevel = ai;
    StartCoroutine(SpawmNewNpc());
}

// Survival and tower differ only in how the host names the next opponent.
void InGameManager::CreateNewTowerEnemy() { CreateNewNpcEnemy(); }

engine::Routine InGameManager::SpawmNewNpc() {
    co_await engine::NextFrame{};
    engine::Ref<BaseCharacter> old = npcP2;
    BaseCharacter* fresh = CreateNPC();
    if (fresh == nullptr) {
        // Keep the fight's links on the old opponent rather than leave them dangling; the run
        // cannot go on (it would wait for the newcomer forever), and CreateNPC said why.
        npcP2 = old;
        co_return;
    }
    if (BaseCharacter* o = old.Get()) {
        engine::Vector3 p = o->transform()->position();
        fresh->transform()->SetPosition({p.x, p.y + 30.0f, p.z});
    }
    if (BaseCharacter* p1 = playerP1.Get()) {
        p1->_oppenent = fresh;
        fresh->_oppenent = p1;
        // The camera follows the new opponent from now on: the old one is about to go.
        CameraFxHandle::I()->SetP(p1->transform(), fresh->transform());
    }
    ++opponentsSpawned;
    Ctx().deadLanded = false;
    Ctx().events.Emit(BattleEventKind::OpponentReplaced, BattleSide::Npc, Ctx().rules.npcId);
    engine::Ref<BaseCharacter> next = fresh;
    co_await engine::NextFrame{};
    co_await engine::WaitForSeconds{1.0f};
    if (BaseCharacter* o = old.Get()) engine::Destroy(o->gameObject());
    if (BaseCharacter* n = next.Get()) {
        n->PlaySound(SoundIndex::TELEPORT);
        n->PlayAnimation(AnimationIndex::SHOW_UP);
    }
    co_await engine::WaitForSeconds{3.0f};
    if (BaseCharacter* n = next.Get()) n->StartFight();
}

void InGameManager::BattleEnd(bool isWin) {
    battleEnded = true;
    battleWon = isWin;
    battleEndFrame = engine::Time::frameCount();
    BattleResult& r = Ctx().result;
    r.ended = true;
    r.playerWon = isWin;
    r.endFrame = battleEndFrame;
    if (BaseCharacter* p1 = playerP1.Get()) {
        r.perfect = isWin && p1->HP() >= p1->maxHP;
        r.p1HP = p1->HP();
        r.p1MaxHP = p1->maxHP;
    }
    if (BaseCharacter* p2 = npcP2.Get()) {
        r.p2HP = p2->HP();
        r.p2MaxHP = p2->maxHP;
    }
}

bool InGameManager::KnockOut(BaseCharacter* fighter) {
    BattleContext& ctx = Ctx();
    // A knock-out is final: a blast or ultimate still in flight after it changes nothing.
    if (fighter == nullptr || ctx.FightOver()) return false;
    InGameManager* battle = Peek();
    BattleSide side = SideOf(fighter);
    BaseCharacter* other = fighter->_oppenent.Get();
    if (side == BattleSide::Npc && ctx.host != nullptr && ctx.host->OnOpponentDown()) {
        ctx.events.Emit(BattleEventKind::KnockOut, side, 0, 0);
        ctx.deadLanded = false;
        if (battle != nullptr) battle->StartCoroutine(battle->NewEnemyRoutine());
        return true;
    }
    bool playerWon = side == BattleSide::Npc;
    if (playerWon && other != nullptr) other->OnWin();
    if (battle != nullptr) {
        battle->BattleEnd(playerWon);
    } else {
        // A fight without the battle flow (fighters on their own) still ends once.
        ctx.result.ended = true;
        ctx.result.playerWon = playerWon;
        ctx.result.endFrame = engine::Time::frameCount();
    }
    ctx.events.Emit(BattleEventKind::KnockOut, side, 0, 1);
    if (battle != nullptr) battle->StartCoroutine(battle->EndFightRoutine(playerWon));
    if (!playerWon && other != nullptr) other->OnWin();
    return true;
}

void InGameManager::DeadLanded(BaseCharacter* fighter) {
    if (fighter == nullptr) return;
    Ctx().deadLanded = true;
    Ctx().events.Emit(BattleEventKind::Death, SideOf(fighter));
}

// Fetched again after each wait: nothing is held across frames.
engine::Routine InGameManager::EndFightRoutine(bool isPlayerWin) {
    if (isPlayerWin) {
        CameraFxHandle::I()->ShowP2();
        co_await engine::WaitForSeconds{3.0f};
        CameraFxHandle::I()->ShowP1();
        co_await engine::WaitForSeconds{3.0f};
    } else {
        CameraFxHandle::I()->ShowP1();
        co_await engine::WaitForSeconds{3.0f};
        CameraFxHandle::I()->ShowP2();
        co_await engine::WaitForSeconds{3.0f};
    }
    BattleContext& ctx = Ctx();
    BattleResult& r = ctx.result;
    const BattleRules& rules = ctx.rules;
    r.resultMenu = MenuId::RewardMenu;
    if (isPlayerWin && (rules.isTutorialMatch || rules.mode == GameMode::TOURNAMENT)) {
        // The tutorial and a won tournament round go straight back to the menus.
        r.resultMenu = MenuId::None;
        r.sceneChange = true;
    } else if (rules.mode == GameMode::TOWER) {
        r.resultMenu = MenuId::TowerRewardMenu;
        r.resultParamWin = isPlayerWin;
    } else if (rules.mode == GameMode::TOURNAMENT) {
        r.resultMenu = MenuId::TournamentRewardMenu;
    }
    FinishBattle();
    if (r.sceneChange) {
        ChangeScene();
    } else if (r.resultMenu != MenuId::None && CanvasManager::Peek() != nullptr) {
        // Over the blank battle menu; the tower's screen is told whether the stage was won.
        std::any params;
        if (r.resultMenu == MenuId::TowerRewardMenu) params = std::vector<std::any>{std::any(r.resultParamWin)};
        (void)CanvasManager::Push(r.resultMenu, params);
    }
}

void InGameManager::FinishBattle() {
    BattleContext& ctx = Ctx();
    BattleResult& r = ctx.result;
    r.finished = true;
    if (r.resultMenu != MenuId::None) engine::Log::Info("InGameManager: result menu %s", MenuIdName(r.resultMenu));
    if (ctx.host != nullptr) ctx.host->OnBattleFinished(r);
    ctx.events.Emit(BattleEventKind::BattleFinished, r.playerWon ? BattleSide::Player : BattleSide::Npc,
                    r.perfect ? 1 : 0, static_cast<int32_t>(r.resultMenu));
}

engine::Routine InGameManager::NewEnemyRoutine() {
    CameraFxHandle::I()->ShowP2();
    co_await engine::WaitUntil{[] { return Ctx().deadLanded; }};
    co_await engine::WaitForSeconds{1.0f};
    CreateNewNpcEnemy();
}

void InGameManager::SetTutorialMode(bool on) { Ctx().tutorialMode = on; }

void InGameManager::ForceState(BattleSide side, StateID id) {
    BaseCharacter* f = side == BattleSide::Player ? playerP1.Get() : npcP2.Get();
    if (f == nullptr) return;
    f->ForceState(id);
}

void InGameManager::OnDoneTutorial() { StartCoroutine(CRStartFightAfterTutorial()); }

void InGameManager::OnPause() {
    if (BaseCharacter* p1 = playerP1.Get()) p1->OnPause();
    if (BaseCharacter* p2 = npcP2.Get()) p2->OnPause();
}

void InGameManager::OnResume() {
    if (BaseCharacter* p1 = playerP1.Get()) p1->OnResume();
    if (BaseCharacter* p2 = npcP2.Get()) p2->OnResume();
}

void InGameManager::ChangeScene() { LoadMenuScene(); }

}  // namespace kestrix
