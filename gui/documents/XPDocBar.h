// The document bar: the strip of buttons above a tab group, one button per document, or one for
// several documents of one category when the bar is short of room. The bar keeps a list of items
// (each carrying an opaque data pointer), builds its buttons from them, lays them out on one
// scrolling line or on several lines, presses the active item's button, opens a menu of the
// documents of a grouped button, offers a drop-down button for a menu its owner fills, gives the
// drop index for a point and shows a drop line there, and can hide its buttons (auto-hide).
//
// Buttons are never freed inside their own mouse handling: a button that goes is hidden and waits
// in the delayed list until the next rebuild; the bar itself may be released from its own message
// queue. Every bar is listed in one process-wide list for its lifetime. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ComBase.h"
#include "platform/gui/DragDrop.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StayOnTopPopup.h"
#include "platform/gui/Winapi.h"
#include "xp/XPControlBases.h"
#include "xp/controls/XPSpeedButtons.h"

class TXPDocBarControl;
class TXPDocBarButton;
class TXPUpDown;

class TXPDocBarItem {
 public:
  virtual ~TXPDocBarItem() = default;
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& value);
  const std::string& FullName() const { return FFullName; }
  void SetFullName(const std::string& value);
  int GlyphIndex() const { return FGlyphIndex; }
  void SetGlyphIndex(int value);
  int CategoryGlyphIndex() const { return FCategoryGlyphIndex; }
  void SetCategoryGlyphIndex(int value);

  void* FData = nullptr;
  std::string FCategoryKey, FCategoryCaption, FCategoryFullName;
  TXPDocBarButton* FButton = nullptr;

 private:
  void Changed();
  std::string FCaption, FFullName;
  int FGlyphIndex = -1;
  int FCategoryGlyphIndex = -1;
};

// Computes an item's category from its full name: key, caption, full name and glyph in and out.
using TUpdateCategoryProc = std::function<void(const std::string& fullName, std::string& key, std::string& caption,
                                               std::string& categoryFullName, int& glyphIndex)>;

struct TXPDocBarColors {
  TColor FActiveColor, FActiveTextColor, FActiveHotColor, FActiveHotTextColor;
  TColor FInactiveColor, FInactiveTextColor, FInactiveHotColor, FInactiveHotTextColor;
  TXPDocBarColors();
};

enum TXPDocBarDragOption { doAllowDragButtons = 1, doAllowDropNowhere = 2, doDrawDropLine = 4 };

// The face colour of a fade step: normal + (hot - normal) * step / 8 fading in, hot + (normal - hot)
// * step / 8 fading out, per channel, to the nearest integer.
TColor DocBarFadeColor(TColor normal, TColor hot, int step, bool fadingIn);

// The lines of a bar: the index of each line's first button for the widths (gap included) within
// the available width; lines after the first are `laterExtra` wider.
std::vector<int> DocBarLineIndexes(const std::vector<int>& widths, int available, int laterExtra = 0);

class TXPCustomDocBarButton : public TXPSpeedButton {
 public:
  explicit TXPCustomDocBarButton(gui::TComponent* owner);
  std::string ClassName() const override { return "TXPCustomDocBarButton"; }
  bool FIgnoreNextClick = false;
};

class TXPDocBarButton : public TXPCustomDocBarButton {
 public:
  TXPDocBarButton(gui::TComponent* owner, TXPDocBarControl* bar);
  ~TXPDocBarButton() override;
  std::string ClassName() const override { return "TXPDocBarButton"; }

  // Adds the item (an item present already only refreshes the caption); answers its index.
  int AddItem(TXPDocBarItem* item);
  // -1 for an index out of range.
  int RemoveItem(int index);
  int RemoveItem(TXPDocBarItem* item);
  TXPDocBarItem* GetItem(int index) const;
  int GetItemCount() const { return static_cast<int>(FItems.size()); }
  // The item the caption shows; nil when none.
  TXPDocBarItem* CurrentItem() const { return GetItem(FCurIndex); }
  void SetCurIndex(int index);
  // Caption, hint and image from the items.
  void UpdateCaption();
  int ImageIndex() const { return FImageIndex; }
  TXPDocBarControl* Bar() const { return FBar; }
  // The drop target of its window for data from other programs (nil before the window exists).
  gui::IDropTarget* OleDropTarget() const;
  // The click of a file held over the button.
  void ClickForDrop() { DoClick(); }

  std::string FCategoryKey, FCategoryCaption, FCategoryFullName;
  int FSuppressRelease = 0;

 protected:
  void DoClick() override;
  void Paint() override;
  void MouseDown(gui::TMouseButton button, gui::TShiftState shift, int x, int y) override;
  void MouseMove(gui::TShiftState shift, int x, int y) override;
  void MouseUp(gui::TMouseButton button, gui::TShiftState shift, int x, int y) override;
  void CreateHandle() override;

 private:
  friend class TXPDocBarControl;
  ComPtr<gui::IDropTarget> FOleDropTarget;
  TXPDocBarControl* FBar;
  std::vector<TXPDocBarItem*> FItems;
  int FCurIndex = -1;
  int FImageIndex = -1;
  bool FInBarItemClick = false;
  bool FPotentialDrag = false;
  TPoint FStartDragPt;
};

// The panel holding the buttons; its client area is inset by the bar's margin.
class TXPDocBarPopupPanel : public TXPCustomControl {
 public:
  TXPDocBarPopupPanel(gui::TComponent* owner, TXPDocBarControl* bar);
  std::string ClassName() const override { return "TXPDocBarPopupPanel"; }
  int FDropLineIndex = -1;
  gui::TCustomControl* FDropLineCtrl = nullptr;  // the black drop line, hidden while none

 protected:
  void Paint() override;
  void DblClick() override;
  void MouseUp(gui::TMouseButton button, gui::TShiftState shift, int x, int y) override;

 private:
  TXPDocBarControl* FBar;
};

class TXPDocBarControl : public TXPCustomControl {
 public:
  explicit TXPDocBarControl(gui::TComponent* owner);
  ~TXPDocBarControl() override;
  std::string ClassName() const override { return "TXPDocBarControl"; }

  // ---- Items ----
  // Below 0 appends; answers the item.
  TXPDocBarItem* AddItem(const std::string& caption, const std::string& fullName, int index, void* data,
                         int categoryGlyphIndex, const std::string& categoryFullName,
                         const std::string& categoryCaption, const std::string& categoryKey, int glyphIndex);
  void RemoveItem(int index);
  void RemoveItemByData(void* data);
  void Clear();
  // Appends every item to the other bar, then clears this one.
  void MoveItemsTo(TXPDocBarControl* other);
  void UpdateItem(int index, const std::string& caption);
  void UpdateItemCategory(TXPDocBarItem* item, const TUpdateCategoryProc& proc);
  void UpdateItemsCategories(const TUpdateCategoryProc& proc);
  TXPDocBarItem* GetItem(int index) const;
  int GetItemCount() const { return static_cast<int>(FItems.size()); }
  int IndexOfItem(const TXPDocBarItem* item) const;
  int GetItemIndexByData(const void* data) const;

  // ---- Buttons ----
  TXPDocBarButton* GetButton(int index) const;
  int GetButtonCount() const { return static_cast<int>(FButtons.size()); }
  int IndexOfButton(const TXPDocBarButton* button) const;
  // The button index for dropping at the point (bar client coordinates); -1 for a row that does
  // not exist.
  int GetDropIndexAt(int x, int y) const;
  int DropLineIndex() const;
  void SetDropLineIndex(int index);
  // The item insert index for a drop line index; the dragged button's own items before it are
  // left out when it comes from this bar.
  int ItemIndexForDropLine(int dropIndex, const TXPDocBarButton* dragged) const;
  // Fills the group menu with the documents of the button.
  void FillGroupMenu(TXPDocBarButton* button);
  gui::TPopupMenu* GroupPopupMenu() const { return FGroupPopupMenu; }

  // ---- Active item ----
  TXPDocBarItem* ActiveItem() const { return FActiveItem; }
  void SetActiveItem(TXPDocBarItem* item);
  int ActiveItemIndex() const { return IndexOfItem(FActiveItem); }
  void SetActiveItemIndex(int index);

  void BeginUpdate();
  void EndUpdate();
  // Frees the bar later, from its own message queue.
  void Release();

  // ---- Settings ----
  int BtnHeight() const { return FBtnHeight; }
  void SetBtnHeight(int value);
  void SetBtnMinWidth(int value);
  void SetBtnMaxWidth(int value);
  int BtnMinWidth() const { return FBtnMinWidth; }
  int BtnMaxWidth() const { return FBtnMaxWidth; }
  int Gap() const { return FGap; }
  void SetGap(int value);
  int Margin() const { return FMargin; }
  void SetMargin(int value);
  void SetBottomLineSize(int value);
  void SetEqualBtnWidths(bool value);
  void SetGrouping(bool value);
  void SetMultiline(bool value);
  void SetShowDropdownButton(bool value);
  bool ShowDropdownButton() const { return FShowDropdownButton; }
  void SetAutoHide(bool value);
  bool AutoHide() const { return FAutoHide; }
  void SetAutoHideHeight(int value);
  void SetToolTips(bool value);
  void SetFadeButtonCaptions(bool value);
  int TopIndex() const { return FTopIndex; }
  void SetTopIndex(int value);
  void SetImageList(gui::TCustomImageList* images);
  gui::TCustomImageList* ImageList() const { return FImageList; }
  TXPDocBarColors& BtnColors() { return FBtnColors; }
  void SetBtnColors(const TXPDocBarColors& colors);
  gui::TPopupMenu* FBtnPopupMenu = nullptr;
  // The bar's own menu (a right click on the bar outside its buttons).
  gui::TPopupMenu* PopupMenu = nullptr;
  // A right click on a button (its FBtnPopupMenu) or on the bar (PopupMenu): the menu pops up at the
  // screen point for that component, when it exists and does not pop up by itself.
  void ContextPopup(gui::TComponent* component, TPoint screen);
  int FDragOptions = 0;

  // The height the bar asks for (auto-hide: the auto-hide height).
  int BarHeight() const;
  const std::vector<int>& LineIndexes() const { return FLineIndexes; }
  const std::vector<int>& BtnWidths() const { return FBtnWidths; }
  TXPUpDown* UpDown() const { return FUpDown; }
  TXPDocBarPopupPanel* BtnPanel() const { return FBtnPanel; }
  TXPSpeedButton* DropdownButton() const { return FDropdownBtn; }
  gui::TPopupMenu* DropdownMenu = nullptr;
  std::string DropdownHint;
  // Measured width of a button: image, caption, gap and margins (without the group arrow).
  int MeasureButton(TXPDocBarButton* button);
  // Builds the buttons from the items (algorithm of grouping), then lays them out.
  void RecreateButtons();
  void Rearrange();

  gui::TNotifyEvent OnChange;
  gui::TNotifyEvent OnItemActivate;
  gui::TNotifyEvent OnDropdownPopup;
  std::function<void(::TObject* sender, TXPDocBarButton* button)> OnButtonMiddleClick;
  // A dragged button over this bar at the drop index: whether it may be dropped there.
  std::function<void(TXPDocBarControl* sender, TXPDocBarButton* button, int dropIndex, bool& accept)> OnButtonDragOver;
  // A dragged button dropped on this bar at the drop index.
  std::function<void(TXPDocBarControl* sender, TXPDocBarButton* button, int dropIndex)> OnButtonDragDrop;
  // A button of this bar dropped on no bar (only with doAllowDropNowhere): whether it was taken.
  std::function<void(TXPDocBarControl* sender, TXPDocBarButton* button, TPoint screen, bool& accept)> OnButtonDropNowhere;
  // Data from another program dropped on a button.
  std::function<void(TXPDocBarControl* sender, TXPDocBarButton* button, gui::IDataObject* data)> OnButtonOleDragDrop;
  // Where a dragged button over a control that is no bar lands: the handler may replace the control
  // by a document bar or by a window, whose OnDragOver and OnDragDrop then take the button.
  std::function<void(TXPDocBarControl* sender, gui::TControl*& target)> OnGetDragTarget;

  // ---- Dragging a button ----
  // The bar under the screen point: the control there, the bar of a button or of a button panel;
  // nil when none.
  static TXPDocBarControl* DocBarAt(TPoint screen);
  // One step of a drag at the screen point: the drop line moves, and the answer is whether the
  // button may be dropped there. `over` gets the bar under the point (nil: none).
  bool DragMoveTo(TXPDocBarButton* button, TPoint screen, TXPDocBarControl*& over);
  // The end of an accepted drag at the screen point over `over` (nil: no bar).
  void DropAt(TXPDocBarButton* button, TPoint screen, TXPDocBarControl* over);
  // Runs the drag of the button from a press at `start` (its client coordinates) until the button
  // is released (drop) or Escape, cancel mode or the loss of the capture cancels it.
  void DragButton(TXPDocBarButton* button, TPoint start);

  // ---- Auto-hide (XPDocBarAutoHide.cpp) ----
  // Resting the mouse on an auto-hidden bar for the auto-hide interval pops its buttons out in a
  // stay-on-top popup at the bar's top-left corner; they come back the interval after the last
  // movement outside the popup, at a click outside it or a double click inside it.
  gui::TNotifyEvent OnBeforeAutoPopup;
  gui::TNotifyEvent OnAfterAutoPopup;
  bool AutoPoppedUp() const;
  gui::TStayOnTopPopup* AutoPopupWindow() const { return FAutoPopup.get(); }
  int AutoHideInterval() const { return FAutoHideInterval; }

  void Dispatch(gui::TMessage& msg) override;

 protected:
  void MouseEnter(gui::TMessage& msg) override;
  void MouseLeave(gui::TMessage& msg) override;
  // The button class of the bar.
  virtual TXPDocBarButton* CreateButton();
  virtual std::unique_ptr<TXPDocBarItem> CreateItem();
  void Paint() override;
  void Resize() override;
  void CreateHandle() override;

 private:
  friend class TXPDocBarButton;
  void ButtonClicked(TXPDocBarButton* button);
  void ItemChanged(TXPDocBarItem* item);
  void FreeDelayedButtons();
  void DelayButton(TXPDocBarButton* button);
  int AvailableWidth() const;
  std::vector<int> GroupingWidths();
  int LineOfButton(int index) const;
  void ApplyHeight();
  void ScrollLine(int delta);

  TXPDocBarColors FBtnColors;
  int FBtnHeight = 20, FBtnMinWidth = 100, FBtnMaxWidth = 300, FMargin = 2, FGap = 1, FBottomLineSize = 3;
  bool FEqualBtnWidths = false, FFadeButtonCaptions = false, FGrouping = false, FMultiline = false;
  bool FToolTips = true, FShowDropdownButton = false;
  bool FAutoHide = false, FForcedlyShown = false;
  int FAutoHideInterval = 300, FAutoHideHeight = 8;
  std::vector<std::unique_ptr<TXPDocBarItem>> FItems;
  std::vector<TXPDocBarButton*> FButtons;
  std::vector<TXPDocBarButton*> FDelayedReleaseList;
  TXPDocBarItem* FActiveItem = nullptr;
  int FTopIndex = 0;
  int FUpdateCount = 0, FInRearranging = 0, FInRecreating = 0;
  std::vector<int> FLineIndexes;
  std::vector<int> FBtnWidths;
  gui::TCustomImageList* FImageList = nullptr;
  gui::TPopupMenu* FGroupPopupMenu = nullptr;
  gui::TControl* FDragOverControl = nullptr;  // the window a drag is over (OnGetDragTarget)
  TXPDocBarPopupPanel* FBtnPanel = nullptr;
  TXPSpeedButton* FDropdownBtn = nullptr;
  TXPUpDown* FUpDown = nullptr;
  // Auto-hide: the wait on the bar, the wait outside the popup, the popup and what the panel had.
  void AutoPopup();
  void CloseAutoPopup();
  void AutoPopupMouse(gui::UINT message, TPoint screen);
  static gui::LRESULT AutoPopupMouseHook(int code, gui::WPARAM wParam, gui::LPARAM lParam);
  std::unique_ptr<gui::TTimer> FPopupTimer;
  std::unique_ptr<gui::TTimer> FCloseTimer;
  std::unique_ptr<gui::TStayOnTopPopup> FAutoPopup;
  gui::HHOOK FAutoPopupHook = nullptr;
  static constexpr gui::UINT kCloseAutoPopupMessage = gui::WM_USER + 4;  // posted after a double click
  gui::TWinControl* FPanelParent = nullptr;
  TRect FPanelBounds;
  gui::TAlign FPanelAlign = gui::TAlign::alClient;
  bool FPanelVisible = false;
};

// A button of a binder-view bar: resting on it shows the hover preview of its current document
// (the items' data are the documents' views).
class TGUIDocBarButton : public TXPDocBarButton {
 public:
  using TXPDocBarButton::TXPDocBarButton;
  std::string ClassName() const override { return "TGUIDocBarButton"; }

 protected:
  void MouseMove(gui::TShiftState shift, int x, int y) override;
  void MouseDown(gui::TMouseButton button, gui::TShiftState shift, int x, int y) override;
  void MouseLeave(gui::TMessage& msg) override;
  void KeyDown(gui::WORD& key, gui::TShiftState shift) override;

 private:
  bool FHasHintPoint = false;
  TPoint FLastHintPoint;
};

// The bar of a binder-view tab group.
class TGUIDocBarControl : public TXPDocBarControl {
 public:
  explicit TGUIDocBarControl(gui::TComponent* owner) : TXPDocBarControl(owner) {}
  std::string ClassName() const override { return "TGUIDocBarControl"; }

 protected:
  TXPDocBarButton* CreateButton() override { return new TGUIDocBarButton(nullptr, this); }
};

// Every document bar alive, in creation order.
const std::vector<TXPDocBarControl*>& DocBarControls();
