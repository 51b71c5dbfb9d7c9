// A CLAP host with a window, for the editor tests under a real X server: our CLAP host library
// embeds the plug-in's editor in a top-level window of this program and prints, one line each,
// what a host sees of it, so a script can check it:
//   ready W H              the editor is shown, the host window is W x H
//   begin I / value I V / end I   a parameter gesture (index, plain value)
//   resize W H             the editor asked for a new size and the host window took it
//   closed / state HEX     answers to the commands below
// Commands on standard input, one a line: "close", "open", "state", "quit".
//
// Usage: corvale_clap_window_host PLUGIN.clap PLUGIN_ID [SCALE]
#include "ClapPlugin.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <tuple>
#include <string>
#include <vector>

namespace {

using claphost::ClapPlugin;
using claphost::OutputEvent;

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

class WindowHost
{
public:
  WindowHost(const char* path, const char* id, double scale) : mPlugin(path, id), mScale(scale)
  {
    mDisplay = XOpenDisplay(nullptr);
    if (!mDisplay)
      throw std::runtime_error("no X display");
    mWindow = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, 100, 100, 0, 0, 0);
    XStoreName(mDisplay, mWindow, "Corvale CLAP host");
    mPlugin.OnGuiResizeRequest([this](uint32_t width, uint32_t height) {
      XResizeWindow(mDisplay, mWindow, width, height);
      XSync(mDisplay, False);
      Say("resize %u %u", width, height);
      return true;
    });
    // The editor's gestures leave the plug-in as output events of a block, as in any host.
    mPlugin.OnOutputEvent([](const OutputEvent& event) {
      if (event.kind == OutputEvent::kValue)
        Say("value %u %g", event.id, event.value);
      else
        Say("%s %u", event.kind == OutputEvent::kBegin ? "begin" : "end", event.id);
    });
  }

  ~WindowHost()
  {
    if (mOpen)
      mPlugin.GuiDestroy();
    mPlugin.Deactivate();
    XDestroyWindow(mDisplay, mWindow);
    XCloseDisplay(mDisplay);
  }

  int Run()
  {
    // Blocks of silence keep the plug-in's side running between the editor's events.
    constexpr uint32_t kFrames = 64;
    mPlugin.Activate(48000.0, kFrames);
    const claphost::Planar silence(static_cast<size_t>(mPlugin.AudioChannels(true)), std::vector<float>(kFrames));

    if (!Open())
      return 1;
    std::string line;
    for (bool running = true; running;)
    {
      pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {ConnectionNumber(mDisplay), POLLIN, 0}};
      poll(fds, 2, 4);
      while (XPending(mDisplay))
      {
        XEvent event;
        XNextEvent(mDisplay, &event);
      }
      if (fds[0].revents & (POLLIN | POLLHUP))
      {
        char c;
        if (read(STDIN_FILENO, &c, 1) <= 0)
          running = false;
        else if (c != '\n')
          line.push_back(c);
        else
        {
          running = Command(line);
          line.clear();
        }
      }
      mPlugin.RunDueTimers();
      mPlugin.HandleRequests();
      mPlugin.Process(silence);
    }
    return 0;
  }

private:
  bool Open()
  {
    if (!mPlugin.GuiCreate(CLAP_WINDOW_API_X11))
      return false;
    if (mScale > 0.0)
      mPlugin.GuiSetScale(mScale);
    auto [width, height] = mPlugin.GuiSize();
    XResizeWindow(mDisplay, mWindow, width, height);
    XMapWindow(mDisplay, mWindow);
    XSync(mDisplay, False);
    mPlugin.GuiAttach(CLAP_WINDOW_API_X11, mWindow);
    // The editor exists from here on and may have sized itself for the scale and its
    // remembered size: ask again, as a host does when the editor reports new hints.
    std::tie(width, height) = mPlugin.GuiSize();
    XResizeWindow(mDisplay, mWindow, width, height);
    XSync(mDisplay, False);
    Say("ready %u %u", width, height);
    mOpen = true;
    return true;
  }

  // False when the host should stop.
  bool Command(const std::string& line)
  {
    if (line == "quit")
      return false;
    if (line == "close" && mOpen)
    {
      mPlugin.GuiDestroy();
      XUnmapWindow(mDisplay, mWindow);
      XSync(mDisplay, False);
      mOpen = false;
      Say("closed");
    }
    else if (line == "open" && !mOpen)
      Open();
    else if (line == "state")
    {
      std::string hex;
      for (uint8_t byte : mPlugin.SaveState())
      {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
      }
      Say("state %s", hex.c_str());
    }
    return true;
  }

  ClapPlugin mPlugin;
  double mScale;
  Display* mDisplay = nullptr;
  Window mWindow = 0;
  bool mOpen = false;
};

} // namespace

int main(int argc, char** argv)
{
  if (argc < 3)
  {
    std::fprintf(stderr, "usage: %s PLUGIN.clap PLUGIN_ID [SCALE]\n", argv[0]);
    return 2;
  }
  try
  {
    WindowHost host(argv[1], argv[2], argc > 3 ? std::atof(argv[3]) : 0.0);
    return host.Run();
  }
  catch (const std::exception& e)
  {
    std::fprintf(stderr, "corvale_clap_window_host: %s\n", e.what());
    return 1;
  }
}
