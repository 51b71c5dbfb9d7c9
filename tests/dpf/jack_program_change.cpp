// Sends one MIDI program change on channel 1 to a JACK client's MIDI input, as a controller's
// program button would, and returns once JACK has delivered it. The program is a factory preset
// named by its name, numbered as the plug-ins number their programs (plugin/Presets.h).
// Usage: corvale_jack_program_change DESTINATION_PORT PRESET_NAME
#include "plugin/Presets.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// A connection made while the server runs takes effect in a later cycle than the one running
// when it returns: the message goes out a cycle after that, and the sender leaves once the
// receiver's cycle that read it has ended.
constexpr int kSendCycle = 2;
constexpr int kDoneCycle = kSendCycle + 2;

struct Sender
{
  jack_port_t* port = nullptr;
  unsigned char program = 0;
  std::atomic<bool> connected{false};
  std::atomic<int> cyclesConnected{0};
};

int Process(jack_nframes_t frames, void* arg)
{
  Sender& sender = *static_cast<Sender*>(arg);
  void* buffer = jack_port_get_buffer(sender.port, frames);
  jack_midi_clear_buffer(buffer);
  if (!sender.connected.load())
    return 0;
  const int cycle = sender.cyclesConnected.fetch_add(1) + 1;
  if (cycle == kSendCycle)
  {
    const unsigned char message[2] = {0xC0, sender.program};
    jack_midi_event_write(buffer, 0, message, sizeof message);
  }
  return 0;
}

int PresetNumber(const char* name)
{
  for (int i = 0; i < corvale::kNumPresets; ++i)
    if (std::strcmp(corvale::kPresets[i].name, name) == 0)
      return i;
  return -1;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 3)
  {
    std::fprintf(stderr, "usage: %s DESTINATION_PORT PRESET_NAME\n", argv[0]);
    return 2;
  }
  Sender sender;
  const int number = PresetNumber(argv[2]);
  if (number < 0)
  {
    std::fprintf(stderr, "no factory preset named \"%s\"\n", argv[2]);
    return 2;
  }
  sender.program = static_cast<unsigned char>(number);

  jack_client_t* client = jack_client_open("corvale-program-change", JackNoStartServer, nullptr);
  if (!client)
  {
    std::fprintf(stderr, "no JACK server\n");
    return 1;
  }
  sender.port = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  jack_set_process_callback(client, Process, &sender);
  if (!sender.port || jack_activate(client) != 0 ||
      jack_connect(client, jack_port_name(sender.port), argv[1]) != 0)
  {
    std::fprintf(stderr, "cannot connect to %s\n", argv[1]);
    jack_client_close(client);
    return 1;
  }
  sender.connected.store(true);
  // No time limit: the caller's test has one.
  while (sender.cyclesConnected.load() < kDoneCycle)
    usleep(1000);
  jack_client_close(client);
  return 0;
}
