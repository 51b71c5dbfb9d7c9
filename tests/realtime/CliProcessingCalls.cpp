// Linked into `corvale` in the real-time build only: the tool's two processing calls, the host
// render call for single-precision outputs and the buffer processing behind --float64, each
// wrapped by the linker (--wrap) in a real-time scope, so the sanitizer reports what the plug-in
// does inside them. The tool's own code is not changed.

#include "tests/support/RealtimeScope.h"

namespace iplug {
class IPlugAAX;
class IPlugProcessor;
} // namespace iplug

// The member functions by their linkage names; a member function takes its object first.
#define CORVALE_RENDER_AUDIO _ZN5iplug8IPlugAAX11RenderAudioEPKPKfPKPfi
#define CORVALE_PROCESS_DOUBLES _ZN5iplug14IPlugProcessor14ProcessBuffersEPKPKfPKPdi

#define CORVALE_JOIN(a, b) a##b
#define CORVALE_REAL(name) CORVALE_JOIN(__real_, name)
#define CORVALE_WRAP(name) CORVALE_JOIN(__wrap_, name)

extern "C" {

void CORVALE_REAL(CORVALE_RENDER_AUDIO)(iplug::IPlugAAX* plug, const float* const* inputs, float* const* outputs,
                                        int frames);
void CORVALE_REAL(CORVALE_PROCESS_DOUBLES)(iplug::IPlugProcessor* plug, const float* const* inputs,
                                           double* const* outputs, int frames);

void CORVALE_WRAP(CORVALE_RENDER_AUDIO)(iplug::IPlugAAX* plug, const float* const* inputs, float* const* outputs,
                                        int frames)
{
  const testsupport::RealtimeScope realtime;
  CORVALE_REAL(CORVALE_RENDER_AUDIO)(plug, inputs, outputs, frames);
}

void CORVALE_WRAP(CORVALE_PROCESS_DOUBLES)(iplug::IPlugProcessor* plug, const float* const* inputs,
                                           double* const* outputs, int frames)
{
  const testsupport::RealtimeScope realtime;
  CORVALE_REAL(CORVALE_PROCESS_DOUBLES)(plug, inputs, outputs, frames);
}

} // extern "C"
