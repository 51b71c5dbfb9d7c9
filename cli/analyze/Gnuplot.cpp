/*
 * Finds gnuplot on the PATH once, builds scripts as text, and runs gnuplot with posix_spawn. The
 * script goes in through a pipe and the PNG comes out on the given descriptor. Standard error goes
 * to a temporary file, whose error line becomes the message of the thrown CliError.
 */
#include "Gnuplot.h"

#include "cli/CliError.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace analyze {

namespace {

std::string FindOnPath(const std::string& program)
{
  const char* path = std::getenv("PATH");
  // With no PATH set, only the two system folders are searched.
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size())
  {
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    // An empty PATH entry means the current folder, as for the shell.
    const std::string candidate = (end > start ? dirs.substr(start, end - start) : ".") + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return "";
}

const std::string& GnuplotPath()
{
  // Searched once; later calls, from any thread, return the same result.
  static const std::string path = FindOnPath("gnuplot");
  return path;
}

std::string FirstLine(FILE* file)
{
  // gnuplot wrote to the file through its own descriptor, so reading starts again from the
  // beginning.
  std::rewind(file);
  char line[512] = {};
  std::string text;
  while (std::fgets(line, sizeof line, file))
  {
    // Keeps the first line that mentions "error", or else the last line read.
    text = line;
    // gnuplot echoes the offending command first, then the line that says what is wrong.
    if (text.find("error") != std::string::npos)
      break;
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
    text.pop_back();
  return text;
}

} // namespace

GnuplotScript::GnuplotScript(int width, int height)
{
  // Roboto is the editor's font and installed with the tool's packages.
  mText = "set terminal pngcairo enhanced size " + std::to_string(width) + "," + std::to_string(height) +
          " font 'Roboto,22' linewidth 2.5\n"
          "set encoding utf8\n"
          "set datafile missing 'NaN'\n"
          "set grid xtics ytics mxtics mytics lt 1 dt solid lw 1 lc rgb '#cfcfcf', lt 1 dt solid lw 0.6 lc rgb '#ebebeb'\n"
          "set border lw 1.2\n"
          "set key box opaque samplen 2.5 spacing 1.1 width 1.5\n"
          "set tics nomirror out\n"
          "set border 3\n"
          // Distinct colours that stay readable on white, in the order curves are drawn.
          "set linetype 1 lc rgb '#1f4e9c'\nset linetype 2 lc rgb '#e66101'\nset linetype 3 lc rgb '#1a9850'\n"
          "set linetype 4 lc rgb '#d7191c'\nset linetype 5 lc rgb '#7b3294'\nset linetype 6 lc rgb '#8c510a'\n"
          "set linetype 7 lc rgb '#e7298a'\nset linetype 8 lc rgb '#4d4d4d'\nset linetype cycle 8\n";
}

void GnuplotScript::Data(const std::string& name, const Table& table)
{
  mText += "$" + name + " << EOD\n" + table.Data() + "EOD\n";
}

GnuplotScript& GnuplotScript::operator<<(const std::string& line)
{
  mText += line + '\n';
  return *this;
}

void CheckGnuplot()
{
  if (GnuplotPath().empty())
    throw cli::CliError("gnuplot: not found on the PATH; the figures are drawn with it (Debian package gnuplot-nox)");
}

void DrawWithGnuplot(const GnuplotScript& script, int fd, const std::string& figure)
{
  CheckGnuplot();
  int input[2];
  // O_CLOEXEC keeps the write end out of gnuplot. If gnuplot held that end itself, it would never
  // see end of input after the close below.
  if (::pipe2(input, O_CLOEXEC) != 0)
    throw cli::CliError(cli::SystemMessage("gnuplot for " + figure, errno));
  FILE* errors = std::tmpfile();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fd, 1);
  if (errors)
    posix_spawn_file_actions_adddup2(&actions, fileno(errors), 2);
  const char* argv[] = {"gnuplot", "-", nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, GnuplotPath().c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(input[0]);
  if (spawned != 0)
  {
    ::close(input[1]);
    if (errors)
      std::fclose(errors);
    throw cli::CliError(cli::SystemMessage("gnuplot for " + figure, spawned));
  }
  // SIGPIPE is ignored while the figures are drawn (RunAnalyze): a gnuplot that dies early
  // makes this write fail instead, and its exit status says why.
  try
  {
    // The final newline ends the script's last command.
    WriteText(input[1], script.Text() + "\n", "gnuplot for " + figure);
  }
  catch (const cli::CliError&)
  {
    // Its exit status and message below say what went wrong.
  }
  ::close(input[1]);
  int status = 0;
  // Retried when a signal interrupts the wait, so the exit status is always collected.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
  {
  }
  const std::string message = errors ? FirstLine(errors) : "";
  if (errors)
    std::fclose(errors);
  // Death by a signal, or any nonzero exit, counts as failure.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw cli::CliError(figure + ": gnuplot failed" + (message.empty() ? "" : ": " + message));
}

} // namespace analyze
