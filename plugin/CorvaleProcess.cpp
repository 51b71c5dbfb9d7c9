// Block processing: the chain gets this block's settings and the host's rate; the latency the
// settings cause is reported after every block, so a block that saw only one of a pair of
// related writes is followed by a correct report.

#include "Corvale.h"

void Corvale::ProcessBlock(iplug::sample** inputs, iplug::sample** outputs, int nFrames)
{
  mChain.SetSampleRate(GetSampleRate());
  mChain.Process(inputs, outputs, nFrames, Settings());

  const int latency = CurrentLatency();
  if (latency != GetLatency())
    SetLatency(latency);
}
