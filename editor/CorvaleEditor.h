// The plug-in's editor: the make-graphics hook (a 575 x 333 context at 60 frames per second and
// draw scale 1.0) and the layout hook (the corner resizer, the background, the value bubble,
// the font and the nine controls, in that order).
//
// A program that shows or draws the editor attaches it to each instance it opens one on, and
// so links this library. An instance nobody attached an editor to has none: opening it answers
// null, which every caller reports.
#pragma once

namespace iplug {
class IPlugAPIBase;
} // namespace iplug

namespace corvale {

void AttachEditor(iplug::IPlugAPIBase& plug);

} // namespace corvale
