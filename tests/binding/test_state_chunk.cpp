// The 84-byte state chunk: its bytes, restore of short, long and odd data, and comparison.

#include "TestHost.h"
#include "plugin/Corvale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

const int32_t kChunkID = iplug::FourCharCode("CVL1");

std::vector<unsigned char> Hex(std::initializer_list<int> bytes)
{
  return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

std::vector<unsigned char> SaveChunk(const Corvale& plug)
{
  AAX_CChunkRecord record;
  EXPECT_EQ(plug.GetChunk(kChunkID, record), AAX_SUCCESS);
  return record.DataBytes();
}

AAX_CChunkRecord Record(const std::vector<unsigned char>& data, int32_t id = kChunkID)
{
  AAX_CChunkRecord record(data.size());
  record.SetChunkID(id);
  record.SetSize(static_cast<int32_t>(data.size()));
  std::memcpy(record.Data(), data.data(), data.size());
  return record;
}

// The default chunk with parameter i's value replaced.
std::vector<unsigned char> WithValue(std::vector<unsigned char> data, int paramIdx, double value)
{
  std::memcpy(data.data() + 12 + 8 * paramIdx, &value, sizeof value);
  return data;
}

std::vector<double> Values(const Corvale& plug)
{
  std::vector<double> values;
  for (int i = 0; i < corvale::kNumParams; ++i)
    values.push_back(plug.GetParam(i)->Value());
  return values;
}

struct ChunkFixture : ::testing::Test
{
  ChunkFixture() { plug.EffectInit(); }
  Corvale plug{iplug::InstanceInfo{}};
};

} // namespace

TEST_F(ChunkFixture, DefaultInstanceSavesTheDocumentedBytes)
{
  std::vector<unsigned char> expected(84, 0);
  expected[18] = 0x10, expected[19] = 0x40; // kGain 4.0
  expected[58] = 0xF0, expected[59] = 0x3F; // kPreampBypass 1.0
  uint32_t size = 0;
  ASSERT_EQ(plug.GetChunkSize(kChunkID, &size), AAX_SUCCESS);
  EXPECT_EQ(size, 84u);
  EXPECT_EQ(SaveChunk(plug), expected);
}

TEST_F(ChunkFixture, OpenEditorWritesItsSizeAndScaleAtTheHead)
{
  TestEditorView view(575, 333, 1.0f);
  plug.OnEditorOpened(view);
  const std::vector<unsigned char> data = SaveChunk(plug);
  ASSERT_EQ(data.size(), 84u);
  EXPECT_EQ(std::vector<unsigned char>(data.begin(), data.begin() + 12),
            Hex({0x3F, 0x02, 0x00, 0x00, 0x4D, 0x01, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F}));

  // Closed, the editor's last size and scale are remembered and saved.
  view.width = 700, view.height = 405, view.scale = 1.5f;
  plug.OnEditorClosed();
  const std::vector<unsigned char> closed = SaveChunk(plug);
  int32_t width, height;
  float scale;
  std::memcpy(&width, closed.data(), 4);
  std::memcpy(&height, closed.data() + 4, 4);
  std::memcpy(&scale, closed.data() + 8, 4);
  EXPECT_EQ(width, 700);
  EXPECT_EQ(height, 405);
  EXPECT_EQ(scale, 1.5f);
}

TEST_F(ChunkFixture, SaveRestoreRoundTripIsByteExactAndComparesEqual)
{
  Corvale source{iplug::InstanceInfo{}};
  source.EffectInit();
  const double settings[corvale::kNumParams] = {11, -7.25, 3, 2, 1, 0, 1, 1, 1};
  for (int i = 0; i < corvale::kNumParams; ++i)
    source.UpdateParameterNormalizedValue(source.GetParamHostID(i), source.GetParam(i)->ToNormalized(settings[i]));
  const std::vector<unsigned char> saved = SaveChunk(source);

  ASSERT_EQ(plug.SetChunk(kChunkID, Record(saved)), AAX_SUCCESS);
  EXPECT_EQ(Values(plug), Values(source));
  EXPECT_EQ(SaveChunk(plug), saved);

  bool equal = false;
  ASSERT_EQ(plug.CompareActiveChunk(Record(saved), &equal), AAX_SUCCESS);
  EXPECT_TRUE(equal);
}

TEST_F(ChunkFixture, CompareSeesAStepButNotARoundingDifference)
{
  const std::vector<unsigned char> saved = SaveChunk(plug);
  bool equal = true;

  plug.UpdateParameterNormalizedValue("1", 5.0 / 12.0); // Gain one step up
  plug.CompareActiveChunk(Record(saved), &equal);
  EXPECT_FALSE(equal);
  plug.UpdateParameterNormalizedValue("1", 4.0 / 12.0);
  plug.CompareActiveChunk(Record(saved), &equal);
  EXPECT_TRUE(equal);

  plug.CompareActiveChunk(Record(WithValue(saved, corvale::kOutput, 1e-7)), &equal);
  EXPECT_TRUE(equal) << "1e-7 dB is below what the host's copies can tell apart";
  plug.CompareActiveChunk(Record(WithValue(saved, corvale::kOutput, 1e-3)), &equal);
  EXPECT_FALSE(equal);

  // Data too short to hold all nine values cannot be confirmed equal.
  plug.CompareActiveChunk(Record(std::vector<unsigned char>(saved.begin(), saved.begin() + 80)), &equal);
  EXPECT_FALSE(equal);
  plug.CompareActiveChunk(Record(WithValue(saved, corvale::kOutput, 1e300)), &equal);
  EXPECT_FALSE(equal);
}

TEST_F(ChunkFixture, ForeignIdentifiersAndIndicesAnswerWithTheirErrors)
{
  const int32_t foreign = iplug::FourCharCode("ABCD");
  int32_t count = 0, id = -1;
  EXPECT_EQ(plug.GetNumberOfChunks(&count), AAX_SUCCESS);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(plug.GetChunkIDFromIndex(0, &id), AAX_SUCCESS);
  EXPECT_EQ(id, kChunkID);
  EXPECT_EQ(plug.GetChunkIDFromIndex(1, &id), AAX_ERROR_INVALID_CHUNK_INDEX);
  EXPECT_EQ(id, 0);

  uint32_t size = 99;
  EXPECT_EQ(plug.GetChunkSize(foreign, &size), AAX_ERROR_INVALID_CHUNK_ID);
  EXPECT_EQ(size, 0u);
  AAX_CChunkRecord record;
  EXPECT_EQ(plug.GetChunk(foreign, record), AAX_ERROR_INVALID_CHUNK_ID);

  int32_t changesBefore = 0, changesAfter = 0;
  plug.GetNumberOfChanges(&changesBefore);
  const std::vector<double> before = Values(plug);
  EXPECT_EQ(plug.SetChunk(foreign, Record(WithValue(SaveChunk(plug), corvale::kGain, 12.0))),
            AAX_ERROR_INVALID_CHUNK_ID);
  EXPECT_EQ(Values(plug), before);
  plug.GetNumberOfChanges(&changesAfter);
  EXPECT_EQ(changesAfter, changesBefore);

  bool equal = false;
  EXPECT_EQ(plug.CompareActiveChunk(Record(WithValue(SaveChunk(plug), corvale::kGain, 12.0), foreign), &equal),
            AAX_SUCCESS);
  EXPECT_TRUE(equal) << "a chunk that is not ours says nothing about our state";
}

// Restores of data of every length class. `restored` is how many leading values take effect.
struct LengthCase
{
  size_t bytes;
  int restored;
  bool editorComplete;
};

class RestoreLength : public ChunkFixture, public ::testing::WithParamInterface<LengthCase>
{
};

TEST_P(RestoreLength, RestoresWhatIsCompleteAndKeepsTheRest)
{
  const LengthCase c = GetParam();
  Corvale source{iplug::InstanceInfo{}};
  TestEditorView sourceView(575, 333, 1.25f);
  source.OnEditorOpened(sourceView);
  const double settings[corvale::kNumParams] = {12, 6.5, 4, 3, 1, 0, 1, 1, 1};
  for (int i = 0; i < corvale::kNumParams; ++i)
    source.GetParam(i)->Set(settings[i]);
  std::vector<unsigned char> data = SaveChunk(source);
  data.resize(c.bytes, 0xAB); // longer data carries junk after the nine values

  const std::vector<double> before = Values(plug);
  ASSERT_EQ(plug.SetChunk(kChunkID, Record(data)), AAX_SUCCESS) << "a restore reports success whatever it read";
  for (int i = 0; i < corvale::kNumParams; ++i)
    EXPECT_EQ(plug.GetParam(i)->Value(), i < c.restored ? settings[i] : before[static_cast<size_t>(i)])
      << "parameter " << i;

  // The closed editor remembers the head as read; only a complete one is applied on opening.
  TestEditorView view(575, 333, 1.0f);
  plug.OnEditorOpened(view);
  EXPECT_EQ(view.resizes, c.editorComplete ? 1 : 0);
  if (c.editorComplete)
  {
    EXPECT_EQ(view.width, 575);
    EXPECT_EQ(view.height, 333);
    EXPECT_EQ(view.scale, 1.25f);
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, RestoreLength,
                         ::testing::Values(LengthCase{0, 0, false}, LengthCase{7, 0, false},
                                           LengthCase{11, 0, false}, LengthCase{12, 0, true},
                                           LengthCase{19, 0, true}, LengthCase{20, 1, true},
                                           LengthCase{45, 4, true}, LengthCase{83, 8, true},
                                           LengthCase{84, 9, true}, LengthCase{200, 9, true}));

// A head cut short says nothing about the editor: the size the closed editor remembers stays
// whole, so the next save does not write a half-read size such as (690, 0, 0) into the session.
TEST_F(ChunkFixture, ShortHeadKeepsTheRememberedEditorSize)
{
  TestEditorView editor(690, 400, 1.25f);
  plug.OnEditorOpened(editor);
  plug.OnEditorClosed();
  const std::vector<unsigned char> saved = SaveChunk(plug);
  for (size_t bytes : {size_t{0}, size_t{4}, size_t{7}, size_t{11}})
  {
    SCOPED_TRACE(bytes);
    std::vector<unsigned char> data = saved;
    data.resize(bytes);
    std::fill(data.begin(), data.end(), 0x11);
    plug.SetChunk(kChunkID, Record(data));
    const std::vector<unsigned char> again = SaveChunk(plug);
    EXPECT_TRUE(std::equal(saved.begin(), saved.begin() + 12, again.begin()));
  }
  TestEditorView reopened(575, 333, 1.0f);
  plug.OnEditorOpened(reopened);
  EXPECT_EQ(reopened.width, 690);
  EXPECT_EQ(reopened.scale, 1.25f);
}

// A stored size whose width and height disagree with its scale (1150 x 666 at scale 1, a
// window's size; 5000 x 20 at scale 7, which the editor's limits made 1150 x 166 at 2.0) opened
// a window the panel filled only in part, the rest white. Restored into a closed editor or an
// open one, it is the panel's 575 x 333 at the stored scale, and the next save says so. Sizes
// the panel fills, and incomplete ones (never applied), restore as they did.
TEST_F(ChunkFixture, RestoredEditorSizeIsThePanelsAtTheStoredScale)
{
  const struct
  {
    iplug::EditorSize stored;
    iplug::EditorSize restored;
  } cases[] = {
    {{1150, 666, 1.0f}, {575, 333, 1.0f}}, {{5000, 20, 7.0f}, {575, 333, 7.0f}},
    {{862, 499, 1.5f}, {575, 333, 1.5f}},  {{287, 166, 0.5f}, {575, 333, 0.5f}},
    {{575, 333, 2.0f}, {575, 333, 2.0f}},  {{575, 333, 0.5f}, {575, 333, 0.5f}},
    {{0, 499, 1.25f}, {0, 499, 1.25f}},    {{1150, 666, 0.0f}, {1150, 666, 0.0f}},
    {{0, 0, 0.0f}, {0, 0, 0.0f}},
  };
  const iplug::EditorSize kOpened{575, 333, 1.0f}; // the view as it opens
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.stored.width << " x " << c.stored.height << " at " << c.stored.scale);
    std::vector<unsigned char> data = SaveChunk(plug);
    std::memcpy(data.data(), &c.stored.width, 4);
    std::memcpy(data.data() + 4, &c.stored.height, 4);
    std::memcpy(data.data() + 8, &c.stored.scale, 4);

    Corvale closed{iplug::InstanceInfo{}};
    ASSERT_EQ(closed.SetChunk(kChunkID, Record(data)), AAX_SUCCESS);
    EXPECT_EQ(closed.GetRememberedSize(), c.restored);
    const std::vector<unsigned char> saved = SaveChunk(closed);
    iplug::EditorSize head;
    std::memcpy(&head.width, saved.data(), 4);
    std::memcpy(&head.height, saved.data() + 4, 4);
    std::memcpy(&head.scale, saved.data() + 8, 4);
    EXPECT_EQ(head, c.restored);
    TestEditorView opening(575, 333, 1.0f);
    closed.OnEditorOpened(opening);
    EXPECT_EQ(opening.resizes, c.restored.IsComplete() ? 1 : 0);
    EXPECT_EQ((iplug::EditorSize{opening.width, opening.height, opening.scale}), (c.restored.IsComplete() ? c.restored : kOpened));

    Corvale open{iplug::InstanceInfo{}};
    TestEditorView view(575, 333, 1.0f);
    open.OnEditorOpened(view);
    ASSERT_EQ(open.SetChunk(kChunkID, Record(data)), AAX_SUCCESS);
    open.DrainParamChangesForEditor(); // the open editor takes the size at its tick
    EXPECT_EQ((iplug::EditorSize{view.width, view.height, view.scale}), (c.restored.IsComplete() ? c.restored : kOpened));
  }
}

TEST_F(ChunkFixture, ShortDataStillAnnouncesEveryParameter)
{
  // Values set behind the plug-in's back take effect only through OnParamChange, which a
  // restore calls for all nine even when it could read none.
  plug.GetParam(corvale::kOversampling)->Set(1);
  plug.GetParam(corvale::kFilterBypass)->Set(1);
  plug.GetParam(corvale::kLpf)->Set(2);
  plug.SetChunk(kChunkID, Record(Hex({1, 2, 3})));

  std::vector<double> in(16, 0.0), out(16, 0.0);
  double* ins[2] = {in.data(), in.data()};
  double* outs[2] = {out.data(), out.data()};
  plug.ProcessBlock(ins, outs, 16);
  EXPECT_EQ(plug.GetLatency(), 81);
}

TEST_F(ChunkFixture, OutOfRangeAndBetweenStepValuesAreConstrained)
{
  struct Case
  {
    int paramIdx;
    double stored;
    double restored;
  };
  const Case cases[] = {
    {corvale::kHpf, 2.6, 3},         {corvale::kHpf, 2.5, 3},     {corvale::kOutput, 30.0, 24.0},
    {corvale::kOutput, -1e9, -24.0}, {corvale::kOutput, 0.04, 0.04}, {corvale::kGain, -3, 0},
    {corvale::kPhase, 0.49, 0},      {corvale::kLpf, 1e300, 4},
  };
  const std::vector<unsigned char> base = SaveChunk(plug);
  for (const Case& c : cases)
  {
    plug.SetChunk(kChunkID, Record(WithValue(base, c.paramIdx, c.stored)));
    EXPECT_EQ(plug.GetParam(c.paramIdx)->Value(), c.restored) << "param " << c.paramIdx << " stored " << c.stored;
    // The next save holds the constrained value.
    double saved;
    const std::vector<unsigned char> again = SaveChunk(plug);
    std::memcpy(&saved, again.data() + 12 + 8 * c.paramIdx, 8);
    EXPECT_EQ(saved, c.restored);
  }
}

TEST_F(ChunkFixture, StoredNaNKeepsTheCurrentValue)
{
  plug.UpdateParameterNormalizedValue("2", 0.75); // Output +12 dB
  plug.SetChunk(kChunkID, Record(WithValue(SaveChunk(plug), corvale::kOutput,
                                           std::numeric_limits<double>::quiet_NaN())));
  EXPECT_EQ(plug.GetParam(corvale::kOutput)->Value(), 12.0);
}

TEST_F(ChunkFixture, RestoreUpdatesHostCopiesEditorAndChangeCounter)
{
  TestHost host;
  Corvale hosted{iplug::InstanceInfo{}};
  host.Attach(hosted, false);
  hosted.EffectInit();
  TestEditorView view(575, 333, 1.0f);
  hosted.OnEditorOpened(view);

  int32_t changesBefore = 0, changesAfter = 0;
  hosted.GetNumberOfChanges(&changesBefore);
  std::vector<unsigned char> data = WithValue(SaveChunk(hosted), corvale::kGain, 10.0);
  std::fill(data.begin(), data.begin() + 12, 0); // no editor size recorded
  hosted.SetChunk(kChunkID, Record(data));
  hosted.GetNumberOfChanges(&changesAfter);
  EXPECT_EQ(changesAfter, changesBefore + 1);

  ASSERT_EQ(host.requests.size(), 9u) << "every parameter's value goes back to the host";
  for (int i = 0; i < corvale::kNumParams; ++i)
  {
    EXPECT_EQ(host.requests[static_cast<size_t>(i)].first, hosted.GetParamHostID(i));
    EXPECT_EQ(host.requests[static_cast<size_t>(i)].second, hosted.GetParam(i)->GetNormalized());
  }
  EXPECT_TRUE(view.shown.empty()) << "nothing reaches the editor from the restoring thread";
  hosted.DrainParamChangesForEditor();
  ASSERT_EQ(view.shown.size(), 9u) << "the open editor's controls take the values at its tick";
  EXPECT_EQ(view.shown[0], std::make_pair(0, 10.0 / 12.0));
  EXPECT_EQ(view.resizes, 0) << "the stored head was zeros: the open editor keeps its size";

  // A complete head resizes the open editor at its tick, and is saved from the restore on.
  data = SaveChunk(hosted);
  const int32_t width = 575, height = 333;
  const float scale = 1.5f;
  std::memcpy(data.data(), &width, 4);
  std::memcpy(data.data() + 4, &height, 4);
  std::memcpy(data.data() + 8, &scale, 4);
  hosted.SetChunk(kChunkID, Record(data));
  EXPECT_EQ(view.resizes, 0);
  EXPECT_EQ(SaveChunk(hosted), data);
  hosted.DrainParamChangesForEditor();
  EXPECT_EQ(view.resizes, 1);
  EXPECT_EQ(view.width, 575);
  EXPECT_EQ(view.height, 333);
  EXPECT_EQ(view.scale, 1.5f);
}
