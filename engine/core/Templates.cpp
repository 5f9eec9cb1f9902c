/*
 * Keeps a process-wide table of builder functions by path, guarded by a reader-writer lock.
 * Register and ClearForTests take it exclusively, lookups share it, and Instantiate runs the
 * builder it finds.
 */
#include "engine/core/Templates.h"

#include <map>
#include <mutex>
#include <shared_mutex>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace kestrix::engine {
namespace {
// Function-local statics are built on first use, so registration from another file's static
// initialiser works in whatever order those run.
std::shared_mutex& Mutex() {
    static std::shared_mutex m;
    return m;
}
std::map<std::string, TemplateBuilder, std::less<>>& Registry() {
    static std::map<std::string, TemplateBuilder, std::less<>> r;
    return r;
}
}  // namespace

void Templates::Register(std::string path, TemplateBuilder builder) {
    std::unique_lock lock(Mutex());
    Registry()[std::move(path)] = std::move(builder);
}

bool Templates::Has(std::string_view path) {
    std::shared_lock lock(Mutex());
    return Registry().find(path) != Registry().end();
}

std::vector<std::string> Templates::Paths() {
    std::shared_lock lock(Mutex());
    std::vector<std::string> out;
    for (const auto& [k, v] : Registry()) out.push_back(k);
    return out;
}

void Templates::ClearForTests() {
    std::unique_lock lock(Mutex());
    Registry().clear();
}

GameObject* Instantiate(std::string_view path) {
    // Copied out so the builder runs with the lock dropped: one that registers a path would
    // otherwise deadlock on the mutex.
    TemplateBuilder builder;
    {
        std::shared_lock lock(Mutex());
        auto it = Registry().find(path);
        if (it != Registry().end()) builder = it->second;
    }
    if (!builder) {
        Log::Error("Template not found: %.*s", static_cast<int>(path.size()), path.data());
        return nullptr;
    }
    return builder();
}

GameObject* Instantiate(std::string_view path, Vector3 position, float eulerZ, Transform* parent) {
    GameObject* go = Instantiate(path);
    if (go == nullptr) return nullptr;
    // Parent first: the two setters below take world values and convert them through it.
    if (parent != nullptr) go->transform()->SetParent(parent, false);
    go->transform()->SetPosition(position);
    go->transform()->SetEulerZ(eulerZ);
    return go;
}

}  // namespace kestrix::engine
