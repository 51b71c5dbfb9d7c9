// Block processing: the chain gets this block's settings and the host's rate; the latency the
// settings cause is reported after every block, so a block that saw only one of a pair of
// related writes is followed by a correct report.

#include "Corvale.h"

void Corvale::ProcessBlock(iplug::sample** inputs, iplug::sample** outputs, int nFrames)
{
  mChain.SetSampleRate(GetSampleRate());
  const ChainSettings settings = Settings();
  mChain.Process(inputs, outputs, nFrames, settings);

  const int latency = LatencyOf(settings);
  if (latency != GetLatency())
    SetLatency(latency);
}
