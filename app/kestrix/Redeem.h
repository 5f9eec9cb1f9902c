#pragma once

#include "Options.h"

namespace kestrix::app {

/// --redeem CODE: the gift-code dialog's work without a window. Prints the message
/// the dialog would show and the progress line; the exit status is 0 when the code
/// paid, 1 otherwise. -1 when --redeem was not asked for.
[[nodiscard]] int RunRedeem(const Options& options);

}  // namespace kestrix::app
