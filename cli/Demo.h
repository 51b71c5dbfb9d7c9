// `corvale demo`: renders built-in program material through a few telling settings and
// prints what each did to its level and latency.
#pragma once

#include <ostream>
#include <string>

namespace cli {

void RunDemo(const std::string& dir, std::ostream& out);

} // namespace cli
