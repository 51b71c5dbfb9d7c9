// The host's container of the editor view, as tests see it: it records the presses offered to
// the host and the sizes asked of it, and takes a press when told to.
#pragma once

#include "platform/graphics/IGraphicsWindow.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct RecordingHostView : iplug::igraphics::IHostViewContainer
{
  bool HandleParameterMouseDown(const std::string& id, uint32_t modifiers) override
  {
    offers.emplace_back(id, modifiers);
    return accept;
  }
  uint32_t GetModifiers() const override { return hostModifiers; }
  void SetViewSize(int w, int h) override { viewSizes.emplace_back(w, h); }

  bool accept = false;
  uint32_t hostModifiers = 0;
  std::vector<std::pair<std::string, uint32_t>> offers;
  std::vector<std::pair<int, int>> viewSizes;
};

} // namespace testsupport
