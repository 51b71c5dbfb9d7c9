// The parts of a plug-in that talk to a host: the editor's gestures on their way out, and the
// host's changes, restores and highlights on their way to the editor, which takes them on its
// own thread at each tick.
#pragma once

#include "IPlugQueue.h"
#include "IPluginBase.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace iplug {

class IPlugAPIBase : public IPluginBase
{
public:
  explicit IPlugAPIBase(const Config& config)
    : IPluginBase(config)
    , mHighlightsForEditor(std::make_unique<std::atomic<uint64_t>[]>(static_cast<size_t>(NParams())))
  {
  }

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
  // Every parameter's current value queued for the editor, as after a restore: whatever host
  // changes wait in the queue from before are shown first and overwritten by these.
  void EnqueueAllValuesForEditor()
  {
    for (int i = 0; i < NParams(); ++i)
      EnqueueCurrentValueForEditor(i);
  }
  // The host asks to mark (or unmark) every control of a parameter in one of its colours; the
  // editor shows the newest request per parameter at its next refresh.
  void EnqueueHighlightForEditor(int paramIdx, bool highlighted, int colour)
  {
    if (paramIdx < 0 || paramIdx >= NParams())
      return;
    const uint64_t word = kHighlightPending | (highlighted ? kHighlightOn : 0) | static_cast<uint32_t>(colour);
    mHighlightsForEditor[static_cast<size_t>(paramIdx)].store(word, std::memory_order_release);
  }

  // Called by the editor's timer, on the editor's thread: the size a restore left for the
  // editor, then the host's changes and highlights. Takes at most what was queued when it
  // began: what the editor's own calls queue meanwhile waits for the next refresh, so a drain
  // always ends.
  void DrainParamChangesForEditor()
  {
    ApplyRestoredSizeToEditor();
    ParamChange change;
    for (size_t n = mParamChangesForEditor.Pending(); n > 0 && mParamChangesForEditor.Pop(change); --n)
      SendParameterValueFromDelegate(change.paramIdx, change.normalizedValue);
    if (mEditorMissedChanges.exchange(false, std::memory_order_acq_rel))
      for (int i = 0; i < NParams(); ++i)
        SendParameterValueFromDelegate(i, GetParam(i)->GetNormalized());
    ShowHighlightsInEditor();
  }

protected:
  // The controls of an opening editor read the parameters after this, so the values queued
  // before it are no newer than what they show; the host's highlights were for an editor that
  // has gone. A full queue's "show every value" stays: it costs one refresh.
  void DropUpdatesForEditor() override
  {
    ParamChange change;
    for (size_t n = mParamChangesForEditor.Pending(); n > 0 && mParamChangesForEditor.Pop(change); --n)
    {
    }
    for (int i = 0; i < NParams(); ++i)
      mHighlightsForEditor[static_cast<size_t>(i)].store(0, std::memory_order_relaxed);
  }

private:
  // A highlight request per parameter in one word: waiting, on or off, and the colour.
  static constexpr uint64_t kHighlightPending = uint64_t{1} << 63;
  static constexpr uint64_t kHighlightOn = uint64_t{1} << 32;

  // The waiting highlight requests, each taken once, shown by the open editor.
  void ShowHighlightsInEditor()
  {
    IEditorView* view = GetEditorView();
    if (!view)
      return;
    for (int i = 0; i < NParams(); ++i)
    {
      std::atomic<uint64_t>& slot = mHighlightsForEditor[static_cast<size_t>(i)];
      uint64_t word = slot.load(std::memory_order_acquire);
      while ((word & kHighlightPending) && !slot.compare_exchange_weak(word, word & ~kHighlightPending))
      {
      }
      if (word & kHighlightPending)
        view->SetParameterHighlight(i, (word & kHighlightOn) != 0, static_cast<int>(static_cast<uint32_t>(word)));
    }
  }

  struct ParamChange
  {
    int paramIdx;
    double normalizedValue;
  };
  IPlugQueue<ParamChange, 512> mParamChangesForEditor;
  std::atomic<bool> mEditorMissedChanges{false};
  std::unique_ptr<std::atomic<uint64_t>[]> mHighlightsForEditor;
};

} // namespace iplug
