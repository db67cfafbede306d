/*
 * Implements three colour pickers on one pattern: mouse and arrow keys end in a setter that clamps
 * the value, returns early if nothing changed, stores it, fires the change event and repaints. A
 * press of the left button takes the focus and starts a drag, which mouse moves continue until a
 * button is released. Painting and picking use matching formulas, so a click selects what is drawn
 * under it. The honeycomb reads positions from tables that must be rebuilt after a metric changes,
 * and the hue-saturation field draws a bitmap that must be refilled after a resize.
 */
#include "xp/controls/XPColorCtrls.h"

#include <algorithm>
#include <cmath>

#include "base/RT_Numbers.h"
#include "platform/gui/Winapi.h"
#include "xp/XPImageLists.h"
#include "xp/XPLookAndFeel.h"
#include "xp/XPUtils.h"

using namespace gui;

namespace {

constexpr int kRows = 13;

// Rounds to the nearest integer, halves to the even neighbour.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

int Clamp255(int v) { return std::clamp(v, 0, 255); }

// The number of cells in honeycomb row k.
int RowCells(int k) { return k <= 6 ? 7 + k : 19 - k; }

// Focus changes repaint; the pickers want the arrow keys. True when the message was handled.
bool PickerMessage(TXPCustomControl& control, TMessage& msg) {
  // The calls name TXPCustomControl::Dispatch outright because a plain virtual call would come
  // back here through the picker's own override, without end. The inherited handling goes first so
  // that the arrow-key bit is added to the Result it leaves.
  switch (msg.Msg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      control.TXPCustomControl::Dispatch(msg);
      control.Invalidate();
      return true;
    case WM_GETDLGCODE:
      control.TXPCustomControl::Dispatch(msg);
      msg.Result |= DLGC_WANTARROWS;
      return true;
    default:
      return false;
  }
}

// Does nothing if the control has the focus, cannot take it or has no window yet; the mouse press
// that led here still picks a value.
void TakeFocus(TWinControl& control) {
  if (!control.Focused() && control.CanFocus() && control.HandleAllocated()) control.SetFocus();
}

// The hexagon outline at (x, y, w, h, s): the left and upper edges, then the right and lower ones.
void HexagonOutline(TCanvas& canvas, int x, int y, int w, int h, int s, TColor upper, TColor lower) {
  // c is the column of both tips, r and b the last column and row inside the box: for w = 14 and h
  // = 15, x + 7, x + 13 and y + 14.
  const int c = x + w / 2;
  const int r = x + w - 1, b = y + h - 1;
  canvas.Pen().SetColor(upper);
  canvas.Polyline({{x, b - s}, {x, y + s}, {c, y}, {r, y + s}});
  canvas.Pen().SetColor(lower);
  canvas.Polyline({{r, y + s}, {r, b - s}, {c, b}, {x, b - s}});
}

}  // namespace

// Builds the shape from rectangles: s rows at the top, each two pixels wider per side than the one
// above, their mirror image at the bottom and one block between. For w = 14, h = 15, s = 3 the
// sloped rows cover x + 5 to x + 7, x + 3 to x + 9 and x + 1 to x + 11, and nine full rows follow.
void FillHexagon(TCanvas& canvas, int x, int y, int w, int h, int s) {
  for (int r = 0; r < s; ++r) {
    const int from = x + 2 * (s - r) - 1, to = x + w - 2 * (s - r);
    canvas.FillRect(TRect(from, y + r, to, y + r + 1));
    canvas.FillRect(TRect(from, y + h - 1 - r, to, y + h - r));
  }
  if (h - 2 * s > 0) canvas.FillRect(TRect(x, y + s, x + w, y + h - s));
}

// ---- THexagonalColorControl ----

THexagonalColorControl::THexagonalColorControl(TComponent* owner) : TXPCustomControl(owner) {
  TabStop = true;
  SetParentColor(true);
  ControlStyle |= csOpaque;
  RebuildGeometry();
  SetBounds(0, 0, FixedWidth(), FixedHeight());
}

// The widest row has 13 cells and no shift. Scaling rounds each metric on its own, so twice the
// half distance may differ from a cell's width, and the larger sum is taken. By default both are
// 182, and the gap on both sides makes 188.
int THexagonalColorControl::FixedWidth() const {
  return std::max(2 * FHexXHalfDist + 12 * FHexXSize, 13 * FHexXSize) + 2 * FSelGap;
}
int THexagonalColorControl::FixedHeight() const { return 14 * FHexYDist + 2 * FHexYSize + 2 * FSelGap; }

// Must run again whenever one of the six metrics changes, since painting, hit testing and the Up
// and Down keys read these tables. Cells are numbered row by row while the rows grow from 7 to 13
// cells and shrink back to 7.
void THexagonalColorControl::RebuildGeometry() {
  FHexHeight = 12 * FHexYDist + FHexYSize;
  int index = 0;
  for (int k = 0; k < kRows; ++k) {
    const int shift = k <= 6 ? 6 - k : k - 6;
    for (int c = 0; c < RowCells(k); ++c, ++index) {
      FXCoords[index] = shift * FHexXHalfDist + FSelGap + c * FHexXDist;
      FYCoords[index] = k * FHexYDist + FSelGap;
      // Index distances to the upper-left and lower-right neighbours. Cell 0 plus 8 is cell 8, the
      // second of row 1, half a cell further right; cell 8 minus 8 leads back. Below row 6 the
      // rows are indented again, so the step down stops growing there.
      FDecCounts[index] = k <= 6 ? 7 + k : 20 - k;
      FIncCounts[index] = k <= 5 ? 8 + k : (k == 6 ? 13 : 19 - k);
    }
  }
  // Even greys form an upper row of eight and odd ones a lower row of seven, half a cell apart, so
  // consecutive greys zigzag: by default greys 0, 1 and 2 start at x = 38, 45 and 52.
  for (int m = 0; m <= 7; ++m) {
    FGreyXCoords[2 * m] = FSelGap + FHexXHalfDist + (m + 2) * FHexXDist;
    FGreyYCoords[2 * m] = FSelGap + FHexHeight + FHexYDist;
  }
  for (int m = 0; m <= 6; ++m) {
    FGreyXCoords[2 * m + 1] = (m + 3) * FHexXDist + FSelGap;
    FGreyYCoords[2 * m + 1] = FSelGap + FHexHeight + 2 * FHexYDist;
  }
  FBigHexX1 = FSelGap;
  FBigHexX2 = FixedWidth() - 2 * FHexXSize - FSelGap - 1;
  FBigHexY = FSelGap + FHexHeight + FHexYSize / 2;
}

// The requested width and height are ignored, so callers that only want the size refreshed can
// pass zeros.
void THexagonalColorControl::SetBounds(int left, int top, int, int) {
  TXPCustomControl::SetBounds(left, top, FixedWidth(), FixedHeight());
}

void THexagonalColorControl::ChangeScale(int M, int D) {
  // The metrics are scaled before the final SetBounds, which derives the size from them. Equal M
  // and D change nothing, and a zero D gives no ratio.
  if (M != D && D != 0) {
    for (int* metric : {&FHexXSize, &FHexYSize, &FHexXDist, &FHexYDist, &FHexXHalfDist, &FSelGap})
      *metric = MulDiv(*metric, M, D);
    RebuildGeometry();
  }
  TXPCustomControl::ChangeScale(M, D);
  SetBounds(Left(), Top(), 0, 0);
}

void THexagonalColorControl::Loaded() {
  TXPCustomControl::Loaded();
  RebuildGeometry();
  SetBounds(Left(), Top(), 0, 0);
}

TColor THexagonalColorControl::SelectedColor() const {
  if (FSelectedIndex >= 0) return xpcolors::kHoneycombColors[FSelectedIndex];
  if (FSelectedIndex == kWhite) return 0xFFFFFF;
  if (FSelectedIndex <= kFirstGrey) return xpcolors::GreyColor(kFirstGrey - FSelectedIndex);
  return 0;
}

void THexagonalColorControl::SetSelectedColor(TColor value) {
  int index = kNone;
  if (value == 0xFFFFFF) index = kWhite;
  else if (value == 0) index = kBlack;
  else {
    for (int i = 0; i < xpcolors::kHoneycombCount && index == kNone; ++i)
      if (xpcolors::kHoneycombColors[i] == value) index = i;
    for (int i = 0; i < xpcolors::kGreyCount && index == kNone; ++i)
      if (xpcolors::GreyColor(i) == value) index = kFirstGrey - i;
  }
  SetSelectedIndex(index);
}

void THexagonalColorControl::SetSelectedIndex(int value) {
  value = std::clamp(value, kFirstGrey - (xpcolors::kGreyCount - 1), xpcolors::kHoneycombCount - 1);
  if (value > kFirstGrey && value < kBlack) value = kNone;
  // This return keeps a drag inside one cell from firing again and stops a handler that sets the
  // same index from looping. The index is stored before DoChange, so the handler reads the new
  // one.
  if (value == FSelectedIndex) return;
  FSelectedIndex = value;
  DoChange();
  Invalidate();
}

void THexagonalColorControl::DoChange() {
  if (OnChange) OnChange(this);
}

// Draws four outlines, ring d lying d pixels outside the hexagon. Ring 2 shows the focus: black
// with it, white without. Ring 3 needs three pixels, the default FSelGap, so the frame of a cell
// at the border still fits. The order counts where outlines touch, because the later one wins.
void THexagonalColorControl::DrawFrame(TCanvas& canvas, int x, int y, int w, int h, int s) {
  auto ring = [&](int d, TColor upper, TColor lower) {
    HexagonOutline(canvas, x - d, y - d, w + 2 * d, h + 2 * d, s, upper, lower);
  };
  const TColor focus = Focused() ? TColor(0) : TColor(0xFFFFFF);
  ring(1, 0xFFFFFF, 0xFFFFFF);
  ring(2, focus, focus);
  ring(0, 0, clSilver);
  ring(3, clSilver, 0);
}

void THexagonalColorControl::Paint() {
  TCanvas& canvas = Canvas();
  // The styled look (mode 2) would paint the style's background here; it is never active.
  PaintParentBackground(this, canvas.Handle());
  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  // The slope is a quarter of the height, 15 / 4 = 3. Rows are 15 high but 12 apart, so the bottom
  // slopes of one row share their three lines with the top slopes of the next.
  const int s = FHexYSize / 4;
  for (int i = 0; i < xpcolors::kHoneycombCount; ++i) {
    canvas.Brush().SetColor(xpcolors::kHoneycombColors[i]);
    FillHexagon(canvas, FXCoords[i], FYCoords[i], FHexXSize, FHexYSize, s);
  }
  for (int i = 0; i < xpcolors::kGreyCount; ++i) {
    canvas.Brush().SetColor(xpcolors::GreyColor(i));
    FillHexagon(canvas, FGreyXCoords[i], FGreyYCoords[i], FHexXSize, FHexYSize, s);
  }
  const int bw = 2 * FHexXSize, bh = 2 * FHexYSize + 1, bs = FHexYSize / 2;
  // Each large hexagon is filled black and then again one pixel smaller on every side, which
  // leaves a black edge around the white one too.
  for (const auto& [x, colour] : {std::pair{FBigHexX1, TColor(0xFFFFFF)}, std::pair{FBigHexX2, TColor(0)}}) {
    canvas.Brush().SetColor(0);
    FillHexagon(canvas, x, FBigHexY, bw, bh, bs);
    canvas.Brush().SetColor(colour);
    FillHexagon(canvas, x + 1, FBigHexY + 1, bw - 2, bh - 2, bs - 1);
  }
  if (FSelectedIndex >= 0)
    DrawFrame(canvas, FXCoords[FSelectedIndex], FYCoords[FSelectedIndex], FHexXSize, FHexYSize, s);
  else if (FSelectedIndex <= kFirstGrey) {
    const int g = kFirstGrey - FSelectedIndex;
    DrawFrame(canvas, FGreyXCoords[g], FGreyYCoords[g], FHexXSize, FHexYSize, s);
  } else if (FSelectedIndex == kWhite || FSelectedIndex == kBlack) {
    // With bw - 1 = 27 the outline's tip falls on x + 13, the column of the fill's one-pixel top
    // row.
    DrawFrame(canvas, FSelectedIndex == kWhite ? FBigHexX1 : FBigHexX2, FBigHexY, bw - 1, bh, bs);
  }
}

// Tries cells, greys, white and black in that order; a miss leaves the selection as it was. Cells
// count as rectangles without their outer eighths: for height 15 the lines cy + 1 to cy + 12,
// exactly the row distance of 12, so neighbouring rows neither overlap nor leave a gap.
void THexagonalColorControl::HitTest(int x, int y) {
  FMouseOnCell = false;
  auto inCell = [&](int cx, int cy) {
    return x >= cx && x < cx + FHexXSize && y >= cy + FHexYSize / 8 && y < cy + FHexYSize * 7 / 8;
  };
  int hit = 0;
  bool found = false;
  for (int i = 0; i < xpcolors::kHoneycombCount && !found; ++i)
    if (inCell(FXCoords[i], FYCoords[i])) hit = i, found = true;
  for (int i = 0; i < xpcolors::kGreyCount && !found; ++i)
    if (inCell(FGreyXCoords[i], FGreyYCoords[i])) hit = kFirstGrey - i, found = true;
  auto inBig = [&](int bx) {
    return x >= bx && x < bx + 2 * FHexXSize && y >= FBigHexY + FHexYSize / 4 && y < FBigHexY + FHexYSize * 7 / 4;
  };
  if (!found && inBig(FBigHexX1)) hit = kWhite, found = true;
  if (!found && inBig(FBigHexX2)) hit = kBlack, found = true;
  if (!found) return;
  // Set before the selection changes, so an OnChange handler already sees it.
  FMouseOnCell = true;
  SetSelectedIndex(hit);
}

void THexagonalColorControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TXPCustomControl::MouseDown(button, shift, x, y);
  if (button != TMouseButton::mbLeft) return;
  TakeFocus(*this);
  FMouseDown = true;
  HitTest(x, y);
}

void THexagonalColorControl::MouseMove(TShiftState shift, int x, int y) {
  TXPCustomControl::MouseMove(shift, x, y);
  if (FMouseDown) HitTest(x, y);
}

void THexagonalColorControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  FMouseDown = false;
  TXPCustomControl::MouseUp(button, shift, x, y);
}

// Left and Right walk one chain: cells 0 to 126, white, greys 0 to 14, black. It stops at both
// ends, and with nothing selected either key goes to cell 0. Greys count down from -10 to -24, so
// a step left adds 1.
void THexagonalColorControl::StepLeft() {
  const int i = FSelectedIndex;
  const int lastGrey = kFirstGrey - (xpcolors::kGreyCount - 1);
  if (i == 0) return;
  if (i == kWhite) SetSelectedIndex(xpcolors::kHoneycombCount - 1);
  else if (i == kFirstGrey) SetSelectedIndex(kWhite);
  else if (i == kBlack) SetSelectedIndex(lastGrey);
  else if (i < kFirstGrey) SetSelectedIndex(i + 1);
  else if (i > 0) SetSelectedIndex(i - 1);
  else SetSelectedIndex(0);  // nothing selected
}

void THexagonalColorControl::StepRight() {
  const int i = FSelectedIndex;
  const int lastGrey = kFirstGrey - (xpcolors::kGreyCount - 1);
  if (i == kBlack) return;
  // The last grey and the last cell must be tested before the plain steps: -25 and 127 would be
  // clamped back to where they started and the selection would stick.
  if (i == lastGrey) SetSelectedIndex(kBlack);
  else if (i == kWhite) SetSelectedIndex(kFirstGrey);
  else if (i == xpcolors::kHoneycombCount - 1) SetSelectedIndex(kWhite);
  else if (i <= kFirstGrey) SetSelectedIndex(i - 1);
  else SetSelectedIndex(i + 1);  // a cell, or nothing (-1 to 0)
}

void THexagonalColorControl::KeyDown(WORD& key, TShiftState shift) {
  TXPCustomControl::KeyDown(key, shift);
  const int i = FSelectedIndex;
  // A key cleared by the inherited call does nothing here. Up and Down jump by the row distances,
  // but step once left or right when the target falls outside the cells or no cell is selected: Up
  // from cell 3 gives 2, since 3 is less than 7.
  switch (key) {
    case VK_LEFT: StepLeft(); break;
    case VK_RIGHT: StepRight(); break;
    case VK_UP:
      if (i >= 0 && i >= FDecCounts[i]) SetSelectedIndex(i - FDecCounts[i]);
      else StepLeft();
      break;
    case VK_DOWN:
      if (i >= 0 && i + FIncCounts[i] < xpcolors::kHoneycombCount) SetSelectedIndex(i + FIncCounts[i]);
      else StepRight();
      break;
    default: return;
  }
  key = 0;
}

void THexagonalColorControl::Dispatch(TMessage& msg) {
  // Reporting the background as erased avoids flicker; Paint lays down the parent's background
  // itself.
  if (msg.Msg == WM_ERASEBKGND) {
    msg.Result = 1;
    return;
  }
  if (!PickerMessage(*this, msg)) TXPCustomControl::Dispatch(msg);
}

// ---- TLuminationColorControl ----

TLuminationColorControl::TLuminationColorControl(TComponent* owner) : TXPCustomControl(owner) {
  TabStop = true;
  ControlStyle |= csOpaque;
  SetBounds(0, 0, 25, 270);
}

void TLuminationColorControl::SetLumination(int value) {
  value = Clamp255(value);
  if (value == FLumination) return;
  FLumination = value;
  DoChange();
  Invalidate();
}
// This setter and the next two change the look and not the value, so they repaint without firing
// OnChange. The arrow size also moves the bar's ends, which MarkerPoints and LuminationAt take
// from it.
void TLuminationColorControl::SetArrowSize(int value) {
  if (value == FArrowSize) return;
  FArrowSize = value;
  Invalidate();
}
void TLuminationColorControl::SetBarColor(TColor value) {
  if (value == FBarColor) return;
  FBarColor = value;
  Invalidate();
}
void TLuminationColorControl::SetBarWidth(int value) {
  if (value == FBarWidth) return;
  FBarWidth = value;
  Invalidate();
}
void TLuminationColorControl::DoChange() {
  if (OnChange) OnChange(this);
}

std::array<TPoint, 3> TLuminationColorControl::MarkerPoints() {
  const int h = Height(), a = FArrowSize;
  // The marker moves over the height less one arrow size at each end. At height 270, arrow 7 and
  // value 128, v is 128 and the tip lies at y = 134; 255 puts it at 7, the bar's first row, and 0
  // at 262, its last.
  const int v = RoundEven(FLumination * double(h - 2 * a) / 256.0);
  return {TPoint{FBarWidth + 3, h - v - a - 1}, TPoint{FBarWidth + a + 3, h - 2 * a - v - 1},
          TPoint{FBarWidth + a + 3, h - v - 1}};
}

int TLuminationColorControl::LuminationAt(int y) {
  // Inverts MarkerPoints: y = 134 gives 256 * (270 - 134 - 7 - 1) / 256 = 128. A drag beyond the
  // bar gives values such as 256 or -1, which SetLumination clamps. Without room between the arrow
  // margins the result is 0, which avoids dividing by zero.
  const int span = Height() - 2 * FArrowSize;
  if (span <= 0) return 0;
  return RoundEven(256.0 * (Height() - y - FArrowSize - 1) / span);
}

namespace {

// Rows top..bottom - 1 of the bar, channel by channel from `from` (first row) to `to` (last row).
void BarGradient(TCanvas& canvas, int width, int top, int bottom, COLORREF from, COLORREF to) {
  const int n = bottom - top;
  for (int i = 0; i < n; ++i) {
    auto channel = [&](int shift) {
      const int a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
      // Dividing by n - 1 makes the first row exactly `from` and the last exactly `to`. A single
      // row takes `from`, as the divisor would be zero.
      return n > 1 ? a + MulDiv(b - a, i, n - 1) : a;
    };
    canvas.Brush().SetColor(channel(0) | (channel(8) << 8) | (channel(16) << 16));
    canvas.FillRect(TRect(0, top + i, width, top + i + 1));
  }
}

}  // namespace

void TLuminationColorControl::Paint() {
  TCanvas& canvas = Canvas();
  PaintParentBackground(this, canvas.Handle());
  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  const COLORREF bar = ColorToRGBValue(FBarColor);
  // The halves meet at mid-height, and both contain the pure bar colour: at height 270 in rows 134
  // and 135.
  BarGradient(canvas, FBarWidth, FArrowSize, Height() / 2, 0xFFFFFF, bar);
  BarGradient(canvas, FBarWidth, Height() / 2, Height() - FArrowSize, bar, 0);
  const auto points = MarkerPoints();
  canvas.Pen().SetColor(clBtnText);
  canvas.Brush().SetColor(Focused() ? clBtnText : clBtnShadow);
  canvas.Polygon({points[0], points[1], points[2]});
}

void TLuminationColorControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TXPCustomControl::MouseDown(button, shift, x, y);
  if (button != TMouseButton::mbLeft) return;
  TakeFocus(*this);
  FMouseDown = true;
  SetLumination(LuminationAt(y));
}
void TLuminationColorControl::MouseMove(TShiftState shift, int x, int y) {
  TXPCustomControl::MouseMove(shift, x, y);
  if (FMouseDown) SetLumination(LuminationAt(y));
}
void TLuminationColorControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  FMouseDown = false;
  TXPCustomControl::MouseUp(button, shift, x, y);
}

void TLuminationColorControl::KeyDown(WORD& key, TShiftState shift) {
  TXPCustomControl::KeyDown(key, shift);
  if (key == VK_LEFT || key == VK_UP) SetLumination(FLumination + 8);
  else if (key == VK_RIGHT || key == VK_DOWN) SetLumination(FLumination - 8);
  else return;
  key = 0;
}

void TLuminationColorControl::Dispatch(TMessage& msg) {
  if (msg.Msg == WM_ERASEBKGND) {
    msg.Result = 1;
    return;
  }
  if (!PickerMessage(*this, msg)) TXPCustomControl::Dispatch(msg);
}

// ---- THueSaturationColorControl ----

THueSaturationColorControl::THueSaturationColorControl(TComponent* owner)
    : TXPCustomControl(owner), FHueSatBitmap(std::make_unique<TBitmap>()) {
  TabStop = true;
  ControlStyle |= csOpaque;
  // FillField writes each pixel as one 32-bit word, so the format must stay at 32 bits.
  FHueSatBitmap->SetPixelFormat(TPixelFormat::pf32bit);
  SetBounds(0, 0, 256, 256);
}

THueSaturationColorControl::~THueSaturationColorControl() = default;

void THueSaturationColorControl::SetHue(int value) {
  value = Clamp255(value);
  if (value == FHue) return;
  FHue = value;
  DoHueChange();
  Invalidate();
}
void THueSaturationColorControl::SetSaturation(int value) {
  value = Clamp255(value);
  if (value == FSaturation) return;
  FSaturation = value;
  DoSatChange();
  Invalidate();
}
void THueSaturationColorControl::DoHueChange() {
  if (OnHueChange) OnHueChange(this);
}
void THueSaturationColorControl::DoSatChange() {
  if (OnSatChange) OnSatChange(this);
}

void THueSaturationColorControl::FillField() {
  const int w = Width(), h = Height();
  if (w <= 0 || h <= 0) return;
  FHueSatBitmap->SetSize(w, h);
  for (int y = 0; y < h; ++y) {
    auto* row = static_cast<uint32_t*>(FHueSatBitmap->ScanLine(y));
    const int sat = Clamp255(RoundEven(256.0 * (h - y - 1) / h));
    for (int x = 0; x < w; ++x) {
      // The clamp guards the narrowing cast: at width 1000, x = 999 rounds to 256, which would
      // wrap to hue 0 in a byte.
      const TColor c = HSLToColor(static_cast<uint8_t>(Clamp255(RoundEven(256.0 * x / w))),
                                  static_cast<uint8_t>(sat), 128);
      // 32-bit rows hold blue, green, red, alpha.
      row[x] = 0xFF000000u | (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
    }
  }
  FHueSatBitmap->Changed();
}

void THueSaturationColorControl::SetBounds(int left, int top, int width, int height) {
  // Compared before the inherited call, after which Width() and Height() may already be the new
  // ones. Without a window the fill is left to CreateWnd.
  const bool resized = width != Width() || height != Height();
  TXPCustomControl::SetBounds(left, top, width, height);
  if (resized && HandleAllocated()) FillField();
}

void THueSaturationColorControl::CreateWnd() {
  TXPCustomControl::CreateWnd();
  FillField();
}

void THueSaturationColorControl::Paint() {
  TCanvas& canvas = Canvas();
  canvas.Draw(0, 0, FHueSatBitmap.get());
  // Puts the current point back into pixels, with saturation 0 on the bottom row. The four bars
  // start five pixels from the centre, so the picked colour stays visible.
  const int x = RoundEven(FHue * double(Width()) / 256.0);
  const int y = Height() - RoundEven(FSaturation * double(Height()) / 256.0) - 1;
  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  canvas.Brush().SetColor(Focused() ? clBtnText : clBtnHighlight);
  canvas.FillRect(TRect(x - 9, y - 1, x - 4, y + 2));
  canvas.FillRect(TRect(x + 5, y - 1, x + 10, y + 2));
  canvas.FillRect(TRect(x - 1, y - 9, x + 2, y - 4));
  canvas.FillRect(TRect(x - 1, y + 5, x + 2, y + 10));
}

void THueSaturationColorControl::PickAt(int x, int y) {
  if (Width() <= 0 || Height() <= 0) return;
  // Each setter fires its own event, so an OnHueChange handler still reads the old saturation.
  // Points outside the control during a drag give values out of range, which the setters clamp.
  SetHue(RoundEven(256.0 * x / Width()));
  SetSaturation(RoundEven(256.0 * (Height() - y - 1) / Height()));
}

void THueSaturationColorControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TXPCustomControl::MouseDown(button, shift, x, y);
  if (button != TMouseButton::mbLeft) return;
  TakeFocus(*this);
  FMouseDown = true;
  PickAt(x, y);
}
void THueSaturationColorControl::MouseMove(TShiftState shift, int x, int y) {
  TXPCustomControl::MouseMove(shift, x, y);
  if (FMouseDown) PickAt(x, y);
}
void THueSaturationColorControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  FMouseDown = false;
  TXPCustomControl::MouseUp(button, shift, x, y);
}

void THueSaturationColorControl::KeyDown(WORD& key, TShiftState shift) {
  TXPCustomControl::KeyDown(key, shift);
  switch (key) {
    case VK_LEFT: SetHue(FHue - 8); break;
    case VK_RIGHT: SetHue(FHue + 8); break;
    case VK_UP: SetSaturation(FSaturation + 8); break;
    case VK_DOWN: SetSaturation(FSaturation - 8); break;
    default: return;
  }
  key = 0;
}

void THueSaturationColorControl::Dispatch(TMessage& msg) {
  if (msg.Msg == WM_ERASEBKGND) {
    msg.Result = 1;
    return;
  }
  if (!PickerMessage(*this, msg)) TXPCustomControl::Dispatch(msg);
}
