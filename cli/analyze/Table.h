// The numbers behind one figure: named columns of doubles. The same table is written as the
// figure's CSV and handed to gnuplot as the data it draws, so the picture shows exactly the file.
#pragma once

#include <string>
#include <vector>

namespace analyze {

struct Table
{
  std::vector<std::string> columns;
  std::vector<std::vector<double>> rows;
  // When not empty, one per row: a first column of names ahead of the numbers.
  std::vector<std::string> labels;

  void Add(std::vector<double> row) { rows.push_back(std::move(row)); }
  void Add(std::string label, std::vector<double> row)
  {
    labels.push_back(std::move(label));
    rows.push_back(std::move(row));
  }
  // A header line, then one line per row, values to nine significant digits.
  std::string Csv() const;
  // Whitespace-separated rows for a gnuplot datablock; missing values as NaN.
  std::string Data() const;
};

// Writes all of `text` to `fd`; throws CliError naming `shownPath` when it cannot.
void WriteText(int fd, const std::string& text, const std::string& shownPath);

} // namespace analyze
