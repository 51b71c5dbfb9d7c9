// Writes the benchmarks' program material as a 32-bit float stereo WAV at 48 kHz, for timing
// whole-program renders: make_program_wav OUT.wav [SECONDS] (60 when not given).

#include "ProgramMaterial.h"

#include <sndfile.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
  if (argc < 2 || argc > 3)
  {
    std::fprintf(stderr, "usage: %s OUT.wav [SECONDS]\n", argv[0]);
    return 2;
  }
  // std::atof yields 0 for text it cannot parse, and NaN fails every comparison, so both are
  // caught by the range check below and exit with status 2.
  const double seconds = argc == 3 ? std::atof(argv[2]) : 60.0;
  constexpr int kRate = 48000;
  if (!(seconds > 0.0 && seconds <= 3600.0))
  {
    std::fprintf(stderr, "%s: SECONDS must be in (0, 3600]\n", argv[0]);
    return 2;
  }
  // Truncated toward zero: 1.5 seconds gives 72000 frames.
  const size_t frames = static_cast<size_t>(seconds * kRate);

  // Each channel's noise seed and sine frequency depend only on its index, so repeated runs write
  // identical audio.
  const std::vector<double> left = corvale_bench::MakeProgramChannel(0, frames, kRate);
  const std::vector<double> right = corvale_bench::MakeProgramChannel(1, frames, kRate);
  // Left and right alternate per frame, the layout sf_writef_float takes; samples stay near 0.25,
  // well inside float's full scale.
  std::vector<float> interleaved(2 * frames);
  for (size_t i = 0; i < frames; ++i)
  {
    interleaved[2 * i] = static_cast<float>(left[i]);
    interleaved[2 * i + 1] = static_cast<float>(right[i]);
  }

  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(argv[1], SFM_WRITE, &info);
  if (!file)
  {
    std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], argv[1], sf_strerror(nullptr));
    return 1;
  }
  const sf_count_t written = sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames));
  const int closeError = sf_close(file);
  // The close result is checked too, so a failure while finishing the file also fails the run.
  if (written != static_cast<sf_count_t>(frames) || closeError != 0)
  {
    std::fprintf(stderr, "%s: short write to %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
