/*
 * Builds the fixture every editor test stands on: the constructor attaches the plug-in to the test
 * host, initialises it, attaches the editor and opens it, and the destructor closes it again. Open
 * needs the editor already attached, since OpenEditor otherwise gives no graphics. Frame reads
 * what a bitmap control shows. HostSets goes the host's way in and then ticks.
 */
#include "EditorHarness.h"

#include "editor/CorvaleEditor.h"
#include "platform/graphics/IBitmapControl.h"

#include <cstring>

namespace editortest {

// A chunk with the given editor part and the plug-in's present values.
AAX_CChunkRecord ChunkWithEditor(const Corvale& plug, int32_t width, int32_t height, float scale)
{
  AAX_CChunkRecord record;
  EXPECT_EQ(plug.GetChunk(plug.GetUniqueID(), record), AAX_SUCCESS);
  record.SetChunkID(plug.GetUniqueID());
  // Overwrites the first 12 bytes of the fetched chunk with width, height and scale, 4 bytes each.
  std::memcpy(record.Data(), &width, 4);
  std::memcpy(record.Data() + 4, &height, 4);
  std::memcpy(record.Data() + 8, &scale, 4);
  return record;
}

CorvaleEditor::CorvaleEditor()
  : MouseDriver(ui)
{
  host.Attach(plug);
  plug.EffectInit();
  corvale::AttachEditor(plug);
  Open();
}

CorvaleEditor::~CorvaleEditor()
{
  Close();
}

void CorvaleEditor::Open(double dotsPerInch)
{
  ui = plug.OpenEditor(iplug::EditorHostWindow{dotsPerInch});
  // A failed assertion returns from Open at once, leaving ui null and no window set.
  ASSERT_NE(ui, nullptr) << "no editor attached";
  ui->SetWindow(&window);
}

void CorvaleEditor::Close()
{
  plug.CloseEditor();
  ui = nullptr;
}

int CorvaleEditor::Frame(int idx) const
{
  const auto* control = dynamic_cast<const IBitmapControl*>(Ctl(idx));
  // Controls that are not bitmap controls, such as one without art, report -1.
  return control ? control->GetFrame() : -1;
}

void CorvaleEditor::HostSets(int paramIdx, double value)
{
  const iplug::IParam& param = *plug.GetParam(paramIdx);
  ASSERT_EQ(plug.UpdateParameterNormalizedValue(plug.GetParamHostID(paramIdx), param.ToNormalized(value)), AAX_SUCCESS);
  // Host changes reach the controls only at a tick, so without it Frame would still show the old
  // value.
  ui->Tick();
}

} // namespace editortest
