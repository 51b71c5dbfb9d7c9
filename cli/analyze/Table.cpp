/*
 * Renders a Table as CSV text or as space-separated gnuplot data, both built from one shared
 * number formatter and row joiner. It also writes a whole string to a file descriptor, resuming
 * after partial or interrupted writes.
 */
#include "Table.h"

#include "cli/CliError.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace analyze {

namespace {

std::string Number(double v)
{
  // Spelling NaN out keeps one fixed text instead of whatever form snprintf gives for it.
  if (std::isnan(v))
    return "NaN";
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

std::string Join(const std::vector<double>& row, char separator)
{
  std::string line;
  for (size_t i = 0; i < row.size(); ++i)
    line += (i ? std::string(1, separator) : "") + Number(row[i]);
  return line + '\n';
}

} // namespace

std::string Table::Csv() const
{
  std::string text;
  for (size_t i = 0; i < columns.size(); ++i)
    text += (i ? "," : "") + columns[i];
  text += '\n';
  for (size_t r = 0; r < rows.size(); ++r)
    text += (labels.empty() ? "" : "\"" + labels[r] + "\",") + Join(rows[r], ',');
  return text;
}

std::string Table::Data() const
{
  std::string text;
  for (size_t r = 0; r < rows.size(); ++r)
    text += (labels.empty() ? "" : "\"" + labels[r] + "\" ") + Join(rows[r], ' ');
  return text;
}

void WriteText(int fd, const std::string& text, const std::string& shownPath)
{
  size_t done = 0;
  while (done < text.size())
  {
    // A short write is resumed from the byte offset in done.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    // A write of zero bytes sets no errno, so it is reported as EIO.
    if (n <= 0)
      throw cli::CliError(cli::SystemMessage(shownPath + ": cannot write", n < 0 ? errno : EIO));
    done += static_cast<size_t>(n);
  }
}

} // namespace analyze
