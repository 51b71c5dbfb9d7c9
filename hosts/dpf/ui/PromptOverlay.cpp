/*
 * Draws and drives an in-window prompt that is a list of entries when the request carries menu
 * items, and a one-line text field otherwise. Open stores the request and lays out the bounds, the
 * input handlers change the highlight or the text, and Draw paints the result scaled to screen
 * pixels. The overlay is open while it holds a graphics context; Cancel drops it, and Answer drops
 * it and then hands the chosen text to that context.
 */
#include "PromptOverlay.h"

#include "platform/graphics/TextDrawing.h"

#include <algorithm>

namespace corvale {

using namespace iplug::igraphics;

namespace {

constexpr float kItemHeight = 16.0f;
constexpr float kPadX = 8.0f;
constexpr float kMarkWidth = 12.0f; // room left of the texts for the current entry's mark

IText EntryStyle(const IColor& colour)
{
  IText style;
  style.size = 12.0f;
  style.fgColor = colour;
  return style;
}

void Fill(cairo_t* cr, const IColor& c)
{
  cairo_set_source_rgba(cr, c.R / 255.0, c.G / 255.0, c.B / 255.0, c.A / 255.0);
}

} // namespace

void PromptOverlay::Open(IGraphics& graphics, const IPromptRequest& request)
{
  mGraphics = &graphics;
  mRequest = request;
  // No entry is lit until a checked one is found below; the field's text starts as the request's
  // initial value, wholly selected.
  mHighlighted = -1;
  mText = request.initial;
  mReplaceText = true;

  if (!IsMenu())
  {
    mBounds = request.bounds;
    return;
  }

  // Over the knob, as wide as the knob or the longest text, moved onto the panel where the
  // list would run off it.
  float width = request.bounds.W();
  for (const IPopupMenu::Item& item : request.menu.items)
    width = std::max(width, MeasureText(graphics.GetFonts(), EntryStyle(COLOR_BLACK), item.text).width +
                              2.0f * kPadX + kMarkWidth);
  // Each entry is one fixed row, so five entries make the list 80 pixels tall.
  const float height = kItemHeight * static_cast<float>(request.menu.items.size());
  const float panelW = static_cast<float>(graphics.Width()), panelH = static_cast<float>(graphics.Height());
  // Clamped onto the panel: a 120-wide list at L 300 on a 360-wide panel moves left to 240, and
  // never past 0.
  const float left = std::max(0.0f, std::min(request.bounds.L, panelW - width));
  const float top = std::max(0.0f, std::min(request.bounds.T, panelH - height));
  mBounds = IRECT(left, top, left + width, top + height);
  // The last checked entry wins the highlight.
  for (size_t i = 0; i < request.menu.items.size(); ++i)
    if (request.menu.items[i].checked)
      mHighlighted = static_cast<int>(i);
}

void PromptOverlay::Cancel()
{
  mGraphics = nullptr;
  mRequest = IPromptRequest();
  mBounds = IRECT();
}

IRECT PromptOverlay::GetBounds() const
{
  return IsOpen() ? mBounds : IRECT();
}

IRECT PromptOverlay::ItemRect(int idx) const
{
  const float top = mBounds.T + kItemHeight * static_cast<float>(idx);
  return IRECT(mBounds.L, top, mBounds.R, top + kItemHeight);
}

int PromptOverlay::ItemAt(float x, float y) const
{
  if (!IsOpen() || !IsMenu() || !mBounds.Contains(x, y))
    return -1;
  // Rows count down from the top: with T at 100, y 137 gives 37 / 16, so entry 2; the clamp keeps
  // points on an edge on a real entry.
  const int idx = static_cast<int>((y - mBounds.T) / kItemHeight);
  return std::clamp(idx, 0, static_cast<int>(mRequest.menu.items.size()) - 1);
}

void PromptOverlay::Draw(cairo_t* cr) const
{
  if (!IsOpen())
    return;
  const FontRegistry& fonts = mGraphics->GetFonts();
  cairo_save(cr);
  const double s = mGraphics->GetTotalScale();
  cairo_scale(cr, s, s);
  cairo_set_line_width(cr, 1.0);

  cairo_rectangle(cr, mBounds.L, mBounds.T, mBounds.W(), mBounds.H());
  Fill(cr, COLOR_WHITE);
  cairo_fill_preserve(cr);
  Fill(cr, COLOR_BLACK);
  cairo_stroke(cr);

  if (IsMenu())
  {
    for (size_t i = 0; i < mRequest.menu.items.size(); ++i)
    {
      const IPopupMenu::Item& item = mRequest.menu.items[i];
      const IRECT r = ItemRect(static_cast<int>(i));
      const bool lit = static_cast<int>(i) == mHighlighted;
      if (lit)
      {
        cairo_rectangle(cr, r.L + 1.0f, r.T, r.W() - 2.0f, r.H());
        Fill(cr, IColor(255, 40, 60, 90));
        cairo_fill(cr);
      }
      const IColor ink = lit ? COLOR_WHITE : COLOR_BLACK;
      if (item.checked)
      {
        cairo_arc(cr, r.L + kPadX, r.MH(), 2.5, 0.0, 6.2831853);
        Fill(cr, ink);
        cairo_fill(cr);
      }
      DrawTextCentred(cr, fonts, EntryStyle(ink), item.text, IRECT(r.L + kMarkWidth, r.T, r.R, r.B));
    }
  }
  else
  {
    const IText style = EntryStyle(COLOR_BLACK);
    DrawTextCentred(cr, fonts, style, mText, mBounds);
    // The caret after the text; while the whole text is still selected it is underlined.
    const float width = MeasureText(fonts, style, mText).width;
    // Half the text's width right of centre, kept two pixels inside the right border.
    const float x = std::min(mBounds.R - 2.0f, mBounds.MW() + 0.5f * width + 1.0f);
    Fill(cr, COLOR_BLACK);
    if (mReplaceText && !mText.empty())
      cairo_rectangle(cr, mBounds.MW() - 0.5f * width, mBounds.B - 3.0f, width, 1.0f);
    else
      cairo_rectangle(cr, x, mBounds.T + 2.0f, 1.0f, mBounds.H() - 4.0f);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

void PromptOverlay::Answer(std::string text)
{
  // By value: the text is the field's or an entry's, and closing clears both.
  IGraphics* graphics = mGraphics;
  // Copied before Cancel clears the request and the context, so the answer still reaches them.
  const int controlIdx = mRequest.controlIdx;
  Cancel();
  graphics->AnswerPrompt(controlIdx, text);
}

void PromptOverlay::OnMouseDown(float x, float y)
{
  if (!IsOpen())
    return;
  if (IsMenu())
  {
    const int idx = ItemAt(x, y);
    if (idx < 0)
      Cancel();
    else
      Answer(mRequest.menu.items[static_cast<size_t>(idx)].text);
  }
  else if (!mBounds.Contains(x, y))
    Answer(mText);
}

void PromptOverlay::OnMouseOver(float x, float y)
{
  // Moving off the list keeps the last highlight, so Enter can still choose it.
  if (IsOpen() && IsMenu() && mBounds.Contains(x, y))
    mHighlighted = ItemAt(x, y);
}

void PromptOverlay::OnKey(EKey key)
{
  if (!IsOpen())
    return;
  // Zero for a field; Up and Down use it only for a menu.
  const int n = static_cast<int>(mRequest.menu.items.size());
  switch (key)
  {
  case EKey::Escape:
    Cancel();
    break;
  case EKey::Enter:
    // In a menu, Enter with nothing highlighted keeps the prompt open.
    if (!IsMenu())
      Answer(mText);
    else if (mHighlighted >= 0)
      Answer(mRequest.menu.items[static_cast<size_t>(mHighlighted)].text);
    break;
  case EKey::Backspace:
    // The first Backspace clears the selected whole text; later ones drop one character.
    if (mReplaceText)
      mText.clear();
    else if (!mText.empty())
      mText.pop_back();
    mReplaceText = false;
    break;
  case EKey::Up:
    // Up from no highlight jumps to the last entry (with n 5, -1 becomes 4) and stops at 0; Down
    // from -1 lands on 0 and stops at n - 1.
    if (IsMenu())
      mHighlighted = mHighlighted < 0 ? n - 1 : std::max(0, mHighlighted - 1);
    break;
  case EKey::Down:
    if (IsMenu())
      mHighlighted = std::min(n - 1, mHighlighted + 1);
    break;
  }
}

void PromptOverlay::OnCharacter(char c)
{
  // Only printable ASCII is typed, and never into a list.
  if (!IsOpen() || IsMenu() || c < 0x20 || c > 0x7e)
    return;
  if (mReplaceText)
    mText.clear();
  mReplaceText = false;
  // Room for any value the field can hold, and no more.
  if (mText.size() < 16)
    mText.push_back(c);
}

} // namespace corvale
