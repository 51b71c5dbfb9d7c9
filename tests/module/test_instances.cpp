// Instances made by factory 0 and driven through the host's calls and the native processing
// callback: initialisation for each layout, parameters, automation, bypass, chunks, latency
// and blocks of varying length.
#include "ModuleHost.h"

#include <cmath>

namespace moduletest {
namespace {

class Instances : public ModuleHost
{
};

// A sine with a little noise, different per channel.
std::vector<std::vector<float>> Signal(int channels, int frames)
{
  std::vector<std::vector<float>> signal(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames)));
  uint32_t noise = 12345u;
  for (int c = 0; c < channels; ++c)
    for (int i = 0; i < frames; ++i)
    {
      noise = noise * 1664525u + 1013904223u;
      signal[static_cast<size_t>(c)][static_cast<size_t>(i)] =
        static_cast<float>(0.5 * std::sin(0.013 * (c + 1) * i) + 0.05 * (static_cast<double>(noise) / 4294967296.0 - 0.5));
    }
  return signal;
}

TEST_F(Instances, EachLayoutInitialisesWithTheTenHostParameters)
{
  for (int layout : {0, 1})
  {
    SCOPED_TRACE(layout);
    HostedInstance instance = Instantiate(layout);
    ASSERT_TRUE(instance.effect);
    EXPECT_EQ(instance.channels, layout + 1);

    int32_t count = 0;
    ASSERT_EQ(instance.effect->GetNumberOfParameters(&count), AAX_SUCCESS);
    ASSERT_EQ(count, 10);
    const char* names[] = {"Master Bypass", "Gain",          "Output",        "Highpass Filter", "Lowpass Filter",
                           "Filter Bypass", "Preamp Bypass", "Mic Pre",       "Phase",           "Oversampling"};
    for (int32_t i = 0; i < count; ++i)
    {
      std::string id;
      std::string name;
      ASSERT_EQ(instance.effect->GetParameterIDFromIndex(i, &id), AAX_SUCCESS);
      EXPECT_EQ(id, i == 0 ? std::string() : std::to_string(i));
      ASSERT_EQ(instance.effect->GetParameterName(id, &name), AAX_SUCCESS);
      EXPECT_EQ(name, names[i]);
    }
    std::string bypassID = "x";
    EXPECT_EQ(instance.effect->GetMasterBypassParameter(&bypassID), AAX_SUCCESS);
    EXPECT_EQ(bypassID, "");
    EXPECT_EQ(instance.Text("1"), "4");
    EXPECT_EQ(instance.Text("2"), "0.00dB");
  }
}

TEST_F(Instances, ALayoutNotDescribedIsRefused)
{
  std::unique_ptr<AAX_IEffectParameters> effect(Factory0()());
  InstanceHost host(0x00060006, kRate); // 5.1
  EXPECT_EQ(effect->Initialize(&host, &host), -20009);
  EXPECT_EQ(effect->Initialize(nullptr, nullptr), -20004);
}

TEST_F(Instances, AutomationReachesTheParametersAndCountsChanges)
{
  HostedInstance instance = Instantiate(1);
  struct
  {
    const char* id;
    double normalized;
    AAX_Result result;
    const char* text; // what the host shows afterwards, for a valid identifier
  } cases[] = {
    {"3", 0.6, AAX_SUCCESS, "2"},
    {"3", 0.625, AAX_SUCCESS, "3"},
    {"2", 0.25, AAX_SUCCESS, "-12.00dB"},
    {"1", 1.0, AAX_SUCCESS, "12"},
    {"9", 1.0, AAX_SUCCESS, "1"},
    {"", 1.0, AAX_SUCCESS, "on"},
    {"0", 1.0, -20001, nullptr},
    {"10", 1.0, -20001, nullptr},
  };
  int32_t changes = 0;
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.id);
    int32_t before = 0;
    instance.effect->GetNumberOfChanges(&before);
    EXPECT_EQ(instance.effect->UpdateParameterNormalizedValue(c.id, c.normalized), c.result);
    instance.effect->GetNumberOfChanges(&changes);
    EXPECT_EQ(changes, before + (c.result == AAX_SUCCESS ? 1 : 0));
    if (c.text)
    {
      EXPECT_EQ(instance.Text(c.id), c.text);
    }
  }
  EXPECT_TRUE(instance.host->calls.empty()) << "host changes were sent back to the host";
}

// The latency the host is told after a block, by settings.
struct LatencyCase
{
  const char* name;
  std::vector<std::pair<std::string, double>> updates; // identifier, normalised value
  int32_t latency;
};

class LatencyBySettings : public ModuleHost, public ::testing::WithParamInterface<LatencyCase>
{
};

TEST_P(LatencyBySettings, IsReportedToTheHost)
{
  for (int layout : {0, 1})
  {
    SCOPED_TRACE(layout);
    HostedInstance instance = Instantiate(layout);
    for (const auto& update : GetParam().updates)
      ASSERT_EQ(instance.effect->UpdateParameterNormalizedValue(update.first, update.second), AAX_SUCCESS);
    instance.Render(Signal(instance.channels, 256), {256});
    const int32_t reported = instance.host->latencyReports.empty() ? 0 : instance.host->latencyReports.back();
    EXPECT_EQ(reported, GetParam().latency);
  }
}

INSTANTIATE_TEST_SUITE_P(
  Settings, LatencyBySettings,
  ::testing::Values(LatencyCase{"Defaults", {}, 0},
                    LatencyCase{"LowpassIn", {{"4", 0.25}, {"5", 1.0}}, 17},
                    LatencyCase{"LowpassWithFilterSectionOut", {{"4", 0.25}, {"5", 0.0}}, 0},
                    LatencyCase{"Oversampling", {{"9", 1.0}}, 64},
                    LatencyCase{"OversamplingWithPreampOut", {{"9", 1.0}, {"6", 0.0}}, 0},
                    LatencyCase{"Both", {{"9", 1.0}, {"4", 1.0}, {"5", 1.0}}, 81}),
  [](const auto& info) { return std::string(info.param.name); });

// Hosts deliver changes in processing calls without frames (a flush while the transport
// stands). Such a call is still a block: the latency its changes cause is reported from it, and
// the filter pots take their glide step in it, so an instance given one empty call more sounds
// a step further along its glide than one that was not.
TEST_F(Instances, ACallWithoutFramesReportsTheLatencyAndStepsTheGlides)
{
  HostedInstance flushed = Instantiate(1);
  HostedInstance steady = Instantiate(1);
  for (HostedInstance* instance : {&flushed, &steady})
  {
    ASSERT_EQ(instance->effect->UpdateParameterNormalizedValue("9", 1.0), AAX_SUCCESS); // oversampling: 64
    ASSERT_EQ(instance->effect->UpdateParameterNormalizedValue("5", 1.0), AAX_SUCCESS); // filter section in
    ASSERT_EQ(instance->effect->UpdateParameterNormalizedValue("3", 1.0), AAX_SUCCESS); // the high-pass pot glides
  }
  float nothing[1] = {};
  const float* ins[2] = {nothing, nothing};
  float* outs[2] = {nothing, nothing};
  int32_t changes = 0;
  flushed.effect->GetNumberOfChanges(&changes);
  flushed.context->Render(ins, outs, 0, changes);
  EXPECT_EQ(flushed.host->latencyReports, std::vector<int32_t>{64}) << "the empty call reported the new latency";
  EXPECT_TRUE(steady.host->latencyReports.empty());

  const std::vector<std::vector<float>> signal = Signal(2, 256);
  EXPECT_NE(flushed.Render(signal, {64}), steady.Render(signal, {64})) << "the empty call took no glide step";
  EXPECT_EQ(flushed.host->latencyReports.back(), steady.host->latencyReports.back());
}

TEST_F(Instances, MasterBypassPassesTheInputDelayedByTheLatency)
{
  for (int layout : {0, 1})
  {
    SCOPED_TRACE(layout);
    HostedInstance instance = Instantiate(layout);
    // Oversampling and the low-pass: 81 samples, reported after the first block.
    for (const char* id : {"9", "5"})
      ASSERT_EQ(instance.effect->UpdateParameterNormalizedValue(id, 1.0), AAX_SUCCESS);
    ASSERT_EQ(instance.effect->UpdateParameterNormalizedValue("4", 0.25), AAX_SUCCESS);
    const std::vector<std::vector<float>> input = Signal(instance.channels, 1024);
    instance.Render(input, {512});
    ASSERT_EQ(instance.host->latencyReports.back(), 81);

    ASSERT_EQ(instance.effect->UpdateParameterNormalizedValue("", 1.0), AAX_SUCCESS);
    const std::vector<std::vector<float>> second = Signal(instance.channels, 1024);
    const std::vector<std::vector<float>> output = instance.Render(second, {200, 824});
    for (size_t c = 0; c < output.size(); ++c)
      for (size_t i = 81; i < output[c].size(); ++i)
        ASSERT_EQ(output[c][i], second[c][i - 81]) << "channel " << c << " sample " << i;
    // The first 81 come from the end of the previous input.
    for (size_t c = 0; c < output.size(); ++c)
      EXPECT_EQ(output[c][0], input[c][1024 - 81]);
  }
}

TEST_F(Instances, AChunkSavedFromOneInstanceRestoresAnotherOfEitherLayout)
{
  HostedInstance source = Instantiate(1);
  const std::pair<const char*, double> settings[] = {{"1", 8.0 / 12}, {"2", 0.625}, {"3", 0.5}, {"8", 1.0}, {"9", 1.0}};
  for (const auto& s : settings)
    ASSERT_EQ(source.effect->UpdateParameterNormalizedValue(s.first, s.second), AAX_SUCCESS);
  const std::vector<unsigned char> chunk = source.Chunk();
  ASSERT_EQ(chunk.size(), 84u);

  for (int layout : {0, 1})
  {
    SCOPED_TRACE(layout);
    HostedInstance target = Instantiate(layout);
    AAX_CChunkRecord record(chunk.size());
    int32_t chunkID = 0;
    ASSERT_EQ(target.effect->GetChunkIDFromIndex(0, &chunkID), AAX_SUCCESS);
    EXPECT_EQ(chunkID, 0x43564C31); // CVL1
    record.SetChunkID(chunkID);
    record.SetSize(static_cast<int32_t>(chunk.size()));
    std::copy(chunk.begin(), chunk.end(), record.Data());

    bool equal = true;
    ASSERT_EQ(target.effect->CompareActiveChunk(&record, &equal), AAX_SUCCESS);
    EXPECT_FALSE(equal);
    ASSERT_EQ(target.effect->SetChunk(chunkID, &record), AAX_SUCCESS);
    ASSERT_EQ(target.effect->CompareActiveChunk(&record, &equal), AAX_SUCCESS);
    EXPECT_TRUE(equal);
    EXPECT_EQ(target.Chunk(), chunk);
    for (const auto& s : settings)
      EXPECT_EQ(target.Text(s.first), source.Text(s.first)) << s.first;
    EXPECT_EQ(target.effect->SetChunk(0x12345678, &record), -20007);
  }
}

TEST_F(Instances, BlocksLongerThanTheBuffersSoundAsFixedBlocks)
{
  // With constant settings the processing does not depend on how the host cuts the blocks,
  // even when one is longer than the instance's buffers (1024 frames): it is processed in
  // pieces, with nothing reallocated and no filter reset in the middle of the stream.
  HostedInstance steady = Instantiate(1);
  HostedInstance varying = Instantiate(1);
  for (HostedInstance* instance : {&steady, &varying})
    ASSERT_EQ(instance->effect->UpdateParameterNormalizedValue("9", 1.0), AAX_SUCCESS);
  // Both glide into the new setting over the same first block.
  const std::vector<std::vector<float>> warmup = Signal(2, 512);
  ASSERT_EQ(steady.Render(warmup, {512}), varying.Render(warmup, {512}));

  const std::vector<std::vector<float>> input = Signal(2, 12000);
  const std::vector<std::vector<float>> expected = steady.Render(input, {1000});
  const std::vector<std::vector<float>> output = varying.Render(input, {1000, 17, 983, 2000, 1, 5000, 1000});
  EXPECT_EQ(output, expected);
}

} // namespace
} // namespace moduletest
