#pragma once

namespace kestrix {

/// The game's version string, shown by --help and in logs.
const char* GameVersion();

}  // namespace kestrix
