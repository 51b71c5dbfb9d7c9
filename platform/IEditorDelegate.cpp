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

namespace {

EditorSize SizeOf(const IEditorView& view)
{
  return EditorSize{view.GetEditorWidth(), view.GetEditorHeight(), view.GetEditorScale()};
}

} // namespace

void IEditorDelegate::OnEditorOpened(IEditorView& view)
{
  DropUpdatesForEditor();
  mView = &view;
  EditorSize remembered;
  {
    const std::lock_guard<std::mutex> lock(mSizeMutex);
    mOpen = true;
    mRestoredSize.reset();
    remembered = mSize;
  }
  if (remembered.IsComplete())
    view.ResizeEditor(remembered.width, remembered.height, remembered.scale);
  OnEditorResized(view);
}

void IEditorDelegate::OnEditorClosed()
{
  if (!mView)
    return;
  const EditorSize shown = SizeOf(*mView);
  {
    const std::lock_guard<std::mutex> lock(mSizeMutex);
    mSize = mRestoredSize.value_or(shown);
    mRestoredSize.reset();
    mOpen = false;
  }
  mView = nullptr;
}

void IEditorDelegate::OnEditorResized(const IEditorView& view)
{
  if (&view != mView)
    return;
  const EditorSize size = SizeOf(view);
  const std::lock_guard<std::mutex> lock(mSizeMutex);
  mSize = size;
}

void IEditorDelegate::ApplyRestoredSizeToEditor()
{
  if (!mView)
    return;
  std::optional<EditorSize> size;
  {
    const std::lock_guard<std::mutex> lock(mSizeMutex);
    size.swap(mRestoredSize);
  }
  if (!size)
    return;
  mView->ResizeEditor(size->width, size->height, size->scale);
  OnEditorResized(*mView);
}

bool IEditorDelegate::EditorIsOpen() const
{
  const std::lock_guard<std::mutex> lock(mSizeMutex);
  return mOpen;
}

EditorSize IEditorDelegate::GetRememberedSize() const
{
  const std::lock_guard<std::mutex> lock(mSizeMutex);
  return mSize;
}

EditorSize IEditorDelegate::GetEditorSizeForState() const
{
  const std::lock_guard<std::mutex> lock(mSizeMutex);
  return mSize;
}

void IEditorDelegate::ApplyEditorSize(const EditorSize& restored)
{
  const EditorSize size = PanelFillingSize(restored, mPanelWidth, mPanelHeight);
  const std::lock_guard<std::mutex> lock(mSizeMutex);
  if (mOpen)
  {
    // A partial or zero size leaves an open editor as it is. A complete one is what the state
    // now records, and the editor takes it at its next tick, on its own thread.
    if (size.IsComplete())
    {
      mSize = size;
      mRestoredSize = size;
    }
  }
  else
    mSize = size; // the next opening applies it only if complete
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
  // would ignore it anyway: what is missing reads as zero, and it takes only complete sizes.
  if (pos >= 0)
    ApplyEditorSize(size);
  return pos;
}

} // namespace iplug
