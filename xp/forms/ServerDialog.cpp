/*
 * Takes a dialog from the end of its construction to its closing. The constructor opens a loading
 * phase that EndConstruction ends, after which InitDialog themes, places and fits the window.
 * While csLoading is set, added controls are not themed one by one; Loaded themes the form as a
 * whole, and later additions are themed as they arrive. Bounds are restored at the start and saved
 * on an agreed close under the same condition. The view form at the end claims all keys for itself
 * and passes them on to its client.
 */
#include "xp/forms/ServerDialog.h"

#include <algorithm>

#include "common/RT_ApiImports.h"
#include "xp/forms/ExternalFormHost.h"
#include "xp/forms/FormServices.h"
#include "xp/forms/ThemeForm.h"

using namespace gui;

// ---- TServerDialog ----

TServerDialog::TServerDialog(TComponent* owner, int dummy) : TFormWithHelp(owner, dummy) {
  // The class's constructor lays out the design; Create ends it.
  BeginLoading();
}

void TServerDialog::EndConstruction(bool fromDesign) {
  if (fromDesign) Loaded();
  else FComponentState &= ~csLoading;
  // Must come last: it needs the final size, and IsSizeable depends on the FSizeableDialog that
  // Loaded sets.
  InitDialog();
}

TBorderIcons TServerDialog::GetBorderIcons() { return biSystemMenu; }

bool TServerDialog::IsSizeable() const {
  // Loaded turns bsSizeable into bsDialog, so the border style alone no longer tells that the
  // dialog can be resized; FSizeableDialog remembers it.
  return FSizeableDialog || FBorderStyle == TFormBorderStyle::bsSizeable || FBorderStyle == TFormBorderStyle::bsSizeToolWin;
}

TFormGeometry TServerDialog::Geometry() const {
  TFormGeometry g;
  g.ClassName = ClassName();
  g.Left = FLeft;
  g.Top = FTop;
  g.Width = FWidth;
  g.Height = FHeight;
  return g;
}

void TServerDialog::ApplyGeometry(const TFormGeometry& g) { SetBounds(g.Left, g.Top, g.Width, g.Height); }

void TServerDialog::InitDialog() {
  ApplyXPFormTheme(this);
  TFormGeometry g = Geometry();
  // Centring gives the default place, which stored bounds may then replace. Fitting comes last,
  // since stored bounds may not suit the present monitor.
  CenterFormOnActiveMonitor(g);
  if (StoresBounds() && IsSizeable()) LoadDialogBounds(g, true, true);
  ApplyGeometry(g);
  // The dialog is placed: the layer's first showing keeps the place.
  FPlaced = true;
  FitIntoWorkArea();
}

void TServerDialog::FitIntoWorkArea() {
  if (!FitsIntoWorkArea()) return;
  TMonitor* monitor = Screen->MonitorFromRect(BoundsRect(), TMonitorDefaultTo::mdNearest);
  if (!monitor) return;
  const TRect area = monitor->WorkareaRect;
  TRect r = BoundsRect();
  // Shifts without resizing: in an area 0 to 1920 wide, a dialog from 1500 to 2100 moves by -180
  // to 1320..1920. Left and top are tested last, so those edges win if the rectangle is too large.
  auto moveInside = [&] {
    if (r.Right > area.Right) r.Offset(area.Right - r.Right, 0);
    if (r.Left < area.Left) r.Offset(area.Left - r.Left, 0);
    if (r.Bottom > area.Bottom) r.Offset(0, area.Bottom - r.Bottom);
    if (r.Top < area.Top) r.Offset(0, area.Top - r.Top);
  };
  if (r.Width() > area.Width()) r.Right = r.Left + area.Width();
  if (r.Height() > area.Height()) r.Bottom = r.Top + area.Height();
  moveInside();
  // The first bounds are applied before the scroll styles are read, because the scroll bars depend
  // on the size just set. Each bar shown then adds its thickness if the work area has room, and
  // the grown rectangle is moved inside again.
  SetBoundsRect(r);
  TWinControl* scroller = GetWorkAreaScrollControl();
  if (!scroller || !scroller->HandleAllocated()) return;
  const LONG style = GetWindowLong(scroller->Handle(), GWL_STYLE);
  if ((style & WS_VSCROLL) && r.Width() + GetSystemMetrics(SM_CXVSCROLL) <= area.Width())
    r.Right += GetSystemMetrics(SM_CXVSCROLL);
  if ((style & WS_HSCROLL) && r.Height() + GetSystemMetrics(SM_CYHSCROLL) <= area.Height())
    r.Bottom += GetSystemMetrics(SM_CYHSCROLL);
  moveInside();
  SetBoundsRect(r);
}

void TServerDialog::Loaded() {
  // The design's own components end their loading first, as reading a design does.
  for (int i = 0; i < ComponentCount(); ++i)
    if (Components(i)->ComponentState() & csLoading) Components(i)->Loaded();
  TFormWithHelp::Loaded();
  FSizeableDialog = FBorderStyle == TFormBorderStyle::bsSizeable;
  // The window gets the dialog border, while CreateParams adds WS_THICKFRAME to keep it resizable.
  if (FSizeableDialog) FBorderStyle = TFormBorderStyle::bsDialog;
  if (HandleAllocated()) RecreateWnd();
  const int clientWidth = ClientWidth(), clientHeight = ClientHeight();
  SetBorderIcons(GetBorderIcons());
  // Keeps the client area's size across the change of border icons: if its width falls from 400 to
  // 396, the form grows by 4.
  SetBounds(FLeft, FTop, FWidth + clientWidth - ClientWidth(), FHeight + clientHeight - ClientHeight());
  UpdateTheme(this);
  AfterLoaded();
}

void TServerDialog::CreateParams(TCreateParams& params) {
  TFormWithHelp::CreateParams(params);
  if (FSizeableDialog) params.Style |= WS_THICKFRAME;
  if (OwnedByMainWindow())
    if (HWND owner = GetClientOwnerWindow()) params.WndParent = owner;
}

bool TServerDialog::CloseQuery() {
  const bool canClose = TFormWithHelp::CloseQuery();
  if (canClose) {
    // Saved only once the base class agrees to close, so a refused close leaves the stored bounds
    // alone.
    if (StoresBounds() && IsSizeable()) SaveDialogBounds(Geometry(), true, true);
    AfterCloseQuery();
  }
  return canClose;
}

void TServerDialog::ThemeAddedControl(TControl* control) {
  UpdateTheme(control);
  UpdateFont(control);
}

void TServerDialog::Notification(TComponent* component, TOperation operation) {
  TFormWithHelp::Notification(component, operation);
  if (operation == TOperation::opInsert && !(FComponentState & csLoading))
    if (auto* control = dynamic_cast<TControl*>(component)) ThemeAddedControl(control);
}

namespace {
int ShowCommandOf(TWindowState state) {
  switch (state) {
    case TWindowState::wsMinimized: return SW_SHOWMINNOACTIVE;
    case TWindowState::wsMaximized: return SW_SHOWMAXIMIZED;
    default: return SW_SHOWNORMAL;
  }
}
}  // namespace

// OnShow runs before the window appears, and an exception from it is handled here so that the
// window is still shown.
void TServerDialog::DoShowWindow(TCustomForm& form) {
  try {
    if (form.OnShow) form.OnShow(&form);
  } catch (const std::exception&) {
    Application->HandleException(&form);
  }
  ShowWindow(form.Handle(), ShowCommandOf(form.WindowState));
}

bool TServerDialog::DialogTab() {
  TWinControl* current = nullptr;
  // The focused window may not belong to a control of this library, as inside a hosted form, so
  // the search climbs the parent windows to the first known control.
  for (HWND h = GetFocus(); h && !current; h = GetParent(h)) current = FindControl(h);
  TWinControl* next = FindNextControl(current, gui::GetKeyState(VK_SHIFT) >= 0, true, false);
  if (auto* host = dynamic_cast<TExternalFormComponent*>(next); host && host->ExternalForm())
    OleCheck(host->ExternalForm()->FocusFirstTabStop());
  else if (next)
    next->SetFocus();
  return true;
}

void TServerDialog::Dispatch(TMessage& msg) {
  switch (msg.Msg) {
    case CM_CONTROLCHANGE:
      TFormWithHelp::Dispatch(msg);
      if (msg.LParam && !(FComponentState & csLoading)) ThemeAddedControl(reinterpret_cast<TControl*>(msg.WParam));
      return;
    case CM_DIALOGKEY:
      // Only Tab with or without Shift is taken here; with Alt or Ctrl held it goes on to the base
      // class.
      if (msg.WParam == VK_TAB && gui::GetKeyState(VK_MENU) >= 0 && gui::GetKeyState(VK_CONTROL) >= 0) {
        msg.Result = DialogTab() ? 1 : 0;
        return;
      }
      break;
    case CM_SHOWINGCHANGED:
      // The dialog placed itself when it was made: shown where it is.
      if (Showing() && Position != TPosition::poDesigned && HandleAllocated()) {
        ShowWindow(Handle(), ShowCommandOf(WindowState));
        return;
      }
      break;
    default:
      break;
  }
  TFormWithHelp::Dispatch(msg);
}

// ---- TServerViewForm ----

void TServerViewForm::Dispatch(TMessage& msg) {
  switch (msg.Msg) {
    case WM_GETDLGCODE:
      // Asks for every key, so that Tab and the arrows arrive as key messages instead of being
      // used for dialog navigation.
      msg.Result = DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS;
      return;
    case WM_KEYDOWN:
      // The help key is tried first; only a key it does not handle goes to the client as a
      // shortcut.
      if (!HandleHelpKey(static_cast<WORD>(msg.WParam), this)) DispatchShortcutToClient(static_cast<WORD>(msg.WParam));
      return;
    case WM_SYSKEYDOWN:
      DispatchShortcutToClient(static_cast<WORD>(msg.WParam));
      return;
    default:
      break;
  }
  TFormWithHelp::Dispatch(msg);
}
