/*
 * Hands out a string literal, which callers must never free.
 */
#include "GameVersion.h"

namespace kestrix {

const char* GameVersion() { return "0.1.0"; }

}  // namespace kestrix
