// The plug-in's side of its editor: the size and scale the editor is remembered at while it is
// closed, their place at the head of saved state, and the calls that reach an open editor.
//
// The editor belongs to its own thread (the host's user-interface thread, which opens, ticks and
// closes it), while hosts save and restore state on threads of their own. Only the editor's
// thread ever touches the open editor: the other threads meet it here, in the size the state
// records and the size a restore leaves for the editor to take at its next tick.
#pragma once

#include "IByteChunk.h"

#include <mutex>
#include <optional>

namespace iplug {

// The editor's size in unscaled pixels and its draw scale, as saved state carries them; all
// zero when none is recorded.
struct EditorSize
{
  int32_t width = 0;
  int32_t height = 0;
  float scale = 0.0f;

  // A size is applied to an editor only when all three are non-zero.
  bool IsComplete() const { return width != 0 && height != 0 && scale != 0.0f; }
  bool operator==(const EditorSize& other) const
  {
    return width == other.width && height == other.height && scale == other.scale;
  }
  bool operator!=(const EditorSize& other) const { return !(*this == other); }
};

// The editor state's bytes: width and height as int32, then scale as float32, 12 in all.
constexpr int kEditorSizeBytes = 2 * sizeof(int32_t) + sizeof(float);
int PutEditorSize(IByteChunk& chunk, const EditorSize& size);
// Reads them at startPos; returns the position after them, or -1 when the data ran out, in
// which case the values that were not there read as 0.
int GetEditorSize(const IByteChunk& chunk, int startPos, EditorSize& size);

// The size an editor is given from saved state. The editor draws one panel, panelWidth x
// panelHeight unscaled pixels, at its draw scale, and its corner resizer changes only that
// scale; its window is width x height times the scale. So the panel fills the window only at
// its own width and height, and every size the editor saves has them. A stored size with
// others (hand-edited, damaged, or holding a window's size: 1150 x 666 at scale 1) would open
// a window with bands the panel leaves empty: it keeps its scale, the one value a user chooses
// and the only one that names a window the panel fills (a width and height can disagree with
// each other, 5000 x 20), and takes the panel's width and height. A size that is not complete
// is never applied and comes back as it is, as does every size while the panel's is unknown
// (zero). The scale's limits are the open editor's to hold.
EditorSize PanelFillingSize(const EditorSize& restored, int panelWidth, int panelHeight);

// What the delegate needs of an open editor.
class IEditorView
{
public:
  virtual ~IEditorView() = default;
  virtual int GetEditorWidth() const = 0;
  virtual int GetEditorHeight() const = 0;
  virtual float GetEditorScale() const = 0;
  virtual void ResizeEditor(int width, int height, float scale) = 0;
  // Shows a parameter's value on every control bound to it.
  virtual void SetControlValueFromDelegate(int paramIdx, double normalizedValue) = 0;
  // The host asks to mark (or unmark) every control of a parameter in one of its colours.
  virtual void SetParameterHighlight(int /*paramIdx*/, bool /*highlighted*/, int /*colour*/) {}
};

class IEditorDelegate
{
public:
  virtual ~IEditorDelegate() = default;

  // ---- The editor's thread
  // The editor layer calls these when its window opens and closes. An opening editor takes on
  // the remembered size when width, height and scale are all non-zero; a closing one leaves
  // its size and scale to be remembered (or the size a restore left for it and it never took).
  void OnEditorOpened(IEditorView& view);
  void OnEditorClosed();
  // The open editor changed its own size (a corner drag, a restored size taken): saved state
  // records it from now on.
  void OnEditorResized(const IEditorView& view);
  // The open editor takes the size a restore left for it, if any; called by its refresh.
  void ApplyRestoredSizeToEditor();
  // The open editor, or null; never to be used from another thread.
  IEditorView* GetEditorView() const { return mView; }
  // Passes a parameter's normalised value to the open editor's controls, if any.
  void SendParameterValueFromDelegate(int paramIdx, double normalizedValue)
  {
    if (mView)
      mView->SetControlValueFromDelegate(paramIdx, normalizedValue);
  }

  // ---- Any thread
  bool EditorIsOpen() const;
  // The size a closed editor opens at (zeros where none is recorded).
  EditorSize GetRememberedSize() const;
  int GetRememberedWidth() const { return GetRememberedSize().width; }
  int GetRememberedHeight() const { return GetRememberedSize().height; }
  float GetRememberedScale() const { return GetRememberedSize().scale; }

  // The size saved state records: the open editor's as it last reported it (never one half
  // written by a drag in progress), or the remembered one.
  EditorSize GetEditorSizeForState() const;
  // A size from saved state, made PanelFillingSize: an open editor takes it at its next tick
  // when it is complete and otherwise stays as it is; a closed one remembers it, zeros included.
  void ApplyEditorSize(const EditorSize& size);
  // The panel's unscaled size, which restored sizes are made to fit; 0 x 0 until it is set.
  void SetEditorPanelSize(int width, int height)
  {
    mPanelWidth = width;
    mPanelHeight = height;
  }

  // The framework's editor-state serialiser: GetEditorSizeForState() as PutEditorSize writes it.
  int SerializeEditorState(IByteChunk& chunk) const;
  // Reads a size with GetEditorSize and applies it; returns GetEditorSize's position.
  int UnserializeEditorState(const IByteChunk& chunk, int startPos);

protected:
  // An editor opening reads every value as it is: what waited for an editor before is dropped.
  virtual void DropUpdatesForEditor() {}

private:
  // Editor thread only.
  IEditorView* mView = nullptr;

  // Set once, before any editor or restore: the panel's unscaled size.
  int mPanelWidth = 0;
  int mPanelHeight = 0;

  // Shared with the threads that save and restore: a few fields copied under the lock, never a
  // call into the editor while it is held.
  mutable std::mutex mSizeMutex;
  bool mOpen = false;
  // The open editor's size as it last reported it, or the closed editor's remembered one.
  EditorSize mSize;
  // A restored size the open editor has not taken yet.
  std::optional<EditorSize> mRestoredSize;
};

} // namespace iplug
