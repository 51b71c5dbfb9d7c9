// The failures the tool reports: each carries one line that names the file, option or value
// at fault, so that main can print it after "corvale: " and nothing else.
#pragma once

#include <stdexcept>
#include <string>

namespace cli {

class CliError : public std::runtime_error
{
public:
  using std::runtime_error::runtime_error;
};

// A command line that cannot be run as given. Kept apart from CliError so that scripts can
// tell a mistake in the command (exit status 2) from a file that failed to render (1).
class UsageError : public CliError
{
public:
  using CliError::CliError;
};

// The message for a failed system call: "what: strerror(errno)".
std::string SystemMessage(const std::string& what, int error);

// `text` in double quotes as it may be shown in a message: bytes a terminal shows as nothing or
// as something else (control characters, NUL, a byte-order mark inside the text) are written out
// as \xNN and \uFEFF, so that the user sees what the file or the command line really holds.
std::string Quoted(const std::string& text);

} // namespace cli
