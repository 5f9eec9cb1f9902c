#pragma once

#include <string>
#include <vector>

#include "common/OptionTable.h"
#include "sim/SimRunner.h"

namespace kestrix::sim {

struct SimOptions : BatchSettings {
    bool json = false;
    bool help = false;
};

struct SimParse {
    SimOptions options;
    bool ok = true;
    std::string error;
};

/// Every option, one row each, writing into `options`; the parser and the usage both read it.
app::OptionTable SimOptionRows(SimOptions& options);
/// Parses the command line; never exits. Unknown options and bad values fail with a message.
SimParse ParseSimOptions(const std::vector<std::string>& args);
std::string SimUsage();

}  // namespace kestrix::sim
