// corvale analyze measured against the designs: the figures' numbers are the tests. One run of
// the command, with gain and voicing fixed to keep it short, feeds the response and aliasing
// checks; the failures run the command on their own.

#include "CliHarness.h"
#include "DesignModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

using namespace clitest;
namespace fs = std::filesystem;

namespace {

constexpr double kRate = 48000.0;

struct Csv
{
  std::vector<std::string> columns;
  std::vector<std::string> labels; // first column, when it is quoted text
  std::vector<std::vector<double>> rows;

  size_t Column(const std::string& name) const
  {
    for (size_t i = 0; i < columns.size(); ++i)
      if (columns[i] == name)
        return i - (labels.empty() ? 0 : 1);
    ADD_FAILURE() << "no column " << name;
    return 0;
  }
};

Csv ReadCsv(const std::string& path)
{
  Csv csv;
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line))
  {
    ADD_FAILURE() << "cannot read " << path;
    return csv;
  }
  std::stringstream header(line);
  for (std::string cell; std::getline(header, cell, ',');)
    csv.columns.push_back(cell);
  while (std::getline(in, line))
  {
    std::string numbers = line;
    if (!line.empty() && line.front() == '"')
    {
      const size_t close = line.find('"', 1);
      csv.labels.push_back(line.substr(1, close - 1));
      numbers = line.substr(close + 2);
    }
    std::stringstream row(numbers);
    std::vector<double> values;
    for (std::string cell; std::getline(row, cell, ',');)
      values.push_back(std::strtod(cell.c_str(), nullptr));
    csv.rows.push_back(values);
  }
  return csv;
}

class AnalyzeRun : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    std::string pattern = (fs::temp_directory_path() / "corvale-analyze-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    sDir = pattern;
    // A folder two levels deep that is not there yet: made as mkdir -p would.
    sRun = clitest::Run(CORVALE_BINARY, {"analyze", "--out-dir", "figures/measured", "--gain", "30dB", "--no-mic", "-q"}, sDir);
  }
  static void TearDownTestSuite()
  {
    std::error_code ec;
    fs::remove_all(sDir, ec);
  }
  void SetUp() override { ASSERT_EQ(sRun.status, 0) << sRun.err; }

  static std::string File(const std::string& name) { return sDir + "/figures/measured/" + name; }

  static std::string sDir;
  static RunResult sRun;
};

std::string AnalyzeRun::sDir;
RunResult AnalyzeRun::sRun;

// The analytic model first reproduces the design tables, so that agreeing with it means
// agreeing with them.
TEST(DesignModel, ReproducesTheDesignTables)
{
  using namespace designmodel;
  struct SectionRow
  {
    Type type;
    double f, q, gainDb;
    Coefficients expected;
  };
  const SectionRow sections[] = {
    {kBandpass, 5000, 0.0004, 0, {0.998687581, 0, -0.998687581, -0.00208242399, -0.997375162}},
    {kLowShelf, 100, 0.8, -3, {0.996646176, -1.97694817, 0.980471383, -1.97691324, 0.977152497}},
    {kPeak, 850, 0.28, 2, {1.04284404, -1.65874198, 0.626218655, -1.65874198, 0.669062694}},
    {kHighShelf, 4030, 0.28, -1.5, {0.846199266, -0.770081585, 0.0450418878, -0.926663103, 0.0478226718}},
  };
  for (const SectionRow& row : sections)
  {
    const Coefficients c = Section(row.type, row.f, kRate, row.q, row.gainDb);
    const double got[5] = {c.b0, c.b1, c.b2, c.a1, c.a2};
    const double want[5] = {row.expected.b0, row.expected.b1, row.expected.b2, row.expected.a1, row.expected.a2};
    for (int i = 0; i < 5; ++i)
      EXPECT_NEAR(got[i], want[i], 1e-8 * std::max(1.0, std::fabs(want[i]))) << "type " << row.type << " coefficient " << i;
  }

  const double hpFrequencies[] = {20, 45, 70, 100, 160, 360, 1000};
  const std::map<double, std::vector<double>> highpass = {
    {0.0, {-0.37, -0.01, 0.00, 0.00, 0.00, 0.00, 0.00}},
    {0.6, {-6.71, -0.55, -0.09, -0.02, 0.00, 0.00, 0.00}},
    {0.75, {-13.87, -2.75, -0.58, -0.14, -0.02, -0.01, -0.01}},
    {0.9, {-28.87, -14.90, -7.82, -3.42, -0.70, -0.03, -0.02}},
    {0.95, {-39.70, -25.61, -17.98, -11.98, -5.09, -0.35, -0.03}},
  };
  for (const auto& [pot, levels] : highpass)
    for (size_t i = 0; i < levels.size(); ++i)
      EXPECT_NEAR(20 * std::log10(std::abs(HighpassNetwork(hpFrequencies[i], kRate, pot))), levels[i], 0.0051)
        << "high-pass pot " << pot << " at " << hpFrequencies[i] << " Hz";

  const double lpFrequencies[] = {1000, 2000, 4000, 6000, 8000, 12000, 16000};
  const std::map<double, std::vector<double>> lowpass = {
    {0.9992, {0.01, 0.05, 0.15, 0.19, -0.08, -2.74, -7.94}},
    {0.9943, {0.03, 0.10, 0.21, -0.39, -2.38, -8.76, -15.29}},
    {0.988, {0.06, 0.19, -0.24, -3.09, -7.34, -15.21, -21.89}},
    {0.97, {0.18, -0.08, -6.05, -12.97, -18.35, -26.48, -33.13}},
  };
  for (const auto& [pot, levels] : lowpass)
    for (size_t i = 0; i < levels.size(); ++i)
      EXPECT_NEAR(20 * std::log10(std::abs(LowpassNetwork(lpFrequencies[i], kRate, pot))), levels[i], 0.0051)
        << "low-pass pot " << pot << " at " << lpFrequencies[i] << " Hz";
}

struct ResponseCase
{
  const char* figure;
  const char* column;
  double hpfPot;
  double lpfPot;
};

// Every position of both filters and the colouring, measured through the plug-in, agrees with
// the designs over 20 Hz - 20 kHz, to 0.05 dB.
TEST_F(AnalyzeRun, MeasuredResponsesAgreeWithTheDesigns)
{
  const ResponseCase cases[] = {
    {"response-highpass", "OFF_db", 0.0, 1.0},     {"response-highpass", "45Hz_db", 0.6, 1.0},
    {"response-highpass", "70Hz_db", 0.75, 1.0},   {"response-highpass", "160Hz_db", 0.9, 1.0},
    {"response-highpass", "360Hz_db", 0.95, 1.0},  {"response-lowpass", "OFF_db", 0.0, 1.0},
    {"response-lowpass", "8kHz_db", 0.0, 0.9992},  {"response-lowpass", "6kHz_db", 0.0, 0.9943},
    {"response-lowpass", "4kHz_db", 0.0, 0.988},   {"response-lowpass", "2kHz_db", 0.0, 0.97},
    {"response-colouring", "fixed_colouring_db", 0.0, 1.0},
  };
  for (const ResponseCase& c : cases)
  {
    const Csv csv = ReadCsv(File(std::string(c.figure) + ".csv"));
    const size_t column = csv.Column(c.column);
    ASSERT_GT(csv.rows.size(), 300u) << c.figure;
    EXPECT_NEAR(csv.rows.front()[0], 20.0, 0.5);
    EXPECT_NEAR(csv.rows.back()[0], 20000.0, 0.5);
    double worst = 0.0, worstAt = 0.0;
    for (const std::vector<double>& row : csv.rows)
    {
      const double error = std::fabs(row[column] - designmodel::ChainDb(row[0], kRate, c.hpfPot, c.lpfPot));
      if (error > worst)
      {
        worst = error;
        worstAt = row[0];
      }
    }
    std::cout << c.figure << " " << c.column << ": within " << worst << " dB of the design (worst at " << worstAt
              << " Hz)\n";
    EXPECT_LT(worst, 0.05) << c.figure << " " << c.column << ": " << worst << " dB off at " << worstAt << " Hz";
  }
}

// Harmonics 4 to 10 of 7 kHz lie between 24 and 72 kHz: without oversampling they fold straight
// into the audio band; with it the half-band filters remove them before they can. Higher
// harmonics also fold at the doubled rate, so the total drops by less.
TEST_F(AnalyzeRun, OversamplingLowersTheFoldedComponentsOfAHot7kHzSine)
{
  const Csv summary = ReadCsv(File("aliasing-7k-summary.csv"));
  ASSERT_EQ(summary.labels, (std::vector<std::string>{"Oversampling Off", "Oversampling On"}));
  const double off = summary.rows[0][0];
  const double on = summary.rows[1][0];
  EXPECT_GT(off, -30.0) << "the hot tone should alias audibly without oversampling";
  std::cout << "folded components: " << off << " dBc without oversampling, " << on << " dBc with it\n";
  EXPECT_GT(off - on, 20.0) << "off " << off << " dBc, on " << on << " dBc";

  const Csv components = ReadCsv(File("aliasing-7k-components.csv"));
  const size_t offColumn = components.Column("oversampling_off_dbc");
  const size_t onColumn = components.Column("oversampling_on_dbc");
  int checked = 0;
  for (const std::vector<double>& row : components.rows)
  {
    const int order = static_cast<int>(row[0]);
    // Where the fold lands is a matter of arithmetic.
    const double folded = std::fabs(std::remainder(order * 7000.0, kRate));
    EXPECT_NEAR(row[1], folded, 1e-6) << "harmonic " << order;
    if (order >= 4 && order <= 9)
    {
      EXPECT_GT(row[offColumn] - row[onColumn], 50.0) << "harmonic " << order;
      ++checked;
    }
  }
  EXPECT_EQ(checked, 6);
}

// THD+N is everything in the band but the fundamental, so never less than harmonics 2-5
// together; while the amplifier is gently driven (up to -20 dBFS at 30 dB gain) those harmonics
// are all of it, to 0.1 dB, down to levels 115 dB below the tone: none of the fundamental's own
// window may be counted as distortion.
TEST_F(AnalyzeRun, ThdPlusNoiseIsTheHarmonicsWhileTheStageIsGentlyDriven)
{
  const Csv csv = ReadCsv(File("thd-gain-30dB.csv"));
  const size_t thdn = csv.Column("line_thdn_db");
  int gentle = 0;
  for (const std::vector<double>& row : csv.rows)
  {
    double power = 0.0;
    for (int h = 2; h <= 5; ++h)
      power += std::pow(10.0, row[csv.Column("line_h" + std::to_string(h) + "_db")] / 10.0);
    const double harmonicsDb = 10.0 * std::log10(power);
    EXPECT_GE(row[thdn], harmonicsDb - 0.01) << row[0] << " dBFS";
    if (row[0] <= -20.0)
    {
      EXPECT_LT(row[thdn] - harmonicsDb, 0.1) << row[0] << " dBFS: THD+N " << row[thdn] << " dB, harmonics "
                                              << harmonicsDb << " dB";
      ++gentle;
    }
  }
  EXPECT_EQ(gentle, 21) << "levels from -60 to -20 dBFS in 2 dB steps";
}

// The report shows every figure and links its data; every file it names exists.
TEST_F(AnalyzeRun, ReportShowsEveryFigureWithItsData)
{
  std::ifstream in(File("report.md"));
  std::stringstream text;
  text << in.rdbuf();
  const std::string report = text.str();
  int figures = 0;
  for (const auto& entry : fs::directory_iterator(sDir + "/figures/measured"))
  {
    const std::string name = entry.path().filename().string();
    EXPECT_NE(name.front(), '.') << "left behind: " << name;
    if (name != "report.md")
    {
      EXPECT_NE(report.find("(" + name + ")"), std::string::npos) << name << " not in the report";
    }
    if (entry.path().extension() == ".png")
    {
      ++figures;
      EXPECT_TRUE(fs::exists(fs::path(entry.path()).replace_extension(".csv"))) << name;
      EXPECT_EQ(ReadBytes(entry.path().string()).substr(1, 3), "PNG") << name;
    }
  }
  // Responses 3, harmonics and THD for the one gain step, transfer, aliasing of the tone and
  // of the sweep, latency.
  EXPECT_EQ(figures, 9);
  EXPECT_NE(report.find("--gain 30dB"), std::string::npos) << "the report names the fixed settings";
}

// docs/sound.md quotes each filter position's -3 dB point at 48 kHz; it once said the high-pass
// fell at 18 dB per octave where every position measures 12. The measured table and the page
// must agree.
TEST_F(AnalyzeRun, SoundPageQuotesTheMeasuredCorners)
{
  const std::string page = ReadBytes(CORVALE_SOUND_DOC);
  std::ifstream in(File("report.md"));
  int quoted = 0;
  for (std::string line; std::getline(in, line);)
  {
    // "| 70Hz | 45.6 Hz | 10.0 dB |": a position, its -3 dB point, its fall over the band's edge.
    const bool position = line.rfind("| ", 0) == 0 && (line.find("Hz | ") != std::string::npos) &&
                          line.find("| OFF |") == std::string::npos && line.find(" dB |") != std::string::npos;
    if (!position)
      continue;
    const std::string corner = line.substr(0, line.find(" |", line.find(" | ") + 3) + 2);
    EXPECT_NE(page.find(corner), std::string::npos) << corner << " not quoted in docs/sound.md";
    ++quoted;
  }
  EXPECT_EQ(quoted, 8);
  EXPECT_EQ(page.find("18 dB per octave"), std::string::npos);
}

// The latency the plug-in reports is the delay measured in the middle of the band.
TEST_F(AnalyzeRun, ReportedLatencyMatchesTheMeasuredGroupDelay)
{
  const Csv rows = ReadCsv(File("latency-rows.csv"));
  ASSERT_GE(rows.rows.size(), 5u);
  for (size_t r = 0; r < rows.rows.size(); ++r)
    EXPECT_NEAR(rows.rows[r][rows.Column("group_delay_1khz_samples")], rows.rows[r][rows.Column("reported_latency_samples")],
                0.5)
      << rows.labels[r];
}

// What the figures say follows what was measured. Each of these read otherwise before: with the
// high-pass fixed at 70Hz the figure was titled "High-pass positions" and its text spoke of 18 dB
// per octave; the latency rows were named "amplifier (default)" with the oversampling on; with
// the filter section out its two figures still showed five identical "positions"; a second run
// into the same folder left the first run's other figures beside its own; --state and --preset
// were refused.
class AnalyzeSettings : public CliTest
{
protected:
  std::string Report(const std::string& dir) { return ReadBytes(Path(dir + "/report.md")); }
};

TEST_F(AnalyzeSettings, FiguresAndTheirTextsFollowTheSettingsMeasured)
{
  const RunResult first = Corvale({"analyze", "--out-dir", "out", "--gain", "30dB", "--no-mic", "--filter", "in", "--hpf",
                                   "70Hz", "--oversampling", "-q"});
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string report = Report("out");
  EXPECT_NE(report.find("## High-pass at 70Hz, the one position given (filter section in, amplifier out)"), std::string::npos)
    << report;
  EXPECT_NE(report.find("## Low-pass positions (filter section in, high-pass 70Hz, amplifier out)"), std::string::npos);
  EXPECT_EQ(report.find("18 dB per octave"), std::string::npos) << "every position measures 12 dB per octave in the band";
  EXPECT_NE(report.find("| 70Hz | 45."), std::string::npos) << "the measured -3 dB point of 70Hz";
  const Csv rows = ReadCsv(Path("out/latency-rows.csv"));
  ASSERT_FALSE(rows.labels.empty());
  for (const std::string& label : rows.labels)
  {
    EXPECT_EQ(label.find("default"), std::string::npos) << label;
    const bool amplifierIn = label.find("amplifier out") == std::string::npos;
    EXPECT_EQ(amplifierIn, label.find("amplifier oversampled") == 0) << label;
  }

  // Into the same folder, with the filter section out: its two figures are left out, as are
  // the first run's figures for another gain step; a file of the user's stays.
  WriteText(Path("out/notes.txt"), "mine\n");
  const RunResult second = Corvale({"analyze", "--out-dir", "out", "--gain", "20dB", "--mic", "--filter", "out", "-q"});
  ASSERT_EQ(second.status, 0) << second.err;
  const std::vector<std::string> files = Listing("out");
  for (const char* gone : {"response-highpass.png", "response-highpass.csv", "response-lowpass.png", "harmonics-gain-30dB.png",
                           "thd-gain-30dB.csv"})
    EXPECT_EQ(std::count(files.begin(), files.end(), gone), 0) << gone;
  for (const char* kept : {"notes.txt", "harmonics-gain-20dB.png", "response-colouring.png", "latency.png"})
    EXPECT_EQ(std::count(files.begin(), files.end(), kept), 1) << kept;
  EXPECT_NE(Report("out").find("## Output level against input level, Gain 20dB, the one step given (amplifier in)"),
            std::string::npos)
    << Report("out");
}

// A state file or a factory preset sets every parameter, and the report says where they came
// from.
TEST_F(AnalyzeSettings, MeasuresAStateOrAPreset)
{
  WriteAudio(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, {TestSignal(100, 0.01, 0.5, 1)});
  const RunResult saved = Corvale({"render", "in.wav", "out.wav", "--gain", "25dB", "--mic", "--save-state", "session.bin"});
  ASSERT_EQ(saved.status, 0) << saved.err;
  struct Case
  {
    std::vector<std::string> options;
    std::vector<std::string> says;
  };
  const std::vector<Case> cases = {
    {{"--state", "session.bin"}, {"Settings from the state session.bin", "--gain 25dB", "--mic"}},
    {{"--preset", "bass di"}, {"Settings from the factory preset Bass DI", "--lpf 6kHz", "Low-pass at 6kHz, the one position given"}},
  };
  for (const Case& c : cases)
  {
    std::vector<std::string> args = {"analyze", "--out-dir", "measured", "-q"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult run = Corvale(args);
    ASSERT_EQ(run.status, 0) << c.options.front() << ": " << run.err;
    for (const std::string& words : c.says)
      EXPECT_NE(Report("measured").find(words), std::string::npos) << words << " in\n" << Report("measured");
  }
}

class AnalyzeFailure : public CliTest
{
};

// Bad settings are refused exactly as render refuses them: same line, same status.
TEST_F(AnalyzeFailure, BadOptionsGetRendersMessages)
{
  WriteAudio(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, {TestSignal(100, 0.01, 0.5, 1)});
  const std::vector<std::vector<std::string>> options = {
    {"--hpf", "75Hz"}, {"--gain", "13"}, {"--output", "loud"}, {"--mic", "--no-mic"}, {"--bogus"}, {"--lpf"},
  };
  for (const std::vector<std::string>& option : options)
  {
    std::vector<std::string> analyze = {"analyze", "--out-dir", "out"};
    std::vector<std::string> render = {"render", "in.wav", "out.wav"};
    analyze.insert(analyze.end(), option.begin(), option.end());
    render.insert(render.end(), option.begin(), option.end());
    const RunResult a = Corvale(analyze);
    const RunResult r = Corvale(render);
    EXPECT_EQ(a.status, 2) << option.front();
    EXPECT_EQ(a.status, r.status) << option.front();
    EXPECT_EQ(a.err, r.err) << option.front();
    EXPECT_EQ(std::count(a.err.begin(), a.err.end(), '\n'), 1) << a.err;
  }
  for (const char* rate : {"8000", "10000", "fast"})
  {
    const RunResult a = Corvale({"analyze", "--out-dir", "out", "--rate", rate});
    EXPECT_EQ(a.status, 2) << rate;
    EXPECT_EQ(std::count(a.err.begin(), a.err.end(), '\n'), 1) << a.err;
  }
  EXPECT_FALSE(fs::exists(Path("out")));
  EXPECT_FALSE(fs::exists(Path("out.wav")));
}

// A folder that cannot take every file gets none of them, and nothing is measured first.
TEST_F(AnalyzeFailure, UnwritableFolderWritesNothing)
{
  fs::create_directories(Path("taken/latency.png"));
  WriteText(Path("taken/keep.txt"), "mine\n");
  WriteText(Path("file"), "not a folder\n");
  struct Case
  {
    std::string dir;
    std::string mentions;
  };
  const std::vector<Case> cases = {
    {"taken", "latency.png: is a directory"},
    {"file", "not a directory"},
    {"file/deeper", "file/deeper"},
    {"/proc/self", "/proc/self"},
  };
  for (const Case& c : cases)
  {
    const RunResult run = Corvale({"analyze", "--out-dir", c.dir, "--gain", "0dB", "--mic"});
    EXPECT_EQ(run.status, 1) << c.dir;
    EXPECT_NE(run.err.find(c.mentions), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  EXPECT_EQ(Listing("taken"), (std::vector<std::string>{"keep.txt", "latency.png"}));

  // Without gnuplot no figure can be drawn: said at once, and the folder is not even made.
  const RunResult run = clitest::Run("/usr/bin/env", {"PATH=/nonexistent", CORVALE_BINARY, "analyze", "--out-dir", "plain"}, mDir);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("gnuplot"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(Path("plain")));

  // A failure after the measurements, here a gnuplot that cannot draw, leaves no file and
  // takes away the folders the command made.
  fs::create_directories(Path("fakebin"));
  WriteText(Path("fakebin/gnuplot"), "#!/bin/sh\necho 'gnuplot: simulated error' >&2\nexit 1\n");
  fs::permissions(Path("fakebin/gnuplot"), fs::perms::owner_all);
  const RunResult late = clitest::Run("/usr/bin/env", {"PATH=" + Path("fakebin") + ":/usr/bin:/bin", CORVALE_BINARY,
                                                       "analyze", "--out-dir", "new/deeper", "--gain", "0dB", "--mic", "-q"},
                                      mDir);
  EXPECT_EQ(late.status, 1);
  EXPECT_NE(late.err.find("gnuplot failed: gnuplot: simulated error"), std::string::npos) << late.err;
  EXPECT_EQ(std::count(late.err.begin(), late.err.end(), '\n'), 1) << late.err;
  EXPECT_FALSE(fs::exists(Path("new")));
}

} // namespace
