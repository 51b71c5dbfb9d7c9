// The editor delegate of a plug-in with a graphics editor: it keeps the two hooks that build
// the editor (make-graphics creates the graphics context, layout fills it) and owns the context
// while the editor is open. The opening and closing themselves live in the graphics library,
// so that the processing core links without any drawing code.
#pragma once

#include "IEditorDelegate.h"

#include <functional>
#include <memory>

namespace iplug {
namespace igraphics {
class IGraphics;
}

// What the host's window offers the editor when it opens.
struct EditorHostWindow
{
  double dotsPerInch = 96.0;
};

class IGEditorDelegate : public IEditorDelegate
{
public:
  using MakeGraphicsFunc = std::function<igraphics::IGraphics*()>;
  using LayoutGraphicsFunc = std::function<void(igraphics::IGraphics*)>;

  IGEditorDelegate();
  ~IGEditorDelegate() override;

  // Defined in the graphics library. Opening builds the context through both hooks when none
  // exists and applies the remembered size; closing remembers the size and destroys it.
  igraphics::IGraphics* OpenEditor(const EditorHostWindow& window = EditorHostWindow());
  void CloseEditor();
  igraphics::IGraphics* GetUI() const { return mGraphicsUI; }

  MakeGraphicsFunc mMakeGraphicsFunc;
  LayoutGraphicsFunc mLayoutFunc;

protected:
  // The context, owned as the editor view it also is; mGraphicsUI is the same object.
  std::unique_ptr<IEditorView> mGraphics;
  igraphics::IGraphics* mGraphicsUI = nullptr;
};

} // namespace iplug
