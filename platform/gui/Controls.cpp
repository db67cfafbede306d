// Controls, windowed controls, custom and graphic controls.
#include "platform/gui/Controls.h"

#include <algorithm>
#include <map>

#include "common/RT_Numbers.h"
#include "platform/gui/Forms.h"

namespace gui {

namespace {

std::map<HWND, TWinControl*>& ControlsByHandle() {
  static std::map<HWND, TWinControl*> m;
  return m;
}
TWinControl* gFocused = nullptr;

TCustomForm* ParentFormOf(TControl* c) {
  while (c && c->Parent()) c = c->Parent();
  return dynamic_cast<TCustomForm*>(c);
}

}  // namespace

TShiftState KeysToShiftState(WPARAM keys) {
  TShiftState s;
  if (keys & MK_SHIFT) s.Include(ssShift);
  if (keys & MK_CONTROL) s.Include(ssCtrl);
  if (keys & MK_LBUTTON) s.Include(ssLeft);
  if (keys & MK_RBUTTON) s.Include(ssRight);
  if (keys & MK_MBUTTON) s.Include(ssMiddle);
  return s;
}

TWinControl* FindControl(HWND hwnd) {
  auto it = ControlsByHandle().find(hwnd);
  return it == ControlsByHandle().end() ? nullptr : it->second;
}

// ---- TControl ----

TControl::TControl(TComponent* owner) : TComponent(owner) {
  WindowProc = [this](TMessage& m) { WndProc(m); };
  FFont.OnChange = [this](::TObject*) { FontChanged(); };
}

TControl::~TControl() {
  if (FParent) FParent->RemoveControl(this);
}

void TControl::FontChanged() {
  FParentFont = false;
  Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == FParent) return;
  if (parent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  if (FParent) FParent->RemoveControl(this);
  if (parent) parent->InsertControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
  const bool sized = width != FWidth || height != FHeight;
  Invalidate();
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  Invalidate();
  BoundsChanged();
  if (sized) Resize();
  if (FParent && FAlign != TAlign::alNone) FParent->Realign();
}

TRect TControl::ClientRect() { return Rect(0, 0, FWidth, FHeight); }
void TControl::SetClientWidth(int w) { SetClientSize(w, ClientHeight()); }
void TControl::SetClientHeight(int h) { SetClientSize(ClientWidth(), h); }
void TControl::SetClientSize(int w, int h) {
  const TRect c = ClientRect();
  SetBounds(FLeft, FTop, FWidth - c.Width() + w, FHeight - c.Height() + h);
}
TPoint TControl::ClientOrigin() {
  if (!FParent) return {FLeft, FTop};
  const TPoint p = FParent->ClientOrigin();
  return {p.X + FLeft, p.Y + FTop};
}

void TControl::SetVisible(bool value) {
  if (value == FVisible) return;
  VisibleChanging();
  if (!value) Invalidate();
  FVisible = value;
  Perform(CM_VISIBLECHANGED, value ? 1 : 0, 0);
  if (value) Invalidate();
  if (FParent && FAlign != TAlign::alNone) FParent->Realign();
}
void TControl::Show() {
  if (FParent) FParent->Show();
  SetVisible(true);
}
void TControl::Hide() { SetVisible(false); }
bool TControl::IsShowing() {
  for (TControl* c = this; c; c = c->FParent)
    if (!c->FVisible) return false;
  if (auto* w = dynamic_cast<TWinControl*>(this)) return w->FShowing || !w->Parent();
  return true;
}
void TControl::SetEnabled(bool value) {
  if (value == FEnabled) return;
  FEnabled = value;
  Perform(CM_ENABLEDCHANGED, 0, 0);
}
void TControl::SetAlign(TAlign align) {
  if (align == FAlign) return;
  FAlign = align;
  if (FParent) FParent->Realign();
}
void TControl::SetText(std::string_view text) {
  if (text == FText) return;
  FText = std::string(text);
  Perform(CM_TEXTCHANGED, 0, 0);
}
void TControl::SetColor(TColor c) {
  if (c == FColor) return;
  FColor = c;
  FParentColor = false;
  Perform(CM_COLORCHANGED, 0, 0);
}
void TControl::SetParentColor(bool v) {
  if (v == FParentColor) return;
  FParentColor = v;
  if (v && FParent) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}
void TControl::SetParentFont(bool v) {
  if (v == FParentFont) return;
  FParentFont = v;
  if (v && FParent) Perform(CM_PARENTFONTCHANGED, 0, 0);
}
void TControl::ParentColorChanged() {
  if (FParentColor && FParent && FColor != FParent->FColor) {
    FColor = FParent->FColor;
    Perform(CM_COLORCHANGED, 0, 0);
  }
}
void TControl::ParentFontChanged() {
  if (!FParentFont || !FParent) return;
  FFont.Assign(&FParent->FFont);  // fires FontChanged, which clears the flag
  FParentFont = true;
}

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage m{msg, wParam, lParam, 0};
  WindowProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_LBUTTONDOWN:
      ControlState |= csLButtonDown;
      if (ControlStyle & csClickEvents) ControlState |= csClicked;
      break;
    case WM_LBUTTONUP:
      ControlState &= ~csLButtonDown;
      break;
    default:
      break;
  }
  Dispatch(m);
}

void TControl::Dispatch(TMessage& m) {
  const TShiftState shift = KeysToShiftState(m.WParam);
  switch (m.Msg) {
    case WM_LBUTTONDOWN: MouseDown(TMouseButton::mbLeft, shift, m.XPos(), m.YPos()); return;
    case WM_RBUTTONDOWN: MouseDown(TMouseButton::mbRight, shift, m.XPos(), m.YPos()); return;
    case WM_MBUTTONDOWN: MouseDown(TMouseButton::mbMiddle, shift, m.XPos(), m.YPos()); return;
    case WM_LBUTTONUP: {
      const bool clicked = (ControlState & csClicked) != 0;
      ControlState &= ~csClicked;
      MouseUp(TMouseButton::mbLeft, shift, m.XPos(), m.YPos());
      if (clicked && ClientRect().Contains({m.XPos(), m.YPos()})) Click();
      return;
    }
    case WM_RBUTTONUP: MouseUp(TMouseButton::mbRight, shift, m.XPos(), m.YPos()); return;
    case WM_MBUTTONUP: MouseUp(TMouseButton::mbMiddle, shift, m.XPos(), m.YPos()); return;
    case WM_MOUSEMOVE: MouseMove(shift, m.XPos(), m.YPos()); return;
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
      Invalidate();
      return;
    case CM_PARENTCOLORCHANGED: ParentColorChanged(); return;
    case CM_PARENTFONTCHANGED: ParentFontChanged(); return;
    default: DefaultHandler(m); return;
  }
}

void TControl::DefaultHandler(TMessage& m) {
  switch (m.Msg) {
    case WM_GETTEXT: {
      auto* buf = reinterpret_cast<char*>(m.LParam);
      const int size = static_cast<int>(m.WParam);
      if (!buf || size <= 0) return;
      std::size_t n = std::min<std::size_t>(FText.size(), static_cast<std::size_t>(size - 1));
      while (n > 0 && n < FText.size() && (static_cast<unsigned char>(FText[n]) & 0xC0) == 0x80) --n;
      std::memcpy(buf, FText.data(), n);
      buf[n] = '\0';
      m.Result = static_cast<LRESULT>(n);
      return;
    }
    case WM_GETTEXTLENGTH: m.Result = static_cast<LRESULT>(FText.size()); return;
    case WM_SETTEXT:
      SetText(m.LParam ? reinterpret_cast<const char*>(m.LParam) : "");
      m.Result = 1;
      return;
    default: m.Result = 0; return;
  }
}

void TControl::Invalidate() {
  if (FParent && FVisible && FParent->HandleAllocated()) {
    const TRect r = BoundsRect();
    InvalidateRect(FParent->Handle(), &r, !(ControlStyle & csOpaque));
  }
}
void TControl::Repaint() {
  Invalidate();
  Update();
}
void TControl::Update() {
  if (FParent) FParent->Update();
}
void TControl::BringToFront() {
  if (!FParent) return;
  auto& list = FParent->FControls;
  std::erase(list, this);
  list.push_back(this);
  if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated())
    SetWindowPos(w->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Invalidate();
}
void TControl::SendToBack() {
  if (!FParent) return;
  auto& list = FParent->FControls;
  std::erase(list, this);
  list.insert(list.begin(), this);
  if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated())
    SetWindowPos(w->Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Invalidate();
}
void TControl::ChangeScale(int M, int D) {
  if (M == D || D == 0) return;
  const int x = MulDiv(FLeft, M, D), y = MulDiv(FTop, M, D);
  const int w = MulDiv(FLeft + FWidth, M, D) - x, h = MulDiv(FTop + FHeight, M, D) - y;
  SetBounds(x, y, w, h);
  if (!FParentFont) {
    FFont.SetHeight(MulDiv(FFont.Height(), M, D));
    FParentFont = false;
  }
}
void TControl::Click() {
  if (OnClick) OnClick(this);
}
void TControl::MouseDown(TMouseButton b, TShiftState s, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, b, s, x, y);
}
void TControl::MouseUp(TMouseButton b, TShiftState s, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, b, s, x, y);
}
void TControl::MouseMove(TShiftState s, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, s, x, y);
}
void TControl::Resize() {
  if (OnResize) OnResize(this);
}

// ---- TWinControl ----

TWinControl::TWinControl(TComponent* owner) : TControl(owner) { FDefWndProc = DefWindowProc; }

TWinControl::~TWinControl() {
  Destroying();
  if (gFocused == this) gFocused = nullptr;
  while (!FControls.empty()) {
    TControl* c = FControls.back();
    RemoveControl(c);
    delete c;
  }
  DestroyHandle();
}

HWND TWinControl::Handle() {
  HandleNeeded();
  return FHandle;
}
void TWinControl::HandleNeeded() {
  if (FHandle) return;
  if (FParent) FParent->HandleNeeded();
  CreateHandle();
}
HWND TWinControl::ParentWindowHandle() { return FParent ? FParent->Handle() : FParentWindow; }

void TWinControl::CreateParams(TCreateParams& p) {
  p.Caption = FText;
  p.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (ControlStyle & csAcceptsControls) {
    p.Style |= WS_CLIPCHILDREN;
    p.ExStyle |= WS_EX_CONTROLPARENT;
  }
  if (TabStop) p.Style |= WS_TABSTOP;
  if (!FEnabled) p.Style |= WS_DISABLED;
  p.X = FLeft;
  p.Y = FTop;
  p.Width = FWidth;
  p.Height = FHeight;
  p.WndParent = FParent ? FParent->Handle() : FParentWindow;
  p.WinClassName = ClassName();
}

void TWinControl::CreateHandle() {
  if (FHandle) return;
  ControlState |= csCreating;
  CreateWnd();
  ControlState &= ~csCreating;
  if (!FHandle) throw EInvalidOperation("Cannot create a window for " + ClassName());
  // Children take their places in the window's z-order in control order.
  for (TControl* c : FControls)
    if (auto* w = dynamic_cast<TWinControl*>(c); w && w->FVisible) w->HandleNeeded();
}

void TWinControl::CreateWnd() {
  TCreateParams p;
  CreateParams(p);
  if ((p.Style & WS_CHILD) && !p.WndParent) throw EInvalidOperation("Control '" + Name() + "' has no parent window");
  CreateWindowHandle(p);
}

void TWinControl::CreateWindowHandle(const TCreateParams& p) {
  HWND h = CreateWindowEx(p.ExStyle, p.WinClassName, p.Caption, p.Style & ~WS_VISIBLE, p.X, p.Y, p.Width, p.Height,
                          p.WndParent, [this](HWND hwnd, UINT msg, WPARAM w, LPARAM l) { return MainWndProc(hwnd, msg, w, l); },
                          p.Param);
  if (h) {
    FHandle = h;
    ControlsByHandle()[h] = this;
    UpdateBounds();
  }
}

LRESULT TWinControl::MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!FHandle) {
    FHandle = hwnd;
    ControlsByHandle()[hwnd] = this;
  }
  TMessage m{msg, wParam, lParam, 0};
  try {
    WindowProc(m);
  } catch (const std::exception&) {
    Application->HandleException(this);
  }
  if (msg == WM_NCDESTROY) {
    ControlsByHandle().erase(hwnd);
    if (FHandle == hwnd) FHandle = nullptr;
    FShowing = false;
  }
  return m.Result;
}

void TWinControl::DestroyWnd() {
  if (FHandle) DestroyWindow(FHandle);
}
void TWinControl::DestroyHandle() {
  if (!FHandle) return;
  ControlState |= csDestroyingHandle;
  DestroyWnd();
  ControlState &= ~csDestroyingHandle;
  FHandle = nullptr;
  FShowing = false;
}
void TWinControl::RecreateWnd() {
  if (!FHandle) return;
  const bool showing = FShowing;
  DestroyHandle();
  if (showing || FParent) {
    HandleNeeded();
    UpdateShowing();
  }
}

void TWinControl::UpdateBounds() {
  if (!FHandle) return;
  TRect r;
  GetWindowRect(FHandle, r);
  if (FParent && FParent->HandleAllocated()) {
    TPoint p{r.Left, r.Top};
    gui::ScreenToClient(FParent->FHandle, p);
    r = Bounds(p.X, p.Y, r.Width(), r.Height());
  }
  const bool sized = r.Width() != FWidth || r.Height() != FHeight;
  FLeft = r.Left;
  FTop = r.Top;
  FWidth = r.Width();
  FHeight = r.Height();
  if (sized && !(ControlState & csCreating)) {
    Realign();
    Resize();
  }
}

void TWinControl::UpdateShowing() {
  const bool showing = FVisible && (FParent ? FParent->FShowing : true);
  if (showing) {
    HandleNeeded();
    if (!FShowing) {
      FShowing = true;
      ShowWindow(FHandle, FParent ? SW_SHOWNOACTIVATE : SW_SHOW);
    }
  } else if (FShowing) {
    FShowing = false;
    if (FHandle) ShowWindow(FHandle, SW_HIDE);
  }
  for (TControl* c : FControls)
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->UpdateShowing();
}

void TWinControl::InsertControl(TControl* c) {
  if (!c || c->FParent == this) return;
  if (c == this) throw EInvalidOperation("A control cannot have itself as its parent");
  FControls.push_back(c);
  c->FParent = this;
  auto* w = dynamic_cast<TWinControl*>(c);
  if (w) FTabList.push_back(w);
  if (c->FParentFont) c->ParentFontChanged();
  if (c->FParentColor) c->ParentColorChanged();
  if (w && FHandle) {
    if (w->FHandle) gui::SetParent(w->FHandle, FHandle);
    w->UpdateShowing();
  } else {
    c->Invalidate();
  }
  Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(c), 1);
  if (c->FAlign != TAlign::alNone) Realign();
}

void TWinControl::RemoveControl(TControl* c) {
  if (!c || c->FParent != this) return;
  Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(c), 0);
  auto* w = dynamic_cast<TWinControl*>(c);
  if (w) {
    if (gFocused == w || (gFocused && w->FHandle && IsChild(w->FHandle, gFocused->FHandle))) gFocused = nullptr;
    w->DestroyHandle();
    std::erase(FTabList, w);
  } else {
    c->Invalidate();
  }
  std::erase(FControls, c);
  c->FParent = nullptr;
  if (c->FAlign != TAlign::alNone) Realign();
}

TControl* TWinControl::ControlAtPos(TPoint p, bool allowDisabled, bool allowWinControls) {
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
    TControl* c = *it;
    const bool windowed = dynamic_cast<TWinControl*>(c) != nullptr;
    if (windowed && !allowWinControls) continue;
    if (!c->FVisible || (!c->FEnabled && !allowDisabled)) continue;
    if (c->BoundsRect().Contains(p)) return c;
  }
  return nullptr;
}

int TWinControl::TabOrder() const {
  if (!FParent) return -1;
  auto& l = FParent->FTabList;
  return static_cast<int>(std::find(l.begin(), l.end(), this) - l.begin());
}
void TWinControl::SetTabOrder(int order) {
  if (!FParent) return;
  auto& l = FParent->FTabList;
  std::erase(l, this);
  order = std::clamp(order, 0, static_cast<int>(l.size()));
  l.insert(l.begin() + order, this);
}
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) {
  for (TWinControl* c : FTabList) {
    list.push_back(c);
    c->GetTabOrderList(list);
  }
}
TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent) {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  auto it = std::find(list.begin(), list.end(), current);
  std::size_t start = it == list.end() ? (goForward ? list.size() - 1 : 0) : static_cast<std::size_t>(it - list.begin());
  for (std::size_t step = 1; step <= list.size(); ++step) {
    const std::size_t i = goForward ? (start + step) % list.size() : (start + list.size() - step) % list.size();
    TWinControl* c = list[i];
    if (c == current) break;
    if ((!checkTabStop || c->TabStop) && (!checkParent || c->FParent == this) && c->CanFocus()) return c;
  }
  return nullptr;
}

void TWinControl::SetBorderWidth(int w) {
  if (w == FBorderWidth) return;
  FBorderWidth = w;
  Realign();
  Invalidate();
}
bool TWinControl::CanFocus() {
  for (TWinControl* c = this; c; c = c->FParent)
    if (!c->FVisible || !c->FEnabled) return false;
  return true;
}
bool TWinControl::Focused() { return gFocused == this; }
void TWinControl::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  if (gFocused == this) return;
  TWinControl* old = gFocused;
  gFocused = this;
  if (old && old->FHandle) SendMessage(old->FHandle, WM_KILLFOCUS, reinterpret_cast<WPARAM>(Handle()), 0);
  SendMessage(Handle(), WM_SETFOCUS, old ? reinterpret_cast<WPARAM>(old->FHandle) : 0, 0);
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
  if (FHandle) {
    SetWindowPos(FHandle, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    return;  // WM_WINDOWPOSCHANGED updates the bounds
  }
  const bool sized = width != FWidth || height != FHeight;
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  if (sized) {
    Realign();
    Resize();
  }
  if (FParent && FAlign != TAlign::alNone) FParent->Realign();
}
TRect TWinControl::ClientRect() {
  if (FHandle) {
    TRect r;
    GetClientRect(FHandle, r);
    return r;
  }
  return Rect(0, 0, FWidth, FHeight);
}
void TWinControl::SetVisible(bool value) {
  if (value == FVisible) return;
  TControl::SetVisible(value);
  UpdateShowing();
}
void TWinControl::SetEnabled(bool value) {
  if (value == FEnabled) return;
  TControl::SetEnabled(value);
  if (FHandle) EnableWindow(FHandle, value);
}
void TWinControl::SetText(std::string_view text) {
  if (text == FText) return;
  FText = std::string(text);
  if (FHandle) DefWindowProc(FHandle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(FText.c_str()));
  Perform(CM_TEXTCHANGED, 0, 0);
}
void TWinControl::Invalidate() {
  if (FHandle) InvalidateRect(FHandle, nullptr, !(ControlStyle & csOpaque));
}
void TWinControl::Repaint() {
  Invalidate();
  Update();
}
void TWinControl::Update() {
  if (FHandle) UpdateWindow(FHandle);
}
void TWinControl::ChangeScale(int M, int D) {
  if (M == D || D == 0) return;
  DisableAlign();
  TControl::ChangeScale(M, D);
  for (TControl* c : std::vector<TControl*>(FControls)) c->ChangeScale(M, D);
  EnableAlign();
}
void TWinControl::EnableAlign() {
  if (FAlignLevel > 0 && --FAlignLevel == 0) Realign();
}
void TWinControl::AdjustClientRect(TRect& r) {
  r = Rect(r.Left + FBorderWidth, r.Top + FBorderWidth, r.Right - FBorderWidth, r.Bottom - FBorderWidth);
}
void TWinControl::Realign() {
  if (FAlignLevel > 0) return;
  TRect r = ClientRect();
  AdjustClientRect(r);
  ++FAlignLevel;
  AlignControls(nullptr, r);
  --FAlignLevel;
}
void TWinControl::AlignControls(TControl*, TRect& r) {
  for (TAlign a : {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient}) {
    for (TControl* c : std::vector<TControl*>(FControls)) {
      if (c->FAlign != a || !c->FVisible) continue;
      switch (a) {
        case TAlign::alTop:
          c->SetBounds(r.Left, r.Top, r.Width(), c->FHeight);
          r.Top += c->FHeight;
          break;
        case TAlign::alBottom:
          c->SetBounds(r.Left, r.Bottom - c->FHeight, r.Width(), c->FHeight);
          r.Bottom -= c->FHeight;
          break;
        case TAlign::alLeft:
          c->SetBounds(r.Left, r.Top, c->FWidth, r.Height());
          r.Left += c->FWidth;
          break;
        case TAlign::alRight:
          c->SetBounds(r.Right - c->FWidth, r.Top, c->FWidth, r.Height());
          r.Right -= c->FWidth;
          break;
        default:
          c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
          break;
      }
    }
  }
}

void TWinControl::WndProc(TMessage& m) {
  // Mouse messages over a graphic child go to it, in its own coordinates.
  if (m.Msg >= WM_MOUSEFIRST && m.Msg < WM_MOUSEWHEEL) {
    if (TControl* c = ControlAtPos({m.XPos(), m.YPos()}, false)) {
      m.Result = c->Perform(m.Msg, m.WParam, MAKELPARAM(m.XPos() - c->Left(), m.YPos() - c->Top()));
      return;
    }
  }
  TControl::WndProc(m);
}

void TWinControl::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_PAINT:
      PaintHandler(m);
      return;
    case WM_PRINTCLIENT:
      if (m.LParam & PRF_CLIENT) {
        TMessage p{WM_PAINT, m.WParam, 0, 0};
        PaintHandler(p);
      }
      return;
    case WM_ERASEBKGND: {
      TRect r = ClientRect();
      HBRUSH b = CreateSolidBrush(ColorToRGBValue(FColor));
      FillRect(m.DC(), r, b);
      DeleteObject(b);
      m.Result = 1;
      return;
    }
    case WM_WINDOWPOSCHANGED:
      UpdateBounds();
      DefaultHandler(m);
      return;
    case WM_SETTEXT:
      DefaultHandler(m);
      if (m.LParam && FText != reinterpret_cast<const char*>(m.LParam)) {
        FText = reinterpret_cast<const char*>(m.LParam);
        Perform(CM_TEXTCHANGED, 0, 0);
      }
      return;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      DefaultHandler(m);
      return;
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
      Invalidate();
      for (TControl* c : FControls) c->Perform(m.Msg == CM_COLORCHANGED ? CM_PARENTCOLORCHANGED : CM_PARENTFONTCHANGED, 0, 0);
      return;
    case CM_SYSCOLORCHANGE:
      for (TControl* c : FControls) c->Perform(CM_SYSCOLORCHANGE, 0, 0);
      Invalidate();
      return;
    case CM_ENABLEDCHANGED:
      Invalidate();
      return;
    default:
      TControl::Dispatch(m);
      return;
  }
}

void TWinControl::DefaultHandler(TMessage& m) {
  if (FHandle) {
    m.Result = CallWindowProc(FDefWndProc, FHandle, m.Msg, m.WParam, m.LParam);
    return;
  }
  TControl::DefaultHandler(m);
}

void TWinControl::PaintHandler(TMessage& m) {
  TPaintStruct ps;
  HDC dc = m.DC();
  if (!dc) dc = BeginPaint(FHandle, ps);
  PaintWindow(dc);
  PaintControls(dc, nullptr);
  if (!m.DC()) EndPaint(FHandle, ps);
}
void TWinControl::PaintWindow(HDC) {}

void TWinControl::PaintControls(HDC dc, TControl* first) {
  auto it = first ? std::find(FControls.begin(), FControls.end(), first) : FControls.begin();
  TRect clip;
  GetClipBox(dc, clip);
  for (; it != FControls.end(); ++it) {
    TControl* c = *it;
    if (dynamic_cast<TWinControl*>(c) || !(c->FVisible || c->IsDesigning())) continue;
    TRect r;
    if (!IntersectRect(r, c->BoundsRect(), clip)) continue;
    const int saved = SaveDC(dc);
    TPoint org;
    GetViewportOrgEx(dc, org);
    SetViewportOrgEx(dc, org.X + c->Left(), org.Y + c->Top(), nullptr);
    IntersectClipRect(dc, 0, 0, c->Width(), c->Height());
    c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    RestoreDC(dc, saved);
  }
}

// ---- TControlCanvas, TCustomControl, TGraphicControl ----

TControlCanvas::~TControlCanvas() { FreeOwnDC(); }

void TControlCanvas::FreeOwnDC() {
  if (!FOwnDC) return;
  HDC dc = FHandle;
  SetHandle(nullptr);
  ReleaseDC(FOwnWindow, dc);
  FOwnDC = false;
}

void TControlCanvas::CreateHandle() {
  auto* win = dynamic_cast<TWinControl*>(FControl);
  HWND hwnd = win ? win->Handle() : (FControl->Parent() ? FControl->Parent()->Handle() : nullptr);
  if (!hwnd) return;
  HDC dc = GetDC(hwnd);
  if (!win) {
    SetViewportOrgEx(dc, FControl->Left(), FControl->Top(), nullptr);
    IntersectClipRect(dc, 0, 0, FControl->Width(), FControl->Height());
  }
  FOwnWindow = hwnd;
  FOwnDC = true;
  FHandle = dc;
}

void TControlCanvas::PaintWith(HDC dc, const std::function<void()>& paint) {
  Lock();
  FreeOwnDC();
  SetHandle(dc);
  try {
    paint();
  } catch (...) {
    SetHandle(nullptr);
    Unlock();
    throw;
  }
  SetHandle(nullptr);
  Unlock();
}

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {}
TCustomControl::~TCustomControl() = default;
TCanvas& TCustomControl::Canvas() {
  if (!FCanvas) FCanvas = std::make_unique<TControlCanvas>(this);
  return *FCanvas;
}
void TCustomControl::PaintWindow(HDC dc) {
  static_cast<TControlCanvas&>(Canvas()).PaintWith(dc, [this] { Paint(); });
}

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) {}
TGraphicControl::~TGraphicControl() = default;
TCanvas& TGraphicControl::Canvas() {
  if (!FCanvas) FCanvas = std::make_unique<TControlCanvas>(this);
  return *FCanvas;
}
void TGraphicControl::Dispatch(TMessage& m) {
  if (m.Msg == WM_PAINT && m.DC()) {
    static_cast<TControlCanvas&>(Canvas()).PaintWith(m.DC(), [this] { Paint(); });
    return;
  }
  TControl::Dispatch(m);
}

TCustomForm* GetParentForm(TControl* control) { return ParentFormOf(control); }

}  // namespace gui
