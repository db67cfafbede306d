// An owner-drawn list box with variable item heights: the entries are strings whose rows the
// owner measures and paints. It keeps a selected row (ItemIndex) and a first visible row
// (TopIndex), tracks a pressed left button over its rows with the mouse captured, moves the
// selection with the arrow and page keys and scrolls with the wheel. Drawn by the class library
// itself on the layer's calls.
#pragma once

#include <memory>
#include <string>

#include "platform/gui/Controls.h"
#include "platform/gui/StringLists.h"

namespace gui {

// The state a row is drawn in: a set of the bits below.
using TOwnerDrawStates = unsigned;
constexpr TOwnerDrawStates odSelectedBit = 1u << 0;
constexpr TOwnerDrawStates odFocusedBit = 1u << 1;

class TCustomListBox : public TCustomControl {
 public:
  explicit TCustomListBox(TComponent* owner);
  ~TCustomListBox() override;
  std::string ClassName() const override { return "TCustomListBox"; }

  TStrings& Items() { return *FItems; }
  int Count() const { return FItems->Count(); }
  // The selected row, -1 for none. Setting a value out of range selects none; a valid row is
  // scrolled into view.
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int index);
  // The first visible row (clamped to the rows).
  int TopIndex() const { return FTopIndex; }
  void SetTopIndex(int index);
  // A row's height as the owner measures it (MeasureItem).
  int ItemHeight(int index);
  // The row's rectangle in client coordinates (empty above the top row), and the row at a client
  // point (-1 off the rows).
  TRect ItemRect(int index);
  int ItemAtPos(TPoint p);
  // Whether the list draws its selected row as focused (it has, or was told it has, the focus).
  bool DrawsFocused() const { return FHasFocus; }

 protected:
  // The row heights and the painting of one row; the default measures the font's text height and
  // writes the entry.
  virtual void MeasureItem(int index, int& height);
  virtual void DrawItem(int index, const TRect& rect, TOwnerDrawStates state);
  void Paint() override;
  // Click (OnClick) follows a row chosen by the keys and the release of a pressed button.
  void WndProc(TMessage& msg) override;

 private:
  void ItemsChanged();
  void TrackAt(TPoint p);
  void MoveBy(int rows);
  int VisibleRowsFrom(int top);
  std::unique_ptr<TStringList> FItems;
  int FItemIndex = -1;
  int FTopIndex = 0;
  bool FTracking = false;
  bool FHasFocus = false;
};

}  // namespace gui
