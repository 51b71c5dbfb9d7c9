// The editor in a DPF plug-in window, without the window toolkit: the user interface's own
// editor delegate (the nine parameters, no processing), its gestures passed to the host as
// begin, value and end edits, the host's values and restored state shown without echo, and the
// remembered size sent to the processing side. The window's events are EditorWindow's.
#pragma once

#include "EditorHost.h"
#include "EditorWindow.h"
#include "platform/StateHex.h"
#include "plugin/StateChunk.h"

#include "platform/IPlugAPIBase.h"
#include "platform/graphics/IGraphics.h"

#include <cstdint>
#include <memory>
#include <string>

namespace corvale {

// The user interface's side of the plug-in: the parameters the editor's controls show, and
// the editor's gestures on their way to the host with plain values.
class EditorDelegate final : public iplug::IPlugAPIBase
{
public:
  explicit EditorDelegate(EditorHost& host);

  void BeginInformHostOfParamChange(int paramIdx) override;
  void SendParameterValueFromUI(int paramIdx, double normalizedValue) override;
  void EndInformHostOfParamChange(int paramIdx) override;

private:
  EditorHost& mHost;
};

// The plug-in window of a plug-in/user-interface split: the window side of EditorWindow around
// the user interface's own delegate, with the host's values and restored state shown without
// echo and the editor's own size changes sent to the processing side.
class EditorBridge final : public EditorWindow
{
public:
  // Opens the editor on a screen of the given factor (the host's scale, 1 when unknown).
  EditorBridge(EditorHost& host, EditorSurface& surface, double screenFactor);
  ~EditorBridge() override;

  iplug::IPlugAPIBase& Delegate() const { return *mPlug; }

  // ---- From the host
  // A plain value of parameter `paramIdx`; indices past the plug-in's own (the host bypass)
  // are not the editor's.
  void ParameterChanged(int paramIdx, float plainValue);
  // "chunk" (the state chunk in hex) and "editor" ("W H S") resize the editor as a restore
  // does; other keys are not the editor's.
  void StateChanged(const std::string& key, const std::string& value);

  // ---- IGraphicsWindow
  void SetWindowSize(int width, int height) override;

private:
  EditorSize CurrentSize() const;
  // A restored size: applied as a restore applies it, and known to the processing side.
  void ApplySize(const EditorSize& size);

  EditorHost& mHost;
  std::unique_ptr<EditorDelegate> mPlug;
  // What the processing side knows of the editor's size, so that only the editor's own
  // changes are sent, never a restore back to where it came from.
  EditorSize mSentSize;
};

} // namespace corvale
