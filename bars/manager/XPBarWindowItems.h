// Bar items with an in-place window: the text item base, the edit field and the combo boxes with
// their list, best-match search and drop-down placement.
#pragma once

#include <functional>
#include <memory>

#include "bars/manager/XPBarItems.h"
#include "platform/gui/StringLists.h"

namespace xpbars {

class TxpBarWindowItem : public TxpBarItem {
 public:
  explicit TxpBarWindowItem(gui::TComponent* owner) : TxpBarItem(owner) {}
  std::string ClassName() const override { return "TxpBarWindowItem"; }
  bool CanClick() const override { return false; }
  const std::string& Text() const { return FText; }
  // The text of the current link's control while it edits, else Text.
  virtual std::string GetCurText() const { return FText; }
  // Stores, repaints, fires Change, repaints again.
  virtual void SetText(std::string_view text);
  virtual void Change();
  virtual void CurChange() { if (OnCurChange) OnCurChange(this); }
  bool EmptyWindow() const { return FEmptyWindow; }
  gui::TNotifyEvent OnChange, OnCurChange, OnEnter, OnExit;

 protected:
  bool FEmptyWindow = false;
  std::string FText;
};

class TxpBarEdit : public TxpBarWindowItem {
 public:
  explicit TxpBarEdit(gui::TComponent* owner) : TxpBarWindowItem(owner) {}
  std::string ClassName() const override { return "TxpBarEdit"; }
  static const gui::TComponentClassInfo Class;
  gui::TComponentClass ClassType() const override { return &Class; }
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int value) { FMaxLength = value < 0 ? 0 : value; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool v) { FReadOnly = v; }
  bool ShowCaption() const { return FShowCaption; }
  void SetShowCaption(bool value);
  int Width() const { return FWidth; }
  // Clamped to 20 .. 600.
  void SetWidth(int value);
  bool AccessKeyAllowed(TdxBarItemLink* link) const override;
  // Fills the rectangle with the canvas brush and writes the text inset by 2 at left, right, top.
  virtual void DrawInterior(gui::TCanvas& canvas, const gui::TRect& rect, TdxBarItemLink* link);
  virtual void WidthChanged();

 private:
  int FMaxLength = 0;
  bool FReadOnly = false;
  bool FShowCaption = false;
  int FWidth = 100;
};

class TCustomxpBarCombo : public TxpBarEdit {
 public:
  explicit TCustomxpBarCombo(gui::TComponent* owner) : TxpBarEdit(owner) {}
  std::string ClassName() const override { return "TCustomxpBarCombo"; }
  static const gui::TComponentClassInfo Class;
  gui::TComponentClass ClassType() const override { return &Class; }
  bool ShowEditor() const { return !FEmptyWindow; }
  void SetShowEditor(bool value) { FEmptyWindow = !value; }
  // Every key but Tab, Enter and Esc goes to the drop-down window; the event may change that.
  virtual bool CheckKeyForDropDownWindow(gui::WORD key, gui::TShiftState shift);
  // The window shown under the field while dropped down: the event's, else none.
  virtual gui::TWinControl* GetDropDownWindow();
  // Gives the drop-down window its size before it is placed.
  virtual void SizeDropDownWindow(gui::TWinControl* window) { (void)window; }
  // Fires OnDropDown; with a window: sizes it, places it at the screen point inside the work area
  // of the monitor holding the point (PlaceDropDown, by the current link), shows it without
  // activation, then DroppedDown.
  virtual void DropDown(int x, int y);
  virtual void DroppedDown() {}
  // Hides the window and fires OnCloseUp.
  virtual void CloseUp();
  std::function<void(TCustomxpBarCombo*, gui::WORD, gui::TShiftState, bool&)> OnCheckKeyForDropDownWindow;
  std::function<void(TCustomxpBarCombo*, gui::TWinControl*&)> OnGetDropDownWindow;
  gui::TNotifyEvent OnCloseUp, OnDropDown;
};

class TdxBarDropDownListBox;

class TxpBarCustomCombo : public TCustomxpBarCombo {
 public:
  explicit TxpBarCustomCombo(gui::TComponent* owner);
  ~TxpBarCustomCombo() override;
  std::string ClassName() const override { return "TxpBarCustomCombo"; }

  gui::TStringList& Items() { return *FItems; }
  void SetItems(const gui::TStrings& items);
  int ItemIndex() const { return FItemIndex; }
  // Out of range becomes -1; the text becomes the entry; an unchanged text still fires Change.
  void SetItemIndex(int index);
  void SetText(std::string_view text) override;
  bool Sorted() const { return FSorted; }
  void SetSorted(bool value);
  int DropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(int value) { FDropDownCount = value; }
  int DropDownWidth() const { return FDropDownWidth; }
  void SetDropDownWidth(int value) { FDropDownWidth = value; }
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int value) { FItemHeight = value; }
  // The focused control's local index, else ItemIndex.
  int GetCurItemIndex() const;
  // The first entry that starts with the text, else the earliest with the longest common prefix;
  // -1 for an empty text or when no entry shares the first character. Upper-cased unless the
  // list is case-sensitive.
  int IndexOfBestMatch(std::string_view text) const;
  bool CheckKeyForDropDownWindow(gui::WORD key, gui::TShiftState shift) override;
  // The list's width: see the drop-down width rule in the .cpp. `currentLinkWidth` is the width of
  // the current link (-1 without one), `buttonWidth` the combo control's button width.
  virtual int GetDropDownWidth(int currentLinkWidth, int buttonWidth, int scrollBarWidth);
  virtual void MeasureItem(int index, int& height);
  virtual void MeasureItemWidth(int index, int& width);
  virtual void DrawItem(int index, const gui::TRect& rect, bool focused, bool inField);
  // The canvas given during interior drawing, else the list's (a measuring canvas while the list
  // has no window).
  virtual gui::TCanvas& GetCanvas();
  gui::TCanvas* InteriorCanvas = nullptr;
  // The drop-down list: its entries and size are set at each drop (height 4 + the first
  // DropDownCount rows' heights), it belongs to the manager's form while open and takes the
  // mouse capture when the primary button is down at the drop.
  TdxBarDropDownListBox* ListBox() const { return FListBox.get(); }
  gui::TWinControl* GetDropDownWindow() override;
  void SizeDropDownWindow(gui::TWinControl* window) override;
  void DropDown(int x, int y) override;
  void DroppedDown() override;
  void CloseUp() override;

  std::function<void(TxpBarCustomCombo*, int index, const gui::TRect&, bool focused)> OnDrawItem;
  std::function<void(TxpBarCustomCombo*, int index, int& height)> OnMeasureItem;

 private:
  void ItemsChanged();
  int FDropDownCount = 8;
  int FDropDownWidth = 0;
  int FItemHeight = 0;
  int FItemIndex = -1;
  std::unique_ptr<gui::TStringList> FItems;
  bool FSorted = false;
  std::unique_ptr<gui::TBitmap> FMeasureBitmap;
  std::unique_ptr<TdxBarDropDownListBox> FListBox;
};

class TxpBarCombo : public TxpBarCustomCombo {
 public:
  explicit TxpBarCombo(gui::TComponent* owner) : TxpBarCustomCombo(owner) {}
  std::string ClassName() const override { return "TxpBarCombo"; }
  static const gui::TComponentClassInfo Class;
  gui::TComponentClass ClassType() const override { return &Class; }
};

// Where a drop-down window of size (w, h) wanted at (x, y) goes inside the work area `work`:
// `inMenuOrVertical` for sub-menus and vertical bars; `itemWidth`, `itemHeight` the item's size.
gui::TPoint PlaceDropDown(gui::TPoint wanted, int w, int h, int itemWidth, int itemHeight, bool inMenuOrVertical,
                          const gui::TRect& work);

}  // namespace xpbars
