// The plug-in's two editor hooks: make-graphics creates the graphics context, layout fills it.
//
// They live in the editor library, which only programs that show or draw the editor link (as
// an object library, so its definitions are always present there). The declarations are weak
// so that the plug-in class can install the hooks when they exist and a processing-only
// program, which links no drawing code, simply makes instances without an editor.
#pragma once

namespace iplug {
class IPlugAPIBase;
namespace igraphics {
class IGraphics;
}
} // namespace iplug

namespace corvale {

// A new 575 x 333 context at 60 frames per second and draw scale 1.0, drawing for `delegate`.
[[gnu::weak]] iplug::igraphics::IGraphics* MakeEditorGraphics(iplug::IPlugAPIBase& delegate);

// Attaches the corner resizer, the background, the value bubble, the font and the nine
// controls, in that order.
[[gnu::weak]] void LayoutEditor(iplug::igraphics::IGraphics* graphics);

} // namespace corvale
