// The own-drawn edit's painting: colours by state and look, background and frame rings (or the
// skin image), and the text in up to three runs around the selection.
#include "base/RT_Text.h"
#include "xp/XPGraphics.h"
#include "xp/XPLookAndFeel.h"
#include "xp/XPUtils.h"
#include "xp/edits/XPEdits.h"

using namespace gui;

namespace {

// TColor keeps blue in its highest used byte, so 0xB9 is blue 185, 0x9D green 157 and 0x7F red
// 127. It serves when own colours are off or FFrameColor is clDefault.
constexpr TColor kDefaultFrame = 0xB99D7F;  // RGB(127, 157, 185)

}  // namespace

// Outside the classic look, a read-only or disabled edit gets the light colour; in the classic
// look both keep the window colour. Own colours come last and win over the read-only shade, but a
// disabled edit ignores them.
TColor TCustomXPEdit::BackgroundColor() {
  const bool flat = GetLookAndFeelMode() != TLookAndFeelMode::lmClassic;
  TColor back = (Enabled() && ReadOnly() && flat) || (!Enabled() && flat) ? XPLightColor : XPWindowColor;
  if (UsesOwnColors() && Enabled()) back = Color();
  return back;
}

void TCustomXPEdit::Paint() {
  TColor back = BackgroundColor(), text, frame, selBack, selText;
  const bool showSelection = Focused() || !FHideSelection;
  if (Enabled()) {
    frame = UsesOwnColors() && FFrameColor != clDefault ? FFrameColor : kDefaultFrame;
    text = Font().Color();
    if (showSelection) {
      selBack = UsesOwnColors() && FSelectedColor != clDefault ? FSelectedColor : XPSelectionColor;
      selText = UsesOwnColors() && FSelectedTextColor != clDefault ? FSelectedTextColor : XPSelectionTextColor;
    } else {
      // A hidden selection is still painted as a run of its own, so it has to carry the normal
      // colours to be invisible.
      selBack = back;
      selText = text;
    }
  } else {
    frame = text = XPShadowColor;
    if (showSelection) {
      // A disabled edit shows its selection by swapping its two colours: shadow colour as fill,
      // background colour as text.
      selBack = text;
      selText = back;
    } else {
      selBack = back;
      selText = text;
    }
  }
  if (FTransparent) PaintParentBackground(this, Canvas().Handle());
  else PaintBackgroundAndFrame(back, frame);
  PaintText(GetEditRect(), back, text, selBack, selText, frame);
}

void TCustomXPEdit::PaintBackgroundAndFrame(TColor back, TColor frame) {
  TCanvas& canvas = Canvas();
  HDC dc = canvas.Handle();
  TRect r = ClientRect();
  if (FLookAndFeel == xlfCustom && !FBackImage->Empty()) {
    PaintParentBackground(this, dc);
    // The skin holds two faces, one above the other. With a height of 44, half is 22: rows 0 to 22
    // are the normal face, 22 to 44 the hot or focused one.
    const int half = FBackImage->Height() / 2;
    const bool lower = FHot || Focused();
    const TRect source{0, lower ? half : 0, FBackImage->Width(), lower ? 2 * half : half};
    // The inner rectangle counts from the face's own corner, not from the bitmap's. A 20 x 22 face
    // gives 3, 3, 17, 19 for the upper and the lower face alike.
    DrawNinePatchBitmap(r, TRect{3, 3, source.Width() - 3, source.Height() - 3}, source, true, FBackImage->Handle(), dc);
    return;
  }
  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  // Without a border style the rings are still drawn, in the background colour, so the frame's
  // space doesn't keep old pixels.
  canvas.Brush().SetColor(FBorderStyle == TBorderStyle::bsNone ? back : frame);
  // Each ring is one pixel wide and shrinks r for the next. A 100 x 20 client area with FFrameSize
  // 1 and FBorderSize 1 leaves 1, 1, 99, 19 after this loop and 2, 2, 98, 18 after the border
  // loop.
  for (int i = 0; i < FFrameSize; ++i) {
    canvas.FrameRect(r);
    r.Left += 1;
    r.Top += 1;
    r.Right -= 1;
    r.Bottom -= 1;
  }
  HRGN saved = nullptr;
  const TRect button = GetButtonRect();
  const bool clip = !button.IsEmpty();
  // saved carries the clip state to EndClipRect, so the two calls must stay paired, with no return
  // between them.
  if (clip) BeginClipRect(dc, button, saved, true);
  canvas.Brush().SetColor(back);
  for (int i = 0; i < FBorderSize; ++i) {
    canvas.FrameRect(r);
    r.Left += 1;
    r.Top += 1;
    r.Right -= 1;
    r.Bottom -= 1;
  }
  const TRect text = GetEditRect();
  // PaintText fills nothing outside the text rectangle, so the strip left below it has to be
  // filled here.
  if (text.Bottom < r.Bottom) canvas.FillRect(TRect{r.Left, text.Bottom, r.Right, r.Bottom});
  if (clip) EndClipRect(dc, saved);
}

void TCustomXPEdit::PaintText(const TRect& rect, TColor back, TColor text, TColor selBack, TColor selText, TColor) {
  TCanvas& canvas = Canvas();
  canvas.SetFont(Font());
  HDC dc = canvas.Handle();
  const bool transparentText = FTransparent || (FLookAndFeel == xlfCustom && !FBackImage->Empty());
  const std::u32string& shown = FModel.DisplayText();
  const int first = FModel.FirstChar();
  // The last character may be only partly visible; it is drawn too and cut off at the right edge.
  const int last = std::min(static_cast<int>(shown.size()), first + FModel.CharPartialVisibleCount());
  // The selection is cut to the visible characters. With first 5, last 20 and a selection from 2
  // to 8, the runs are 5-5 (skipped), 5-8 and 8-20.
  const int selStart = std::clamp(FModel.SelStart(), first, last);
  const int selEnd = std::clamp(FModel.SelStart() + FModel.SelLength(), first, last);
  const bool selectionTransparent = FTransparent && FHideSelection && !Focused();
  const int textHeight = GetTextHeight();
  int y = rect.Top;
  if (FLayout == TTextLayout::tlCenter) y = rect.Top + (rect.Height() - textHeight) / 2;
  else if (FLayout == TTextLayout::tlBottom) y = rect.Bottom - textHeight;

  auto run = [&](int from, int to, TColor fore, TColor fill, bool transparent) {
    if (from >= to) return;
    // Positions are measured from the first visible character, so a run starts exactly where the
    // one before it ended.
    const int left = rect.Left + FModel.TextWidth(first, from);
    const int right = std::min<int>(rect.Right, rect.Left + FModel.TextWidth(first, to));
    TRect area{left, rect.Top, right, rect.Bottom};
    // Drawn from one character early so that the overhang of the one before stays visible.
    const int start = from > first ? from - 1 : from;
    const int x = rect.Left + FModel.TextWidth(first, start);
    SetTextColor(dc, ColorToRGBValue(fore));
    SetBkColor(dc, ColorToRGBValue(fill));
    SetBkMode(dc, transparent ? TRANSPARENT : OPAQUE);
    if (!transparent) {
      canvas.Brush().SetStyle(TBrushStyle::bsSolid);
      canvas.Brush().SetColor(fill);
      canvas.FillRect(area);
    }
    // The text is cut by character index before it becomes UTF-8, as byte offsets would not match
    // the model's positions. Clipping to area hides the extra leading character except for its
    // overhang.
    ExtTextOut(dc, x, y, ETO_CLIPPED | (transparent ? 0u : ETO_OPAQUE), &area,
               Utf32ToUtf8(std::u32string_view(shown).substr(static_cast<std::size_t>(start),
                                                             static_cast<std::size_t>(to - start))));
  };
  // Without a selection the middle run is empty and the text is drawn as two runs that meet at
  // selStart.
  run(first, selStart, text, back, transparentText);
  run(selStart, selEnd, selText, selBack, selectionTransparent);
  run(selEnd, last, text, back, transparentText);
  // The area right of the last visible character.
  const int end = rect.Left + FModel.TextWidth(first, last);
  if (end < rect.Right && !transparentText) {
    canvas.Brush().SetStyle(TBrushStyle::bsSolid);
    canvas.Brush().SetColor(back);
    canvas.FillRect(TRect{end, rect.Top, rect.Right, rect.Bottom});
  }
}
