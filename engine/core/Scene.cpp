/*
 * Keeps the registry of scene builders and switches between scenes. LoadScene and LoadSceneAsync
 * only record a pending request, which EndOfFrame counts down and then passes to Activate;
 * LoadSceneImmediate calls Activate directly. Activate clears out the active scene, builds the new
 * one and raises sceneLoaded. An index must be registered before it can be loaded.
 */
#include "engine/core/Scene.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace kestrix::engine {
namespace {
// An asynchronous load takes this many frames before the new scene is built,
// so loading screens get to show their progress.
constexpr int kAsyncLoadFrames = 3;
}  // namespace

SceneManager::SceneManager(World& world)
    : world_(world),
      persistent_(std::make_unique<Scene>(-1, "DontDestroyOnLoad")),
      bootstrap_(std::make_unique<Scene>(-1, "Untitled")) {
    // Neither of these two scenes enters scenes_, so a load never frees them.
    persistent_->loaded_ = true;
    bootstrap_->loaded_ = true;
    active_ = bootstrap_.get();
}

SceneManager::~SceneManager() = default;

void SceneManager::Register(int buildIndex, std::string name, SceneBuilder builder) {
    // Registering an index again replaces its name and builder, which keeps indices unique.
    for (auto& e : entries_) {
        if (e.index == buildIndex) {
            e.name = std::move(name);
            e.builder = std::move(builder);
            return;
        }
    }
    entries_.push_back({buildIndex, std::move(name), std::move(builder)});
}

bool SceneManager::IsRegistered(int buildIndex) const { return FindEntry(buildIndex) != nullptr; }

// The pointer leads into entries_, so it is valid only until Register adds an entry.
const SceneManager::Entry* SceneManager::FindEntry(int index) const {
    for (const auto& e : entries_) {
        if (e.index == index) return &e;
    }
    return nullptr;
}

Scene* SceneManager::SceneForNewObjects() const { return building_ != nullptr ? building_ : active_; }

void SceneManager::LoadScene(int buildIndex) {
    if (FindEntry(buildIndex) == nullptr) {
        Log::Error("Scene %d is not registered", buildIndex);
        return;
    }
    // Only one request is kept, and a later one replaces it. Zero frames left means the next
    // EndOfFrame activates the scene.
    pending_ = std::make_unique<Pending>(Pending{buildIndex, 0, 0, std::make_shared<AsyncOperation>()});
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    auto op = std::make_shared<AsyncOperation>();
    if (FindEntry(buildIndex) == nullptr) {
        Log::Error("Scene %d is not registered", buildIndex);
        // Already finished, so a caller polling isDone does not wait forever.
        op->isDone = true;
        return op;
    }
    pending_ = std::make_unique<Pending>(Pending{buildIndex, kAsyncLoadFrames, kAsyncLoadFrames, op});
    return op;
}

bool SceneManager::LoadSceneImmediate(int buildIndex) {
    if (FindEntry(buildIndex) == nullptr) {
        Log::Error("Scene %d is not registered", buildIndex);
        return false;
    }
    return Activate(buildIndex);
}

void SceneManager::EndOfFrame() {
    if (!pending_) return;
    if (pending_->framesLeft > 0) {
        --pending_->framesLeft;
        int done = pending_->framesTotal - pending_->framesLeft;
        // With three frames, progress reads 0.3, 0.6 and 0.9, and the fourth call builds the
        // scene.
        pending_->op->progress = 0.9f * static_cast<float>(done) / static_cast<float>(pending_->framesTotal);
        return;
    }
    // Emptied before Activate so that a load requested by the builder or a callback is kept for a
    // later frame.
    std::unique_ptr<Pending> p = std::move(pending_);
    Activate(p->index);
    p->op->progress = 1.0f;
    p->op->isDone = true;
    if (p->op->completed) p->op->completed();
}

bool SceneManager::Activate(int index) {
    const Entry* entry = FindEntry(index);
    if (entry == nullptr) return false;
    Scene* old = active_;
    // Must come before the erase below frees the scene, because its objects point back to it.
    world_.DestroySceneObjects(old);
    old->loaded_ = false;
    std::erase_if(scenes_, [old](const std::unique_ptr<Scene>& s) { return s.get() == old; });
    if (old == bootstrap_.get()) bootstrap_->loaded_ = false;

    auto scene = std::make_unique<Scene>(index, entry->name);
    scene->loaded_ = true;
    Scene* raw = scene.get();
    scenes_.push_back(std::move(scene));
    // While this is set, SceneForNewObjects sends whatever the builder creates to the new scene.
    building_ = raw;
    SceneBuilder builder = entry->builder;  // the builder may register scenes
    if (builder) builder(*raw);
    building_ = nullptr;
    active_ = raw;
    sceneLoaded.Invoke(*raw);
    return true;
}

}  // namespace kestrix::engine
