/*
 * Finds the current world's save profile and switches it from memory to a data dir, which also
 * changes the store Prefs returns.
 */
#include "save/SaveProfile.h"

#include "engine/platform/DeviceId.h"
#include "engine/runtime/Services.h"

namespace kestrix {

SaveProfile& SaveProfile::Current() { return engine::World::Current()->Service<SaveProfile>(); }

void SaveProfile::UseDataDir() {
    onDisk_ = true;
    dir_ = engine::Services::DataDir();
    deviceId_ = engine::DeviceId::ForDataDir(dir_);
    // In-memory files are dropped here, not written to the folder.
    memoryFiles.clear();
}

engine::Prefs& SaveProfile::Prefs() { return onDisk_ ? engine::Services::Prefs() : memoryPrefs_; }

bool SaveProfile::FlushPrefs() { return Prefs().Save(); }

}  // namespace kestrix
