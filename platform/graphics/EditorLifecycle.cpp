// Opening and closing the editor on behalf of IGEditorDelegate. They live here rather than in
// the core so that the processing core links without any drawing code.
#include "IGraphics.h"
#include "platform/IGEditorDelegate.h"

#include <algorithm>
#include <cmath>

namespace iplug {

igraphics::IGraphics* IGEditorDelegate::OpenEditor(const EditorHostWindow& window)
{
  if (!mGraphicsUI)
  {
    if (!mMakeGraphicsFunc)
      return nullptr;
    igraphics::IGraphics* graphics = mMakeGraphicsFunc();
    if (!graphics)
      return nullptr;
    mGraphics.reset(graphics);
    mGraphicsUI = graphics;
  }

  // Applies the remembered size and scale, if there are any. Opening an open editor again
  // (in a new parent window) keeps the size it has now.
  if (!EditorIsOpen())
    OnEditorOpened(*mGraphicsUI);

  // The window opens at the whole part of its screen factor; the first tick without a held
  // button adopts the exact factor.
  mGraphicsUI->SetWindowDPI(window.dotsPerInch);
  const float factor = igraphics::IGraphics::ScreenFactorForDPI(window.dotsPerInch);
  mGraphicsUI->SetScreenScale(std::max(1.0f, std::trunc(factor)));

  // The window in the host's parent, at the size just settled; the layout fills it next.
  if (window.parent != 0 && !mPlatformWindow)
  {
    if (window.openWindow)
      mPlatformWindow = window.openWindow(*mGraphicsUI, window.parent);
    if (!mPlatformWindow)
    {
      CloseEditor();
      return nullptr;
    }
  }

  if (mLayoutFunc && !mGraphicsUI->IsLaidOut())
  {
    mGraphicsUI->SetLaidOut();
    mLayoutFunc(mGraphicsUI);
  }
  return mGraphicsUI;
}

void IGEditorDelegate::CloseEditor()
{
  if (!mGraphicsUI)
    return;
  OnEditorClosed();
  mPlatformWindow.reset();
  mGraphicsUI = nullptr;
  mGraphics.reset();
}

} // namespace iplug
