#include "IEditorDelegate.h"

namespace iplug {

void IEditorDelegate::OnEditorOpened(IEditorView& view)
{
  mView = &view;
  if (mWidth != 0 && mHeight != 0 && mScale != 0.0f)
    view.ResizeEditor(mWidth, mHeight, mScale);
}

void IEditorDelegate::OnEditorClosed()
{
  if (!mView)
    return;
  mWidth = mView->GetEditorWidth();
  mHeight = mView->GetEditorHeight();
  mScale = mView->GetEditorScale();
  mView = nullptr;
}

int IEditorDelegate::SerializeEditorState(IByteChunk& chunk) const
{
  int32_t width = mWidth, height = mHeight;
  float scale = mScale;
  if (mView)
  {
    width = mView->GetEditorWidth();
    height = mView->GetEditorHeight();
    scale = mView->GetEditorScale();
  }
  chunk.Put(&width);
  chunk.Put(&height);
  return chunk.Put(&scale);
}

int IEditorDelegate::UnserializeEditorState(const IByteChunk& chunk, int startPos)
{
  int32_t width = 0, height = 0;
  float scale = 0.0f;
  int pos = chunk.Get(&width, startPos);
  pos = chunk.Get(&height, pos);
  pos = chunk.Get(&scale, pos);

  if (mView)
  {
    // A partial or zero size leaves an open editor as it is.
    if (width != 0 && height != 0 && scale != 0.0f)
      mView->ResizeEditor(width, height, scale);
  }
  else if (pos >= 0)
  {
    // Remembered as read, zeros included; the next opening applies them only if complete.
    // A head cut short is not remembered at all: the next save would otherwise write a
    // size like (width, 0, 0) back into the session in place of the one it had.
    mWidth = width;
    mHeight = height;
    mScale = scale;
  }
  return pos;
}

} // namespace iplug
