// The library's splitter: its painting and the resizing flag.
#include "xp/controls/XPSplitter.h"

#include "xp/XPGraphics.h"
#include "xp/XPLookAndFeel.h"

using namespace gui;

namespace {

constexpr int kNotchDots = 9;
constexpr int kBevelOverhang = 2;

}  // namespace

TXPSplitter::TXPSplitter(TComponent* owner) : TSplitter(owner) {}

void TXPSplitter::SetDrawNotch(bool value) {
  if (value == FDrawNotch) return;
  FDrawNotch = value;
  Invalidate();
}

void TXPSplitter::SetTransparent(bool value) {
  if (value == FTransparent) return;
  FTransparent = value;
  Invalidate();
}

void TXPSplitter::SetUseDefaultColor(bool value) {
  if (value == FUseDefaultColor) return;
  FUseDefaultColor = value;
  Invalidate();
}

void TXPSplitter::Paint() {
  if (OnPaint) {
    OnPaint(this);
    return;
  }
  TCanvas& canvas = Canvas();
  const TRect client = ClientRect();
  // A transparent splitter skips the bevel together with the fill; only the grip dots can still
  // appear.
  if (!FTransparent) {
    canvas.Brush().SetStyle(TBrushStyle::bsSolid);
    canvas.Brush().SetColor(FUseDefaultColor ? XPFaceColor : Color());
    canvas.FillRect(client);
    if (Beveled()) {
      TRect edge = client;
      if (Align() == TAlign::alLeft || Align() == TAlign::alRight) {
        // A left-aligned splitter 300 high gets an edge from -2 to 302, so its short sides fall
        // outside the client area.
        edge.Top -= kBevelOverhang;
        edge.Bottom += kBevelOverhang;
      } else {
        edge.Left -= kBevelOverhang;
        edge.Right += kBevelOverhang;
      }
      DrawEdge(canvas.Handle(), edge, BDR_RAISEDOUTER, BF_RECT | BF_SOFT);
    }
  }
  if (FDrawNotch) DrawGripDots(canvas, client.Width(), client.Height(), kNotchDots, client.Width() < client.Height());
}

bool TXPSplitter::DoCanResize(int& newSize) {
  // Set before the base call, so code run by that call already sees the drag; a refused size
  // leaves it set.
  FIsResizing = true;
  return TSplitter::DoCanResize(newSize);
}

void TXPSplitter::StopSizing() {
  // The base runs first, so IsResizing still answers true while it finishes the drag.
  TSplitter::StopSizing();
  FIsResizing = false;
}
