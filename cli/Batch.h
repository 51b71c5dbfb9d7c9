// Runs a set of renders on worker threads, each with its own plug-in instance, reporting every
// failure on one line and carrying on with the rest.
#pragma once

#include "RenderEngine.h"

#include <string>
#include <vector>

namespace cli {

struct RenderTarget
{
  std::string input;
  std::string output;
  std::string refusal; // when not empty, the line reported instead of rendering
};

// Returns the number of targets that failed. Unless `quiet`, each file written gets a line (see
// DescribeRender) on standard output, or on standard error when the audio goes to standard output.
int RenderAll(const std::vector<RenderTarget>& targets, const RenderSettings& settings, int workers, bool quiet);

} // namespace cli
