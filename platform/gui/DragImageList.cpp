/*
 * Shows a picture in a translucent popup window that is moved to keep the hot spot on the dragged
 * point. Add supplies the picture, which BeginDrag needs before it creates the window and places
 * it through DragMove. Both take points relative to the window given at BeginDrag, and Place works
 * in screen coordinates. EndDrag destroys the window but keeps the picture, so another drag can
 * follow.
 */
#include "platform/gui/DragImageList.h"

#include "platform/gui/Messages.h"

namespace gui {

namespace {

constexpr BYTE kImageAlpha = 0xC0;

}  // namespace

TDragImageList::TDragImageList(int width, int height) : FWidth(width), FHeight(height) {}

TDragImageList::~TDragImageList() { EndDrag(); }

// Holds a single picture: a second call replaces the first. A bitmap larger than FWidth by FHeight
// is cropped at the right and bottom.
void TDragImageList::Add(HBITMAP bitmap) {
  if (!bitmap) return;
  auto image = std::make_unique<TBitmap>(FWidth, FHeight);
  HDC source = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(source, bitmap);
  BitBlt(image->Canvas().Handle(), 0, 0, FWidth, FHeight, source, 0, 0, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
  FImage = std::move(image);
}

bool TDragImageList::BeginDrag(HWND window, TPoint point) {
  if (!FImage) return false;
  EndDrag();
  FOrigin = window;
  FWindow = CreateWindowEx(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST,
                           "TDragImageList", "", WS_POPUP, 0, 0, FWidth, FHeight, nullptr,
                           [this](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
                             return WndProc(hwnd, msg, wParam, lParam);
                           });
  if (!FWindow) return false;
  SetLayeredWindowAttributes(FWindow, 0, kImageAlpha, LWA_ALPHA);
  FDragging = true;
  FShown = true;
  DragMove(point);
  return true;
}

bool TDragImageList::DragMove(TPoint point) {
  if (!FDragging) return false;
  if (FOrigin && FOrigin != GetDesktopWindow()) ClientToScreen(FOrigin, point);
  Place(point);
  return true;
}

// With the hot spot at (10, 8), the screen point (500, 300) puts the window's corner at (490,
// 292).
void TDragImageList::Place(TPoint screenPoint) {
  SetWindowPos(FWindow, HWND_TOPMOST, screenPoint.X - FHotSpot.X, screenPoint.Y - FHotSpot.Y, FWidth, FHeight,
               SWP_NOACTIVATE | (FShown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void TDragImageList::DragShow(bool show) {
  if (!FDragging || show == FShown) return;
  FShown = show;
  ShowWindow(FWindow, show ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void TDragImageList::EndDrag() {
  FDragging = false;
  FShown = false;
  if (HWND window = FWindow) {
    // Cleared before the window is destroyed, so a nested EndDrag finds nothing left to destroy.
    FWindow = nullptr;
    DestroyWindow(window);
  }
}

LRESULT TDragImageList::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      TPaintStruct ps;
      HDC dc = BeginPaint(hwnd, ps);
      if (FImage) BitBlt(dc, 0, 0, FWidth, FHeight, FImage->Canvas().Handle(), 0, 0, SRCCOPY);
      EndPaint(hwnd, ps);
      return 0;
    }
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace gui
