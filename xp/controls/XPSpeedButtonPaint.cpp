// Speed buttons: painting. The background (the parent's or Color), the face by kind and look, then
// glyph and caption; the glyph strip with its grey copy and the fading veil.
#include <algorithm>

#include "xp/XPGraphics.h"
#include "xp/XPLookAndFeel.h"
#include "xp/XPUtils.h"
#include "xp/controls/XPExtCtrlsResources.h"
#include "xp/controls/XPSpeedButtons.h"

using namespace gui;

namespace {

// The cells of the face images and where their stretched middle lies.
constexpr int kCellHeight = 23;
const TRect kButtonInner = Rect(4, 4, 16, 19);
const TRect kSplitInner = Rect(4, 4, 22, 19);
const TRect kDropDownInner = Rect(2, 4, 7, 19);

// The flags of both sets.
TXPDrawCaptionFlags Union(TXPDrawCaptionFlags a, TXPDrawCaptionFlags b) {
  // Walks the flags from dcfFocusRect to dcfCustomUnderline in declaration order, so a flag
  // declared outside that span would not be carried over.
  for (int f = dcfFocusRect; f <= dcfCustomUnderline; ++f)
    if (b.Contains(static_cast<TXPDrawCaptionFlag>(f))) a.Include(static_cast<TXPDrawCaptionFlag>(f));
  return a;
}

bool IsPressedState(int drawState) { return drawState == 2 || drawState == 4 || drawState == 5; }

void FillSolid(HDC dc, const TRect& r, TColor color) {
  HBRUSH brush = CreateSolidBrush(ColorToRGBValue(color));
  FillRect(dc, r, brush);
  DeleteObject(brush);
}

// The downward arrow of the drop-down part: rows of 5, 3 and 1 pixels, centred in the part.
void DrawDropDownArrow(HDC dc, const TRect& part, TColor color, TPoint shift) {
  // In a part 12 pixels wide at 0 the arrow starts at (12 - 5) / 2 = 3 and its rows cover 3 to 8,
  // 4 to 7 and 5 to 6, right ends excluded.
  const int x = part.Left + (part.Width() - 5) / 2 + shift.X;
  const int y = part.Top + (part.Height() - 3) / 2 + shift.Y;
  for (int row = 0; row < 3; ++row) FillSolid(dc, Rect(x + row, y + row, x + 5 - row, y + row + 1), color);
}

// The framework's checked pattern: clBtnFace and clBtnHighlight alternating pixel by pixel.
void FillCheckedPattern(TCanvas& canvas, const TRect& r) {
  if (r.IsEmpty()) return;
  TBitmap pattern(8, 8, TPixelFormat::pf32bit);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pattern.Canvas().SetPixel(x, y, ((x + y) & 1) ? clBtnHighlight : clBtnFace);
  TBrush& brush = canvas.Brush();
  brush.SetBitmap(&pattern);
  canvas.FillRect(r);
  // The pattern is a local object, so the brush is detached from it before the function returns.
  // The solid style is restored for later drawing on the same canvas.
  brush.SetBitmap(nullptr);
  brush.SetStyle(TBrushStyle::bsSolid);
}

// One state cell of a face image, nine-patched over `dest`.
void DrawFaceCell(HDC dc, TAlphaImage* image, int state, const TRect& inner, const TRect& dest) {
  if (!image || image->Empty() || dest.IsEmpty()) return;
  DrawNinePatchBitmap(dest, inner, ImageCell(*image, state, kCellHeight), true, image->Handle(), dc);
}

}  // namespace

// ---- TXPBaseCustomSpeedButton ----

void TXPBaseCustomSpeedButton::Paint() {
  TCanvas& canvas = Canvas();
  HDC dc = canvas.Handle();
  if (Transparent()) {
    PaintParentBackground(this, dc, nullptr);
  } else {
    canvas.Brush().SetStyle(TBrushStyle::bsSolid);
    canvas.Brush().SetColor(Color());
    canvas.FillRect(ClientRect());
  }
  const TRect face = MainFaceRect();
  if (FKind == xskStandard) DrawStandardFace(canvas, face);
  else DrawFadingFace(canvas, face);
  DrawContent(canvas, face, Enabled() ? Font().Color() : XPDisabledTextColor);
}

void TXPBaseCustomSpeedButton::DrawStandardFace(TCanvas& canvas, const TRect& face) {
  switch (GetLookAndFeelMode()) {
    case TLookAndFeelMode::lmOwnLook:
      DrawImageFace(canvas, face);
      return;
    case TLookAndFeelMode::lmStyle:
      // The framework's styles offer no tool-button elements here: the classic drawing stands in.
      DrawNativeFace(canvas, face);
      return;
    default:
      DrawNativeFace(canvas, face);
      return;
  }
}

void TXPBaseCustomSpeedButton::DrawImageFace(TCanvas& canvas, const TRect& face) {
  HDC dc = canvas.Handle();
  const TRect client = ClientRect();
  // Paint has already laid down Color for an opaque button. The parent's background replaces it,
  // so that is what shows through transparent parts of the images.
  if (!Transparent()) PaintParentBackground(this, dc, &client);
  if (!HasDropDownPart()) {
    DrawFaceCell(dc, xpextctrls::TResourceManager::SpeedButton(), GetDrawState(), kButtonInner, face);
    return;
  }
  const TRect part = DropDownRect();
  // The main face and the drop-down part take their states from separate methods, so one can look
  // pressed while the other does not.
  DrawFaceCell(dc, xpextctrls::TResourceManager::SpeedSplit(), GetDrawState(), kSplitInner, face);
  const int partState = GetDropDownState();
  DrawFaceCell(dc, xpextctrls::TResourceManager::SpeedDropDown(), partState, kDropDownInner, part);
  const TPoint shift = IsPressedState(partState) && ShiftsWhenPressed() ? TPoint{1, 1} : TPoint{0, 0};
  DrawDropDownArrow(dc, part, Enabled() ? clBtnText : clBtnShadow, shift);
}

void TXPBaseCustomSpeedButton::DrawNativeFace(TCanvas& canvas, const TRect& face) {
  // Painting also brings FState in line with Enabled. A button enabled again returns to
  // bsExclusive if it is down in a group, otherwise to bsUp, and a disabled one stops dragging.
  if (!Enabled()) {
    FState = TButtonState::bsDisabled;
    FDragging = false;
  } else if (FState == TButtonState::bsDisabled) {
    FState = FDown && FGroupIndex != 0 ? TButtonState::bsExclusive : TButtonState::bsUp;
  }
  const bool pressed = FState == TButtonState::bsDown || FState == TButtonState::bsExclusive;
  TRect main = face;
  if (!FFlat && HasDropDownPart()) main.Right += 1;  // the two frames share a border
  DrawNativePart(canvas, main, pressed);
  // A latched group button is filled with the check inside its one pixel border; a flat one drops
  // it while hot.
  if (FState == TButtonState::bsExclusive && !(FFlat && FHot)) {
    FillCheckedPattern(canvas, Rect(face.Left + 1, face.Top + 1, face.Right - 1, face.Bottom - 1));
  }
  if (!HasDropDownPart()) return;
  const TRect part = DropDownRect();
  // The part sinks with the whole button, while FDropdownDown alone sinks only the part.
  const bool partPressed = pressed || FDropdownDown;
  DrawNativePart(canvas, part, partPressed);
  HDC dc = canvas.Handle();
  const TPoint shift = partPressed && ShiftsWhenPressed() ? TPoint{1, 1} : TPoint{0, 0};
  if (Enabled()) {
    DrawDropDownArrow(dc, part, clBtnText, shift);
  } else {
    // The highlight copy goes first, one pixel down and right, so the shadow arrow drawn over it
    // looks engraved.
    DrawDropDownArrow(dc, part, clBtnHighlight, TPoint{shift.X + 1, shift.Y + 1});
    DrawDropDownArrow(dc, part, clBtnShadow, shift);
  }
}

// One part of the classic face: flat buttons show an edge only while pressed, hot or designed;
// other buttons a push-button frame.
void TXPBaseCustomSpeedButton::DrawNativePart(TCanvas& canvas, const TRect& rect, bool pressed) {
  HDC dc = canvas.Handle();
  TRect r = rect;
  if (FFlat) {
    // Without BF_MIDDLE the inside is left alone, so a transparent button keeps the parent's
    // background; an opaque one gets its inside filled by DrawEdge.
    if (pressed || (FHot && FState != TButtonState::bsDisabled) || IsDesigning())
      DrawEdge(dc, r, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | (Transparent() ? 0 : BF_MIDDLE));
    else if (!Transparent())
      FillSolid(dc, r, Color());
    return;
  }
  DrawFrameControl(dc, r, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
}

void TXPBaseCustomSpeedButton::DrawFadingFace(TCanvas& canvas, const TRect&) {
  // The fade acts later, on the caption colour in DrawContent and the veil in DrawGlyph, so of the
  // face only the drop-down arrow reacts to a press here.
  DrawDesignTimeFrame(this);
  if (!HasDropDownPart()) return;
  const TPoint shift = IsPressedState(GetDropDownState()) && ShiftsWhenPressed() ? TPoint{1, 1} : TPoint{0, 0};
  DrawDropDownArrow(canvas.Handle(), DropDownRect(), Enabled() ? clBtnText : clBtnShadow, shift);
}

void TXPBaseCustomSpeedButton::CalcButtonLayout(TCanvas& canvas, const TRect& content, TPoint& glyphPos,
                                                TRect& captionRect) {
  // The caption is measured with the same flags and font that DrawCaption uses, so the computed
  // rectangle fits the drawn text.
  const TButtonGlyphLayout layout =
      CalcButtonGlyphLayout(canvas, content, Font(), Union(GetTextDrawFlags(), GetCaptionFormat()), Caption(), GlyphSize(),
                            FMargin, FSpacing, FLayout, TPoint{content.Left, content.Top});
  glyphPos = layout.GlyphPos;
  captionRect = layout.CaptionRect;
}

void TXPBaseCustomSpeedButton::DrawContent(TCanvas& canvas, const TRect& face, TColor color) {
  // The content keeps one pixel off the face's border. When pressed it moves as a whole, glyph and
  // caption together: 1 to 22 becomes 2 to 23.
  TRect content = Rect(face.Left + 1, face.Top + 1, face.Right - 1, face.Bottom - 1);
  if (ShiftsWhenPressed() && IsPressedState(GetDrawState())) content.Offset(1, 1);
  TPoint glyphPos;
  TRect captionRect;
  CalcButtonLayout(canvas, content, glyphPos, captionRect);
  const TSize glyph = GlyphSize();
  if (glyph.cx > 0 && glyph.cy > 0) DrawGlyph(canvas, glyphPos);
  if (Caption().empty()) return;
  TRect clipped;
  // A long caption is cut to the content area, and nothing is drawn if the two do not meet.
  if (!IntersectRect(clipped, captionRect, content)) return;
  // A disabled caption keeps the plain disabled colour Paint passed in.
  if (Enabled() && FKind == xskFading && CaptionFades())
    color = xpfade::FadeColor(color, FFadeMode, FFadeStep, FFadeStrength);
  DrawCaption(canvas, clipped, color);
}

void TXPBaseCustomSpeedButton::DrawCaption(TCanvas& canvas, const TRect& rect, TColor color) {
  DrawControlText(canvas, rect, Caption(), Font(), color, TAlignment::taCenter, TTextLayout::tlCenter,
                  Union(GetTextDrawFlags(), GetCaptionFormat()), TEllipsisPosition::epNone, 100);
}

// ---- TXPCustomSpeedButton ----

void TXPCustomSpeedButton::DrawGlyph(TCanvas& canvas, TPoint pos) {
  const TSize size = GlyphSize();
  if (size.cx <= 0 || size.cy <= 0) return;
  const TRect dest = Bounds(pos.X, pos.Y, size.cx, size.cy);
  // States lie side by side: index 2 with 16 pixel glyphs reads from 32 to 48.
  const TRect source = Bounds(GetGlyphIndex() * size.cx, 0, size.cx, size.cy);
  // With two or more pictures the index already picks the one to show. A single picture has no
  // disabled version, so a grey copy is made for that state; FGlyph itself stays unchanged.
  if (FNumGlyphs >= 2) {
    FGlyph->StretchDrawTo(canvas, source, dest);
  } else if (Enabled()) {
    FGlyph->Draw(canvas, dest);
  } else {
    T_AlphaBitmap grey;
    grey.Assign(FGlyph.get());
    grey.SetMonochrome(true);
    grey.Draw(canvas, dest);
  }
  const int alpha = SpeedButtonVeilAlpha(FFadeMode, FFadeStep, FFadeStrength);
  // The veil is read from the same cell as the glyph, so its strip must have the same layout.
  if (!FVeilBitmap || alpha <= 0) return;
  // The cap comes before the cast because a uint8_t would wrap: 256 would become 0 and the veil
  // would vanish.
  AlphaBlendDC(canvas.Handle(), dest.Left, dest.Top, size.cx, size.cy, FVeilBitmap->Canvas().Handle(), source.Left,
               source.Top, static_cast<uint8_t>(std::min(alpha, 255)), AC_SRC_ALPHA);
}
