/*
 * Answers the render commands' path questions: how "-" and paths are named in messages, where a
 * write would land once links are followed, and whether two paths are one file. SameFile compares
 * device and inode from stat, or from fstat of descriptor 0 or 1 for "-". When neither path exists
 * yet, it compares FinalSpelling, which canonicalises FinalTarget's result.
 */
#include "FilePaths.h"

#include "CliError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace cli {

namespace {

enum class Role { kRead, kWritten };

// The identity of what `path` stands for in its role; false when nothing is there (yet).
bool Examine(const std::string& path, Role role, struct stat& st)
{
  // "-" read is descriptor 0 and "-" written is descriptor 1, so an output of "-" redirected onto
  // the input file matches that file.
  if (IsStandardStream(path))
    return ::fstat(role == Role::kRead ? 0 : 1, &st) == 0;
  return ::stat(path.c_str(), &st) == 0;
}

bool SameFile(const std::string& a, Role roleA, const std::string& b, Role roleB)
{
  // Two "-" paths are the same only in the same role: standard input and standard output count as
  // different.
  if (IsStandardStream(a) && IsStandardStream(b))
    return roleA == roleB;
  struct stat sa{}, sb{};
  const bool hasA = Examine(a, roleA, sa);
  const bool hasB = Examine(b, roleB, sb);
  if (hasA && hasB)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino && !S_ISCHR(sa.st_mode);
  // One exists and the other does not: they cannot be one file.
  if (hasA != hasB)
    return false;
  // Neither is there yet (two outputs): the canonical spellings of their final targets still
  // catch a path that reaches the other through "..", "." or a link, dangling ones included.
  const std::string spellingA = FinalSpelling(a);
  return !spellingA.empty() && spellingA == FinalSpelling(b);
}

} // namespace

std::string SystemMessage(const std::string& what, int error)
{
  return what + ": " + std::strerror(error);
}

std::string Quoted(const std::string& text)
{
  static const std::string kByteOrderMark = "\xEF\xBB\xBF";
  std::string shown = "\"";
  for (size_t i = 0; i < text.size(); ++i)
  {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (text.compare(i, kByteOrderMark.size(), kByteOrderMark) == 0)
    {
      shown += "\\uFEFF";
      // Skips the mark's next two bytes; the loop's ++i passes the last one.
      i += kByteOrderMark.size() - 1;
    }
    else if (c < 0x20 || c == 0x7F || c == 0xFE || c == 0xFF)
    {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      shown += escaped;
    }
    else
      shown += static_cast<char>(c);
  }
  return shown + "\"";
}

bool IsStandardStream(const std::string& path)
{
  return path == kStandardStream;
}

std::string ShownInput(const std::string& path)
{
  return IsStandardStream(path) ? "standard input" : path;
}

std::string ShownOutput(const std::string& path)
{
  return IsStandardStream(path) ? "standard output" : path;
}

std::string FinalTarget(const std::string& path)
{
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops)
  {
    struct stat st{};
    // A failed lstat (nothing there) or a non-link ends the walk, so a dangling link ends at its
    // missing target.
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
      return current;
    std::error_code ec;
    const fs::path link = fs::read_symlink(current, ec);
    if (ec)
      throw CliError(SystemMessage(path, ec.value()));
    // A relative link resolves from its own folder: a/b pointing to ../c becomes a/../c.
    current = link.is_absolute() ? link.string() : (fs::path(current).parent_path() / link).string();
  }
  // After 40 hops the chain counts as a loop, reported as ELOOP.
  throw CliError(SystemMessage(path, ELOOP));
}

std::string FinalSpelling(const std::string& path)
{
  if (IsStandardStream(path))
    return "";
  std::error_code ec;
  const fs::path canonical = fs::weakly_canonical(FinalTarget(path), ec);
  return ec ? "" : canonical.string();
}

bool IsSameFile(const std::string& input, const std::string& output)
{
  return SameFile(input, Role::kRead, output, Role::kWritten);
}

bool IsSameOutput(const std::string& a, const std::string& b)
{
  return SameFile(a, Role::kWritten, b, Role::kWritten);
}

std::string BatchOutputPath(const std::string& dir, const std::string& input, bool wav)
{
  // Only the input's file name is kept: x/take.flac with wav set becomes dir/take.wav.
  fs::path name = fs::path(input).filename();
  if (wav)
    name.replace_extension(".wav");
  return (fs::path(dir) / name).string();
}

} // namespace cli
