// The host the tool plays for one render: it answers the plug-in's sample-rate query with the
// file's rate and keeps the latency the plug-in reports, which is what a host compensates by.
// It hands out no automation delegate: there is no editor whose gestures it would receive.
#pragma once

#include "platform/aax/AAX_Host.h"

namespace cli {

class CliHost final : public AAX_IController
{
public:
  // File rates are whole numbers far below 2^24, so the single-precision answer is exact.
  explicit CliHost(int sampleRate) : mSampleRate(static_cast<float>(sampleRate)) {}

  AAX_Result GetSampleRate(float* sampleRate) const override
  {
    *sampleRate = mSampleRate;
    return AAX_SUCCESS;
  }
  AAX_Result SetSignalLatency(int32_t samples) override
  {
    mLatency = samples;
    return AAX_SUCCESS;
  }

  // The latency last reported; 0 until the plug-in reports one.
  int ReportedLatency() const { return mLatency; }

private:
  float mSampleRate;
  int mLatency = 0;
};

} // namespace cli
