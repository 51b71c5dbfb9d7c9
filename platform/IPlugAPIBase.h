// The parts of a plug-in that talk to a host: the editor's gestures on their way out, and the
// host's changes on their way to the editor.
#pragma once

#include "IPlugQueue.h"
#include "IPluginBase.h"

#include <string>

namespace iplug {

class IPlugAPIBase : public IPluginBase
{
public:
  explicit IPlugAPIBase(const Config& config) : IPluginBase(config) {}

  // A gesture on an editor control: begin, any number of value changes, end. Without a host
  // the value is simply set; a host binding also tells the host.
  virtual void BeginInformHostOfParamChange(int /*paramIdx*/) {}
  virtual void SendParameterValueFromUI(int paramIdx, double normalizedValue)
  {
    if (IParam* param = GetParam(paramIdx))
    {
      param->SetNormalized(normalizedValue);
      OnParamChange(paramIdx, kUI);
    }
  }
  virtual void EndInformHostOfParamChange(int /*paramIdx*/) {}

  // The identifier under which the host knows a parameter; empty where no host names them.
  virtual std::string GetParamHostID(int /*paramIdx*/) const { return {}; }

  // A change from the host side, shown by the editor at its next refresh. Safe to call from a
  // host thread while the editor thread drains; a full queue drops the change (the editor
  // reads every value afresh when it opens).
  void EnqueueParamChangeForEditor(int paramIdx, double normalizedValue)
  {
    mParamChangesForEditor.Push({paramIdx, normalizedValue});
  }
  // Called by the editor's timer.
  void DrainParamChangesForEditor()
  {
    ParamChange change;
    while (mParamChangesForEditor.Pop(change))
      SendParameterValueFromDelegate(change.paramIdx, change.normalizedValue);
  }

private:
  struct ParamChange
  {
    int paramIdx;
    double normalizedValue;
  };
  IPlugQueue<ParamChange, 512> mParamChangesForEditor;
};

} // namespace iplug
