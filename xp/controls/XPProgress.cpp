/*
 * Turns a position within a range into chunks or a filled length and paints them in one of four
 * ways. The setters store a value and invalidate; Paint then computes one Layout, builds a clip
 * region from its inner rectangle and hands both to a single drawer. Each drawer paints the frame
 * or background first, over the whole client area, and only then selects the clip, so that the
 * filling cannot run over the frame. The built-in images are shared by all bars and stay loaded
 * until FreeProgressResources.
 */
#include "xp/controls/XPProgress.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/RT_Numbers.h"
#include "xp/XPGraphics.h"
#include "xp/XPLookAndFeel.h"
#include "xp/XPModuleImages.h"
#include "xp/XPUtils.h"

using namespace gui;

namespace xpprogress {
namespace {

// The values index both kResourceNames and TImages::Images, so the order here must match the names
// below.
enum TImageIndex { kChunkHorz, kChunkVert, kPrBarHorz, kPrBarVert, kImageCount };
constexpr const char* kResourceNames[kImageCount] = {"XPPROGRESSCHUNKHORZ", "XPPROGRESSCHUNKVERT",
                                                     "XPPROGRESSBARHORZ", "XPPROGRESSBARVERT"};

struct TImages {
  std::unique_ptr<TAlphaImage> Images[kImageCount];
};

TXPModuleImages<TImages> gImages;

// The accessors hand out plain pointers into this shared set; they must not be kept across
// FreeProgressResources.
TImages& Images() {
  return gImages.Get([] {
    auto fresh = std::make_unique<TImages>();
    for (int i = 0; i < kImageCount; ++i) fresh->Images[i] = std::make_unique<TAlphaImage>(kResourceNames[i]);
    return fresh;
  });
}

}  // namespace

TAlphaImage* TResourceManager::ChunkHorz() { return Images().Images[kChunkHorz].get(); }
TAlphaImage* TResourceManager::ChunkVert() { return Images().Images[kChunkVert].get(); }
TAlphaImage* TResourceManager::PrBarHorz() { return Images().Images[kPrBarHorz].get(); }
TAlphaImage* TResourceManager::PrBarVert() { return Images().Images[kPrBarVert].get(); }

void FreeProgressResources() { gImages.Free(); }

}  // namespace xpprogress

namespace {

// Removes the clip from the DC (unless the control paints a copy) and deletes the region, also when
// drawing ends by an exception.
struct TProgressClipGuard {
  // The guard owns the region. SelectClipRgn works on a copy, so the region can be deleted
  // whatever the DC has selected.
  HDC Dc;
  HRGN Region;
  bool PaintCopy;
  ~TProgressClipGuard() {
    if (!PaintCopy) SelectClipRgn(Dc, nullptr);
    DeleteObject(Region);
  }
};

// The image nine-patched over the rectangle with alpha, two pixels of it kept on every side.
void NinePatchWithBorder(TAlphaBitmap& image, const TRect& dest, HDC dc) {
  const int w = image.Width(), h = image.Height();
  DrawNinePatchBitmap(dest, TRect{2, 2, w - 2, h - 2}, TRect{0, 0, w, h}, true, image.Handle(), dc);
}

}  // namespace

TXPProgressBar::TXPProgressBar(TComponent* owner)
    : TXPCustomControl(owner), FBackImage(std::make_unique<TAlphaBitmap>()), FBarImage(std::make_unique<TAlphaBitmap>()) {
  FWidth = 150;
  FHeight = GetScrollBarSize();
  SetParentColor(false);
  SetColor(XPWindowColor);
  TabStop = false;
  // csOpaque promises that the bar covers its whole client area, so every drawer has to paint all
  // of it, with the parent's background where its images may let it show.
  ControlStyle |= csOpaque;
  auto repaint = [this](::TObject*) {
    if (FLookAndFeel == xlfCustom) Invalidate();
  };
  FBackImage->OnChange = repaint;
  FBarImage->OnChange = repaint;
}

TXPProgressBar::~TXPProgressBar() {
  // The handlers capture this bar, so they are dropped before the images go and no late change can
  // call into a bar being destroyed.
  FBackImage->OnChange = nullptr;
  FBarImage->OnChange = nullptr;
}

// ---- Properties ----

void TXPProgressBar::SetBackgroundColor(TColor value) {
  if (value == FBackgroundColor) return;
  FBackgroundColor = value;
  Invalidate();
}

void TXPProgressBar::SetBarColor(TColor value) {
  if (value == FBarColor) return;
  FBarColor = value;
  Invalidate();
}

void TXPProgressBar::SetFrameColor(TColor value) {
  if (value == FFrameColor) return;
  FFrameColor = value;
  Invalidate();
}

void TXPProgressBar::SetLookAndFeel(TXPLookAndFeel value) {
  if (value == FLookAndFeel) return;
  FLookAndFeel = value;
  Invalidate();
}

void TXPProgressBar::SetSmooth(bool value) {
  if (value == FSmooth) return;
  FSmooth = value;
  Invalidate();
}

void TXPProgressBar::SetState(TProgressBarState value) {
  if (value == FState) return;
  FState = value;
  Invalidate();
}

void TXPProgressBar::SetBackImage(const TAlphaBitmap* value) { FBackImage->Assign(value); }
void TXPProgressBar::SetBarImage(const TAlphaBitmap* value) { FBarImage->Assign(value); }

// The test compares the value as given, before clamping: with Position at 100 of 0..100, setting
// 150 ends at 100 again but still repaints. The clamped value replaces the given one, so lowering
// Max from 100 to 50 turns a Position of 80 into 50, and raising Max again does not bring 80 back.
// With Min 20 and Max 10, a Position of 15 first becomes 20 and then 10, so Max wins.
void TXPProgressBar::SetRange(int min, int max, int position) {
  if (min == FMin && max == FMax && position == FPosition) return;
  FMin = min;
  FMax = max;
  FPosition = position;
  if (FMin != 0 || FMax != 0) {
    if (FPosition < FMin) FPosition = FMin;
    if (FPosition > FMax) FPosition = FMax;
  }
  Invalidate();
}

void TXPProgressBar::SetMin(int value) { SetRange(value, FMax, FPosition); }
void TXPProgressBar::SetMax(int value) { SetRange(FMin, value, FPosition); }
void TXPProgressBar::SetPosition(int value) { SetRange(FMin, FMax, value); }

void TXPProgressBar::StepIt() { StepBy(Step); }

// The sum saturates at the 32-bit limits, so a step past them clamps like any other.
void TXPProgressBar::StepBy(int delta) {
  // Added in 64 bits, since the sum of two ints can overflow before the clamp sees it.
  const int64_t next = static_cast<int64_t>(FPosition) + delta;
  SetPosition(static_cast<int>(std::clamp<int64_t>(next, INT32_MIN, INT32_MAX)));
}

void TXPProgressBar::SetOrientation(TProgressBarOrientation value) {
  if (value == FOrientation) return;
  FOrientation = value;
  // The height is passed as the width and the reverse, so a bar of 150 by 17 becomes 17 by 150
  // with its top left corner in place.
  if ((ComponentState() & csLoading) == 0 && Align() == TAlign::alNone) SetBounds(FLeft, FTop, FHeight, FWidth);
}

// ---- Colours and layout ----

TColor TXPProgressBar::UsedBarColor() const {
  if (!Enabled()) return XPDisabledTextColor;
  return FBarColor == clDefault ? clHighlight : FBarColor;
}

TColor TXPProgressBar::UsedBackgroundColor() const {
  if (!Enabled()) return XPLightColor;
  return FBackgroundColor == clDefault ? clBtnFace : FBackgroundColor;
}

// clDefault is passed on unresolved here, unlike in the other two: DrawClassic takes it as the
// request for a sunken edge instead of a flat frame.
TColor TXPProgressBar::UsedFrameColor() const { return Enabled() ? FFrameColor : XPShadowColor; }

// Margins and chunk size come from the look, and the counts from the values. Take a classic
// horizontal bar of 150 by 17 at 50 of 0..100: the inner rectangle is 146 by 13, a chunk is 8 by
// 13 (three fifths of 13, rounded), the gap is 2 and the pitch 10. The smooth length is 50 * 146 /
// 100 = 73 pixels.
TXPProgressLayout TXPProgressBar::Layout() {
  TXPProgressLayout l;
  const bool vertical = FOrientation == pbVertical;
  const TLookAndFeelMode mode = GetLookAndFeelMode();
  const bool native = FLookAndFeel == xlfNative;
  // Two pixels on each side hold the outer frame and the ring of background colour that
  // DrawClassic paints inside it.
  int mx = 2, my = 2;
  if (native && mode != TLookAndFeelMode::lmClassic) {
    mx = 4;
    my = 3;
    if (mode == TLookAndFeelMode::lmStyle && IsWindowsVistaOrLater()) mx = my = 0;
    l.ChunkWidth = 10;
    l.ChunkHeight = 12;
    if (vertical) {
      // The sizes above are for a horizontal bar; a vertical one uses them turned by a quarter.
      std::swap(mx, my);
      std::swap(l.ChunkWidth, l.ChunkHeight);
    }
  } else if (vertical) {
    l.ChunkWidth = FWidth - 4;
    l.ChunkHeight = MulDiv(l.ChunkWidth, 3, 5);
  } else {
    l.ChunkHeight = FHeight - 4;
    l.ChunkWidth = MulDiv(l.ChunkHeight, 3, 5);
  }
  l.Inner = ClientRect();
  l.Inner.Left += mx;
  l.Inner.Right -= mx;
  l.Inner.Top += my;
  l.Inner.Bottom -= my;
  l.Step = vertical ? l.ChunkHeight : l.ChunkWidth;
  l.Length = vertical ? l.Inner.Height() : l.Inner.Width();
  // The active style may give its own chunk pitch; the layer has no style of its own, so the values
  // above stay.
  l.Gap = native && mode == TLookAndFeelMode::lmOwnLook ? 0 : 2;

  // Widened first, because the distance between two ints can exceed an int, and so can its product
  // with the length.
  const int64_t covered = static_cast<int64_t>(FPosition) - FMin;
  const int64_t range = static_cast<int64_t>(FMax) - FMin;
  const int pitch = l.Step + l.Gap;
  // A chunk only partly reached shows whole. A bar too small for a chunk or for an inner rectangle
  // shows none (and a zero pitch is never divided by).
  if (range != 0 && pitch > 0 && l.Length > 0 && l.ChunkWidth > 0 && l.ChunkHeight > 0) {
    // In the example this is 7300 / 1000 = 7.3 chunks.
    const double chunks = static_cast<double>(covered * l.Length) / (static_cast<double>(range) * pitch);
    // Rounds up: 7.3 becomes 8.299999 and is cut to 8. The small subtraction keeps exact values as
    // they are, so 7.0 gives 7 and an empty bar gives 0.
    l.ChunkCount = std::max(0, static_cast<int>(std::trunc(chunks + 1 - 0.000001)));
  }
  // An empty range fills a smooth bar completely, while ChunkCount above stays 0.
  if (range == 0) l.FilledLength = l.Length;
  else
    l.FilledLength = static_cast<int>(RoundHalfEven(static_cast<double>(covered * l.Length) / static_cast<double>(range)));
  return l;
}

TRect TXPProgressBar::ChunkRect(const TXPProgressLayout& l, int k) const {
  if (FOrientation == pbVertical) {
    // Chunks stack upwards from the bottom. Adding one gap cancels the one that k + 1 pitches
    // would leave below the first chunk: with Bottom 148, height 8 and gap 2, chunk 0 spans 140 to
    // 148 and chunk 1 spans 130 to 138.
    const int top = l.Inner.Bottom + l.Gap - (k + 1) * (l.ChunkHeight + l.Gap);
    return Bounds(l.Inner.Left, top, l.ChunkWidth, l.ChunkHeight);
  }
  return Bounds(l.Inner.Left + k * (l.ChunkWidth + l.Gap), l.Inner.Top, l.ChunkWidth, l.ChunkHeight);
}

TRect TXPProgressBar::FilledRect(const TXPProgressLayout& l) const {
  TRect r = l.Inner;
  // A vertical bar grows from the bottom up, a horizontal one from the left.
  if (FOrientation == pbVertical) r.Top = r.Bottom - l.FilledLength;
  else r.Right = r.Left + l.FilledLength;
  return r;
}

// ---- Painting ----

bool TXPProgressBar::UsesImageDrawer() const { return !IsGraphicEmpty(FBackImage.get()) && !IsGraphicEmpty(FBarImage.get()); }

void TXPProgressBar::Paint() {
  const TXPProgressLayout layout = Layout();
  HDC dc = Canvas().Handle();
  const bool paintCopy = (ControlState & csPaintCopy) != 0;
  // Declared before any drawing so that the clip and region are cleaned up on every way out. It
  // lives until Paint returns, so OnPostPaint still runs under the clip.
  TProgressClipGuard guard{dc, CreateRectRgnIndirect(layout.Inner), paintCopy};
  if (FLookAndFeel == xlfNative) {
    switch (GetLookAndFeelMode()) {
      // The native look passes clDefault, so FrameColor has an effect only in the custom look.
      case TLookAndFeelMode::lmClassic: DrawClassic(layout, clDefault, guard.Region); break;
      case TLookAndFeelMode::lmOwnLook: DrawBitmaps(layout, guard.Region); break;
      default: DrawStyle(layout, guard.Region); break;
    }
  } else if (UsesImageDrawer()) {
    DrawImages(layout, guard.Region);
  } else {
    DrawClassic(layout, UsedFrameColor(), guard.Region);
  }
  DoPostPaint();
}

void TXPProgressBar::DoPostPaint() {
  if (OnPostPaint) OnPostPaint(this);
}

// This test must agree with the guard's: when painting a copy, the DC's existing clip is neither
// replaced here nor removed there.
void TXPProgressBar::SelectClip(HRGN clip) {
  if ((ControlState & csPaintCopy) == 0) SelectClipRgn(Canvas().Handle(), clip);
}

void TXPProgressBar::DrawClassic(const TXPProgressLayout& l, TColor frameColor, HRGN clip) {
  TCanvas& canvas = Canvas();
  HDC dc = canvas.Handle();
  TRect r = ClientRect();
  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  if (frameColor == clDefault) {
    DrawEdge(dc, r, BDR_SUNKENOUTER, BF_RECT);
  } else {
    canvas.Brush().SetColor(frameColor);
    canvas.FrameRect(r);
  }
  const TColor bar = UsedBarColor(), back = UsedBackgroundColor();
  canvas.Brush().SetColor(back);
  // The one-pixel ring between the frame and the inner rectangle lies outside the clip, so it has
  // to be painted before SelectClip.
  canvas.FrameRect(TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1});
  // From here on the clip cuts a last chunk that does not fit: a full bar with 146 inner pixels
  // gets 15 chunks, which reach 148.
  SelectClip(clip);

  auto fill = [&canvas](const TRect& rect, TColor color) {
    canvas.Brush().SetColor(color);
    canvas.FillRect(rect);
  };
  const TRect& in = l.Inner;
  const bool vertical = FOrientation == pbVertical;
  if (FSmooth) {
    const TRect filled = FilledRect(l);
    fill(in, back);
    fill(filled, bar);
    return;
  }
  // Each chunk is followed by its gap in the background colour, and the rest of the trough is
  // filled once after the loop, so nothing is painted twice and flicker is kept down.
  for (int k = 0; k < l.ChunkCount; ++k) {
    const TRect chunk = ChunkRect(l, k);
    fill(chunk, bar);
    if (vertical) fill(Bounds(in.Left, chunk.Top - l.Gap, l.ChunkWidth, l.Gap), back);
    else fill(Bounds(chunk.Right, in.Top, l.Gap, l.ChunkHeight), back);
  }
  // Eight chunks with a pitch of 10 cover 80 pixels, so the remaining background starts 80 pixels
  // into the inner rectangle.
  const int done = l.ChunkCount * (l.Step + l.Gap);
  if (vertical) fill(TRect{in.Left, in.Top, in.Right, in.Bottom - done}, back);
  else fill(TRect{in.Left + done, in.Top, in.Right, in.Bottom}, back);
}

void TXPProgressBar::DrawBitmaps(const TXPProgressLayout& l, HRGN clip) {
  HDC dc = Canvas().Handle();
  PaintParentBackground(this, dc);
  const bool vertical = FOrientation == pbVertical;
  TAlphaImage* frame = vertical ? xpprogress::TResourceManager::PrBarVert() : xpprogress::TResourceManager::PrBarHorz();
  // The middle part is one pixel long along the bar, so the ends keep their shape at any length.
  // The edges of 4 and 3 pixels equal the margins Layout uses for this look.
  const TRect frameInner = vertical ? TRect{3, 4, 16, 5} : TRect{4, 3, 5, 16};
  DrawNinePatchBitmap(ClientRect(), frameInner, TRect{0, 0, frame->Width(), frame->Height()}, true, frame->Handle(), dc);
  SelectClip(clip);
  TAlphaImage* chunk = vertical ? xpprogress::TResourceManager::ChunkVert() : xpprogress::TResourceManager::ChunkHorz();
  const TRect source{0, 0, chunk->Width(), chunk->Height()};
  // The literal 10 is Layout's chunk length for this look with its gap of 0; the two must change
  // together or the count no longer fits the drawing. Across the bar the chunk is stretched to the
  // inner rectangle, which is why ChunkRect is not used.
  for (int k = 0; k < l.ChunkCount; ++k) {
    if (vertical)
      DrawNinePatchBitmap(TRect{l.Inner.Left, l.Inner.Bottom - (k + 1) * 10, l.Inner.Right, l.Inner.Bottom - k * 10},
                          TRect{6, 0, 7, 10}, source, true, chunk->Handle(), dc);
    else
      DrawNinePatchBitmap(TRect{l.Inner.Left + k * 10, l.Inner.Top, l.Inner.Left + (k + 1) * 10, l.Inner.Bottom},
                          TRect{0, 6, 10, 7}, source, true, chunk->Handle(), dc);
  }
}

void TXPProgressBar::DrawImages(const TXPProgressLayout& l, HRGN clip) {
  HDC dc = Canvas().Handle();
  PaintParentBackground(this, dc);
  // The two-pixel border kept by the nine-patch matches the custom look's margins, so the filling
  // starts where the border ends.
  NinePatchWithBorder(*FBackImage, ClientRect(), dc);
  SelectClip(clip);
  if (FSmooth) {
    // With nothing filled there is no rectangle to fit the image's fixed borders into, so the bar
    // image is left out.
    if (l.FilledLength > 0) NinePatchWithBorder(*FBarImage, FilledRect(l), dc);
    return;
  }
  for (int k = 0; k < l.ChunkCount; ++k) NinePatchWithBorder(*FBarImage, ChunkRect(l, k), dc);
}

// The active style's elements. The layer's styles bring no progress elements, so the parent's
// background shows and the mode is never taken (no style is ever active).
void TXPProgressBar::DrawStyle(const TXPProgressLayout&, HRGN clip) {
  PaintParentBackground(this, Canvas().Handle());
  SelectClip(clip);
}
