#include "EditorBridge.h"

#include "editor/CorvaleEditor.h"
#include "platform/graphics/IBKnobControl.h"
#include "plugin/Config.h"
#include "plugin/Parameters.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace corvale {

using namespace iplug::igraphics;

// ---- The delegate

EditorDelegate::EditorDelegate(EditorHost& host)
  : IPlugAPIBase(kConfig)
  , mHost(host)
{
  DeclareParams(*this);
  AttachEditor(*this);
}

void EditorDelegate::BeginInformHostOfParamChange(int paramIdx)
{
  if (GetParam(paramIdx))
    mHost.EditParameter(paramIdx, true);
}

void EditorDelegate::SendParameterValueFromUI(int paramIdx, double normalizedValue)
{
  iplug::IParam* param = GetParam(paramIdx);
  if (!param)
    return;
  param->SetNormalized(normalizedValue);
  // The host answers with the value it took, which comes back as a host change.
  mHost.SetParameterValue(paramIdx, static_cast<float>(param->FromNormalized(normalizedValue)));
}

void EditorDelegate::EndInformHostOfParamChange(int paramIdx)
{
  if (GetParam(paramIdx))
    mHost.EditParameter(paramIdx, false);
}

// ---- The bridge

EditorBridge::EditorBridge(EditorHost& host, double screenFactor) : mHost(host)
{
  mPlug = std::make_unique<EditorDelegate>(host);
  mGraphics = mPlug->OpenEditor(iplug::EditorHostWindow{96.0 * (screenFactor > 0.0 ? screenFactor : 1.0)});
  mSentSize = CurrentSize();
  mGraphics->SetWindow(this);
}

EditorBridge::~EditorBridge()
{
  mPrompt.Cancel();
  mGraphics->SetWindow(nullptr);
  mPlug->CloseEditor();
}

EditorSize EditorBridge::CurrentSize() const
{
  return EditorSize{mGraphics->Width(), mGraphics->Height(), mGraphics->GetDrawScale()};
}

// ---- From the host

void EditorBridge::ParameterChanged(int paramIdx, float plainValue)
{
  if (paramIdx < 0 || paramIdx >= kNumParams)
    return;
  iplug::IParam* param = mPlug->GetParam(paramIdx);
  // A host change: the parameter now, the controls at the next tick, nothing back to the host.
  param->SetNormalized(param->ToNormalized(plainValue));
  mPlug->EnqueueParamChangeForEditor(paramIdx, param->GetNormalized());
}

void EditorBridge::StateChanged(const std::string& key, const std::string& value)
{
  if (key == kChunkStateKey)
  {
    // Only a whole head says anything about the size.
    const StateChunkContents chunk = ReadStateChunk(HexToBytes(value));
    if (chunk.editorComplete)
      ApplySize(chunk.editor);
  }
  else if (key == kEditorStateKey)
  {
    if (const std::optional<EditorSize> size = ParseEditorSize(value))
      ApplySize(*size);
  }
}

void EditorBridge::ApplySize(const EditorSize& size)
{
  // The processing side has this size already: resizing to it sends nothing back. The
  // restore rules (a zero leaves the open editor alone) are the delegate's.
  mSentSize = size;
  mPlug->ApplyEditorSize(size);
}

void EditorBridge::ScreenFactorChanged(double factor)
{
  mGraphics->SetWindowDPI(96.0 * factor);
}

// ---- From the window

void EditorBridge::Idle()
{
  mGraphics->Tick();
}

void EditorBridge::Paint(cairo_t* cr)
{
  cairo_save(cr);
  cairo_set_source_surface(cr, mGraphics->GetDrawTarget(), 0.0, 0.0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_restore(cr);
  mPrompt.Draw(cr);
}

void EditorBridge::RepaintPanelRect(const IRECT& r)
{
  if (r.Empty())
    return;
  const float s = mGraphics->GetTotalScale();
  // One pixel more on every side for the outline's antialiasing.
  const int x0 = static_cast<int>(std::floor(r.L * s)) - 1, y0 = static_cast<int>(std::floor(r.T * s)) - 1;
  const int x1 = static_cast<int>(std::ceil(r.R * s)) + 1, y1 = static_cast<int>(std::ceil(r.B * s)) + 1;
  mHost.Repaint(x0, y0, x1 - x0, y1 - y0);
}

template <typename F>
void EditorBridge::ChangePrompt(F&& change)
{
  const IRECT before = mPrompt.GetBounds();
  const int highlighted = mPrompt.GetHighlighted();
  const std::string text = mPrompt.GetText();
  change();
  const IRECT after = mPrompt.GetBounds();
  if (before != after || highlighted != mPrompt.GetHighlighted() || text != mPrompt.GetText())
  {
    RepaintPanelRect(before);
    RepaintPanelRect(after);
  }
}

static IMouseMod WithButton(IMouseMod mod, int button)
{
  mod.L = button == EditorBridge::kButtonLeft;
  mod.R = button == EditorBridge::kButtonRight;
  return mod;
}

void EditorBridge::MousePress(int button, float x, float y, const IMouseMod& mod, uint32_t timeMs)
{
  if (button != kButtonLeft && button != kButtonRight)
    return;
  ++mButtonsHeld;
  mLastX = x;
  mLastY = y;
  const float s = mGraphics->GetTotalScale();
  if (mPrompt.IsOpen())
  {
    ChangePrompt([&] { mPrompt.OnMouseDown(x / s, y / s); });
    mHaveLastPress = false;
    return;
  }

  const bool doubleClick = mHaveLastPress && button == kButtonLeft && timeMs - mLastPressMs <= kDoubleClickMs &&
                           std::fabs(x - mLastPressX) <= kDoubleClickDistance &&
                           std::fabs(y - mLastPressY) <= kDoubleClickDistance;
  // A third press starts counting again rather than making another double-click.
  mHaveLastPress = !doubleClick && button == kButtonLeft;
  mLastPressMs = timeMs;
  mLastPressX = x;
  mLastPressY = y;

  if (doubleClick)
    mGraphics->OnMouseDblClick(x, y, WithButton(mod, button));
  else
    mGraphics->OnMouseDown(x, y, WithButton(mod, button));
}

void EditorBridge::MouseRelease(int button, float x, float y, const IMouseMod& mod)
{
  if (button != kButtonLeft && button != kButtonRight)
    return;
  if (mButtonsHeld > 0)
    --mButtonsHeld;
  // Always to the context, also after a press the prompt took: a double-click's release
  // ends what its press began there.
  mGraphics->OnMouseUp(x, y, WithButton(mod, button));
}

void EditorBridge::MouseMove(float x, float y, const IMouseMod& mod)
{
  const float dX = x - mLastX, dY = y - mLastY;
  mLastX = x;
  mLastY = y;
  if (mPrompt.IsOpen())
  {
    const float s = mGraphics->GetTotalScale();
    ChangePrompt([&] { mPrompt.OnMouseOver(x / s, y / s); });
    return;
  }
  if (mButtonsHeld > 0)
  {
    // A press that became a drag is no first click: the pointer comes back to where the
    // drag began, and pressing there again at once must start another drag.
    if (std::fabs(x - mLastPressX) > kDoubleClickDistance || std::fabs(y - mLastPressY) > kDoubleClickDistance)
      mHaveLastPress = false;
    mGraphics->OnMouseDrag(x, y, dX, dY, WithButton(mod, kButtonLeft));
  }
  else
    mGraphics->OnMouseOver(x, y, mod);
}

void EditorBridge::MouseLeave()
{
  if (mButtonsHeld == 0)
    mGraphics->OnMouseOut();
}

void EditorBridge::Wheel(float x, float y, float d, const IMouseMod& mod)
{
  if (mPrompt.IsOpen())
    return;
  // A host records automation only inside a gesture, so a notch on a knob (the only
  // control the wheel turns) is one of its own.
  const float s = mGraphics->GetTotalScale();
  const auto* knob = dynamic_cast<const IBKnobControl*>(mGraphics->GetControlAt(x / s, y / s));
  const int paramIdx = knob ? knob->GetParamIdx() : kNoParameter;
  if (paramIdx != kNoParameter)
    mPlug->BeginInformHostOfParamChange(paramIdx);
  mGraphics->OnMouseWheel(x, y, mod, d);
  if (paramIdx != kNoParameter)
    mPlug->EndInformHostOfParamChange(paramIdx);
}

bool EditorBridge::Key(PromptOverlay::EKey key)
{
  if (!mPrompt.IsOpen())
    return false;
  ChangePrompt([&] { mPrompt.OnKey(key); });
  return true;
}

bool EditorBridge::Character(char c)
{
  if (!mPrompt.IsOpen())
    return false;
  ChangePrompt([&] { mPrompt.OnCharacter(c); });
  return true;
}

// ---- IGraphicsWindow

void EditorBridge::SetWindowSize(int width, int height)
{
  mHost.SetWindowSize(width, height);
  // A restore set mSentSize before resizing, so only the editor's own changes go out.
  const EditorSize size = CurrentSize();
  if (size != mSentSize)
  {
    mSentSize = size;
    mHost.SetState("editor", FormatEditorSize(size));
  }
}

void EditorBridge::SetCursor(ECursor cursor)
{
  mHost.SetCursor(cursor);
}

void EditorBridge::SetCursorHidden(bool hidden, float x, float y)
{
  mHost.SetPointerHidden(hidden, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
}

void EditorBridge::OnDrawn(const std::vector<IRECT>& regions)
{
  for (const IRECT& r : regions)
    mHost.Repaint(static_cast<int>(r.L), static_cast<int>(r.T), static_cast<int>(r.W()), static_cast<int>(r.H()));
}

bool EditorBridge::ShowPrompt(const IPromptRequest& request)
{
  ChangePrompt([&] { mPrompt.Open(*mGraphics, request); });
  return true;
}

} // namespace corvale
