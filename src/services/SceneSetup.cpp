#include "services/SceneSetup.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "battle/BattleRun.h"
#include "services/BootGameManager.h"

namespace kestrix {

void RegisterScenes(engine::World& world) {
    auto& scenes = world.scenes();
    // The boot scene holds the long-lived objects and runs the start-up chain.
    scenes.Register(SceneIndex::BootScene, "Boot", [](engine::Scene& scene) { BuildBootScene(scene); });
    scenes.Register(SceneIndex::EmptyScene, "Empty", [](engine::Scene&) {});
    scenes.Register(SceneIndex::MainScene, "Main", [](engine::Scene& scene) { BuildMenuScene(scene); });
    scenes.Register(SceneIndex::Battle, "Battle", [](engine::Scene& scene) { BuildBattleScene(scene); });
}

}  // namespace kestrix
