// Chunks saved by earlier builds (tests/fixtures/state) restore to the same settings and editor
// size and save back to the same bytes: sessions saved before any change keep working. The one
// exception is an editor size the panel would not fill, which comes back as the panel's.

#include "TestHost.h"
#include "plugin/Corvale.h"
#include "plugin/StateChunk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes ReadFixture(const std::string& name)
{
  std::ifstream in(std::string(CORVALE_STATE_FIXTURES) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

AAX_CChunkRecord Record(const Bytes& data)
{
  AAX_CChunkRecord record(data.size());
  record.SetChunkID(iplug::FourCharCode("CVL1"));
  record.SetSize(static_cast<int32_t>(data.size()));
  std::memcpy(record.Data(), data.data(), data.size());
  return record;
}

struct SavedState
{
  const char* file;
  const char* savedBack; // the bytes the restored instance saves; the file itself when null
  int width, height;
  float scale;
  double values[corvale::kNumParams];
};

// The values as the build that wrote the fixtures restored them.
const SavedState kSavedStates[] = {
  {"defaults.bin", nullptr, 0, 0, 0.0f, {4, 0, 0, 0, 0, 1, 0, 0, 0}},
  {"warm-vocal.bin", nullptr, 0, 0, 0.0f, {11, -11.7, 3, 2, 1, 1, 1, 0, 1}},
  {"extremes.bin", nullptr, 0, 0, 0.0f, {0, 24, 4, 4, 1, 0, 0, 1, 0}},
  // Stored at 862 x 499, a window's size: at scale 1.5 the editor opened a 1293 x 748 window
  // the panel filled only in part. Restored as the panel's 575 x 333 at that scale (the window
  // the size meant), and saved back so; the values as stored.
  {"editor-enlarged.bin", nullptr, 575, 333, 1.5f, {9, -7.3, 1, 2, 1, 1, 0, 1, 0}},
  {"editor-output-fraction.bin", nullptr, 575, 333, 1.5f, {9, 0.05, 1, 2, 1, 1, 0, 1, 0}},
  // Short data: the complete values, the rest keep the defaults; a head cut short leaves the
  // remembered size as it was (none, in a fresh instance).
  {"damaged-short-8.bin", "damaged-short-8.saved", 0, 0, 0.0f, {4, 0, 0, 0, 0, 1, 0, 0, 0}},
  {"damaged-short-50.bin", "damaged-short-50.saved", 575, 333, 1.5f, {9, -7.3, 1, 2, 0, 1, 0, 0, 0}},
  {"damaged-trailing-90.bin", "damaged-trailing-90.saved", 575, 333, 1.5f, {9, -7.3, 1, 2, 1, 1, 0, 1, 0}},
  // Clamped, rounded (halves away from zero), a NaN kept out, and -0 kept as stored.
  {"damaged-odd-values.bin", "damaged-odd-values.saved", 0, 499, 1.25f, {0, 24, 3, 3, 0, 1, 1, 0, -0.0}},
};

class SavedStates : public ::testing::TestWithParam<SavedState>
{
};

// What the restored instance saves: the expected bytes under the head it remembers.
Bytes SavedBack(const SavedState& c)
{
  Bytes bytes = ReadFixture(c.savedBack ? c.savedBack : c.file);
  if (bytes.size() >= 12)
  {
    std::memcpy(bytes.data(), &c.width, 4);
    std::memcpy(bytes.data() + 4, &c.height, 4);
    std::memcpy(bytes.data() + 8, &c.scale, 4);
  }
  return bytes;
}

TEST_P(SavedStates, RestoreToTheirSettingsAndSaveBackTheSameBytes)
{
  const SavedState& c = GetParam();
  Corvale plug{iplug::InstanceInfo{}};
  // No host that echoes the restored values back: its normalised round trip may move a
  // continuous value by an ulp, which is the host's doing, not the chunk's.
  plug.EffectInit();
  ASSERT_EQ(plug.SetChunk(iplug::FourCharCode("CVL1"), Record(ReadFixture(c.file))), AAX_SUCCESS);

  for (int i = 0; i < corvale::kNumParams; ++i)
  {
    const double value = plug.GetParam(i)->Value();
    EXPECT_EQ(value, c.values[i]) << "parameter " << i;
    EXPECT_EQ(std::signbit(value), std::signbit(c.values[i])) << "parameter " << i;
  }
  EXPECT_EQ(plug.GetRememberedWidth(), c.width);
  EXPECT_EQ(plug.GetRememberedHeight(), c.height);
  EXPECT_EQ(plug.GetRememberedScale(), c.scale);

  AAX_CChunkRecord saved;
  ASSERT_EQ(plug.GetChunk(iplug::FourCharCode("CVL1"), saved), AAX_SUCCESS);
  EXPECT_EQ(saved.DataBytes(), SavedBack(c));

  // A complete remembered size is what the editor opens at.
  TestEditorView view(575, 333, 1.0f);
  plug.OnEditorOpened(view);
  const bool complete = c.width != 0 && c.height != 0 && c.scale != 0.0f;
  EXPECT_EQ(view.resizes, complete ? 1 : 0);
  if (complete)
  {
    EXPECT_EQ(view.width, c.width);
    EXPECT_EQ(view.height, c.height);
    EXPECT_EQ(view.scale, c.scale);
  }
}

// The layout read without an instance (the command line's describer, the Linux editor) agrees
// with what the instance restored.
TEST_P(SavedStates, ReadWithoutAnInstanceGiveTheStoredHeadAndValues)
{
  const SavedState& c = GetParam();
  const Bytes data = ReadFixture(c.file);
  const corvale::StateChunkContents chunk = corvale::ReadStateChunk(data);
  EXPECT_EQ(chunk.bytes, data.size());
  EXPECT_EQ(chunk.editorComplete, data.size() >= 12);
  // The head as far as it goes; what is missing reads as 0.
  unsigned char head[12] = {};
  std::memcpy(head, data.data(), std::min<size_t>(data.size(), 12));
  corvale::EditorSize stored;
  std::memcpy(&stored.width, head, 4);
  std::memcpy(&stored.height, head + 4, 4);
  std::memcpy(&stored.scale, head + 8, 4);
  if (data.size() < 8)
    stored.height = 0;
  if (data.size() < 12)
    stored.scale = 0.0f;
  EXPECT_EQ(chunk.editor, stored);
  const int whole = std::min<int>(corvale::kNumParams, static_cast<int>(data.size() >= 12 ? (data.size() - 12) / 8 : 0));
  ASSERT_EQ(chunk.valuesPresent, whole);
  for (int i = 0; i < whole; ++i)
  {
    double stored;
    std::memcpy(&stored, data.data() + corvale::StateValueOffset(i), sizeof stored);
    EXPECT_EQ(std::memcmp(&chunk.values[i], &stored, sizeof stored), 0) << "parameter " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SavedStates, ::testing::ValuesIn(kSavedStates),
                         [](const ::testing::TestParamInfo<SavedState>& info) {
                           std::string name = info.param.file;
                           name = name.substr(0, name.find('.'));
                           for (char& ch : name)
                             if (ch == '-')
                               ch = '_';
                           return name;
                         });

} // namespace
