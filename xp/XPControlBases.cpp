// The control bases and the value-state walk.
#include "xp/XPControlBases.h"

#include "xp/XPUtils.h"

using namespace gui;

// ---- TXPCustomControl ----

TXPCustomControl::TXPCustomControl(TComponent* owner) : TCustomControl(owner) { ControlStyle |= csDisplayDragImage; }

void TXPCustomControl::SetSmoothDraw(bool value) {
  if (value == FSmoothDraw) return;
  // The field is set before the call so that an override of SmoothDrawChanged already sees the new
  // value.
  FSmoothDraw = value;
  SmoothDrawChanged();
}

void TXPCustomControl::SmoothDrawChanged() { Invalidate(); }
bool TXPCustomControl::IsValueChanged() { return false; }
void TXPCustomControl::StoreValue() {}

void TXPCustomControl::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_ERASEBKGND: m.Result = 1; return;
    case WM_XP_VALUESTATE: WMValueState(m); return;
    case WM_PRINT: WMPrint(m); return;
    default: TCustomControl::Dispatch(m); return;
  }
}

void TXPCustomControl::WMValueState(TMessage& m) {
  if (m.WParam == kValueStateIsChanged) m.Result = IsValueChanged() ? 1 : 0;
  else if (m.WParam == kValueStateStore) StoreValue();
}

void TXPCustomControl::WMPrint(TMessage& m) {
  const LPARAM flags = m.LParam;
  HDC dc = m.DC();
  // The default printing without the non-client part, which the control prints itself below.
  TMessage plain{m.Msg, m.WParam, flags & ~PRF_NONCLIENT, 0};
  DefaultHandler(plain);
  m.Result = plain.Result;
  // On these returns the answer of the default printing stands.
  if (!(flags & PRF_NONCLIENT) || !dc || !HandleAllocated()) return;
  if ((flags & PRF_CHECKVISIBLE) && !IsWindowVisible(FHandle)) return;
  ControlState |= csPaintCopy;
  const int saved = SaveDC(dc);
  // The client area printed above stays as it is.
  TWindowInfo info{};
  if (GetWindowInfo(FHandle, info)) {
    const TRect client = info.rcClient;
    // Both rectangles are in screen coordinates; their difference is the client area's place
    // within the window. A window at 100, 100 with its client area at 103, 126 gives 3 and 26.
    const int dx = client.Left - info.rcWindow.Left, dy = client.Top - info.rcWindow.Top;
    ExcludeClipRect(dc, dx, dy, dx + client.Width(), dy + client.Height());
  }
  // The copy makes sure EndWindowPrint gets the handle that BeginWindowPrint got, even if FHandle
  // changes while WM_NCPAINT is handled.
  const HWND window = FHandle;
  BeginWindowPrint(window, dc);
  try {
    Perform(WM_NCPAINT, 0, 0);
  } catch (...) {
    // An exception from the painting must not leave the print target, the saved DC state or
    // csPaintCopy behind. The normal path below repeats these steps, so a change to one belongs in
    // both.
    EndWindowPrint(window);
    RestoreDC(dc, saved);
    ControlState &= ~csPaintCopy;
    throw;
  }
  EndWindowPrint(window);
  RestoreDC(dc, saved);
  ControlState &= ~csPaintCopy;
  m.Result = 1;
}

// ---- TXPCustomTransparentControl ----

TXPCustomTransparentControl::TXPCustomTransparentControl(TComponent* owner) : TXPCustomControl(owner) {}

void TXPCustomTransparentControl::SetTransparent(bool value) {
  if (value == FTransparent) return;
  FTransparent = value;
  Invalidate();
}

void TXPCustomTransparentControl::Dispatch(TMessage& m) {
  // The message is caught before the base class sees it, since that would answer 1 without
  // painting a background.
  if (m.Msg == WM_ERASEBKGND) {
    WMEraseBkgnd(m);
    return;
  }
  TXPCustomControl::Dispatch(m);
}

void TXPCustomTransparentControl::WMEraseBkgnd(TMessage& m) {
  HDC dc = m.DC();
  // The answer is set before the DC is tested, so the message counts as handled even without one.
  m.Result = 1;
  if (!dc) return;
  if (!FTransparent || IsDesigning()) {
    HBRUSH brush = CreateSolidBrush(ColorToRGBValue(Color()));
    FillRect(dc, ClientRect(), brush);
    DeleteObject(brush);
    return;
  }
  PaintParentBackground(this, dc, nullptr);
}

// ---- The value-state walk ----

namespace {

// Calls `visit` on every TXPCustomControl from `control` down, in child order, until it answers
// true; answers whether it did.
template <class F>
bool WalkValueControls(TWinControl* control, F&& visit) {
  // This also ends the walk at children that are not a TWinControl, for which the cast below
  // yields null.
  if (!control) return false;
  // A control is visited before its children. Containers of other classes are not visited, but
  // their children still are.
  if (auto* xp = dynamic_cast<TXPCustomControl*>(control); xp && visit(*xp)) return true;
  for (int i = 0; i < control->ControlCount(); ++i)
    if (WalkValueControls(dynamic_cast<TWinControl*>(control->Controls(i)), visit)) return true;
  return false;
}

}  // namespace

bool IsAnyValueChanged(TWinControl* root) {
  return WalkValueControls(root, [](TXPCustomControl& c) { return c.IsValueChanged(); });
}

void StoreAllValues(TWinControl* root) {
  WalkValueControls(root, [](TXPCustomControl& c) {
    c.StoreValue();
    // Answering true would end the walk at the first control and leave the rest unstored.
    return false;
  });
}
