#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace kestrix::engine {

class GameObject;
class World;

/// A scene known by build index. Its objects live in the world and point back here.
class Scene {
public:
    Scene(int buildIndex, std::string name) : buildIndex_(buildIndex), name_(std::move(name)) {}
    [[nodiscard]] int buildIndex() const { return buildIndex_; }
    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] bool isLoaded() const { return loaded_; }

private:
    friend class SceneManager;
    int buildIndex_;
    std::string name_;
    bool loaded_ = false;
};

/// Progress of an asynchronous scene load; progress reaches 1 when isDone.
struct AsyncOperation {
    float progress = 0.0f;
    bool isDone = false;
    std::function<void()> completed;
};

using SceneBuilder = std::function<void(Scene&)>;

/// Loads scenes by build index, one at a time. Loading destroys every object of
/// the previous scene except persistent ones, then runs the scene's builder.
class SceneManager {
public:
    explicit SceneManager(World& world);
    ~SceneManager();

    void Register(int buildIndex, std::string name, SceneBuilder builder);
    [[nodiscard]] bool IsRegistered(int buildIndex) const;

    /// Loads at the end of the current frame.
    void LoadScene(int buildIndex);
    /// Loads over several frames; the operation reports progress each frame.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    /// Loads now; for start-up and tests, never inside a frame's update.
    bool LoadSceneImmediate(int buildIndex);

    [[nodiscard]] Scene* GetActiveScene() const { return active_; }
    /// The scene of objects kept across loads.
    [[nodiscard]] Scene* PersistentScene() const { return persistent_.get(); }
    /// The scene a new object goes to: the one being built, else the active one.
    [[nodiscard]] Scene* SceneForNewObjects() const;
    [[nodiscard]] bool IsLoading() const { return pending_ != nullptr; }

    /// Raised after a scene has been built and made active.
    Event<Scene&> sceneLoaded;

    /// Called by the world at the end of each frame.
    void EndOfFrame();

private:
    struct Entry {
        int index;
        std::string name;
        SceneBuilder builder;
    };
    struct Pending {
        int index;
        int framesLeft;
        int framesTotal;
        std::shared_ptr<AsyncOperation> op;
    };
    const Entry* FindEntry(int index) const;
    bool Activate(int index);

    World& world_;
    std::vector<Entry> entries_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> bootstrap_;  // holds objects made before any scene loads
    Scene* active_ = nullptr;
    Scene* building_ = nullptr;
    std::unique_ptr<Pending> pending_;
};

}  // namespace kestrix::engine
