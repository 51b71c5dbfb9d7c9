// The plug-in's side of its editor: the size and scale the editor is remembered at while it is
// closed, their place at the head of saved state, and the calls that reach an open editor.
#pragma once

#include "IByteChunk.h"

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

  // The editor layer calls these when its window opens and closes. An opening editor takes on
  // the remembered size when width, height and scale are all non-zero; a closing one leaves
  // its size and scale to be remembered.
  void OnEditorOpened(IEditorView& view);
  void OnEditorClosed();
  bool EditorIsOpen() const { return mView != nullptr; }
  IEditorView* GetEditorView() const { return mView; }

  const EditorSize& GetRememberedSize() const { return mRemembered; }
  int GetRememberedWidth() const { return mRemembered.width; }
  int GetRememberedHeight() const { return mRemembered.height; }
  float GetRememberedScale() const { return mRemembered.scale; }

  // The size saved state records: the open editor's, or the remembered one.
  EditorSize GetEditorSizeForState() const;
  // A size from saved state: an open editor takes it when it is complete and otherwise stays as
  // it is; a closed one remembers it as given, zeros included.
  void ApplyEditorSize(const EditorSize& size);

  // The framework's editor-state serialiser: GetEditorSizeForState() as PutEditorSize writes it.
  int SerializeEditorState(IByteChunk& chunk) const;
  // Reads a size with GetEditorSize and applies it; returns GetEditorSize's position.
  int UnserializeEditorState(const IByteChunk& chunk, int startPos);

  // Passes a parameter's normalised value to the open editor's controls, if any.
  void SendParameterValueFromDelegate(int paramIdx, double normalizedValue)
  {
    if (mView)
      mView->SetControlValueFromDelegate(paramIdx, normalizedValue);
  }

private:
  IEditorView* mView = nullptr;
  EditorSize mRemembered;
};

} // namespace iplug
