#pragma once

#include <string>
#include <vector>

namespace kestrix {

/// Checks the authored content as the game will read it: every table and record
/// loads with the right types, every name and path it refers to exists, and the
/// roster follows the game's rules. Returns one line per problem (none = valid).
std::vector<std::string> ValidateContent();

}  // namespace kestrix
