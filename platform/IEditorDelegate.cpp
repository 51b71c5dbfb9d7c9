#include "IEditorDelegate.h"

namespace iplug {

int PutEditorSize(IByteChunk& chunk, const EditorSize& size)
{
  chunk.Put(&size.width);
  chunk.Put(&size.height);
  return chunk.Put(&size.scale);
}

int GetEditorSize(const IByteChunk& chunk, int startPos, EditorSize& size)
{
  // A failed read leaves its value alone and makes every later one fail: what is missing
  // stays 0.
  size = EditorSize{};
  int pos = chunk.Get(&size.width, startPos);
  pos = chunk.Get(&size.height, pos);
  return chunk.Get(&size.scale, pos);
}

EditorSize PanelFillingSize(const EditorSize& restored, int panelWidth, int panelHeight)
{
  if (!restored.IsComplete() || panelWidth <= 0 || panelHeight <= 0)
    return restored;
  return EditorSize{panelWidth, panelHeight, restored.scale};
}

void IEditorDelegate::OnEditorOpened(IEditorView& view)
{
  mView = &view;
  if (mRemembered.IsComplete())
    view.ResizeEditor(mRemembered.width, mRemembered.height, mRemembered.scale);
}

void IEditorDelegate::OnEditorClosed()
{
  if (!mView)
    return;
  mRemembered = GetEditorSizeForState();
  mView = nullptr;
}

EditorSize IEditorDelegate::GetEditorSizeForState() const
{
  if (mView)
    return EditorSize{mView->GetEditorWidth(), mView->GetEditorHeight(), mView->GetEditorScale()};
  return mRemembered;
}

void IEditorDelegate::ApplyEditorSize(const EditorSize& restored)
{
  const EditorSize size = PanelFillingSize(restored, mPanelWidth, mPanelHeight);
  if (mView)
  {
    // A partial or zero size leaves an open editor as it is.
    if (size.IsComplete())
      mView->ResizeEditor(size.width, size.height, size.scale);
  }
  else
    mRemembered = size; // the next opening applies it only if complete
}

int IEditorDelegate::SerializeEditorState(IByteChunk& chunk) const
{
  return PutEditorSize(chunk, GetEditorSizeForState());
}

int IEditorDelegate::UnserializeEditorState(const IByteChunk& chunk, int startPos)
{
  EditorSize size;
  const int pos = GetEditorSize(chunk, startPos, size);
  // A head cut short is not remembered by a closed editor: the next save would otherwise write
  // a size like (width, 0, 0) back into the session in place of the one it had. An open editor
  // ignores it anyway, as it ignores any size that is not complete.
  if (pos >= 0 || EditorIsOpen())
    ApplyEditorSize(size);
  return pos;
}

} // namespace iplug
