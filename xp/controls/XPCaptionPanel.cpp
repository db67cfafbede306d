// The caption panel (see XPButton.h). With w the caption's text width, a top tab is the left edge
// image at (2, 2), white bands over x 9..13 and w + 13..w + 17 down from y 3, a black line at y 2
// from x 9 to w + 17, the right edge image at (w + 17, 2) and the caption at (13, 3) in black on
// white; the other edges mirror or rotate that construction.
#include <algorithm>
#include <vector>

#include "xp/XPUtils.h"
#include "xp/controls/XPButton.h"

using namespace gui;

namespace {

// The edge images contain just black and white, so red can mark the pixels outside the tab;
// AddMasked makes them transparent and the panel's background shows there.
constexpr TColor kEdgeKey = clRed;
constexpr TColor kGripColor = 0xA0A0A0;

// From and To are the ends of the black diagonal. Seed is a pixel on the tab's side of it and must
// not lie on the line, or the fill would recolour the line itself.
struct TEdgeImage {
  TPoint From, To, Seed;
};
// Horizontal images are 7 x 14, vertical ones 14 x 7.
constexpr TEdgeImage kHorzEdges[4] = {{{0, 13}, {6, 0}, {5, 12}}, {{6, 13}, {0, 0}, {1, 5}},
                                      {{0, 0}, {6, 13}, {6, 1}}, {{6, 0}, {0, 13}, {1, 1}}};
// The order is fixed by the indexes in PaintTabCaption: 0 and 1 are the upper and lower edge of a
// right tab, 2 and 3 those of a left tab.
constexpr TEdgeImage kVertEdges[4] = {{{13, 6}, {0, 0}, {1, 5}}, {{0, 6}, {13, 0}, {1, 1}},
                                      {{0, 6}, {13, 0}, {13, 1}}, {{13, 6}, {0, 0}, {13, 5}}};

// Fills the 4-connected area of `seed`'s colour with `fill`, bounded by other colours.
void FloodFillPixels(TCanvas& canvas, int w, int h, TPoint seed, TColor fill) {
  const TColor target = canvas.Pixel(seed.X, seed.Y);
  // Filled pixels must stop matching the target colour; with equal colours the loop would never
  // end.
  if (target == fill) return;
  std::vector<TPoint> stack{seed};
  while (!stack.empty()) {
    const TPoint p = stack.back();
    stack.pop_back();
    // A pixel can be pushed several times; once filled it fails the colour test and is dropped.
    // Stepping only in four directions keeps the fill from slipping between diagonally touching
    // pixels of the line.
    if (p.X < 0 || p.Y < 0 || p.X >= w || p.Y >= h || canvas.Pixel(p.X, p.Y) != target) continue;
    canvas.SetPixel(p.X, p.Y, fill);
    stack.push_back({p.X + 1, p.Y});
    stack.push_back({p.X - 1, p.Y});
    stack.push_back({p.X, p.Y + 1});
    stack.push_back({p.X, p.Y - 1});
  }
}

// A triangle on the red transparent background: the black diagonal and one side of it white.
void BuildEdgeImages(TImageList& list, int w, int h, const TEdgeImage (&edges)[4]) {
  list.SetSize(w, h);
  for (const TEdgeImage& e : edges) {
    TBitmap bitmap(w, h, TPixelFormat::pf24bit);
    TCanvas& c = bitmap.Canvas();
    c.Brush().SetColor(kEdgeKey);
    c.FillRect(Rect(0, 0, w, h));
    c.Pen().SetColor(clBlack);
    c.MoveTo(e.From.X, e.From.Y);
    c.LineTo(e.To.X, e.To.Y);
    // LineTo leaves out its end point, so the diagonal's last pixel is set by hand.
    c.SetPixel(e.To.X, e.To.Y, clBlack);
    FloodFillPixels(c, w, h, e.Seed, clWhite);
    list.AddMasked(&bitmap, kEdgeKey);
  }
}

// Whether the pixel's centre lies inside the polygon (crossing rule).
bool PointInPolygon(const std::vector<TPoint>& poly, int x, int y) {
  // Vertices have whole coordinates, so a centre at .5 is never level with one, and an edge that
  // passes the first test below cannot be horizontal: the division is never by zero.
  const double px = x + 0.5, py = y + 0.5;
  bool inside = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const double xi = poly[i].X, yi = poly[i].Y, xj = poly[j].X, yj = poly[j].Y;
    // Each edge crossed to the right of the point flips the result. With w = 40 and a client
    // height of 100, a top tab's left side is at x 5.54 for y 50: pixel 4 crosses both sides and
    // is outside, pixel 6 crosses one and is inside.
    if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

}  // namespace

TXPPanel::TXPPanel(TComponent* owner) : TPanel(owner) { ParentBackground = false; }

TXPPanel::~TXPPanel() = default;

#define XP_CAPTION_PANEL_SETTER(Name, Type, Field) \
  void TXPPanel::Set##Name(Type v) {               \
    if (v == Field) return;                        \
    Field = v;                                     \
    Invalidate();                                  \
  }
XP_CAPTION_PANEL_SETTER(CaptionPos, TCaptionPos, FCaptionPos)
XP_CAPTION_PANEL_SETTER(DrawLines, bool, FDrawLines)
XP_CAPTION_PANEL_SETTER(ShowTab, bool, FShowTab)
XP_CAPTION_PANEL_SETTER(Transparent, bool, FTransparent)
#undef XP_CAPTION_PANEL_SETTER

TCustomImageList& TXPPanel::HorzEdgeImages() {
  if (!FHorzEdgeImages) {
    auto list = std::make_unique<TImageList>(nullptr);
    BuildEdgeImages(*list, 7, 14, kHorzEdges);
    // Stored only once complete, so an exception while building leaves the field empty and the
    // next call starts again.
    FHorzEdgeImages = std::move(list);
  }
  return *FHorzEdgeImages;
}

TCustomImageList& TXPPanel::VertEdgeImages() {
  if (!FVertEdgeImages) {
    auto list = std::make_unique<TImageList>(nullptr);
    BuildEdgeImages(*list, 14, 7, kVertEdges);
    FVertEdgeImages = std::move(list);
  }
  return *FVertEdgeImages;
}

int TXPPanel::CaptionWidth() {
  // Measured on the screen's device context, so this also works outside Paint. The old font goes
  // back in before the context is released. The font is not rotated here; for side captions the
  // width serves as the length down the edge.
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, Font().Handle());
  TSize size;
  GetTextExtentPoint32(screen, Caption(), size);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  return size.cx;
}

bool TXPPanel::IsPointOnCaptionText(int x, int y) {
  const int w = CaptionWidth();
  const int cw = ClientWidth(), ch = ClientHeight();
  if (!FShowTab) {
    const bool horizontal = FCaptionPos == cpTop || FCaptionPos == cpBottom;
    const TRect r = horizontal ? Rect(2, 2, 2 + w, ch) : Rect(2, 2, cw, 2 + w);
    return r.Contains({x, y});
  }
  // The slanted sides are 7 pixels wide along the edge, like the images. For top and bottom they
  // span the client height, for left and right a fixed depth of 14.
  std::vector<TPoint> quad;
  switch (FCaptionPos) {
    case cpTop: quad = {{2, ch}, {9, 2}, {w + 17, 2}, {w + 24, ch}}; break;
    case cpBottom: quad = {{2, 0}, {9, ch - 3}, {w + 17, ch - 3}, {w + 24, 0}}; break;
    case cpLeft: quad = {{cw, 2}, {cw - 14, 9}, {cw - 14, w + 17}, {cw, w + 24}}; break;
    case cpRight: quad = {{0, 2}, {14, 9}, {14, w + 17}, {0, w + 24}}; break;
  }
  return PointInPolygon(quad, x, y);
}

void TXPPanel::PaintTabCaption(int w) {
  TCanvas& c = Canvas();
  const int cw = ClientWidth(), ch = ClientHeight();
  c.Brush().SetStyle(TBrushStyle::bsSolid);
  c.Brush().SetColor(clWhite);
  c.Pen().SetStyle(TPenStyle::psSolid);
  c.Pen().SetColor(clBlack);
  // A copy, because colour and orientation change here and the panel's own font must keep its
  // values.
  TFont font;
  font.Assign(&Font());
  font.SetColor(clBlack);
  switch (FCaptionPos) {
    case cpTop:
    case cpBottom: {
      const bool top = FCaptionPos == cpTop;
      TCustomImageList& images = HorzEdgeImages();
      const int imageY = top ? 2 : 0;
      const int bandTop = top ? 3 : 0, bandBottom = top ? ch : ch - 3;
      const int lineY = top ? 2 : ch - 3;
      images.Draw(c, 2, imageY, top ? 0 : 2);
      c.FillRect(Rect(9, bandTop, 13, bandBottom));
      c.FillRect(Rect(w + 13, bandTop, w + 17, bandBottom));
      // The line continues the images' diagonals: the left image ends at x 8, and LineTo stops at
      // w + 16, just before the right image.
      c.MoveTo(9, lineY);
      c.LineTo(w + 17, lineY);
      images.Draw(c, w + 17, imageY, top ? 1 : 3);
      c.SetFont(font);
      // The bands leave x 13 to w + 13 unpainted; the opaque text background whitens that gap
      // behind the caption.
      SetBkMode(c.Handle(), OPAQUE);
      SetBkColor(c.Handle(), ColorToRGBValue(clWhite));
      c.TextOut(13, top ? 3 : 0, Caption());
      break;
    }
    case cpLeft:
    case cpRight: {
      const bool left = FCaptionPos == cpLeft;
      TCustomImageList& images = VertEdgeImages();
      const int bandLeft = left ? cw - 14 : 0, bandRight = left ? cw : cw - 3;
      // A left tab's line lies just beside its images at any width. A right tab's images stay at x
      // 0 while its line follows the client width, so they adjoin at width 16 (line at 14, images
      // 0..13).
      const int lineX = left ? cw - 15 : cw - 2;
      const int imageX = left ? cw - 14 : 0;
      images.Draw(c, imageX, 2, left ? 2 : 0);
      c.FillRect(Rect(bandLeft, 9, bandRight, 14));
      c.FillRect(Rect(bandLeft, w + 13, bandRight, w + 17));
      c.MoveTo(lineX, 9);
      c.LineTo(lineX, w + 17);
      images.Draw(c, imageX, w + 17, left ? 3 : 1);
      font.SetOrientation(left ? 900 : 2700);
      c.SetFont(font);
      SetBkMode(c.Handle(), OPAQUE);
      SetBkColor(c.Handle(), ColorToRGBValue(clWhite));
      // Orientation is in tenths of a degree. At 900 the text runs upwards, so it starts at the
      // lower end: with w = 40 from y 53 up to 13. At 2700 it runs downwards from 13, its height
      // extending left of the given x.
      if (left) c.TextOut(cw - 14, w + 13, Caption());
      else c.TextOut(cw - 3, 13, Caption());
      break;
    }
  }
}

// Unlike the tab, this keeps the font's own colour and lets the background show through the text.
void TXPPanel::PaintPlainCaption(int w) {
  TCanvas& c = Canvas();
  TFont font;
  font.Assign(&Font());
  if (FCaptionPos == cpLeft) font.SetOrientation(900);
  if (FCaptionPos == cpRight) font.SetOrientation(2700);
  c.SetFont(font);
  SetBkMode(c.Handle(), TRANSPARENT);
  switch (FCaptionPos) {
    case cpTop: c.TextOut(2, 1, Caption()); break;
    case cpBottom: c.TextOut(2, 0, Caption()); break;
    case cpLeft: c.TextOut(-2, w + 4, Caption()); break;
    case cpRight: c.TextOut(ClientWidth(), 2, Caption()); break;
  }
}

void TXPPanel::PaintGripLines(int w) {
  TCanvas& c = Canvas();
  c.Pen().SetStyle(TPenStyle::psSolid);
  c.Pen().SetColor(kGripColor);
  // Either way the lines start 9 pixels past the caption: the tab ends at w + 24, plain text at w
  // + 2.
  const int from = w + (FShowTab ? 33 : 11);
  const bool horizontal = FCaptionPos == cpTop || FCaptionPos == cpBottom;
  const int to = (horizontal ? ClientWidth() : ClientHeight()) - 3;
  // Without this, a panel too short for the lines would get them drawn backwards over the caption.
  if (to <= from) return;
  for (int at : {5, 7, 9, 11}) {
    if (horizontal) {
      c.MoveTo(from, at);
      c.LineTo(to, at);
    } else {
      c.MoveTo(at, from);
      c.LineTo(at, to);
    }
  }
}

void TXPPanel::Paint() {
  TCanvas& c = Canvas();
  if (FTransparent) {
    PaintParentBackground(this, c.Handle());
  } else {
    c.Brush().SetStyle(TBrushStyle::bsSolid);
    c.Brush().SetColor(Color());
    c.FillRect(ClientRect());
  }
  // Measured once per paint, after the background, so that caption and grip lines are laid out
  // from the same width.
  const int w = CaptionWidth();
  if (FShowTab) PaintTabCaption(w);
  else PaintPlainCaption(w);
  if (FDrawLines) PaintGripLines(w);
}
