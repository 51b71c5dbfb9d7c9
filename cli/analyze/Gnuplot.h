// Draws figures with gnuplot's cairo PNG terminal. The script, data included as datablocks,
// goes to gnuplot's standard input and the PNG comes back on its standard output straight into
// the file descriptor given, so no data or script file is ever written beside the figures.
#pragma once

#include "Table.h"

#include <string>

namespace analyze {

class GnuplotScript
{
public:
  // A PNG of width x height pixels drawn at twice the size a screen shows it (fonts and lines
  // scaled to match), with a grid and the house style.
  GnuplotScript(int width, int height);

  // $name << EOD ... EOD; use "$name" in plot commands.
  void Data(const std::string& name, const Table& table);
  GnuplotScript& operator<<(const std::string& line);
  const std::string& Text() const { return mText; }

private:
  std::string mText;
};

// Throws CliError when gnuplot cannot be found on the PATH, before any work is done.
void CheckGnuplot();
// Runs gnuplot on `script` with its output going to `fd`; throws CliError with gnuplot's first
// error line naming `figure` if it fails.
void DrawWithGnuplot(const GnuplotScript& script, int fd, const std::string& figure);

} // namespace analyze
