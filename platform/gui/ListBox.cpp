/*
 * Shows string rows of varying height with one selected row and one first visible row, and turns
 * mouse, wheel and key messages into moves of those two. WndProc feeds presses and drags to
 * TrackAt and keys to MoveBy; both end in SetItemIndex, which scrolls through SetTopIndex. Row
 * positions are not cached: Paint, ItemRect and ItemAtPos each add up ItemHeight from FTopIndex,
 * so they agree only while MeasureItem keeps giving the same answer for a row. Changes to the
 * strings arrive through OnChange in ItemsChanged, which brings both indices back into range.
 */
#include "platform/gui/ListBox.h"

#include <algorithm>

#include "platform/gui/Messages.h"
#include "platform/gui/Winapi.h"

namespace gui {

TCustomListBox::TCustomListBox(TComponent* owner)
    : TCustomControl(owner), FItems(std::make_unique<TStringList>()) {
  FItems->OnChange = [this](::TObject*) { ItemsChanged(); };
  SetColor(clWindow);
}

// The handler captures this, so it is unhooked before the members are torn down.
TCustomListBox::~TCustomListBox() { FItems->OnChange = nullptr; }

void TCustomListBox::ItemsChanged() {
  if (FItemIndex >= Count()) FItemIndex = -1;
  // The loops over the rows start at FTopIndex, so it must stay on an existing row, or at 0 when
  // the list is empty.
  FTopIndex = std::clamp(FTopIndex, 0, std::max(0, Count() - 1));
  Invalidate();
}

// The height starts at 0, so a MeasureItem that leaves it alone gives an empty row. Negative
// answers become 0, which keeps the running sums from going backwards.
int TCustomListBox::ItemHeight(int index) {
  int h = 0;
  MeasureItem(index, h);
  return std::max(h, 0);
}

void TCustomListBox::MeasureItem(int, int& height) { height = Canvas().TextHeight("Qq"); }

void TCustomListBox::DrawItem(int index, const TRect& rect, TOwnerDrawStates state) {
  TCanvas& c = Canvas();
  const bool selected = state & odSelectedBit;
  c.Brush().SetColor(selected ? clHighlight : clWindow);
  c.Font().SetColor(selected ? clHighlightText : clWindowText);
  c.FillRect(rect);
  c.TextOut(rect.Left + 2, rect.Top, FItems->Strings(index));
  if ((state & odFocusedBit) && selected) c.DrawFocusRect(rect);
}

TRect TCustomListBox::ItemRect(int index) {
  if (index < FTopIndex || index >= Count()) return {};
  int top = 0;
  for (int i = FTopIndex; i < index; ++i) top += ItemHeight(i);
  return ::Rect(0, top, ClientWidth(), top + ItemHeight(index));
}

int TCustomListBox::ItemAtPos(TPoint p) {
  if (p.X < 0 || p.X >= ClientWidth() || p.Y < 0) return -1;
  int top = 0;
  for (int i = FTopIndex; i < Count() && top < ClientHeight(); ++i) {
    const int h = ItemHeight(i);
    // With rows 16 high, y 20 fails against 16 and passes against 32, which gives the second
    // visible row. A row of height 0 can't be hit.
    if (p.Y < top + h) return i;
    top += h;
  }
  return -1;
}

// How many rows from `top` fit whole in the client height (at least one).
int TCustomListBox::VisibleRowsFrom(int top) {
  int rows = 0, used = 0;
  for (int i = top; i < Count(); ++i) {
    used += ItemHeight(i);
    // In a client 50 high, rows of 16 add up to 16, 32, 48 and 64, so three fit. The test on rows
    // lets a single row taller than the client still count.
    if (used > ClientHeight() && rows > 0) break;
    ++rows;
  }
  return std::max(rows, 1);
}

void TCustomListBox::SetTopIndex(int index) {
  index = std::clamp(index, 0, std::max(0, Count() - 1));
  if (index == FTopIndex) return;
  FTopIndex = index;
  Invalidate();
}

void TCustomListBox::SetItemIndex(int index) {
  if (index < 0 || index >= Count()) index = -1;
  // Scrolling comes before the test for an unchanged index, so selecting the current row again
  // still brings it into view. Selecting none leaves the scroll position alone.
  if (index >= 0) {
    if (index < FTopIndex) {
      SetTopIndex(index);
    } else {
      // Scroll down until the row is whole on view.
      int top = FTopIndex;
      while (top < index && index >= top + VisibleRowsFrom(top)) ++top;
      // With three rows fitting, top 0 and index 5, the loop stops at top 3, where rows 3 to 5
      // show.
      SetTopIndex(top);
    }
  }
  if (index == FItemIndex) return;
  FItemIndex = index;
  Invalidate();
}

void TCustomListBox::Paint() {
  TCanvas& c = Canvas();
  const TRect client = ClientRect();
  int top = 0;
  for (int i = FTopIndex; i < Count() && top < client.Bottom; ++i) {
    const int h = ItemHeight(i);
    const TRect r = ::Rect(0, top, client.Right, top + h);
    TOwnerDrawStates state = 0;
    if (i == FItemIndex) state |= odSelectedBit;
    // Each visible row gets the focus bit while the list has the focus, so a DrawItem has to test
    // the selected bit with it, as the default does.
    if (FHasFocus) state |= odFocusedBit;
    DrawItem(i, r, state);
    top += h;
  }
  if (top < client.Bottom) {
    c.Brush().SetColor(Color());
    c.FillRect(::Rect(0, top, client.Right, client.Bottom));
  }
}

void TCustomListBox::TrackAt(TPoint p) {
  int row = ItemAtPos(p);
  if (row < 0 && Count() > 0) {
    // Above or below the rows: scroll one row towards the pointer.
    if (p.Y < 0)
      row = std::max(FTopIndex - 1, 0);
    else if (p.Y >= ClientHeight())
      row = std::min(FTopIndex + VisibleRowsFrom(FTopIndex), Count() - 1);
    else
      return;
  }
  // A row just outside the view is enough to scroll, since SetItemIndex makes it visible. The list
  // moves on with each further mouse message.
  if (row >= 0) SetItemIndex(row);
}

void TCustomListBox::MoveBy(int rows) {
  if (Count() == 0) return;
  const int from = FItemIndex < 0 ? FTopIndex : FItemIndex;
  // The clamp lets Home and End pass the whole count as the distance. Click follows only when the
  // selection really changes.
  const int to = std::clamp(from + rows, 0, Count() - 1);
  if (to == FItemIndex) return;
  SetItemIndex(to);
  Click();
}

void TCustomListBox::WndProc(TMessage& msg) {
  switch (msg.Msg) {
    case WM_SETFOCUS:
      FHasFocus = true;
      Invalidate();
      break;
    case WM_KILLFOCUS:
      FHasFocus = false;
      Invalidate();
      break;
    case WM_LBUTTONDOWN: {
      FTracking = true;
      if (HandleAllocated()) SetCapture(Handle());
      TrackAt({msg.XPos(), msg.YPos()});
      msg.Result = 0;
      return;
    }
    case WM_MOUSEMOVE:
      if (FTracking) TrackAt({msg.XPos(), msg.YPos()});
      break;
    case WM_LBUTTONUP:
      if (FTracking) {
        FTracking = false;
        if (HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
        // Click comes last, when tracking has ended and the capture is given back, so a handler is
        // free to open a window or a menu.
        Click();
        return;
      }
      break;
    case WM_CAPTURECHANGED:
      // Losing the capture ends the drag without a Click; the row selected so far stays.
      FTracking = false;
      break;
    case WM_KEYDOWN: {
      // A page is one row less than what fits, so one row of the old view stays as a guide.
      const int page = std::max(VisibleRowsFrom(FTopIndex) - 1, 1);
      switch (msg.WParam) {
        case VK_UP: MoveBy(-1); return;
        case VK_DOWN: MoveBy(1); return;
        case VK_PRIOR: MoveBy(-page); return;
        case VK_NEXT: MoveBy(page); return;
        case VK_HOME: MoveBy(-Count()); return;
        case VK_END: MoveBy(Count()); return;
        default: break;
      }
      break;
    }
    case WM_MOUSEWHEEL:
      // A positive delta means the wheel turned away from the user: 120 moves the top row up by 3,
      // -240 down by 6. SetTopIndex clamps at both ends.
      SetTopIndex(FTopIndex - GET_WHEEL_DELTA_WPARAM(msg.WParam) / WHEEL_DELTA * 3);
      msg.Result = 0;
      return;
    default:
      break;
  }
  TCustomControl::WndProc(msg);
}

}  // namespace gui
