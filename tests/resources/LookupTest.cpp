// Finding the editor's bitmaps and font by name: capitals ignored, the scale search order, the
// embedded table before the file system at each scale, and nothing found as an empty answer.
#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using iplug::FindResource;
using iplug::LocateBitmap;
using iplug::LocatedBitmap;
using iplug::LocateFont;

namespace {

std::vector<unsigned char> Bytes(const iplug::EmbeddedResource* r) { return {r->data, r->data + r->size}; }

// Runs each test in a fresh empty folder, so files it writes are found by relative name and
// nothing left in the build folder can answer a lookup.
class InScratchFolder : public testing::Test
{
protected:
  // Each test gets a fresh folder and works inside it.
  void SetUp() override
  {
    previous_ = fs::current_path();
    // The process id and test name keep parallel runs from sharing a folder, e.g.
    // corvale-resources-4242-FontIsFoundAtScaleOneOnly.
    folder_ = fs::temp_directory_path() /
              ("corvale-resources-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left by an earlier run that stopped before its TearDown.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::current_path(folder_);
  }
  void TearDown() override
  {
    // Leaves the folder before deleting it, so the working directory is never a removed path.
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }
  static void Write(const std::string& name, const std::string& text)
  {
    // Binary mode writes the text byte for byte, so AsBytes of the same text matches what a lookup
    // reads back.
    std::ofstream(name, std::ios::binary) << text;
  }
  static std::vector<unsigned char> AsBytes(const std::string& text) { return {text.begin(), text.end()}; }

private:
  fs::path previous_, folder_;
};

} // namespace

TEST(ScaleSearch, OrderForEachTarget)
{
  struct Case
  {
    int target;
    std::vector<int> scales;
  };
  // The target comes first, then the other scales from 3 down to 1; a target of 0 or below
  // searches nothing.
  const Case cases[] = {
    {1, {1, 3, 2}}, {2, {2, 3, 1}}, {3, {3, 2, 1}}, {4, {4, 3, 2, 1}}, {0, {}}, {-1, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(iplug::ScaleSearchOrder(c.target), c.scales) << "target " << c.target;
}

TEST(ScaleSearch, NamesTriedInOrder)
{
  struct Case
  {
    const char* lookup;
    int target;
    std::vector<std::string> names;
  };
  // The suffix goes before the last extension of the final name only: the dot in "dir.d" is not an
  // extension, so "noext" takes the suffix at its end.
  const Case cases[] = {
    {"BG.png", 1, {"BG.png", "BG@3x.png", "BG@2x.png"}},
    {"BG.png", 2, {"BG@2x.png", "BG@3x.png", "BG.png"}},
    {"GAIN.png", 3, {"GAIN@3x.png", "GAIN@2x.png", "GAIN.png"}},
    {"OUT.png", 4, {"OUT@4x.png", "OUT@3x.png", "OUT@2x.png", "OUT.png"}},
    {"art/knob.v2.png", 2, {"art/knob.v2@2x.png", "art/knob.v2@3x.png", "art/knob.v2.png"}},
    {"dir.d/noext", 2, {"dir.d/noext@2x", "dir.d/noext@3x", "dir.d/noext"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(iplug::ScaleSearchNames(c.lookup, c.target), c.names) << c.lookup << " at " << c.target;
}

TEST(FindResource, IgnoresCaseWithinTheType)
{
  const iplug::EmbeddedResource* bg = FindResource("BG@2X.PNG", "PNG");
  ASSERT_NE(bg, nullptr);
  EXPECT_STREQ(bg->name, "BG@2X.PNG");
  EXPECT_EQ(FindResource("bg@2x.png", "PNG"), bg);
  EXPECT_EQ(FindResource("Bg@2x.PnG", "png"), bg);
  EXPECT_EQ(FindResource("BG@2X.PNG", "TTF"), nullptr) << "a name is searched only within its type";
  // Only double-resolution art is embedded.
  EXPECT_EQ(FindResource("BG.PNG", "PNG"), nullptr) << "no art at scale 1";
  EXPECT_EQ(FindResource("BG@2X.PN", "PNG"), nullptr);
  EXPECT_EQ(FindResource("BG@2X.PNGX", "PNG"), nullptr);
  EXPECT_EQ(FindResource("", "PNG"), nullptr);
}

TEST(ResourceType, IsTheExtensionInCapitals)
{
  EXPECT_EQ(iplug::ResourceType("BG.png"), "PNG");
  EXPECT_EQ(iplug::ResourceType("Roboto-Regular.ttf"), "TTF");
  EXPECT_EQ(iplug::ResourceType("noext"), "");
  EXPECT_EQ(iplug::ResourceType("dir.d/noext"), "");
}

TEST_F(InScratchFolder, EveryBitmapIsFoundAtScaleTwoForEveryTarget)
{
  // Since only @2X art is embedded, every target lands on scale 2; for target 1 the search first
  // misses at 1 and 3.
  const char* lookups[] = {"BG.png", "PWR.png", "MIC.png", "PHS.png", "GAIN.png", "OUT.png", "FLT.png", "OVER.png"};
  for (const char* lookup : lookups)
    for (int target : {1, 2, 3, 4})
    {
      const LocatedBitmap b = LocateBitmap(lookup, target);
      ASSERT_TRUE(b.found) << lookup << " at " << target;
      EXPECT_EQ(b.scale, 2) << lookup << " at " << target;
      const iplug::EmbeddedResource* r = FindResource(b.source, "PNG");
      ASSERT_NE(r, nullptr) << b.source;
      EXPECT_EQ(b.source, std::string(lookup).substr(0, std::string(lookup).find('.')) + "@2X.PNG");
      EXPECT_EQ(b.bytes, Bytes(r));
    }
}

TEST_F(InScratchFolder, CapitalisationOfTheLookupNameDoesNotMatter)
{
  const LocatedBitmap upper = LocateBitmap("BG.png", 1);
  for (const char* name : {"bg.png", "Bg.Png", "BG.PNG"})
  {
    const LocatedBitmap b = LocateBitmap(name, 1);
    ASSERT_TRUE(b.found) << name;
    EXPECT_EQ(b.source, upper.source) << name;
    EXPECT_EQ(b.scale, 2) << name;
  }
}

TEST_F(InScratchFolder, NothingFoundIsAnEmptyResult)
{
  for (const auto& [name, target] : {std::pair{"NOPE.png", 1}, std::pair{"BG.jpg", 2}, std::pair{"BG.png", 0}})
  {
    const LocatedBitmap b = LocateBitmap(name, target);
    EXPECT_FALSE(b.found) << name << " at " << target;
    EXPECT_EQ(b.scale, 0);
    EXPECT_TRUE(b.bytes.empty());
    EXPECT_TRUE(b.source.empty());
  }
  EXPECT_TRUE(LocateFont("Missing.ttf").empty());
}

TEST_F(InScratchFolder, FallsBackToAFileRelativeToTheCurrentFolder)
{
  Write("extra.png", "one");
  const LocatedBitmap one = LocateBitmap("extra.png", 1);
  ASSERT_TRUE(one.found);
  EXPECT_EQ(one.scale, 1);
  EXPECT_EQ(one.source, "extra.png");
  EXPECT_EQ(one.bytes, AsBytes("one"));

  // Only a double-resolution file: scales 1 and 3 fail first.
  Write("sharp@2x.png", "two");
  const LocatedBitmap two = LocateBitmap("sharp.png", 1);
  ASSERT_TRUE(two.found);
  EXPECT_EQ(two.scale, 2);
  EXPECT_EQ(two.source, "sharp@2x.png");
  EXPECT_EQ(two.bytes, AsBytes("two"));

  // For a target of 1, scale 3 comes before scale 2.
  Write("sharp@3x.png", "three");
  // For target 1 the order is 1, 3, 2, so the new @3x file is reached before the @2x one.
  const LocatedBitmap three = LocateBitmap("sharp.png", 1);
  EXPECT_EQ(three.source, "sharp@3x.png");
  EXPECT_EQ(three.scale, 3);

  // A folder is not a file.
  fs::create_directory("folder.png");
  // A directory with the matching name is passed over, and no other scale exists, so nothing is
  // found.
  EXPECT_FALSE(LocateBitmap("folder.png", 1).found);
}

TEST_F(InScratchFolder, AResourceWinsOverAFileAtTheSameScale)
{
  Write("BG@2x.png", "not the panel");
  // At scale 2 the embedded entry is tried before the file of the same name.
  const LocatedBitmap b = LocateBitmap("BG.png", 2);
  ASSERT_TRUE(b.found);
  EXPECT_EQ(b.source, "BG@2X.PNG");
  EXPECT_EQ(b.bytes, Bytes(FindResource("BG@2X.PNG", "PNG")));

  // But a file at a scale searched earlier is taken before the resource.
  Write("BG.png", "scale one");
  // Target 1 searches scale 1 first, where only the file exists, so it wins before scale 2 is
  // reached.
  const LocatedBitmap file = LocateBitmap("BG.png", 1);
  EXPECT_EQ(file.scale, 1);
  EXPECT_EQ(file.source, "BG.png");
}

TEST_F(InScratchFolder, FontIsFoundAtScaleOneOnly)
{
  const std::vector<unsigned char> font = Bytes(FindResource("ROBOTO-REGULAR.TTF", "TTF"));
  EXPECT_EQ(LocateFont("Roboto-Regular.ttf"), font);
  EXPECT_EQ(LocateFont("roboto-regular.TTF"), font);
  // The font name is used as given, with no scale suffix stripped, and no such embedded entry
  // exists.
  EXPECT_TRUE(LocateFont("Roboto-Regular@2x.ttf").empty());

  Write("Other.ttf", "outlines");
  EXPECT_EQ(LocateFont("Other.ttf"), AsBytes("outlines"));
  Write("Scaled@2x.ttf", "outlines");
  // Only "Scaled.ttf" itself is tried, so the @2x file is never read.
  EXPECT_TRUE(LocateFont("Scaled.ttf").empty()) << "fonts are not searched at other scales";
}
