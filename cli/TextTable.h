// Column-aligned text tables for the listings the tool prints.
#pragma once

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace cli {

using TableRow = std::vector<std::string>;

// The first row is the heading. Columns flagged in `rightAligned` (numbers) line up on the right.
inline void PrintTable(std::ostream& out, const std::vector<TableRow>& rows, const std::vector<bool>& rightAligned = {})
{
  std::vector<size_t> widths;
  for (const TableRow& row : rows)
  {
    widths.resize(std::max(widths.size(), row.size()), 0);
    for (size_t c = 0; c < row.size(); ++c)
      widths[c] = std::max(widths[c], row[c].size());
  }
  for (const TableRow& row : rows)
  {
    std::string line;
    for (size_t c = 0; c < row.size(); ++c)
    {
      const std::string pad(widths[c] - row[c].size(), ' ');
      const bool right = c < rightAligned.size() && rightAligned[c];
      const bool last = c + 1 == row.size();
      line += right ? pad + row[c] : (last ? row[c] : row[c] + pad);
      if (!last)
        line += "  ";
    }
    // An empty last column (a note only some rows have) must not leave trailing blanks.
    line.erase(line.find_last_not_of(' ') + 1);
    out << line << '\n';
  }
}

} // namespace cli
