// Linked into the real-time stage's build of the JACK program (corvale_rt_jack): the process
// callback the program registers is registered inside a trampoline that runs it in a real-time
// scope, on the thread JACK calls it from. The program is otherwise the JACK program as built
// for users; its jackbridge calls libjack directly here, so the linker can wrap the call
// (--wrap=jack_set_process_callback).

#include "tests/support/RealtimeScope.h"

#include <jack/jack.h>

namespace {

// One client a program.
JackProcessCallback gCallback = nullptr;
void* gArgument = nullptr;

int ProcessInRealtimeScope(jack_nframes_t frames, void*)
{
  const testsupport::RealtimeScope realtime;
  return gCallback(frames, gArgument);
}

} // namespace

extern "C" {

int __real_jack_set_process_callback(jack_client_t* client, JackProcessCallback callback, void* argument);

int __wrap_jack_set_process_callback(jack_client_t* client, JackProcessCallback callback, void* argument)
{
  gCallback = callback;
  gArgument = argument;
  return __real_jack_set_process_callback(client, callback ? ProcessInRealtimeScope : nullptr, nullptr);
}

} // extern "C"
