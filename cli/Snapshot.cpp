#include "Snapshot.h"

#include "CliError.h"
#include "FilePaths.h"
#include "StagedFile.h"
#include "editor/CorvaleEditor.h"
#include "plugin/Config.h"
#include "plugin/Corvale.h"
#include "platform/graphics/IGraphics.h"
#include "platform/graphics/Snapshot.h"

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace cli {

namespace {

// "1.0", "1.5", "1.25": at least one decimal, no trailing zeros beyond it.
std::string Number(double value)
{
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", value);
  std::string s = text;
  while (s.size() > 1 && s.back() == '0' && s[s.size() - 2] != '.')
    s.pop_back();
  return s;
}

// A value as the user would have typed it, for messages.
std::string Typed(double value)
{
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

struct PngSink
{
  int fd;
  int error = 0;
};

cairo_status_t WriteToFd(void* closure, const unsigned char* data, unsigned int length)
{
  PngSink& sink = *static_cast<PngSink*>(closure);
  while (length > 0)
  {
    const ssize_t n = ::write(sink.fd, data, length);
    if (n < 0)
    {
      if (errno == EINTR)
        continue;
      sink.error = errno;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    data += n;
    length -= static_cast<unsigned int>(n);
  }
  return CAIRO_STATUS_SUCCESS;
}

// Closes the editor before the instance goes, whichever way the snapshot ends.
struct EditorSession
{
  EditorSession(Corvale& plug, double screenFactor) : plug(plug)
  {
    corvale::AttachEditor(plug);
    // The window opens at the whole part of the factor; the first tick adopts it exactly, as
    // on a real screen.
    ui = plug.OpenEditor(iplug::EditorHostWindow{96.0 * screenFactor});
    if (!ui)
      throw std::logic_error("the editor could not be made");
    ui->Tick();
  }
  ~EditorSession() { plug.CloseEditor(); }
  EditorSession(const EditorSession&) = delete;
  EditorSession& operator=(const EditorSession&) = delete;

  Corvale& plug;
  iplug::igraphics::IGraphics* ui = nullptr;
};

} // namespace

SnapshotResult WriteSnapshot(const SnapshotRequest& request, const RenderSettings& settings,
                             const std::string& statePath)
{
  const double factor = request.screenFactor;
  if (!(factor >= kSmallestScreenFactor && factor <= kLargestScreenFactor))
    throw UsageError("--screen-factor " + Typed(factor) + ": a screen factor goes from " +
                     Number(kSmallestScreenFactor) + " to " + Number(kLargestScreenFactor) +
                     " (48 to 384 dots per inch)");
  if (!statePath.empty() && IsSameFile(statePath, request.output))
    throw CliError(request.output + ": is the state file read (--state); inputs are never overwritten");
  // The picture is a PNG whatever the name says; a name promising another format would mislead
  // whatever opens it.
  std::string extension = std::filesystem::path(request.output).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (!extension.empty() && extension != ".png")
    throw UsageError(request.output + ": snapshot writes a PNG; give the file a .png name");

  std::unique_ptr<Corvale> plug = PreparedInstance(settings);
  EditorSession editor(*plug, factor);
  iplug::igraphics::IGraphics& ui = *editor.ui;

  if (request.scale)
  {
    // The editor's own limits, those of its corner handle, rather than a copy of them.
    const double scale = *request.scale;
    if (!(scale >= ui.GetMinScale() && scale <= ui.GetMaxScale()))
      throw UsageError("--scale " + Typed(scale) + ": the editor's draw scale goes from " +
                       Number(ui.GetMinScale()) + " to " + Number(ui.GetMaxScale()));
    ui.Resize(corvale::kEditorWidth, corvale::kEditorHeight, static_cast<float>(scale));
  }
  ui.Tick();

  StagedFile staged(request.output);
  cairo_surface_t* panel = iplug::igraphics::RenderPanel(ui);
  PngSink sink{staged.Fd()};
  const cairo_status_t status = cairo_surface_write_to_png_stream(panel, WriteToFd, &sink);
  SnapshotResult result{cairo_image_surface_get_width(panel), cairo_image_surface_get_height(panel),
                        ui.GetDrawScale(), ui.GetScreenScale()};
  cairo_surface_destroy(panel);
  if (status != CAIRO_STATUS_SUCCESS)
    throw CliError(sink.error != 0 ? SystemMessage(request.output + ": cannot write", sink.error)
                                   : request.output + ": cannot write the picture: " +
                                       cairo_status_to_string(status));
  staged.Commit();
  return result;
}

std::string DescribeSnapshot(const SnapshotRequest& request, const SnapshotResult& result)
{
  return "wrote " + request.output + ": " + std::to_string(result.width) + " x " + std::to_string(result.height) +
         " pixels, draw scale " + Number(result.scale) + ", screen factor " + Number(result.screenFactor);
}

} // namespace cli
