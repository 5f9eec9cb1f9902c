#include "battle/InGameManager.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/TouchControls.h"
#include "engine/pool/PoolManager.h"
#include "engine/resources/MathRecords.h"
#include "engine/resources/Resources.h"
#include "battle/BattleContext.h"
#include "battle/MapInfo.h"
#include "battle/MapTemplates.h"
#include "data/ConfigDataManager.h"
#include "effects/CameraFxHandle.h"
#include "effects/EffectComponents.h"
#include "effects/FighterEffectSpam.h"
#include "fighters/BaseCharacter.h"
#include "fighters/FighterTemplates.h"
#include "modes/GameManager.h"
#include "save/DataManager.h"
#include "services/AudioManager.h"
#include "services/SceneSetup.h"
#include "services/TutorialManager.h"
#include "ui/Hub.h"
#include "ui/InGameGUI.h"

namespace kestrix {

namespace {

std::string Format(const char* pattern, const std::string& value) {
    std::string out(pattern);
    size_t at = out.find("{0}");
    if (at != std::string::npos) out.replace(at, 3, value);
    return out;
}

// Power-level records read from their documents, shared by every battle and
// thread: reading one is a pure function of its document, so a document the
// resource cache hands out again is not read again.
struct ParsedLevel {
    engine::Resources::Json doc;
    std::shared_ptr<const CharacterInfo> info;
};

bool ReadLevel(const std::string& path, const engine::Resources::Json& doc, CharacterInfo& out) {
    static std::mutex mutex;
    static std::map<std::string, ParsedLevel, std::less<>> parsed;
    std::shared_ptr<const CharacterInfo> known;
    {
        std::lock_guard lock(mutex);
        if (auto it = parsed.find(path); it != parsed.end() && it->second.doc == doc) known = it->second.info;
    }
    if (known) {
        out = *known;
        return true;
    }
    // A record with problems is read (and its problems logged) every time, as before.
    auto info = std::make_shared<CharacterInfo>();
    if (!engine::ParseRecord(*doc, *info, path)) {
        out = *info;
        return false;
    }
    out = *info;
    std::lock_guard lock(mutex);
    parsed[path] = ParsedLevel{doc, std::move(info)};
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

}  // namespace

void InGameManager::Awake() {
    (void)I();  // registers this one, so Peek() finds the battle without searching
    RegisterEffectTemplates();
    RegisterMapTemplates();
    RegisterFighterTemplates();
    engine::GameObject* poolRoot = engine::GameObject::Create("InGameEffectPool");
    poolRoot->transform()->SetPosition({0, 0, 0});
    poolRoot->transform()->SetLocalScale({1, 1, 1});
    engine::World::Current()->Service<engine::PoolManager>().Create(GameConfig::EFFECT_POOL_NAME, poolRoot);
    isMute = !DataManager::I()->isSoundOn();
}

void InGameManager::Start() {
    if (!InitBattle()) {
        engine::Log::Error("InGameManager: the battle could not be built");
        return;
    }
    TutorialManager* tutorial = TutorialManager::I();
    if (!tutorial->ShowControlTutorial) tutorial->ShowControlTutorial = true;
    StartCoroutine(StartFight());
    engine::Log::Info("PLAY_FIGHTER index=%d", GameManager::I()->player);
}

void InGameManager::OnApplicationFocus(bool hasFocus) {
    if (!hasFocus) engine::TouchControls::Get().CancelVibration();
}

bool InGameManager::InitBattle() {
    if (built_) return playerP1 && npcP2;
    built_ = true;
    GameManager* game = GameManager::I();
    const ConfigBattleMap* maps = ConfigDataManager::configBattleMap();
    if (maps == nullptr || ConfigDataManager::configFighter() == nullptr) {
        engine::Log::Error("InGameManager: data tables are not loaded");
        return false;
    }
    // The map index is not checked by the game flow; an index outside the table
    // would read past it, so it falls back to map 0 like a fighter ID does.
    int mapIndex = game->map;
    if (mapIndex < 0 || mapIndex >= static_cast<int>(maps->records.size())) {
        engine::Log::Warning("InGameManager: map %d is not in the map table, using map 0", mapIndex);
        mapIndex = 0;
    }
    if (maps->records.empty()) {
        engine::Log::Error("InGameManager: the map table is empty");
        return false;
    }
    std::string mapPath = Format(GameConfig::MAP_PATH, maps->records[static_cast<size_t>(mapIndex)].prefab);
    if (engine::GameObject* map = engine::Instantiate(mapPath, {0, 0, 0}, 0.0f)) {
        currentMap = map->GetComponent<MapInfo>();
        if (!currentMap) engine::Log::Error("InGameManager: %s has no MapInfo", mapPath.c_str());
    }
    CreatePlayer();
    CreateNPC();
    BaseCharacter* p1 = playerP1.Get();
    BaseCharacter* p2 = npcP2.Get();
    if (p1 == nullptr || p2 == nullptr) return false;
    p1->_oppenent = p2;
    p2->_oppenent = p1;
    CameraFxHandle::I()->SetP(p1->transform(), p2->transform());
    return true;
}

BaseCharacter* InGameManager::CreatePlayer() { return CreateFighter(true); }

BaseCharacter* InGameManager::CreateNPC() { return CreateFighter(false); }

BaseCharacter* InGameManager::CreateFighter(bool isPlayer) {
    GameManager* game = GameManager::I();
    const ConfigFighter* fighters = ConfigDataManager::configFighter();
    if (fighters == nullptr || fighters->records.empty()) return nullptr;
    int id = isPlayer ? game->player : game->npc;
    // Negative IDs also read as fighter 0: only "random" is negative, and it is resolved before a battle.
    if (id < 0 || id >= static_cast<int>(fighters->records.size())) id = 0;
    const ConfigFighterRecord& row = fighters->records[static_cast<size_t>(id)];

    const char* templatePath = isPlayer ? GameConfig::PLAYER_PREFAB_PATH : GameConfig::NPC_PREFAB_PATH;
    engine::GameObject* go = engine::Instantiate(templatePath);
    if (go == nullptr) return nullptr;
    auto* fighter = go->GetComponent<BaseCharacter>();
    if (fighter == nullptr) {
        engine::Log::Error("InGameManager: %s has no fighter component", templatePath);
        engine::Destroy(go);
        return nullptr;
    }
    (isPlayer ? playerP1 : npcP2) = fighter;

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
        engine::Log::Error("InGameManager: fighter %d (%s) has no power-level record", id, row.name.c_str());
        engine::Destroy(go);
        (isPlayer ? playerP1 : npcP2) = nullptr;
        return nullptr;
    }

    InGameGUI* gui = InGameGUI::I();
    if (Hub* hub = (isPlayer ? gui->p1Hub : gui->p2Hub).Get()) hub->SetAvatar(row.image);
    if (!isPlayer) {
        // Until the game flow resolves the rules itself, the opponent's AI reads them from here.
        BattleRules& rules = BattleContext::Current().rules;
        rules.enemyAILevel = GameManager::I()->GetEnemyAILevel();
        rules.isTutorialMatch = GameManager::I()->IsTutorialMatch;
    }
    fighter->InitFighter(levels, row);
    if (MapInfo* map = currentMap.Get()) {
        engine::Transform* spawn = isPlayer ? map->p1SpawmPoint.Get() : map->p2SpawmPoint.Get();
        if (spawn != nullptr) go->transform()->SetPosition(spawn->position());
    }
    return fighter;
}

engine::Routine InGameManager::StartFight() {
    // Single instances are fetched again after each wait: nothing is held across frames.
    GameManager::I()->HavePlayGame = true;
    co_await engine::WaitForSeconds{0.8f};
    AudioManager::I()->PlayMusic(MusicIndex::BATTLE);
    // The loading screen and the help dialog arrive with their own work;
    // the steps that wait on them have nothing to wait for yet.
    PlayBoth(playerP1.Get(), npcP2.Get(), AnimationIndex::PREPARE);
    co_await engine::WaitForSeconds{0.5f};
    co_await engine::WaitForSeconds{0.5f};
    InGameGUI::I()->ReadyFX();
    co_await engine::WaitForSeconds{0.3f};
    PlayBoth(playerP1.Get(), npcP2.Get(), AnimationIndex::INTRO);
    co_await engine::WaitForSeconds{0.2f};
    AuraBoth(playerP1.Get(), npcP2.Get(), true);
    co_await engine::WaitForSeconds{0.8f};
    AuraBoth(playerP1.Get(), npcP2.Get(), false);
    co_await engine::WaitForSeconds{0.5f};
    InGameGUI::I()->FightFX();
    co_await engine::WaitForSeconds{0.8f};
    if (InGameGUI* gui = InGameGUI::I(); gui->menuBtn) gui->menuBtn->SetActive(true);
    if (GameManager::I()->IsTutorialMatch) {
        TutorialManager::I()->SetupTutorial(playerP1.Get(), npcP2.Get());
        TutorialManager::I()->StartTutorialMove();
    }
    if (BaseCharacter* p1 = playerP1.Get()) p1->StartFight();
    if (BaseCharacter* p2 = npcP2.Get()) p2->StartFight();
    fightStarted = true;
    fightStartFrame = engine::Time::frameCount();
}

engine::Routine InGameManager::CRStartFightAfterTutorial() {
    InGameGUI::I()->ReadyFX();
    co_await engine::WaitForSeconds{0.3f};
    PlayBoth(playerP1.Get(), npcP2.Get(), AnimationIndex::INTRO);
    co_await engine::WaitForSeconds{1.2f};
    InGameGUI::I()->FightFX();
    co_await engine::WaitForSeconds{0.8f};
    if (InGameGUI* gui = InGameGUI::I(); gui->menuBtn) gui->menuBtn->SetActive(true);
    if (BaseCharacter* p1 = playerP1.Get()) p1->StartFight();
    if (BaseCharacter* p2 = npcP2.Get()) p2->StartFight();
}

void InGameManager::Reborn(float hp) {
    RebornCounter += 1;
    battleEnded = false;
    fightStarted = false;
    // The result menu that offered the rebirth has closed.
    if (InGameGUI* gui = InGameGUI::Peek()) gui->openedMenu.clear();
    if (BaseCharacter* p1 = playerP1.Get()) p1->Reborn(hp);
    CameraFxHandle::I()->ResetShow();
    StartCoroutine(StartFight());
}

void InGameManager::CreateNewNpcEnemy() {
    GameManager::I()->NextEnemy();
    StartCoroutine(SpawmNewNpc());
}

void InGameManager::CreateNewTowerEnemy() {
    GameManager::I()->NextTowerEnemy();
    StartCoroutine(SpawmNewNpc());
}

engine::Routine InGameManager::SpawmNewNpc() {
    co_await engine::NextFrame{};
    engine::Ref<BaseCharacter> old = npcP2;
    BaseCharacter* fresh = CreateNPC();
    if (fresh == nullptr) {
        // Keep the fight's links on the old opponent rather than leave them dangling.
        npcP2 = old;
        engine::Log::Error("InGameManager: the next opponent could not be built");
        co_return;
    }
    if (BaseCharacter* o = old.Get()) {
        engine::Vector3 p = o->transform()->position();
        fresh->transform()->SetPosition({p.x, p.y + 30.0f, p.z});
    }
    if (BaseCharacter* p1 = playerP1.Get()) {
        p1->_oppenent = fresh;
        fresh->_oppenent = p1;
    }
    ++opponentsSpawned;
    engine::Ref<BaseCharacter> next = fresh;
    co_await engine::NextFrame{};
    co_await engine::WaitForSeconds{1.0f};
    if (BaseCharacter* o = old.Get()) engine::Destroy(o->gameObject());
    if (BaseCharacter* n = next.Get()) {
        n->PlaySound(SoundIndex::TELEPORT);
        n->PlayAnimation(AnimationIndex::SHOW_UP);
    }
    co_await engine::WaitForSeconds{3.0f};
    if (BaseCharacter* n = next.Get()) {
        n->StartFight();
        if (BaseCharacter* p1 = playerP1.Get()) CameraFxHandle::I()->SetP(p1->transform(), n->transform());
    }
}

void InGameManager::BattleEnd(bool isWin) {
    battleEnded = true;
    battleWon = isWin;
    battleEndFrame = engine::Time::frameCount();
    GameManager* game = GameManager::I();
    if (isWin) {
        game->PlayerWin();
        InGameGUI::I()->WinFX();
    } else {
        game->PlayerLose();
        InGameGUI::I()->LoseFX();
    }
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

void InGameManager::ChangeScene() {
    // The loading overlay comes with the boot work; the scene load is what it ends in.
    engine::World::Current()->scenes().LoadScene(SceneIndex::MainScene);
}

}  // namespace kestrix
