#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace kestrix::engine {
class Scene;
}

namespace kestrix {

/// How the boot chain finds the player's records; set by the executable before the boot scene loads.
struct BootOptions {
    bool onDisk = true;  ///< the profile in the data dir (false: in memory, nothing written)
    /// Runs once the game flow has started up (the executable's own lines, such as the notification's).
    std::function<void()> afterStartUp;
};

/// The start-up chain of the boot scene, run at its first frame: 30 fps, the data tables, the
/// progress record, the game flow's start-up (the saved records, the menus prepared ahead), then
/// half a second later the menu scene, or on the very first run the tutorial battle.
class BootGameManager : public engine::Component {
public:
    static constexpr float kWaitSeconds = 0.5f;

    static void SetOptions(BootOptions options);
    [[nodiscard]] static const BootOptions& Options();

    void Start() override;

    /// Where the chain is (tests and the boot overlay).
    enum class Step : uint8_t { NotStarted, Tables, Records, GameFlow, Waiting, Done };
    [[nodiscard]] Step step() const { return step_; }
    /// True when the chain chose the tutorial battle (the first run).
    [[nodiscard]] bool enteredTutorial() const { return tutorial_; }

    /// The first-run battle: versus on easy, fighter 0 against fighter 1, as the tutorial match;
    /// its overlay's callback opens the blank menu over the battle view.
    static void StartTutorialBattle();

private:
    engine::Routine Chain();
    Step step_ = Step::NotStarted;
    bool tutorial_ = false;
};

/// The boot scene: the persistent interface and the boot chain.
void BuildBootScene(engine::Scene& scene);
/// The menu scene: a camera behind the menus (the menus live on the persistent canvas).
void BuildMenuScene(engine::Scene& scene);

}  // namespace kestrix
