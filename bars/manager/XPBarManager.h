// The bar manager: the component that gives one form its menu bar, toolbars and docking rows. It
// owns the items, the bar collection with the four form docks, and the colours, fonts and sizes the
// bar windows draw with; the module's hooks route the form's messages to it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "bars/manager/XPBarTypes.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ImgList.h"

namespace xpbars {

using TdxBarEvent = std::function<void(TxpBarManager* sender, TxpBar* bar)>;
using TdxBarCanDockingEvent =
    std::function<void(TxpBar* bar, TxpBarDockingStyle style, TdxDockControl* dock, bool& canDock)>;
using TdxBarItemEvent = std::function<void(TxpBarManager* sender, TxpBarItem* item)>;
using TdxBarShowPopupEvent = std::function<void(TxpBarManager* sender, TdxBarItemLinks* links)>;
using TdxBarMenuMergeEvent = std::function<void(TxpBarManager* sender, TxpBarManager* child, bool addItems)>;
using TdxBarAlwaysFloatingEvent = std::function<void(TxpBarManager* sender, TxpBar* bar, bool& alwaysFloating)>;
using TdxBarManagerEvent = std::function<void(TxpBarManager* sender)>;
using TdxBarSelectedItemEvent = std::function<void(::TObject* sender, TdxBarItemControl* item)>;

class TxpBarManager : public gui::TComponent {
 public:
  // Binds to the owner form (nil: the application's main form). Raises EInvalidOperation
  // "TxpBarManager should have as Owner - TForm (TCustomForm)" for an owner that is no form and
  // "Form should have only a single TxpBarManager" for a form that has one; such a manager made
  // nothing and its destructor skips all clean-up.
  explicit TxpBarManager(gui::TComponent* owner);
  ~TxpBarManager() override;
  std::string ClassName() const override { return "TxpBarManager"; }

  // ---- Lookups ----
  // The manager of that form; nil for nil or a form without one.
  static TxpBarManager* BarManagerByForm(gui::TCustomForm* form);
  // The first bar of exactly that name, else nil.
  TxpBar* BarByName(std::string_view name) const;
  TdxBars* Bars() const { return FBars.get(); }
  TxpBarItem* GetItem(int index) const;
  int GetItemCount() const { return static_cast<int>(FItems.size()); }
  TdxDockControl* GetDockControl(int index) const;
  int GetDockControlCount() const { return static_cast<int>(FDockControls.size()); }
  // The window of the main menu bar, nil when there is none or it is not shown.
  TCustomdxBarControl* GetMainMenuControl() const;
  TxpBar* MainMenuBar() const { return FMainMenuBar; }
  bool GetIsCustomizing() const { return FIsCustomizing; }
  gui::TCustomForm* MainForm() const { return FMainForm; }
  bool IsDestroying() const { return (ComponentState() & gui::csDestroying) != 0; }
  bool IsLoading() const { return (ComponentState() & gui::csLoading) != 0; }

  // ---- Sizes ----
  int GlyphSize() const { return FGlyphSize; }
  int ButtonWidth() const { return FButtonWidth; }
  int ButtonHeight() const { return FButtonHeight; }
  int RealButtonArrowWidth() const { return FRealButtonArrowWidth; }
  int ButtonArrowWidth() const { return FButtonArrowWidth; }
  int LargeButtonArrowWidth() const { return FLargeButtonArrowWidth; }
  int FingersSize() const { return FFingersSize; }
  gui::TColor ImageListBkColor() const { return FImageListBkColor; }
  bool LargeIcons() const { return FLargeIcons; }
  void SetLargeIcons(bool value);
  // Values below 2 are refused.
  void SetLargeButtonArrowWidth(int value);

  // ---- Settings ----
  gui::TCustomImageList* Images() const { return FImages; }
  void SetImages(gui::TCustomImageList* images);
  gui::TCustomImageList* LargeImages() const { return FLargeImages; }
  void SetLargeImages(gui::TCustomImageList* images) { FLargeImages = images; }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool value) { FShowHint = value; }
  bool ShowHintForDisabledItems() const { return FShowHintForDisabledItems; }
  void SetShowHintForDisabledItems(bool value) { FShowHintForDisabledItems = value; }
  bool Scaled() const { return FScaled; }
  void SetScaled(bool value);
  bool UseSystemFont() const { return FUseSystemFont; }
  void SetUseSystemFont(bool value);
  int WaitForDockingTime() const { return FWaitForDockingTime; }
  // Negative values are refused.
  void SetWaitForDockingTime(int value);
  bool UseShadow() const { return FUseShadow; }
  void SetUseShadow(bool value);
  bool FullScreenMode() const { return FFullScreenMode; }
  void SetFullScreenMode(bool value);
  bool UseF10ForMenu() const { return FUseF10ForMenu; }
  TdxBarDockingStyles NotDocking() const { return FNotDocking; }
  void SetNotDocking(TdxBarDockingStyles value) { FNotDocking = value; }
  bool StretchGlyphs() const { return FStretchGlyphs; }

  // ---- Fonts and colours ----
  // The bar font; a change by the program clears UseSystemFont, rescales, rebuilds the edit font
  // and passes the font to every bar that does not keep its own.
  gui::TFont& Font() { return FFont; }
  // The font of in-place edit fields.
  gui::TFont& EditFont() { return FEditFont; }
  gui::HBRUSH FlatToolbarsBorderBrush() const { return FFlatToolbarsBorderBrush; }
  gui::HBRUSH FlatToolbarsBrush() const { return FFlatToolbarsBrush; }
  gui::HBRUSH FlatToolbarsDownedBrush() const { return FFlatToolbarsDownedBrush; }
  gui::HBRUSH FlatToolbarsDownedSelBrush() const { return FFlatToolbarsDownedSelBrush; }
  gui::HBRUSH FlatToolbarsSelBrush() const { return FFlatToolbarsSelBrush; }
  gui::HBRUSH ShadowBrush() const { return FShadowBrush; }
  // The colours of the five brushes, from the current system colours.
  struct TBarColors {
    gui::TColor Border, Bar, Downed, DownedSel, Sel;
  };
  static TBarColors ComputeBarColors();
  // Deletes and makes again the five brushes.
  void CreateColors();
  // Reads the system font again (menu font; or only its height when scaled).
  void TakeSystemFont();

  // ---- Selection and locks ----
  TdxBarItemControl* SelectedItem() const { return FSelectedItem; }
  void SetSelectedItem(TdxBarItemControl* control);
  bool LockUpdate() const { return FLockUpdate; }
  void SetLockUpdate(bool value);
  void BeginUpdate();
  void EndUpdate();
  void DisableUpdate() { ++fUpdateCount; }
  void EnableUpdate() { --fUpdateCount; }
  bool InUpdate() const { return fUpdateCount > 0; }
  void BeginItemsLoading() { ++fLevelLoadingCount; }
  void EndItemsLoading() { --fLevelLoadingCount; }
  bool InItemsLoading() const { return fLevelLoadingCount > 0; }
  void BeginActionUpdate();
  void ActionUpdateLockUpdate();
  void EndActionUpdate();
  // Every visible bar asks its links to update their actions.
  void InitiateAction();
  // Closes the menus of the active bar window.
  void HideAll();
  // The link being dragged while customising (set by the drag), and the hidden window of a menu
  // that closed under the drag and is kept until the drag ends (the first such one only).
  TdxBarItemLink* DraggingItemLink() const { return FDraggingItemLink; }
  void SetDraggingItemLink(TdxBarItemLink* link) { FDraggingItemLink = link; }
  gui::HWND DraggingItemLinkParentHandle() const { return FDraggingItemLinkParentHandle; }
  void SetDraggingItemLinkParentHandle(gui::HWND hwnd) { FDraggingItemLinkParentHandle = hwnd; }
  // The drag's end: the link is forgotten and a kept menu window destroyed.
  void EndItemDrag();
  // The bar window in menu mode by focus (BarGetFocus), nil when none.
  TCustomdxBarControl* FocusedBarControl() const { return FFocusedBarControl; }
  void SetFocusedBarControl(TCustomdxBarControl* bar) { FFocusedBarControl = bar; }
  bool IgnoreActiveChanging = false;

  // ---- Floating bars ----
  // Shows (activation) or hides (deactivation) the floating bar windows, when HideFloatingPanels
  // is on; `newActive` is the window becoming active on deactivation.
  void ShowFloatingBars(bool activate, gui::HWND newActive = nullptr);
  // Moves every floating bar (window or stored place) inside the desktop.
  void KeepFloatingBarsOnScreen();
  // The form's messages as the sent-message hook routes them.
  void HandleFormMessage(gui::TMessage& msg);
  // Bars whose windows died with the form window, to be shown again.
  std::vector<TxpBar*>* TempBarsList() { return FTempBarsList.get(); }
  void CreateTempBarsList();
  void ShowTempBars(TdxDockControl* only);

  // ---- Customising ----
  // Switches customising mode (see the .cpp); `quick` for a run started by Alt and the mouse.
  void Customizing(bool show, bool quick);
  bool InQuickCustomize() const { return fInQuickCustomize; }
  // The entries of the toolbars popup: a checked button per listable bar that is not hidden (the
  // bar's caption, its index as tag, down when visible), then DoShowToolbarsPopup.
  void CreateToolbarsPopupList(TdxBarItemLinks* links);
  // The toolbars popup's click handler: tag 1000 starts customising, any other toggles that bar.
  void ToolbarsPopupClick(::TObject* sender);
  static constexpr intptr_t kToolbarsPopupCustomizeTag = 1000;
  // The customising popup's click handler: the entry's position is the tag, its link the data.
  void CustomizingPopupClick(::TObject* sender);

  // ---- Item drag-and-drop (customising) ----
  // Records the drag of the item (and its link; nil for a new item from outside the bars) unless
  // the customising hooks refuse the link; answers whether it started.
  bool StartDragAndDrop(TxpBarItem* item, TdxBarItemLink* link, bool breakWhenNotValid);
  // Runs the drag loop until the button goes up (applied), Escape, a quit or a lost capture;
  // answers whether the drop was applied.
  bool DragAndDrop(TxpBarItem* item, TdxBarItemLink* link, bool breakWhenNotValid);
  // Ends the drag: erases the mark, destroys the drag's kept window and applies the drop when asked.
  void FinishDragAndDrop(bool apply);
  // Follows the cursor: target window, drop position, cursor and insertion mark.
  void ProcessDragnDropMouseMove();
  bool Dragging() const { return FDragging; }
  bool DragCopy() const { return FDragCopy; }
  bool DragShortcut() const { return FDragShortcut; }
  TCustomdxBarControl* DragBarControl() const { return FDragBarControl; }
  TdxBarItemControl* DragOverItemControl() const { return FDragOverItemControl; }
  bool DragLineVisible() const { return FDragLineVisible; }
  // The insertion mark of a drop position in the target's client coordinates: the three rectangles
  // (caps and stem) that are inverted; empty without an item control.
  static std::vector<gui::TRect> InsertionMarkRects(TCustomdxBarControl* target, TdxBarItemControl* over,
                                                    bool beginGroup, bool firstPart, bool vertical);

  // ---- Hints ----
  // Restarts the hint handling for the selection (or the explicit text): ignored while
  // customising or with ShowHint off; see the .cpp of the hint window.
  void UpdateItemHint(bool show, std::string_view text);
  // Shows the hint of the selected item (or the explicit text) at the cursor, 20 pixels lower.
  void ShowItemHint();

  // ---- Popup menus ----
  // The popup menus bound to this manager, in the order they joined.
  const std::vector<TdxBarPopupMenu*>& PopupMenus() const { return FPopupMenus; }

  // ---- Virtual operations ----
  virtual void DoClickItem(TxpBarItem* item);
  virtual bool CanDock(TxpBar* bar, TxpBarDockingStyle style, TdxDockControl* dock);
  virtual void DoBarClose(TxpBar* bar);
  virtual void DoBarDockingStyleChange(TxpBar* bar);
  virtual void DoCloseButtonClick();
  virtual void DoShowCustomizingPopup(TdxBarItemLinks* links);
  virtual void DoShowToolbarsPopup(TdxBarItemLinks* links);

  void Loaded() override;
  void Notification(gui::TComponent* component, gui::TOperation operation) override;

  // ---- Events ----
  TdxBarEvent OnBarAdd, OnBarClose, OnBarDelete, OnBarDockingStyleChange, OnBarVisibleChange;
  gui::TNotifyEvent OnCloseButtonClick, OnHideCustomizingForm, OnShowCustomizingForm;
  TdxBarCanDockingEvent OnDocking;
  TdxBarMenuMergeEvent OnMenuMerge;
  TdxBarShowPopupEvent OnShowCustomizingPopup, OnShowToolbarsPopup;
  TdxBarItemEvent OnClickItem;
  TdxBarAlwaysFloatingEvent OnGetAlwaysFloating;
  TdxBarEvent OnAlwaysFloatingToggle;
  TdxBarManagerEvent OnDoCustomize;
  TdxBarSelectedItemEvent OnSelectedItemChanged;

 private:
  friend class TxpBarItem;
  friend class TdxDockControl;
  friend class TxpBar;
  friend class TdxBarPopupMenu;
  void ComputeSizes();
  void FontChanged();
  void RebuildEditFont();
  void RepaintBars();
  void RefreshItemGlyphs();
  void DeleteColors();

  std::unique_ptr<TdxBars> FBars;
  int FButtonArrowWidth = 9;
  bool FCreatingFlag = true;
  std::vector<TdxDockControl*> FDockControls;
  bool FDragging = false;
  gui::TFont FEditFont;
  gui::HBRUSH FFlatToolbarsBorderBrush = nullptr, FFlatToolbarsBrush = nullptr, FFlatToolbarsDownedBrush = nullptr,
              FFlatToolbarsDownedSelBrush = nullptr, FFlatToolbarsSelBrush = nullptr;
  TCustomdxBarControl* FFocusedBarControl = nullptr;
  TdxBarItemLink* FDraggingItemLink = nullptr;
  gui::HWND FDraggingItemLinkParentHandle = nullptr;
  gui::TFont FFont;
  gui::TColor FImageListBkColor = 0xFF00FF;
  gui::TCustomImageList* FImages = nullptr;
  gui::TCustomImageList* FLargeImages = nullptr;
  gui::TChangeLink FImagesChangeLink;
  bool FIsCustomizing = false;
  std::vector<TxpBarItem*> FItems;
  int FLargeButtonArrowWidth = 14;
  bool FLargeIcons = false;
  bool FLockUpdate = false;
  gui::TCustomForm* FMainForm = nullptr;
  TxpBar* FMainMenuBar = nullptr;
  TdxBarDockingStyles FNotDocking = 0;
  bool FScaled = true;
  TdxBarItemControl* FSelectedItem = nullptr;
  gui::HBRUSH FShadowBrush = nullptr;
  bool FShowHint = true, FShowHintForDisabledItems = true;
  bool FStretchGlyphs = true;
  std::unique_ptr<std::vector<TxpBar*>> FTempBarsList;
  bool FToolbarsVisibleChanging = false;
  bool FUseF10ForMenu = true;
  bool FUseSystemFont = true;
  int FWaitForDockingTime = 21;
  int FFingersSize = 6;
  int FGlyphSize = 16, FButtonWidth = 23, FButtonHeight = 22, FRealButtonArrowWidth = 8;
  int FDefautGlyphSize = 16;
  int fLevelLoadingCount = 0;
  int fUpdateCount = 0;
  bool fSaveLockUpdate = false;
  bool FUpdatingActions = false, FActionUpdateLocked = false;
  bool FUseShadow = true;
  bool FFullScreenMode = false;
  bool fInQuickCustomize = false;
  bool FFontChanging = false;
  std::vector<TdxBarPopupMenu*> FPopupMenus;
  // Drag state.
  bool IsDropEffective() const;
  void ToggleDragLine();
  void ApplyDrop();
  bool DraggedAlive() const;
  TxpBarItem* FDraggingItem = nullptr;
  TdxBarItemControl* FDragOverItemControl = nullptr;
  TCustomdxBarControl* FDragBarControl = nullptr;
  gui::TPoint FDragDownPoint;
  bool FDragOverBeginGroup = false, FDragOverFirstPart = false, FDragOverVerticalDirection = false;
  bool FDragLineVisible = false, FDragShortcut = false, FDragCopy = false, FDragCopyModeChanged = false;
  gui::TCursor FDragCursor = 0;
};

}  // namespace xpbars
