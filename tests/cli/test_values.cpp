// What the numbers on the command line and in automation files mean: a stepped control's bare
// number in the unit the control shows, never its step index; automation files keep their
// plain values and take the texts too; their times in blocks, seconds or frames.

#include "CliHarness.h"

using namespace clitest;

namespace {

using Args = std::vector<std::string>;

class CliValues : public CliTest
{
protected:
  // The chunk a render saves with these options: the values the options gave.
  std::string SavedWith(const Args& options)
  {
    WriteAudio(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, {TestSignal(64, 0.01, 0.5, 1)});
    Args args = {"render", "in.wav", "out.wav", "--quiet", "--save-state", "saved.bin"};
    args.insert(args.end(), options.begin(), options.end());
    const RunResult run = Corvale(args);
    EXPECT_EQ(run.status, 0) << run.err;
    return ReadBytes(Path("saved.bin"));
  }

  Channels Render(int rate, int frames, const Args& options)
  {
    WriteAudio(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, rate,
               {TestSignal(frames, 0.01, 0.3, 1), TestSignal(frames, 0.013, 0.3, 2)});
    Args args = {"render", "in.wav", "out.wav", "--quiet", "--float64"};
    args.insert(args.end(), options.begin(), options.end());
    const RunResult run = Corvale(args);
    EXPECT_EQ(run.status, 0) << run.err;
    return ReadAudio(Path("out.wav")).channels;
  }
};

} // namespace

// `--gain 10` was step 10 (30dB) and `--gain 0` step 0 (-20dB), silently. A number names the
// position whose text shows it, in that text's unit.
TEST_F(CliValues, BareNumbersOnTheCommandLineAreInTheControlsUnit)
{
  const struct
  {
    const char* option;
    const char* number;
    const char* text;
  } cases[] = {
    {"--gain", "10", "10dB"}, {"--gain", "0", "0dB"},    {"--gain", "-20", "-20dB"}, {"--gain", "+40", "40dB"},
    {"--gain", "5.0", "5dB"}, {"--hpf", "70", "70Hz"},   {"--hpf", "360", "360Hz"},  {"--lpf", "6", "6kHz"},
    {"--lpf", "8", "8kHz"},   {"--lpf", "2", "2kHz"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SavedWith({c.option, c.number}), SavedWith({c.option, c.text})) << c.option << " " << c.number;
}

// Files written when a plain number was a step index mean what they meant; the texts are
// accepted beside them.
TEST_F(CliValues, AutomationFilesKeepStepIndicesAndTakeTheTexts)
{
  const struct
  {
    const char* plain;
    const char* text;
  } cases[] = {{"0,gain,10\n", "0,gain,30dB\n"}, {"0,gain,0\n", "0,gain,-20dB\n"}, {"0,filter,1\n0,hpf,2\n", "0,filter,in\n0,hpf,70Hz\n"},
               {"0,filter,1\n0,lpf,3\n", "0,filter,in\n0,lpf,4kHz\n"}};
  for (const auto& c : cases)
  {
    WriteText(Path("plain.txt"), c.plain);
    WriteText(Path("text.txt"), c.text);
    const Channels plain = Render(48000, 2048, {"--automation", "plain.txt"});
    const Channels text = Render(48000, 2048, {"--automation", "text.txt"});
    EXPECT_TRUE(plain == text) << c.plain;
  }
}

// A moment in seconds or frames means the same moment at every rate and block size: the
// change arrives before the first block that starts at or after it.
TEST_F(CliValues, AutomationTimesInSecondsAndFramesMeanTheSameMoment)
{
  const struct
  {
    int rate;
    int block;
    const char* moment;
    const char* asBlock;
  } cases[] = {
    {48000, 512, "1s", "94"},       {48000, 512, "48000f", "94"}, {48000, 100, "1s", "480"},
    {48000, 100, "1.0S", "480"},    {44100, 512, "1s", "87"},     {48000, 100, "0.1s", "48"},
    {48000, 100, "4801f", "49"},    {96000, 64, "0.25s", "375"},  {48000, 512, "0s", "0"},
  };
  for (const auto& c : cases)
  {
    WriteText(Path("moment.txt"), std::string(c.moment) + ",gain,35dB\n" + c.moment + ",filter,in\n");
    WriteText(Path("block.txt"), std::string(c.asBlock) + ",gain,35dB\n" + c.asBlock + ",filter,in\n");
    const Args block = {"--block", std::to_string(c.block)};
    const int frames = c.rate + c.rate / 5;
    Args withMoment = block, withBlock = block;
    withMoment.insert(withMoment.end(), {"--automation", "moment.txt"});
    withBlock.insert(withBlock.end(), {"--automation", "block.txt"});
    const Channels atMoment = Render(c.rate, frames, withMoment);
    const Channels atBlock = Render(c.rate, frames, withBlock);
    EXPECT_TRUE(atMoment == atBlock) << c.moment << " at " << c.rate << " Hz in blocks of " << c.block;
    EXPECT_FALSE(atMoment == Render(c.rate, frames, block)) << c.moment << ": the changes were not applied";
  }
}
