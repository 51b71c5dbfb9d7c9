#include "CorvaleEditor.h"

#include "EditorLayout.h"
#include "plugin/Config.h"
#include "platform/IPlugAPIBase.h"
#include "platform/graphics/IBKnobControl.h"
#include "platform/graphics/IBSwitchControl.h"
#include "platform/graphics/IGraphics.h"

#include <string>

namespace corvale {

using namespace iplug::igraphics;

namespace {

// The action of the knobs and the oversampling switch: the parameter's text (and its unit,
// if it has one) in the value bubble, above the middle of the control's top edge.
void ShowValueBubble(IControl* control)
{
  const iplug::IParam* param = control->GetParam();
  if (!param)
    return;
  std::string text = param->GetDisplay(true);
  const std::string label = param->GetDisplayLabel();
  if (!label.empty())
    text += " " + label;
  const IRECT& r = control->GetRECT();
  control->GetUI()->ShowBubbleControl(control, (r.L + r.R) / 2.0f, r.T, text, EDirection::Vertical, IRECT());
}

void LayoutEditor(IGraphics* g)
{
  // Dragging the corner scales the whole panel; the layout never changes.
  g->AttachCornerResizer(EUIResizerMode::Scale, false, IColor(10, 0, 0, 0), IColor(255, 0, 0, 0),
                         IColor(255, 0, 0, 0), kCornerResizerSize);
  g->AttachBackground(kBackgroundBitmap);
  g->EnableMouseOver(true);
  g->EnableMultiTouch(true);
  g->AttachBubbleControl(IText());
  g->LoadFont(kFontID, kFontFile);

  for (const EditorControlRow& row : kEditorControls)
  {
    const IBitmap bitmap = g->LoadBitmap(row.bitmap, row.frames);
    // A strip that cannot be found has no frames to size a control from.
    if (bitmap.N() < 1)
      continue;
    IControl* control = nullptr;
    if (row.kind == EditorControlKind::Knob)
      control = new IBKnobControl(row.left, row.top, bitmap, row.param, EDirection::Vertical, kKnobGearing);
    else
      control = new IBSwitchControl(row.left, row.top, bitmap, row.param);
    g->AttachControl(control, kNoTag, "");
    if (row.showsValueBubble)
      control->SetActionFunction(ShowValueBubble);
  }
}

} // namespace

void AttachEditor(iplug::IPlugAPIBase& plug)
{
  plug.mMakeGraphicsFunc = [&plug]() { return MakeGraphics(plug, kEditorWidth, kEditorHeight, kEditorFPS, 1.0f); };
  plug.mLayoutFunc = LayoutEditor;
}

} // namespace corvale
