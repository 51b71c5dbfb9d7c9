// The two factories a module registers for its effect: the instance (factory 0) and its editor
// view (factory 1). The plug-in defines MakePlug; the framework calls it one instance at a time.
#pragma once

#include "IPlugAAX.h"
#include "aax/AAX_IEffectGUI.h"
#include "aax/AAX_IEffectParameters.h"
#include "graphics/IGraphicsWindow.h"

#include <cstdint>
#include <memory>

namespace iplug {

// Defined by the plug-in: a new instance of its class, or null.
IPlugAAX* MakePlug(const AAXInstanceInfo& info);
// Defined by the plug-in: gives an instance the editor its views open. The view factory calls
// it when a view is tied to an instance.
void AttachPlugEditor(IPlugAPIBase& plug);
// Defined by the plug-in: opens its editor's window in a host's native parent window, or
// answers null where the module has no window system to do it.
std::unique_ptr<igraphics::IPlatformWindow> OpenPlugWindow(igraphics::IGraphics& graphics, uintptr_t parent);

// Factory 0: constructs the plug-in under a process-wide lock; null when it yields nothing.
AAX_IEffectParameters* CreateEffectParameters();
// Factory 1: a view not yet tied to an instance; tying it attaches the plug-in's editor.
AAX_IEffectGUI* CreateEffectGUI();

} // namespace iplug
