// Bars and the bar collection: one menu bar or toolbar of a manager with its place (docked side,
// row and position, or floating position and size), its look switches and its item links; the
// collection also holds the four form docks and the state of a bar being moved.
#pragma once

#include <memory>
#include <string>

#include "bars/manager/XPBarTypes.h"
#include "platform/gui/Collections.h"
#include "platform/gui/Graphics.h"

namespace xpbars {

class TxpBar : public gui::TCollectionItem {
 public:
  TxpBar();
  // Fires the manager's OnBarDelete (unless it is going), hides the bar, forgets it as main menu.
  ~TxpBar() override;
  std::string ClassName() const override { return "TxpBar"; }
  void Assign(const gui::TPersistent* source) override;

  TdxBars* Bars() const;
  TxpBarManager* GetBarManager() const;
  // The bar window, nil while none.
  TCustomdxBarControl* GetControl() const;
  TdxBarItemLinks* ItemLinks() const { return FItemLinks.get(); }
  // Copies another link collection.
  void SetItemLinks(const TdxBarItemLinks* links);

  const std::string& Name() const { return FName; }
  void SetName(std::string_view name) { FName = name; }
  const std::string& Caption() const { return FCaption; }
  // Names a bar without name after its caption (made unique within the manager).
  void SetCaption(std::string_view caption);

  // ---- Place ----
  TxpBarDockingStyle GetDockingStyle() const;
  TxpBarDockingStyle GetDockedDockingStyle() const;
  TdxBarDockControl* DockControl() const { return FDockControl; }
  TdxBarDockControl* DockedDockControl() const { return FDockedDockControl; }
  // The dock the bar is on: the placed one, else the form dock of its side; nil when floating.
  TdxDockControl* GetRealDockControl() const;
  void SetDockControl(TdxBarDockControl* dock);
  void SetDockingStyle(TxpBarDockingStyle style);
  void ChangeDockingStyle(TxpBarDockingStyle style, TdxDockControl* dock);
  void SetDockedDockControl(TdxBarDockControl* dock);
  void SetDockedDockingStyle(TxpBarDockingStyle style) { FDockedDockingStyle = style; }
  int DockedLeft() const { return FDockedLeft; }
  int DockedTop() const { return FDockedTop; }
  // Negative values become 0.
  void SetDockedLeft(int value) { FDockedLeft = value < 0 ? 0 : value; }
  void SetDockedTop(int value) { FDockedTop = value < 0 ? 0 : value; }
  int FloatLeft() const { return FFloatLeft; }
  int FloatTop() const { return FFloatTop; }
  int FloatClientWidth() const { return FFloatClientWidth; }
  int FloatClientHeight() const { return FFloatClientHeight; }
  void SetFloatLeft(int v) { FFloatLeft = v; }
  void SetFloatTop(int v) { FFloatTop = v; }
  void SetFloatClientWidth(int v) { FFloatClientWidth = v; }
  void SetFloatClientHeight(int v) { FFloatClientHeight = v; }
  // The bounds a floating bar had before it was maximised (empty when none).
  const gui::TRect& SavedWindowRect() const { return FSavedWindowRect; }
  void SetSavedWindowRect(const gui::TRect& r) { FSavedWindowRect = r; }
  int Row() const { return FRow; }
  void SetRow(int value) { FRow = value < 0 ? 0 : value; }
  bool OneOnRow() const { return FOneOnRow; }
  void SetOneOnRow(bool value) { FOneOnRow = value; }
  TdxBarDockingStyles NotDocking() const { return FNotDocking; }
  void SetNotDocking(TdxBarDockingStyles value) { FNotDocking = value; }

  // ---- Look ----
  bool AllowClose() const { return FAllowClose; }
  void SetAllowClose(bool value);
  bool AllowCustomizing() const { return FAllowCustomizing; }
  void SetAllowCustomizing(bool value) { FAllowCustomizing = value; }
  TdxBarBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TdxBarBorderStyle value);
  bool Hidden() const { return FHidden; }
  void SetHidden(bool value) { FHidden = value; }
  bool IsMainMenu() const { return FIsMainMenu; }
  void SetIsMainMenu(bool value);
  bool MultiLine() const { return FMultiLine; }
  // Refused (false) for the main menu bar.
  void SetMultiLine(bool value);
  bool RotateWhenVertical() const { return FRotateWhenVertical; }
  void SetRotateWhenVertical(bool value);
  bool UseRestSpace() const { return FUseRestSpace; }
  void SetUseRestSpace(bool value);
  bool WholeRow() const { return FWholeRow; }
  void SetWholeRow(bool value);
  bool UseOwnFont() const { return FUseOwnFont; }
  void SetUseOwnFont(bool value);
  gui::TFont& Font() { return FFont; }
  bool IsPredefined() const { return FIsPredefined; }
  // Listed in the toolbars popup.
  bool IsListedInToolbarsPopup() const;

  // ---- Visibility ----
  bool Visible() const { return FVisible; }
  void SetVisible(bool value);
  bool BarLockUpdate() const { return FLockUpdate; }
  void SetLockUpdate(bool value);
  bool InternallyHidden() const { return FInternallyHidden; }
  void SetInternallyHidden(bool value) { FInternallyHidden = value; }

  // Frame sizes of the bar's window for a docking style.
  virtual int BarNCSizeX(TxpBarDockingStyle style) const;
  virtual int BarNCSizeY(TxpBarDockingStyle style) const;

  // ---- Virtual operations ----
  virtual void DockingStyleChanged();
  virtual bool IsRegularBar() const { return true; }
  // Makes the window of the bar for the link collection.
  virtual TCustomdxBarControl* CreateBarControl();
  virtual bool CanMoveNow() const { return true; }

  TTypedRef Data;
  gui::TNotifyEvent OnDockingStyleChanged, OnVisibleChanged;

  // Applied by the manager after loading.
  bool LoadedVisible() const { return FLoadedVisible; }
  void SetLoadedVisible(bool v) { FLoadedVisible = v; }
  TxpBarDockingStyle LoadedDockingStyle() const { return FLoadedDockingStyle; }
  TdxBarDockControl* LoadedDockControl() const { return FLoadedDockControl; }
  void MarkPredefined() { FIsPredefined = true; }
  // The bar window stores its place into the bar (on hiding).
  void StoreDockedPlace(TxpBarDockingStyle style, TdxBarDockControl* dock, int row, bool oneOnRow, int left, int top);

 private:
  friend class TdxBars;
  friend class TxpBarManager;
  void ApplyVisible(bool value);
  void ShowWindow();
  void HideWindow();
  bool FAllowClose = true;
  bool FAllowCustomizing = true;
  TdxBarBorderStyle FBorderStyle = TdxBarBorderStyle::bbsSingle;
  std::string FCaption;
  bool FChangingDockingStyle = false;
  TdxBarDockControl* FDockControl = nullptr;
  TdxBarDockControl* FDockedDockControl = nullptr;
  TxpBarDockingStyle FDockedDockingStyle = dsTop;
  int FDockedLeft = 0, FDockedTop = 0;
  TxpBarDockingStyle FDockingStyle = dsNone;
  int FFloatLeft = 0, FFloatTop = 0, FFloatClientWidth = 0, FFloatClientHeight = 0;
  gui::TFont FFont;
  bool FHidden = false;
  bool FInternallyHidden = false;
  bool FIsMainMenu = false;
  bool FIsPredefined = false;
  std::unique_ptr<TdxBarItemLinks> FItemLinks;
  TdxBarDockControl* FLoadedDockControl = nullptr;
  TxpBarDockingStyle FLoadedDockingStyle = dsNone;
  bool FLoadedVisible = false;
  bool FLockUpdate = false;
  std::string FName;
  TdxBarDockingStyles FNotDocking = 0;
  bool FMultiLine = false;
  bool FOneOnRow = false;
  bool FRotateWhenVertical = true;
  int FRow = 0;
  bool FUseOwnFont = false;
  bool FUseRestSpace = false;
  bool FWholeRow = false;
  bool FNewVisible = false;
  gui::TRect FSavedWindowRect;
  bool FVisible = false;
  bool FFontCopying = false;
};

class TdxBars : public gui::TCollection {
 public:
  // Makes the four form docks (left, top, right, bottom) on the manager's form.
  explicit TdxBars(TxpBarManager* manager);
  ~TdxBars() override;
  std::string ClassName() const override { return "TdxBars"; }

  TxpBar* Add();
  TxpBar* GetItem(int index) const;
  void SetItem(int index, const TxpBar* bar);
  TxpBarManager* BarManager() const { return FBarManager; }
  // The form dock of a side (nil for dsNone).
  TdxDockControl* GetDockControl(TxpBarDockingStyle side) const;
  // A form dock that is being freed leaves the collection.
  void ForgetDockControl(const TdxDockControl* dock);
  // The base name followed by the smallest number from 1 that no bar has.
  std::string GetUniqueToolbarName(std::string_view baseName) const;
  bool Loading() const { return FLoading; }
  void SetLoading(bool value) { FLoading = value; }
  int DockingZoneSize() const { return FDockingZoneSize; }

  // ---- Moving (the move loop and the dock under a moving bar) ----
  bool Moving() const { return FMoving; }
  TCustomdxBarControl* MovingBarControl() const { return FMovingBarControl; }
  gui::TPoint MovingOffset() const { return FMovingOffset; }
  gui::TPoint MovingStaticOffset() const { return FMovingStaticOffset; }
  // The side and dock under a screen point for the moving bar (dsNone and nil: floating). With
  // Ctrl held, none.
  void GetDockZoneAtPos(TCustomdxBarControl* bar, gui::TPoint screenPoint, bool ctrlHeld,
                        TxpBarDockingStyle& style, TdxDockControl*& dock) const;
  // One step of a move: the bar goes to the point (docking after the wait time when it floats).
  void MoveBarTo(TCustomdxBarControl* bar, gui::TPoint screenPoint, bool ctrlHeld, bool allowDockNow);
  // Runs the move loop of a bar window until the button goes up or Esc is pressed.
  void MoveBar(TCustomdxBarControl* bar, gui::TPoint cursor);
  // Makes and leaves the moving state without the loop (the loop's set-up and its end).
  void BeginMoving(TCustomdxBarControl* bar, gui::TPoint cursor);
  void EndMoving();

 protected:
  // A new bar gets its link collection and the manager's font; the manager hears of it.
  void Notify(gui::TCollectionItem* item, gui::TCollectionNotification action) override;

 private:
  friend class TxpBar;
  TxpBarManager* FBarManager;
  TdxDockControl* FDockControls[5] = {};
  bool FDocking = false;
  int FDockingZoneSize = 23;
  bool FLoading = false;
  bool FMoving = false;
  TCustomdxBarControl* FMovingBarControl = nullptr;
  TxpBarDockingStyle FMovingBarOriginalDockingStyle = dsNone;
  gui::TPoint FMovingOffset, FMovingStaticOffset;
  gui::TPoint FLastMovePoint;
  bool FDockTimerPending = false;
  gui::UINT_PTR FDockTimer = 0;
};

}  // namespace xpbars
