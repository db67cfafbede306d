// The host's own bars on top of the bar manager: the bar of document windows and panel frames
// (TxpDxBar; a "new" bar hosts a whole control in its window, as panel frames do), its window
// TxpBarControl with the process-wide list of those windows, and the menu window of the host's
// command sub-items (TxpBarSubMenuControl). Both windows take drags of commands, library components
// and favourites through their drag handler (GUIPanelDragDrop.h).
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "bars/manager/XPBarControls.h"
#include "bars/manager/XPBarSubMenu.h"
#include "bars/manager/XPBars.h"
#include "platform/ComBase.h"
#include "platform/gui/Forms.h"

struct IDragDropTarget;

namespace xpbars {

class TBarControlDragDropHelper;
class TDropTarget;
class TxpBarControl;

// Asked for the outer size of a bar's window in a docking style: X the width, Y the height, both
// holding the size the toolbar rules give on entry. A floating window takes both, a left or right
// docked one X, a top or bottom docked one Y.
using TGetTrackSizeEvent = std::function<void(::TObject* sender, TxpBarDockingStyle style, int& x, int& y)>;
// A docked bar's window was activated or deactivated (the WM_ACTIVATE message).
using TBarActivateEvent = std::function<void(::TObject* sender, gui::TMessage& msg)>;

class TxpDxBar : public TxpBar {
 public:
  TxpDxBar() = default;
  std::string ClassName() const override { return "TxpDxBar"; }

  // The control a new bar shows filling its window (not owned); a window already there takes it.
  gui::TWinControl* InPlaceControl() const { return FInPlaceControl; }
  void SetInPlaceControl(gui::TWinControl* control);
  // The bar carries an in-place control (panel frames): its window has its own frame and sizes.
  bool IsNewBar() const { return FIsNewBar; }
  void SetIsNewBar(bool value) { FIsNewBar = value; }
  bool AllowDock() const { return FAllowDock; }
  void SetAllowDock(bool value) { FAllowDock = value; }
  // A minimised bar's window answers no hit test (the mouse passes through it).
  bool Minimized() const { return FMinimized; }
  void SetMinimized(bool value) { FMinimized = value; }
  // On: a floating TxpBarControl window becomes a layered copy of the screen under it at full
  // opacity; off: the layered style goes and the window is redrawn with its frame and children.
  // Docked windows and other window classes are not touched (the flag is kept).
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value);

  // The bar's window as the host's window class; nil while none.
  TxpBarControl* BarControl() const;

  bool IsRegularBar() const override { return !FIsNewBar; }
  TCustomdxBarControl* CreateBarControl() override;
  // Only while docked and the window is not being dragged.
  bool CanMoveNow() const override;
  // A new floating bar's frame: the sizing frame on every side, no caption.
  int BarNCSizeX(TxpBarDockingStyle style) const override;
  int BarNCSizeY(TxpBarDockingStyle style) const override;

  TGetTrackSizeEvent OnGetTrackSize;
  TBarActivateEvent OnBarActivate;
  gui::TCloseEvent OnClose;

 private:
  gui::TWinControl* FInPlaceControl = nullptr;
  bool FIsNewBar = false;
  bool FAllowDock = true;
  bool FMinimized = false;
  bool FTransparent = false;
};

class TxpBarControl : public TdxBarControl {
 public:
  // Joins the process-wide list; double-buffered.
  TxpBarControl(TxpBarManager* manager, TdxBarItemLinks* links);
  // Leaves the list and frees the drag handler before the base goes.
  ~TxpBarControl() override;
  std::string ClassName() const override { return "TxpBarControl"; }

  // The bar as the host's bar class; nil for another bar class.
  TxpDxBar* xpBar() const;
  // The drag target the host's drag loop calls for this window: its drag handler.
  IDragDropTarget* DragDropTarget() const;
  TBarControlDragDropHelper* DragHelper() const { return FDragHelper.get(); }

  // ---- Transparency (floating windows only) ----
  int TransparentValue() const { return FTransparentValue; }
  const gui::TBlendFunction& BlendFunction() const { return FBlendFunction; }
  // Makes the window a layered snapshot at full opacity; removes the layered style again.
  void MakeTransparent();
  void MakeOpaque();
  // A change of less than 10 from the current level is ignored; otherwise the level becomes the
  // blend's constant alpha and the layered window shows its picture with it.
  void SetTransparencyLevel(int level);

  // ---- New bars ----
  // A new bar docks on a side only when no other new bar's window of the manager is docked there.
  bool CanBeDocked(TxpBarDockingStyle style) override;
  bool AllowCornerSizing() const override;
  bool CanShowShadow() const override;
  void Repaint() override;
  // The toolbar rules, then OnGetTrackSize.
  gui::TSize GetSizeForDockingStyle(TxpBarDockingStyle style) override;
  int AcrossForLength(TxpBarDockingStyle style, int length) override;
  gui::TSize FloatingClientSize() override;
  gui::TPoint ClientOffset() const override;
  // At the top after the last row; at the bottom into row 0.
  void AdjustNewBarRow(TdxDockControl* dock, int& row, bool& newRow) override;
  void LockUpdateEnded() override;
  void SetDockingStyle(TxpBarDockingStyle style) override;
  // Takes the outer size of its style (no move, no redraw) and fits the in-place control again.
  void FitToDockingStyle();
  // The in-place control of a new bar fills the client area (once the window is there).
  void FitInPlaceControl();

 protected:
  void CreateWnd() override;
  void WndProc(gui::TMessage& msg) override;

 private:
  bool IsNewBar() const;
  int FrameWidth() const;
  void PaintNewBarFrame();
  gui::LRESULT NewBarHitTest(gui::TPoint screenPoint);
  // The window's OLE drop target: made, locked and registered with the handle; revoked, unlocked
  // and let go when the handle goes.
  void RegisterOleDropTarget();
  void RevokeOleDropTarget();

  int FTransparentValue = 255;
  gui::TBlendFunction FBlendFunction;
  ComPtr<TDropTarget> FOleDropTarget;
  std::unique_ptr<TBarControlDragDropHelper> FDragHelper;
};

// The menu window of the host's command sub-items: takes drags like the bar windows.
class TxpBarSubMenuControl : public TdxBarSubMenuControl {
 public:
  TxpBarSubMenuControl(TxpBarManager* manager, TdxBarItemLinks* links);
  ~TxpBarSubMenuControl() override;
  std::string ClassName() const override { return "TxpBarSubMenuControl"; }
  IDragDropTarget* DragDropTarget() const;
  TBarControlDragDropHelper* DragHelper() const { return FDragHelper.get(); }

 protected:
  void WndProc(gui::TMessage& msg) override;

 private:
  std::unique_ptr<TBarControlDragDropHelper> FDragHelper;
};

// A copy of the process-wide list of live TxpBarControl windows, in the order they were made.
std::vector<TxpBarControl*> GetBarControlList();
// The drag target of a live bar or sub-menu window of the host's classes with that handle; nil
// for any other window.
IDragDropTarget* BarDragDropTargetOfWindow(gui::HWND hwnd);

}  // namespace xpbars
