// A picture of the editor as it would open with given settings: the plug-in instance prepared
// as a render prepares it, its editor opened headless on a screen of the given factor, the
// whole panel drawn and written as a PNG.
#pragma once

#include "RenderEngine.h"

#include <optional>
#include <string>

namespace cli {

// The screen factors a snapshot accepts: those of real displays, 48 to 384 dots per inch.
// Above them the picture would only be a very large allocation.
constexpr double kSmallestScreenFactor = 0.5;
constexpr double kLargestScreenFactor = 4.0;

struct SnapshotRequest
{
  std::string output;
  // The draw scale, held to the editor's own limits. Without one the editor shows the size a
  // restored state remembers, or its first size.
  std::optional<double> scale;
  double screenFactor = 1.0;
};

struct SnapshotResult
{
  int width = 0; // pixels of the picture, which are the window's screen pixels
  int height = 0;
  float scale = 0.0f;
  float screenFactor = 0.0f;
};

// Only the state and the parameter settings of `settings` matter; `statePath` is the file the
// state came from, which the picture must not replace. Throws UsageError for an output named
// for another format than PNG, a scale or factor outside the limits and CliError for an output that cannot be written or
// that is the state file read; in both cases nothing is written.
SnapshotResult WriteSnapshot(const SnapshotRequest& request, const RenderSettings& settings,
                             const std::string& statePath);

// "wrote OUT: 862 x 499 pixels, draw scale 1.0, screen factor 1.5"
std::string DescribeSnapshot(const SnapshotRequest& request, const SnapshotResult& result);

} // namespace cli
