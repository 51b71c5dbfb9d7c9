// The `params` listing: every parameter as a user of the command line meets it.
#pragma once

#include <ostream>

namespace cli {

void PrintParamsTable(std::ostream& out);

} // namespace cli
