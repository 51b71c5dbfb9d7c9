// Path questions the render commands ask before they write anything.
#pragma once

#include <string>

namespace cli {

// True when writing `output` would replace `input`: the same file under another spelling,
// through a symbolic link or a hard link.
bool IsSameFile(const std::string& input, const std::string& output);

// Where a batch render writes `input`: `dir` joined with the input's own file name, with the
// extension changed to ".wav" when `wav` is set (the file then holds a WAV, whatever came in).
std::string BatchOutputPath(const std::string& dir, const std::string& input, bool wav);

} // namespace cli
