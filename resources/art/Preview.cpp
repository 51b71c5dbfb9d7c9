// A picture of the whole editor: the panel with every control's frame placed on it, for judging
// the art as a user will see it. Not stored; the editor composes the same thing at run time.
#include "Preview.h"

#include "Art.h"

namespace art {

namespace {

void Place(cairo_t* cr, cairo_surface_t* strip, const Rect& rect, int frame)
{
  const double x = rect.left * kScale, y = rect.top * kScale, h = rect.Height() * kScale;
  cairo_set_source_surface(cr, strip, x, y - h * (frame - 1));
  cairo_rectangle(cr, x, y, rect.Width() * kScale, h);
  cairo_fill(cr);
}

} // namespace

Surface DrawPreview(const PreviewFrames& f)
{
  Surface panel = DrawPanel();
  Context ctx(cairo_create(panel.get()));
  cairo_t* cr = ctx.get();
  Surface power = DrawSwitchStrip(SwitchCaption::Power, kPreampPowerRect);
  Place(cr, power.get(), kPreampPowerRect, f.preampPower);
  Place(cr, power.get(), kFilterPowerRect, f.filterPower);
  Place(cr, DrawSwitchStrip(SwitchCaption::Mic, kMicRect).get(), kMicRect, f.mic);
  Place(cr, DrawSwitchStrip(SwitchCaption::Phase, kPhaseRect).get(), kPhaseRect, f.phase);
  Place(cr, DrawKnobStrip(KnobColour::Red, kGainTravel).get(), kGainRect, f.gain);
  Place(cr, DrawKnobStrip(KnobColour::Blue, kOutputTravel).get(), kOutputRect, f.output);
  Surface filter = DrawKnobStrip(KnobColour::Grey, kFilterTravel);
  Place(cr, filter.get(), kHighPassRect, f.highPass);
  Place(cr, filter.get(), kLowPassRect, f.lowPass);
  Place(cr, DrawWordmarkStrip().get(), kOversamplingRect, f.oversampling);
  cairo_surface_flush(panel.get());
  return panel;
}

} // namespace art
