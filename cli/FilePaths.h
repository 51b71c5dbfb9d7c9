// Path questions the render commands ask before they write anything.
#pragma once

#include <string>

namespace cli {

// "-" on the command line: the input read from standard input, an output written to standard
// output; never a file of that name.
constexpr const char* kStandardStream = "-";
bool IsStandardStream(const std::string& path);
// How a path is named in messages: "standard input"/"standard output" for "-".
std::string ShownInput(const std::string& path);
std::string ShownOutput(const std::string& path);

// The file a write to `path` lands in: symbolic links followed, each relative one from its own
// folder. A dangling link leads to a file yet to be created, as for a shell's redirection.
// Throws CliError for a loop of links.
std::string FinalTarget(const std::string& path);

// The final target's absolute spelling, "." and ".." resolved: one spelling per file that a
// write would land in, there yet or not. Empty for "-" and for a path that cannot be resolved.
std::string FinalSpelling(const std::string& path);

// True when writing `output` would replace `input`: the same file under another spelling,
// through a symbolic link (also one that leads to a file not there yet) or a hard link. Either
// may be "-", the standard stream of its role. A character device is never the same file as
// another path: reading and writing one are independent (/dev/null read and written).
bool IsSameFile(const std::string& input, const std::string& output);
// Both written: two outputs that would land in one file.
bool IsSameOutput(const std::string& a, const std::string& b);

// Where a batch render writes `input`: `dir` joined with the input's own file name, with the
// extension changed to ".wav" when `wav` is set (the file then holds a WAV, whatever came in).
std::string BatchOutputPath(const std::string& dir, const std::string& input, bool wav);

} // namespace cli
