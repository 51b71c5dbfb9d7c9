// What the shell completion offers, asked of the tool itself (`corvale complete ...`), so the
// subcommands, options and parameter texts have their one home in the tool's own definitions.
#pragma once

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>
#include <vector>

namespace cli {

// One word a line:
//   (no words)         the subcommands
//   SUB                SUB's options, each with the kind of value it takes ("--gain TEXT",
//                      "--state FILE", "--out-dir DIR", "-j INT"), a flag alone ("--mic")
//   SUB OPTION         the texts OPTION accepts when it sets a parameter ("30dB", "OFF", "in"),
//                      or the preset names for --preset (which may hold spaces)
// Returns 0, or 2 for a subcommand the tool does not have.
int PrintCompletion(const CLI::App& app, const std::vector<std::string>& words, std::ostream& out);

} // namespace cli
