#include "EditorHarness.h"

#include "platform/graphics/IBitmapControl.h"

namespace editortest {

CorvaleEditor::CorvaleEditor()
{
  host.Attach(plug);
  plug.EffectInit();
  Open();
}

CorvaleEditor::~CorvaleEditor()
{
  Close();
}

void CorvaleEditor::Open(double dotsPerInch)
{
  ui = plug.OpenEditor(iplug::EditorHostWindow{dotsPerInch});
  ASSERT_NE(ui, nullptr) << "no editor: the hooks are missing";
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
  return control ? control->GetFrame() : -1;
}

void CorvaleEditor::HostSets(int paramIdx, double value)
{
  const iplug::IParam& param = *plug.GetParam(paramIdx);
  ASSERT_EQ(plug.UpdateParameterNormalizedValue(plug.ParamID(paramIdx), param.ToNormalized(value)), AAX_SUCCESS);
  ui->Tick();
}

void CorvaleEditor::Click(int idx, const IMouseMod& m)
{
  const IRECT& r = Ctl(idx)->GetRECT();
  Press(r.MW(), r.MH(), m);
  Release(r.MW(), r.MH(), m);
}

void CorvaleEditor::DoubleClick(int idx, const IMouseMod& m)
{
  const IRECT& r = Ctl(idx)->GetRECT();
  Press(r.MW(), r.MH(), m);
  Release(r.MW(), r.MH(), m);
  ui->OnMouseDblClick(Screen(r.MW()), Screen(r.MH()), m);
  Release(r.MW(), r.MH(), m);
}

void CorvaleEditor::DragBy(int idx, float dy, const IMouseMod& m)
{
  const IRECT& r = Ctl(idx)->GetRECT();
  const float x = r.MW();
  float y = r.MH();
  Press(x, y, m);
  for (float left = dy; left != 0.0f;)
  {
    const float step = left > 5.0f ? 5.0f : (left < -5.0f ? -5.0f : left);
    y += step;
    left -= step;
    Move(x, y, step, m);
  }
  Release(x, y, m);
}

void CorvaleEditor::Wheel(int idx, float d)
{
  const IRECT& r = Ctl(idx)->GetRECT();
  ui->OnMouseWheel(Screen(r.MW()), Screen(r.MH()), IMouseMod(), d);
}

} // namespace editortest
