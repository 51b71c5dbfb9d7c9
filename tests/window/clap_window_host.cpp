// A CLAP host with a window, for the editor tests under a real X server: it embeds the
// plug-in's editor in a top-level window of its own and prints, one line each, what a host
// sees of it, so a script can check it:
//   ready W H              the editor is shown, the host window is W x H
//   begin I / value I V / end I   a parameter gesture (index, plain value)
//   resize W H             the editor asked for a new size and the host window took it
//   closed / state HEX     answers to the commands below
// Commands on standard input, one a line: "close", "open", "state", "quit".
//
// Usage: corvale_clap_window_host PLUGIN.clap PLUGIN_ID [SCALE]
#include "clap/entry.h"
#include "clap/ext/audio-ports.h"
#include "clap/ext/gui.h"
#include "clap/ext/latency.h"
#include "clap/ext/params.h"
#include "clap/ext/state.h"
#include "clap/ext/thread-check.h"
#include "clap/ext/timer-support.h"
#include "clap/plugin-factory.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Timer
{
  clap_id id;
  uint32_t periodMs;
  std::chrono::steady_clock::time_point due;
};

struct Host
{
  clap_host_t clap{};
  const clap_plugin_t* plugin = nullptr;
  const clap_plugin_gui_t* gui = nullptr;
  Display* display = nullptr;
  Window window = 0;
  std::vector<Timer> timers;
  clap_id nextTimer = 1;
  bool callbackRequested = false;
};

Host* Of(const clap_host_t* h)
{
  return static_cast<Host*>(h->host_data);
}

void Say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Say(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::putchar('\n');
  std::fflush(stdout);
}

// ---- Host extensions the editor needs
bool OnResizeRequest(const clap_host_t* h, uint32_t width, uint32_t height)
{
  Host* host = Of(h);
  XResizeWindow(host->display, host->window, width, height);
  XSync(host->display, False);
  Say("resize %u %u", width, height);
  return true;
}
void NoHints(const clap_host_t*) {}
bool NoShow(const clap_host_t*) { return false; }
void GuiClosed(const clap_host_t*, bool) {}
const clap_host_gui_t kGui = {NoHints, OnResizeRequest, NoShow, NoShow, GuiClosed};

bool RegisterTimer(const clap_host_t* h, uint32_t periodMs, clap_id* id)
{
  Host* host = Of(h);
  *id = host->nextTimer++;
  host->timers.push_back({*id, periodMs, std::chrono::steady_clock::now()});
  return true;
}
bool UnregisterTimer(const clap_host_t* h, clap_id id)
{
  auto& timers = Of(h)->timers;
  for (auto it = timers.begin(); it != timers.end(); ++it)
    if (it->id == id)
    {
      timers.erase(it);
      return true;
    }
  return false;
}
const clap_host_timer_support_t kTimers = {RegisterTimer, UnregisterTimer};

void LatencyChanged(const clap_host_t*) {}
const clap_host_latency_t kLatency = {LatencyChanged};
void Rescan(const clap_host_t*, clap_param_rescan_flags) {}
void Clear(const clap_host_t*, clap_id, clap_param_clear_flags) {}
void RequestFlush(const clap_host_t*) {}
const clap_host_params_t kParams = {Rescan, Clear, RequestFlush};
void MarkDirty(const clap_host_t*) {}
const clap_host_state_t kState = {MarkDirty};
// One thread does everything here.
bool Yes(const clap_host_t*) { return true; }
const clap_host_thread_check_t kThreads = {Yes, Yes};

const void* Extension(const clap_host_t*, const char* id)
{
  if (!std::strcmp(id, CLAP_EXT_GUI))
    return &kGui;
  if (!std::strcmp(id, CLAP_EXT_TIMER_SUPPORT))
    return &kTimers;
  if (!std::strcmp(id, CLAP_EXT_LATENCY))
    return &kLatency;
  if (!std::strcmp(id, CLAP_EXT_PARAMS))
    return &kParams;
  if (!std::strcmp(id, CLAP_EXT_STATE))
    return &kState;
  if (!std::strcmp(id, CLAP_EXT_THREAD_CHECK))
    return &kThreads;
  return nullptr;
}
void RequestRestart(const clap_host_t*) {}
void RequestProcess(const clap_host_t*) {}
void RequestCallback(const clap_host_t* h) { Of(h)->callbackRequested = true; }

// ---- Events out of a block: the gestures as the host records them
uint32_t NoEvents(const clap_input_events_t*) { return 0; }
const clap_event_header_t* NoEvent(const clap_input_events_t*, uint32_t) { return nullptr; }

bool PrintEvent(const clap_output_events_t*, const clap_event_header_t* e)
{
  if (e->space_id != CLAP_CORE_EVENT_SPACE_ID)
    return true;
  if (e->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || e->type == CLAP_EVENT_PARAM_GESTURE_END)
  {
    const auto* g = reinterpret_cast<const clap_event_param_gesture_t*>(e);
    Say("%s %u", e->type == CLAP_EVENT_PARAM_GESTURE_BEGIN ? "begin" : "end", g->param_id);
  }
  else if (e->type == CLAP_EVENT_PARAM_VALUE)
  {
    const auto* v = reinterpret_cast<const clap_event_param_value_t*>(e);
    Say("value %u %g", v->param_id, v->value);
  }
  return true;
}

int64_t StreamWrite(const clap_ostream_t* stream, const void* data, uint64_t size)
{
  static_cast<std::string*>(stream->ctx)->append(static_cast<const char*>(data), size);
  return static_cast<int64_t>(size);
}

bool OpenEditor(Host& host, double scale)
{
  if (!host.gui->create(host.plugin, CLAP_WINDOW_API_X11, false))
    return false;
  if (scale > 0.0)
    host.gui->set_scale(host.plugin, scale);
  uint32_t w = 0, h = 0;
  host.gui->get_size(host.plugin, &w, &h);
  XResizeWindow(host.display, host.window, w, h);
  XMapWindow(host.display, host.window);
  XSync(host.display, False);
  clap_window_t parent{};
  parent.api = CLAP_WINDOW_API_X11;
  parent.x11 = host.window;
  host.gui->set_parent(host.plugin, &parent);
  host.gui->show(host.plugin);
  // The editor exists from here on and may have sized itself for the scale and its
  // remembered size: ask again, as a host does when the editor reports new hints.
  host.gui->get_size(host.plugin, &w, &h);
  XResizeWindow(host.display, host.window, w, h);
  XSync(host.display, False);
  Say("ready %u %u", w, h);
  return true;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc < 3)
  {
    std::fprintf(stderr, "usage: %s PLUGIN.clap PLUGIN_ID [SCALE]\n", argv[0]);
    return 2;
  }
  const double scale = argc > 3 ? std::atof(argv[3]) : 0.0;

  void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!module)
  {
    std::fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  const auto* entry = static_cast<const clap_plugin_entry_t*>(dlsym(module, "clap_entry"));
  if (!entry || !entry->init(argv[1]))
    return 1;
  const auto* factory = static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));

  Host host;
  host.display = XOpenDisplay(nullptr);
  if (!host.display)
  {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  host.window = XCreateSimpleWindow(host.display, DefaultRootWindow(host.display), 0, 0, 100, 100, 0, 0, 0);
  XStoreName(host.display, host.window, "Corvale CLAP host");

  host.clap.clap_version = CLAP_VERSION;
  host.clap.host_data = &host;
  host.clap.name = "corvale-window-test";
  host.clap.vendor = "";
  host.clap.url = "";
  host.clap.version = "1";
  host.clap.get_extension = Extension;
  host.clap.request_restart = RequestRestart;
  host.clap.request_process = RequestProcess;
  host.clap.request_callback = RequestCallback;

  host.plugin = factory->create_plugin(factory, &host.clap, argv[2]);
  if (!host.plugin || !host.plugin->init(host.plugin))
  {
    std::fprintf(stderr, "cannot create %s\n", argv[2]);
    return 1;
  }
  host.gui = static_cast<const clap_plugin_gui_t*>(host.plugin->get_extension(host.plugin, CLAP_EXT_GUI));
  const auto* timerExt =
    static_cast<const clap_plugin_timer_support_t*>(host.plugin->get_extension(host.plugin, CLAP_EXT_TIMER_SUPPORT));
  const auto* stateExt = static_cast<const clap_plugin_state_t*>(host.plugin->get_extension(host.plugin, CLAP_EXT_STATE));
  if (!host.gui || !timerExt)
    return 1;

  // Blocks of silence keep the plug-in's side running: the editor's gestures leave it as
  // output events of a block, as they do in any host.
  constexpr uint32_t kFrames = 64;
  host.plugin->activate(host.plugin, 48000.0, kFrames, kFrames);
  host.plugin->start_processing(host.plugin);
  std::vector<float> buffers[4];
  for (auto& b : buffers)
    b.assign(kFrames, 0.0f);
  float* ins[2] = {buffers[0].data(), buffers[1].data()};
  float* outs[2] = {buffers[2].data(), buffers[3].data()};
  clap_audio_buffer_t in{}, out{};
  in.data32 = ins;
  in.channel_count = 2;
  out.data32 = outs;
  out.channel_count = 2;
  const clap_input_events_t noEvents = {nullptr, NoEvents, NoEvent};
  const clap_output_events_t printer = {nullptr, PrintEvent};
  clap_process_t process{};
  process.steady_time = -1;
  process.frames_count = kFrames;
  process.audio_inputs = &in;
  process.audio_outputs = &out;
  process.audio_inputs_count = 1;
  process.audio_outputs_count = 1;
  process.in_events = &noEvents;
  process.out_events = &printer;

  if (!OpenEditor(host, scale))
    return 1;
  bool open = true;

  std::string line;
  for (bool running = true; running;)
  {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {ConnectionNumber(host.display), POLLIN, 0}};
    poll(fds, 2, 4);
    while (XPending(host.display))
    {
      XEvent ev;
      XNextEvent(host.display, &ev);
    }
    if (fds[0].revents & (POLLIN | POLLHUP))
    {
      char c;
      const ssize_t n = read(STDIN_FILENO, &c, 1);
      if (n <= 0)
        running = false;
      else if (c != '\n')
        line.push_back(c);
      else
      {
        if (line == "quit")
          running = false;
        else if (line == "close" && open)
        {
          host.gui->destroy(host.plugin);
          XUnmapWindow(host.display, host.window);
          XSync(host.display, False);
          open = false;
          Say("closed");
        }
        else if (line == "open" && !open)
          open = OpenEditor(host, scale);
        else if (line == "state" && stateExt)
        {
          std::string bytes;
          clap_ostream_t stream = {&bytes, StreamWrite};
          stateExt->save(host.plugin, &stream);
          std::string hex;
          for (unsigned char b : bytes)
          {
            char pair[3];
            std::snprintf(pair, sizeof pair, "%02x", b);
            hex += pair;
          }
          Say("state %s", hex.c_str());
        }
        line.clear();
      }
    }

    const auto now = std::chrono::steady_clock::now();
    for (size_t i = 0; i < host.timers.size(); ++i)
      if (now >= host.timers[i].due)
      {
        host.timers[i].due = now + std::chrono::milliseconds(host.timers[i].periodMs);
        timerExt->on_timer(host.plugin, host.timers[i].id);
      }
    if (host.callbackRequested)
    {
      host.callbackRequested = false;
      host.plugin->on_main_thread(host.plugin);
    }
    host.plugin->process(host.plugin, &process);
  }

  if (open)
    host.gui->destroy(host.plugin);
  host.plugin->stop_processing(host.plugin);
  host.plugin->deactivate(host.plugin);
  host.plugin->destroy(host.plugin);
  entry->deinit();
  XDestroyWindow(host.display, host.window);
  XCloseDisplay(host.display);
  return 0;
}
