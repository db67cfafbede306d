/*
 * Draws the drop shadow of a bar, or of two touching rectangles that should look like one shape,
 * out of narrow popup windows along the right and bottom edges. Setting the bounds throws the old
 * strips away and works out new ones. Each strip draws itself once as a layered window, or paints
 * a plain colour when the screen has few colours. The shadow remembers whether it is visible and
 * applies that to new strips.
 */
#include "bars/manager/XPBarShadow.h"

#include "base/RT_Numbers.h"
#include "platform/gui/Messages.h"
#include "platform/gui/ScreenColors.h"

namespace xpbars {

int BarShadowSize() { return gui::ScreenBitsPerPixel() > 8 ? 4 : 2; }

std::vector<uint8_t> BarShadowAlpha(TdxBarShadowPartKind kind, TdxBarShadowCorners corners, int w, int h, int t) {
  std::vector<uint8_t> alpha(static_cast<std::size_t>(std::max(w, 0) * std::max(h, 0)), 0);
  const bool horizontal = kind == TdxBarShadowPartKind::spHorizontal;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int depth = horizontal ? y : x;  // 0 next to the owner
      // With t = 4 the alpha falls from 60 next to the owner through 45 and 30 to 15, and is 0
      // beyond.
      int a = depth < t ? 15 * (t - depth) : 0;
      // Distance from the free end of each listed corner, 0 at the very end.
      auto fade = [&](int fromEnd) {
        // Over the last t pixels the value is scaled by (fromEnd + 1) / (t + 1): with t = 4, an
        // alpha of 60 becomes 12, 24, 36 and 48 before it reaches 60.
        if (fromEnd < t) a = MulDiv(a, fromEnd + 1, t + 1);
      };
      if (horizontal) {
        if (corners & scLeft) fade(x);
        if (corners & scRight) fade(w - 1 - x);
      } else if (corners & scTop) {
        fade(y);
      }
      alpha[static_cast<std::size_t>(y * w + x)] = static_cast<uint8_t>(a);
    }
  return alpha;
}

// ---- TdxBarShadowPart ----

TdxBarShadowPart::TdxBarShadowPart(gui::HWND owner, TdxBarShadowPartKind kind, TdxBarShadowCorners corners,
                                   const gui::TRect& bounds)
    : FOwner(owner), FKind(kind), FCorners(corners), FBounds(bounds) {
  const int t = BarShadowSize();
  // The size 4 stands for a screen with more than 8 bits per pixel, where layered windows are
  // used. Otherwise WM_PAINT fills the strip with the button shadow colour.
  const bool alpha = t == 4;
  const gui::DWORD exStyle = gui::WS_EX_TOOLWINDOW | gui::WS_EX_NOACTIVATE | gui::WS_EX_TRANSPARENT |
                             (alpha ? gui::WS_EX_LAYERED : 0) |
                             (gui::GetWindowLong(owner, gui::GWL_EXSTYLE) & gui::WS_EX_TOPMOST);
  FHandle = gui::CreateWindowEx(
      exStyle, "TdxBarShadowPart", "", gui::WS_POPUP, bounds.Left, bounds.Top, bounds.Width(), bounds.Height(), owner,
      [](gui::HWND hwnd, gui::UINT msg, gui::WPARAM wp, gui::LPARAM lp) -> gui::LRESULT {
        // Mouse hits pass through, and a click on the strip does not activate it.
        if (msg == gui::WM_NCHITTEST) return gui::HTTRANSPARENT;
        if (msg == gui::WM_MOUSEACTIVATE) return gui::MA_NOACTIVATE;
        if (msg == gui::WM_ERASEBKGND) return 1;
        if (msg == gui::WM_PAINT) {
          gui::TPaintStruct ps;
          gui::HDC dc = gui::BeginPaint(hwnd, ps);
          gui::TRect r;
          gui::GetClientRect(hwnd, r);
          gui::FillRect(dc, r, gui::GetSysColorBrush(::COLOR_BTNSHADOW));
          gui::EndPaint(hwnd, ps);
          return 0;
        }
        return gui::DefWindowProc(hwnd, msg, wp, lp);
      });
  if (!FHandle || !alpha) return;
  const int w = bounds.Width(), h = bounds.Height();
  if (w <= 0 || h <= 0) return;
  gui::TBitmapInfoHeader header;
  header.biWidth = w;
  // A negative height makes the bitmap top-down, so row 0 is the top row as in the alpha array.
  header.biHeight = -h;
  void* bits = nullptr;
  gui::HBITMAP bitmap = gui::CreateDIBSection(nullptr, header, nullptr, &bits);
  if (!bitmap || !bits) return;
  const std::vector<uint8_t> a = BarShadowAlpha(kind, corners, w, h, t);
  auto* px = static_cast<uint32_t*>(bits);
  for (std::size_t i = 0; i < a.size(); ++i) px[i] = static_cast<uint32_t>(a[i]) << 24;  // black, premultiplied
  gui::HDC dc = gui::CreateCompatibleDC(nullptr);
  gui::HGDIOBJ old = gui::SelectObject(dc, bitmap);
  const gui::TPoint origin{0, 0};
  const gui::TSize size{w, h};
  gui::TBlendFunction blend;
  blend.AlphaFormat = gui::AC_SRC_ALPHA;
  gui::UpdateLayeredWindow(FHandle, nullptr, nullptr, &size, dc, &origin, 0, &blend, gui::ULW_ALPHA);
  // A bitmap cannot be deleted while it is selected in a device context, so the old one goes back
  // first.
  gui::SelectObject(dc, old);
  gui::DeleteDC(dc);
  gui::DeleteObject(bitmap);
}

TdxBarShadowPart::~TdxBarShadowPart() {
  if (FHandle) gui::DestroyWindow(FHandle);
}

void TdxBarShadowPart::SetVisible(bool visible) {
  if (!FHandle) return;
  const int s = BarShadowSize();
  // A strip with a faded corner needs at least s pixels both ways, otherwise it stays hidden; one
  // without corners is shown at any size.
  if (visible && (FCorners == 0 || (FBounds.Width() >= s && FBounds.Height() >= s))) {
    // Passing the owner as the window to insert after puts the strip directly behind it.
    gui::SetWindowPos(FHandle, FOwner, FBounds.Left, FBounds.Top, FBounds.Width(), FBounds.Height(),
                      gui::SWP_NOACTIVATE | gui::SWP_SHOWWINDOW);
  } else {
    gui::ShowWindow(FHandle, gui::SW_HIDE);
  }
}

// ---- TdxBarShadow ----

void TdxBarShadow::SetOwnerBounds(const gui::TRect& r1In, const gui::TRect& r2In) {
  gui::TRect r1 = r1In, r2 = r2In;
  const bool empty1 = r1.Width() <= 0 || r1.Height() <= 0;
  // Horizontal means the rectangles are stacked and share a horizontal edge; otherwise they stand
  // side by side. A single rectangle comes as r2 with an empty r1. After the swap r1 is the upper
  // or the left one.
  FHorizontal = empty1 || r1.Bottom == r2.Top || r1.Top == r2.Bottom;
  if (!empty1 && ((FHorizontal && r1.Top >= r2.Bottom) || (!FHorizontal && r1.Left >= r2.Right))) std::swap(r1, r2);
  R1 = r1;
  R2 = r2;
  FParts.clear();
  const int s = BarShadowSize();
  // Worked out again, because the swap may have put an empty rectangle into r1.
  const bool r1Empty = r1.Width() <= 0 || r1.Height() <= 0;
  auto add = [&](TdxBarShadowPartKind kind, TdxBarShadowCorners corners, gui::TRect r) {
    if (r.Width() <= 0 || r.Height() <= 0) return;
    FParts.push_back(std::make_unique<TdxBarShadowPart>(FOwner, kind, corners, r));
  };
  using K = TdxBarShadowPartKind;
  if (FHorizontal) {
    // For r1 (100, 100, 160, 120) above r2 (100, 120, 260, 300) with s = 4 this gives three
    // strips: (160, 104, 164, 120), (104, 300, 264, 304) and (260, 124, 264, 300).
    if (!r1Empty) add(K::spVertical, scTop, {r1.Right, r1.Top + s, r1.Right + s, r1.Bottom});
    add(K::spHorizontal, scLeft | scRight, {r2.Left + s, r2.Bottom, r2.Right + s, r2.Bottom + s});
    if (!r1Empty && r1.Left + s < r2.Left) add(K::spHorizontal, scLeft, {r1.Left + s, r1.Bottom, r2.Left, r1.Bottom + s});
    if (!r1Empty && r1.Right > r2.Right) add(K::spHorizontal, scRight, {r2.Right, r1.Bottom, r1.Right + s, r1.Bottom + s});
    // When r1 reaches at least as far right as r2, the strip beside r2 carries on from r1's
    // shadow, so it starts at the very top without a fade.
    if (r1Empty || r1.Right < r2.Right)
      add(K::spVertical, scTop, {r2.Right, r2.Top + s, r2.Right + s, r2.Bottom});
    else
      add(K::spVertical, 0, {r2.Right, r2.Top, r2.Right + s, r2.Bottom});
  } else {
    add(K::spVertical, scTop, {r2.Right, r2.Top + s, r2.Right + s, r2.Bottom});
    if (r1.Top + s < r2.Top) add(K::spVertical, scTop, {r1.Right, r1.Top + s, r1.Right + s, r2.Top});
    // If r1 reaches lower than r2, its bottom strip has two free ends and its right edge shows
    // below r2. With equal bottoms the strips of r1 and r2 meet at the shared edge, each fading
    // only at its outer end.
    if (r1.Bottom > r2.Bottom) {
      add(K::spHorizontal, scLeft | scRight, {r1.Left + s, r1.Bottom, r1.Right + s, r1.Bottom + s});
      add(K::spVertical, 0, {r1.Right, r2.Bottom, r1.Right + s, r1.Bottom});
    } else {
      add(K::spHorizontal, scLeft, {r1.Left + s, r1.Bottom, r1.Right, r1.Bottom + s});
    }
    if (r1.Bottom < r2.Bottom)
      add(K::spHorizontal, scLeft | scRight, {r2.Left + s, r2.Bottom, r2.Right + s, r2.Bottom + s});
    else
      add(K::spHorizontal, scRight, {r2.Left, r2.Bottom, r2.Right + s, r2.Bottom + s});
  }
  // New strips are created hidden, so a shadow that is already on has to show them.
  if (FVisible) SetVisible(true);
}

void TdxBarShadow::SetVisible(bool visible) {
  FVisible = visible;
  for (auto& part : FParts) part->SetVisible(visible);
}

}  // namespace xpbars
