/*
 * Puts a painted 32-bit bitmap on the screen as a layered window. Setup has the descendant paint
 * the bitmap, converts it in place to premultiplied alpha, fills Blend and sets IsSetup;
 * ShowPicture then hands bitmap and Blend to the system. CreateWnd tests IsSetup, so a window
 * created after Setup becomes layered and visible at once. Each update goes through one
 * process-wide function pointer, bound on first use, that MakeLayeredSnapshot shares for windows
 * of other classes.
 */
#include "xp/controls/TransparentWindow.h"

#include <algorithm>

using namespace gui;

namespace {

using TUpdateLayeredWindowProc = BOOL (*)(HWND, HDC, const TPoint*, const TSize*, HDC, const TPoint*, COLORREF,
                                          const TBlendFunction*, DWORD);

BOOL UpdateLayeredWindowAbsent(HWND, HDC, const TPoint*, const TSize*, HDC, const TPoint*, COLORREF,
                               const TBlendFunction*, DWORD) {
  // Nonzero is what the real function returns on success.
  return 1;
}

TUpdateLayeredWindowProc gUpdateLayered = nullptr;

TUpdateLayeredWindowProc UpdateLayered() {
  // The binding leaves a non-null pointer even when the lookup fails, so it runs once and callers
  // need no null test.
  if (!gUpdateLayered) BindLayeredWindowFunctions();
  return gUpdateLayered;
}

}  // namespace

void BindLayeredWindowFunctions() {
  auto* found = reinterpret_cast<TUpdateLayeredWindowProc>(GetSystemProcAddress("user32.dll", "UpdateLayeredWindow"));
  gUpdateLayered = found ? found : &UpdateLayeredWindowAbsent;
  // The attribute function is looked up the same way; nothing here uses it.
  (void)GetSystemProcAddress("user32.dll", "SetLayeredWindowAttributes");
}

TTransparentWindow::TTransparentWindow(TComponent* owner) : TCustomForm(owner) {
  FBitmap = std::make_unique<TBitmap>(100, 100, TPixelFormat::pf32bit);
  FBorderStyle = TFormBorderStyle::bsNone;
  FBorderIcons = 0;
}

TTransparentWindow::~TTransparentWindow() = default;

int TTransparentWindow::GetPixelAlpha(int, int) { return 255; }
TColor TTransparentWindow::GetTransparentColor() { return clWhite; }
bool TTransparentWindow::ProcessesPixels() { return true; }
bool TTransparentWindow::UsesTransparentColor() { return true; }
bool TTransparentWindow::TakesMouse() { return false; }

void TTransparentWindow::InitBlend() {
  Blend.BlendOp = AC_SRC_OVER;
  Blend.BlendFlags = 0;
  Blend.SourceConstantAlpha = 255;
  Blend.AlphaFormat = AC_SRC_ALPHA;
}

void TTransparentWindow::Dispatch(TMessage& msg) {
  if (msg.Msg == WM_ERASEBKGND) {
    // A nonzero result tells the system that the background is already erased, so nothing is drawn
    // over the picture.
    msg.Result = 1;
    return;
  }
  TCustomForm::Dispatch(msg);
}

void TTransparentWindow::CreateParams(TCreateParams& params) {
  TCustomForm::CreateParams(params);
  // Assigned rather than combined, which drops the caption, border and child bits that the
  // inherited call may have set.
  params.Style = WS_POPUP;
}

void TTransparentWindow::CreateWnd() {
  TCustomForm::CreateWnd();
  if (!IsSetup || !HandleAllocated()) return;
  const DWORD input = TakesMouse() ? 0 : WS_EX_TRANSPARENT;
  SetWindowLong(Handle(), GWL_EXSTYLE, GetWindowLong(Handle(), GWL_EXSTYLE) | WS_EX_LAYERED | input);
  ShowPicture();
}

void TTransparentWindow::Setup() {
  // Must redraw the whole picture: a repeated Setup would otherwise multiply pixels that were
  // already converted.
  PaintContent();
  if (ProcessesPixels()) {
    // A COLORREF holds red in its low byte while a bitmap pixel holds blue there, so the channels
    // are compared one by one.
    const COLORREF key = ColorToRGBValue(GetTransparentColor());
    const bool useKey = UsesTransparentColor();
    for (int y = 0; y < FBitmap->Height(); ++y) {
      auto* row = static_cast<uint32_t*>(FBitmap->ScanLine(y));
      for (int x = 0; x < FBitmap->Width(); ++x) {
        const uint32_t pixel = row[x];
        const int red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
        if (useKey && red == GetRValue(key) && green == GetGValue(key) && blue == GetBValue(key)) {
          row[x] = 0;
          continue;
        }
        const int a = std::clamp(GetPixelAlpha(x, y), 0, 255);
        // Adding 255 before dividing by 510 rounds c * a / 255 in integers: c = 201 and a = 100
        // give 40455 / 510 = 79, for an exact 78.8.
        auto scale = [a](int c) { return static_cast<uint32_t>((c * a * 2 + 255) / 510); };
        row[x] = static_cast<uint32_t>(a) << 24 | scale(red) << 16 | scale(green) << 8 | scale(blue);
      }
    }
    FBitmap->AlphaFormat = TAlphaFormat::afPremultiplied;
  }
  // AC_SRC_ALPHA expects premultiplied channels, so a descendant that turns ProcessesPixels off
  // has to paint them that way.
  InitBlend();
  IsSetup = true;
  if (HandleAllocated()) ShowPicture();
}

void TTransparentWindow::ShowPicture() {
  if (!HandleAllocated()) return;
  const TPoint place{Left(), Top()};
  const TSize size{FBitmap->Width(), FBitmap->Height()};
  const TPoint origin{0, 0};
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(memory, FBitmap->Handle());
  UpdateLayered()(Handle(), screen, &place, &size, memory, &origin, 0, &Blend, ULW_ALPHA);
  // The bitmap leaves the memory DC before the DC is deleted, as it can be selected into only one
  // DC at a time.
  SelectObject(memory, old);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

void TTransparentWindow::MoveTo(int x, int y) {
  FLeft = x;
  FTop = y;
  if (!HandleAllocated()) return;
  const TPoint place{x, y};
  // Null size and source with no flags change the position alone.
  UpdateLayered()(Handle(), nullptr, &place, nullptr, nullptr, nullptr, 0, nullptr, 0);
}

void MakeLayeredSnapshot(HWND hwnd, TBlendFunction& blend) {
  TRect r;
  if (!GetWindowRect(hwnd, r)) return;
  TBitmap copy(r.Width(), r.Height(), TPixelFormat::pf32bit);
  HDC screen = GetDC(nullptr);
  // Copied before the style changes, because a newly layered window shows nothing until its first
  // update.
  BitBlt(copy.Canvas().Handle(), 0, 0, r.Width(), r.Height(), screen, r.Left, r.Top, SRCCOPY);
  SetWindowLong(hwnd, GWL_EXSTYLE, (GetWindowLong(hwnd, GWL_EXSTYLE) & 0xFFFF) | WS_EX_LAYERED);
  blend.BlendOp = AC_SRC_OVER;
  blend.BlendFlags = 0;
  blend.SourceConstantAlpha = 255;
  // BitBlt from the screen gives no usable alpha bytes, so the copy is shown by constant alpha
  // alone.
  blend.AlphaFormat = 0;
  const TPoint place{r.Left, r.Top};
  const TSize size{r.Width(), r.Height()};
  const TPoint origin{0, 0};
  HDC memory = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(memory, copy.Handle());
  UpdateLayered()(hwnd, screen, &place, &size, memory, &origin, 0, &blend, ULW_ALPHA);
  SelectObject(memory, old);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}
