// Painting of the push buttons (faces, caption, glyph and shield) and the check controls (box and
// caption), in each look.
#include "xp/XPCaption.h"
#include "xp/XPGraphics.h"
#include "xp/XPLookAndFeel.h"
#include "xp/XPUtils.h"
#include "xp/controls/WinXPButtons.h"

using namespace gui;

namespace {

// The button faces are stacked in one column, so face n covers the rows from n * 23 up to (n + 1)
// * 23; the pressed face, number 2, covers rows 46 to 68.
constexpr int kFaceCellHeight = 23;
constexpr int kCheckCell = 13;

// Shrinks the rectangle in place by d on each side and doesn't clamp: a span of 0..4 inset by 3
// becomes 3..1, so the result can be inverted for a very small control.
void InsetRect(TRect& r, int d) {
  r.Left += d;
  r.Top += d;
  r.Right -= d;
  r.Bottom -= d;
}

}  // namespace

// ---- Push buttons ----

void TWinXPCustomButton::Paint() {
  const TColor textColor = Enabled() ? Font().Color() : XPDisabledTextColor;
  const TRect client = ClientRect();
  // FStyle matters in the native look, where xpbsOffice leads to the flat face; the custom look
  // goes to DrawFace whatever the style is.
  if ((FLookAndFeel == xlfNative && FStyle == xpbsWindows) || FLookAndFeel == xlfCustom)
    DrawFace(textColor, client, true, FHot, FPressed, Enabled(), nullptr);
  else
    PaintFlatFace(textColor);
  // Drawn after the face and the caption so that neither paints over it.
  if (Focused() && FDrawFocusRect) {
    TRect focus = client;
    InsetRect(focus, 3);
    TCanvas& canvas = Canvas();
    canvas.Brush().SetStyle(TBrushStyle::bsClear);
    // The system's focus rectangle depends on the text and background colours of the device
    // context, so both are set here, whatever the caption drawing left in them.
    SetTextColor(canvas.Handle(), 0);
    SetBkColor(canvas.Handle(), 0xFFFFFF);
    canvas.DrawFocusRect(focus);
  }
}

// The states are tested in the order disabled, pressed, hot, so a pressed button under the mouse
// takes the pressed colours.
void TWinXPCustomButton::PaintFlatFace(TColor textColor) {
  TCanvas& canvas = Canvas();
  TColor pen = FFrameColor, brush = Color();
  if (!Enabled()) {
    pen = XPShadowColor;
    brush = XPLightColor;
  } else if (FPressed) {
    pen = FHotFrameColor;
    brush = FPressedColor;
  } else if (FHot) {
    pen = FHotFrameColor;
    brush = FHotColor;
  }
  TRect r = ClientRect();
  canvas.Pen().SetColor(pen);
  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  canvas.Brush().SetColor(brush);
  canvas.Rectangle(r);
  InsetRect(r, 1);
  // The active button gets a second frame one pixel inside the first. On a 75 x 25 client area the
  // content then has 71 x 21 pixels instead of 73 x 23.
  if (Active()) {
    canvas.Rectangle(r);
    InsetRect(r, 1);
  }
  DrawContent(r, textColor);
}

// The three state arguments choose the face. The content drawn on top goes by the control's own
// FPressed and Enabled(), so a caller that passes other values changes the face alone.
void TWinXPCustomButton::DrawFace(TColor textColor, const TRect& rect, bool drawCaption, bool hot, bool pressed,
                                  bool enabled, const TRect* clip) {
  TCanvas& canvas = Canvas();
  HDC dc = canvas.Handle();
  HRGN saved = nullptr;
  if (clip) BeginClipRect(dc, *clip, saved, false);
  TRect r = rect;
  // The zero-based face number that both image looks use to find their cell: tbPushButtonPressed
  // gives 2, tbPushButtonDefaulted gives 4.
  const int index = GetStateDetail(enabled, pressed, hot) - tbPushButtonNormal;
  if (FLookAndFeel == xlfCustom) {
    PaintParentBackground(this, dc);
    if (!FCustomImage->Empty()) {
      // The custom image is a strip of six equal cells along its longer side: 120 x 23 gives cells
      // 20 wide side by side, 20 x 138 gives cells 23 high on top of each other. A square image
      // counts as vertical.
      const bool wide = FCustomImage->Width() > FCustomImage->Height();
      const int cw = wide ? FCustomImage->Width() / 6 : FCustomImage->Width();
      const int ch = wide ? FCustomImage->Height() : FCustomImage->Height() / 6;
      const TRect cell = wide ? TRect{index * cw, 0, (index + 1) * cw, ch} : TRect{0, index * ch, cw, (index + 1) * ch};
      // The inner rectangle is relative to the cell, not to the strip; a 20 x 23 cell gives (4, 4,
      // 15, 18).
      DrawNinePatchBitmap(r, TRect{4, 4, cw - 5, ch - 5}, cell, true, FCustomImage->Handle(), dc);
    }
  } else if (GetLookAndFeelMode() == TLookAndFeelMode::lmOwnLook) {
    PaintParentBackground(this, dc);
    if (TAlphaImage* face = xpbuttons::TResourceManager::PushButton(); face && !face->Empty())
      DrawNinePatchBitmap(r, TRect{8, 8, 11, 14}, TRect{0, index * kFaceCellHeight, face->Width(), (index + 1) * kFaceCellHeight},
                          true, face->Handle(), dc);
  } else {
    if (Active()) {
      canvas.Brush().SetStyle(TBrushStyle::bsSolid);
      canvas.Brush().SetColor(clWindowFrame);
      canvas.FrameRect(r);
      InsetRect(r, 1);
    }
    // DFCS_ADJUSTRECT makes the system shrink r to the inside of the button edge, and DrawContent
    // below works with that smaller rectangle.
    UINT flags = DFCS_BUTTONPUSH | DFCS_ADJUSTRECT;
    if (pressed) flags |= DFCS_PUSHED;
    if (!enabled) flags |= DFCS_INACTIVE;
    DrawFrameControl(dc, r, DFC_BUTTON, flags);
  }
  if (drawCaption) DrawContent(r, textColor);
  if (clip) EndClipRect(dc, saved);
}

void TWinXPCustomButton::DrawContent(const TRect& rect, TColor textColor) { DrawCaption(rect, textColor); }

// The caption is confined to the part of rect at least three pixels inside the client area, which
// keeps it off the frame; if nothing is left, nothing is drawn.
void TWinXPCustomButton::DrawCaption(const TRect& rect, TColor textColor) {
  if (Caption().empty()) return;
  TRect r = ClientRect();
  InsetRect(r, 3);
  TRect both;
  if (!IntersectRect(both, r, rect)) return;
  if (FPressed && GetLookAndFeelMode() == TLookAndFeelMode::lmClassic) {
    OffsetRectX(both, 1);
    OffsetRectY(both, 1);
  }
  TXPDrawCaptionFlags flags;
  // The sunken disabled text belongs to the native Windows style; elsewhere a disabled caption
  // differs by its text colour alone.
  if (!Enabled() && FStyle == xpbsWindows && FLookAndFeel == xlfNative) flags.Include(dcfSunkenDisabled);
  if (FWordWrap) flags.Include(dcfMultiline);
  if (SmoothDraw()) flags.Include(dcfSmoothText);
  DrawControlText(Canvas(), both, Caption(), Font(), textColor, TAlignment::taCenter, TTextLayout::tlCenter, flags,
                  TEllipsisPosition::epNone, 100);
}

void TXPCustomBitBtn::DrawContent(const TRect& rect, TColor textColor) {
  TCanvas& canvas = Canvas();
  HDC dc = canvas.Handle();
  const bool hasGlyph = !FGlyph->Empty();
  // A glyph takes precedence over the shield, and the icon is not requested when there is one.
  HICON shield = FShowShieldIcon && !hasGlyph ? xpbuttons::TResourceManager::ShieldIcon() : nullptr;
  TSize glyphSize{0, 0};
  // One cell of the strip: a 36 x 18 glyph with two cells gives 18 x 18. The lower bound of 1
  // guards the division.
  if (hasGlyph) glyphSize = TSize{FGlyph->Width() / std::max(1, FNumGlyphs), FGlyph->Height()};
  else if (shield) glyphSize = TSize{GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON)};
  TXPDrawCaptionFlags flags;
  if (FWordWrap) flags.Include(dcfMultiline);
  if (SmoothDraw()) flags.Include(dcfSmoothText);
  const TPoint offset = ShiftsWhenPressed() && FPressed ? TPoint{1, 1} : TPoint{0, 0};
  const TButtonGlyphLayout layout =
      CalcButtonGlyphLayout(canvas, rect, Font(), flags, Caption(), glyphSize, FMargin, FSpacing, FLayout, offset);
  const TPoint at = layout.GlyphPos;
  if (hasGlyph) {
    // The cells run enabled, disabled, pressed. A cell the strip doesn't have falls back to the
    // first, so a pressed button with two cells shows cell 0.
    int cell = !Enabled() ? 1 : FPressed ? 2 : 0;
    if (cell >= FNumGlyphs) cell = 0;
    const TRect glyphRect = Bounds(at.X, at.Y, glyphSize.cx, glyphSize.cy);
    HRGN saved = nullptr;
    BeginClipRect(dc, glyphRect, saved, false);
    if (!Enabled() && FNumGlyphs < 2) {
      // No disabled cell: the glyph drawn grey.
      TAlphaBitmap grey;
      grey.Assign(FGlyph.get());
      grey.MakeMonochrome();
      grey.Draw(canvas, Bounds(at.X, at.Y, FGlyph->Width(), FGlyph->Height()));
    } else {
      // The bottom left pixel of the strip is the transparent colour for all of its cells, so each
      // cell must use that same background colour.
      const TColor key = GetPixel(FGlyph->Canvas().Handle(), 0, FGlyph->Height() - 1);
      TransparentBlit(dc, at.X, at.Y, FGlyph->Canvas().Handle(), cell * glyphSize.cx, 0, glyphSize.cx, glyphSize.cy, key);
    }
    EndClipRect(dc, saved);
  } else if (shield) {
    if (Enabled()) {
      DrawIconEx(dc, at.X, at.Y, shield, glyphSize.cx, glyphSize.cy, 0, nullptr, DI_NORMAL);
    } else {
      // Disabled: the icon over the face colour, blended in at half strength.
      TBitmap faded;
      faded.SetPixelFormat(TPixelFormat::pf32bit);
      faded.SetSize(glyphSize.cx, glyphSize.cy);
      faded.Canvas().Brush().SetColor(clBtnFace);
      faded.Canvas().FillRect(Rect(0, 0, glyphSize.cx, glyphSize.cy));
      DrawIconEx(faded.Canvas().Handle(), 0, 0, shield, glyphSize.cx, glyphSize.cy, 0, nullptr, DI_NORMAL);
      AlphaBlendDC(dc, at.X, at.Y, glyphSize.cx, glyphSize.cy, faded.Canvas().Handle(), 0, 0, 128, 0);
    }
  }
  DrawCaption(layout.CaptionRect, textColor);
}

// ---- Check controls ----

TSize TXPCheckControl::CheckSize() {
  // The width serves for both sides because the custom picture is a column of square cells; a
  // picture 16 wide gives a 16 x 16 box.
  if (FLookAndFeel == xlfCustom && FCheckImage->Graphic()) return TSize{FCheckImage->Width(), FCheckImage->Width()};
  return TSize{kCheckCell, kCheckCell};
}

void TXPCheckControl::Paint() {
  TCanvas& canvas = Canvas();
  HDC dc = canvas.Handle();
  const TLookAndFeelMode mode = GetLookAndFeelMode();
  PaintParentBackground(this, dc);
  const TColor textColor = Enabled() ? Font().Color() : (mode == TLookAndFeelMode::lmClassic ? clGrayText : XPShadowColor);
  const TRect client = ClientRect();
  const TSize size = CheckSize();
  const bool right = FAlignment == TAlignment::taRightJustify;
  // Counts from the first state of the control's own family, so the same cell arithmetic serves
  // check boxes and radio buttons; checked and pressed gives 6 for both.
  const int index = GetStateDetail(Enabled(), FPressed, FHot) - GetFirstStateDetail();
  if (FLookAndFeel == xlfCustom) {
    if (TGraphic* picture = FCheckImage->Graphic()) {
      const int side = size.cx;
      const int x = right ? 0 : client.Width() - side - 1;
      const int y = (client.Height() - side) / 2;
      HRGN saved = nullptr;
      BeginClipRect(dc, Bounds(x, y, side, side), saved, false);
      // The whole column is drawn, moved up so that the wanted cell lands in the clipped square:
      // cell 6 of a 16 wide picture starts 96 pixels above y.
      canvas.Draw(x, y - index * side, picture);
      EndClipRect(dc, saved);
    }
  } else if (mode == TLookAndFeelMode::lmOwnLook) {
    if (TAlphaImage* image = GetGlyphImage(); image && !image->Empty()) {
      // The 14 is the 13 pixel cell plus one free pixel at the right edge; in a client area 100
      // wide the box covers 86 to 98.
      const int x = right ? 0 : client.Width() - 14;
      const int y = (client.Height() - kCheckCell) / 2;
      const TRect cell{0, index * kCheckCell, kCheckCell, (index + 1) * kCheckCell};
      DrawCenteredBitmap(Bounds(x, y, kCheckCell, kCheckCell), cell, dc, true, image->Handle());
    }
  } else {
    const TSize box = GetCheckBoxSize();
    TRect r = Bounds(right ? 0 : client.Width() - box.cx - 1, 0, box.cx, box.cy);
    r.Top = (client.Height() - box.cy) / 2;
    r.Bottom = r.Top + box.cy;
    DrawFrameControl(dc, r, DFC_BUTTON, GetClassicFlags());
  }
  DrawContent(Color(), textColor);
}

void TXPCheckControl::DrawContent(TColor, TColor textColor) {
  TCanvas& canvas = Canvas();
  const TRect client = ClientRect();
  TXPDrawCaptionFlags flags;
  if (FWordWrap) flags.Include(dcfMultiline);
  if (SmoothDraw()) flags.Include(dcfSmoothText);
  const bool right = FAlignment == TAlignment::taRightJustify;
  // Only the caption rectangle of this layout is used, since Paint has already placed the box
  // itself.
  TButtonGlyphLayout layout = CalcButtonGlyphLayout(canvas, client, Font(), flags, Caption(), CheckSize(), 0, 3,
                                                    right ? TButtonLayout::blGlyphLeft : TButtonLayout::blGlyphRight,
                                                    TPoint{0, 0});
  TRect caption = layout.CaptionRect;
  // With the box on the right, the caption is moved to start at the left edge.
  if (!right) OffsetRectX(caption, -caption.Left);
  TRect limit = client;
  InsetRect(limit, 1);
  TRect cut;
  if (!IntersectRect(cut, caption, limit)) return;
  if (Focused() && FDrawFocusRect) flags.Include(dcfFocusRect);
  DrawControlText(canvas, cut, Caption(), Font(), textColor, TAlignment::taLeftJustify, TTextLayout::tlCenter, flags,
                  TEllipsisPosition::epNone, 100);
}
