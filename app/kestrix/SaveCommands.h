#pragma once

#include "Options.h"

namespace kestrix::app {

/// Installs a fixed clock from --now or KESTRIX_NOW (--now wins). False (after a
/// message on stderr) when the time cannot be read.
[[nodiscard]] bool InstallClockFromOptions(const Options& options);

/// --device-id, --dump-save and --reset-save. Returns the exit status when one of them
/// was asked for, -1 otherwise.
[[nodiscard]] int RunSaveCommand(const Options& options);

}  // namespace kestrix::app
