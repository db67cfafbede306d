/*
 * Implements a self-drawn list box with optional check boxes, multiple selection, columns and its
 * own scroll bars. The strings carry a TXPListItem record per entry for selection and check state,
 * and outside an update block their changes lead to new widths, scroll ranges and repaints;
 * SetUpdateState catches up when a block ends. Layout flows from UpdateRowHeight to
 * UpdateVisibleSize, whose counts serve hit testing, scrolling and painting alike. Mouse and keys
 * move the current item through SetItemIndex, which clamps, scrolls into view and clicks unless
 * FSuppressChange is raised, while FSelStartIndex and FPredIndex hold the anchor and last position
 * of a range selection.
 */
#include "xp/controls/XPLists.h"

#include <cstring>

#include "base/RT_Numbers.h"
#include "base/RT_ScopedCounter.h"
#include "base/RT_Text.h"
#include "platform/gui/TextInput.h"
#include "platform/gui/Themes.h"
#include "xp/XPCaption.h"
#include "xp/XPGraphics.h"
#include "xp/XPLookAndFeel.h"
#include "xp/XPUtils.h"

using namespace gui;

// ---- TXPListItem ----

void TXPListItem::SetSelected(bool v) {
  if (v == FSelected) return;
  FSelected = v;
  // Only a real change is passed on; the list box answers the strings' OnChange with
  // OnSelectionChanged.
  if (FStrings) FStrings->NotifyChanged();
}

// ---- TXPListBoxStrings ----

TXPListBoxStrings::TXPListBoxStrings(TCustomXPListBox* listBox) : FListBox(listBox) { SetDuplicates(dupAccept); }

TXPListBoxStrings::~TXPListBoxStrings() {
  // The records belong to this class and go with it. The callers' objects held in StdObject are
  // left alone.
  for (int i = 0; i < Count(); ++i) delete Item(i);
}

// Answers null instead of raising for a bad index, which lets callers pass -1 for "no item". It
// asks the inherited GetObject because this class's own one returns the caller's object, not the
// record.
TXPListItem* TXPListBoxStrings::Item(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return static_cast<TXPListItem*>(gui::TStringList::GetObject(index));
}

::TObject* TXPListBoxStrings::GetObject(int index) const {
  CheckIndex(index);
  TXPListItem* item = Item(index);
  return item ? item->StdObject : nullptr;
}

void TXPListBoxStrings::PutObject(int index, ::TObject* object) {
  CheckIndex(index);
  // An existing record just takes the new object and so keeps its selection and check state; a
  // slot without a record gets one.
  if (TXPListItem* item = Item(index)) item->StdObject = object;
  else gui::TStringList::PutObject(index, new TXPListItem(this, object));
}

void TXPListBoxStrings::Put(int index, std::string_view s) {
  gui::TStringList::Put(index, s);
  // Inside an update block the repaint and the new width wait for SetUpdateState.
  if (FInUpdating) return;
  FListBox->InvalidateItem(index);
  FListBox->UpdateItemsAreaWidth();
}

void TXPListBoxStrings::InsertItem(int index, std::string_view s, ::TObject* object) {
  // An insertion shifts the indexes, so the current item is remembered by its text and looked up
  // again at the end. With "b" current at 1 in a, b, inserting x at 0 moves the current index to
  // 2.
  const std::string current = FListBox->FItemIndex >= 0 && FListBox->FItemIndex < Count() ? Get(FListBox->FItemIndex) : "";
  const bool hadCurrent = FListBox->FItemIndex >= 0;
  auto* item = new TXPListItem(this, object);
  try {
    gui::TStringList::InsertItem(index, s, item);
  } catch (...) {
    // A refused insertion leaves the record outside the list, where nothing else would free it.
    delete item;
    throw;
  }
  if (FInUpdating) return;
  FListBox->UpdateItemsAreaWidth();
  FListBox->UpdateScrollBars();
  FListBox->InvalidateFrom(index);
  // Assigned directly: it is still the same item, so there must be neither a click nor scrolling.
  if (hadCurrent) FListBox->FItemIndex = IndexOf(current);
}

int TXPListBoxStrings::AddObject(std::string_view s, ::TObject* object) {
  const int index = gui::TStringList::AddObject(s, object);
  // Without a current item, an addition makes item 0 current, not necessarily the one just added.
  // It happens with the counter raised, so no click follows.
  if (!FInUpdating && FListBox->FItemIndex < 0 && Count() > 0) {
    RunWithCounterRaised(FListBox->FSuppressChange, [&] { FListBox->SetItemIndex(0); });
    FListBox->FirstItemBecameCurrent();
  }
  return index;
}

void TXPListBoxStrings::Delete(int index) {
  CheckIndex(index);
  // The pointer is fetched before the entry goes and the record freed after, so the list never
  // holds a dangling record.
  TXPListItem* item = Item(index);
  gui::TStringList::Delete(index);
  delete item;  // the record, never the caller's object
  if (FInUpdating) return;
  FListBox->AfterDelete();
  FListBox->InvalidateFrom(index);
}

void TXPListBoxStrings::Clear() {
  // The records have to go first, since clearing the strings drops the last pointers to them.
  for (int i = 0; i < Count(); ++i) delete Item(i);
  gui::TStringList::Clear();
  if (FInUpdating) return;
  // Reset directly, as there are no items left for SetItemIndex to unselect or scroll to.
  FListBox->FItemIndex = -1;
  FListBox->FTopIndex = 0;
  FListBox->FHotIndex = FListBox->FLightedIndex = FListBox->FPressedIndex = -1;
  FListBox->UpdateItemsAreaWidth();
  FListBox->UpdateScrollBars();
  FListBox->Invalidate();
}

void TXPListBoxStrings::Exchange(int index1, int index2) {
  gui::TStringList::Exchange(index1, index2);
  if (FInUpdating) return;
  FListBox->InvalidateItem(index1);
  FListBox->InvalidateItem(index2);
}

void TXPListBoxStrings::Move(int curIndex, int newIndex) {
  gui::TStringList::Move(curIndex, newIndex);  // through delete and insert: a new record
  if (!FInUpdating) FListBox->InvalidateFrom(std::min(curIndex, newIndex));
}

// Raising the state just sets the flag that makes the other methods skip their work on the box.
// Lowering it does that work once for the whole block, which spares measuring the list again for
// each added string.
void TXPListBoxStrings::SetUpdateState(bool updating) {
  FInUpdating = updating;
  gui::TStringList::SetUpdateState(updating);
  if (updating) return;
  TCustomXPListBox& box = *FListBox;
  if (Count() == 0) box.FHotIndex = box.FLightedIndex = box.FPressedIndex = -1;
  // Looks like no change, but the setter clamps the old top to the new count.
  box.SetTopIndex(box.FTopIndex);
  RunWithCounterRaised(box.FSuppressChange, [&] {
    // With no current item the first one is taken. Otherwise the index is cut to the last item: 7
    // becomes 4 in a list of five and -1 in an empty one.
    if (box.FItemIndex < 0 && Count() > 0) box.SetItemIndex(0);
    else box.SetItemIndex(std::min(box.FItemIndex, Count() - 1));
  });
  box.UpdateItemsAreaWidth();
  box.UpdateScrollBars();
  box.Invalidate();
}

int TXPListBoxStrings::CompareStrings(std::string_view a, std::string_view b) const {
  if (FListBox && FListBox->FAlphaNumericSorting) return NaturalCompare(a, b, false);
  return gui::TStringList::CompareStrings(a, b);
}

// ---- TXPNonScaledControl ----

void TXPNonScaledControl::Paint() {
  // Plain filler in the button colour, used for the strip that holds the horizontal bar and for
  // the corner beside it.
  Canvas().Brush().SetStyle(TBrushStyle::bsSolid);
  Canvas().Brush().SetColor(clBtnFace);
  Canvas().FillRect(ClientRect());
}

// ---- TCustomXPListBox: creation ----

TCustomXPListBox::TCustomXPListBox(TComponent* owner)
    : TXPCustomControl(owner), FItems(std::make_unique<TXPListBoxStrings>(this)), FScrollTimer(std::make_unique<TTimer>(nullptr)) {
  ControlStyle |= csClickEvents | csDoubleClicks;
  FWidth = 121;
  FHeight = 97;
  TabStop = true;
  SetParentColor(false);
  FColor = clWindow;
  FItems->OnChange = [this](::TObject*) { ItemsChanged(); };

  // The bars and panels are made with the list box as owner, which frees them, so the destructor
  // does not delete them.
  FVertScrollBar = new TCustomXPScrollBar(this);
  FVertScrollBar->SetBelongsToControl(true);
  FVertScrollBar->SetKind(sbVertical);
  FVertScrollBar->TabStop = false;
  FVertScrollBar->SmallChange = 1;
  FVertScrollBar->SetVisible(false);
  FVertScrollBar->SetWidth(GetScrollBarSize());
  FVertScrollBar->SetAlign(TAlign::alRight);
  FVertScrollBar->SetParent(this);
  FHorzScrollBar = new TCustomXPScrollBar(this);
  FHorzScrollBar->SetBelongsToControl(true);
  FHorzScrollBar->TabStop = false;
  FHorzScrollBar->SmallChange = 4;
  FHorzScrollBar->LargeChange = 40;
  FHorzScrollBar->SetVisible(false);
  FHorzScrollBar->SetAlign(TAlign::alClient);
  // The horizontal bar sits in this bottom panel together with the corner. The corner takes the
  // right end, so the bar filling the rest stops short of the vertical bar's column.
  FBottomPanel = new TXPNonScaledControl(this);
  FBottomPanel->SetHeight(GetScrollBarSize());
  FBottomPanel->SetAlign(TAlign::alBottom);
  FBottomPanel->SetVisible(false);
  FBottomPanel->SetParent(this);
  FCorner = new TXPNonScaledControl(this);
  FCorner->SetWidth(GetScrollBarSize());
  FCorner->SetAlign(TAlign::alRight);
  FCorner->SetParent(FBottomPanel);
  FHorzScrollBar->SetParent(FBottomPanel);
  FScrollTimer->SetEnabled(false);
  FScrollTimer->OnTimer = [this](::TObject*) { AutoScrollTick(); };

  FVertScrollBar->OnChange = [this](::TObject*) {
    if (!ColumnMode()) SetTopIndex(FVertScrollBar->Position());
  };
  FHorzScrollBar->OnChange = [this](::TObject*) {
    // The bar counts columns while FTopIndex counts items: position 2 with ten rows to a column
    // gives top item 20.
    if (ColumnMode()) SetTopIndex(FHorzScrollBar->Position() * std::max(FColumnCount, 1));
    else SetHorzDelta(FHorzScrollBar->Position());
  };
}

TCustomXPListBox::~TCustomXPListBox() {
  // The callback captures this list box and must not run while its members are being taken down.
  FItems->OnChange = nullptr;
  FScrollTimer->SetEnabled(false);
}

void TCustomXPListBox::CreateParams(TCreateParams& params) {
  TXPCustomControl::CreateParams(params);
  // The border is part of the window's styles, which is why SetBorderStyle has to recreate the
  // window.
  if (FBorderStyle == TBorderStyle::bsSingle) {
    if (GetLookAndFeelMode() != TLookAndFeelMode::lmClassic) params.Style |= WS_BORDER;
    else params.ExStyle |= WS_EX_CLIENTEDGE;
  }
  params.Style |= WS_CLIPCHILDREN;
}

void TCustomXPListBox::AdjustNonClientRect(TRect& rect) {
  if (GetLookAndFeelMode() == TLookAndFeelMode::lmClassic) return;
  // Takes one further pixel per side for the drawn frame. The max keeps a tiny window from turning
  // inside out: (0, 0, 1, 1) gives the empty (1, 1, 1, 1).
  rect = Rect(rect.Left + 1, rect.Top + 1, std::max(rect.Left + 1, rect.Right - 1), std::max(rect.Top + 1, rect.Bottom - 1));
}

// The result tells WM_NCPAINT whether the frame is dealt with; false leaves it to the base class.
bool TCustomXPListBox::PaintNonClientFrame() {
  if (GetLookAndFeelMode() == TLookAndFeelMode::lmClassic) return false;
  HTHEME theme = OpenThemeData(Handle(), "LISTBOX");
  if (!theme) return true;
  TRect window;
  GetWindowRect(Handle(), window);
  const int w = window.Width(), h = window.Height();
  // Half of what the client lacks in width, taken as the frame on all four sides: a window of 125
  // with a client of 121 gives 2.
  const int frame = (w - ClientWidth()) / 2;
  const int state = !Enabled() ? LBPSHV_DISABLED : Focused() ? LBPSHV_FOCUSED : LBPSHV_NORMAL;
  HDC dc = GetWindowDC(Handle());
  const int saved = SaveDC(dc);
  // Cuts out the interior so that just the ring is painted. The saved state brings the full clip
  // region back before the context is released.
  ExcludeClipRect(dc, frame, frame, w - frame, h - frame);
  DrawThemeBackground(theme, dc, LBCP_BORDER_HVSCROLL, state, Rect(0, 0, w, h), nullptr);
  RestoreDC(dc, saved);
  ReleaseDC(Handle(), dc);
  CloseThemeData(theme);
  return true;
}

void TCustomXPListBox::InvalidateFrame() {
  if (HandleAllocated() && GetLookAndFeelMode() != TLookAndFeelMode::lmClassic) RedrawWindow(Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

void TCustomXPListBox::CreateHandle() {
  TXPCustomControl::CreateHandle();
  // Earlier layout had no window to measure text with, so row height and scroll ranges are worked
  // out again here.
  Realign();
  UpdateRowHeight();
  UpdateScrollBars();
}

void TCustomXPListBox::ChangeScale(int M, int D) {
  TXPCustomControl::ChangeScale(M, D);
  FItemHeight = MulDiv(FItemHeight, M, D);
}

// ---- Properties ----

void TCustomXPListBox::SetAlphaNumericSorting(bool v) {
  if (v == FAlphaNumericSorting) return;
  FAlphaNumericSorting = v;
  // Switching the sorting off and on again makes the strings sort anew under the changed
  // comparison; setting true on a sorted list would change nothing.
  if (FItems->Sorted()) {
    FItems->SetSorted(false);
    FItems->SetSorted(true);
  }
  Invalidate();
}

void TCustomXPListBox::SetSorted(bool v) {
  FItems->SetSorted(v);
  Invalidate();
}

void TCustomXPListBox::SetColumns(int v) {
  v = std::max(v, 0);
  if (v == FColumns) return;
  FColumns = v;
  // Columns scroll by whole columns through FTopIndex, so a pixel offset from the plain list must
  // not remain.
  FHorzDelta = 0;
  UpdateRowHeight();
  UpdateScrollBars();
  Invalidate();
}

void TCustomXPListBox::SetItemHeight(int v) {
  // Heights of 0 or less are ignored. In the style lbStandard the stored value has no effect,
  // because UpdateRowHeight works out its own.
  if (v <= 0 || v == FItemHeight) return;
  FItemHeight = v;
  UpdateRowHeight();
  Invalidate();
}

void TCustomXPListBox::SetStyle(TXPListBoxStyle v) {
  if (v == FStyle) return;
  FStyle = v;
  UpdateRowHeight();
  Invalidate();
}

void TCustomXPListBox::SetUseCheckBoxes(bool v) {
  if (v == FUseCheckBoxes) return;
  FUseCheckBoxes = v;
  UpdateRowHeight();
  UpdateScrollBars();
  Invalidate();
}

void TCustomXPListBox::SetScrollBars(TXPScrollStyle v) {
  if (v == FScrollBars) return;
  FScrollBars = v;
  UpdateScrollBars();
  Invalidate();
}

void TCustomXPListBox::SetMultiSelect(bool v) {
  if (v == FMultiSelect) return;
  FMultiSelect = v;
  // Leaving multiple selection reduces it to the current item, the state that SetItemIndex then
  // maintains.
  if (!v)
    for (int i = 0; i < FItems->Count(); ++i) FItems->Item(i)->SetSelected(i == FItemIndex);
  Invalidate();
}

void TCustomXPListBox::SetBorderStyle(TBorderStyle v) {
  if (v == FBorderStyle) return;
  FBorderStyle = v;
  RecreateWnd();
}

bool TCustomXPListBox::GetSelected(int index) const {
  const TXPListItem* item = FItems->Item(index);
  return item && item->Selected();
}

void TCustomXPListBox::SetSelected(int index, bool v) {
  TXPListItem* item = FItems->Item(index);
  if (!item || item->Selected() == v) return;
  item->SetSelected(v);
  // In single selection SetItemIndex does the repainting, so only multiple selection needs it
  // here.
  if (FMultiSelect) InvalidateItem(index);
}

TCheckBoxState TCustomXPListBox::GetState(int index) const {
  const TXPListItem* item = FItems->Item(index);
  return item ? item->State : cbUnchecked;
}

void TCustomXPListBox::SetState(int index, TCheckBoxState v) {
  TXPListItem* item = FItems->Item(index);
  if (!item || item->State == v) return;
  item->State = v;
  InvalidateCheckCell(index);
  // Fires for a change made by the program as well as by a click, but not when the state stays the
  // same.
  if (FUseCheckBoxes) ClickCheck();
}

int TCustomXPListBox::SelCount() const {
  // -1 marks single selection, where a count has no meaning.
  if (!FMultiSelect) return -1;
  int n = 0;
  for (int i = 0; i < FItems->Count(); ++i) n += FItems->Item(i)->Selected() ? 1 : 0;
  return n;
}

void TCustomXPListBox::ClearSelection() {
  if (!FMultiSelect) {
    SetItemIndex(-1);
    return;
  }
  // In multiple selection the current item stays current; just the selected marks go.
  for (int i = 0; i < FItems->Count(); ++i) SetSelected(i, false);
}

void TCustomXPListBox::SelectAll() {
  if (!FMultiSelect) return;
  for (int i = 0; i < FItems->Count(); ++i) SetSelected(i, true);
}

void TCustomXPListBox::ClickCheck() {
  if (OnClickCheck) OnClickCheck(this);
}

void TCustomXPListBox::ItemsChanged() {
  if (OnSelectionChanged) OnSelectionChanged(this);
}

// ---- Index setters ----

void TCustomXPListBox::SetItemIndex(int index) {
  const int count = FItems->Count();
  // While the mouse button is down a negative index means the first item, so dragging above the
  // list does not lose the current item.
  if (index < 0) index = FMouseDown && count > 0 ? 0 : -1;
  // Also turns 0 into -1 when the list is empty.
  if (index >= count) index = count - 1;
  const bool byMouse = FItemIndexByMouse;
  // The mark holds for one call. It is cleared before the early return below, so it cannot leak
  // into a later change made by keys or program.
  FItemIndexByMouse = false;
  if (index == FItemIndex) return;
  const int old = FItemIndex;
  FItemIndex = index;
  // In single selection the selected marks follow the current item here; with multiple selection
  // the callers decide them. Item answers null for -1 or a deleted old index.
  if (!FMultiSelect) {
    if (TXPListItem* item = FItems->Item(old)) item->SetSelected(false);
    if (TXPListItem* item = FItems->Item(index)) item->SetSelected(true);
  }
  if (index < 0) {
    InvalidateItem(old);
  } else if (index >= FTopIndex && index < FTopIndex + FVisibleCount) {
    InvalidateItem(old);
    InvalidateItem(index);
  } else if (byMouse) {
    // A row picked by mouse outside the full rows, such as a partly shown last one, is repainted
    // but not scrolled, so the list does not move under the pointer.
    InvalidateFrom(std::min(old < 0 ? index : old, index));
  } else {
    int top = index;
    // Scrolls just far enough: with ten visible rows, index 15 below the view gives top 6, so it
    // becomes the last full row. An index above the view becomes the top row itself.
    if (index >= FTopIndex + FVisibleCount && FVisibleCount > 0 && !ColumnMode()) top = index - FVisibleCount + 1;
    SetTopIndex(top);
    Invalidate();
  }
  UpdateScrollBars();
  // A mouse pick raises no click here, because csClickEvents already provides one for the press
  // and release.
  if (index >= 0 && FSuppressChange == 0 && !byMouse) Click();
}

void TCustomXPListBox::SetTopIndex(int index) {
  const int count = FItems->Count();
  if (ColumnMode()) {
    const int rows = std::max(FColumnCount, 1);
    // The last page ends with the last column: 45 items in columns of ten need five columns, so
    // with three showing the largest top is 50 - 30 = 20.
    index = std::min(index, std::max(ColumnsNeeded() * rows - FVisibleCount, 0));
    // Rounds down to the start of a column, so 17 becomes 10.
    index = index / rows * rows;
  } else {
    index = std::min(index, count - FVisibleCount);
  }
  // A list shorter than the view makes the limit above negative.
  index = std::max(index, 0);
  // This also ends the round trip through the scroll bar: UpdateScrollBars sets the bar's
  // position, and a resulting OnChange comes back here with the value already stored.
  if (index == FTopIndex) return;
  FTopIndex = index;
  UpdateScrollBars();
  Invalidate();
}

void TCustomXPListBox::AfterDelete() {
  // Passing the old value on purpose: fewer items may lower the largest allowed top.
  SetTopIndex(FTopIndex);
  RunWithCounterRaised(FSuppressChange, [&] { SetItemIndex(FItemIndex); });  // clamped to the new last item, without a click
  UpdateItemsAreaWidth();
  UpdateScrollBars();
}

// ---- Layout ----

int TCustomXPListBox::GetTextHeight() {
  TTextMetric tm{};
  Canvas().SetFont(Font());
  GetTextMetrics(Canvas().Handle(), tm);
  return tm.tmHeight;
}

int TCustomXPListBox::GetCheckColumnWidth() { return FUseCheckBoxes ? GetItemCheckBoxSize().cx + 2 : 0; }

TColor TCustomXPListBox::GetBackColor() { return Enabled() ? XPWindowColor : XPLightColor; }

int TCustomXPListBox::GetItemTextWidth(int index) {
  TRect r{0, 0, 0, 0};
  Canvas().SetFont(Font());
  // Measured with ampersands as ordinary characters, to match the drawing in DrawItemText.
  DrawText(Canvas().Handle(), FItems->Strings(index), r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  return r.Width();
}

// Row height is the root of the layout. The style lbStandard derives it from text and check box,
// the other styles start from FItemHeight, and AdjustItemHeight may change the value before the
// lower limits apply.
void TCustomXPListBox::UpdateRowHeight() {
  int h = FItemHeight;
  if (FStyle == lbStandard) {
    // A placeholder: the text height raises it below as soon as there is a window to measure with.
    if (!FUseCheckBoxes) h = 1;
    else if (GetLookAndFeelMode() != TLookAndFeelMode::lmClassic) h = GetItemCheckBoxSize().cy + 3;
    else h = GetCheckBoxSize().cy;
  }
  AdjustItemHeight(h);
  if (HandleAllocated() && FStyle == lbStandard) h = std::max(h, GetTextHeight());
  // At least 1, because hit testing divides by it.
  FUsedItemHeight = std::max(h, 1);
  UpdateVisibleSize();
}

void TCustomXPListBox::UpdateVisibleSize() {
  const TRect area = GetItemsRect();
  // Bars that are showing take their room from the items, so this has to run again whenever one
  // appears or goes.
  FVisibleAreaSize.cy = area.Height() - (FBottomPanel->Visible() ? FBottomPanel->Height() : 0);
  FVisibleAreaSize.cx = area.Width() - (FVertScrollBar->Visible() ? FVertScrollBar->Width() : 0);
  const int rows = RowsPerPage();
  if (ColumnMode()) {
    FColumnCount = rows;
    // A page in columns: three columns of twelve rows show 36 items.
    FVisibleCount = FColumns * rows;
  } else {
    FColumnCount = 0;
    FVisibleCount = rows;
  }
}

// Counts full rows only, 12 for a height of 200 and rows of 16, and at least one, so that paging
// and divisions keep working in a tiny window.
int TCustomXPListBox::RowsPerPage() const { return std::max(FVisibleAreaSize.cy / std::max(FUsedItemHeight, 1), 1); }

// Rounds up: 45 items with ten to a column give 44 / 10 + 1 = 5.
int TCustomXPListBox::ColumnsNeeded() const { return (FItems->Count() - 1) / std::max(FColumnCount, 1) + 1; }

void TCustomXPListBox::UpdateItemsAreaWidth() {
  if (ColumnMode()) {
    FItemsAreaWidth = ItemWidth();
  } else {
    // Measures every non-empty text, which grows with the list; fill long lists inside an update
    // block. Without a window just the fixed margins count.
    int widest = 0;
    if (HandleAllocated())
      for (int i = 0; i < FItems->Count(); ++i)
        if (!FItems->Strings(i).empty()) widest = std::max(widest, GetItemTextWidth(i));
    FItemsAreaWidth = widest + 4 + GetCheckColumnWidth();
  }
  UpdateScrollBars();
}

int TCustomXPListBox::ItemWidth() {
  if (ColumnMode()) return FVisibleAreaSize.cx / FColumns;
  switch (FScrollBars) {
    case pssHorizontal:
    case pssBoth:
    case pssAuto:
    // Where the list can scroll sideways, rows are as wide as the widest item, so a selection bar
    // reaches across the whole scrolled width.
    case pssAutoHorizontal: return std::max(FVisibleAreaSize.cx, FItemsAreaWidth);
    default: return FVisibleAreaSize.cx;
  }
}

TPoint TCustomXPListBox::ItemOrigin(int index) {
  const TRect area = GetItemsRect();
  const int i = index - FTopIndex;
  if (ColumnMode()) {
    const int n = std::max(FColumnCount, 1);
    // With ten rows to a column, a width of 60 and top item 0, item 23 lies in column 2, row 3, so
    // its left edge is at 120 plus the area's left.
    return {ItemWidth() * (i / n) + area.Left, (i % n) * FUsedItemHeight + area.Top};
  }
  // Works for items outside the view too: those above the top get a position above the area.
  return {area.Left - FHorzDelta, i * FUsedItemHeight + area.Top};
}

void TCustomXPListBox::UpdateScrollBars() {
  if (!FVertScrollBar || !FHorzScrollBar) return;
  const int count = FItems->Count();
  // Visibility, each change re-measuring the other direction.
  bool vertical = false;
  if (!ColumnMode()) {
    vertical = FScrollBars == pssVertical || FScrollBars == pssBoth ||
               ((FScrollBars == pssAuto || FScrollBars == pssAutoVertical) && FVisibleCount < count);
  }
  if (vertical != FVertScrollBar->Visible()) {
    FVertScrollBar->SetVisible(vertical);
    // Must happen before the horizontal test below, because a vertical bar that appears narrows
    // the view and may make the widest item too wide.
    UpdateVisibleSize();
  }
  bool horizontal;
  const bool autoH = FScrollBars == pssAuto || FScrollBars == pssAutoHorizontal;
  if (ColumnMode()) horizontal = FScrollBars == pssHorizontal || FScrollBars == pssBoth || (autoH && FColumns < ColumnsNeeded());
  else horizontal = FScrollBars == pssHorizontal || FScrollBars == pssBoth || (autoH && FVisibleAreaSize.cx < FItemsAreaWidth);
  if (horizontal != FBottomPanel->Visible()) {
    FBottomPanel->SetVisible(horizontal);
    FHorzScrollBar->SetVisible(horizontal);
    // With the bar gone the user could not scroll back, so the offset returns to 0.
    if (!horizontal) FHorzDelta = 0;
    UpdateVisibleSize();
  }
  FCorner->SetVisible(vertical);
  // Ranges.
  if (!ColumnMode()) {
    // The page is dropped before the range changes, since the old page may not fit into the new
    // range.
    FVertScrollBar->SetPageSize(0);
    if (count > 0) {
      FVertScrollBar->SetParams(FTopIndex, 0, count - 1);
      // With 25 items and ten visible the range is 0 to 24 and the page 10. A Windows scroll bar
      // then stops at 24 - 10 + 1 = 15, the same limit that SetTopIndex applies.
      FVertScrollBar->SetPageSize(std::min(FVisibleCount, count - 1));
      // One row less than a page, so that a row from the previous page stays in view.
      FVertScrollBar->LargeChange = std::max(FVertScrollBar->PageSize() - 1, 1);
    }
  }
  FHorzScrollBar->SetPageSize(0);
  if (FItemsAreaWidth == 0) return;
  if (!ColumnMode()) {
    FHorzScrollBar->SetParams(FHorzDelta, 0, FItemsAreaWidth - 1);
    FHorzScrollBar->SetPageSize(std::min(FVisibleAreaSize.cx, FItemsAreaWidth - 1));
  } else if (count > 0) {
    // In columns the bar counts columns, so the top item is converted to its column.
    FHorzScrollBar->SetParams(FTopIndex / std::max(FColumnCount, 1), 0, ColumnsNeeded() - 1);
    int page = FColumns;
    if (count - 1 < page) page = count - 1;
    FHorzScrollBar->SetPageSize(std::max(page, 0));
    FHorzScrollBar->LargeChange = std::max(FHorzScrollBar->PageSize() - 1, 1);
  }
}

void TCustomXPListBox::SetHorzDelta(int v) {
  // With items 300 wide in a view of 200 the offset runs from 0 to 100; when everything fits it is
  // 0.
  v = ColumnMode() ? 0 : std::clamp(v, 0, std::max(FItemsAreaWidth - FVisibleAreaSize.cx, 0));
  if (v == FHorzDelta) return;
  FHorzDelta = v;
  FHorzScrollBar->SetPosition(v);
  Invalidate();
}

// With existing set, positions outside the items give marker values: one before the top item for a
// point above, one past the page for a point below the columns, and -1 below the last row of a
// plain list. Without it the index is simply extrapolated and the caller has to clamp it.
int TCustomXPListBox::ItemAtPos(TPoint p, bool existing) {
  const TRect area = GetItemsRect();
  const int x = p.X - area.Left, y = p.Y - area.Top;
  if (y < 0 && existing) return FTopIndex - 1;
  if (ColumnMode()) {
    if (existing && y >= FColumnCount * FUsedItemHeight) return FTopIndex + FVisibleCount;
    // The reverse of ItemOrigin: with columns 60 wide and ten rows each, x 130 in row 3 gives 2 *
    // 10 + 3 = 23, counted from the top item.
    return (x / std::max(ItemWidth(), 1)) * FColumnCount + y / FUsedItemHeight + FTopIndex;
  }
  const int row = y / FUsedItemHeight;
  // The extra row lets a partly visible last row be hit. With 25 items, top 20 and ten visible
  // rows, the limit is min(11, 5) = 5, so the space below item 24 gives -1.
  if (existing && row >= std::min(FVisibleCount + 1, FItems->Count() - FTopIndex)) return -1;
  return row + FTopIndex;
}

TRect TCustomXPListBox::ItemRect(int index) {
  if (index < 0 || index >= FItems->Count()) return TRect{0, 0, 0, 0};
  const TPoint o = ItemOrigin(index);
  return TRect{o.X + GetCheckColumnWidth(), o.Y, o.X + ItemWidth(), o.Y + FUsedItemHeight};
}

TRect TCustomXPListBox::CheckCellRect(int index) {
  const TPoint o = ItemOrigin(index);
  return TRect{o.X, o.Y, o.X + GetCheckColumnWidth(), o.Y + FUsedItemHeight};
}

// ---- Repaint ----

void TCustomXPListBox::InvalidateItem(int index) {
  // Accepting -1 lets callers pass an old index without checking whether there was an item.
  if (!HandleAllocated() || index < 0) return;
  const TPoint o = ItemOrigin(index);
  const TRect r{o.X, o.Y, o.X + ItemWidth(), o.Y + FUsedItemHeight};
  // No erasing is asked for, because the painting fills its own background; erasing first would
  // flicker.
  InvalidateRect(FHandle, &r, false);
}

// The index is not used: the whole control is repainted, whatever the position.
void TCustomXPListBox::InvalidateFrom(int) { Invalidate(); }

void TCustomXPListBox::InvalidateCheckCell(int index) {
  if (!HandleAllocated() || index < 0) return;
  const TRect r = CheckCellRect(index);
  InvalidateRect(FHandle, &r, false);
}

// ---- Painting ----

void TCustomXPListBox::Paint() {
  PaintBackground();
  HDC dc = Canvas().Handle();
  HRGN saved = nullptr;
  const TRect area = GetItemsRect();
  // Confines the rows to the view, since a partly visible last row and rows wider than the view
  // would otherwise run past its edges.
  BeginClipRect(dc, TRect{area.Left, area.Top, area.Left + FVisibleAreaSize.cx, area.Top + FVisibleAreaSize.cy}, saved,
                false);
  // Inclusive on purpose: the row after the last full one may be partly visible. With ten full
  // rows from item 0, items 0 to 10 are drawn.
  const int last = FTopIndex + std::min(FVisibleCount, FItems->Count() - FTopIndex);
  for (int i = FTopIndex; i <= last && i < FItems->Count(); ++i) {
    // Columns and design time use the built-in drawing even when the owner-drawn style is set.
    if (FStyle == lbOwnerDrawFixed && !ColumnMode() && !IsDesigning()) DrawOwnerItem(i);
    else DrawItem(i);
  }
  EndClipRect(dc, saved);
}

void TCustomXPListBox::PaintBackground() {
  TCanvas& canvas = Canvas();
  const TRect area = GetItemsRect();
  const int rows = ColumnMode() ? std::max(FColumnCount, 1) : FVisibleCount;
  const int n = std::max(0, std::min(rows, FItems->Count() - FTopIndex));
  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  canvas.Brush().SetColor(GetBackColor());
  const int right = area.Left + FVisibleAreaSize.cx, bottom = area.Top + FVisibleAreaSize.cy;
  if (ColumnMode()) {
    // Everything not covered by an item of the page.
    const int shown = std::max(0, std::min(FVisibleCount, FItems->Count() - FTopIndex));
    // With 17 items left in columns of ten, full is 1 and rest is 7. The fills cover column 1
    // below its seventh row, everything from column 2 to the right, and the strip under the rows.
    const int full = shown / std::max(FColumnCount, 1), rest = shown % std::max(FColumnCount, 1);
    const int w = ItemWidth();
    canvas.FillRect(TRect{area.Left + full * w, area.Top + rest * FUsedItemHeight, area.Left + (full + 1) * w, bottom});
    canvas.FillRect(TRect{area.Left + (full + (rest ? 1 : 0)) * w, area.Top, right, bottom});
    canvas.FillRect(TRect{area.Left, area.Top + n * FUsedItemHeight, right, bottom});
  } else if (n < FVisibleCount + 1) {
    canvas.FillRect(TRect{area.Left, area.Top + n * FUsedItemHeight, right, bottom});
  }
  // With the focus but no current item, the frame goes around the first row's place, so the user
  // still sees where the focus is.
  if (Focused() && FItemIndex < 0 && FTopIndex == 0) {
    const TRect focus{area.Left + GetCheckColumnWidth(), area.Top, area.Left + ItemWidth(), area.Top + FUsedItemHeight};
    // DrawFocusRect depends on the context's text and background colours; fixed values make it
    // look the same whatever was drawn before.
    SetTextColor(canvas.Handle(), 0);
    SetBkColor(canvas.Handle(), 0xFFFFFF);
    canvas.DrawFocusRect(focus);
  }
}

void TCustomXPListBox::DrawItem(int index) {
  TCanvas& canvas = Canvas();
  if (FUseCheckBoxes) DrawCheckBox(index);
  const TPoint o = ItemOrigin(index);
  TRect r{o.X + GetCheckColumnWidth(), o.Y, o.X + ItemWidth(), o.Y + FUsedItemHeight};
  const bool selected = GetSelected(index);
  TColor fill, ink;
  // A disabled list still shows which items are selected, but in the grey scheme colours.
  if (Enabled()) {
    fill = selected ? XPSelectionColor : XPWindowColor;
    ink = selected ? XPSelectionTextColor : Font().Color();
  } else {
    fill = selected ? XPShadowColor : XPLightColor;
    ink = selected ? XPLightColor : XPShadowColor;
  }
  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  canvas.Brush().SetColor(fill);
  canvas.FillRect(r);
  TRect text = r;
  if (ColumnMode()) {
    text.Left += 2;
    text.Right -= 2;
  } else {
    text.Left += 2;
  }
  // The font is copied to the canvas before its colour changes, so the control's own font stays as
  // it is. DrawItemText takes font and colour from the canvas.
  canvas.Font().Assign(&Font());
  canvas.Font().SetColor(ink);
  DrawItemText(index, text);
  if (Focused() && index == FItemIndex) {
    TRect focus = r;
    // A row can be wider than the view; cutting the frame there keeps its right side visible.
    focus.Right = std::min(focus.Right, GetItemsRect().Left + FVisibleAreaSize.cx);
    SetTextColor(canvas.Handle(), 0);
    SetBkColor(canvas.Handle(), 0xFFFFFF);
    canvas.DrawFocusRect(focus);
  }
}

void TCustomXPListBox::DrawItemText(int index, const TRect& rect) {
  TCanvas& canvas = Canvas();
  DrawControlText(canvas, rect, FItems->Strings(index), canvas.Font(), canvas.Font().Color(), TAlignment::taLeftJustify,
                  TTextLayout::tlCenter, TXPDrawCaptionFlags{dcfNoPrefix}, TEllipsisPosition::epNone, 100);
}

void TCustomXPListBox::DrawOwnerItem(int index) {
  if (!OnDrawItem) return;
  const TPoint o = ItemOrigin(index);
  TOwnerDrawState state = 0;
  if (GetSelected(index)) state |= odSelected;
  if (!Enabled()) state |= odDisabled;
  if (GetChecked(index)) state |= odChecked;
  if (index == FItemIndex) state |= odFocused;
  if (index == FHotIndex) state |= odHotLight;
  // The rectangle includes the check column, which is not drawn for such rows: the handler gets
  // odChecked and draws the mark itself.
  OnDrawItem(this, index, TRect{o.X, o.Y, o.X + ItemWidth(), o.Y + FUsedItemHeight}, state);
}

void TCustomXPListBox::DrawCheckBox(int index) {
  TCanvas& canvas = Canvas();
  HDC dc = canvas.Handle();
  const TRect cell = CheckCellRect(index);
  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  canvas.Brush().SetColor(GetBackColor());
  canvas.FillRect(cell);
  if (index >= FItems->Count()) return;
  // The image holds its cells in groups of four, normal, hot, pressed and disabled, for unchecked,
  // checked and grayed in turn. A checked box under the pointer is cell 4 + 1 = 5, at 65 to 78.
  const int s = !Enabled() ? 3 : index == FPressedIndex ? 2 : index == FHotIndex ? 1 : 0;
  const TCheckBoxState state = GetState(index);
  const int mark = state == cbChecked ? 4 : state == cbGrayed ? 8 : 0;
  if (GetLookAndFeelMode() == TLookAndFeelMode::lmOwnLook) {
    if (TAlphaImage* image = xpbuttons::TResourceManager::CheckBox(); image && !image->Empty()) {
      const int y = cell.Top + (cell.Height() - 13) / 2;
      DrawCenteredBitmap(Bounds(cell.Left, y, 13, 13), TRect{0, (s + mark) * 13, 13, (s + mark + 1) * 13}, dc, true,
                         image->Handle());
    }
  } else {
    const TSize size = GetCheckBoxSize();
    TRect box = Bounds(cell.Left + 1, cell.Top + (cell.Height() - size.cy) / 2, size.cx, size.cy);
    UINT flags = DFCS_BUTTONCHECK | DFCS_ADJUSTRECT;
    if (!Enabled() || state == cbGrayed) flags |= DFCS_INACTIVE;
    if (index == FHotIndex) flags |= DFCS_HOT;
    if (index == FPressedIndex) flags |= DFCS_PUSHED;
    // A grayed box counts as checked too; together with DFCS_INACTIVE it appears as a dimmed mark.
    if (state != cbUnchecked) flags |= DFCS_CHECKED;
    DrawFrameControl(dc, box, DFC_BUTTON, flags);
  }
}

// ---- Mouse ----

void TCustomXPListBox::WndProc(TMessage& m) {
  if (!IsDesigning() && (m.Msg == WM_LBUTTONDOWN || m.Msg == WM_LBUTTONDBLCLK) && DragMode == TDragMode::dmAutomatic &&
      !Dragging()) {
    // Dispatched to the handlers; a drag starts from the first move instead.
    ControlState |= csLButtonDown;
    Dispatch(m);
    return;
  }
  TXPCustomControl::WndProc(m);
}

void TCustomXPListBox::MouseDownAt(TPoint p, TShiftState shift) {
  FMouseDown = true;
  if (CanFocus() && !Focused()) SetFocus();
  // A press on one of the bars has given the list the focus but must not change the selection.
  if ((FVertScrollBar->Visible() && FVertScrollBar->BoundsRect().Contains(p)) ||
      (FBottomPanel->Visible() && FBottomPanel->BoundsRect().Contains(p)))
    return;
  const int x = p.X - GetItemsRect().Left;
  const int checkWidth = GetCheckColumnWidth();
  // In columns the check cell repeats in each column, so x is reduced to its place inside one: 130
  // with a width of 60 gives 10. In a plain list the cells scroll with the text, hence the offset.
  const bool inCheck = FUseCheckBoxes && (ColumnMode() ? x % std::max(ItemWidth(), 1) < checkWidth : x < checkWidth - FHorzDelta);
  if (inCheck) {
    // The press just marks the box. Its state changes on release, and only over the same item, so
    // the user can still back out by moving away.
    FPressedIndex = ItemAtPos(p, true);
    InvalidateCheckCell(FPressedIndex);
    return;
  }
  FItemIndexByMouse = true;
  const int index = ItemAtPos(p, true);
  // A press below the last item gives -1 and leaves the current item as it was.
  if (index >= 0) SetItemIndex(index);
  // Needed although SetItemIndex clears the mark, because the call may have been skipped.
  FItemIndexByMouse = false;
  // The anchor of a range. A Shift click keeps the earlier one, so several such clicks in a row
  // extend from the same item.
  if (!FMultiSelect || !shift.Contains(ssShift)) FSelStartIndex = FItemIndex;
  FPredIndex = FItemIndex;
  if ((shift.Contains(ssCtrl) && !shift.Contains(ssShift)) || (FMultiSelect && !ExtendedSelect)) {
    // Remembers whether this press selects or unselects, and a following drag gives the same state
    // to the items it passes.
    FSelState = FMultiSelect ? !GetSelected(FItemIndex) : true;
    SetSelected(FItemIndex, FSelState);
  } else {
    if (FMultiSelect)
      for (int i = 0; i < FItems->Count(); ++i) SetSelected(i, i == FItemIndex);
    FSelState = true;
    if (FMultiSelect && shift.Contains(ssShift))
      for (int i = std::min(FSelStartIndex, FItemIndex); i <= std::max(FSelStartIndex, FItemIndex); ++i) SetSelected(i, true);
  }
}

// Called for drag moves and timer ticks. It extends the selection from the anchor to the given
// item and then makes that item current without a click.
void TCustomXPListBox::ExtendTo(int index) {
  FLightedIndex = index;
  if (index == -1) return;
  if (index != FPredIndex) {
    if (!FMultiSelect) {
      // only the current item stays selected (the item index setter does that)
    } else if (ExtendedSelect) {
      // Flipping the items passed since the last call undoes the part of the range being left,
      // then the range from the anchor is set again. With anchor 3, previous 6 and new 5, items 5
      // and 6 go off and 3 to 5 go on, leaving 6 unselected.
      for (int i = std::min(FPredIndex, index); i <= std::max(FPredIndex, index); ++i)
        if (i >= 0) SetSelected(i, !GetSelected(i));
      for (int i = std::min(FSelStartIndex, index); i <= std::max(FSelStartIndex, index); ++i)
        if (i >= 0) SetSelected(i, FSelState);
    }
    FPredIndex = index;
  }
  FItemIndexByMouse = true;
  SetItemIndex(index);
  FItemIndexByMouse = false;
}

void TCustomXPListBox::UpdateHot(TPoint p) {
  const int hot = ClientRect().Contains(p) ? ItemAtPos(p, true) : -1;
  if (hot == FHotIndex) return;
  // Only the check cells look different under the pointer, so just the old and new ones are
  // repainted.
  InvalidateCheckCell(FHotIndex);
  FHotIndex = hot;
  InvalidateCheckCell(FHotIndex);
}

void TCustomXPListBox::AutoScrollTick() {
  TPoint p;
  // The position is asked from the system because no mouse message arrives while the pointer rests
  // outside the list; the timer keeps the scrolling going.
  GetCursorPos(p);
  const TPoint local = ScreenToClient(p);
  const int index = ItemAtPos(local, false);
  if (local.Y < 0) SetTopIndex(FTopIndex - 1);
  else SetTopIndex(FTopIndex + 1);
  ExtendTo(std::clamp(index, 0, FItems->Count() - 1));
}

void TCustomXPListBox::MouseLeave(TMessage& m) {
  TXPCustomControl::MouseLeave(m);
  InvalidateCheckCell(FHotIndex);
  FHotIndex = FLightedIndex = -1;
}

// ---- Keys ----

void TCustomXPListBox::ApplyKeySelection(TShiftState shift) {
  if (!FMultiSelect || !shift.Contains(ssShift)) {
    // A move without Shift selects just the new item, but only with ExtendedSelect; otherwise the
    // marks stay and Space toggles them.
    if (FMultiSelect && ExtendedSelect)
      for (int i = 0; i < FItems->Count(); ++i) SetSelected(i, i == FItemIndex);
    FSelStartIndex = FItemIndex;
  } else if (ExtendedSelect) {
    // Clears the stretch just travelled, then selects from the anchor: with anchor 2, previous 6
    // and current 5, items 5 and 6 go off and 2 to 5 go on.
    for (int i = std::min(FPredIndex, FItemIndex); i <= std::max(FPredIndex, FItemIndex); ++i)
      if (i >= 0) SetSelected(i, false);
    for (int i = std::min(FSelStartIndex, FItemIndex); i <= std::max(FSelStartIndex, FItemIndex); ++i)
      if (i >= 0) SetSelected(i, true);
  }
  FPredIndex = FItemIndex;
}

void TCustomXPListBox::KeyDown(WORD& key, TShiftState shift) {
  TXPCustomControl::KeyDown(key, shift);
  // A key handler may have consumed the key by setting it to 0.
  if (key == 0) return;
  bool handled = true;
  {
    // Multi-selection moves without a click; the one click follows below.
    const TScopedCounter suppress(FSuppressChange, FMultiSelect);
    switch (key) {
      case VK_SPACE:
        if (FUseCheckBoxes && FItemIndex >= 0) SetChecked(FItemIndex, !GetChecked(FItemIndex));
        if (!ExtendedSelect) SetSelected(FItemIndex, !GetSelected(FItemIndex));
        // Space does not move the current item, so the range handling below must not run and reset
        // the selection.
        handled = false;
        break;
      // Moves by one row less than a page: from 20 with ten visible rows to 11. For the downward
      // keys SetItemIndex does the clamping at the end.
      case VK_PRIOR: SetItemIndex(std::max(FItemIndex - FVisibleCount + 1, 0)); break;
      case VK_NEXT: SetItemIndex(FItemIndex + FVisibleCount - 1); break;
      case VK_END: SetItemIndex(FItems->Count() - 1); break;
      case VK_HOME: SetItemIndex(0); break;
      // Left and Right move by a whole column. In a plain list FColumnCount is 0, so a current
      // item stays where it is.
      case VK_LEFT: SetItemIndex(std::max(FItemIndex - FColumnCount, 0)); break;
      case VK_UP: SetItemIndex(GetPrevIndex()); break;
      case VK_RIGHT: SetItemIndex(FItemIndex + FColumnCount); break;
      case VK_DOWN: SetItemIndex(GetNextIndex()); break;
      default: handled = false; break;
    }
    if (handled) ApplyKeySelection(shift);
  }
  // Stands outside the block so that the counter is lowered again; with multiple selection a
  // movement key gives this one click, after the selection is complete.
  if (FMultiSelect && FSuppressChange == 0 && handled && FItemIndex >= 0) Click();
}

void TCustomXPListBox::KeyPress(char16_t& key) {
  TXPCustomControl::KeyPress(key);
  if (key == 0 || !AutoComplete) return;
  const uint64_t now = GetTickCount64();
  // A pause of at least AutoCompleteDelay starts a new search word.
  if (now - FLastTime >= AutoCompleteDelay) FFilter.clear();
  FLastTime = now;
  if (key == 8) {
    if (!FFilter.empty()) FFilter.pop_back();
  } else if (key >= 32 && !(key >= 0xD800 && key <= 0xDFFF)) {
    FFilter.push_back(key);
  } else if (key != 13 && key != 27) {
    key = 0;
    return;
  }
  // Enter and Escape go on unconsumed and leave the filter as it is; the other keys are set to 0
  // once used.
  if (key == 13 || key == 27) return;
  key = 0;
  FindPrefix();
}

void TCustomXPListBox::FindPrefix() {
  const int count = FItems->Count();
  if (count == 0) return;
  if (FFilter.empty()) {
    SetItemIndex(0);
    return;
  }
  // Falls back to shorter prefixes: if "abx" matches nothing, "ab" is tried and then "a". The
  // filter itself keeps the full text.
  for (std::size_t length = FFilter.size(); length > 0; --length) {
    const std::string prefix = LowerCase(Utf32ToUtf8(std::u32string_view(FFilter).substr(0, length)));
    for (int step = 1; step <= count; ++step) {
      // The search starts after the current item and wraps around, reaching the current one last:
      // with five items and current 3 the order is 4, 0, 1, 2, 3.
      const int i = (std::max(FItemIndex, -1) + step) % count;
      const std::string start = Utf8Substr(FItems->Strings(i), 0, length);
      if (LowerCase(start) != prefix) continue;
      if (FMultiSelect)
        for (int k = 0; k < count; ++k) SetSelected(k, false);
      // Silent, so that the one Click comes after the selected marks are in place.
      RunWithCounterRaised(FSuppressChange, [&] { SetItemIndex(i); });
      FSelStartIndex = i;
      if (FMultiSelect) SetSelected(i, true);
      Click();
      return;
    }
  }
}

// ---- Messages ----

void TCustomXPListBox::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The base class handles the press first; the selection follows.
      TXPCustomControl::Dispatch(m);
      MouseDownAt({m.XPos(), m.YPos()}, KeysToShiftState(m.WParam));
      return;
    case WM_MOUSEMOVE: {
      TXPCustomControl::Dispatch(m);
      const TPoint p{m.XPos(), m.YPos()};
      UpdateHot(p);
      if (!FMouseDown) return;
      if (DragMode == TDragMode::dmAutomatic && !Dragging()) {
        // With automatic dragging, the first move with the button down starts a drag instead of
        // extending the selection.
        BeginDrag(false);
        return;
      }
      // A press that began on a check box does not turn into a range selection.
      if (FPressedIndex >= 0) return;
      const TRect client = ClientRect();
      const int d = p.Y < client.Top ? client.Top - p.Y : p.Y >= client.Bottom ? p.Y - client.Bottom + 1 : 0;
      // The further the pointer is outside, the faster the scrolling: 20 pixels give a step every
      // 300 ms, 60 every 75 ms and 120 every 25 ms. Back inside, d is 0 and the timer stops.
      FScrollTimer->SetInterval(d > 100 ? 25 : d > 50 ? 75 : 300);
      FScrollTimer->SetEnabled(d > 0);
      ExtendTo(ItemAtPos(p, true) >= FItems->Count() ? FItems->Count() - 1 : ItemAtPos(p, true));
      return;
    }
    case WM_LBUTTONUP: {
      FMouseDown = false;
      const int pressed = FPressedIndex;
      // Reset before the state changes, so that the repaint no longer shows the box as pressed.
      FPressedIndex = -1;
      const TPoint p{m.XPos(), m.YPos()};
      if (pressed >= 0) {
        const int index = ItemAtPos(p, true);
        if (index == pressed && index < FItems->Count()) {
          const TCheckBoxState s = GetState(index);
          // The cycle runs unchecked, grayed when AllowGrayed is set, checked and back to
          // unchecked.
          SetState(index, s == cbChecked ? cbUnchecked : s == cbGrayed ? cbChecked : AllowGrayed ? cbGrayed : cbChecked);
        }
        InvalidateCheckCell(pressed);
      }
      FScrollTimer->SetEnabled(false);
      TXPCustomControl::Dispatch(m);
      return;
    }
    case WM_MOUSEWHEEL: {
      const int k = GET_WHEEL_DELTA_WPARAM(m.WParam) / WHEEL_DELTA;
      if (k != 0) {
        int step;
        if ((m.WParam & 0xFFFF) == MK_CONTROL) step = FVisibleCount - 1;
        else if (ColumnMode()) step = 1;
        else {
          // The usual three lines remain in force if the system setting cannot be read.
          UINT lines = 3;
          SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
          step = static_cast<int>(lines);
        }
        // A top item must start a column, so in columns the step becomes a number of whole
        // columns.
        if (ColumnMode()) step *= std::max(FColumnCount, 1);
        // Turning the wheel forward gives a positive k and moves up: one notch of three lines
        // takes top 10 to 7.
        SetTopIndex(FTopIndex - k * step);
        TPoint p;
        GetCursorPos(p);
        // The rows have moved under a pointer that did not, so the hot item is worked out again
        // without waiting for a mouse message.
        FLightedIndex = ItemAtPos(ScreenToClient(p), true);
        UpdateHot(ScreenToClient(p));
      }
      m.Result = 1;
      return;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TXPCustomControl::Dispatch(m);
      InvalidateItem(FItemIndex);
      Invalidate();
      InvalidateFrame();
      return;
    case WM_NCCALCSIZE:
      // The drawn frame's pixel is taken off first, and the base class then works on the reduced
      // rectangle.
      if (auto* params = reinterpret_cast<TNCCalcSizeParams*>(m.LParam)) AdjustNonClientRect(params->rgrc[0]);
      TXPCustomControl::Dispatch(m);
      return;
    case WM_NCPAINT:
      if (!PaintNonClientFrame()) TXPCustomControl::Dispatch(m);
      return;
    case WM_GETTEXTLENGTH:
      FText = FItemIndex >= 0 && FItemIndex < FItems->Count() ? FItems->Strings(FItemIndex) : std::string();
      m.Result = static_cast<LRESULT>(FText.size());
      return;
    case WM_GETTEXT: {
      // The current item's text itself, not one kept from an earlier WM_GETTEXTLENGTH.
      FText = FItemIndex >= 0 && FItemIndex < FItems->Count() ? FItems->Strings(FItemIndex) : std::string();
      m.Result = static_cast<LRESULT>(CopyMessageText(FText, m));
      return;
    }
    case WM_SETTEXT: {
      const std::string text = m.LParam ? reinterpret_cast<const char*>(m.LParam) : "";
      // Setting the text picks the first item that equals it exactly; without a match the current
      // item is cleared.
      int found = -1;
      for (int i = 0; i < FItems->Count() && found < 0; ++i)
        if (FItems->Strings(i) == text) found = i;
      SetItemIndex(found);
      m.Result = 1;
      return;
    }
    case WM_GETDLGCODE:
      TXPCustomControl::Dispatch(m);
      // Without these flags a dialog would use the arrow keys to move between controls and the
      // typed letters for accelerators.
      m.Result |= DLGC_WANTARROWS | DLGC_WANTCHARS;
      return;
    case CM_ENABLEDCHANGED:
      TXPCustomControl::Dispatch(m);
      Invalidate();
      InvalidateFrame();
      // The bars are controls of their own and need the new state passed on.
      FVertScrollBar->SetEnabled(Enabled());
      FHorzScrollBar->SetEnabled(Enabled());
      return;
    case CM_FONTCHANGED:
      TXPCustomControl::Dispatch(m);
      // In the style lbStandard the row height comes from the font.
      UpdateRowHeight();
      Invalidate();
      return;
    case WM_SIZE:
      TXPCustomControl::Dispatch(m);
      // The visible size has to be renewed first, since the column width and the scroll ranges are
      // derived from it.
      UpdateRowHeight();
      UpdateItemsAreaWidth();
      UpdateScrollBars();
      return;
    default: TXPCustomControl::Dispatch(m); return;
  }
}
