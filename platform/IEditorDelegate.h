// The plug-in's side of its editor: the size and scale the editor is remembered at while it is
// closed, their place at the head of saved state, and the calls that reach an open editor.
#pragma once

#include "IByteChunk.h"

namespace iplug {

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

  int GetRememberedWidth() const { return mWidth; }
  int GetRememberedHeight() const { return mHeight; }
  float GetRememberedScale() const { return mScale; }

  // Width, height (int32) and scale (float32) of the open editor, or the remembered ones.
  int SerializeEditorState(IByteChunk& chunk) const;
  // Reads them back from startPos and applies them (see the definition); returns the position
  // after them, or -1 if the data ran out, in which case the missing values read as 0.
  int UnserializeEditorState(const IByteChunk& chunk, int startPos);

  // Passes a parameter's normalised value to the open editor's controls, if any.
  void SendParameterValueFromDelegate(int paramIdx, double normalizedValue)
  {
    if (mView)
      mView->SetControlValueFromDelegate(paramIdx, normalizedValue);
  }

private:
  IEditorView* mView = nullptr;
  int32_t mWidth = 0;
  int32_t mHeight = 0;
  float mScale = 0.0f;
};

} // namespace iplug
