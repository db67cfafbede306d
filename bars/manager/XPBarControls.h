// The bar windows: the common window of everything a bar manager shows (it lays out, draws and
// operates the item controls of one link collection, keeps one of them selected, moves the
// selection by mouse and keyboard, runs clicks and takes part in the chain of active windows that
// makes up menu mode); the window of a toolbar or menu bar, docked in a dock row or floating; and
// the base of the item controls, the plain objects that show one link inside one bar window.
// The sub-menu window is in XPBarSubMenu.h, the item control kinds in XPItemControls.h.
#pragma once

#include <memory>

#include "bars/manager/XPBarTypes.h"
#include "platform/gui/Controls.h"

namespace xpbars {

class TdxBarShadow;

// How an item control is drawn: on a toolbar, in a menu, or turned on a rotated (vertical) bar.
enum class TdxBarDrawMode { dmToolbar, dmMenu, dmRotated };
// The look of a floating bar's close button.
enum TdxBarMarkState { msNone, msSelected, msPressed };

// Private messages of the bar windows: repaint the bar (relayout included).
constexpr gui::UINT WM_BARREPAINT = gui::WM_USER + 4;

class TCustomdxBarControl : public gui::TCustomControl {
 public:
  // Joins the module's live bar windows; starts hidden at (100, 100, 50, 30).
  TCustomdxBarControl(TxpBarManager* manager, TdxBarItemLinks* links);
  // Leaves the active chain (toolbars close their menus), forgets the manager's selection of its
  // controls, leaves the live list and frees its shadow.
  ~TCustomdxBarControl() override;
  std::string ClassName() const override { return "TCustomdxBarControl"; }

  TxpBarManager* BarManager() const { return FBarManager; }
  TdxBarItemLinks* ItemLinks() const { return FItemLinks; }
  TxpBarDockingStyle DockingStyle() const { return FDockingStyle; }
  // Takes the style: docked windows are children of their dock, floating ones popups owned by the
  // form; a change of kind makes the window again.
  virtual void SetDockingStyle(TxpBarDockingStyle style);
  TdxDockControl* DockControl() const { return FDockControl; }
  virtual void SetDockControl(TdxDockControl* dock);
  TdxBarShadow* Shadow() const { return FShadow.get(); }
  // The internal lock: while held the window does not re-lay out or repaint on changes.
  void BeginInternal() { ++FInternalLock; }
  void EndInternal() { --FInternalLock; }
  bool InternalLocked() const { return FInternalLock > 0; }
  bool Moving() const { return FMoving; }
  // The end of the user's drag writes the window's place back into its bar.
  void SetMoving(bool value) {
    const bool ended = FMoving && !value;
    FMoving = value;
    if (ended) MovingEnded();
  }
  virtual void MovingEnded() {}
  bool Vertical() const { return IsVerticalStyle(FDockingStyle); }

  // ---- The chain of windows ----
  // The window this sub-menu was opened from (nil for a bar).
  TCustomdxBarControl* ParentBar() const { return FParentBar; }
  void SetParentBar(TCustomdxBarControl* bar) { FParentBar = bar; }
  // The sub-menu window opened from this window, nil when none.
  TCustomdxBarControl* ChildBar() const { return FChildBar; }
  void SetChildBar(TCustomdxBarControl* bar) { FChildBar = bar; }
  // True when `bar` is this window or reached from it through the parent bars.
  bool IsAncestorOf(const TCustomdxBarControl* bar) const;
  bool IsActive() const { return FIsActive; }
  // Activation joins the active chain (the window becomes ActiveBarControl and the links update
  // their actions); deactivation drops the selection and hands ActiveBarControl back.
  virtual void SetIsActive(bool value);
  // Leaves menu mode from this window upwards.
  virtual void HideAll();
  // Whether a key goes past the active bar window to its own window; no.
  virtual bool LetKeyPass() const { return false; }
  // Whether a window outside the chain still belongs to it for the mouse hook; no.
  virtual bool OwnsWindow(gui::HWND hwnd) const;
  virtual bool IsToolbar() const { return false; }
  virtual bool IsMenuWindow() const { return false; }
  // The bar shown (a menu's is its parent bar's).
  virtual TxpBar* Bar() const = 0;

  // ---- Selection ----
  TdxBarItemControl* SelectedControl() const { return FSelectedItem; }
  // The selection change itself (see the .cpp); the old and the new control repaint.
  virtual void SetSelectedItem(TdxBarItemControl* control);
  void SetSelectedControl(TdxBarItemControl* control) { SetSelectedItem(control); }
  virtual void SelectByKey(TdxBarItemControl* control);
  virtual void SelectByMouse(TdxBarItemControl* control);
  // The control of the first visible link whose rectangle holds the client point.
  TdxBarItemControl* ItemAtPos(gui::TPoint clientPoint) const;
  // The drop position under a client point: among the visible controls of this manager the first
  // whose item or separator rectangle holds it; `beginGroup` when it is on the separator (before
  // the item), `firstPart` when in the first half (measured down in menus, vertical bars and over
  // a separator above the item, else across), `vertical` when the controls stand in a column.
  // False (control nil) on no control.
  bool GetDropItem(gui::TPoint clientPoint, TdxBarItemControl*& control, bool& beginGroup, bool& firstPart,
                   bool& vertical) const;
  gui::TRect GetItemRect(const TdxBarItemControl* control) const;
  bool IgnoreMouseClick() const { return FIgnoreMouseClick; }
  void SetIgnoreMouseClick(bool value) { FIgnoreMouseClick = value; }
  bool DestroyFlag() const { return FDestroyFlag; }
  // The remembered cursor position of the last handled mouse move; (-1, -1) after a reset.
  void ResetLastMousePos() { FLastMousePos = {-1, -1}; }
  const gui::TRect& OwnerBounds() const { return FOwnerBounds; }
  // The client point of the last left button-down the window handled.
  gui::TPoint LastButtonDownPoint() const { return FLastButtonDownPoint; }
  // The control that captured a click on a toolbar, and whether the cursor is over it.
  TdxBarItemControl* ClickedControl() const { return FClickedControl; }
  bool MouseOverClickedControl() const { return FMouseOverClickedControl; }
  void SetOwnerBounds(const gui::TRect& r) { FOwnerBounds = r; }
  // The part of the window's one-pixel frame on the edge it shares with the owner rectangle, one
  // pixel shorter at each end and within the owner's width less a pixel on each side, in window
  // coordinates; empty when the window does not touch its owner.
  gui::TRect JoinedEdge() const;

  // ---- Metrics and look ----
  int TextSize() const { return FTextSize; }
  int EditTextSize() const { return FEditTextSize; }
  int MenuArrowHeight() const { return FMenuArrowHeight; }
  int MenuArrowWidth() const { return FMenuArrowWidth; }
  int ComboBoxArrowWidth() const { return FComboBoxArrowWidth; }
  virtual void CalcMetrics();
  virtual bool CanAlignItems() const { return false; }
  virtual bool CanCustomizeItems() const { return false; }
  virtual bool JoinsChildShadow() const;
  virtual int GetSeparatorSize() const { return 5; }
  virtual gui::HFONT GetEditFontHandle() const;
  virtual bool GetIsCustomizing() const;
  virtual gui::HBRUSH GetBarBrush() const;
  gui::HBRUSH GetDownedBrush() const;
  gui::HBRUSH GetDownedSelBrush() const;
  gui::HBRUSH GetSelBrush() const;
  // The brush behind the item being drawn.
  gui::HBRUSH BkBrush() const { return FBkBrush; }
  // The drawing mode of the item controls.
  virtual TdxBarDrawMode DrawMode() const { return TdxBarDrawMode::dmToolbar; }
  // Whether the window is floating and the manager wants shadows.
  virtual bool CanShowShadow() const;

  // ---- Size queries of the dock rows (lengths along the dock and sizes across, frame excluded) ----
  virtual int MinLength(TxpBarDockingStyle style);
  virtual int FullLength(TxpBarDockingStyle style);
  virtual int AcrossForLength(TxpBarDockingStyle style, int length);
  virtual gui::TSize FloatingClientSize();
  // Lays the items out for the window's present size.
  virtual void LayoutItems() {}
  // Destroys and makes again the item controls, lays out and repaints.
  virtual void RepaintBar();
  virtual void UpdateSize() {}
  // The item controls' notifications.
  virtual void ItemsChanged();
  virtual void FontChanged();
  virtual void FrameChanged() { Invalidate(); }

  // Whether the window covers exactly the work area of the monitor holding its top-left corner.
  bool IsMaximized() const;
  // Floating windows only: a maximised one goes back to the bounds its bar saved, any other saves
  // its bounds in the bar and takes the whole work area.
  void Maximize();

  // Shows the shadow of a floating window (when the manager asks for shadows), hides it otherwise.
  void UpdateShadow();
  // The customising switch: drops the item controls, and makes them again (laid out).
  void DropControls() { DestroyControls(); }
  void MakeControls() {
    CreateControls();
    LayoutItems();
  }

 protected:
  virtual void CreateControls();
  virtual void DestroyControls();
  virtual void UpdateFont();
  // Sets the item background and lets the control draw itself into its rectangle.
  virtual void DrawItem(TdxBarItemControl* control, gui::HDC dc);
  // The frame of the selected (or dragged) control while customising.
  void DrawCustomizingFrame(gui::HDC dc, TdxBarItemControl* control, const gui::TRect& r);
  virtual void SelectionChanged(TdxBarItemControl* oldControl, TdxBarItemControl* newControl);
  virtual bool IgnoreMouseMove(gui::TPoint screenPoint) const;
  // The window-procedure steps; descendants extend them.
  virtual void DoKeyDown(gui::WORD key);
  virtual void DoMouseMove(gui::TPoint clientPoint);
  virtual void DoMouseLeave();
  virtual void DoLButtonDown(gui::TPoint clientPoint, gui::TShiftState shift);
  virtual void DoLButtonUp(gui::TPoint clientPoint);
  virtual void DoDblClick(gui::TPoint clientPoint);
  // Right button down: while customising the control under the point is selected and the
  // customising popup opens for its link.
  virtual void DoRButtonDown(gui::TPoint clientPoint);
  // The customising button-down: selection, and the drag-down that may start an item drag.
  void CustomizingButtonDown(gui::TPoint clientPoint);
  // A mouse move during a drag-down: true when it was one (the drag may have run).
  bool DragDownMove(gui::TPoint clientPoint);
  // Starts mouse-leave tracking for the window (the module's tracking or its timer fallback).
  void TrackMouseLeave();
  void EndMouseLeaveTracking();
  // Moves the window between its dock (a child) and the desktop (a popup owned by the form)
  // keeping its handle, during the user's drag.
  void SwapWindowParent(TdxDockControl* dock);
  // The control's parent changes and its window goes along (handle, procedure, children kept).
  void MoveWindowTo(gui::TWinControl* parent);
  // Gives the window up: the handle stays valid with the default procedure, the control has none.
  gui::HWND ReleaseWindowHandle();
  // Brings the focus back to the manager's form (or the window after it).
  void RestoreFocus();

  void CreateParams(gui::TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Paint() override;
  void WndProc(gui::TMessage& msg) override;
  // Whether the message is mouse input a window outside the active chain must not get.
  bool IsMouseOutsideChain(gui::UINT msg) const;

  TxpBarManager* FBarManager;
  TdxBarItemLinks* FItemLinks;
  gui::HBRUSH FBkBrush = nullptr;
  TCustomdxBarControl* FChildBar = nullptr;
  TdxBarItemControl* FClickedControl = nullptr;
  TdxDockControl* FDockControl = nullptr;
  TxpBarDockingStyle FDockingStyle = dsNone;
  bool FIgnoreMouseClick = false;
  bool FIsActive = false;
  bool FMouseOverClickedControl = false;
  bool FMovingChanging = false;
  TCustomdxBarControl* FParentBar = nullptr;
  TCustomdxBarControl* FPrevActiveBarControl = nullptr;
  TdxBarItemControl* FSelectedItem = nullptr;
  int FTextSize = 0;
  int FEditTextSize = 0;
  int FMenuArrowHeight = 4;
  int FMenuArrowWidth = 0;
  int FComboBoxArrowWidth = 0;
  std::unique_ptr<TdxBarShadow> FShadow;
  gui::TRect FOwnerBounds;
  bool FDestroyFlag = false;
  gui::TPoint FLastMousePos{-1, -1};
  gui::TPoint FLastButtonDownPoint{-1, -1};
  int FInternalLock = 0;
  bool FMoving = false;
  // A customising button-down on an item: a drag starts when the mouse leaves the drag rectangle.
  bool FDragDown = false;
  gui::TPoint FDragPoint;
};

// The window of one bar: a toolbar or the main menu bar, docked or floating.
class TdxBarControl : public TCustomdxBarControl {
 public:
  TdxBarControl(TxpBarManager* manager, TdxBarItemLinks* links);
  ~TdxBarControl() override;
  std::string ClassName() const override { return "TdxBarControl"; }
  TxpBar* Bar() const override;
  bool IsToolbar() const override { return true; }
  void SetDockingStyle(TxpBarDockingStyle style) override;
  // Writes the window's place into its bar (floating: position and client size; docked: side,
  // placed dock, row, one-on-row and position in the dock's client coordinates).
  void StorePosition();
  void MovingEnded() override { StorePosition(); }
  // Places a floating window with its client origin at the screen point.
  void MoveFloatingTo(gui::TPoint clientOrigin);
  // The offset from the window's origin to its client origin (the frame drawn by the window).
  virtual gui::TPoint ClientOffset() const;

  // ---- Sizes ----
  bool MultiRow() const;
  bool Rotated() const;
  // Client size for a wanted client width (height) in a docking style.
  gui::TSize GetSizeForWidth(TxpBarDockingStyle style, int width);
  gui::TSize GetSizeForHeight(TxpBarDockingStyle style, int height);
  // Outer size the window needs in the docking style.
  virtual gui::TSize GetSizeForDockingStyle(TxpBarDockingStyle style);
  int MinLength(TxpBarDockingStyle style) override;
  int FullLength(TxpBarDockingStyle style) override;
  int AcrossForLength(TxpBarDockingStyle style, int length) override;
  gui::TSize FloatingClientSize() override;
  void LayoutItems() override;
  void RepaintBar() override;
  void UpdateSize() override;
  void FrameChanged() override;
  void ItemsChanged() override;
  // After the manager recomputed its sizes: a docked window recomputes its frame and relays out,
  // a floating one is hidden and shown again (its window made anew).
  void RefreshFrame();
  bool CanAlignItems() const override;
  bool CanCustomizeItems() const override;
  gui::HBRUSH GetBarBrush() const override;
  gui::HFONT GetEditFontHandle() const override;
  TdxBarDrawMode DrawMode() const override;
  virtual bool AllowCornerSizing() const { return false; }
  // Whether the window may dock with the style now (the move asks before offering a dock); yes.
  virtual bool CanBeDocked(TxpBarDockingStyle style) { (void)style; return true; }
  // The dock may change the row (and whether it is a new one) a window is inserted at; as it is.
  virtual void AdjustNewBarRow(TdxDockControl* dock, int& row, bool& newRow) { (void)dock; (void)row; (void)newRow; }
  // The manager's update lock ended.
  virtual void LockUpdateEnded() {}

  // ---- Menu mode ----
  // Enters menu mode on this bar with the control selected (nil: the first selectable one).
  virtual void BarGetFocus(TdxBarItemControl* control);
  virtual void BarLostFocus();
  bool IsDowned() const { return FIsDowned; }
  void SetIsDowned(bool value) { FIsDowned = value; }
  void SetIsActive(bool value) override;
  void SelectByKey(TdxBarItemControl* control) override;
  void HideAll() override;

  // ---- The floating frame ----
  TdxBarMarkState CloseButtonState() const { return FCloseButtonState; }
  bool HasCloseButton() const;
  // The close button's square in window coordinates (empty without one).
  gui::TRect CloseButtonRect() const;
  int HitTestResult() const { return FHitTest; }
  // The snapping of a floating bar sized by the window manager: `edge` is the WMSZ_ edge, `r`
  // the screen rectangle, adjusted in place.
  void SizingTo(int edge, gui::TRect& r);
  // Grab proportions of a drag: (cursor offset, window size) per axis.
  gui::TPoint RX, RY;

  // ---- Edit-width sizing (customising) ----
  // The edge of the selected edit the cursor is on (-1 left, 1 right, 0 none) and the edit width
  // shown while the user sizes it (0 when not sizing).
  int SizingEditEdge() const { return FSizingEditEdge; }
  int SizingEditWidth() const { return FSizingEditWidth; }

 protected:
  void CreateParams(gui::TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Paint() override;
  void WndProc(gui::TMessage& msg) override;
  bool IgnoreMouseMove(gui::TPoint screenPoint) const override;
  void DoKeyDown(gui::WORD key) override;
  void UpdateFont() override;
  void DoMouseLeave() override;
  void DoLButtonDown(gui::TPoint clientPoint, gui::TShiftState shift) override;

 private:
  struct TSizes {
    int BarWidth = 0, BarHeight = 0, TotalWidth = 0, TotalHeight = 0;
  };
  TSizes ComputeSizes(TxpBarDockingStyle style);
  // Wraps the links into rows for a row limit along the bar; answers (along, across).
  gui::TSize Wrap(TxpBarDockingStyle style, int limit);
  void LayoutFor(TxpBarDockingStyle style, gui::TSize client);
  void PaintNonClient();
  void NcCalcSize(gui::TRect& r) const;
  gui::LRESULT NcHitTest(gui::TPoint screenPoint);
  void CloseButtonLoop();
  void SetCloseButtonState(TdxBarMarkState state);
  void KeepOnScreen(gui::TWindowPos& pos) const;
  // A window destroyed with its form's window records its bar to be shown again.
  void WindowDying();
  // Edit-width sizing: the cursor over the selected edit's ends (true when it is on one), the
  // start with the capture, the width following the cursor, and the end (applied on release).
  bool CheckEditSizingEdge(gui::TPoint clientPoint);
  void BeginEditSizing();
  void EditSizingMove(gui::TPoint clientPoint);
  void EndEditSizing(bool apply);
  // The inverted frame of the sized edit on the screen, shown or taken away again.
  void ToggleEditSizingFrame();
  gui::TRect EditSizingFrame();
  class TdxBarEditControl* SizingEdit() const;
  int FSizingEditEdge = 0;
  int FSizingEditWidth = 0;
  bool FSizingEditFrameShown = false;
  gui::TRect FSizingEditFrame;
  bool FIsDowned = false;
  TdxBarMarkState FCloseButtonState = msNone;
  int FHitTest = 0;
  bool FHasCaption = true;
  gui::HWND BeforeBarGetFocusFocusedWnd = nullptr;
  int FWidthForKeep = 0, FHeightForKeep = 0;
};

// The base of the item controls: one link's look and behaviour inside one bar window.
class TdxBarItemControl : public ::TObject {
 public:
  explicit TdxBarItemControl(TdxBarItemLink* link) : FItemLink(link) {}
  // Clears the manager's and the parent's selection of it.
  ~TdxBarItemControl() override;
  TdxBarItemLink* ItemLink() const { return FItemLink; }
  TxpBarItem* Item() const;
  TxpBarManager* GetBarManager() const;
  TCustomdxBarControl* Parent() const;
  virtual bool IsOnToolbar() const;
  // Activated: a sub-item's menu is open, an in-place window has the focus, a button is dropped down.
  virtual bool Active() const { return FIsActive; }
  virtual bool Selectable() const { return CanSelect(); }
  virtual bool Pressed() const { return FPressed; }
  virtual void SetPressed(bool value);
  bool SelectedByMouse() const { return FSelectedByMouse; }
  void SetSelectedByMouse(bool value) { FSelectedByMouse = value; }
  bool BreakingRow() const { return FBreakingRow; }
  void SetBreakingRow(bool value) { FBreakingRow = value; }
  bool LastInRow() const { return FLastInRow; }
  void SetLastInRow(bool value) { FLastInRow = value; }
  gui::TRect BeginGroupRect;
  bool HasWindow() const { return FHasWindow; }

  // ---- Notifications from the item and the link ----
  virtual void CaptionChanged();
  virtual void GlyphChanged() { Repaint(); }
  virtual void EnabledChanged();
  virtual void Refresh();
  virtual void Repaint();
  virtual void Announce(bool shown) { (void)shown; }
  virtual void BeforeDestroyParentHandle() {}
  virtual int ButtonWidth() const { return 11; }

  // ---- Behaviour ----
  virtual bool CanClickItem() const { return true; }
  virtual bool IsOwnItem() const;
  virtual bool CanSelect() const;
  // Enter, access keys and Tab: the mouse-down step and then the click.
  virtual void Execute();
  virtual void Activate(bool immediately);
  virtual void Deactivate(bool immediately);
  virtual void MouseDown(bool byMouse) { (void)byMouse; }
  virtual void Click();
  virtual bool WantsKey(gui::WORD key) const { (void)key; return false; }
  virtual void HandleKey(gui::WORD key) { (void)key; }
  virtual bool ClosesMenusOnClick() const { return true; }
  virtual bool IsSubMenuItem() const { return false; }
  virtual bool CapturesMouse() const { return false; }
  // The window this control opened (a drop-down or sub-menu), nil when none.
  virtual TCustomdxBarControl* GetChildWindow() const { return nullptr; }
  // Whether the window is one the control shows outside the bar windows (an open drop-down list).
  virtual bool OwnsWindow(gui::HWND hwnd) const { (void)hwnd; return false; }
  // True when it is its parent's selected control, except a disabled one selected by mouse.
  bool GetIsSelected() const;
  virtual bool DrawSelected() const { return GetIsSelected(); }
  virtual bool JoinsShadow() const;

  // ---- Look ----
  virtual std::string GetCaption() const;
  virtual bool GetEnabled() const;
  virtual std::string GetHint() const;
  virtual int GetWidth() { return 0; }
  virtual int GetHeight() { return 0; }
  virtual int GetMinWidth() { return 1; }
  virtual int GetMinHeight() { return 1; }
  // Draws into the rectangle (in the parent's client coordinates).
  virtual void Draw(gui::HDC dc, const gui::TRect& r, TdxBarDrawMode mode) { (void)dc; (void)r; (void)mode; }
  // The class the link made the control from.
  TdxBarItemControlClass ControlClass = nullptr;

 protected:
  bool FIsActive = false;
  bool FHasWindow = false;

 private:
  TdxBarItemLink* FItemLink;
  bool FPressed = false;
  bool FSelectedByMouse = false;
  bool FBreakingRow = false;
  bool FLastInRow = false;
};

// Whether the window is still in the module's live list (a handler may have freed it).
bool IsLiveBarControl(const TCustomdxBarControl* bar);

}  // namespace xpbars
