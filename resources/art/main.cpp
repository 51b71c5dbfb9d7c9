// corvale_art: draws the editor's eight bitmaps and writes them as palette PNGs.
//
//   corvale_art [--fonts DIR] [--out DIR] [--only NAME] [--rgba] [--preview FILE]
//
// --out defaults to the current folder; --only draws one bitmap (e.g. GAIN.png); --rgba writes
// full-colour PNGs instead, to compare with the quantised ones while working on the look;
// --preview writes only a picture of the whole editor, once at the plug-in's defaults and once
// (FILE with "-on" before the extension) with every switch on and the knobs turned.
#include "Art.h"
#include "PaletteImage.h"
#include "Preview.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Each entry pairs the output file name, which is also what --only is matched against, with a
// callback, so a bitmap is drawn only when the loop reaches it and it is selected.
struct Bitmap
{
  const char* name;
  std::function<art::Surface()> draw;
};

// Wall time in seconds since a steady_clock point, used for the per-bitmap and total timings;
// steady_clock does not move with changes to the system clock.
double Seconds(std::chrono::steady_clock::time_point since)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Writes two previews: first at the defaults of PreviewFrames, then with every switch on (frame 2)
// and the knobs turned. The second name puts "-on" before the last dot, so "shots/editor.png"
// becomes "shots/editor-on.png"; a name with no dot gets "-on" appended. A failed write throws,
// and main reports it.
void WritePreviews(const std::string& path)
{
  art::PreviewFrames on;
  on.gain = 11;
  on.output = 40;
  on.highPass = 3;
  on.lowPass = 5;
  on.filterPower = on.mic = on.phase = on.oversampling = 2;
  const size_t dot = path.rfind('.');
  const std::string onPath = dot == std::string::npos ? path + "-on" : path.substr(0, dot) + "-on" + path.substr(dot);
  for (const auto& [file, frames] : {std::pair{path, art::PreviewFrames{}}, std::pair{onPath, on}})
    if (cairo_surface_write_to_png(art::DrawPreview(frames).get(), file.c_str()) != CAIRO_STATUS_SUCCESS)
      throw std::runtime_error("cannot write " + file);
}

} // namespace

int main(int argc, char** argv)
{
  std::string fonts = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF";
  std::string out = ".";
  std::string only;
  std::string preview;
  bool rgba = false;
  // Arguments are read in order, and a repeated flag overwrites the earlier value. A flag that
  // needs a value but comes last, or any unknown argument, prints the usage line and exits with 2.
  for (int i = 1; i < argc; ++i)
  {
    const std::string a = argv[i];
    if (a == "--fonts" && i + 1 < argc)
      fonts = argv[++i];
    else if (a == "--out" && i + 1 < argc)
      out = argv[++i];
    else if (a == "--only" && i + 1 < argc)
      only = argv[++i];
    else if (a == "--preview" && i + 1 < argc)
      preview = argv[++i];
    else if (a == "--rgba")
      rgba = true;
    else
    {
      std::fprintf(stderr, "usage: %s [--fonts DIR] [--out DIR] [--only NAME] [--rgba] [--preview FILE]\n", argv[0]);
      return 2;
    }
  }

  using namespace art;
  // Eight entries: the panel and seven strips. The grey filter knob strip appears once, under the
  // high-pass control's bitmap name, and the low-pass knob has no entry of its own.
  const std::vector<Bitmap> bitmaps = {
    {corvale::kBackgroundBitmap, [] { return DrawPanel(); }},
    {Control(corvale::kPreampBypass).bitmap, [] { return DrawSwitchStrip(SwitchCaption::Power, kPreampPowerRect); }},
    {Control(corvale::kMicPre).bitmap, [] { return DrawSwitchStrip(SwitchCaption::Mic, kMicRect); }},
    {Control(corvale::kPhase).bitmap, [] { return DrawSwitchStrip(SwitchCaption::Phase, kPhaseRect); }},
    {Control(corvale::kGain).bitmap, [] { return DrawKnobStrip(KnobColour::Red, kGainTravel); }},
    {Control(corvale::kOutput).bitmap, [] { return DrawKnobStrip(KnobColour::Blue, kOutputTravel); }},
    {Control(corvale::kHpf).bitmap, [] { return DrawKnobStrip(KnobColour::Grey, kFilterTravel); }},
    {Control(corvale::kOversampling).bitmap, [] { return DrawWordmarkStrip(); }},
  };

  const auto start = std::chrono::steady_clock::now();
  try
  {
    // Fonts are loaded before anything is drawn, the previews included. A load failure lands in
    // the catch below.
    LoadFonts(fonts);
    // --preview takes precedence: only the two previews are written, and --out, --only and --rgba
    // have no effect.
    if (!preview.empty())
    {
      WritePreviews(preview);
      std::printf("done in %.2f s\n", Seconds(start));
      return 0;
    }
    int drawn = 0;
    for (const Bitmap& b : bitmaps)
    {
      if (!only.empty() && only != b.name)
        continue;
      const auto t0 = std::chrono::steady_clock::now();
      Surface s = b.draw();
      const std::string path = out + "/" + b.name;
      if (rgba)
      {
        if (cairo_surface_write_to_png(s.get(), path.c_str()) != CAIRO_STATUS_SUCCESS)
          throw std::runtime_error("cannot write " + path);
        std::printf("%-9s %5d x %-5d  %.2f s\n", b.name, cairo_image_surface_get_width(s.get()),
                    cairo_image_surface_get_height(s.get()), Seconds(t0));
      }
      else
      {
        const QuantiseStats q = WritePalettePng(s.get(), path);
        std::printf("%-9s %5d x %-5d  %3d colours  error %6.2f  %.2f s\n", b.name,
                    cairo_image_surface_get_width(s.get()), cairo_image_surface_get_height(s.get()), q.colours,
                    q.error, Seconds(t0));
      }
      ++drawn;
    }
    // The list is never empty, so drawing nothing can only mean that --only named no entry.
    if (drawn == 0)
      throw std::runtime_error("no bitmap called " + only);
  }
  catch (const std::exception& e)
  {
    // Any failure exits with 1, including a write error partway through the list; files already
    // written are left in place.
    std::fprintf(stderr, "corvale_art: %s\n", e.what());
    return 1;
  }
  std::printf("done in %.2f s\n", Seconds(start));
  return 0;
}
