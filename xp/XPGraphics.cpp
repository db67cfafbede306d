// Gradient, blend and animation primitives.
#include "xp/XPGraphics.h"

#include <algorithm>
#include <cmath>

#include "base/RT_Numbers.h"
#include "common/Rt_Util.h"

using namespace gui;

namespace {

// Draws gradients, alpha and colour-key blits, nine-patch bitmaps and small screen animations on
// plain GDI device contexts. Gradients exist in two forms, one computed pixel by pixel and one
// handed to GradientFill, and one shared flag picks between them for the dispatching calls. The
// blits wrap AlphaBlend, StretchBlt and MaskBlt and put back the DC state they change. The
// animations paint straight on the screen DC and remove each frame before the next. A counter and
// a token at the end track the users of the antialiased renderer.
int Channel(TColor c, int i) { return (static_cast<uint32_t>(c) >> (8 * i)) & 0xFF; }
// Drops the top byte, so system colours must go through ColorToRGB first.
COLORREF Ref(TColor c) { return static_cast<COLORREF>(c) & 0xFFFFFF; }

// Read by DrawGradientRect and TImgLibManager::DrawBiGradient; the routines named Pixels and Fill
// ignore it.
bool gUseGradientFill = true;  // the layer offers GradientFill

uintptr_t gGdiPlusToken = 0;
int gGdiPlusCount = 0;

}  // namespace

// ---- Gradients ----

void DrawGradientPixels(HDC dc, const TRect& r, TColor startColor, TColor endColor, bool horizontal) {
  // Also keeps the count at 1 or more, so that n below is never negative.
  if (r.IsEmpty()) return;
  const TColor a = ColorToRGB(startColor), b = ColorToRGB(endColor);
  const int count = horizontal ? r.Width() : r.Height();
  const int n = count - 1;
  // Computes one line of pixels along the gradient. From 0 to 255 over 5 pixels, n is 4 and the
  // channel runs 0, 64, 128, 191, 255, so both end colours are reached exactly.
  for (int i = 0; i < count; ++i) {
    int c[3];
    for (int k = 0; k < 3; ++k)
      c[k] = n == 0 ? Channel(a, k)  // a one-pixel gradient is its start colour
                    : Channel(a, k) + static_cast<int>(RoundHalfEven(static_cast<double>(i) * (Channel(b, k) - Channel(a, k)) / n));
    const COLORREF px = RGB(c[0], c[1], c[2]);
    if (horizontal) SetPixel(dc, r.Left + i, r.Top, px);
    else SetPixel(dc, r.Left, r.Top + i, px);
  }
  // The finished first row or column is then copied across the rest of the rectangle from the same
  // DC, which saves setting each pixel.
  if (horizontal)
    for (int y = r.Top + 1; y < r.Bottom; ++y) BitBlt(dc, r.Left, y, r.Width(), 1, dc, r.Left, r.Top, SRCCOPY);
  else
    for (int x = r.Left + 1; x < r.Right; ++x) BitBlt(dc, x, r.Top, 1, r.Height(), dc, r.Left, r.Top, SRCCOPY);
}

void DrawGradientFill(HDC dc, const TRect& r, TColor startColor, TColor endColor, bool horizontal) {
  const TColor a = ColorToRGB(startColor), b = ColorToRGB(endColor);
  // GradientFill takes 16-bit channels with the 8-bit value in the high byte: 255 becomes 0xFF00.
  auto w16 = [](int v) { return static_cast<WORD>(v << 8); };
  // The end colour sits on the corner at r.Right, r.Bottom, whereas DrawGradientPixels reaches it
  // on the last pixel, one before that edge.
  TTriVertex v[2] = {{r.Left, r.Top, w16(Channel(a, 0)), w16(Channel(a, 1)), w16(Channel(a, 2)), 0},
                     {r.Right, r.Bottom, w16(Channel(b, 0)), w16(Channel(b, 1)), w16(Channel(b, 2)), 0}};
  TGradientRectIdx mesh{0, 1};
  GradientFill(dc, v, 2, &mesh, 1, horizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
}

// Each coefficient says how dark a corner is, 0 for the light colour and 1 for the dark: c11 top
// left, c12 top right, c21 bottom left, c22 bottom right. Values between them are interpolated
// down the two sides first and then across the row.
void DrawBiGradientPixels(HDC dc, const TRect& r, TColor lightColor, TColor darkColor, float c11, float c12, float c21, float c22) {
  const TColor light = ColorToRGB(lightColor), dark = ColorToRGB(darkColor);
  const int h = r.Height(), w = r.Width();
  for (int row = 0; row < h; ++row) {
    // A single row has no distance to divide by and takes the bottom coefficients; a single
    // column, below, takes the left ones.
    const double g = h == 1 ? 1.0 : static_cast<double>(row) / (h - 1);
    const double left = c11 + (c21 - c11) * g, right = c12 + (c22 - c12) * g;
    for (int col = 0; col < w; ++col) {
      const double m = left + col / static_cast<double>(w == 1 ? 1 : w - 1) * (right - left);
      // With light 200, dark 100 and m = 0.5 a channel becomes 150. Coefficients outside 0 to 1
      // can leave the byte range, hence the clamp.
      int c[3];
      for (int k = 0; k < 3; ++k)
        c[k] = std::clamp(static_cast<int>(RoundHalfEven((Channel(dark, k) - Channel(light, k)) * m + Channel(light, k))), 0, 255);
      SetPixel(dc, r.Left + col, r.Top + row, RGB(c[0], c[1], c[2]));
    }
  }
}

void DrawBiGradientFill(HDC dc, const TRect& r, TColor lightColor, TColor darkColor, float c11, float c12, float c21, float c22) {
  const TColor light = ColorToRGB(lightColor), dark = ColorToRGB(darkColor);
  auto vertex = [&](int x, int y, float coef) {
    auto ch = [&](int k) {
      // Clamped before the shift, as a value above 255 would lose its high bits in the 16-bit
      // channel.
      const int v = std::clamp(static_cast<int>(RoundHalfEven(Channel(light, k) * (1 - coef) + Channel(dark, k) * coef)), 0, 255);
      return static_cast<WORD>(v << 8);
    };
    return TTriVertex{x, y, ch(0), ch(1), ch(2), 0};
  };
  TTriVertex v[4] = {vertex(r.Left, r.Top, c11), vertex(r.Right, r.Top, c12), vertex(r.Left, r.Bottom, c21),
                     vertex(r.Right, r.Bottom, c22)};
  // The two triangles share the diagonal from top right to bottom left. GDI interpolates within
  // each triangle, so the inside can differ from DrawBiGradientPixels: with the corners 0, 1, 1, 0
  // the centre lies on the diagonal and is fully dark here, but half dark there.
  TGradientTriangle tri[2] = {{0, 1, 2}, {3, 1, 2}};
  GradientFill(dc, v, 4, tri, 2, GRADIENT_FILL_TRIANGLE);
}

// Takes effect for the whole process from the next gradient on.
void UseGradientFillRoutines(bool useGradientFill) { gUseGradientFill = useGradientFill; }
bool UsesGradientFillRoutines() { return gUseGradientFill; }

void DrawGradientRect(HDC dc, const TRect& rect, TColor startColor, TColor endColor, bool horizontal) {
  if (gUseGradientFill) DrawGradientFill(dc, rect, startColor, endColor, horizontal);
  else DrawGradientPixels(dc, rect, startColor, endColor, horizontal);
}

void TImgLibManager::DrawGradient(HDC dc, const TRect& rect, TColor startColor, TColor endColor, bool horizontal) {
  DrawGradientRect(dc, rect, startColor, endColor, horizontal);
}
void TImgLibManager::DrawBiGradient(HDC dc, const TRect& rect, TColor lightColor, TColor darkColor, float coef11, float coef12,
                                    float coef21, float coef22) {
  if (gUseGradientFill) DrawBiGradientFill(dc, rect, lightColor, darkColor, coef11, coef12, coef21, coef22);
  else DrawBiGradientPixels(dc, rect, lightColor, darkColor, coef11, coef12, coef21, coef22);
}

// ---- Blending and blits ----

void AlphaBlendDC(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, uint8_t constantAlpha, uint8_t alphaFormat) {
  AlphaBlend(dst, x, y, w, h, src, sx, sy, w, h, TBlendFunction{AC_SRC_OVER, 0, constantAlpha, alphaFormat});
}
void AlphaBlendDCStretch(HDC dst, const TRect& d, HDC src, const TRect& s, uint8_t constantAlpha, uint8_t alphaFormat) {
  AlphaBlend(dst, d.Left, d.Top, d.Width(), d.Height(), src, s.Left, s.Top, s.Width(), s.Height(),
             TBlendFunction{AC_SRC_OVER, 0, constantAlpha, alphaFormat});
}
// AC_SRC_ALPHA makes AlphaBlend use the source's own alpha channel, which requires a 32-bit bitmap
// with colours already multiplied by their alpha.
void AlphaBlendBitmap(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy) {
  AlphaBlendDC(dst, x, y, w, h, src, sx, sy, 255, AC_SRC_ALPHA);
}
void AlphaBlendStretch(HDC dst, const TRect& d, HDC src, const TRect& s) { AlphaBlendDCStretch(dst, d, src, s, 255, AC_SRC_ALPHA); }

namespace {
// A monochrome mask of the source: key pixels white.
struct TKeyMask {
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  TKeyMask(HDC src, int sx, int sy, int w, int h, TColor key) {
    bitmap = CreateBitmap(w, h, 1, 1, nullptr);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bitmap);
    // When GDI copies colour to monochrome, pixels equal to the source DC's background colour
    // become white and the others black. The key therefore has to be the background colour during
    // the copy, and the caller's colour is restored after it.
    const COLORREF keep = SetBkColor(src, Ref(ColorToRGB(key)));
    BitBlt(dc, 0, 0, w, h, src, sx, sy, SRCCOPY);
    SetBkColor(src, keep);
  }
  ~TKeyMask() {
    // The bitmap must be out of the DC before it can be deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
};
}  // namespace

void TransparentBlit(HDC dst, int x, int y, HDC src, int sx, int sy, int w, int h, TColor keyColor) {
  if (w <= 0 || h <= 0) return;
  // The mask covers just the copied area, so it is read from 0, 0 and not from sx, sy.
  TKeyMask mask(src, sx, sy, w, h, keyColor);
  // Source where the mask is black, destination where it is white.
  MaskBlt(dst, x, y, w, h, src, sx, sy, mask.bitmap, 0, 0, 0xCCAA0029);
}

void TransparentStretchBlit(HDC dst, int x, int y, int w, int h, HDC src, const TRect& s, TColor keyColor) {
  if (w <= 0 || h <= 0 || s.IsEmpty()) return;
  TKeyMask mask(src, s.Left, s.Top, s.Width(), s.Height(), keyColor);
  // A monochrome source takes the destination's background colour for its white bits and the text
  // colour for its black ones, so these must be white and black for the AND step to work as a
  // mask.
  const COLORREF bk = SetBkColor(dst, 0xFFFFFF), text = SetTextColor(dst, 0);
  // XOR, AND, XOR: with destination 0x0F and source 0x35 the first step gives 0x3A. Under a white
  // mask bit it stays 0x3A and the last step turns it back into 0x0F; under a black one it becomes
  // 0 and then 0x35. Both source steps must use the same rectangles for this to cancel.
  StretchBlt(dst, x, y, w, h, src, s.Left, s.Top, s.Width(), s.Height(), SRCINVERT);
  StretchBlt(dst, x, y, w, h, mask.dc, 0, 0, s.Width(), s.Height(), SRCAND);
  StretchBlt(dst, x, y, w, h, src, s.Left, s.Top, s.Width(), s.Height(), SRCINVERT);
  SetBkColor(dst, bk);
  SetTextColor(dst, text);
}

namespace {

// The nine parts of the source rectangle of `src` into the destination of `dc`.
void DrawNinePatchFromDC(const TRect& dest, const TRect& inner, const TRect& source, bool useAlpha, HDC src, HDC dc) {
  const int oldMode = SetStretchBltMode(dc, HALFTONE);
  const int sx = source.Left, sy = source.Top, sw = source.Width(), sh = source.Height();
  // `inner` is measured from the source's top left corner, so its right and bottom margins follow
  // from the source size. A 30 wide source with inner 10 to 20 has margins of 10 and a middle of
  // 10; on a 100 wide destination the middle stretches to 80.
  const int lw = inner.Left, th = inner.Top, rw = sw - inner.Right, bh = sh - inner.Bottom;
  const int cw = inner.Right - inner.Left, ch = inner.Bottom - inner.Top;
  const int dx = dest.Left, dy = dest.Top, dw = dest.Width(), dh = dest.Height();
  const int dcw = dw - lw - rw, dch = dh - th - bh;
  // Corners keep their size. On a destination narrower than both margins they overlap, and the
  // right ones, drawn later, lie on top.
  auto copy = [&](int x, int y, int w, int h, int fx, int fy) {
    if (w <= 0 || h <= 0) return;
    if (useAlpha) AlphaBlendBitmap(dc, x, y, w, h, src, fx, fy);
    else BitBlt(dc, x, y, w, h, src, fx, fy, SRCCOPY);
  };
  // An empty part on either side is skipped, so a destination too small for a middle shows just
  // the corners and whatever edges still fit.
  auto stretch = [&](int x, int y, int w, int h, int fx, int fy, int fw, int fh) {
    if (w <= 0 || h <= 0 || fw <= 0 || fh <= 0) return;
    if (useAlpha) AlphaBlendStretch(dc, Bounds(x, y, w, h), src, Bounds(fx, fy, fw, fh));
    else StretchBlt(dc, x, y, w, h, src, fx, fy, fw, fh, SRCCOPY);
  };
  copy(dx, dy, lw, th, sx, sy);                                                     // top left
  stretch(dx, dy + th, lw, dch, sx, sy + th, lw, ch);                               // left
  copy(dx, dy + dh - bh, lw, bh, sx, sy + sh - bh);                                 // bottom left
  stretch(dx + lw, dy, dcw, th, sx + lw, sy, cw, th);                               // top
  stretch(dx + lw, dy + th, dcw, dch, sx + lw, sy + th, cw, ch);                    // centre
  stretch(dx + lw, dy + dh - bh, dcw, bh, sx + lw, sy + sh - bh, cw, bh);           // bottom
  copy(dx + dw - rw, dy, rw, th, sx + sw - rw, sy);                                 // top right
  stretch(dx + dw - rw, dy + th, rw, dch, sx + sw - rw, sy + th, rw, ch);           // right
  copy(dx + dw - rw, dy + dh - bh, rw, bh, sx + sw - rw, sy + sh - bh);             // bottom right
  SetStretchBltMode(dc, oldMode);
}

}  // namespace

void DrawNinePatchBitmap(const TRect& dest, const TRect& inner, const TRect& source, bool useAlpha, TBitmap* bitmap, HDC dc) {
  if (!bitmap || bitmap->Empty()) return;
  DrawNinePatchFromDC(dest, inner, source, useAlpha, bitmap->Canvas().Handle(), dc);
}

// GDI allows a bitmap in one memory DC at a time, so the handle must not be selected elsewhere
// during the call.
void DrawNinePatchBitmap(const TRect& dest, const TRect& inner, const TRect& source, bool useAlpha, HBITMAP bitmap, HDC dc) {
  if (!bitmap) return;
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, bitmap);
  DrawNinePatchFromDC(dest, inner, source, useAlpha, mem, dc);
  SelectObject(mem, old);
  DeleteDC(mem);
}

void DrawCenteredBitmap(const TRect& dest, const TRect& source, HDC dc, bool useAlpha, TBitmap* bitmap) {
  if (!bitmap || bitmap->Empty()) return;
  DrawCenteredBitmap(dest, source, dc, useAlpha, bitmap->Handle());
}

void DrawCenteredBitmap(const TRect& dest, const TRect& source, HDC dc, bool useAlpha, HBITMAP bitmap) {
  if (!bitmap) return;
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, bitmap);
  // A 30 wide source in a 100 wide destination starts 35 from its left. A source larger than the
  // destination gets a negative offset and overhangs on both sides, as nothing clips it here.
  const int x = dest.Left + (dest.Width() - source.Width()) / 2, y = dest.Top + (dest.Height() - source.Height()) / 2;
  if (useAlpha) AlphaBlendBitmap(dc, x, y, source.Width(), source.Height(), mem, source.Left, source.Top);
  else BitBlt(dc, x, y, source.Width(), source.Height(), mem, source.Left, source.Top, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
}

// Has the control print itself, frame included, into a bitmap of its full size, then moves the
// client area to the top left and crops to it.
void CaptureControlImage(TWinControl* control, TBitmap* bitmap) {
  if (!control || !bitmap) return;
  bitmap->SetPixelFormat(TPixelFormat::pf32bit);
  bitmap->SetSize(control->Width(), control->Height());
  TCanvas& canvas = bitmap->Canvas();
  canvas.Lock();
  SendMessage(control->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(canvas.Handle()),
              PRF_CHECKVISIBLE | PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
  canvas.Unlock();
  TWindowInfo info{};
  // On failure the bitmap keeps the full image with the frame.
  if (!GetWindowInfo(control->Handle(), info)) return;
  // Both rectangles are in screen coordinates, so their difference is the client area's place in
  // the image: a window at 100 with its client area at 108 gives 8.
  const int ox = info.rcClient.Left - info.rcWindow.Left, oy = info.rcClient.Top - info.rcWindow.Top;
  const int cw = info.rcClient.Width(), ch = info.rcClient.Height();
  if (ox != 0 || oy != 0) BitBlt(canvas.Handle(), 0, 0, cw, ch, canvas.Handle(), ox, oy, SRCCOPY);
  canvas.Refresh();
  // Cropping has to follow the move; done earlier it would cut off the right and bottom of the
  // client area.
  bitmap->SetSize(cw, ch);
}

void DrawGripDots(TCanvas& canvas, int width, int height, int count, bool vertical) {
  // Halving as the original unsigned shift did: a negative difference puts the dots far away.
  auto half = [](int v) { return static_cast<int>(static_cast<uint32_t>(v) >> 1); };
  for (int i = 0; i < count; ++i) {
    // Dots are 3 pixels wide and 4 apart. Three dots in a width of 20 start at half of 20 - 12,
    // that is at 4, 8 and 12. Across the row they are centred by the dot's own size.
    const int x = vertical ? (width - 3) / 2 : half(width - count * 4) + i * 4;
    const int y = vertical ? half(height - count * 4) + i * 4 : (height - 3) / 2;
    const TColor dark = RGBColor(32, 64, 64), mid = RGBColor(96, 128, 128);
    // A dark two-by-two block with a softer lower right corner, edged in white below and to the
    // right so that it looks raised.
    canvas.SetPixel(x, y, dark);
    canvas.SetPixel(x + 1, y, dark);
    canvas.SetPixel(x, y + 1, dark);
    canvas.SetPixel(x + 1, y + 1, mid);
    canvas.SetPixel(x + 2, y + 1, clWhite);
    canvas.SetPixel(x + 1, y + 2, clWhite);
    canvas.SetPixel(x + 2, y + 2, clWhite);
  }
}

void DrawHatchRect(HDC dc, const TRect& r, TBrushStyle style, TColor color) {
  // These two styles have no hatch pattern, so nothing is drawn.
  if (style == TBrushStyle::bsSolid || style == TBrushStyle::bsClear) return;
  // Relies on the hatched styles following bsHorizontal in the order of the GDI hatch constants,
  // which start at 0.
  HBRUSH brush = CreateHatchBrush(static_cast<int>(style) - static_cast<int>(TBrushStyle::bsHorizontal), Ref(ColorToRGB(color)));
  HPEN pen = CreatePen(PS_NULL, 1, 0);
  HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
  // Leaves what lies between the hatch lines as it was.
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  // With a null pen GDI draws a rectangle one pixel smaller at the right and bottom, which the + 1
  // makes up for.
  Rectangle(dc, r.Left, r.Top, r.Right + 1, r.Bottom + 1);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
}

// ---- Animations ----

void AnimateFocusRects(const TRect& rect, TXPDirection direction, int steps, int delay) {
  // Also guards the division by steps below.
  if (steps <= 0) return;
  HDC dc = GetDC(nullptr);
  const bool horizontal = direction == dirLeft || direction == dirRight;
  const double extent = horizontal ? rect.Width() : rect.Height();
  const double step = extent / steps;
  // Shows one frame between two positions. They arrive in either order, since leftward and upward
  // movements count down, so they are sorted first.
  auto draw = [&](double a, double b) {
    TRect r = rect;
    const int lo = static_cast<int>(RoundHalfEven(std::min(a, b))), hi = static_cast<int>(RoundHalfEven(std::max(a, b)));
    if (horizontal) {
      r.Left = lo;
      r.Right = hi;
    } else {
      r.Top = lo;
      r.Bottom = hi;
    }
    // DrawFocusRect works by XOR, so the second call with the same rectangle erases the frame. The
    // flush before the pause makes the batched drawing appear in time.
    DrawFocusRect(dc, r);
    GdiFlush();
    Sleep(static_cast<DWORD>(std::max(delay, 0)));
    DrawFocusRect(dc, r);
    GdiFlush();
  };
  // The edge the movement starts from, and the sense of the movement.
  const double start = (direction == dirLeft) ? rect.Right : (direction == dirUp) ? rect.Bottom : horizontal ? rect.Left : rect.Top;
  const double sense = (direction == dirLeft || direction == dirUp) ? -1 : 1;
  // Moving right from 100 to 200 in 4 steps, this loop shows 100 to 125, then to 150, 175 and 200.
  // The next one shrinks it from 125 to 200 down to an empty rectangle at 200, so there are twice
  // `steps` frames, each with its own delay.
  for (int i = 1; i <= steps; ++i) draw(start, start + sense * step * i);               // the leading edge moves
  const double far = start + sense * extent;
  for (int i = 1; i <= steps; ++i) draw(start + sense * step * i, far);                 // then the trailing edge
  ReleaseDC(nullptr, dc);
}

void AnimateFadeBitmap(TBitmap* bitmap, bool fadeOut, const TRect& from, int delay, int steps, const TRect& to) {
  if (!bitmap || bitmap->Empty() || steps <= 0) return;
  HDC screen = GetDC(nullptr);
  HDC src = bitmap->Canvas().Handle();
  // Kept as doubles so that fractions of a pixel add up over the steps; rounding happens per
  // frame.
  double l = from.Left, t = from.Top, r = from.Right, b = from.Bottom;
  const double dl = (to.Left - from.Left) / static_cast<double>(steps), dt = (to.Top - from.Top) / static_cast<double>(steps);
  const double dr = (to.Right - from.Right) / static_cast<double>(steps), db = (to.Bottom - from.Bottom) / static_cast<double>(steps);
  // Frame i lies i steps away from `from`: from 0 to 100 in 4 steps the left edge is at 0, 25, 50
  // and 75.
  for (int i = 0; i < steps; ++i) {
    const TRect cur = Rect(static_cast<int>(RoundHalfEven(l)), static_cast<int>(RoundHalfEven(t)), static_cast<int>(RoundHalfEven(r)),
                           static_cast<int>(RoundHalfEven(b)));
    // An empty frame is skipped along with its pause, but the position still moves on.
    if (!cur.IsEmpty()) {
      // Keeps the screen under the frame, which is put back after the pause. The next frame thus
      // blends with the untouched background, and nothing remains after the last one.
      TBitmap saved(cur.Width(), cur.Height(), TPixelFormat::pf32bit);
      BitBlt(saved.Canvas().Handle(), 0, 0, cur.Width(), cur.Height(), screen, cur.Left, cur.Top, SRCCOPY);
      // With 4 steps this gives 51, 102, 153 and 204, and the reverse when fading out, so no frame
      // is fully clear or fully solid.
      int alpha = static_cast<int>(RoundHalfEven((i * 255.0 + 255) / (steps + 1)));
      if (fadeOut) alpha = 255 - alpha;
      // An alpha format of 0 ignores the bitmap's own alpha channel; the constant alpha alone sets
      // the strength.
      AlphaBlendDCStretch(screen, cur, src, Rect(0, 0, bitmap->Width(), bitmap->Height()), static_cast<uint8_t>(alpha), 0);
      GdiFlush();
      Sleep(static_cast<DWORD>(std::max(delay, 0)));
      BitBlt(screen, cur.Left, cur.Top, cur.Width(), cur.Height(), saved.Canvas().Handle(), 0, 0, SRCCOPY);
    }
    l += dl;
    t += dt;
    r += dr;
    b += db;
  }
  ReleaseDC(nullptr, screen);
}

// The control is captured once beforehand, so changes to it during the animation do not show.
void AnimateFadeControl(TWinControl* control, bool fadeOut, const TRect& from, int delay, int steps, const TRect& to) {
  TBitmap image;
  CaptureControlImage(control, &image);
  AnimateFadeBitmap(&image, fadeOut, from, delay, steps, to);
}

// ---- The antialiased renderer's start and records ----

void AcquireGdiPlus() {
  // The first user sets the token; further users just raise the count, and each must be matched by
  // a ReleaseGdiPlus.
  if (gGdiPlusCount == 0 && gGdiPlusToken == 0) gGdiPlusToken = 1;  // started: version 1 input
  ++gGdiPlusCount;
}
void ReleaseGdiPlus() {
  // A surplus release is ignored, so the count cannot go negative and swallow a later acquire.
  if (gGdiPlusCount <= 0) return;
  // The token is cleared when the last user leaves.
  if (--gGdiPlusCount == 0 && gGdiPlusToken != 0) gGdiPlusToken = 0;
}
uintptr_t GdiPlusToken() { return gGdiPlusToken; }
int GdiPlusUserCount() { return gGdiPlusCount; }

TGPPoint MakeGPPoint(int x, int y) { return {x, y}; }
TGPPointF MakeGPPointF(float x, float y) { return {x, y}; }
TGPRectF MakeGPRectF(float x, float y, float width, float height) { return {x, y, width, height}; }
// Packs alpha into the top byte, then red, green and blue: 255, 16, 32, 48 gives 0xFF102030.
uint32_t MakeGPColor(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(red) << 16 | static_cast<uint32_t>(green) << 8 | blue;
}
// TColor has red in its low byte, so red and blue change places: 0x302010 becomes 0xFF102030,
// fully opaque. The top byte is dropped without a lookup, so a system colour must be resolved with
// ColorToRGB beforehand.
uint32_t ColorToGPColor(TColor color) {
  return MakeGPColor(255, static_cast<uint8_t>(color & 0xFF), static_cast<uint8_t>((color >> 8) & 0xFF),
                     static_cast<uint8_t>((color >> 16) & 0xFF));
}
