// The library's own-drawn list box (module XPLists): items with optional check boxes (two or three
// states), single, multiple and extended selection, several columns, its own two scroll bars
// (xp/controls/XPScrolls.h), hot tracking of the check boxes, type-ahead search and natural
// sorting, and owner drawing. TCustomXPListBox holds the behaviour; TXPListBox publishes it.
//
// Items live in TXPListBoxStrings, a string list whose object slot holds one TXPListItem per item
// (the caller's object, the check state and the selection flag). Moving an item goes through
// delete and insert: it keeps its text and object and loses its check state and selection.
// The control's text (WM_GETTEXT, WM_SETTEXT) is the current item's text. Type-ahead runs on the
// layer's clock. With BorderStyle bsSingle the frame is the sunken client edge in mode 0 and, in
// modes 1 and 2, a two-pixel frame painted from the windowing layer's visual-style element (see
// PaintNonClientFrame). Main thread.
#pragma once

#include <functional>
#include <memory>

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StringLists.h"
#include "xp/controls/WinXPButtons.h"
#include "xp/controls/XPScrolls.h"

class TCustomXPListBox;
class TXPListBoxStrings;

enum TXPScrollStyle { pssNone, pssHorizontal, pssVertical, pssBoth, pssAuto, pssAutoHorizontal, pssAutoVertical };
enum TXPListBoxStyle { lbStandard, lbOwnerDrawFixed };
using TDrawItemEvent =
    std::function<void(gui::TWinControl* control, int index, const TRect& rect, gui::TOwnerDrawState state)>;

// The record of one item.
class TXPListItem : public gui::TPersistent {
 public:
  explicit TXPListItem(TXPListBoxStrings* strings, ::TObject* object) : FStrings(strings), StdObject(object) {}
  std::string ClassName() const override { return "TXPListItem"; }
  bool Selected() const { return FSelected; }
  // A change raises the list's change notification.
  void SetSelected(bool v);
  TCheckBoxState State = cbUnchecked;
  bool Checked() const { return State == cbChecked; }
  void SetChecked(bool v) { State = v ? cbChecked : cbUnchecked; }

 private:
  TXPListBoxStrings* FStrings;
  bool FSelected = false;

 public:
  ::TObject* StdObject = nullptr;
};

class TXPListBoxStrings : public gui::TStringList {
 public:
  explicit TXPListBoxStrings(TCustomXPListBox* listBox);
  ~TXPListBoxStrings() override;
  std::string ClassName() const override { return "TXPListBoxStrings"; }

  // The record of an item; nil outside the list.
  TXPListItem* Item(int index) const;
  int AddObject(std::string_view s, ::TObject* object) override;
  void Delete(int index) override;
  void Clear() override;
  void Exchange(int index1, int index2) override;
  void Move(int curIndex, int newIndex) override;
  bool InUpdating() const { return FInUpdating; }
  void NotifyChanged() { Changed(); }

 protected:
  ::TObject* GetObject(int index) const override;
  void PutObject(int index, ::TObject* object) override;
  void Put(int index, std::string_view s) override;
  void InsertItem(int index, std::string_view s, ::TObject* object) override;
  void SetUpdateState(bool updating) override;
  int CompareStrings(std::string_view a, std::string_view b) const override;

 private:
  TCustomXPListBox* FListBox;
  bool FInUpdating = false;
  bool FAdding = false;
};

// A plain child panel that is not scaled with its parent (the list box's bottom strip and corner).
class TXPNonScaledControl : public TXPCustomControl {
 public:
  explicit TXPNonScaledControl(gui::TComponent* owner) : TXPCustomControl(owner) {}
  std::string ClassName() const override { return "TXPNonScaledControl"; }
  void ChangeScale(int, int) override {}

 protected:
  void Paint() override;
};

class TCustomXPListBox : public TXPCustomControl {
 public:
  explicit TCustomXPListBox(gui::TComponent* owner);
  ~TCustomXPListBox() override;
  std::string ClassName() const override { return "TCustomXPListBox"; }

  TXPListBoxStrings& Items() { return *FItems; }
  int ItemIndex() const { return FItemIndex; }
  // Clamped (a negative value is -1, or 0 while the left button is down in the list); a change
  // keeps the selection, repaints or scrolls the item into view and clicks (unless the change came
  // from the mouse or changes are suppressed).
  void SetItemIndex(int index);
  int TopIndex() const { return FTopIndex; }
  void SetTopIndex(int index);
  int VisibleCount() const { return FVisibleCount; }
  int ColumnCount() const { return FColumnCount; }
  int RowHeight() const { return FUsedItemHeight; }
  int HotIndex() const { return FHotIndex; }
  // -1 without multiple selection.
  int SelCount() const;

  bool AllowGrayed = false;
  bool AlphaNumericSorting() const { return FAlphaNumericSorting; }
  // A sorted list sorts again at once.
  void SetAlphaNumericSorting(bool v);
  bool AutoComplete = true;
  unsigned AutoCompleteDelay = 500;
  int Columns() const { return FColumns; }
  void SetColumns(int v);
  bool ExtendedSelect = true;
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int v);
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool v);
  TXPScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TXPScrollStyle v);
  bool Sorted() const { return FItems->Sorted(); }
  void SetSorted(bool v);
  TXPListBoxStyle Style() const { return FStyle; }
  void SetStyle(TXPListBoxStyle v);
  bool UseCheckBoxes() const { return FUseCheckBoxes; }
  void SetUseCheckBoxes(bool v);
  gui::TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(gui::TBorderStyle v);

  gui::TNotifyEvent OnClickCheck;
  TDrawItemEvent OnDrawItem;
  gui::TNotifyEvent OnSelectionChanged;

  bool GetSelected(int index) const;
  void SetSelected(int index, bool v);
  bool GetChecked(int index) const { return GetState(index) == cbChecked; }
  void SetChecked(int index, bool v) { SetState(index, v ? cbChecked : cbUnchecked); }
  TCheckBoxState GetState(int index) const;
  void SetState(int index, TCheckBoxState v);
  void Clear() { FItems->Clear(); }
  void ClearSelection();
  void SelectAll();
  // The item under the point: exact (-1 below the items, top - 1 above the area) or unlimited.
  int ItemAtPos(TPoint p, bool existing);
  TRect ItemRect(int index);
  TCustomXPScrollBar* VertScrollBar() const { return FVertScrollBar; }
  TCustomXPScrollBar* HorzScrollBar() const { return FHorzScrollBar; }

  void ChangeScale(int M, int D) override;
  void WndProc(gui::TMessage& msg) override;
  void Dispatch(gui::TMessage& msg) override;

 protected:
  friend class TXPListBoxStrings;
  virtual void ClickCheck();
  virtual int GetCheckColumnWidth();
  virtual TColor GetBackColor();
  virtual int GetPrevIndex() { return std::max(FItemIndex - 1, 0); }
  virtual int GetNextIndex() { return FItemIndex + 1; }
  // WM_NCCALCSIZE, before the default handling: in modes 1 and 2 the proposed client rectangle
  // loses one pixel on every side (the frame is then that pixel and the border line).
  virtual void AdjustNonClientRect(TRect& rect);
  // WM_NCPAINT: in modes 1 and 2 paints the frame (the visual-style element "LISTBOX" border part
  // in the disabled, focused or normal state, over the window rectangle and limited to the frame)
  // and answers true, also when the element is not at hand; false in mode 0 (default painting).
  virtual bool PaintNonClientFrame();
  virtual void UpdateItemsAreaWidth();
  virtual void AdjustItemHeight(int&) {}
  virtual void PaintBackground();
  virtual void DrawCheckBox(int index);
  virtual void DrawItem(int index);
  virtual void DrawOwnerItem(int index);
  virtual void DrawItemText(int index, const TRect& rect);
  virtual TRect GetItemsRect() { return ClientRect(); }
  virtual TSize GetItemCheckBoxSize() { return TSize{13, 13}; }
  virtual int GetItemTextWidth(int index);
  virtual int GetTextHeight();
  // The string list's change notification: OnSelectionChanged.
  virtual void ItemsChanged();
  // An item added to a list without a current item made the first item current (without a click).
  virtual void FirstItemBecameCurrent() {}
  // Sets the item index as a change made by the mouse: no click.
  void SetItemIndexByMouse(int index) {
    FItemIndexByMouse = true;
    SetItemIndex(index);
    FItemIndexByMouse = false;
  }

  void CreateParams(gui::TCreateParams& params) override;
  void CreateHandle() override;
  void Paint() override;
  void KeyDown(gui::WORD& key, gui::TShiftState shift) override;
  void KeyPress(char16_t& key) override;
  void MouseLeave(gui::TMessage& msg) override;

 private:
  // ---- Layout ----
  void UpdateRowHeight();
  void UpdateVisibleSize();
  int RowsPerPage() const;
  TPoint ItemOrigin(int index);
  int ItemWidth();
  int ColumnsNeeded() const;
  bool ColumnMode() const { return FColumns > 0; }
  void UpdateScrollBars();
  void SetHorzDelta(int v);
  TRect CheckCellRect(int index);
  // ---- Repaint ----
  void InvalidateItem(int index);
  void InvalidateFrom(int index);
  void InvalidateCheckCell(int index);
  // The frame shows the focus and the enabled state in modes 1 and 2.
  void InvalidateFrame();
  // ---- Input ----
  void ExtendTo(int index);
  void ApplyKeySelection(gui::TShiftState shift);
  void UpdateHot(TPoint p);
  void MouseDownAt(TPoint p, gui::TShiftState shift);
  void AutoScrollTick();
  void FindPrefix();
  void AfterDelete();

  std::unique_ptr<TXPListBoxStrings> FItems;
  int FItemIndex = -1, FTopIndex = 0, FVisibleCount = 1, FColumnCount = 1;
  TCustomXPScrollBar* FHorzScrollBar = nullptr;
  TCustomXPScrollBar* FVertScrollBar = nullptr;
  TXPNonScaledControl* FBottomPanel = nullptr;
  TXPNonScaledControl* FCorner = nullptr;
  TXPScrollStyle FScrollBars = pssAuto;
  int FItemHeight = 16, FUsedItemHeight = 16;
  int FHotIndex = -1, FLightedIndex = -1, FPressedIndex = -1;
  bool FAlphaNumericSorting = true;
  std::unique_ptr<gui::TTimer> FScrollTimer;
  bool FUseCheckBoxes = false;
  TXPListBoxStyle FStyle = lbStandard;
  int FColumns = 0;
  std::u32string FFilter;
  uint64_t FLastTime = 0;
  gui::TBorderStyle FBorderStyle = gui::TBorderStyle::bsSingle;
  std::string FText;
  int FHorzDelta = 0, FItemsAreaWidth = 0;
  bool FMultiSelect = false;
  int FSelStartIndex = -1, FPredIndex = -1;
  bool FSelState = true;
  bool FItemIndexByMouse = false;
  bool FMouseDown = false;
  TSize FVisibleAreaSize{0, 0};
  int FSuppressChange = 0;
};

class TXPListBox : public TCustomXPListBox {
 public:
  explicit TXPListBox(gui::TComponent* owner) : TCustomXPListBox(owner) {}
  std::string ClassName() const override { return "TXPListBox"; }
};
