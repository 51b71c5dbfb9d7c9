// The instance factory 0 builds, the editor the views of factory 1 attach to it, and the
// window they open it in when the host gives a native parent window.
#include "editor/CorvaleEditor.h"
#include "platform/IPlugAAXFactory.h"
#include "plugin/Corvale.h"

#if CORVALE_EMBEDDED_WINDOW
#include "hosts/dpf/ui/EmbeddedEditorWindow.h"
#endif

namespace iplug {

IPlugAAX* MakePlug(const InstanceInfo& info)
{
  return new Corvale(info);
}

void AttachPlugEditor(IPlugAPIBase& plug)
{
  corvale::AttachEditor(plug);
}

std::unique_ptr<igraphics::IPlatformWindow> OpenPlugWindow(igraphics::IGraphics& graphics, uintptr_t parent)
{
#if CORVALE_EMBEDDED_WINDOW
  return corvale::OpenEmbeddedEditorWindow(graphics, parent);
#else
  // Built without the window toolkit: only headless views.
  (void)graphics;
  (void)parent;
  return nullptr;
#endif
}

} // namespace iplug
