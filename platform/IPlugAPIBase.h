// The parts of a plug-in that talk to a host: the editor's gestures on their way out, and the
// host's changes on their way to the editor.
#pragma once

#include "IPlugQueue.h"
#include "IPluginBase.h"

#include <atomic>
#include <cstring>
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

  // A change from the host side, shown by the editor at its next refresh. Any thread may call
  // it, several at once, also from inside a drain (a host answering the editor's request on
  // the editor's thread). A full queue drops the change and has the next drain show every
  // parameter's current value instead, so the editor never keeps a stale one.
  void EnqueueParamChangeForEditor(int paramIdx, double normalizedValue)
  {
    if (!mParamChangesForEditor.Push({paramIdx, normalizedValue}))
      mEditorMissedChanges.store(true, std::memory_order_release);
  }
  // A host change of `paramIdx` that has just reached the parameter, queued for the editor
  // with the parameter's value. Two threads changing one parameter may queue their values in
  // the other order than they stored them; each looks again after queueing and queues the
  // value it now finds until that is the one it queued, so the last value queued is the
  // parameter's. Another round needs another change to have landed meanwhile.
  void EnqueueCurrentValueForEditor(int paramIdx)
  {
    const IParam* param = GetParam(paramIdx);
    if (!param)
      return;
    double queued = param->GetNormalized();
    for (;;)
    {
      EnqueueParamChangeForEditor(paramIdx, queued);
      const double now = param->GetNormalized();
      if (std::memcmp(&now, &queued, sizeof now) == 0)
        return;
      queued = now;
    }
  }
  // Called by the editor's timer. Takes at most what was queued when it began: what the
  // editor's own calls queue meanwhile waits for the next refresh, so a drain always ends.
  void DrainParamChangesForEditor()
  {
    ParamChange change;
    for (size_t n = mParamChangesForEditor.Pending(); n > 0 && mParamChangesForEditor.Pop(change); --n)
      SendParameterValueFromDelegate(change.paramIdx, change.normalizedValue);
    if (mEditorMissedChanges.exchange(false, std::memory_order_acq_rel))
      for (int i = 0; i < NParams(); ++i)
        SendParameterValueFromDelegate(i, GetParam(i)->GetNormalized());
  }

private:
  struct ParamChange
  {
    int paramIdx;
    double normalizedValue;
  };
  IPlugQueue<ParamChange, 512> mParamChangesForEditor;
  std::atomic<bool> mEditorMissedChanges{false};
};

} // namespace iplug
