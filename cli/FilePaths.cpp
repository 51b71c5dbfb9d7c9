#include "FilePaths.h"

#include "CliError.h"

#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace cli {

std::string SystemMessage(const std::string& what, int error)
{
  return what + ": " + std::strerror(error);
}

bool IsSameFile(const std::string& input, const std::string& output)
{
  struct stat in{}, out{};
  if (::stat(input.c_str(), &in) == 0 && ::stat(output.c_str(), &out) == 0)
    return in.st_dev == out.st_dev && in.st_ino == out.st_ino;
  // One of them cannot be examined (normally: the output does not exist yet). The canonical
  // spellings still catch a path that reaches the input through "..", "." or a linked folder.
  std::error_code ec1, ec2;
  const fs::path a = fs::weakly_canonical(input, ec1);
  const fs::path b = fs::weakly_canonical(output, ec2);
  return !ec1 && !ec2 && a == b;
}

std::string BatchOutputPath(const std::string& dir, const std::string& input, bool wav)
{
  fs::path name = fs::path(input).filename();
  if (wav)
    name.replace_extension(".wav");
  return (fs::path(dir) / name).string();
}

} // namespace cli
