// Layered windows and the screen: pictures with per-pixel and constant alpha and key colours,
// windows that paint under attributes, the snapshot shown where nothing composites, clicks
// through windows transparent for input, and the screen overlay of GetDC(0).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/testing/GuiTesting.h"

using namespace gui;

namespace {

const TRect kFormRect = Rect(100, 100, 300, 200);

// A white frameless form under the layered windows.
struct TWhiteForm {
  TForm form{nullptr};
  TWhiteForm() {
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetColor(clWhite);
    form.SetBoundsRect(kFormRect);
    form.Show();
  }
};

// A layered popup window counting its WM_PAINT messages.
struct TLayered {
  HWND hwnd;
  int paints = 0;
  TColor paintColor = clRed;
  explicit TLayered(TRect r, DWORD exStyle = 0) {
    hwnd = CreateWindowEx(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | exStyle, "TLayeredTest", "", WS_POPUP,
                          r.Left, r.Top, r.Width(), r.Height(), nullptr,
                          [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                            if (m == WM_PAINT) {
                              ++paints;
                              TPaintStruct ps;
                              HDC dc = BeginPaint(h, ps);
                              HBRUSH b = CreateSolidBrush(ColorToRGBValue(paintColor));
                              TRect c;
                              GetClientRect(h, c);
                              FillRect(dc, c, b);
                              DeleteObject(b);
                              EndPaint(h, ps);
                              return 0;
                            }
                            return DefWindowProc(h, m, w, l);
                          });
  }
  ~TLayered() { DestroyWindow(hwnd); }
};

// A 2 x 1 picture: a premultiplied pixel (red 100, green 50, blue 20, alpha 200) and a white one.
struct TTwoPixels {
  TBitmap bitmap{2, 1, TPixelFormat::pf32bit};
  TTwoPixels() {
    auto* row = static_cast<uint32_t*>(bitmap.ScanLine(0));
    row[0] = (200u << 24) | (100u << 16) | (50u << 8) | 20u;
    row[1] = 0xFFFFFFFFu;
  }
};

TColor ScreenAt(int x, int y) {
  std::unique_ptr<TBitmap> b = test::ComposeScreen(Bounds(x, y, 1, 1));
  return test::PixelAt(*b, 0, 0);
}

}  // namespace

TEST(LayeredWindows, PicturesComposeWithTheSystemsBlend) {
  TWhiteForm white;
  TLayered layered(Bounds(150, 150, 2, 1));
  ShowWindow(layered.hwnd, SW_SHOWNOACTIVATE);
  TTwoPixels picture;
  const TPoint src{0, 0}, dst{150, 150};
  const TSize size{2, 1};
  struct Case {
    DWORD flags;
    BYTE constantAlpha;
    BYTE alphaFormat;
    TColor first, second;  // the two pixels on the screen over white
  };
  const Case cases[] = {
      // per-pixel alpha 200: source + white × 55 / 255
      {ULW_ALPHA, 255, AC_SRC_ALPHA, RGB(155, 105, 75), clWhite},
      // constant alpha 102 on top: the pixel scaled by 0.4 first (40, 20, 8, alpha 80)
      {ULW_ALPHA, 102, AC_SRC_ALPHA, RGB(40 + 175, 20 + 175, 8 + 175), clWhite},
      // the key colour (white) is transparent, the other pixel opaque
      {ULW_COLORKEY, 255, 0, RGB(100, 50, 20), clWhite},
      {ULW_OPAQUE, 255, 0, RGB(100, 50, 20), clWhite},
  };
  for (const Case& c : cases) {
    const TBlendFunction blend{AC_SRC_OVER, 0, c.constantAlpha, c.alphaFormat};
    ASSERT_TRUE(UpdateLayeredWindow(layered.hwnd, nullptr, &dst, &size, picture.bitmap.Canvas().Handle(), &src,
                                    clWhite, &blend, c.flags));
    EXPECT_EQ(ScreenAt(150, 150), c.first) << c.flags << " " << int(c.constantAlpha);
    EXPECT_EQ(ScreenAt(151, 150), c.second) << c.flags;
  }
  ShowWindow(layered.hwnd, SW_HIDE);
  ShowWindow(layered.hwnd, SW_SHOWNOACTIVATE);
  InvalidateRect(layered.hwnd, nullptr, 1);
  test::PumpPending();
  EXPECT_EQ(layered.paints, 0);  // the picture is the content
  EXPECT_EQ(ScreenAt(150, 150), RGB(100, 50, 20));
  // Moving without a new picture keeps it.
  const TPoint moved{160, 150};
  ASSERT_TRUE(UpdateLayeredWindow(layered.hwnd, nullptr, &moved, nullptr, nullptr, nullptr, 0, nullptr, ULW_OPAQUE));
  EXPECT_EQ(ScreenAt(160, 150), RGB(100, 50, 20));
  EXPECT_EQ(ScreenAt(150, 150), clWhite);
  // Where nothing composites, the native window shows the blend over the screen taken under it.
  ASSERT_FALSE(IsCompositionActive());
  const TBlendFunction perPixel{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ASSERT_TRUE(UpdateLayeredWindow(layered.hwnd, nullptr, &dst, &size, picture.bitmap.Canvas().Handle(), &src, 0,
                                  &perPixel, ULW_ALPHA));
  std::unique_ptr<TBitmap> native = test::GetNativeWindowImage(layered.hwnd);
  ASSERT_TRUE(native);
  EXPECT_EQ(test::PixelAt(*native, 0, 0), RGB(155, 105, 75));
  // A plain window is no layered one; unknown flags and resizing under ULW_EX_NORESIZE fail.
  EXPECT_FALSE(UpdateLayeredWindow(white.form.Handle(), nullptr, &dst, &size, nullptr, nullptr, 0, nullptr, ULW_OPAQUE));
  EXPECT_FALSE(UpdateLayeredWindow(layered.hwnd, nullptr, &dst, &size, nullptr, nullptr, 0, nullptr, 0x100));
  TUpdateLayeredWindowInfo info;
  const TSize bigger{3, 1};
  info.psize = &bigger;
  info.dwFlags = ULW_OPAQUE | ULW_EX_NORESIZE;
  EXPECT_FALSE(UpdateLayeredWindowIndirect(layered.hwnd, &info));
  info.psize = &size;
  EXPECT_TRUE(UpdateLayeredWindowIndirect(layered.hwnd, &info));
}

TEST(LayeredWindows, OtherThreadsRedrawThroughTheMainThread) {
  TWhiteForm white;
  TLayered layered(Bounds(150, 150, 2, 1));
  ShowWindow(layered.hwnd, SW_SHOWNOACTIVATE);
  TTwoPixels picture;
  const TPoint src{0, 0};
  const TSize size{2, 1};
  const TBlendFunction opaque{AC_SRC_OVER, 0, 255, 0};
  ASSERT_TRUE(UpdateLayeredWindow(layered.hwnd, nullptr, nullptr, &size, picture.bitmap.Canvas().Handle(), &src, 0,
                                  &opaque, ULW_ALPHA));
  EXPECT_EQ(ScreenAt(150, 150), RGB(100, 50, 20));
  std::atomic<bool> done{false};
  BOOL answer = 0;
  std::thread fade([&] {
    const TBlendFunction gone{AC_SRC_OVER, 0, 0, 0};
    answer = UpdateLayeredWindow(layered.hwnd, nullptr, nullptr, nullptr, nullptr, nullptr, 0, &gone, ULW_ALPHA);
    done = true;
  });
  while (!done) test::PumpPending();
  fade.join();
  EXPECT_TRUE(answer);
  EXPECT_EQ(ScreenAt(150, 150), clWhite);
}

TEST(LayeredWindows, AttributesApplyToWhatTheWindowPaints) {
  TWhiteForm white;
  TLayered layered(Bounds(150, 150, 10, 10));
  ASSERT_TRUE(SetLayeredWindowAttributes(layered.hwnd, 0, 102, LWA_ALPHA));
  ShowWindow(layered.hwnd, SW_SHOWNOACTIVATE);
  EXPECT_EQ(ScreenAt(155, 155), RGB(255, 153, 153));  // red at 0.4 over white
  EXPECT_GT(layered.paints, 0);
  layered.paintColor = clBlue;
  ASSERT_TRUE(SetLayeredWindowAttributes(layered.hwnd, RGB(0, 0, 255), 255, LWA_COLORKEY));
  InvalidateRect(layered.hwnd, nullptr, 1);
  EXPECT_EQ(ScreenAt(155, 155), clWhite);
  COLORREF key;
  BYTE alpha;
  DWORD flags;
  ASSERT_TRUE(GetLayeredWindowAttributes(layered.hwnd, &key, &alpha, &flags));
  EXPECT_EQ(key, RGB(0, 0, 255));
  EXPECT_EQ(flags, LWA_COLORKEY);
  // A window under attributes takes no picture.
  EXPECT_FALSE(UpdateLayeredWindow(layered.hwnd, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, ULW_OPAQUE));
}

TEST(LayeredWindows, ClicksPassThroughWindowsTransparentForInput) {
  TWhiteForm white;
  auto* panel = new TPanel(&white.form);
  panel->SetBounds(0, 0, 200, 100);
  panel->SetParent(&white.form);
  TPoint down{-1, -1};
  panel->OnMouseDown = [&](::TObject*, TMouseButton, TShiftState, int x, int y) { down = {x, y}; };
  TLayered layered(Bounds(150, 150, 40, 40), WS_EX_TRANSPARENT);
  SetLayeredWindowAttributes(layered.hwnd, 0, 128, LWA_ALPHA);
  ShowWindow(layered.hwnd, SW_SHOWNOACTIVATE);
  test::PumpPending();
  test::MouseClick(layered.hwnd, {5, 7});
  test::PumpPending();
  EXPECT_EQ(down, (TPoint{55, 57}));  // in the panel's client coordinates
  EXPECT_EQ(WindowFromPoint({155, 157}), panel->Handle());
}

TEST(LayeredWindows, OptionalFunctionsCanBeMadeAbsent) {
  auto indirect = reinterpret_cast<TUpdateLayeredWindowIndirectProc>(
      GetSystemProcAddress("USER32.DLL", "UpdateLayeredWindowIndirect"));
  EXPECT_EQ(indirect, &UpdateLayeredWindowIndirect);
  SetSystemProcAbsent("UpdateLayeredWindowIndirect", true);
  EXPECT_EQ(GetSystemProcAddress("user32.dll", "UpdateLayeredWindowIndirect"), nullptr);
  EXPECT_NE(GetSystemProcAddress("user32.dll", "UpdateLayeredWindow"), nullptr);
  SetSystemProcAbsent("UpdateLayeredWindowIndirect", false);
  EXPECT_NE(GetSystemProcAddress("user32.dll", "UpdateLayeredWindowIndirect"), nullptr);
  EXPECT_EQ(GetSystemProcAddress("gdi32.dll", "UpdateLayeredWindow"), nullptr);
}

TEST(ScreenOverlay, HoldsWhatDiffersFromTheCompositionUntilItIsRestored) {
  TWhiteForm white;
  const TRect area = Bounds(120, 120, 10, 10);
  HDC screen = GetDC(nullptr);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(screen, area, red);
  DeleteObject(red);
  EXPECT_EQ(static_cast<TColor>(GetPixel(screen, 125, 125)), clRed);  // reads see the overlay
  GdiFlush();
  EXPECT_EQ(ScreenAt(125, 125), clRed);  // shown while the DC is held
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(ScreenAt(125, 125), clRed);
  EXPECT_EQ(ScreenAt(119, 119), clWhite);
  EXPECT_EQ(WindowFromPoint({125, 125}), white.form.Handle());  // the overlay takes no input
  // A new screen DC reads the overlay; drawing the composition back clears it.
  screen = GetDC(nullptr);
  EXPECT_EQ(static_cast<TColor>(GetPixel(screen, 121, 121)), clRed);
  HBRUSH back = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(screen, area, back);
  DeleteObject(back);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(ScreenAt(125, 125), clWhite);
  for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) EXPECT_NE(GetClassNameString(h), "TScreenOverlay");
}
