/*
 * Turns presses on the arrow part into posted messages and opens or closes the popup when these
 * arrive. Dispatch flips FArrowButtonPressed and posts the request; ShowPopup then either runs the
 * menu or moves the popup control into a new TPopupContainer and puts MainFormProc in front of the
 * top-level window's own procedure. HidePopup takes these steps back and runs the closing events.
 * The saved procedure must be put back before the button goes, because the installed one points at
 * the button.
 */
#include "xp/controls/XPSplitButton.h"

#include <vector>

#include "common/RT_ProcessSetup.h"
#include "platform/gui/Winapi.h"
#include "xp/XPLookAndFeel.h"
#include "xp/XPUtils.h"
#include "xp/edits/XPFormScaling.h"

using namespace gui;

namespace {

// Design sizes, scaled by the parent form's font.
constexpr int kArrowGlyphWidth = 10;
// Added after scaling, so it stays 6 pixels at any font size: if the glyph width scales from 10 to
// 15, the arrow part is 15 + 6 = 21 wide.
constexpr int kArrowExtra = 6;
constexpr int kMargin = 4;
constexpr int kCloseWidth = 75;
constexpr int kCloseHeight = 25;
constexpr int kTriangleHalfWidth = 2;
constexpr int kTriangleHalfHeight = 1;
constexpr int kContainerTextHeight = 13;

}  // namespace

// ---- TPopupContainer ----

TPopupContainer::TPopupContainer(TComponent* owner, HWND ownerHandle, HWND button)
    : TForm(owner), FOwnerHandle(ownerHandle), FButtonHandle(button) {
  Font().SetName("Segoe UI");
  Font().SetSize(8);
  Font().SetStyle(0);
  SetTextHeight(kContainerTextHeight);
  SetBorderStyle(TFormBorderStyle::bsNone);
  SetBorderIcons(0);
  SetParentWindow(ownerHandle);
}

void TPopupContainer::CreateParams(TCreateParams& p) {
  TForm::CreateParams(p);
  // Assigned, not or-ed in, so the style bits chosen by the base form are dropped.
  p.Style = ThinBorder ? WS_BORDER : 0;
  p.ExStyle = WS_EX_TOPMOST;
  // For a window without WS_CHILD this is the owner, not a parent: the system keeps the container
  // above it and destroys it along with it.
  p.WndParent = FOwnerHandle;
}

void TPopupContainer::Dispatch(TMessage& m) {
  // A zero WParam means the container is losing activation. The request is posted because
  // HidePopup deletes this form, which must first finish handling the message.
  if (m.Msg == WM_NCACTIVATE && m.WParam == 0 && FButtonHandle && IsWindow(FButtonHandle))
    PostMessage(FButtonHandle, XPSB_HIDEPOPUP, 0, 0);
  TForm::Dispatch(m);
}

// ---- TXPSplitButton ----

TXPSplitButton::TXPSplitButton(TComponent* owner) : TXPBitBtn(owner) {
  ControlStyle &= ~csDoubleClicks;
  // Captures this, so it may stay installed in the top-level window only while the button lives.
  FMainFormObjectInstance = [this](HWND hwnd, UINT msg, WPARAM w, LPARAM l) { return MainFormProc(hwnd, msg, w, l); };
}

// Does not go through HidePopup, so no closing event runs during destruction. The popup control
// leaves the container before the container is deleted, since the button does not own it.
TXPSplitButton::~TXPSplitButton() {
  if (FMainFormHandle && IsWindow(FMainFormHandle) && FMainFormWndProc) SetWindowProc(FMainFormHandle, FMainFormWndProc);
  FMainFormHandle = nullptr;
  if (FPopupHolder) {
    if (FPopupControl && FPopupControl->Parent() == FPopupHolder) FPopupControl->SetParent(nullptr);
    delete FPopupHolder;
    FPopupHolder = nullptr;
  }
  if (FDropDownMenu) FDropDownMenu->RemoveFreeNotification(this);
  if (FPopupControl) FPopupControl->RemoveFreeNotification(this);
}

int TXPSplitButton::Scaled(int length) { return ScaleToFormFont(GetParentForm(this), length); }

TRect TXPSplitButton::ArrowRect() {
  const TRect client = ClientRect();
  return TRect{client.Right - (Scaled(kArrowGlyphWidth) + kArrowExtra), client.Top, client.Right, client.Bottom};
}

// The menu is not owned: the free notification lets Notification clear the pointer when the menu
// goes first, so the registration has to move along with the pointer.
void TXPSplitButton::SetDropDownMenu(TPopupMenu* menu) {
  if (menu == FDropDownMenu) return;
  if (FDropDownMenu) FDropDownMenu->RemoveFreeNotification(this);
  FDropDownMenu = menu;
  if (menu) menu->FreeNotification(this);
}

void TXPSplitButton::SetPopupControl(TWinControl* control) {
  if (control == FPopupControl) return;
  if (FPopupControl) FPopupControl->RemoveFreeNotification(this);
  FPopupControl = control;
  if (!control) return;
  control->FreeNotification(this);
  // At design time the control keeps its parent and stays visible.
  if (!IsDesigning()) {
    control->SetParent(nullptr);
    control->SetVisible(false);
  }
}

void TXPSplitButton::Notification(TComponent* component, TOperation operation) {
  TXPBitBtn::Notification(component, operation);
  if (operation != TOperation::opRemove) return;
  if (component == FDropDownMenu) FDropDownMenu = nullptr;
  if (component == FPopupControl) FPopupControl = nullptr;
}

void TXPSplitButton::ChangeScale(int M, int D) {
  TXPBitBtn::ChangeScale(M, D);
  // A control without a parent is not reached by its form's scaling, so the button passes the
  // change on; inside the container it has a parent and is skipped.
  if (FPopupControl && !FPopupControl->Parent()) FPopupControl->ChangeScale(M, D);
}

void TXPSplitButton::DoAfterHidePopup() {
  if (FPopupControl && FPopupControl->OnExit) FPopupControl->OnExit(FPopupControl);
  if (OnAfterHidePopup) OnAfterHidePopup(this);
}

void TXPSplitButton::DoBeforeShowPopup() {
  if (OnBeforeShowPopup) OnBeforeShowPopup(this);
  // Tested after the event, because an OnBeforeShowPopup handler may have changed or cleared the
  // popup control.
  if (FPopupControl && FPopupControl->OnEnter) FPopupControl->OnEnter(FPopupControl);
}

LRESULT TXPSplitButton::MainFormProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  // The main window keeps its active caption while the popup has the focus.
  if (msg == WM_NCACTIVATE) return 1;
  return FMainFormWndProc ? CallWindowProc(FMainFormWndProc, hwnd, msg, w, l) : DefWindowProc(hwnd, msg, w, l);
}

void TXPSplitButton::ShowPopup() {
  if (!FPopupControl && !FDropDownMenu) return;
  // With the button's client area at screen position (100, 200) and a height of 25, the anchor is
  // (101, 224): the container opens there, the menu one pixel further left at (100, 224).
  const TPoint anchor = ClientToScreen(TPoint{1, Height() - 1});
  DoBeforeShowPopup();
  if (!FPopupControl) {
    TPopupMenu* menu = FDropDownMenu;
    const TNotifyEvent previous = menu->OnClose;
    const HWND self = Handle();
    // Wraps the menu's own handler for this one call. The window handle is captured instead of the
    // button, so the closing menu can check that the button's window still exists.
    menu->OnClose = [previous, self](::TObject* sender) {
      if (previous) previous(sender);
      if (IsWindow(self)) PostMessage(self, XPSB_HIDEPOPUP, 0, 0);
    };
    menu->PopupComponent = this;
    try {
      menu->Popup(anchor.X - 1, anchor.Y);
    } catch (...) {
      menu->OnClose = previous;
      throw;
    }
    menu->OnClose = previous;
    return;
  }
  // 1-3. The container, owned by the button and its top-level window, whose procedure keeps the
  // active caption meanwhile.
  const HWND top = GetAncestorRoot(Handle());
  FPopupHolder = new TPopupContainer(this, top, Handle());
  FPopupHolder->Position = TPosition::poDesigned;
  FPopupHolder->SetBounds(anchor.X, anchor.Y, FPopupControl->Width(), FPopupControl->Height());
  FMainFormHandle = top;
  FMainFormWndProc = SetWindowProc(top, FMainFormObjectInstance);
  // 4. A thin border; the client holds the control and, with AutoAddCloseButton, the Close button.
  FPopupHolder->ThinBorder = true;
  // The window is made only after ThinBorder is set, because CreateParams reads the flag at this
  // point.
  FPopupHolder->HandleNeeded();
  const int margin = Scaled(kMargin), closeWidth = Scaled(kCloseWidth), closeHeight = Scaled(kCloseHeight);
  // At scale 1, a 60 x 100 control with the Close button gives a client of max(60, 75 + 8) = 83 by
  // 100 + 25 + 8 = 133; the button then lands at (4, 104).
  int clientWidth = FPopupControl->Width(), clientHeight = FPopupControl->Height();
  if (AutoAddCloseButton) {
    clientWidth = std::max(clientWidth, closeWidth + 2 * margin);
    clientHeight += closeHeight + 2 * margin;
  }
  FPopupHolder->SetClientSize(clientWidth, clientHeight);
  // 5. The control at the top left, anchored on every side.
  FPopupControl->SetAlign(TAlign::alNone);
  FPopupControl->SetParent(FPopupHolder);
  FPopupControl->SetLeft(0);
  FPopupControl->SetTop(0);
  // Set once the client has its final size, so the sizing above cannot stretch the control.
  FPopupControl->Anchors = akLeft | akTop | akRight | akBottom;
  FPopupControl->SetVisible(true);
  // 6. The Close button: default and cancel, so Enter and Escape reach it even when it lies
  // outside the visible area.
  auto* close = new TXPBitBtn(FPopupHolder);
  close->SetParent(FPopupHolder);
  close->SetCaption("&Close");
  // Unscaled on purpose: ScaleControlsToFormFont below scales the button, and scaled sizes here
  // would be scaled twice.
  close->SetBounds(0, 0, kCloseWidth, kCloseHeight);
  close->SetDefault(true);
  close->SetCancel(true);
  const HWND self = Handle();
  // Posted, because HidePopup deletes the container and with it the button whose click is still
  // running.
  close->OnClick = [self](::TObject*) {
    if (IsWindow(self)) PostMessage(self, XPSB_HIDEPOPUP, 0, 0);
  };
  TControl* const scaled[] = {close};
  ScaleControlsToFormFont(FPopupHolder, scaled);
  if (AutoAddCloseButton) {
    close->SetBounds(FPopupHolder->ClientWidth() - margin - close->Width(),
                     FPopupHolder->ClientHeight() - margin - close->Height(), close->Width(), close->Height());
    close->Anchors = akRight | akBottom;
  } else {
    close->SetBounds(FPopupHolder->ClientWidth() + 10, 0, close->Width(), close->Height());
    close->TabStop = false;
  }
  // 7. Kept on the monitor nearest its top-left corner by moving left.
  TMonitorInfo info{};
  GetMonitorInfoFromPoint(TPoint{FPopupHolder->Left(), FPopupHolder->Top()}, info);
  // With a monitor ending at 1920, a container at 1800 that is 200 wide ends at 2000 and moves
  // left by 80 to 1720.
  const int right = FPopupHolder->Left() + FPopupHolder->Width();
  if (info.cbSize != 0 && right > info.rcMonitor.Right)
    FPopupHolder->SetLeft(FPopupHolder->Left() - (right - info.rcMonitor.Right));
  // 8. Shown and focused.
  FPopupHolder->Show();
  if (FPopupControl->CanFocus()) FPopupHolder->FocusControl(FPopupControl);
  else SetActiveWindow(FPopupHolder->Handle());
}

// The top-level window gets its procedure back before the container is deleted, so it handles its
// own activation again when the container goes. The closing events run last, when PopupHolder() is
// null and the arrow is raised.
void TXPSplitButton::HidePopup() {
  if (FPopupHolder) {
    if (FPopupControl && FPopupControl->Parent() == FPopupHolder) {
      FPopupControl->Anchors = akLeft | akTop;
      FPopupControl->SetParent(nullptr);
      FPopupControl->SetVisible(false);
    }
    if (FMainFormHandle && IsWindow(FMainFormHandle) && FMainFormWndProc) SetWindowProc(FMainFormHandle, FMainFormWndProc);
    FMainFormHandle = nullptr;
    FMainFormWndProc = nullptr;
    TPopupContainer* holder = FPopupHolder;
    // Cleared before the delete: a hide request posted while the container goes down then finds
    // nothing left to hide.
    FPopupHolder = nullptr;
    delete holder;
  }
  if (FArrowButtonPressed) {
    FArrowButtonPressed = false;
    Invalidate();
  }
  DoAfterHidePopup();
}

void TXPSplitButton::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case XPSB_SHOWPOPUP:
      // A second press may have raised the arrow again before this message arrived; the popup is
      // then not opened.
      if (FArrowButtonPressed && !FPopupHolder) ShowPopup();
      return;
    case XPSB_HIDEPOPUP:
      // A popup that already went (the container's deactivation and a second press both ask) is
      // hidden once.
      if (FPopupHolder || FArrowButtonPressed) HidePopup();
      return;
    case WM_LBUTTONDOWN:
      if (ArrowRect().Contains({m.XPos(), m.YPos()})) {
        // Remembers that the press began on the arrow, so its release is swallowed below even when
        // the mouse has moved off.
        FArrowTracking = true;
        FArrowButtonPressed = !FArrowButtonPressed;
        Invalidate();
        PostMessage(Handle(), FArrowButtonPressed ? XPSB_SHOWPOPUP : XPSB_HIDEPOPUP, 0, 0);
        return;
      }
      break;
    case WM_LBUTTONUP:
      if (FArrowTracking || ArrowRect().Contains({m.XPos(), m.YPos()})) {
        FArrowTracking = false;
        FMouseDown = false;
        ControlState &= ~csClicked;
        SetMouseCapture(false);
        if (FPressed) SetPressed(false);
        return;
      }
      break;
    default: break;
  }
  TXPBitBtn::Dispatch(m);
}

void TXPSplitButton::Paint() {
  const TColor textColor = Enabled() ? Font().Color() : XPDisabledTextColor;
  const TRect client = ClientRect();
  const TRect arrow = ArrowRect();
  const TRect main{client.Left, client.Top, arrow.Left, client.Bottom};
  TCanvas& canvas = Canvas();
  DrawFace(textColor, main, true, FHot, FPressed, Enabled(), &main);
  // Only this call takes FArrowButtonPressed into account: the arrow part looks pressed while the
  // popup shows, whereas a press on the main part lowers both.
  DrawFace(textColor, client, false, FHot, FPressed || FArrowButtonPressed, Enabled(), &arrow);
  canvas.Pen().SetColor(clBtnShadow);
  canvas.MoveTo(arrow.Left, client.Top + 4);
  canvas.LineTo(arrow.Left, client.Bottom - 4);
  canvas.Pen().SetColor(clBtnHighlight);
  canvas.MoveTo(arrow.Left + 1, client.Top + 4);
  canvas.LineTo(arrow.Left + 1, client.Bottom - 4);
  // For a 100 x 25 button at scale 1, arrow.Left is 84, x is 84 + 5 + 2 = 91 and middle is 12,
  // which gives the triangle (91, 13), (89, 11), (93, 11).
  const int x = arrow.Left + Scaled(kArrowGlyphWidth) / 2 + 2;
  const int halfWidth = Scaled(kTriangleHalfWidth), halfHeight = Scaled(kTriangleHalfHeight);
  const int middle = client.Height() / 2;
  canvas.Pen().SetColor(clBlack);
  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  canvas.Brush().SetColor(clBlack);
  canvas.Polygon(std::vector<TPoint>{{x, middle + halfHeight}, {x - halfWidth, middle - halfHeight}, {x + halfWidth, middle - halfHeight}});
  if (Focused() && FDrawFocusRect) {
    const TRect focus{main.Left + 3, main.Top + 3, main.Right - 3, main.Bottom - 3};
    canvas.Brush().SetStyle(TBrushStyle::bsClear);
    SetTextColor(canvas.Handle(), 0);
    SetBkColor(canvas.Handle(), 0xFFFFFF);
    canvas.DrawFocusRect(focus);
  }
}
