// What a host sees of the parameters after initialisation, and the traffic in both directions.

#include "TestHost.h"
#include "plugin/Corvale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

struct ExportFixture : ::testing::Test
{
  ExportFixture()
  {
    // The host is attached before EffectInit because the first test expects initialisation to take
    // the host's 44100 Hz rate and to report the host's name.
    host.Attach(plug);
    plug.EffectInit();
  }
  TestHost host{44100.0f};
  Corvale plug{iplug::InstanceInfo{}};
};

} // namespace

TEST_F(ExportFixture, HostSeesTenParametersInOrder)
{
  struct Row
  {
    const char* id;
    const char* name;
    AAX_EValueType type;
    const char* shownDefault;
    double normalizedDefault;
    int steps;
    AAX_EParameterType kind;
  };
  // Index 0 is the master bypass with an empty identifier, and each plug-in parameter appears at
  // its own index plus one, identified "1" to "9". Gain's default of 4 on a 0 to 12 range gives
  // 4.0 / 12.0. Output's midpoint 0.5 shows as 0.00dB because its range is symmetric (-24 to 24 in
  // the last test).
  const Row rows[] = {
    {"", "Master Bypass", AAX_EValueType::kBool, "bypass", 0.0, 2, AAX_eParameterType_Discrete},
    {"1", "Gain", AAX_EValueType::kInt, "4", 4.0 / 12.0, 128, AAX_eParameterType_Continuous},
    {"2", "Output", AAX_EValueType::kDouble, "0.00dB", 0.5, 128, AAX_eParameterType_Continuous},
    {"3", "Highpass Filter", AAX_EValueType::kInt, "0", 0.0, 128, AAX_eParameterType_Continuous},
    {"4", "Lowpass Filter", AAX_EValueType::kInt, "0", 0.0, 128, AAX_eParameterType_Continuous},
    {"5", "Filter Bypass", AAX_EValueType::kInt, "0", 0.0, 128, AAX_eParameterType_Continuous},
    {"6", "Preamp Bypass", AAX_EValueType::kInt, "1", 1.0, 128, AAX_eParameterType_Continuous},
    {"7", "Mic Pre", AAX_EValueType::kInt, "0", 0.0, 128, AAX_eParameterType_Continuous},
    {"8", "Phase", AAX_EValueType::kInt, "0", 0.0, 128, AAX_eParameterType_Continuous},
    {"9", "Oversampling", AAX_EValueType::kInt, "0", 0.0, 128, AAX_eParameterType_Continuous},
  };
  const AAX_CParameterManager& params = plug.HostParameters();
  // This is an ASSERT so that a wrong count stops the test before the loop indexes past rows or
  // dereferences a missing parameter.
  ASSERT_EQ(params.NumParameters(), 10);
  for (int i = 0; i < 10; ++i)
  {
    const Row& row = rows[i];
    const AAX_IParameter* p = params.GetParameterByIndex(i);
    SCOPED_TRACE(row.name);
    EXPECT_EQ(p->Identifier(), row.id);
    EXPECT_EQ(p->Name(), row.name);
    EXPECT_EQ(p->ValueType(), row.type);
    EXPECT_EQ(p->GetValueString(), row.shownDefault);
    // Exact equality means the host's normalised default must be computed the same way as 4.0 /
    // 12.0 is here, not merely close to it.
    EXPECT_EQ(p->GetNormalizedDefaultValue(), row.normalizedDefault);
    EXPECT_EQ(p->GetNumberOfSteps(), row.steps);
    EXPECT_EQ(p->GetType(), row.kind);
    EXPECT_TRUE(p->Automatable());
  }
  // The string is pre-filled with "x" so the check shows the call wrote the empty identifier
  // rather than leaving the string untouched.
  std::string bypassID = "x";
  plug.GetMasterBypassParameter(&bypassID);
  EXPECT_EQ(bypassID, "");
  EXPECT_EQ(plug.GetHostName(), "ProTools");
  EXPECT_EQ(plug.GetSampleRate(), 44100.0) << "initialisation takes the host's rate";
}

TEST_F(ExportFixture, HostUpdatesSetTheParameterAndItsDisplay)
{
  struct Case
  {
    const char* id;
    double normalized;
    int paramIdx;
    double value;
    const char* hostShows;
  };
  // The Hpf pair straddles the halfway point between steps 2 and 3, so 0.625 rounds up. Output 1.5
  // and Oversampling -3.0 are outside 0 to 1 and land on the range's ends. Phase flips exactly at
  // 0.5.
  const Case cases[] = {
    {"3", 0.6, corvale::kHpf, 2, "2"},          {"3", 0.625, corvale::kHpf, 3, "3"},
    {"2", 0.25, corvale::kOutput, -12.0, "-12.00dB"}, {"2", 1.5, corvale::kOutput, 24.0, "24.00dB"},
    {"1", 1.0, corvale::kGain, 12, "12"},       {"1", 0.5, corvale::kGain, 6, "6"},
    {"8", 0.49, corvale::kPhase, 0, "0"},       {"8", 0.5, corvale::kPhase, 1, "1"},
    {"9", -3.0, corvale::kOversampling, 0, "0"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.normalized));
    int32_t before = 0, after = 0;
    plug.GetNumberOfChanges(&before);
    // Marks are cleared after the counter is read, so IsMarkedChanged reflects only this update,
    // and each accepted update must raise the counter by exactly one.
    plug.HostParameters().ClearChangeMarks();
    ASSERT_EQ(plug.UpdateParameterNormalizedValue(c.id, c.normalized), AAX_SUCCESS);
    EXPECT_EQ(plug.GetParam(c.paramIdx)->Value(), c.value);
    EXPECT_EQ(plug.HostParameters().GetParameter(c.id)->GetValueString(), c.hostShows);
    EXPECT_TRUE(plug.HostParameters().IsMarkedChanged(c.id));
    plug.GetNumberOfChanges(&after);
    EXPECT_EQ(after, before + 1);
  }
}

TEST_F(ExportFixture, UnknownIdentifiersChangeNothing)
{
  std::vector<double> before;
  for (int i = 0; i < corvale::kNumParams; ++i)
    before.push_back(plug.GetParam(i)->Value());
  int32_t changesBefore = 0, changesAfter = 0;
  plug.GetNumberOfChanges(&changesBefore);
  // Each identifier is invalid for its own reason: "0" and "10" lie just outside "1" to "9", "01x"
  // has trailing characters, and the master bypass is "", not a name.
  for (const char* id : {"0", "10", "abc", "01x", "MasterBypassID"})
    EXPECT_EQ(plug.UpdateParameterNormalizedValue(id, 1.0), AAX_ERROR_INVALID_PARAMETER_ID) << id;
  plug.GetNumberOfChanges(&changesAfter);
  EXPECT_EQ(changesAfter, changesBefore);
  for (int i = 0; i < corvale::kNumParams; ++i)
    EXPECT_EQ(plug.GetParam(i)->Value(), before[static_cast<size_t>(i)]);
  // Touch, release and direct sets on the parameter manager reject unknown identifiers in the same
  // way.
  EXPECT_EQ(plug.HostParameters().TouchParameter("10"), AAX_ERROR_INVALID_PARAMETER_ID);
  EXPECT_EQ(plug.HostParameters().ReleaseParameter("0"), AAX_ERROR_INVALID_PARAMETER_ID);
  EXPECT_EQ(plug.HostParameters().SetParameterNormalizedValue("abc", 0.5), AAX_ERROR_INVALID_PARAMETER_ID);
}

TEST_F(ExportFixture, MasterBypassUpdateCountsButTouchesNoPluginParameter)
{
  int32_t before = 0, after = 0;
  plug.GetNumberOfChanges(&before);
  // The master bypass is accepted and counted as a change, and the host shows it "on". Gain
  // staying at its default of 4 shows the bypass maps to no plug-in parameter.
  EXPECT_EQ(plug.UpdateParameterNormalizedValue("", 1.0), AAX_SUCCESS);
  plug.GetNumberOfChanges(&after);
  EXPECT_EQ(after, before + 1);
  EXPECT_EQ(plug.HostParameters().GetParameter("")->GetValueString(), "on");
  EXPECT_EQ(plug.GetParam(corvale::kGain)->Value(), 4.0);
}

TEST_F(ExportFixture, EditorGestureIsTouchValueRelease)
{
  plug.BeginInformHostOfParamChange(corvale::kGain);
  plug.SendParameterValueFromUI(corvale::kGain, 10.0 / 12.0);
  plug.EndInformHostOfParamChange(corvale::kGain);
  // The editor's value goes out as a "set" request between touch and release, and reaches the
  // plug-in only because the test host applies it: 10/12 becomes Gain 10.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"touch 1", "set 1", "release 1"}));
  EXPECT_EQ(plug.GetParam(corvale::kGain)->Value(), 10.0);
  EXPECT_EQ(plug.HostParameters().GetParameter("1")->GetValueString(), "10") << "the host applied the request";
}

TEST_F(ExportFixture, HostChangesReachTheEditorThroughItsQueue)
{
  TestEditorView view(575, 333, 1.0f);
  plug.OnEditorOpened(view);
  plug.UpdateParameterNormalizedValue("4", 0.5);
  plug.UpdateParameterNormalizedValue("2", 0.25);
  // Host updates only queue for the editor; the view changes only when DrainParamChangesForEditor
  // runs, in queue order with normalised values.
  EXPECT_TRUE(view.shown.empty()) << "nothing is drawn from the host's thread";
  plug.DrainParamChangesForEditor();
  EXPECT_EQ(view.shown, (std::vector<std::pair<int, double>>{{corvale::kLpf, 0.5}, {corvale::kOutput, 0.25}}));
  plug.DrainParamChangesForEditor();
  // A second drain with nothing queued adds nothing.
  EXPECT_EQ(view.shown.size(), 2u);
}

// An editor whose controls pass every value they are shown on to the host as a gesture of their
// own, with a host that answers at once: each change drained queues another on the same thread.
class EchoingEditorView : public TestEditorView
{
public:
  explicit EchoingEditorView(iplug::IPlugAPIBase& plug) : TestEditorView(575, 333, 1.0f), mPlug(plug) {}
  // Every value shown is sent back as a UI change. With a host that answers at once, this queues a
  // new editor change while the drain is still running.
  void SetControlValueFromDelegate(int paramIdx, double normalizedValue) override
  {
    TestEditorView::SetControlValueFromDelegate(paramIdx, normalizedValue);
    mPlug.SendParameterValueFromUI(paramIdx, normalizedValue);
  }

private:
  // This is a reference to the plug-in, which must outlive the view.
  iplug::IPlugAPIBase& mPlug;
};

TEST_F(ExportFixture, ADrainEndsWhenWhatItShowsQueuesMore)
{
  EchoingEditorView view(plug);
  plug.OnEditorOpened(view);
  plug.UpdateParameterNormalizedValue("4", 0.5);
  plug.UpdateParameterNormalizedValue("2", 0.25);
  plug.DrainParamChangesForEditor();
  EXPECT_EQ(view.shown, (std::vector<std::pair<int, double>>{{corvale::kLpf, 0.5}, {corvale::kOutput, 0.25}}))
    << "one refresh shows what was queued when it began";
  plug.DrainParamChangesForEditor();
  // If a drain consumed changes queued during itself, the echoes would feed each other without
  // end; instead each refresh takes only what was queued when it began.
  EXPECT_EQ(view.shown.size(), 4u) << "the echoes wait for the next refresh";
  // The editor is closed before the view on the stack is destroyed.
  plug.OnEditorClosed();
}

TEST_F(ExportFixture, AFullEditorQueueHasTheNextRefreshShowEveryValue)
{
  // With the editor's timer stalled, a host floods the queue past its capacity.
  for (int i = 0; i < 600; ++i)
    plug.UpdateParameterNormalizedValue("1", (i % 13) / 12.0);
  plug.UpdateParameterNormalizedValue("9", 1.0);
  TestEditorView view(575, 333, 1.0f);
  plug.OnEditorOpened(view);
  plug.DrainParamChangesForEditor();
  // This guarantees the subtraction on the next line stays inside the vector.
  ASSERT_GE(view.shown.size(), static_cast<size_t>(corvale::kNumParams));
  const std::vector<std::pair<int, double>> last(view.shown.end() - corvale::kNumParams, view.shown.end());
  for (int i = 0; i < corvale::kNumParams; ++i)
    EXPECT_EQ(last[static_cast<size_t>(i)], std::make_pair(i, plug.GetParam(i)->GetNormalized()))
      << "the dropped changes are made good with every current value";
  plug.OnEditorClosed();
}

TEST_F(ExportFixture, LatencyChangesAreReportedToTheHost)
{
  plug.UpdateParameterNormalizedValue("9", 1.0);
  std::vector<float> in(32, 0.0f), out(32, 0.0f);
  const float* ins[2] = {in.data(), in.data()};
  float* outs[2] = {out.data(), out.data()};
  plug.RenderAudio(ins, outs, 32);
  plug.UpdateParameterNormalizedValue("5", 1.0);
  plug.UpdateParameterNormalizedValue("4", 1.0);
  plug.RenderAudio(ins, outs, 32);
  plug.RenderAudio(ins, outs, 32);
  // Oversampling alone reports 64; the two later updates together report 81. The third render adds
  // no entry, so latency is reported only when it changes, and at a render rather than at the
  // update.
  EXPECT_EQ(host.latencyReports, (std::vector<int32_t>{64, 81}));
}

// Hosts deliver parameter changes in calls with no frames too: such a call is still a block to
// the plug-in, so the new latency is reported at once and the pots take their glide steps, as
// a direct ProcessBlock with no frames would.
TEST_F(ExportFixture, ABlockWithNoFramesStillStepsAndReportsLatency)
{
  TestHost directHost{44100.0f};
  // A second instance driven by ProcessBlock directly is the reference that the host's zero-frame
  // call must match.
  Corvale direct{iplug::InstanceInfo{}};
  directHost.Attach(direct);
  direct.EffectInit();

  // A sine input makes any difference in the high-pass glide show up in the samples.
  const std::vector<float> in = [] {
    std::vector<float> v(64);
    for (size_t i = 0; i < v.size(); ++i)
      v[i] = static_cast<float>(0.5 * std::sin(0.3 * static_cast<double>(i)));
    return v;
  }();
  std::vector<float> out(64), directOut(64), scratch(64);
  const float* ins[2] = {in.data(), in.data()};
  // Both right channels write to a shared scratch buffer, so only the left outputs are compared.
  float* outs[2] = {out.data(), scratch.data()};
  float* directOuts[2] = {directOut.data(), scratch.data()};

  for (Corvale* p : {&plug, &direct})
  {
    p->UpdateParameterNormalizedValue("9", 1.0); // oversampling: latency 64
    p->UpdateParameterNormalizedValue("3", 1.0); // high-pass to 360 Hz: the pot glides
  }
  plug.RenderAudio(ins, outs, 0);
  EXPECT_EQ(host.latencyReports, (std::vector<int32_t>{64})) << "the empty call reported the new latency";

  // A one-element buffer gives ProcessBlock valid channel pointers even though no frames are read.
  std::vector<double> none(1);
  double* noneChannels[2] = {none.data(), none.data()};
  direct.ProcessBlock(noneChannels, noneChannels, 0);
  plug.RenderAudio(ins, outs, 64);
  direct.RenderAudio(ins, directOuts, 64);
  // Exact equality shows the empty host call advanced the glide exactly as the direct empty block
  // did.
  EXPECT_EQ(out, directOut) << "the empty call did not take the block's glide steps";
}

// A host that sends a value that is not a number changes nothing anywhere: not the host's copy,
// not the parameter, not the processing, not the saved chunk; infinities land on the range's
// ends as any out-of-range value does.
TEST_F(ExportFixture, NonNumbersFromTheHostChangeNothing)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Non-default values are set so that a NaN falling back to a default or to zero would be
  // visible.
  plug.UpdateParameterNormalizedValue("1", 10.0 / 12.0);
  plug.UpdateParameterNormalizedValue("2", 0.75);
  plug.UpdateParameterNormalizedValue("9", 1.0);

  AAX_CChunkRecord before, after;
  plug.GetChunk(plug.GetUniqueID(), before);
  std::vector<std::string> shownBefore;
  for (int i = 0; i < 10; ++i)
    shownBefore.push_back(plug.HostParameters().GetParameterByIndex(i)->GetValueString());
  const int latency = plug.CurrentLatency();

  // Every update with NaN reports success even though it must change nothing.
  for (int i = 1; i <= corvale::kNumParams; ++i)
    EXPECT_EQ(plug.UpdateParameterNormalizedValue(std::to_string(i), nan), AAX_SUCCESS);

  plug.GetChunk(plug.GetUniqueID(), after);
  EXPECT_EQ(after.DataBytes(), before.DataBytes());
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(plug.HostParameters().GetParameterByIndex(i)->GetValueString(), shownBefore[static_cast<size_t>(i)]);
  // The plug-in's own display strings for Gain and Output still show the values set above.
  EXPECT_EQ(plug.GetParam(corvale::kGain)->GetDisplay(), "30dB");
  EXPECT_EQ(plug.GetParam(corvale::kOutput)->GetDisplay(), "12.0");
  EXPECT_EQ(plug.CurrentLatency(), latency);

  // Infinities are clamped like any other out-of-range value: Output goes to ±24 and Gain to 12.
  plug.UpdateParameterNormalizedValue("2", inf);
  EXPECT_EQ(plug.GetParam(corvale::kOutput)->Value(), 24.0);
  plug.UpdateParameterNormalizedValue("2", -inf);
  EXPECT_EQ(plug.GetParam(corvale::kOutput)->Value(), -24.0);
  plug.UpdateParameterNormalizedValue("1", inf);
  EXPECT_EQ(plug.GetParam(corvale::kGain)->Value(), 12.0);
}
