// `corvale snapshot`: the picture's size for a scale and a screen factor, the settings it
// shows (options, a state file and the two together), and how it is written.

#include "CliHarness.h"

#include <cairo.h>

#include <cstring>
#include <memory>

using namespace clitest;

namespace {

using Args = std::vector<std::string>;

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

Surface ReadPng(const std::string& path)
{
  return Surface(cairo_image_surface_create_from_png(path.c_str()), &cairo_surface_destroy);
}

bool IsPicture(const Surface& png)
{
  return cairo_surface_status(png.get()) == CAIRO_STATUS_SUCCESS;
}

// Whether two pictures of the same size hold the same pixels inside a rectangle of screen
// pixels.
bool SameIn(const Surface& a, const Surface& b, int left, int top, int right, int bottom)
{
  const int stride = cairo_image_surface_get_stride(a.get());
  if (stride != cairo_image_surface_get_stride(b.get()))
    return false;
  for (int y = top; y < bottom; ++y)
  {
    const size_t at = static_cast<size_t>(y) * stride + 4 * static_cast<size_t>(left);
    if (std::memcmp(cairo_image_surface_get_data(a.get()) + at, cairo_image_surface_get_data(b.get()) + at,
                    4 * static_cast<size_t>(right - left)) != 0)
      return false;
  }
  return true;
}

using CliSnapshot = CliTest;

TEST_F(CliSnapshot, PictureHasTheWindowsSizeInScreenPixels)
{
  const struct
  {
    Args options;
    int width, height;
    const char* line;
  } cases[] = {
    {{}, 575, 333, "wrote shot.png: 575 x 333 pixels, draw scale 1.0, screen factor 1.0\n"},
    {{"--scale", "2"}, 1150, 666, "wrote shot.png: 1150 x 666 pixels, draw scale 2.0, screen factor 1.0\n"},
    {{"--screen-factor", "1.5"}, 862, 499, "wrote shot.png: 862 x 499 pixels, draw scale 1.0, screen factor 1.5\n"},
    // Truncated twice: to the scaled panel, then to the screen.
    {{"--scale", "0.5", "--screen-factor", "2"}, 574, 332,
     "wrote shot.png: 574 x 332 pixels, draw scale 0.5, screen factor 2.0\n"},
    {{"--scale", "1.25", "--screen-factor", "1.25"}, 897, 520,
     "wrote shot.png: 897 x 520 pixels, draw scale 1.25, screen factor 1.25\n"},
  };
  for (const auto& c : cases)
  {
    Args args = {"snapshot", "shot.png"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult run = Corvale(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.line);
    EXPECT_EQ(run.err, "");
    const Surface png = ReadPng(Path("shot.png"));
    ASSERT_TRUE(IsPicture(png)) << c.line;
    EXPECT_EQ(cairo_image_surface_get_width(png.get()), c.width) << c.line;
    EXPECT_EQ(cairo_image_surface_get_height(png.get()), c.height) << c.line;
    EXPECT_EQ(Listing(), Args{"shot.png"}) << "a temporary was left";
  }
}

// The gain knob shows the setting, from an option or a state file, the option winning; the
// rest of the panel is the same picture.
TEST_F(CliSnapshot, PictureShowsTheSettings)
{
  ParamValues loud = kDefaultValues;
  loud[0] = 12; // 40dB
  WriteText(Path("loud.bin"), StateChunk(loud));
  const struct
  {
    const char* file;
    Args options;
  } shots[] = {
    {"low.png", {"--gain", "-20dB"}},
    {"high.png", {"--gain", "40dB"}},
    {"state.png", {"--state", "loud.bin"}},
    {"over.png", {"--state", "loud.bin", "--gain", "-20dB"}},
  };
  for (const auto& shot : shots)
  {
    Args args = {"snapshot", shot.file};
    args.insert(args.end(), shot.options.begin(), shot.options.end());
    const RunResult run = Corvale(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
  }
  const Surface low = ReadPng(Path("low.png")), high = ReadPng(Path("high.png"));
  const Surface state = ReadPng(Path("state.png")), over = ReadPng(Path("over.png"));
  ASSERT_TRUE(IsPicture(low) && IsPicture(high) && IsPicture(state) && IsPicture(over));

  // The gain knob is the rectangle (120, 31) .. (225, 136).
  EXPECT_FALSE(SameIn(low, high, 120, 31, 225, 136));
  EXPECT_TRUE(SameIn(low, high, 0, 0, 120, 333)) << "something left of the gain knob changed";
  EXPECT_TRUE(SameIn(low, high, 225, 0, 575, 333)) << "something right of the gain knob changed";
  EXPECT_TRUE(SameIn(state, high, 0, 0, 575, 333)) << "the state file's gain is not shown";
  EXPECT_TRUE(SameIn(over, low, 0, 0, 575, 333)) << "the option did not win over the state file";
}

TEST_F(CliSnapshot, StateFileGivesTheEditorSizeUnlessAScaleIsGiven)
{
  WriteText(Path("big.bin"), StateChunk(kDefaultValues, 575, 333, 2.0f));
  const struct
  {
    Args options;
    int width;
  } cases[] = {
    {{"--state", "big.bin"}, 1150},
    {{"--state", "big.bin", "--scale", "1"}, 575},
    {{"--state", "big.bin", "--screen-factor", "1.5"}, 1725},
  };
  for (const auto& c : cases)
  {
    Args args = {"snapshot", "shot.png"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult run = Corvale(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const Surface png = ReadPng(Path("shot.png"));
    ASSERT_TRUE(IsPicture(png));
    EXPECT_EQ(cairo_image_surface_get_width(png.get()), c.width) << run.out;
  }
}

// A state whose editor size disagrees with its scale (1150 x 666 at scale 1, a window's size;
// 5000 x 20 at scale 7) opened a window the panel filled only in part, the rest white. The editor
// opens at the panel's size at the stored scale, held within its limits, and its picture is the
// panel drawn whole, as the same scale with a size the panel fills draws it.
TEST_F(CliSnapshot, StateSizeThePanelWouldNotFillOpensAsThePanelsAtItsScale)
{
  const struct
  {
    const char* name;
    std::string chunk;
    const char* sameAs; // a chunk whose size the panel fills, at the scale the editor takes
    int width, height;
  } cases[] = {
    {"window.bin", StateChunk(kDefaultValues, 1150, 666, 1.0f), "one.bin", 575, 333},
    {"wild.bin", StateChunk(kDefaultValues, 5000, 20, 7.0f), "two.bin", 1150, 666},
    {"wide.bin", StateChunk(kDefaultValues, 862, 499, 1.5f), "half.bin", 862, 499},
  };
  WriteText(Path("one.bin"), StateChunk(kDefaultValues, 575, 333, 1.0f));
  WriteText(Path("two.bin"), StateChunk(kDefaultValues, 575, 333, 2.0f));
  WriteText(Path("half.bin"), StateChunk(kDefaultValues, 575, 333, 1.5f));
  for (const auto& c : cases)
  {
    WriteText(Path(c.name), c.chunk);
    ASSERT_EQ(Corvale({"snapshot", "shot.png", "--state", c.name}).status, 0) << c.name;
    ASSERT_EQ(Corvale({"snapshot", "same.png", "--state", c.sameAs}).status, 0) << c.sameAs;
    const Surface shot = ReadPng(Path("shot.png"));
    const Surface same = ReadPng(Path("same.png"));
    ASSERT_TRUE(IsPicture(shot) && IsPicture(same)) << c.name;
    EXPECT_EQ(cairo_image_surface_get_width(shot.get()), c.width) << c.name;
    EXPECT_EQ(cairo_image_surface_get_height(shot.get()), c.height) << c.name;
    EXPECT_EQ(ReadBytes(Path("shot.png")), ReadBytes(Path("same.png"))) << c.name;
  }
}

TEST_F(CliSnapshot, ReplacesAnExistingFileWhole)
{
  WriteText(Path("shot.png"), "an older picture");
  const RunResult run = Corvale({"snapshot", "shot.png", "--scale", "0.5"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Surface png = ReadPng(Path("shot.png"));
  ASSERT_TRUE(IsPicture(png));
  EXPECT_EQ(cairo_image_surface_get_width(png.get()), 287);
  EXPECT_EQ(Listing(), Args{"shot.png"});
}

} // namespace
