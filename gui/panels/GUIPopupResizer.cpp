// The popup's resizer with its modal loop, and the picture panel of the slide.
#include <algorithm>

#include "gui/panels/GUIPopupClass.h"
#include "gui/panels/GUIPopupPanel.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Winapi.h"
#include "vfs/VFSClientFiles.h"
#include "xp/forms/FormServices.h"

using namespace gui;

namespace {

// The standard 50 % black-and-white pattern.
HBRUSH CreateResizerLineBrush() {
  // CreateBitmap takes each scan line padded to 16 bits, so a row of 8 pixels still needs a whole
  // WORD.
  const WORD bits[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
  HBITMAP pattern = CreateBitmap(8, 8, 1, 1, bits);
  // The brush keeps its own copy of the pattern, so the bitmap can go at once. The caller owns the
  // brush.
  HBRUSH brush = CreatePatternBrush(pattern);
  DeleteObject(pattern);
  return brush;
}

// Gives a mouse message's place on the screen. Messages for a window carry client coordinates,
// which are read as signed values because a captured mouse can lie left of or above the window.
// Without a window the message's own screen point is used.
TPoint MessagePoint(const TMsg& msg) {
  TPoint p{msg.pt.X, msg.pt.Y};
  if (msg.hwnd) {
    p = {GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    ClientToScreen(msg.hwnd, p);
  }
  return p;
}

}  // namespace

// ---- The resizer ----------------------------------------------------------------------------------

TPopupPanelResizer::TPopupPanelResizer(TComponent* owner, TPopupPanelButton* button, TBasePopupPanel* popup)
    : TXPExtPanel(owner), Button(button), PopupPanel(popup) {
  TColor first = clBtnFace, second = clBtnFace;
  GetPanelGradientColors(first, second);
  SetKind(epkGradient);
  SetGradientStyle(gsTopToBottom);
  SetBeginColor(first);
  SetEndColor(second);
}

// RunResize sets both handles back to null when it ends, so nothing is released twice here.
TPopupPanelResizer::~TPopupPanelResizer() {
  if (FBrush) DeleteObject(FBrush);
  if (DesktopDC) ReleaseDC(nullptr, DesktopDC);
}

// Without a button the bar counts as vertical, which agrees with the left site that Place falls
// back to.
bool TPopupPanelResizer::Vertical() const { return !Button || Button->IsVertical(); }

// The bar sits on the side facing away from the strip: a popup from a left strip grows to the
// right, so its bar is at the right.
void TPopupPanelResizer::Place() {
  const TDockSite site = Button ? Button->DockSite() : eDSLeft;
  switch (site) {
    case eDSLeft: SetAlign(TAlign::alRight); break;
    case eDSTop: SetAlign(TAlign::alBottom); break;
    case eDSRight: SetAlign(TAlign::alLeft); break;
    default: SetAlign(TAlign::alTop); break;
  }
  if (Vertical()) SetWidth(kPopupResizerSize);
  else SetHeight(kPopupResizerSize);
  SetCursor(Vertical() ? crHSplit : crVSplit);
  // Above a header at the top as well: the popup's very edge.
  if (site == eDSBottom && Parent()) {
    SendToBack();
    Parent()->Realign();
  }
}

void TPopupPanelResizer::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TXPExtPanel::MouseDown(button, shift, x, y);
  if (button == TMouseButton::mbLeft) RunResize(ClientToScreen({x, y}));
}

// PATINVERT combines the pattern with the screen by exclusive or, so a second call at the same
// position restores what was there. The line is centred: position 300 covers 298 to 301.
void TPopupPanelResizer::InvertLine(int position) {
  if (!DesktopDC || !PopupPanel) return;
  const TPoint origin = PopupPanel->ClientToScreen({0, 0});
  const int half = kPopupResizerSize / 2;
  if (Vertical()) PatBlt(DesktopDC, position - half, origin.Y, kPopupResizerSize, PopupPanel->Height(), PATINVERT);
  else PatBlt(DesktopDC, origin.X, position - half, PopupPanel->Width(), kPopupResizerSize, PATINVERT);
  // GDI may hold drawing calls back in a batch; the flush makes the line follow the mouse without
  // delay.
  GdiFlush();
}

void TPopupPanelResizer::RunResize(TPoint start) {
  // DesktopDC also marks a running loop: messages dispatched inside the loop could bring another
  // press, which is refused here.
  if (!PopupPanel || !Button || DesktopDC) return;
  const bool vertical = Vertical();
  // The limits: the document window's client area, as the frame narrows it.
  TRect limits = Rect(-30000, -30000, 30000, 30000);
  if (TWinControl* window = PopupPanel->Parent()) {
    const TPoint o = window->ClientToScreen({0, 0});
    limits = Bounds(o.X, o.Y, window->ClientWidth(), window->ClientHeight());
  }
  Button->GetResizeRect(limits);
  // No cursor clipping here: the tracked position is kept inside the limits instead.
  auto clamped = [&](TPoint p) {
    // Right and Bottom lie just outside the area, hence the - 1: limits of 100 to 500 give
    // positions 100 to 499. The inner max keeps the upper bound from falling below the lower one,
    // which std::clamp requires, even for empty limits.
    return vertical ? std::clamp(p.X, limits.Left, std::max(limits.Left, limits.Right - 1))
                    : std::clamp(p.Y, limits.Top, std::max(limits.Top, limits.Bottom - 1));
  };
  const int primary = GetPrimaryMouseButtonKey() == 2 ? VK_RBUTTON : VK_LBUTTON;
  const UINT releaseMessage = primary == VK_RBUTTON ? WM_RBUTTONUP : WM_LBUTTONUP;
  // The start is clamped like later positions, so the distance is measured between two allowed
  // points.
  const int from = clamped(start);
  int position = from;
  const HWND capture = Handle();
  SetCapture(capture);
  DesktopDC = GetDC(nullptr);
  FBrush = CreateResizerLineBrush();
  const HGDIOBJ previousBrush = SelectObject(DesktopDC, FBrush);
  InvertLine(position);

  bool apply = false, quit = false;
  int quitCode = 0;
  // If another window takes the capture, the loop ends with apply still false and the popup keeps
  // its size.
  while (GetCapture() == capture) {
    if (!(GetAsyncKeyState(primary) & 0x8000)) {
      // The button went up where its release did not reach the loop.
      apply = true;
      break;
    }
    TMsg msg;
    if (!PeekMessage(msg, nullptr, 0, 0, PM_REMOVE)) {
      // Sleeps until something arrives instead of spinning on an empty queue.
      WaitMessage();
      continue;
    }
    if (msg.message == WM_QUIT) {
      // The quit message has been taken off the queue, so its code is kept and posted again after
      // the cleanup; otherwise the outer message loop would not learn of it.
      quit = true;
      quitCode = static_cast<int>(msg.wParam);
      break;
    }
    if (msg.message == WM_MOUSEMOVE) {
      const int next = clamped(MessagePoint(msg));
      // Inverting twice at an unchanged position would only make the line flicker.
      if (next != position) {
        InvertLine(position);
        position = next;
        InvertLine(position);
      }
      continue;
    }
    if (msg.message == releaseMessage) {
      position = clamped(MessagePoint(msg));
      apply = true;
      break;
    }
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
      if (msg.wParam == static_cast<WPARAM>(VK_ESCAPE)) break;
      continue;  // other keys are swallowed
    }
    if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP || msg.message == WM_CHAR) continue;
    // Messages not handled above still reach their windows, so painting and timers go on during
    // the drag.
    DispatchMessage(msg);
  }
  InvertLine(position);
  // A brush must not be deleted while it is selected, so the previous one goes back first.
  SelectObject(DesktopDC, previousBrush);
  ReleaseDC(nullptr, DesktopDC);
  DesktopDC = nullptr;
  DeleteObject(FBrush);
  FBrush = nullptr;
  if (GetCapture() == capture) ReleaseCapture();
  if (quit) PostQuitMessage(quitCode);
  if (!apply || position == from || !PopupPanel) return;

  // The far edge moves for left and top strips; the near edge (place and size) for the others.
  const int delta = position - from;
  TRect r = PopupPanel->BoundsRect();
  switch (Button->DockSite()) {
    // With a popup from 0 to 295 and a drag from 293 to 343, delta is 50 and Right becomes 345. In
    // all four cases the depth stays at least that of the bar, so it can be grabbed again.
    case eDSLeft: r.Right = std::max(r.Left + kPopupResizerSize, r.Right + delta); break;
    case eDSTop: r.Bottom = std::max(r.Top + kPopupResizerSize, r.Bottom + delta); break;
    case eDSRight: r.Left = std::min(r.Right - kPopupResizerSize, r.Left + delta); break;
    default: r.Top = std::min(r.Bottom - kPopupResizerSize, r.Top + delta); break;
  }
  PopupPanel->SetBoundsRect(r);
  PopupPanel->UpdateLayoutSize();
}

// ---- The picture panel ----------------------------------------------------------------------------

TPopupBitmapPanel::TPopupBitmapPanel(TComponent* owner, TPopupPanelButton* button) : TPanel(owner), Button(button) {
  SetBevelOuter(TPanelBevel::bvNone);
  SetBevelInner(TPanelBevel::bvNone);
  SetCaption("");
}

TPoint TPopupBitmapPanel::BitmapOrigin() {
  if (!Bitmap || !Button) return {};
  switch (Button->DockSite()) {
    // A 291-pixel picture in a panel now 100 wide starts at -191, so its right end shows. For
    // right and bottom strips the panel's own left or top edge moves, and the origin stays at
    // zero.
    case eDSLeft: return {Width() - Bitmap->Width(), 0};
    case eDSTop: return {0, Height() - Bitmap->Height()};
    default: return {};
  }
}

void TPopupBitmapPanel::Paint() {
  if (!Bitmap || Bitmap->Empty()) return;
  const TPoint o = BitmapOrigin();
  Canvas().Draw(o.X, o.Y, Bitmap.get());
}

void TPopupBitmapPanel::WndProc(TMessage& msg) {
  // A result of 1 tells the system that the background is done; erasing before each repaint of the
  // slide would flicker.
  if (msg.Msg == WM_ERASEBKGND) {
    msg.Result = 1;
    return;
  }
  TPanel::WndProc(msg);
}
