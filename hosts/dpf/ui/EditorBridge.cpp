#include "EditorBridge.h"

#include "editor/CorvaleEditor.h"
#include "plugin/Config.h"
#include "plugin/Parameters.h"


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

EditorBridge::EditorBridge(EditorHost& host, EditorSurface& surface, double screenFactor)
  : EditorWindow(surface)
  , mHost(host)
{
  mPlug = std::make_unique<EditorDelegate>(host);
  iplug::igraphics::IGraphics* graphics =
    mPlug->OpenEditor(iplug::EditorHostWindow{96.0 * (screenFactor > 0.0 ? screenFactor : 1.0)});
  mSentSize = EditorSize{graphics->Width(), graphics->Height(), graphics->GetDrawScale()};
  Attach(*mPlug, *graphics);
}

EditorBridge::~EditorBridge()
{
  Detach();
  mPlug->CloseEditor();
}

EditorSize EditorBridge::CurrentSize() const
{
  return EditorSize{Graphics().Width(), Graphics().Height(), Graphics().GetDrawScale()};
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
  // restore rules (a zero leaves the open editor alone) are the delegate's; the host calls on
  // the editor's own thread, so the editor takes the size at once.
  mSentSize = size;
  mPlug->ApplyEditorSize(size);
  mPlug->ApplyRestoredSizeToEditor();
}

// ---- IGraphicsWindow

void EditorBridge::SetWindowSize(int width, int height)
{
  EditorWindow::SetWindowSize(width, height);
  // A restore set mSentSize before resizing, so only the editor's own changes go out.
  const EditorSize size = CurrentSize();
  if (size != mSentSize)
  {
    mSentSize = size;
    mHost.SetState("editor", FormatEditorSize(size));
  }
}

} // namespace corvale
