// The extended panel: its kinds, border, window region and legacy stored values.
#include "xp/XPExtPanels.h"

#include <algorithm>
#include <cmath>

#include "base/RT_Numbers.h"
#include "platform/gui/Themes.h"
#include "xp/XPGraphics.h"
#include "xp/XPImageLists.h"
#include "xp/XPLookAndFeel.h"

using namespace gui;

namespace {

// Paints a container panel and keeps its window region and colour in step with its state. Setters
// store a value and invalidate; the next paint goes through PaintPanel, which saves the DC, draws
// the face for the kind and puts the border on top. The region follows the window: it is built
// once a window exists, rebuilt on a resize and removed before the window goes.
// FSettingDefaultColor is raised round the panel's own colour changes, so that the colour message
// in Dispatch can tell them from a colour set from outside.
void SolidFill(HDC dc, const TRect& r, TColor color) {
  // Callers count on this test: the top shadow and the frame pass rectangles that turn empty on a
  // very small panel.
  if (r.IsEmpty()) return;
  HBRUSH brush = CreateSolidBrush(ColorToRGBValue(color));
  FillRect(dc, r, brush);
  DeleteObject(brush);
}

// One-pixel lines as fills: a row from x1 to x2 and a column from y1 to y2, both ends included.
void Row(HDC dc, int y, int x1, int x2, TColor color) { SolidFill(dc, Rect(x1, y, x2 + 1, y + 1), color); }
void Column(HDC dc, int x, int y1, int y2, TColor color) { SolidFill(dc, Rect(x, y1, x + 1, y2 + 1), color); }

void Frame(HDC dc, const TRect& r, TColor color) {
  if (r.IsEmpty()) return;
  HBRUSH brush = CreateSolidBrush(ColorToRGBValue(color));
  FrameRect(dc, r, brush);
  DeleteObject(brush);
}

// Restores the DC's saved state when the drawing ends, also by an exception.
class TSavedDC {
 public:
  // SaveDC returns the level that RestoreDC needs, so nested saves made during the drawing are
  // undone as well.
  explicit TSavedDC(HDC dc) : FDC(dc), FSaved(SaveDC(dc)) {}
  ~TSavedDC() { RestoreDC(FDC, FSaved); }
  TSavedDC(const TSavedDC&) = delete;
  TSavedDC& operator=(const TSavedDC&) = delete;

 private:
  HDC FDC;
  int FSaved;
};

// A counted use of the antialiased renderer.
struct TGdiPlusUse {
  TGdiPlusUse() { AcquireGdiPlus(); }
  ~TGdiPlusUse() { ReleaseGdiPlus(); }
  // A copy would release a use that it never acquired.
  TGdiPlusUse(const TGdiPlusUse&) = delete;
  TGdiPlusUse& operator=(const TGdiPlusUse&) = delete;
};

}  // namespace

uint8_t WaveLightness(uint8_t l, int i, int n) {
  if (n <= 0) return l;
  const double v = std::sin(i - n / 2.0) * 3 + (l - i * 20.0 / n);
  return static_cast<uint8_t>(std::clamp<int64_t>(RoundHalfEven(std::clamp(v, 0.0, 255.0)), 0, 255));
}

// ---- Construction, properties ----

TXPCustomExtPanel::TXPCustomExtPanel(TComponent* owner) : TXPCustomControl(owner), FBitmap(std::make_unique<TBitmap>()) {
  // Changes made directly through Bitmap() repaint the panel by way of this handler.
  FBitmap->OnChange = [this](::TObject*) { Invalidate(); };
  SetBounds(FLeft, FTop, 185, 41);
  ControlStyle |= csAcceptsControls;
  ControlStyle &= ~csOpaque;
  FSettingDefaultColor = true;
  SetColor(clBtnFace);
  FSettingDefaultColor = false;
  // The field starts as true, and the setter returns early on an equal value. Clearing it first
  // makes the next call really take the face colour.
  FUseDefaultColor = false;
  SetUseDefaultColor(true);
  SetParentColor(false);
  TabStop = false;
}

// The bitmap is freed after this body has run; without its handler it can no longer call
// Invalidate on a panel that is being destroyed.
TXPCustomExtPanel::~TXPCustomExtPanel() { FBitmap->OnChange = nullptr; }

// The value is stored even when nothing is repainted now; a later SetKind invalidates the panel,
// and the stored value is then used.
void TXPCustomExtPanel::Changed(bool shows) {
  if (shows) Invalidate();
}

void TXPCustomExtPanel::SetKind(TXPExtPanelKind value) {
  if (value == FKind) return;
  FKind = value;
  // The region is settled before the children are realigned. Realigning is needed because
  // AdjustClientRect insets the child area for epkBackground alone.
  UpdatePanelRegion();
  Realign();
  Invalidate();
}

void TXPCustomExtPanel::SetTransparent(bool value) {
  if (value == FTransparent) return;
  FTransparent = value;
  if (BitmapKind()) {
    if (value) ControlStyle &= ~csOpaque;
    else ControlStyle |= csOpaque;
  }
  Invalidate();
}

void TXPCustomExtPanel::SetAlphaBlendValue(uint8_t value) {
  if (value == FAlphaBlendValue) return;
  FAlphaBlendValue = value;
  Invalidate();
}

void TXPCustomExtPanel::SetBitmap(const TBitmap* value) {
  FBitmap->Assign(value);
  // The flag is applied again after Assign, so that the panel's setting holds whatever the source
  // picture had. The repaint comes from the bitmap's OnChange handler.
  FBitmap->SetTransparent(FBitmapTransparent);
}

void TXPCustomExtPanel::SetBitmapTransparent(bool value) {
  if (value == FBitmapTransparent) return;
  FBitmapTransparent = value;
  FBitmap->SetTransparent(value);
  Changed(BitmapKind());
}

void TXPCustomExtPanel::SetStretching(TXPGraphicStretching value) {
  if (value == FStretching) return;
  FStretching = value;
  Changed(BitmapKind());
}
void TXPCustomExtPanel::SetAlignment(TAlignment value) {
  if (value == FAlignment) return;
  FAlignment = value;
  Changed(BitmapKind());
}
void TXPCustomExtPanel::SetLayout(TTextLayout value) {
  if (value == FLayout) return;
  FLayout = value;
  Changed(BitmapKind());
}

void TXPCustomExtPanel::SetBeginColor(TColor value) {
  if (value == FBeginColor) return;
  FBeginColor = value;
  Changed(GradientKind());
}
void TXPCustomExtPanel::SetEndColor(TColor value) {
  if (value == FEndColor) return;
  FEndColor = value;
  Changed(GradientKind());
}
void TXPCustomExtPanel::SetGradientStyle(TGradientPanelStyle value) {
  if (value == FGradientStyle) return;
  FGradientStyle = value;
  Changed(GradientKind());
}

void TXPCustomExtPanel::SetBorderColor(TColor value) {
  if (value == FBorderColor) return;
  FBorderColor = value;
  Changed(FKind == epkSimple);
}
void TXPCustomExtPanel::SetShowBorder(bool value) {
  if (value == FShowBorder) return;
  FShowBorder = value;
  Changed(FKind == epkSimple);
}
void TXPCustomExtPanel::SetShowTop(bool value) {
  if (value == FShowTop) return;
  FShowTop = value;
  Invalidate();
}
void TXPCustomExtPanel::SetShowBottom(bool value) {
  if (value == FShowBottom) return;
  FShowBottom = value;
  Changed(FKind == epkSimple);
}
void TXPCustomExtPanel::SetShowLeft(bool value) {
  if (value == FShowLeft) return;
  FShowLeft = value;
  Changed(FKind == epkSimple);
}
void TXPCustomExtPanel::SetShowRight(bool value) {
  if (value == FShowRight) return;
  FShowRight = value;
  Changed(FKind == epkSimple);
}
void TXPCustomExtPanel::SetRadius(int value) {
  if (value == FRadius) return;
  FRadius = value;
  Changed(FKind == epkSimple);
}
void TXPCustomExtPanel::SetRoundCorners(bool value) {
  if (value == FRoundCorners) return;
  FRoundCorners = value;
  Changed(FKind == epkSimple);
}

void TXPCustomExtPanel::SetUseDefaultColor(bool value) {
  if (value == FUseDefaultColor) return;
  FUseDefaultColor = value;
  if (value) {
    // SetColor leads to CM_COLORCHANGED, whose handler would turn FUseDefaultColor off again at
    // once if this flag were not raised. Switching the property off leaves the present colour in
    // place.
    FSettingDefaultColor = true;
    SetColor(XPFaceColor);
    FSettingDefaultColor = false;
  }
  Invalidate();
}

// ---- Stored form ----

void TXPCustomExtPanel::DefineProperties(TFiler& filer) {
  TXPCustomControl::DefineProperties(filer);
  filer.DefineBinaryProperty("Stretch", [this](TStream& s) { ReadStretch(s); }, nullptr, false);
  filer.DefineBinaryProperty("Caption", [this](TStream& s) { ReadCaption(s); }, nullptr, false);
}

void TXPCustomExtPanel::ReadStretch(TStream& stream) {
  // The length is checked before anything is read, so a value of a wrong size leaves Stretching
  // unchanged.
  if (stream.GetSize() - stream.Position() != 1)
    throw EReadError("Error reading " + ClassName() + ".Stretch: the value is not one Boolean byte");
  uint8_t value = 0;
  stream.ReadBuffer(&value, 1);
  SetStretching(value ? xgsStandard : xgsNone);
}

void TXPCustomExtPanel::ReadCaption(TStream& stream) {
  // The lower bound of 0 keeps a negative difference from becoming a huge unsigned size. An empty
  // value sets an empty text.
  std::string text(static_cast<std::size_t>(std::max<int64_t>(stream.GetSize() - stream.Position(), 0)), '\0');
  stream.ReadBuffer(text.data(), text.size());
  SetText(text);
}

void TXPCustomExtPanel::Loaded() {
  TXPCustomControl::Loaded();
  // While a form is loading outside the designer, a colour change does not clear UseDefaultColor.
  // A stored colour may therefore have replaced the face colour, and it is set here again once
  // loading is over.
  if (!FUseDefaultColor) return;
  FSettingDefaultColor = true;
  SetColor(XPFaceColor);
  FSettingDefaultColor = false;
}

// ---- Messages, layout, region ----

void TXPCustomExtPanel::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case CM_COLORCHANGED:
      // Three cases leave the property on: the panel's own colour change, and a change during
      // loading unless the panel is being designed. In the designer a colour that arrives from
      // elsewhere turns it off even while loading.
      if (!FSettingDefaultColor && (IsDesigning() || !(ComponentState() & csLoading))) FUseDefaultColor = false;
      break;
    case WM_NCDESTROY:
      FRegionSet = false;  // the region goes with the window
      break;
    default:
      break;
  }
  TXPCustomControl::Dispatch(m);
}

void TXPCustomExtPanel::Paint() {
  if (OnPaint) {
    OnPaint(this);
    return;
  }
  PaintPanel(Canvas().Handle());
}

void TXPCustomExtPanel::AdjustClientRect(TRect& r) {
  TXPCustomControl::AdjustClientRect(r);
  // The inset keeps children off the three outermost pixel rings of the frame. An area of (0, 0,
  // 185, 41) becomes (3, 3, 182, 38).
  if (FKind == epkBackground) r = Rect(r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3);
}

void TXPCustomExtPanel::Resize() {
  // The region is built from the client size, so one made for the old size would cut off a panel
  // that has grown.
  if (UsesPanelRegion()) {
    RemovePanelRegion();
    UpdatePanelRegion();
  }
  TXPCustomControl::Resize();
}

void TXPCustomExtPanel::CreateWnd() {
  TXPCustomControl::CreateWnd();
  // A new window has no region, whatever the flag said about the previous one.
  FRegionSet = false;
  UpdatePanelRegion();
}

void TXPCustomExtPanel::DestroyWnd() {
  // This must come before the inherited call, because taking the region away needs the window
  // handle.
  RemovePanelRegion();
  TXPCustomControl::DestroyWnd();
}

void TXPCustomExtPanel::RemovePanelRegion() {
  // Just a region that the panel itself set is removed; one set by other code stays. The flag is
  // cleared before the system call, so a nested call returns at once.
  if (!FRegionSet) return;
  FRegionSet = false;
  if (HandleAllocated()) SetWindowRgn(FHandle, nullptr, 1);
}

void TXPCustomExtPanel::UpdatePanelRegion() {
  if (!UsesPanelRegion()) {
    RemovePanelRegion();
    return;
  }
  // Without a window nothing is lost, since CreateWnd calls this method again.
  if (!HandleAllocated()) return;
  // After a successful call the system owns the region, so the handle must not be deleted or used
  // again here.
  SetWindowRgn(FHandle, CreatePanelRegion(), 1);
  FRegionSet = true;
}

bool TXPCustomExtPanel::SkipBitmap() { return false; }
bool TXPCustomExtPanel::UsesPanelRegion() { return false; }
// The system leaves out the right and bottom edges of the rectangle, hence the added 1: a client
// area of 185 x 41 gives the corner (186, 42).
HRGN TXPCustomExtPanel::CreatePanelRegion() { return CreateRoundRectRgn(0, 0, ClientWidth() + 1, ClientHeight() + 1, 5, 5); }

// At design time most kinds count as opaque, so that the panel stays visible. A simple panel with
// an alpha of 255 answers false there but true at run time, where DrawSimplePanel blends its
// colour at full strength.
bool TXPCustomExtPanel::IsPanelTransparent() {
  if (!FTransparent) return false;
  if (IsDesigning()) return FKind == epkBitmap || (FKind == epkSimple && FAlphaBlendValue <= 254);
  return true;
}

// ---- Painting ----

void TXPCustomExtPanel::PaintPanel(HDC dc) {
  if (!dc) return;
  TSavedDC saved(dc);
  switch (FKind) {
    case epkBackground: DrawBackgroundFrame(dc); break;
    case epkBitmap: DrawPanelBitmap(dc, true); break;
    case epkGradient: DrawPanelGradient(dc); break;
    case epkSimple: DrawSimplePanel(dc); break;
    case epkWavy: DrawWavyLines(dc, false); break;
    case epkVerticalWavy: DrawWavyLines(dc, true); break;
    case epkGradientWithBitmap:
      DrawPanelGradient(dc);
      // Passing false keeps the background fill from covering the gradient just drawn.
      DrawPanelBitmap(dc, false);
      break;
  }
  // The border comes last, or the face would paint over it.
  DrawPanelBorder(dc);
}

void TXPCustomExtPanel::DrawBackgroundFrame(HDC dc) {
  TRect r = ClientRect();
  switch (GetLookAndFeelMode()) {
    case TLookAndFeelMode::lmClassic:
      DrawFrameControl(dc, r, DFC_BUTTON, DFCS_BUTTONPUSH);
      return;
    case TLookAndFeelMode::lmStyle:
      DrawStyleElement(dc, TStyleElement::sePanel, r);
      return;
    default:
      break;
  }
  const int W = r.Width(), H = r.Height();
  const TColor outer = RGBColor(255, 247, 247);
  Frame(dc, Rect(0, 0, W, H), outer);
  Frame(dc, Rect(1, 1, W - 1, H - 1), outer);
  const TColor horizontal = RGBColor(160, 159, 156), vertical = RGBColor(187, 186, 184);
  // The frame is built in rings from the outside in: 0 and 1 in the outer tone, 2 in these two, 3
  // in white and shadow. With W = 185 ring 2 has its columns at 2 and 182. The columns are drawn
  // after the rows and so own the corner pixels.
  Row(dc, 2, 2, W - 3, horizontal);
  Row(dc, H - 3, 2, W - 3, horizontal);
  Column(dc, 2, 2, H - 3, vertical);
  Column(dc, W - 3, 2, H - 3, vertical);
  // The inside first, so that the inner edges round it stay visible.
  SolidFill(dc, Rect(4, 4, W - 3, H - 3), RGBColor(236, 233, 216));
  Column(dc, 3, 3, H - 4, clWhite);
  Row(dc, 3, 3, W - 4, clWhite);
  // Drawn after the white edges, the shadow takes the top right and bottom left corners that both
  // would cover.
  const TColor innerShadow = RGBColor(216, 216, 216);
  Column(dc, W - 4, 3, H - 4, innerShadow);
  Row(dc, H - 4, 3, W - 4, innerShadow);
}

void TXPCustomExtPanel::FillPanelBackground(HDC dc) {
  const TRect r = ClientRect();
  // A transparent panel fills nothing at run time, so what is already in the DC stays; in the
  // designer a hatch marks its area.
  if (!IsPanelTransparent()) SolidFill(dc, r, Color());
  else if (IsDesigning()) DrawHatchRect(dc, r, TBrushStyle::bsDiagCross, Color());
}

void TXPCustomExtPanel::DrawPanelBitmap(HDC dc, bool withBackground) {
  // The parent's background goes in first, as the picture may leave part of the client area
  // uncovered.
  if (withBackground && IsPanelTransparent()) PaintParentBackground(this, dc, nullptr);
  if (IsGraphicEmpty(FBitmap.get()) || SkipBitmap()) {
    if (withBackground) FillPanelBackground(dc);
    return;
  }
  const int bw = FBitmap->Width(), bh = FBitmap->Height();
  const int cw = ClientWidth(), ch = ClientHeight();
  // The divisions rely on the emptiness test above, which has already returned for an empty
  // picture.
  const double sx = static_cast<double>(cw) / bw, sy = static_cast<double>(ch) / bh;
  int w = bw, h = bh;
  switch (FStretching) {
    case xgsNone: break;
    case xgsStandard:
      w = cw;
      h = ch;
      break;
    case xgsProportional: {
      // The smaller factor keeps the whole picture inside the panel. A 100 x 100 picture in a 200
      // x 100 client area has the factors 2 and 1, so it stays 100 x 100, and centred it starts at
      // x = 50. Fractions of a pixel are cut off.
      const double s = std::min(sx, sy);
      w = static_cast<int>(bw * s);
      h = static_cast<int>(bh * s);
      break;
    }
    case xgsHorizontal:
      w = cw;
      h = static_cast<int>(bh * sx);
      break;
    case xgsVertical:
      w = static_cast<int>(bw * sy);
      h = ch;
      break;
  }
  int x = 0, y = 0;
  switch (FAlignment) {
    case TAlignment::taLeftJustify: x = 0; break;
    // When the picture is larger than the panel, x turns negative and its left part falls outside;
    // the centred and bottom cases work the same way.
    case TAlignment::taRightJustify: x = cw - w; break;
    case TAlignment::taCenter: x = (cw - w) / 2; break;
  }
  switch (FLayout) {
    case TTextLayout::tlTop: y = 0; break;
    case TTextLayout::tlCenter: y = (ch - h) / 2; break;
    case TTextLayout::tlBottom: y = ch - h; break;
  }
  if (withBackground) {
    HRGN savedClip = nullptr;
    // The clip is used for an opaque picture alone. A transparent one shows the background through
    // its key-coloured pixels, so the fill has to reach beneath it. The clip must end before the
    // picture itself is drawn.
    if (!FBitmapTransparent) BeginClipRect(dc, Bounds(x, y, w, h), savedClip, true);
    FillPanelBackground(dc);
    if (!FBitmapTransparent) EndClipRect(dc, savedClip);
  }
  HDC src = FBitmap->Canvas().Handle();
  // The top left pixel decides the transparent colour: every pixel of the same colour is left out,
  // also inside the picture.
  const TColor key = static_cast<TColor>(GetPixel(src, 0, 0));
  if (FStretching != xgsNone) {
    if (FBitmapTransparent) TransparentStretchBlit(dc, x, y, w, h, src, Rect(0, 0, bw, bh), key);
    else StretchBlt(dc, x, y, w, h, src, 0, 0, bw, bh, SRCCOPY);
  } else {
    if (FBitmapTransparent) TransparentBlit(dc, x, y, src, 0, 0, bw, bh, key);
    else BitBlt(dc, x, y, bw, bh, src, 0, 0, SRCCOPY);
  }
}

void TXPCustomExtPanel::DrawPanelGradient(HDC dc) {
  const TRect r = ClientRect();
  if (FGradientStyle != gsTopShadow) {
    DrawGradientRect(dc, r, FBeginColor, FEndColor, FGradientStyle == gsLeftToRight);
    return;
  }
  constexpr double kFactors[] = {0, 0.6, 0.8, 0.95};
  // Four one-pixel rows form the shadow, each with its own blend factor, and the panel's colour
  // fills the rest. On a panel 2 pixels high, rows 2 and 3 give rectangles without height, which
  // SolidFill skips.
  for (int i = 0; i < 4; ++i) SolidFill(dc, Rect(0, i, r.Width(), std::min(i + 1, r.Height())), BlendColors(FBeginColor, FEndColor, kFactors[i]));
  SolidFill(dc, Rect(0, 4, r.Width(), r.Height()), Color());
}

void TXPCustomExtPanel::DrawSimplePanel(HDC dc) {
  const TRect r = ClientRect();
  if (!IsPanelTransparent()) {
    SolidFill(dc, r, Color());
    return;
  }
  PaintParentBackground(this, dc, nullptr);
  // An alpha of 0 leaves the parent's background alone, apart from the designer's hatch. Otherwise
  // a bitmap filled with the panel's colour is blended over it; 128 gives about half of each.
  if (FAlphaBlendValue > 0) {
    if (r.IsEmpty()) return;
    TBitmap veil(r.Width(), r.Height(), TPixelFormat::pf32bit);
    SolidFill(veil.Canvas().Handle(), Rect(0, 0, r.Width(), r.Height()), Color());
    AlphaBlendDC(dc, 0, 0, r.Width(), r.Height(), veil.Canvas().Handle(), 0, 0, FAlphaBlendValue, 0);
  } else if (IsDesigning()) {
    DrawHatchRect(dc, r, TBrushStyle::bsDiagCross, Color());
  }
}

void TXPCustomExtPanel::DrawWavyLines(HDC dc, bool columns) {
  const TRect r = ClientRect();
  uint8_t h = 0, s = 0, l = 0;
  // Hue and saturation are taken once and kept; the lightness alone varies from line to line.
  ColorToHSL(Color(), h, s, l);
  const int n = columns ? r.Width() : r.Height();
  for (int i = 0; i < n; ++i) {
    const TColor c = HSLToColor(h, s, WaveLightness(l, i, n));
    SolidFill(dc, columns ? Rect(i, 0, i + 1, r.Height()) : Rect(0, i, r.Width(), i + 1), c);
  }
}

void TXPCustomExtPanel::DrawPanelBorder(HDC dc) {
  if (!FShowBorder) return;
  const TRect c = ClientRect();
  const int L = c.Left, T = c.Top, R = c.Right, B = c.Bottom;
  if (!FRoundCorners) {
    HPEN pen = CreatePen(PS_SOLID, 1, ColorToRGBValue(FBorderColor));
    HGDIOBJ old = SelectObject(dc, pen);
    // LineTo leaves out its end point, so running to R or B ends on the last pixel inside, while
    // the bottom and right lines themselves lie at B - 1 and R - 1.
    auto line = [dc](int x1, int y1, int x2, int y2) {
      MoveToEx(dc, x1, y1, nullptr);
      LineTo(dc, x2, y2);
    };
    if (FShowTop) line(L, T, R, T);
    if (FShowBottom) line(L, B - 1, R, B - 1);
    if (FShowLeft) line(L, T, L, B);
    if (FShowRight) line(R - 1, T, R - 1, B);
    // The pen must be out of the DC before it is deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
    return;
  }
  // The outline runs top, right, bottom, left, each side after the corner arc that leads into it
  // (drawn when both sides at the corner show). A hidden side breaks the outline there, so that
  // nothing is drawn along it; with every side shown it is one closed figure.
  const float r = static_cast<float>(FRadius), l = L, t = T, rr = R, b = B;
  const bool shown[4] = {FShowTop, FShowRight, FShowBottom, FShowLeft};
  auto addArc = [&](TFigure& f, int side) {
    switch (side) {
      case 0: AddFigureArc(f, l, t, r, r, 180, 90); break;
      case 1: AddFigureArc(f, rr - r - 1, t, r, r, 270, 90); break;
      case 2: AddFigureArc(f, rr - r - 1, b - r - 1, r, r, 0, 90); break;
      default: AddFigureArc(f, l, b - r - 1, r, r, 90, 90); break;
    }
  };
  auto addLine = [&](TFigure& f, int side) {
    switch (side) {
      case 0: AddFigureLine(f, l + r, t, rr - r - 1, t); break;
      case 1: AddFigureLine(f, rr - 1, t + r, rr - 1, b - r - 1); break;
      case 2: AddFigureLine(f, rr - r - 1, b - 1, l + r, b - 1); break;
      default: AddFigureLine(f, l, b - r - 1, l, t + r); break;
    }
  };
  std::vector<TFigure> figures(1);
  const int firstHidden = static_cast<int>(std::find(shown, shown + 4, false) - shown);
  if (firstHidden == 4) {
    for (int side = 0; side < 4; ++side) {
      addArc(figures[0], side);
      addLine(figures[0], side);
    }
    figures[0].Closed = true;
  } else {
    // The walk starts just after a hidden side, so a run of visible sides is never split at the
    // array's end. With only the bottom hidden it visits left, top, right, bottom: left gets no
    // arc, top and right do, and one open figure results. It ends on the hidden side, so the last
    // figure in the list is always empty.
    for (int k = 1; k <= 4; ++k) {
      const int side = (firstHidden + k) % 4;
      if (!shown[side]) {
        if (!figures.back().Parts.empty()) figures.emplace_back();
        continue;
      }
      if (shown[(side + 3) % 4]) addArc(figures.back(), side);
      addLine(figures.back(), side);
    }
  }
  TGdiPlusUse renderer;
  // The border shares the panel's alpha here, but 0 means a fully opaque line, not an invisible
  // one.
  StrokeFigures(dc, figures, ColorToRGBValue(FBorderColor), FAlphaBlendValue > 0 ? FAlphaBlendValue : 255, 1);
}
