// Controls, windowed controls, custom and graphic controls.
#include "platform/gui/Controls.h"

#include <algorithm>
#include <map>
#include <unordered_set>

#include "base/RT_Numbers.h"
#include "base/RT_ScopedCounter.h"
#include "base/RT_Text.h"
#include "platform/gui/ControlInserted.h"
#include "platform/gui/DetachedWindows.h"
#include "platform/gui/Forms.h"
#include "platform/gui/GuiPrivate.h"

namespace gui {

namespace {

// The windowed controls whose window DetachWindow made top-level.
std::unordered_set<TWinControl*>& DetachedControls() {
  static std::unordered_set<TWinControl*> controls;
  return controls;
}

// The control behind each window. Entries come with the first message in MainWndProc or with
// CreateWindowHandle and go at WM_NCDESTROY, so FindControl answers nullptr for a window of
// another kind.
std::map<HWND, TWinControl*>& ControlsByHandle() {
  static std::map<HWND, TWinControl*> m;
  return m;
}
TControl* gCaptureControl = nullptr;  // a graphic control whose parent holds the capture for it

// Climbs to the topmost control; the answer is nullptr when that is no form, and also for a null
// control.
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

// The key message itself carries only the Alt state, so Shift and Ctrl come from the keyboard
// state. GetKeyState sets the top bit of its result for a key held down, which makes the value
// negative.
TShiftState KeyDataToShiftState(LPARAM keyData) {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  if (keyData & AltMask) s.Include(ssAlt);
  return s;
}

// Only the first single ampersand counts, as a doubled one stands for the character itself. In
// "Save && &Exit" the scan steps over the pair and compares the E. An ampersand at the very end
// marks nothing, and an empty caption never enters the loop.
bool IsAccel(WORD key, std::string_view caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    // A letter can take several bytes in UTF-8, so its length runs up to the next character
    // boundary: 1 for "E", 2 for "é".
    const std::size_t n = Utf8BoundaryAfter(caption, i + 2) - (i + 1);
    const std::u16string unit(1, static_cast<char16_t>(key));
    return SameText(std::string(caption.substr(i + 1, n)), Utf16ToUtf8(unit));
  }
  return false;
}

// The window system knows only which window holds the capture. When that window holds it for one
// of its graphic children, the child is the answer; a holder that is no control here gives
// nullptr.
TControl* GetCaptureControl() {
  TWinControl* holder = FindControl(GetCapture());
  if (!holder) return nullptr;
  if (gCaptureControl && gCaptureControl->Parent() == holder) return gCaptureControl;
  return holder;
}

void SetCaptureControl(TControl* control) {
  ReleaseCapture();
  gCaptureControl = nullptr;
  if (!control) return;
  if (auto* w = dynamic_cast<TWinControl*>(control)) {
    SetCapture(w->Handle());
  } else if (control->Parent()) {
    SetCapture(control->Parent()->Handle());
    // Set last, because WM_CAPTURECHANGED makes the parent's WndProc clear this variable, and the
    // calls above can change the capture.
    gCaptureControl = control;
  }
}

TWinControl* FindControl(HWND hwnd) {
  auto it = ControlsByHandle().find(hwnd);
  return it == ControlsByHandle().end() ? nullptr : it->second;
}

// ---- TControl ----

TControl::TControl(TComponent* owner) : TComponent(owner) {
  // Messages enter through this replaceable function and then pass WndProc, Dispatch and
  // DefaultHandler in turn, each handling what the one before left over.
  WindowProc = [this](TMessage& m) { WndProc(m); };
  FFont.OnChange = [this](::TObject*) { FontChanged(); };
}

TControl::~TControl() {
  detail::ForgetMouseControl(this);
  FActionLink.reset();
  // Only a graphic control is ever stored there. Its parent would otherwise go on sending mouse
  // messages to a freed control.
  if (gCaptureControl == this) SetCaptureControl(nullptr);
  // This concerns graphic controls: a windowed one has already left its parent in ~TWinControl.
  if (FParent) FParent->RemoveControl(this);
}

void TControl::FontChanged() {
  FParentFont = false;
  Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == FParent) return;
  if (parent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  // The old parent lets go first, because InsertControl does not take the control out of another
  // parent's lists.
  if (FParent) FParent->RemoveControl(this);
  if (parent) parent->InsertControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
  const bool sized = width != FWidth || height != FHeight;
  // Invalidated here at the old bounds and again below at the new ones: a graphic control paints
  // on its parent, so both the place it leaves and the place it takes need redrawing.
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
  // The difference between bounds and client area is the frame, which is kept. At a width of 200
  // with a client width of 184, asking for 300 gives 200 - 184 + 300 = 316.
  SetBounds(FLeft, FTop, FWidth - c.Width() + w, FHeight - c.Height() + h);
}
TPoint TControl::ClientOrigin() {
  // A top-level or detached window asks the window system: its client area lies inside its frame.
  if (auto* w = dynamic_cast<TWinControl*>(this); w && w->FHandle && (!FParent || IsWindowDetached(w))) {
    TPoint p{0, 0};
    gui::ClientToScreen(w->FHandle, p);
    return p;
  }
  if (!FParent) return {FLeft, FTop};
  const TPoint p = FParent->ClientOrigin();
  return {p.X + FLeft, p.Y + FTop};
}

void TControl::SetVisible(bool value) {
  if (value == FVisible) return;
  VisibleChanging();
  // Hiding invalidates before the flag falls and showing after it is set, because Invalidate does
  // nothing for a graphic control that is not visible.
  if (!value) Invalidate();
  FVisible = value;
  Perform(CM_VISIBLECHANGED, value ? 1 : 0, 0);
  if (value) Invalidate();
  if (FParent && FAlign != TAlign::alNone) FParent->Realign();
}
void TControl::Show() {
  // The parents are shown first, all the way up; the control's own flag alone would not bring it
  // on the screen.
  if (FParent) FParent->Show();
  SetVisible(true);
}
void TControl::Hide() { SetVisible(false); }
bool TControl::IsShowing() {
  for (TControl* c = this; c; c = c->FParent)
    if (!c->FVisible) return false;
  // Visible flags are not enough for a windowed control inside a parent: UpdateShowing must also
  // have marked its window as showing.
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
  RequestAlign();
}
void TControl::RequestAlign() {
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
  // A colour of its own ends the following of the parent's colour, before the message below lets
  // anyone look.
  FParentColor = false;
  Perform(CM_COLORCHANGED, 0, 0);
}
void TControl::SetCursor(TCursor cursor) {
  if (cursor == FCursor) return;
  FCursor = cursor;
  Perform(CM_CURSORCHANGED, 0, 0);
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
    // Written straight to the field: SetColor would clear FParentColor and so end the following.
    FColor = FParent->FColor;
    Perform(CM_COLORCHANGED, 0, 0);
  }
}
void TControl::ParentFontChanged() {
  if (!FParentFont || !FParent) return;
  FFont.Assign(&FParent->FFont);  // fires FontChanged, which clears the flag
  FParentFont = true;
}

// Runs a message through the control without the window system, so it also works for graphic
// controls and before a window exists. The result is 0 unless a handler sets one.
LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage m{msg, wParam, lParam, 0};
  WindowProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& m) {
  // The double-click messages are the matching press messages plus 2, so WM_LBUTTONDBLCLK (0x0203)
  // becomes WM_LBUTTONDOWN (0x0201).
  if (!(ControlStyle & csDoubleClicks)) {
    // Without double clicks a second press is a press.
    if (m.Msg == WM_LBUTTONDBLCLK || m.Msg == WM_RBUTTONDBLCLK || m.Msg == WM_MBUTTONDBLCLK) m.Msg -= 2;
  }
  switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (ControlStyle & csCaptureMouse) SetMouseCapture(true);
      ControlState |= csLButtonDown;
      // Only notes the press; Dispatch turns it into Click when the button comes up. A double
      // click sets the flag as well, so its second release clicks again.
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
  // Meaningful in the mouse cases only; in other messages wParam holds something else and this
  // value goes unused.
  const TShiftState shift = KeysToShiftState(m.WParam);
  switch (m.Msg) {
    case WM_LBUTTONDOWN: MouseDown(TMouseButton::mbLeft, shift, m.XPos(), m.YPos()); return;
    case WM_RBUTTONDOWN: MouseDown(TMouseButton::mbRight, shift, m.XPos(), m.YPos()); return;
    case WM_MBUTTONDOWN: MouseDown(TMouseButton::mbMiddle, shift, m.XPos(), m.YPos()); return;
    case WM_LBUTTONDBLCLK: {
      TShiftState s = shift;
      s.Include(ssDouble);
      if (ControlStyle & csClickEvents) DblClick();
      MouseDown(TMouseButton::mbLeft, s, m.XPos(), m.YPos());
      return;
    }
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: {
      TShiftState s = shift;
      s.Include(ssDouble);
      MouseDown(m.Msg == WM_RBUTTONDBLCLK ? TMouseButton::mbRight : TMouseButton::mbMiddle, s, m.XPos(), m.YPos());
      return;
    }
    case WM_LBUTTONUP: {
      const bool clicked = (ControlState & csClicked) != 0;
      // Cleared, and the capture given up, before the events run, so that a handler that processes
      // further messages meets no leftover click.
      ControlState &= ~csClicked;
      if (ControlStyle & csCaptureMouse) SetMouseCapture(false);
      MouseUp(TMouseButton::mbLeft, shift, m.XPos(), m.YPos());
      // The capture also delivers a release outside the control; that one counts as no click.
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
    case CM_MOUSEENTER: MouseEnter(m); return;
    case CM_MOUSELEAVE: MouseLeave(m); return;
    case CM_CURSORCHANGED: CursorChanged(); return;
    default: DefaultHandler(m); return;
  }
}

void TControl::DefaultHandler(TMessage& m) {
  switch (m.Msg) {
    case WM_GETTEXT: {
      // Without a buffer, or with a size of zero or less, nothing is copied and the result stays
      // as it came.
      if (!m.LParam || static_cast<int>(m.WParam) <= 0) return;
      m.Result = static_cast<LRESULT>(CopyMessageText(FText, m));
      return;
    }
    // Counts bytes, not characters: "é" in UTF-8 counts 2.
    case WM_GETTEXTLENGTH: m.Result = static_cast<LRESULT>(FText.size()); return;
    case WM_SETTEXT:
      SetText(m.LParam ? reinterpret_cast<const char*>(m.LParam) : "");
      m.Result = 1;
      return;
    default: m.Result = 0; return;
  }
}

// A graphic control has no window, so it marks its rectangle in the parent's window, and only if
// that window exists: asking for Handle would create it. An opaque control asks for no erasing of
// the background, as it covers its whole area.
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
  // The end of the list is the front: PaintControls draws from first to last, and ControlAtPos
  // searches from the last. A windowed control must move its window as well, to keep both orders
  // alike.
  list.push_back(this);
  if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated())
    SetWindowPos(w->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Invalidate();
}
void TControl::SendToBack() {
  if (!FParent) return;
  auto& list = FParent->FControls;
  std::erase(list, this);
  // The first entry is painted first and so lies behind the others.
  list.insert(list.begin(), this);
  if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated())
    SetWindowPos(w->Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Invalidate();
}
void TControl::ChangeScale(int M, int D) {
  if (M == D || D == 0) return;
  const int x = MulDiv(FLeft, M, D), y = MulDiv(FTop, M, D);
  // The size comes from the scaled far edges, so that neighbours still touch after rounding. At
  // 4/3, a control at 2 with width 2 goes from 3 to 5 and keeps width 2, and a neighbour at 4
  // moves to 5. Scaling the width by itself would give 3 and an overlap.
  const int w = MulDiv(FLeft + FWidth, M, D) - x, h = MulDiv(FTop + FHeight, M, D) - y;
  SetBounds(x, y, w, h);
  // A control that follows its parent's font receives the scaled font from the parent; scaling it
  // here too would apply the factor twice.
  if (!FParentFont) {
    FFont.SetHeight(MulDiv(FFont.Height(), M, D));
    FParentFont = false;
  }
}
void TControl::Click() {
  // An OnClick handler takes the place of the action, which runs only without one and not at
  // design time.
  if (OnClick) OnClick(this);
  else if (FActionLink && !IsDesigning()) FActionLink->Execute(this);
}
void TControl::MouseEnter(TMessage&) {
  if (OnMouseEnter) OnMouseEnter(this);
}
void TControl::MouseLeave(TMessage&) {
  if (OnMouseLeave) OnMouseLeave(this);
}

// ---- Actions ----

TBasicAction* TControl::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }

TControlActionLinkClass TControl::GetActionLinkClass() const {
  return [] { return std::make_unique<TControlActionLink>(); };
}

void TControl::SetAction(TBasicAction* action) {
  if (action == Action()) return;
  if (!action) {
    if (TBasicAction* old = Action()) old->RemoveFreeNotification(this);
    FActionLink.reset();
    return;
  }
  if (!FActionLink) {
    // Kept in a local until it is complete: if making the link or AssignClient throws, the control
    // still has no link.
    std::unique_ptr<TControlActionLink> link = GetActionLinkClass()();
    if (!link) throw EInvalidOperation(ClassName() + " made no action link");
    link->AssignClient(this);
    link->OnChange = [this](::TObject* sender) { DoActionChange(sender); };
    FActionLink = std::move(link);
  } else if (TBasicAction* old = Action()) {
    old->RemoveFreeNotification(this);
  }
  FActionLink->SetAction(action);
  // Asks to be told when the action is freed; Notification then drops the link.
  action->FreeNotification(this);
  // While the form is loading, checkDefaults is true, so that values already read into the control
  // win over those of the action.
  ActionChange(action, (FComponentState & csLoading) != 0);
}

void TControl::GetPublishedProperties(std::vector<TPublishedProperty>& properties) {
  TComponent::GetPublishedProperties(properties);
  properties.push_back({TextPropertyName(), Text(), [this](const std::string& v) { SetText(v); }});
  properties.push_back({"Hint", Hint, [this](const std::string& v) { Hint = v; }});
  properties.push_back({"ShowHint", ShowHint ? "True" : "False", [this](const std::string& v) { ShowHint = v == "True"; },
                        false});
}

void TControl::GetFontObjects(std::vector<TFont*>& fonts) {
  TComponent::GetFontObjects(fonts);
  fonts.push_back(&FFont);
}

void TControl::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // A freed action has already let its links go: a link without action is of no more use.
  if (operation == TOperation::opRemove && FActionLink &&
      (!FActionLink->Action() || static_cast<TComponent*>(FActionLink->Action()) == component))
    FActionLink.reset();
}

void TControl::DoActionChange(::TObject* sender) {
  if (sender && sender == Action()) ActionChange(sender, false);
}

// With checkDefaults, the action's value is taken only where the control still has its default:
// empty caption, enabled, empty hint, visible. A control loaded with the caption "Open" keeps it,
// while its empty hint is filled from the action.
void TControl::ActionChange(::TObject* sender, bool checkDefaults) {
  auto* action = dynamic_cast<TCustomAction*>(sender);
  if (!action) return;
  if (!checkDefaults || FText.empty()) SetCaption(action->Caption());
  if (!checkDefaults || FEnabled) SetEnabled(action->Enabled());
  if (!checkDefaults || Hint.empty()) Hint = action->Hint();
  if (!checkDefaults || FVisible) SetVisible(action->Visible());
}

void TControlActionLink::AssignClient(::TObject* client) {
  auto* control = dynamic_cast<TControl*>(client);
  if (!control) throw EInvalidOperation("An action link of a control needs a control as its client");
  FClient = control;
}
// A property stays linked while control and action hold the same value. Once the program gives the
// control a caption of its own, later changes of the action leave it alone.
bool TControlActionLink::IsCaptionLinked() {
  auto* a = dynamic_cast<TCustomAction*>(FAction);
  return TActionLink::IsCaptionLinked() && FClient && a && FClient->Caption() == a->Caption();
}
bool TControlActionLink::IsEnabledLinked() {
  auto* a = dynamic_cast<TCustomAction*>(FAction);
  return TActionLink::IsEnabledLinked() && FClient && a && FClient->Enabled() == a->Enabled();
}
bool TControlActionLink::IsHintLinked() {
  auto* a = dynamic_cast<TCustomAction*>(FAction);
  return TActionLink::IsHintLinked() && FClient && a && FClient->Hint == a->Hint();
}
bool TControlActionLink::IsVisibleLinked() {
  auto* a = dynamic_cast<TCustomAction*>(FAction);
  return TActionLink::IsVisibleLinked() && FClient && a && FClient->Visible() == a->Visible();
}
// Must run before the action stores its new value, as the link test compares the control with the
// action's present one. This holds for the other setters of the link too.
void TControlActionLink::SetCaption(std::string_view value) {
  if (IsCaptionLinked()) FClient->SetCaption(value);
}
void TControlActionLink::SetEnabled(bool value) {
  if (IsEnabledLinked()) FClient->SetEnabled(value);
}
void TControlActionLink::SetHint(std::string_view value) {
  if (IsHintLinked()) FClient->Hint = std::string(value);
}
void TControlActionLink::SetVisible(bool value) {
  if (IsVisibleLinked()) FClient->SetVisible(value);
}
void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}
bool TControl::MouseCapture() { return GetCaptureControl() == this; }
void TControl::SetMouseCapture(bool value) {
  // The comparison keeps a control that does not hold the capture from releasing that of another.
  if (MouseCapture() != value) SetCaptureControl(value ? this : nullptr);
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
  // The form must drop its reference to this control while the chain of parents that leads to the
  // form still exists.
  if (TCustomForm* form = GetParentForm(this); form && form != this) form->DefocusControl(this);
  // Leave the parent while still a window control: the parent's tab list holds window controls
  // only, and TControl's destructor no longer sees one.
  if (FParent) FParent->RemoveControl(this);
  // RemoveControl unlinks the child before its deletion, so that the child's destructor finds no
  // parent to call back, and the list gets shorter with each pass.
  while (!FControls.empty()) {
    TControl* c = FControls.back();
    RemoveControl(c);
    delete c;
  }
  DestroyHandle();
}

// Creates the window, and those of its parents, when there is none. Code that only wants to look
// must test HandleAllocated or FHandle first.
HWND TWinControl::Handle() {
  HandleNeeded();
  return FHandle;
}
void TWinControl::HandleNeeded() {
  if (FHandle) return;
  // Creating the parent's window also creates the windows of its visible children, perhaps this
  // one; CreateHandle then finds the handle and returns.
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
  // Messages arrive while the window is being made. With this flag set, UpdateBounds records the
  // bounds but neither aligns the children nor calls Resize.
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
  // A descendant for top-level windows has to take WS_CHILD out in CreateParams; a child style
  // without a parent window is refused here, with the control's name.
  if ((p.Style & WS_CHILD) && !p.WndParent) throw EInvalidOperation("Control '" + Name() + "' has no parent window");
  CreateWindowHandle(p);
}

void TWinControl::CreateWindowHandle(const TCreateParams& p) {
  // The window starts hidden whatever the style asks for. UpdateShowing shows it later, when it is
  // known whether the parents show.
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
  // The first messages arrive before CreateWindowEx returns, and their handlers need the handle,
  // so it is recorded here already.
  if (!FHandle) {
    FHandle = hwnd;
    ControlsByHandle()[hwnd] = this;
  }
  TMessage m{msg, wParam, lParam, 0};
  // An exception must not unwind through the window system's own calls. It goes to the
  // application, and the message ends with the result it has so far.
  try {
    WindowProc(m);
  } catch (const std::exception&) {
    Application->HandleException(this);
  }
  // The last message of a window. It also arrives when the window goes down with its parent window
  // and DestroyHandle was not called for it, so the handle is forgotten here.
  if (msg == WM_NCDESTROY) {
    ControlsByHandle().erase(hwnd);
    if (FHandle == hwnd) {
      FHandle = nullptr;
      DetachedControls().erase(this);
    }
    FShowing = false;
  }
  return m.Result;
}

void TWinControl::DestroyWnd() {
  if (FHandle) DestroyWindow(FHandle);
}

void DetachWindow(TWinControl* control) {
  if (!control || !control->HandleAllocated() || !control->Parent() || IsWindowDetached(control)) return;
  // Left and Top count from the parent's client area, so they are converted before the window
  // leaves it: at 10, 20 in a client area that starts at 100, 50 on the screen, the window goes to
  // 110, 70.
  TPoint origin{control->Left(), control->Top()};
  if (control->Parent()->HandleAllocated()) gui::ClientToScreen(control->Parent()->Handle(), origin);
  gui::SetParent(control->Handle(), nullptr);
  // Entered before the move below, so that the UpdateBounds it causes keeps screen coordinates and
  // does not convert them to the parent's.
  DetachedControls().insert(control);
  // The window keeps its place on the screen; the move updates the control's bounds.
  SetWindowPos(control->Handle(), nullptr, origin.X, origin.Y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
bool IsWindowDetached(const TWinControl* control) {
  return control && DetachedControls().count(const_cast<TWinControl*>(control)) != 0;
}

void TWinControl::DestroyHandle() {
  if (!FHandle) return;
  // Windows detached to top level are no children of this window: they go first.
  for (TControl* c : FControls)
    if (auto* w = dynamic_cast<TWinControl*>(c); w && IsWindowDetached(w)) w->DestroyHandle();
  ControlState |= csDestroyingHandle;
  DestroyWnd();
  ControlState &= ~csDestroyingHandle;
  FHandle = nullptr;
  DetachedControls().erase(this);
  FShowing = false;
}
void TWinControl::RecreateWnd() {
  if (!FHandle) return;
  // Read first, because DestroyHandle clears it. A control without a parent that was not showing
  // stays without a window until one is needed.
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
  // GetWindowRect answers in screen coordinates. A child's bounds count from the parent's client
  // area: a window at 110, 70 in a parent whose area starts at 100, 50 gets Left 10 and Top 20.
  // Top-level and detached windows keep the screen position.
  if (FParent && FParent->HandleAllocated() && !IsWindowDetached(this)) {
    TPoint p{r.Left, r.Top};
    gui::ScreenToClient(FParent->FHandle, p);
    r = Bounds(p.X, p.Y, r.Width(), r.Height());
  }
  const bool sized = r.Width() != FWidth || r.Height() != FHeight;
  const bool moved = sized || r.Left != FLeft || r.Top != FTop;
  FLeft = r.Left;
  FTop = r.Top;
  FWidth = r.Width();
  FHeight = r.Height();
  if (sized && !(ControlState & csCreating)) {
    Realign();
    Resize();
  }
  // An aligned control that took other bounds moves its aligned siblings (the parent's alignment
  // is guarded against its own placing of the control).
  if (moved && FParent && FAlign != TAlign::alNone && !(ControlState & csCreating)) FParent->Realign();
}

void TWinControl::UpdateShowing() {
  // A control shows only when it is visible and its parent shows. The window is made at the first
  // showing and kept when the control is hidden.
  const bool showing = FVisible && (FParent ? FParent->FShowing : true);
  if (showing) HandleNeeded();
  if (FHandle && showing != FShowing) {
    FShowing = showing;
    try {
      Perform(CM_SHOWINGCHANGED, 0, 0);
    } catch (...) {
      // The old state returns, so that a later call tries again and does not take the failed
      // change as done.
      FShowing = !showing;
      throw;
    }
  }
  // The children come after the state above is settled, as each reads its parent's FShowing.
  for (TControl* c : FControls)
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->UpdateShowing();
}

void TWinControl::InsertControl(TControl* c) {
  // A control that is still in another parent must be removed there first, as SetParent does.
  if (!c || c->FParent == this) return;
  if (c == this) throw EInvalidOperation("A control cannot have itself as its parent");
  FControls.push_back(c);
  c->FParent = this;
  auto* w = dynamic_cast<TWinControl*>(c);
  if (w) FTabList.push_back(w);
  if (c->FParentFont) c->ParentFontChanged();
  if (c->FParentColor) c->ParentColorChanged();
  if (w) DetachedControls().erase(w);
  // While this control has no window, the child gets none either; CreateHandle makes those of the
  // visible children later.
  if (w && FHandle) {
    if (w->FHandle) gui::SetParent(w->FHandle, FHandle);
    w->UpdateShowing();
  } else {
    c->Invalidate();
  }
  Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(c), 1);
  if (c->FAlign != TAlign::alNone) Realign();
  detail::RaiseControlInserted(c);
}

void TWinControl::RemoveControl(TControl* c) {
  if (!c || c->FParent != this) return;
  // Sent first, while the control is still in the list and has its parent; the last parameter is 0
  // for leaving and 1 for joining.
  Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(c), 0);
  auto* w = dynamic_cast<TWinControl*>(c);
  if (w) {
    if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(w);
    // The window is not carried over to the next parent. It is made anew there when the control
    // shows or its handle is asked for.
    w->DestroyHandle();
    std::erase(FTabList, w);
  } else {
    // Done while FParent is still set, as Invalidate needs it to have the vacated place redrawn.
    c->Invalidate();
  }
  std::erase(FControls, c);
  c->FParent = nullptr;
  if (c->FAlign != TAlign::alNone) Realign();
}

TControl* TWinControl::ControlAtPos(TPoint p, bool allowDisabled, bool allowWinControls) {
  // From front to back, so that the front control wins where two overlap. A disabled control lets
  // the point through to one behind it unless allowDisabled is set. A detached window is passed
  // over because its bounds are screen coordinates and p is not.
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
    TControl* c = *it;
    const bool windowed = dynamic_cast<TWinControl*>(c) != nullptr;
    if (windowed && (!allowWinControls || IsWindowDetached(static_cast<TWinControl*>(c)))) continue;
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
  // The control is already out of the list, so the order is its final position and the size stands
  // for the end: with 3 controls, 2 remain and an order of 5 becomes 2.
  order = std::clamp(order, 0, static_cast<int>(l.size()));
  l.insert(l.begin() + order, this);
}
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) {
  // Each control is followed at once by the controls inside it, so that Tab walks through a
  // container before it goes on to the next sibling.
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
  // When the current control is not in the list, the start is chosen so that the first step lands
  // on an end. With 4 entries, forward starts at 3 and reaches (3 + 1) % 4 = 0; backward starts at
  // 0 and reaches (0 + 4 - 1) % 4 = 3. Adding the size before subtracting keeps the unsigned index
  // from wrapping.
  std::size_t start = it == list.end() ? (goForward ? list.size() - 1 : 0) : static_cast<std::size_t>(it - list.begin());
  for (std::size_t step = 1; step <= list.size(); ++step) {
    const std::size_t i = goForward ? (start + step) % list.size() : (start + list.size() - step) % list.size();
    TWinControl* c = list[i];
    // Once around without another candidate: the answer is nullptr, not the control itself.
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
  // A hidden or disabled parent bars everything inside it from the focus.
  for (TWinControl* c = this; c; c = c->FParent)
    if (!c->FVisible || !c->FEnabled) return false;
  return true;
}
bool TWinControl::Focused() { return FHandle && FHandle == GetFocus(); }
void TWinControl::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  if (TCustomForm* form = GetParentForm(this)) form->FocusControl(this);
  else gui::SetFocus(Handle());
}
void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
  // Without the tab stop test the search is limited to the direct children, as the last argument
  // is the opposite of checkTabStop.
  if (TWinControl* next = FindNextControl(current, goForward, checkTabStop, !checkTabStop)) next->SetFocus();
}
bool TWinControl::ContainsControl(TControl* control) {
  for (TControl* c = control; c; c = c->Parent())
    if (c == this) return true;
  return false;
}
void TWinControl::Broadcast(TMessage& m) {
  // Walks a copy, since a handler may add or remove controls. A control that has left FControls
  // meanwhile is skipped because it may be freed. The first nonzero result ends the round.
  const std::vector<TControl*> controls = FControls;
  for (TControl* c : controls) {
    if (std::find(FControls.begin(), FControls.end(), c) == FControls.end()) continue;
    c->WindowProc(m);
    if (m.Result != 0) return;
  }
}
void TWinControl::SetParentWindow(HWND owner) {
  if (owner == FParentWindow) return;
  FParentWindow = owner;
  // With a parent the new owner is only remembered, because the parent's window takes precedence
  // over FParentWindow.
  if (!FParent) RecreateWnd();
}
void TWinControl::ApplyShowing() {
  // A child is shown without being activated; a top-level window may become the active one.
  if (FHandle) ShowWindow(FHandle, FShowing ? (FParent ? SW_SHOWNOACTIVATE : SW_SHOW) : SW_HIDE);
}
bool TWinControl::DoKeyDown(TMessage& m) {
  TCustomForm* form = GetParentForm(this);
  // With KeyPreview the form's handlers see the key first, and a key they consume never reaches
  // the control. The comparison with this keeps a form from previewing for itself.
  if (form && form != this && form->KeyPreview && form->DoKeyDown(m)) return true;
  if (ControlStyle & csNoStdEvents) return false;
  WORD key = static_cast<WORD>(m.WParam);
  KeyDown(key, KeyDataToShiftState(m.LParam));
  // A handler consumes the key by setting it to 0 or may replace it. The value goes back into the
  // message, so that the default handling works with the replaced key. Key releases and characters
  // are treated the same way.
  m.WParam = key;
  return key == 0;
}
bool TWinControl::DoKeyUp(TMessage& m) {
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->KeyPreview && form->DoKeyUp(m)) return true;
  if (ControlStyle & csNoStdEvents) return false;
  WORD key = static_cast<WORD>(m.WParam);
  KeyUp(key, KeyDataToShiftState(m.LParam));
  m.WParam = key;
  return key == 0;
}
bool TWinControl::DoKeyPress(TMessage& m) {
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->KeyPreview && form->DoKeyPress(m)) return true;
  if (ControlStyle & csNoStdEvents) return false;
  char16_t key = static_cast<char16_t>(m.WParam);
  KeyPress(key);
  m.WParam = key;
  return key == 0;
}
void TWinControl::KeyDown(WORD& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}
void TWinControl::KeyUp(WORD& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}
void TWinControl::KeyPress(char16_t& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}
void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}
void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
  if (FHandle) {
    // The fields are not set here, so that they take the bounds the window really got, which may
    // differ from those asked for.
    SetWindowPos(FHandle, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    return;  // WM_WINDOWPOSCHANGED updates the bounds
  }
  // Without a window no message will follow, so the fields are set here, and alignment and Resize
  // run as UpdateBounds would run them.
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
  // Without a window the state waits in FEnabled, which CreateParams turns into WS_DISABLED.
  if (FHandle) EnableWindow(FHandle, value);
}
void TWinControl::SetText(std::string_view text) {
  if (text == FText) return;
  FText = std::string(text);
  // Goes straight to the default procedure, which updates the window's own copy of the text
  // without sending WM_SETTEXT through WindowProc.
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
  // Holds alignment back until the control and its children are all scaled; otherwise it would run
  // on bounds of which some are old and some new.
  DisableAlign();
  TControl::ChangeScale(M, D);
  // Children are scaled after the control, so those that follow its font have received the scaled
  // one by then. The loop uses a copy in case a handler changes the list.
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
  // Placing an aligned child makes it call Realign on this control. The raised counter turns those
  // calls away, which would otherwise recurse.
  RunWithCounterRaised(FAlignLevel, [&] { AlignControls(nullptr, r); });
}
void TWinControl::AlignControls(TControl*, TRect& r) {
  // Each child takes its strip from r and the next gets the rest. In an area of 200 by 100, an
  // alTop child 20 high leaves 200 by 80, an alLeft child 50 wide then gets 50 by 80, and alClient
  // fills the remaining 150 by 80. Top and bottom come first and so span the full width, whatever
  // the order of the controls.
  for (TAlign a : {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient}) {
    for (TControl* c : std::vector<TControl*>(FControls)) {
      if (c->FAlign != a || !c->FVisible) continue;
      switch (a) {
        case TAlign::alTop:
          c->SetBounds(r.Left, r.Top, r.Width(), c->FHeight);
          // Reads the height again after SetBounds, so that the strip matches the size the child
          // really took.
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
  switch (m.Msg) {
    case WM_SETFOCUS:
      // The form learns of its new focused control first (CM_EXIT and CM_ENTER).
      if (TCustomForm* form = GetParentForm(this); form && !form->SetFocusedControl(this)) return;
      break;
    case WM_KILLFOCUS:
      if (ControlState & csFocusing) return;
      break;
    case WM_CAPTURECHANGED:
      // When the window loses the capture, the graphic child it was held for loses it too.
      if (gCaptureControl && gCaptureControl->Parent() == this) gCaptureControl = nullptr;
      break;
    case WM_MOUSELEAVE:
      detail::PointerLeftWindow({m.XPos(), m.YPos()});
      break;
    default:
      break;
  }
  // Mouse messages over a graphic child go to it, in its own coordinates; while this window holds
  // the capture, only to the graphic child it holds it for.
  if (m.Msg >= WM_MOUSEFIRST && m.Msg < WM_MOUSEWHEEL) {
    TControl* c = nullptr;
    if (FHandle && GetCapture() == FHandle) {
      if (gCaptureControl && gCaptureControl->Parent() == this) c = gCaptureControl;
    } else {
      // Disabled graphic children are not found, so a click on one goes to this window or to an
      // enabled child behind it.
      c = ControlAtPos({m.XPos(), m.YPos()}, false);
    }
    if (c) {
      // The child sees positions from its own corner: 50, 30 over a child at 40, 20 arrives as 10,
      // 10.
      m.Result = c->Perform(m.Msg, m.WParam, MAKELPARAM(m.XPos() - c->Left(), m.YPos() - c->Top()));
      return;
    }
  }
  TControl::WndProc(m);
}

// The key path of a windowed control: CM_CHILDKEY up the parents, then dialog keys (Tab, arrows,
// Enter, Escape) that neither CM_WANTSPECIALKEY nor WM_GETDLGCODE claims go to the form as
// CM_DIALOGKEY; characters the control does not want go to the form as CM_DIALOGCHAR. A nonzero
// result consumes the key; otherwise the key message itself follows.
static bool HandleNotifiedKey(TWinControl& c, TMessage& m) {
  TCustomForm* form = GetParentForm(&c);
  switch (m.Msg) {
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN: {
      if (c.IsDesigning()) return false;
      if (c.Perform(CM_CHILDKEY, m.WParam, reinterpret_cast<LPARAM>(&c)) != 0) return true;
      // Stays 0 for a key that is no dialog key; the form is then not asked and the key goes on to
      // the control.
      LRESULT mask = 0;
      switch (m.WParam) {
        case VK_TAB: mask = DLGC_WANTTAB; break;
        case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: mask = DLGC_WANTARROWS; break;
        case VK_RETURN: case VK_EXECUTE: case VK_ESCAPE: case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
        default: break;
      }
      // The tests run from left to right, so the control is asked before the form. For Tab, a
      // control whose WM_GETDLGCODE answer contains DLGC_WANTTAB ends the chain with false and
      // receives the key itself.
      return mask != 0 && c.Perform(CM_WANTSPECIALKEY, m.WParam, 0) == 0 && (c.Perform(WM_GETDLGCODE, 0, 0) & mask) == 0 &&
             form && form->Perform(CM_DIALOGKEY, m.WParam, m.LParam) != 0;
    }
    case CN_CHAR:
      return !c.IsDesigning() && (c.Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS) == 0 && form &&
             form->Perform(CM_DIALOGCHAR, m.WParam, m.LParam) != 0;
    case CN_SYSCHAR:
      // Alt with a character goes to the form even from a control that wants characters, so that
      // accelerators work while an edit field has the focus.
      return !c.IsDesigning() && form && form->Perform(CM_DIALOGCHAR, m.WParam, m.LParam) != 0;
    default:
      return false;
  }
}

void TWinControl::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_PAINT:
      PaintHandler(m);
      return;
    case WM_PRINTCLIENT:
      if (m.LParam & PRF_CLIENT) {
        // The sender's DC is in wParam, and a WM_PAINT with a DC there makes PaintHandler draw
        // into it and not open the window's own.
        TMessage p{WM_PAINT, m.WParam, 0, 0};
        PaintHandler(p);
      }
      return;
    case WM_ERASEBKGND: {
      TRect r = ClientRect();
      HBRUSH b = CreateSolidBrush(ColorToRGBValue(FColor));
      FillRect(m.DC(), r, b);
      DeleteObject(b);
      // A nonzero result says that the background has been erased.
      m.Result = 1;
      return;
    }
    case WM_WINDOWPOSCHANGED:
      UpdateBounds();
      DefaultHandler(m);
      return;
    case WM_SETTEXT:
      DefaultHandler(m);
      // Covers a text set by a message from outside. When the text already matches, no second
      // notice goes out.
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
      // Goes to all children; each one checks its own FParentColor or FParentFont and ignores the
      // message when it does not follow.
      for (TControl* c : FControls) c->Perform(m.Msg == CM_COLORCHANGED ? CM_PARENTCOLORCHANGED : CM_PARENTFONTCHANGED, 0, 0);
      return;
    case CM_SYSCOLORCHANGE:
      for (TControl* c : FControls) c->Perform(CM_SYSCOLORCHANGE, 0, 0);
      Invalidate();
      return;
    case CM_ENABLEDCHANGED:
      Invalidate();
      return;
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN:
    case CN_CHAR:
    case CN_SYSCHAR:
      m.Result = HandleNotifiedKey(*this, m) ? 1 : 0;
      return;
    case CM_CHILDKEY:
      // Climbs from parent to parent until one handles it; at the top without a handler the result
      // stays 0 and the key goes on.
      if (FParent) FParent->WindowProc(m);
      return;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
      Broadcast(m);
      return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // A key that a handler set to 0 does not reach the default procedure, so it has no further
      // effect in the window.
      if (!DoKeyDown(m)) DefaultHandler(m);
      return;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (!DoKeyUp(m)) DefaultHandler(m);
      return;
    case WM_CHAR:
      if (!DoKeyPress(m)) DefaultHandler(m);
      return;
    case CM_ENTER:
      DoEnter();
      return;
    case CM_EXIT:
      DoExit();
      return;
    case CM_SHOWINGCHANGED:
      ApplyShowing();
      return;
    default:
      TControl::Dispatch(m);
      return;
  }
}

void TWinControl::DefaultHandler(TMessage& m) {
  if (FHandle) {
    // Passes on the message as the handlers left it, with any key they replaced. Without a window,
    // TControl answers the text messages from FText.
    m.Result = CallWindowProc(FDefWndProc, FHandle, m.Msg, m.WParam, m.LParam);
    return;
  }
  TControl::DefaultHandler(m);
}

void TWinControl::PaintHandler(TMessage& m) {
  TPaintStruct ps;
  HDC dc = m.DC();
  // A DC that came with the message belongs to the sender; only one opened here is closed below.
  if (!dc) dc = BeginPaint(FHandle, ps);
  PaintWindow(dc);
  // The graphic children come after the window's own picture, since they lie on top of it.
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
    // Windowed children get paint messages of their own. At design time hidden graphic controls
    // are painted too, so that they can be edited.
    if (dynamic_cast<TWinControl*>(c) || !(c->FVisible || c->IsDesigning())) continue;
    TRect r;
    if (!IntersectRect(r, c->BoundsRect(), clip)) continue;
    const int saved = SaveDC(dc);
    TPoint org;
    GetViewportOrgEx(dc, org);
    // Added to the present origin, so that a DC that is already shifted stays right: with an
    // origin of 5, 5, a child at 40, 20 paints from 45, 25. RestoreDC takes back both this and the
    // clipping, so that the next child starts afresh.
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
  // The canvas lets go of the DC before it is released, so that it never holds one that was given
  // back.
  SetHandle(nullptr);
  ReleaseDC(FOwnWindow, dc);
  FOwnDC = false;
}

void TControlCanvas::CreateHandle() {
  auto* win = dynamic_cast<TWinControl*>(FControl);
  HWND hwnd = win ? win->Handle() : (FControl->Parent() ? FControl->Parent()->Handle() : nullptr);
  if (!hwnd) return;
  HDC dc = GetDC(hwnd);
  // A graphic control borrows its parent's DC, so origin and clipping are set to make it draw from
  // 0, 0 and stay inside its own bounds.
  if (!win) {
    SetViewportOrgEx(dc, FControl->Left(), FControl->Top(), nullptr);
    IntersectClipRect(dc, 0, 0, FControl->Width(), FControl->Height());
  }
  // Remembered because ReleaseDC needs the window the DC came from, and the control may have
  // another by then.
  FOwnWindow = hwnd;
  FOwnDC = true;
  FHandle = dc;
}

void TControlCanvas::PaintWith(HDC dc, const std::function<void()>& paint) {
  Lock();
  // A DC fetched earlier for drawing outside a paint message is released first; the one passed in
  // takes its place for the duration of the call.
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

void TControlCanvas::UseDC(HDC dc, const std::function<void()>& use) {
  Lock();
  // Unlike PaintWith, this puts the earlier DC back afterwards, with its ownership flag, so it can
  // be used in the middle of other drawing on the same canvas.
  HDC previous = FHandle;
  const bool own = FOwnDC;
  FOwnDC = false;  // the DC in use is the caller's, never released here
  SetHandle(dc);
  try {
    use();
  } catch (...) {
    SetHandle(previous);
    FOwnDC = own;
    Unlock();
    throw;
  }
  SetHandle(previous);
  FOwnDC = own;
  Unlock();
}

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {}
TCustomControl::~TCustomControl() = default;
TCanvas& TCustomControl::Canvas() {
  // Made at the first use, so that a control that never draws carries no canvas.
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
  // The DC comes from the parent's PaintControls with origin and clipping already set for this
  // control. Without a DC the message is left to TControl, as there is no window to open one for.
  if (m.Msg == WM_PAINT && m.DC()) {
    static_cast<TControlCanvas&>(Canvas()).PaintWith(m.DC(), [this] { Paint(); });
    return;
  }
  TControl::Dispatch(m);
}

TCustomForm* GetParentForm(TControl* control) { return ParentFormOf(control); }

}  // namespace gui
