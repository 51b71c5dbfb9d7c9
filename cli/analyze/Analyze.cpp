/*
 * Runs the whole analysis: it checks the rate and gnuplot, lets each Plan call add its jobs and
 * figures to one Plan, creates the output folder, and stages a file for every PNG, CSV and
 * report.md before anything is measured. It then runs the measuring jobs, builds and draws the
 * figures in parallel, and writes the report. Staged files are committed only after all of that
 * succeeds. Only then are files that an earlier report linked, and that this run did not rewrite,
 * removed. On any exception the staged files are destroyed and the folders this run created are
 * removed, innermost first, and the exception is rethrown.
 */
#include "Analyze.h"

#include "Figure.h"
#include "cli/CliError.h"
#include "cli/Parallel.h"
#include "cli/StagedFile.h"
#include "platform/IPluginBase.h"

#include <cerrno>
#include <csignal>
#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {

namespace {

// Table 0 is <name>.csv and table t after it takes tableSuffixes[t - 1]. For example, the latency
// figure with suffix "rows" writes latency.csv and latency-rows.csv.
std::string CsvName(const analyze::PlannedFigure& figure, size_t table)
{
  return table == 0 ? figure.name + ".csv" : figure.name + "-" + figure.tableSuffixes[table - 1] + ".csv";
}

// The folder, made as `mkdir -p` would; returns the folders made, outermost first, so that a
// failed analysis can take them away again.
std::vector<std::string> PrepareFolder(const std::string& dir)
{
  std::vector<std::string> made;
  struct stat st{};
  std::string path;
  size_t start = 0;
  // Visits every prefix that ends before a '/' and then the whole path. For "a/b/c" that is "a",
  // "a/b" and "a/b/c". After the last prefix, start becomes size() + 1, which ends the loop.
  while (start <= dir.size())
  {
    const size_t end = std::min(dir.find('/', start), dir.size());
    path = dir.substr(0, end);
    start = end + 1;
    // An empty prefix (from a leading '/') or one ending in '/' (from a doubled slash) is skipped,
    // and so is any path that already exists.
    if (path.empty() || path.back() == '/' || ::stat(path.c_str(), &st) == 0)
      continue;
    // Only a missing path (ENOENT) is created. Any other stat error, or a failed mkdir, removes
    // what this call has made, newest first.
    if (errno != ENOENT || ::mkdir(path.c_str(), 0777) != 0)
    {
      // Saved before the rmdir calls below can overwrite errno.
      const int error = errno;
      for (auto it = made.rbegin(); it != made.rend(); ++it)
        ::rmdir(it->c_str());
      throw CliError(SystemMessage("--out-dir " + dir, error));
    }
    made.push_back(path);
  }
  // The whole path may exist without being a folder, for example a plain file named like
  // --out-dir.
  if (::stat(dir.c_str(), &st) != 0)
    throw CliError(SystemMessage("--out-dir " + dir, errno));
  if (!S_ISDIR(st.st_mode))
    throw CliError("--out-dir " + dir + ": not a directory");
  return made;
}

// Report writes this heading first, and EarlierFiles trusts only a report.md that starts with it.
constexpr const char* kReportHeading = "# Corvale measured\n";

// The files an earlier analysis wrote into the folder, as its report links them: a run with
// other settings writes other figures, and the old ones left beside the new would show
// settings that were not measured. Nothing is taken from a report.md that is not ours.
std::set<std::string> EarlierFiles(const std::string& dir)
{
  std::ifstream in(dir + "/report.md");
  std::stringstream text;
  text << in.rdbuf();
  const std::string report = text.str();
  std::set<std::string> names;
  if (report.rfind(kReportHeading, 0) != 0)
    return names;
  // Reads the target of every "](" link up to the next ')'. For example, "![T](latency.png)"
  // yields "latency.png".
  for (size_t open = report.find("]("); open != std::string::npos; open = report.find("](", open + 2))
  {
    const size_t close = report.find(')', open);
    const std::string name = report.substr(open + 2, close == std::string::npos ? 0 : close - open - 2);
    const bool figureOrData = name.size() > 4 && (name.compare(name.size() - 4, 4, ".png") == 0 ||
                                                   name.compare(name.size() - 4, 4, ".csv") == 0);
    // Only .png and .csv names are kept, with no '/' and no leading '.', so the later deletion
    // stays inside the folder and skips hidden files. An unclosed link gives an empty name, which
    // fails the size test.
    if (figureOrData && name.find('/') == std::string::npos && name.front() != '.')
      names.insert(name);
  }
  return names;
}

// Joins the settings with ", " as they would be typed. A flag shows as --name or --no-name. Other
// parameters take the parameter object's own display text, else the SwitchWord word, else
// DescribeValue.
std::string Fixed(const std::vector<ParamSetting>& params)
{
  std::string text;
  for (const ParamSetting& setting : params)
  {
    const ParamOption& option = ParamOptions()[static_cast<size_t>(setting.index)];
    const char* word = SwitchWord(option, setting.value);
    std::string shown = "--" + std::string(option.name);
    if (option.kind == ParamOption::kFlag)
      shown = setting.value != 0.0 ? shown : "--no-" + std::string(option.name);
    else if (const char* own = ParamObject(option.index).GetDisplayTextForValue(setting.value))
      shown += std::string(" ") + own;
    else
      shown += " " + (word ? std::string(word) : DescribeValue(option, setting.value));
    text += (text.empty() ? "" : ", ") + shown;
  }
  return text;
}

// planned and figures are read by the same index, because RunAnalyze sizes figures from
// plan.figures. The image and CSV links written here are what EarlierFiles reads back on the next
// run.
std::string Report(const std::vector<analyze::PlannedFigure>& planned, const std::vector<analyze::Figure>& figures,
                   const AnalyzeRequest& request, double seconds)
{
  std::string text = std::string(kReportHeading) + "\n";
  char line[256];
  std::snprintf(line, sizeof line,
                "Every curve below is measured from the plug-in itself at %d Hz, rendered the way `corvale render` "
                "renders files; %.1f s of test signals.",
                request.rate, seconds);
  text += line;
  if (!request.startedFrom.empty())
    text += " Settings from " + request.startedFrom + ", with every parameter fixed: " + Fixed(request.params) + ".";
  else if (!request.params.empty())
    text += " Fixed on the command line: " + Fixed(request.params) + ".";
  text += "\n\n";
  for (size_t i = 0; i < figures.size(); ++i)
  {
    const analyze::PlannedFigure& p = planned[i];
    const analyze::Figure& f = figures[i];
    text += "## " + f.title + "\n\n![" + f.title + "](" + p.name + ".png)\n\n" + f.explanation + " Data: ";
    for (size_t t = 0; t < f.tables.size(); ++t)
      text += (t ? ", " : "") + std::string("[") + CsvName(p, t) + "](" + CsvName(p, t) + ")";
    text += ".\n\n";
    if (!f.notes.empty())
      text += f.notes + "\n";
  }
  return text;
}

} // namespace

void RunAnalyze(const AnalyzeRequest& request, std::ostream& out)
{
  const auto start = std::chrono::steady_clock::now();
  // The filter networks are designed from the rate and no longer hold at or below 10 kHz.
  if (request.rate <= 10000 || request.rate > 768000)
    throw UsageError("--rate " + std::to_string(request.rate) +
                     ": not a rate the plug-in runs at; use more than 10000 Hz, up to 768000");
  // Checked before the folder is made, so a missing gnuplot leaves the disk untouched.
  analyze::CheckGnuplot();
  const analyze::Pins pins(request.params);
  analyze::Plan plan;
  plan.rate = request.rate;
  // The order of these calls is the order of the figures in the report and of the jobs.
  analyze::PlanResponses(plan, pins);
  analyze::PlanLevels(plan, pins);
  analyze::PlanAliasing(plan, pins);
  analyze::PlanLatency(plan, pins);

  const std::vector<std::string> created = PrepareFolder(request.outDir);
  // Read before anything is written, while report.md is still the old one.
  std::set<std::string> earlier = EarlierFiles(request.outDir);
  std::vector<std::unique_ptr<StagedFile>> staged;
  std::unique_ptr<StagedFile> report;
  try
  {
    // Every file staged before any measuring: a folder that takes no files is found at once,
    // and a failure later leaves it as it was.
    const std::string dir = request.outDir + "/";
    report = std::make_unique<StagedFile>(dir + "report.md");
    // Each figure has tableSuffixes.size() + 1 CSV files, in CsvName order.
    std::vector<std::vector<StagedFile*>> csvs(plan.figures.size());
    std::vector<StagedFile*> pngs;
    for (size_t i = 0; i < plan.figures.size(); ++i)
    {
      staged.push_back(std::make_unique<StagedFile>(dir + plan.figures[i].name + ".png"));
      pngs.push_back(staged.back().get());
      for (size_t t = 0; t <= plan.figures[i].tableSuffixes.size(); ++t)
      {
        staged.push_back(std::make_unique<StagedFile>(dir + CsvName(plan.figures[i], t)));
        csvs[i].push_back(staged.back().get());
      }
    }

    // The total length of test signal, stated in the report.
    double seconds = 0.0;
    for (const analyze::Job& job : plan.jobs)
      seconds += job.seconds;
    analyze::RunJobs(plan.jobs, request.jobs, request.quiet);

    // A gnuplot that fails early must make a write fail, not end the tool.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<analyze::Figure> figures(plan.figures.size());
    // Each index writes only figures[i] and its own staged files, so the builds share no output.
    cli::Parallel(plan.figures.size(), request.jobs, [&](size_t i) {
      figures[i] = plan.figures[i].build();
      // Writes as many tables as both the built figure and its staged files allow.
      for (size_t t = 0; t < figures[i].tables.size() && t < csvs[i].size(); ++t)
        analyze::WriteText(csvs[i][t]->Fd(), figures[i].tables[t].Csv(), csvs[i][t]->Destination());
      analyze::DrawWithGnuplot(figures[i].script, pngs[i]->Fd(), plan.figures[i].name + ".png");
    });
    analyze::WriteText(report->Fd(), Report(plan.figures, figures, request, seconds), report->Destination());

    for (const std::unique_ptr<StagedFile>& file : staged)
    {
      // The bare file name; a file rewritten by this run is not deleted afterwards.
      earlier.erase(file->Destination().substr(dir.size()));
      file->Commit();
    }
    report->Commit();
    // Only once the new files are in place: a failed run leaves the earlier one whole.
    for (const std::string& name : earlier)
    {
      struct stat st{};
      // lstat with S_ISREG removes only regular files, never a symlink or folder that carries a
      // linked name.
      if (::lstat((dir + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
        ::unlink((dir + name).c_str());
    }
  }
  catch (...)
  {
    // The staged files are destroyed first, because rmdir removes only empty folders.
    staged.clear();
    report.reset();
    for (auto it = created.rbegin(); it != created.rend(); ++it)
      ::rmdir(it->c_str());
    throw;
  }
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  char line[256];
  std::snprintf(line, sizeof line, "%zu figures with their data and report.md in %s (%.1f s)", plan.figures.size(),
                request.outDir.c_str(), elapsed);
  out << line << '\n';
}

} // namespace cli
