/*
 * Gives the host's bars their windows, sizes, frame and drag targets. A TxpDxBar holds the
 * settings and events, creates its TxpBarControl, and the window reads them back through xpBar()
 * when it sizes, paints or handles messages. Outer sizes start from the toolbar rules and pass
 * through OnGetTrackSize; the client sizes are derived by taking the frame off again. The drag
 * handler lives from constructor to destructor, while the OLE drop target built on it follows the
 * window handle. The windows also share one process-wide list, which CanBeDocked searches for
 * rivals on the same side.
 */
#include "gui/commands/GUIPanelControls.h"

#include <algorithm>
#include <cstdlib>

#include "gui/commands/GUIPanelDragDrop.h"
#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarsModule.h"
#include "bars/manager/XPDockControls.h"
#include "platform/gui/DragDrop.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Sizing.h"
#include "platform/gui/Winapi.h"
#include "xp/controls/TransparentWindow.h"

namespace xpbars {

namespace {

// The live TxpBarControl windows, in the order they were made.
std::vector<TxpBarControl*>& BarControlList() {
  // Holds plain pointers without owning them; the constructor adds each window and the destructor
  // takes it out.
  static std::vector<TxpBarControl*> list;
  return list;
}

// The frame of a new floating bar: the system sizing frame (the frame of current systems).
int NewBarFrameWidth() { return gui::GetSystemMetrics(gui::SM_CXFRAME); }

}  // namespace

// Being a copy, the result can be walked while windows come and go, but it does not keep the
// windows in it alive.
std::vector<TxpBarControl*> GetBarControlList() { return BarControlList(); }

IDragDropTarget* BarDragDropTargetOfWindow(gui::HWND hwnd) {
  if (!hwnd) return nullptr;
  for (TCustomdxBarControl* window : LiveBarControls()) {
    if (!window->HandleAllocated() || window->Handle() != hwnd) continue;
    // The two window classes each declare their own DragDropTarget, so each needs its own cast.
    if (auto* bar = dynamic_cast<TxpBarControl*>(window)) return bar->DragDropTarget();
    if (auto* menu = dynamic_cast<TxpBarSubMenuControl*>(window)) return menu->DragDropTarget();
  }
  return nullptr;
}

// ---- TxpDxBar ----

TxpBarControl* TxpDxBar::BarControl() const { return dynamic_cast<TxpBarControl*>(GetControl()); }

void TxpDxBar::SetInPlaceControl(gui::TWinControl* control) {
  // Stored before the fit, because FitInPlaceControl reads the control back from the bar. With
  // null the fit does nothing.
  FInPlaceControl = control;
  if (TxpBarControl* window = BarControl()) window->FitInPlaceControl();
}

TCustomdxBarControl* TxpDxBar::CreateBarControl() { return new TxpBarControl(GetBarManager(), ItemLinks()); }

bool TxpDxBar::CanMoveNow() const {
  const TCustomdxBarControl* window = GetControl();
  // A docked bar that has no window yet counts as not being dragged and can be moved.
  return GetDockingStyle() != dsNone && !(window && window->Moving());
}

int TxpDxBar::BarNCSizeX(TxpBarDockingStyle style) const {
  // Left and right frame together: a frame of 4 gives 8. ClientOffset, WM_NCCALCSIZE and the
  // painting use the same width, so a change here must be made there too. Docked, a new bar
  // follows the toolbar rules.
  if (FIsNewBar && style == dsNone) return 2 * NewBarFrameWidth();
  return TxpBar::BarNCSizeX(style);
}

int TxpDxBar::BarNCSizeY(TxpBarDockingStyle style) const {
  if (FIsNewBar && style == dsNone) return 2 * NewBarFrameWidth();
  return TxpBar::BarNCSizeY(style);
}

void TxpDxBar::SetTransparent(bool value) {
  // The flag is kept even when the window cannot follow now; the window is switched only while it
  // floats and has a handle.
  FTransparent = value;
  TxpBarControl* window = BarControl();
  if (!window || window->DockingStyle() != dsNone || !window->HandleAllocated()) return;
  if (value)
    window->MakeTransparent();
  else
    window->MakeOpaque();
}

// ---- TxpBarControl ----

TxpBarControl::TxpBarControl(TxpBarManager* manager, TdxBarItemLinks* links)
    : TdxBarControl(manager, links), FDragHelper(std::make_unique<TBarControlDragDropHelper>(this)) {
  BarControlList().push_back(this);
  DoubleBuffered = true;
}

TxpBarControl::~TxpBarControl() {
  auto& list = BarControlList();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  // The drop target was built on the raw handler pointer, so it must be revoked before the handler
  // is freed.
  RevokeOleDropTarget();
  FDragHelper.reset();
}

IDragDropTarget* TxpBarControl::DragDropTarget() const { return FDragHelper.get(); }

void TxpBarControl::RegisterOleDropTarget() {
  // Drops an earlier registration first, so that a repeated call does not leave its external lock
  // behind.
  RevokeOleDropTarget();
  FOleDropTarget = ComPtr<TDropTarget>(NewInstance<TDropTarget>(FDragHelper.get()));
  // The external lock keeps the COM object alive while it is registered; RevokeOleDropTarget takes
  // back this one lock.
  gui::CoLockObjectExternal(static_cast<gui::IDropTarget*>(FOleDropTarget.Get()), 1, 0);
  gui::RegisterDragDrop(Handle(), FOleDropTarget.Get());
}

void TxpBarControl::RevokeOleDropTarget() {
  if (!FOleDropTarget) return;
  // Revoking needs the handle, but the lock and the reference are released even when the handle is
  // already gone. A second call returns early on the empty pointer.
  if (HandleAllocated()) gui::RevokeDragDrop(Handle());
  gui::CoLockObjectExternal(static_cast<gui::IDropTarget*>(FOleDropTarget.Get()), 0, 1);
  FOleDropTarget = nullptr;
}

TxpDxBar* TxpBarControl::xpBar() const { return dynamic_cast<TxpDxBar*>(Bar()); }

bool TxpBarControl::IsNewBar() const {
  const TxpDxBar* bar = xpBar();
  return bar && bar->IsNewBar();
}

int TxpBarControl::FrameWidth() const { return NewBarFrameWidth(); }

// ---- Transparency ----

void TxpBarControl::MakeTransparent() {
  if (FDockingStyle != dsNone || !HandleAllocated()) return;
  MakeLayeredSnapshot(Handle(), FBlendFunction);
  FTransparentValue = 255;
}

void TxpBarControl::MakeOpaque() {
  if (FDockingStyle != dsNone || !HandleAllocated()) return;
  const auto ex = static_cast<gui::DWORD>(gui::GetWindowLong(Handle(), gui::GWL_EXSTYLE));
  gui::SetWindowLong(Handle(), gui::GWL_EXSTYLE, static_cast<gui::LONG>(ex & ~gui::WS_EX_LAYERED));
  // RDW_FRAME asks for the non-client area as well, which brings a new floating bar to
  // PaintNewBarFrame.
  gui::RedrawWindow(Handle(), nullptr, nullptr,
                    gui::RDW_ERASE | gui::RDW_INVALIDATE | gui::RDW_FRAME | gui::RDW_ALLCHILDREN);
  FTransparentValue = 255;
}

void TxpBarControl::SetTransparencyLevel(int level) {
  if (FDockingStyle != dsNone || !HandleAllocated()) return;
  level = std::clamp(level, 0, 255);
  // Compares with the last level applied, so small steps add up: from 255, a request for 246 is
  // ignored and 245 is applied. Out-of-range values are clamped before this, 300 to 255.
  if (std::abs(level - FTransparentValue) < 10) return;
  FTransparentValue = level;
  FBlendFunction.SourceConstantAlpha = static_cast<gui::BYTE>(level);
  // The null arguments leave position, size and picture as they are; just the blend changes.
  gui::UpdateLayeredWindow(Handle(), nullptr, nullptr, nullptr, nullptr, nullptr, 0, &FBlendFunction, gui::ULW_ALPHA);
}

// ---- New bars ----

bool TxpBarControl::CanBeDocked(TxpBarDockingStyle style) {
  if (!IsNewBar() || style == dsNone) return true;
  for (TxpBarControl* other : BarControlList())
    if (other != this && other->FBarManager == FBarManager && other->IsNewBar() && other->DockingStyle() == style)
      return false;
  return true;
}

bool TxpBarControl::AllowCornerSizing() const { return IsNewBar(); }

bool TxpBarControl::CanShowShadow() const { return !IsNewBar() && TdxBarControl::CanShowShadow(); }

void TxpBarControl::Repaint() {
  TdxBarControl::Repaint();
  if (IsNewBar() && HandleAllocated())
    gui::RedrawWindow(Handle(), nullptr, nullptr, gui::RDW_ERASE | gui::RDW_INVALIDATE | gui::RDW_ALLCHILDREN);
}

gui::TSize TxpBarControl::GetSizeForDockingStyle(TxpBarDockingStyle style) {
  gui::TSize size;
  if (style == dsNone) {
    // The toolbar rules for a floating window, without this class's own floating size.
    TxpBar* bar = Bar();
    // The qualified call matters: this class's FloatingClientSize calls back into this method for
    // dsNone, and a virtual call would recurse without end.
    const gui::TSize client = TdxBarControl::FloatingClientSize();
    size = {client.cx + (bar ? bar->BarNCSizeX(dsNone) : 0), client.cy + (bar ? bar->BarNCSizeY(dsNone) : 0)};
  } else {
    size = TdxBarControl::GetSizeForDockingStyle(style);
  }
  TxpDxBar* bar = xpBar();
  if (!bar || !bar->OnGetTrackSize) return size;
  int x = size.cx, y = size.cy;
  bar->OnGetTrackSize(bar, style, x, y);
  // A docked bar accepts just the size across the row. If a left-docked bar comes in as 60 by 300
  // and the handler sets 80 by 200, the result is 80 by 300; the length stays with the toolbar
  // rules.
  if (style == dsNone || IsVerticalStyle(style)) size.cx = x;
  if (style == dsNone || !IsVerticalStyle(style)) size.cy = y;
  return size;
}

int TxpBarControl::AcrossForLength(TxpBarDockingStyle style, int length) {
  TxpDxBar* bar = xpBar();
  if (!bar || !bar->OnGetTrackSize || style == dsNone) return TdxBarControl::AcrossForLength(style, length);
  // The size across a dock row is the window's own (frame excluded).
  const gui::TSize size = GetSizeForDockingStyle(style);
  return IsVerticalStyle(style) ? size.cx - bar->BarNCSizeX(style) : size.cy - bar->BarNCSizeY(style);
}

gui::TSize TxpBarControl::FloatingClientSize() {
  TxpDxBar* bar = xpBar();
  if (!bar || !bar->OnGetTrackSize) return TdxBarControl::FloatingClientSize();
  const gui::TSize size = GetSizeForDockingStyle(dsNone);
  return {size.cx - bar->BarNCSizeX(dsNone), size.cy - bar->BarNCSizeY(dsNone)};
}

gui::TPoint TxpBarControl::ClientOffset() const {
  if (FDockingStyle == dsNone && IsNewBar()) return {FrameWidth(), FrameWidth()};
  return TdxBarControl::ClientOffset();
}

void TxpBarControl::AdjustNewBarRow(TdxDockControl* dock, int& row, bool& newRow) {
  if (!IsNewBar() || !dock) return;
  if (dock->GetDockingStyle() == dsTop) {
    // One past the last row: with rows 0 and 1 present the bar gets a new row 2. Docks other than
    // top and bottom leave row and newRow as passed in.
    row = dock->GetRowCount();
    newRow = true;
  } else if (dock->GetDockingStyle() == dsBottom) {
    row = 0;
    newRow = true;
  }
}

void TxpBarControl::LockUpdateEnded() {
  if (!IsNewBar()) return;
  if (HandleAllocated() && gui::IsWindowVisible(Handle())) {
    FrameChanged();
    Repaint();
  } else {
    Invalidate();
  }
}

void TxpBarControl::SetDockingStyle(TxpBarDockingStyle style) {
  // The base goes first because the fit takes its size from FDockingStyle.
  TdxBarControl::SetDockingStyle(style);
  FitToDockingStyle();
}

void TxpBarControl::FitToDockingStyle() {
  if (!IsNewBar() || !HandleAllocated()) return;
  const gui::TSize size = GetSizeForDockingStyle(FDockingStyle);
  // The zero position is ignored because of SWP_NOMOVE. The in-place control is fitted afterwards,
  // when the client area has its new size.
  gui::SetWindowPos(Handle(), nullptr, 0, 0, size.cx, size.cy,
                    gui::SWP_NOMOVE | gui::SWP_NOZORDER | gui::SWP_NOACTIVATE | gui::SWP_NOREDRAW);
  FitInPlaceControl();
}

void TxpBarControl::FitInPlaceControl() {
  TxpDxBar* bar = xpBar();
  gui::TWinControl* control = bar && bar->IsNewBar() ? bar->InPlaceControl() : nullptr;
  if (!control || !HandleAllocated()) return;
  // Reparenting is done once; later fits only change the bounds.
  if (control->Parent() != this) control->SetParent(this);
  control->HandleNeeded();
  const gui::TRect client = ClientRect();
  control->SetBounds(0, 0, client.Width(), client.Height());
}

void TxpBarControl::PaintNewBarFrame() {
  gui::TRect window;
  gui::GetWindowRect(Handle(), window);
  gui::HDC dc = gui::GetWindowDC(Handle());
  auto brush = static_cast<gui::HBRUSH>(gui::GetStockObject(gui::GRAY_BRUSH));
  // GetWindowDC puts its origin at the window's top left corner, so the ring starts at 0,0 instead
  // of at screen coordinates. FrameRect draws one pixel thick, hence one nested ring per pixel of
  // frame.
  gui::TRect ring = ::Rect(0, 0, window.Width(), window.Height());
  for (int i = 0; i < FrameWidth(); ++i) {
    gui::FrameRect(dc, ring, brush);
    ring = ::Rect(ring.Left + 1, ring.Top + 1, ring.Right - 1, ring.Bottom - 1);
  }
  gui::ReleaseDC(Handle(), dc);
}

gui::LRESULT TxpBarControl::NewBarHitTest(gui::TPoint screenPoint) {
  gui::TRect window;
  gui::GetWindowRect(Handle(), window);
  const int f = FrameWidth();
  const bool left = screenPoint.X < window.Left + f, right = screenPoint.X >= window.Right - f;
  const bool top = screenPoint.Y < window.Top + f, bottom = screenPoint.Y >= window.Bottom - f;
  // Corners are tested before edges, since a corner point satisfies both. With a window from X 100
  // to 300 and a frame of 4, left means X below 104 and right means X from 296 on.
  if (top && left) return gui::HTTOPLEFT;
  if (top && right) return gui::HTTOPRIGHT;
  if (bottom && left) return gui::HTBOTTOMLEFT;
  if (bottom && right) return gui::HTBOTTOMRIGHT;
  if (left) return gui::HTLEFT;
  if (right) return gui::HTRIGHT;
  if (top) return gui::HTTOP;
  if (bottom) return gui::HTBOTTOM;
  return gui::HTCLIENT;
}

// ---- Window ----

void TxpBarControl::CreateWnd() {
  // The window class would save the bits under it; the layer keeps nothing of the kind.
  TdxBarControl::CreateWnd();
  // Needs the handle the base has just created. Running here also registers the target again
  // whenever the window is recreated.
  RegisterOleDropTarget();
  FitInPlaceControl();
}

void TxpBarControl::WndProc(gui::TMessage& msg) {
  TxpDxBar* bar = xpBar();
  const bool newBar = bar && bar->IsNewBar();
  const bool newFloating = newBar && FDockingStyle == dsNone;
  switch (msg.Msg) {
    case gui::WM_DESTROY:
      // The handle is still valid during WM_DESTROY, which RevokeDragDrop relies on. The message
      // then goes on to the base.
      RevokeOleDropTarget();
      FDragHelper->ReleasePendingDrop();
      break;
    case WM_FINISHBARDROP:
      FDragHelper->FinishPendingDrop();
      return;
    case gui::WM_ERASEBKGND:
      // Reports the background as erased, so no default erase takes place.
      msg.Result = 1;
      return;
    case gui::WM_NCHITTEST:
      if (bar && bar->Minimized()) {
        msg.Result = gui::HTNOWHERE;
        return;
      }
      if (newFloating) {
        // The message carries screen coordinates, as NewBarHitTest expects. The macros keep the
        // sign, which matters on monitors left of or above the primary one.
        msg.Result = NewBarHitTest({gui::GET_X_LPARAM(msg.LParam), gui::GET_Y_LPARAM(msg.LParam)});
        return;
      }
      break;
    case gui::WM_NCCALCSIZE:
      if (newFloating) {
        if (auto* p = reinterpret_cast<gui::TNCCalcSizeParams*>(msg.LParam)) {
          // On entry this is the window rectangle, on return the client rectangle: 0,0,200,100
          // with a frame of 4 becomes 4,4,196,96. If the message passes a single rectangle
          // instead, it lies at the same address.
          gui::TRect& r = p->rgrc[0];
          const int f = FrameWidth();
          r = ::Rect(r.Left + f, r.Top + f, r.Right - f, r.Bottom - f);
        }
        msg.Result = 0;
        return;
      }
      break;
    case gui::WM_NCPAINT:
      if (newFloating) {
        PaintNewBarFrame();
        msg.Result = 0;
        return;
      }
      break;
    case gui::WM_SIZING:
      if (newBar) {
        msg.Result = 1;
        return;
      }
      break;
    case gui::WM_SIZE:
      TdxBarControl::WndProc(msg);
      // The fit follows the base's own handling of the new size and is skipped while the window is
      // locked.
      if (newBar && !InternalLocked()) FitInPlaceControl();
      return;
    case gui::WM_ACTIVATE:
      TdxBarControl::WndProc(msg);
      if (bar && FDockingStyle != dsNone && bar->OnBarActivate) bar->OnBarActivate(bar, msg);
      return;
    case gui::WM_SYSCOMMAND:
      // Windows uses the low four bits of the command itself, so they are masked off before
      // comparing: 0xF062 counts as 0xF060.
      if ((msg.WParam & 0xFFF0) == gui::SC_CLOSE && bar && bar->OnClose) {
        gui::TCloseAction action = gui::TCloseAction::caNone;
        bar->OnClose(bar, action);
        // If the handler leaves caNone, the message continues to the base. With another action it
        // stops here, and nothing further is done about closing in this method.
        if (action != gui::TCloseAction::caNone) {
          msg.Result = 0;
          return;
        }
      }
      break;
    default:
      break;
  }
  TdxBarControl::WndProc(msg);
}

// ---- TxpBarSubMenuControl ----

// The drag handler lives as long as the window and goes before the base window.
TxpBarSubMenuControl::TxpBarSubMenuControl(TxpBarManager* manager, TdxBarItemLinks* links)
    : TdxBarSubMenuControl(manager, links), FDragHelper(std::make_unique<TBarControlDragDropHelper>(this)) {}

TxpBarSubMenuControl::~TxpBarSubMenuControl() { FDragHelper.reset(); }

IDragDropTarget* TxpBarSubMenuControl::DragDropTarget() const { return FDragHelper.get(); }

void TxpBarSubMenuControl::WndProc(gui::TMessage& msg) {
  if (msg.Msg == WM_FINISHBARDROP) {
    // Finishes the drop from a message of its own and does not pass it on. WM_DESTROY below
    // releases a drop still pending, but does go on to the base.
    FDragHelper->FinishPendingDrop();
    return;
  }
  if (msg.Msg == gui::WM_DESTROY) FDragHelper->ReleasePendingDrop();
  TdxBarSubMenuControl::WndProc(msg);
}

}  // namespace xpbars
