// Which format an output file is written in: its name's extension chooses the container, as in
// the audio tools engineers use, and the input's sample format goes in it where the container
// holds it.
#pragma once

#include <string>

namespace cli {

// The libsndfile format for an output named `path` rendered from an input in `inputFormat` at
// `rate` with `channels`:
// - .wav .w64 .aif/.aiff .flac .ogg .mp3 .caf (any case) choose the container, which takes the
//   input's sample format when it holds it, else the nearest one it holds: the same depth or
//   the next deeper first (nothing lost), then the next shallower;
// - any other extension, or none, keeps the input's format;
// - with `float64`, 64-bit float in a WAV, W64 or CAF named so, or a WAV for a name of no known
//   container.
// Throws UsageError for --float64 with the name of a container that cannot hold it, and
// CliError when the container holds nothing the render could write.
int OutputFormat(const std::string& path, int inputFormat, int rate, int channels, bool float64);

// True when `path` names a container that holds 64-bit float (.wav, .w64, .caf).
bool NameHoldsFloat64(const std::string& path);
// Throws UsageError when --float64 cannot write a file named `path`.
void CheckFloat64Name(const std::string& path);

// True for integer sample formats (PCM, µ-law, A-law, ADPCM, FLAC's), where a sample beyond
// full scale is clipped; false for floating point and the lossy codecs, which carry overs.
bool ClipsOvers(int format);

} // namespace cli
