// The host's tree list: selection block, drawing, area selection with auto-pan, editing, change
// blocks and saving. The clipboard operations are in XPTreeListClipboard.cpp.
#include "xp/controls/XPTreeList.h"

#include <algorithm>
#include <cmath>

#include "platform/SpecialFolders.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/treelist/InplaceEdit.h"
#include "xp/XPUtils.h"
#include "xp/controls/XPTreeListServices.h"

using namespace gui;

namespace {

// The timer's id only has to be unique within this window. WndProc compares WM_TIMER's WParam with
// it and passes other timers on to the inherited handler.
constexpr UINT_PTR kAutoPanTimerId = 99;

// The high bit of the key state makes the value negative while the key is held. DoChangeNode and
// DoChangeColumn receive no shift state of their own, so they ask for it here.
bool ShiftDown() { return gui::GetKeyState(VK_SHIFT) < 0; }

// A control colour with each of red, green and blue times 0.91 (rounded, clamped).
TColor ShadeOf(TColor color) {
  const COLORREF rgb = ColorToRGBValue(color);
  auto part = [](int v) { return std::clamp(static_cast<int>(std::lround(v * 0.91)), 0, 255); };
  // The factor turns 255 into 232 (0xE8), so plain white becomes 0xE8E8E8, the same grey
  // DoDrawCell uses when no local colour is set.
  return static_cast<TColor>(RGB(part(GetRValue(rgb)), part(GetGValue(rgb)), part(GetBValue(rgb))));
}

}  // namespace

// The starting setup selects by cell, because aoRowSelect is left out of Options. With aoRowSelect
// added, DoChangeNode widens the block to all visible columns whenever a node gets the focus. The
// flat look also means that the inherited border is drawn; FBorderColor takes effect under
// lfUltraFlat.
TXPTreeList::TXPTreeList(TComponent* owner) : TdxTreeList(owner) {
  InstallXPTreeListServices();
  HeaderPanelRowCount = 1;
  SetBorderStyle(TdxBorderStyle::bsNone);
  SetLookAndFeel(TdxLookAndFeel::lfFlat);
  Options = {aoColumnSizing, aoEditing, aoMultiSelect, aoImmediateEditor, aoAutoWidth, aoAutoSort};
  SetOptionsEx({aoUseBitmap, aoBandHeaderWidth, aoAutoCalcPreviewLines, aoBandSizing, aoBandMoving, aoDragScroll,
                aoDragExpand, aoShowHourGlass, aoMultiSort, aoAutoSortRefresh, aoAutoSearch});
  TreeLineColor = clGrayText;
  ShowGrid = true;
  GridLineColor = clBtnFace;
  ShowRoot = false;
  ShowLines = false;
  DoubleBuffered = true;
}

TXPTreeList::~TXPTreeList() {
  // The timer belongs to the window, so without a window there is nothing to stop.
  if (AutoPanTimer && HandleAllocated()) KillTimer(Handle(), AutoPanTimer);
}

// ---- Properties ----

void TXPTreeList::SetSelectionDrawStyle(TSelectionDrawStyle v) {
  if (FSelectionDrawStyle == v) return;
  FSelectionDrawStyle = v;
  Invalidate();
}

// The border lies in the window's frame and not in its client area, so RDW_FRAME is needed to have
// it repainted.
void TXPTreeList::SetBorderColor(TColor c) {
  if (FBorderColor == c) return;
  FBorderColor = c;
  if (HandleAllocated()) RedrawWindow(Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

void TXPTreeList::SetRectangularSelection(bool v) {
  FRectangularSelection = v;
  Invalidate();
}

// ---- Cells of the selection ----

int TXPTreeList::GetSelectedColumnCount() {
  // The block's columns are visible positions, and -1 stands for none. Positions 2 to 4 count as 3
  // columns. A block of 0 to -1, as SelectAll leaves when no column is visible, gives 0.
  if (ColumnSelectionFirst < 0 || ColumnSelectionLast < 0) return 0;
  return ColumnSelectionLast - ColumnSelectionFirst + 1;
}

// The index counts from the block's left edge: with ColumnSelectionFirst at 2, index 1 is the
// column at visible position 3. An index outside the block gives null.
TdxTreeListColumn* TXPTreeList::GetSelectedColumn(int i) {
  if (i < 0 || i >= GetSelectedColumnCount()) return nullptr;
  return VisibleColumns(ColumnSelectionFirst + i);
}

// Both coordinates are relative to the selection: col counts from the block's first column, row
// from the topmost selected row. The text is then read by the column's Index(), which need not
// equal its visible position. A null column or node gives an empty string.
std::string TXPTreeList::GetSelectedCellText(int col, int row) {
  TdxTreeListColumn* column = GetSelectedColumn(col);
  TdxTreeListNode* node = SelectedRowsNow().Items(row);
  return column && node ? node->Strings(column->Index()) : std::string();
}

void TXPTreeList::SetSelectedCellText(int col, int row, const std::string& s) {
  TdxTreeListColumn* column = GetSelectedColumn(col);
  TdxTreeListNode* node = SelectedRowsNow().Items(row);
  if (column && node) node->SetStrings(column->Index(), s);
}

// Unlike GetSelectedCellText, this takes coordinates of the whole list: a column index, not a
// visible position, and an index into Items.
std::string TXPTreeList::GetCellTextProp(int col, int row) {
  TdxTreeListNode* node = Items(row);
  return node && Columns(col) ? node->Strings(col) : std::string();
}

void TXPTreeList::SetCellText(int col, int row, const std::string& s) {
  TdxTreeListNode* node = Items(row);
  if (node && Columns(col)) node->SetStrings(col, s);
}

// The ordered rows are cached with the selection generation they were built for, so reading many
// cells in turn sorts once per selection change. The returned reference is to the member list, and
// a later rebuild changes its contents.
TRowList& TXPTreeList::SelectedRowsNow() {
  if (FSelectedRowsGeneration != SelectionGeneration()) GetOrderedSelectedRows();
  return FSelectedRows;
}

// Rebuilds the list unconditionally. The generation is stored first, so SelectedRowsNow accepts
// the result until the selection changes again.
TRowList& TXPTreeList::GetOrderedSelectedRows() {
  FSelectedRowsGeneration = SelectionGeneration();
  FSelectedRows.Clear();
  if (SelectedCount() == 0) return FSelectedRows;
  std::vector<TdxTreeListNode*> rows;
  rows.reserve(static_cast<std::size_t>(SelectedCount()));
  for (int i = 0; i < SelectedCount(); ++i) rows.push_back(SelectedNodes(i));
  // Sorting by absolute index makes row 0 the topmost selected node, whatever order SelectedNodes
  // returns. The cell accessors and the spreadsheet frame depend on this order.
  std::sort(rows.begin(), rows.end(),
            [](TdxTreeListNode* a, TdxTreeListNode* b) { return a->AbsoluteIndex() < b->AbsoluteIndex(); });
  for (TdxTreeListNode* n : rows) FSelectedRows.Add(n);
  return FSelectedRows;
}

bool TXPTreeList::ColumnSelected(TdxTreeListColumn* column) {
  if (!column) return false;
  const int p = column->VisibleIndex();
  // Without the test for p >= 0, a column at position -1 would count as selected while the block
  // is reset to -1.
  return p >= 0 && ColumnSelectionFirst <= p && p <= ColumnSelectionLast;
}

// FocusedColumn() is a visible position, so the column object has to be fetched before its Index()
// can be used to read a node's text.
TdxTreeListColumn* TXPTreeList::FocusedColumnObject() { return VisibleColumns(FocusedColumn()); }

std::string TXPTreeList::FocusedCellText() {
  TdxTreeListColumn* c = FocusedColumnObject();
  return c && FocusedNode() ? FocusedNode()->Strings(c->Index()) : std::string();
}

// Treats the block like selected text, running from one corner cell to the other row by row. From
// row 2, column 3 to row 4, column 1 it holds row 2 from column 3 on, the whole of row 3, and row
// 4 up to column 1; row 4, column 2 is outside. Corners given in reverse order are swapped first,
// so callers may store them either way round.
bool TXPTreeList::InReadingOrderSelection(int row, int column) const {
  int r1 = RowSelectionFirst, c1 = ColumnSelectionFirst, r2 = RowSelectionLast, c2 = ColumnSelectionLast;
  if (!(r2 > r1 || (r2 == r1 && c2 >= c1))) {
    std::swap(r1, r2);
    std::swap(c1, c2);
  }
  const bool afterStart = row > r1 || (row == r1 && column >= c1);
  const bool beforeEnd = row < r2 || (row == r2 && column <= c2);
  return afterStart && beforeEnd;
}

// ---- Selection by focus ----

void TXPTreeList::DoChangeNode(TdxTreeListNode* oldNode, TdxTreeListNode* node) {
  // Two cases leave the block alone: UpdateAreaSelection moving the focus while it sets the block
  // itself, and a right click inside the block, which must keep it for the popup menu. The
  // inherited handler runs in both.
  if (!FIgnoreNodeChange && !FRightClickingInSelectionRectangle) {
    if (node) {
      // With Shift held, one corner follows the focus and the other stays. The focus sits at the
      // first corner when its column is the block's first column, otherwise at the last.
      if (ShiftDown()) {
        if (FocusedColumn() == ColumnSelectionFirst) RowSelectionFirst = node->Index();
        else RowSelectionLast = node->Index();
      } else {
        RowSelectionRef = RowSelectionFirst = RowSelectionLast = node->Index();
        ColumnSelectionFirst = ColumnSelectionLast = ColumnSelectionRef = FocusedColumn();
      }
      if (Options.Contains(aoRowSelect)) {
        ColumnSelectionFirst = 0;
        ColumnSelectionLast = VisibleColumnCount() - 1;
      }
    } else {
      RowSelectionRef = RowSelectionFirst = RowSelectionLast = -1;
    }
    Invalidate();
  }
  TdxTreeList::DoChangeNode(oldNode, node);
}

void TXPTreeList::DoChangeColumn(int oldColumn, int column) {
  if (!FRightClickingInSelectionRectangle) {
    const int row = FocusedNode() ? FocusedNode()->Index() : -1;
    // Without Shift the block collapses to the focused cell. Tab is treated the same way even with
    // Shift held, because Shift+Tab moves the focus backwards and must not extend the block. A
    // negative column also lands here and leaves no column selected.
    if (!ShiftDown() || FTabKeyDown || column < 0) {
      ColumnSelectionFirst = ColumnSelectionLast = ColumnSelectionRef = column;
      // The block becomes the focused cell: the focused row stays selected (clearing every row
      // would leave a block without rows).
      ClearSelection();
      if (FocusedNode()) {
        FocusedNode()->SetSelected(true);
        SetSelectionAnchor(FocusedNode());
      }
      // The reference row and column set here are the fixed corner from which later Shift moves
      // extend.
      RowSelectionRef = RowSelectionFirst = RowSelectionLast = row;
    } else if (ColumnSelectionRef < column) {
      // Each column edge is stored with the row of its own corner. With the reference at row 2,
      // column 1 and the focus moving to row 4, column 3, the first corner is (2, 1) and the last
      // (4, 3). When the focus is at or left of the reference, the two change places, so the
      // columns stay ascending while the rows may not.
      ColumnSelectionFirst = ColumnSelectionRef;
      ColumnSelectionLast = column;
      RowSelectionFirst = RowSelectionRef;
      RowSelectionLast = row;
    } else {
      ColumnSelectionFirst = column;
      ColumnSelectionLast = ColumnSelectionRef;
      RowSelectionFirst = row;
      RowSelectionLast = RowSelectionRef;
    }
    Invalidate();
  }
  TdxTreeList::DoChangeColumn(oldColumn, column);
}

void TXPTreeList::SelectAll() {
  TdxTreeList::SelectAll();
  ColumnSelectionFirst = 0;
  ColumnSelectionLast = VisibleColumnCount() - 1;
  ColumnSelectionRef = 0;
  Invalidate();
}

void TXPTreeList::SelectFocusedColumn() {
  TdxTreeListColumn* c = FocusedColumnObject();
  // Without a focused column the block falls back to position 0. The inherited SelectAll then
  // selects the rows, so the block is this column over the whole list.
  const int p = c ? std::max(0, c->VisibleIndex()) : 0;
  ColumnSelectionFirst = ColumnSelectionLast = p;
  TdxTreeList::SelectAll();
  Invalidate();
}

void TXPTreeList::SelectFocusedRow() {
  if (!FocusedNode()) return;
  // The update lock keeps the moment between clearing the selection and selecting the row again
  // from being shown.
  BeginUpdate();
  ClearSelection();
  FocusedNode()->SetSelected(true);
  ColumnSelectionFirst = 0;
  ColumnSelectionLast = VisibleColumnCount() - 1;
  ColumnSelectionRef = 0;
  EndUpdate();
  Invalidate();
}

void TXPTreeList::RemoveColumn(TdxTreeListColumn* column) {
  TdxTreeList::RemoveColumn(column);
  // The block is stored as visible positions, which may mean other columns after a removal, so it
  // is dropped.
  ColumnSelectionFirst = ColumnSelectionLast = ColumnSelectionRef = -1;
}

void TXPTreeList::DoDeletion(TdxTreeListNode* node) {
  // UpdateAreaSelection reads the start node's index on each mouse move. When that node is
  // deleted, the drag has to end here, or the pointer would be left dangling.
  if (node == StartingAreaSelectNode) {
    StartingAreaSelectNode = nullptr;
    SelectingArea = false;
    StopAutoPan();
  }
  TdxTreeList::DoDeletion(node);
}

// ---- Selection by dragging ----

void TXPTreeList::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  const TdxHitInfo hit = GetHitInfo({x, y});
  bool started = false;
  if (IsCellAreaHit(hit.Kind)) {
    const int position = hit.Column ? hit.Column->VisibleIndex() : -1;
    // Recorded before the inherited call, so the comparison uses the focus as it was before this
    // click was handled.
    FSameNodeClicked = hit.Node && hit.Node == FocusedNode() && position == FocusedColumn();
    if (hit.Node && position >= 0) {
      // The flag holds during the inherited call below, where DoChangeNode and DoChangeColumn
      // check it, and is cleared at the end of this method.
      if (button == TMouseButton::mbRight && hit.Node->Selected() && ColumnSelectionFirst <= position &&
          position <= ColumnSelectionLast)
        FRightClickingInSelectionRectangle = true;
      if (button == TMouseButton::mbLeft && !shift.Contains(ssShift) && !shift.Contains(ssCtrl) &&
          !shift.Contains(ssDouble) && !DisableAreaSelect) {
        SelectingArea = true;
        started = true;
        StartingAreaSelectColumn = position;
        StartingAreaSelectNode = hit.Node;
        SetSelectionAnchor(hit.Node);
      }
    }
  }
  TdxTreeList::MouseDown(button, shift, x, y);
  // The inherited call can run code that ends the drag, through DoDeletion or a lost capture, so
  // SelectingArea is tested again. The capture keeps mouse moves coming from outside the window,
  // which auto-pan depends on.
  if (started && SelectingArea) {
    SetFlagSelect(false);
    if (HandleAllocated()) SetCapture(Handle());
  }
  FRightClickingInSelectionRectangle = false;
}

void TXPTreeList::MouseMove(TShiftState shift, int x, int y) {
  if (SelectingArea) {
    UpdateAreaSelection({x, y});
    AutoPanStep();
    return;
  }
  TdxTreeList::MouseMove(shift, x, y);
}

void TXPTreeList::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (SelectingArea) {
    StopAutoPan();
    // ReleaseCapture sends WM_CAPTURECHANGED before it returns. The flag tells WndProc that this
    // is the regular end of the drag and not a lost capture.
    FEndingArea = true;
    if (HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
    FEndingArea = false;
    UpdateAreaSelection({x, y});
    SelectingArea = false;
    FSameNodeClicked = FSameNodeClicked && !AreaSelected;
    // After a real area selection the inherited handler is skipped, so OnMouseUp is fired from
    // here. A press and release on one cell goes on as a normal click.
    if (AreaSelected) {
      if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
      return;
    }
  }
  TdxTreeList::MouseUp(button, shift, x, y);
}

// Makes the block span from the cell where the drag began to the cell under the point. Over
// anything but a cell it returns early: rows and columns keep their last state and AreaSelected is
// false.
void TXPTreeList::UpdateAreaSelection(TPoint p) {
  AreaSelected = false;
  const TdxHitInfo hit = GetHitInfo(p);
  if (!IsCellAreaHit(hit.Kind) || !hit.Node || !hit.Column || !StartingAreaSelectNode) return;
  const int position = hit.Column->VisibleIndex();
  if (position < 0) return;
  // SetFocusedNode below leads to DoChangeNode, which would otherwise collapse the block to the
  // focused cell.
  FIgnoreNodeChange = true;
  const bool lock = Options.Contains(aoMultiSelect) && !FastMouseSelection;
  if (lock) BeginUpdate();
  const int startRow = StartingAreaSelectNode->Index(), hitRow = hit.Node->Index();
  const int lo = std::min(startRow, hitRow), hi = std::max(startRow, hitRow);
  for (int i = 0; i < Count(); ++i) {
    TdxTreeListNode* n = Items(i);
    const bool selected = i >= lo && i <= hi;
    n->SetSelected(selected);
    if (n->Selected() != selected) n->SetSelected(selected);
  }
  ColumnSelectionFirst = std::min(StartingAreaSelectColumn, position);
  ColumnSelectionLast = std::max(StartingAreaSelectColumn, position);
  ColumnSelectionRef = StartingAreaSelectColumn;
  // The row corners go with the column edges, so RowSelectionFirst can be the larger number. A
  // drag from row 5, column 3 to row 2, column 1 gives rows 2 and 5 with columns 1 to 3; to row 2,
  // column 4 it gives rows 5 and 2 with columns 3 to 4. InReadingOrderSelection puts such corners
  // in order.
  if (position >= StartingAreaSelectColumn) {
    RowSelectionFirst = startRow;
    RowSelectionLast = hitRow;
  } else {
    RowSelectionFirst = hitRow;
    RowSelectionLast = startRow;
  }
  // A block of a single cell is not an area, which lets MouseUp treat it as a click.
  AreaSelected = !(lo == hi && ColumnSelectionFirst == ColumnSelectionLast);
  Invalidate();
  SetFocusedNode(hit.Node);
  if (lock) EndUpdate();
  FIgnoreNodeChange = false;
}

// Scrolls one line towards the pointer when it is outside the window and sets the timer for the
// next step. It runs on mouse moves during a drag and on the timer, so scrolling goes on while the
// mouse rests. Horizontal distance is tested first: beyond a corner, the list scrolls sideways.
void TXPTreeList::AutoPanStep() {
  if (!HandleAllocated()) return;
  TPoint p;
  GetCursorPos(p);
  TRect r;
  GetWindowRect(Handle(), r);
  int distance = 0;
  UINT msg = 0;
  WPARAM code = 0;
  if (p.X < r.Left) {
    distance = r.Left - p.X;
    msg = WM_HSCROLL;
    code = SB_LINELEFT;
  } else if (p.X >= r.Right) {
    // The right edge of a window rectangle is exclusive, so a pointer exactly on r.Right is
    // already 1 pixel outside. The bottom edge is handled alike.
    distance = p.X - (r.Right - 1);
    msg = WM_HSCROLL;
    code = SB_LINERIGHT;
  } else if (p.Y < r.Top) {
    distance = r.Top - p.Y;
    msg = WM_VSCROLL;
    code = SB_LINEUP;
  } else if (p.Y >= r.Bottom) {
    distance = p.Y - (r.Bottom - 1);
    msg = WM_VSCROLL;
    code = SB_LINEDOWN;
  }
  if (!msg) {
    StopAutoPan();
    return;
  }
  SendMessage(Handle(), msg, code, 0);
  // Handling the scroll message may have destroyed the window, so it is checked again before the
  // timer is set.
  if (!HandleAllocated()) return;
  // The further out the pointer, the shorter the wait: 1 pixel gives 195 ms, 10 pixels 150 ms, and
  // 40 or more give 0, which Windows raises to its minimum timer interval. The inner limit keeps
  // the subtraction from going negative.
  const UINT interval = static_cast<UINT>(200 - std::min(5 * distance, 200));
  // Setting a timer with the same window and id replaces the pending one, so frequent mouse moves
  // do not pile up timers.
  AutoPanTimer = static_cast<uint32_t>(SetTimer(Handle(), kAutoPanTimerId, interval));
}

void TXPTreeList::StopAutoPan() {
  if (AutoPanTimer && HandleAllocated()) KillTimer(Handle(), AutoPanTimer);
  AutoPanTimer = 0;
}

// ---- Keys ----

bool TXPTreeList::IsStandardClipboardKey(WORD key, TShiftState shift) {
  // During editing no key counts as a clipboard key, so IsKeyIgnored does not hold back keys such
  // as Ctrl+C or Delete.
  if (IsEditing()) return false;
  if (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU) return false;
  if (key == VK_DELETE) return true;
  if (key == VK_INSERT) return shift.Contains(ssShift) || shift.Contains(ssCtrl);
  if (key == 'C' || key == 'X' || key == 'V') return shift.Contains(ssCtrl);
  return false;
}

// These are the control characters that Ctrl+C (3), Ctrl+V (22) and Ctrl+X (24) produce, numbered
// by the letter's place in the alphabet.
bool TXPTreeList::IsStandardClipboardKey(char16_t keyChar) { return keyChar == 3 || keyChar == 22 || keyChar == 24; }

bool TXPTreeList::IsKeyIgnored(WORD key, TShiftState shift) { return IsStandardClipboardKey(key, shift); }

bool TXPTreeList::IsCharIgnored(char16_t ch) { return IsStandardClipboardKey(ch); }

void TXPTreeList::KeyDown(WORD& key, TShiftState shift) {
  // Set around the inherited call so that a focus change made inside it reaches DoChangeColumn
  // with the flag on.
  FTabKeyDown = key == VK_TAB;
  TdxTreeList::KeyDown(key, shift);
  FTabKeyDown = false;
}

// ---- Editing ----

bool TXPTreeList::CanEditCell(TdxTreeListColumn* column, TdxTreeListNode* node) {
  if (ReadOnly || !column || column->ReadOnly || !Options.Contains(aoEditing)) return false;
  bool allow = true;
  // OnCanChangeCellContents takes precedence, and OnEditing is asked when it is not assigned. With
  // neither handler the cell may be edited.
  if (OnCanChangeCellContents) OnCanChangeCellContents(this, node, column, allow);
  else if (OnEditing) OnEditing(this, node, allow);
  return allow;
}

bool TXPTreeList::CanEditCell(int columnIndex, int rowIndex) { return CanEditCell(Columns(columnIndex), Items(rowIndex)); }

void TXPTreeList::EditCell() {
  if (!FocusedNode() || !FocusedColumnObject()) return;
  if (!CanEditCell(FocusedColumnObject(), FocusedNode())) return;
  // Cleared so that DoAfterEditing leaves the other selected cells alone.
  EditingSelection = false;
  ShowEditor();
}

void TXPTreeList::EditSelected() {
  if (!FocusedNode() || !FocusedColumnObject() || SelectedCount() < 1) return;
  if (!CanEditCell(FocusedColumnObject(), FocusedNode())) return;
  // Set before the editor opens, because DoAfterEditing reads it to decide whether the text goes
  // to the whole selection. If no editor appears, it is reset below; otherwise the flag would
  // still be on for a later edit.
  EditingSelection = true;
  ShowEditor();
  if (!IsEditing()) EditingSelection = false;
}

bool TXPTreeList::DoBeforeEditing(TdxTreeListNode* node) {
  const bool allow = TdxTreeList::DoBeforeEditing(node);
  // Kept for DoAfterEditing, which compares it with the text after the edit.
  if (allow) ValueBeforeEdit = FocusedCellText();
  return allow;
}

// Ends an edit in three stages: a modified text is copied to the selected cells if EditSelected
// began the edit, the inherited handler runs, and OnEditedAndChanged fires if the focused cell's
// text differs from the one stored by DoBeforeEditing.
void TXPTreeList::DoAfterEditing(TdxTreeListNode* node) {
  BeginChanges();
  try {
    if (EditingSelection && InplaceEditor() && InplaceEditor()->Modified) {
      const std::string text = FocusedCellText();
      TRowList& rows = GetOrderedSelectedRows();
      // A copy, because SetSelectedCellText goes through SelectedRowsNow, which may rebuild the
      // member list during the loop. Index j means the same row in both as long as the selection
      // and its order do not change.
      const std::vector<TdxTreeListNode*> list = rows.List();
      for (int j = 0; j < static_cast<int>(list.size()); ++j)
        for (int i = 0; i < GetSelectedColumnCount(); ++i)
          if (CanEditCell(GetSelectedColumn(i), list[static_cast<std::size_t>(j)])) SetSelectedCellText(i, j, text);
    }
  } catch (...) {
    // The change block must be closed on an exception too, or the list would stay locked against
    // updates.
    EndChanges();
    EditingSelection = false;
    throw;
  }
  EndChanges();
  EditingSelection = false;
  TdxTreeList::DoAfterEditing(node);
  ValueAfterEdit = FocusedCellText();
  if (ValueAfterEdit != ValueBeforeEdit && OnEditedAndChanged) OnEditedAndChanged(this, node);
  ValueBeforeEdit.clear();
  ValueAfterEdit.clear();
}

// ---- Change blocks ----

void TXPTreeList::BeginChanges() {
  // Blocks may nest. Only the outermost one locks updates and saves the aoAutoSortRefresh setting;
  // an inner call would otherwise save the value already switched off.
  if (FChangesCount == 0) {
    BeginUpdate();
    TdxTreeListOptionsEx ex = OptionsEx();
    FWasAutoSortRefresh = ex.Contains(aoAutoSortRefresh);
    ex.Exclude(aoAutoSortRefresh);
    SetOptionsEx(ex);
  }
  ++FChangesCount;
}

void TXPTreeList::EndChanges() {
  // A call without a matching BeginChanges does nothing and keeps the counter from going below
  // zero.
  if (FChangesCount == 0) return;
  if (--FChangesCount > 0) return;
  // The option is switched on again only if it was on before, and ahead of EndUpdate, so it is
  // back in force when the update lock is released.
  if (FWasAutoSortRefresh) {
    TdxTreeListOptionsEx ex = OptionsEx();
    ex.Include(aoAutoSortRefresh);
    SetOptionsEx(ex);
  }
  EndUpdate();
}

// ---- Drawing ----

void TXPTreeList::DoDrawCell(TdxCellDrawInfo& info) {
  if (!info.Node) {
    info.Done = true;
    return;
  }
  // In the default style the colours set by the base class stand. The spreadsheet style goes on to
  // get the plain row colours below, and its selection is shown by the frame that Paint adds.
  if (FSelectionDrawStyle == sdsDefault) return;
  const int p = info.VisiblePosition;
  const bool columnSelected = ColumnSelectionFirst <= p && p <= ColumnSelectionLast && p >= 0;
  const bool rowSelected = info.Node->Selected();
  info.Color = UseLocalColor ? Color() : clWindow;
  // The picture for the clipboard shows no selection; its text keeps the window text colour.
  info.TextColor = clWindowText;
  if (ShowOddRowColor && (info.Node->AbsoluteIndex() % 2) == 1) info.Color = OddRowColor;
  if (FDrawOnlySelectedColumns) return;
  switch (FSelectionDrawStyle) {
    case sdsCellsOnly:
      if (rowSelected && columnSelected) {
        info.TextColor = clHighlightText;
        info.Color = clHighlight;
      }
      break;
    case sdsRowColumn: {
      // A rectangular selection takes the same columns in each selected row; otherwise the block
      // runs in reading order between its corners. Cells outside the block that share a selected
      // row or column get the lighter shade.
      const bool inBlock = FRectangularSelection ? rowSelected && columnSelected
                                                 : rowSelected && InReadingOrderSelection(info.Node->Index(), p);
      if (inBlock) {
        info.TextColor = clHighlightText;
        info.Color = clHotLight;
      } else if (rowSelected || columnSelected) {
        info.Color = UseLocalColor ? ShadeOf(Color()) : static_cast<TColor>(0xE8E8E8);
      }
      break;
    }
    default: break;
  }
}

void TXPTreeList::Paint() {
  // The frame inverts what is already on the canvas, so the cells must be painted first.
  TdxTreeList::Paint();
  if (FSelectionDrawStyle == sdsSpreadsheet) DrawSpreadsheetFrame();
}

// Draws one frame from the first to the last selected row, even if rows between them are not
// selected. It finds the rows and columns in view, gives up if the block lies outside them, and
// places any edge that is scrolled out just beyond the data area.
void TXPTreeList::DrawSpreadsheetFrame() {
  const TRect area = DataArea();
  if (SelectedCount() < 1 || GetSelectedColumnCount() < 1 || area.IsEmpty()) return;
  const TRowList& rows = GetOrderedSelectedRows();
  TdxTreeListNode* first = rows.Items(0);
  TdxTreeListNode* last = rows.Items(rows.Count() - 1);
  if (!first->IsVisible() || !last->IsVisible()) return;
  // The rows and columns in view.
  int bottomRow = TopIndex() - 1;
  for (int i = TopIndex(), top = area.Top; i < VisibleRowCount() && top < area.Bottom; ++i) {
    top += RowHeight(VisibleRow(i));
    bottomRow = i;
  }
  int firstCol = -1, lastCol = -1;
  {
    int x = -LeftCoord();
    for (int p = 0; p < VisibleColumnCount(); ++p) {
      const int w = VisibleColumns(p)->DisplayWidth();
      if (x + w > area.Left && x < area.Right) {
        if (firstCol < 0) firstCol = p;
        lastCol = p;
      }
      x += w;
    }
  }
  const int firstRowIndex = VisibleRowIndex(first), lastRowIndex = VisibleRowIndex(last);
  if (bottomRow < TopIndex() || firstCol < 0) return;
  if (firstRowIndex > bottomRow || lastRowIndex < TopIndex()) return;
  if (ColumnSelectionFirst > lastCol || ColumnSelectionLast < firstCol) return;
  // Cell rectangles are asked for in the middle row and column in view, because the block's own
  // corner cells may be scrolled out.
  TdxTreeListNode* middleRow = VisibleRow((TopIndex() + bottomRow) / 2);
  const int middleCol = (firstCol + lastCol) / 2;
  const bool firstRowShown = firstRowIndex >= TopIndex();
  const bool lastRowShown = lastRowIndex <= bottomRow;
  const bool firstColShown = ColumnSelectionFirst >= firstCol;
  const bool lastColShown = ColumnSelectionLast <= lastCol;
  const int top = firstRowShown ? CellRect(first, middleCol).Top - 2 : area.Top - 1;
  const int left = firstColShown ? CellRect(middleRow, ColumnSelectionFirst).Left - 1 : area.Left - 2;
  const int right = lastColShown ? CellRect(middleRow, ColumnSelectionLast).Right - 1 : area.Right + 2;
  const int bottom = lastRowShown ? CellRect(last, middleCol).Bottom : area.Bottom + 2;
  HDC dc = Canvas().Handle();
  TLogBrush brush;
  brush.lbStyle = BS_SOLID;
  brush.lbColor = RGB(255, 255, 255);
  HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER, 3, brush, 0, nullptr);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  // XOR with white inverts the pixels beneath, so the frame shows on any row colour. A pixel drawn
  // twice would return to its old colour, hence the offset end points that keep the lines from
  // crossing at the corners. The right and bottom lines stop short of the lower right corner,
  // which gets a small square.
  const int oldRop = SetROP2(dc, R2_XORPEN);
  MoveToEx(dc, right - 3, bottom, nullptr);
  LineTo(dc, left - 1, bottom);
  MoveToEx(dc, left, bottom - 1, nullptr);
  LineTo(dc, left, top - 1);
  MoveToEx(dc, left + 2, top, nullptr);
  LineTo(dc, right + 2, top);
  MoveToEx(dc, right, top + 2, nullptr);
  LineTo(dc, right, bottom - 3);
  Rectangle(dc, right - 1, bottom - 1, right + 2, bottom + 2);
  SetROP2(dc, oldRop);
  SelectObject(dc, oldBrush);
  // The pen has to be out of the device context before it can be deleted.
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

void TXPTreeList::DrawBorder(HDC dc) {
  if (LookAndFeel() != TdxLookAndFeel::lfUltraFlat) {
    TdxTreeList::DrawBorder(dc);
    return;
  }
  TRect r;
  GetWindowRect(Handle(), r);
  HBRUSH b = CreateSolidBrush(ColorToRGBValue(FBorderColor));
  // The rectangle is moved to the origin, since the drawing coordinates count from the window's
  // corner and not the screen's.
  FrameRect(dc, Rect(0, 0, r.Width(), r.Height()), b);
  DeleteObject(b);
}

// While FDrawOnlySelectedColumns is set, the header consists of the block's columns. With a block
// at positions 2 to 4, GetHeaderColumnCount gives 3 and position 0 here is the column at visible
// position 2.
int TXPTreeList::GetHeaderAbsoluteIndex(int position) {
  if (!FDrawOnlySelectedColumns) return TdxTreeList::GetHeaderAbsoluteIndex(position);
  TdxTreeListColumn* c = GetSelectedColumn(position);
  return c ? c->Index() : -1;
}

int TXPTreeList::GetHeaderColumnCount() {
  if (!FDrawOnlySelectedColumns) return TdxTreeList::GetHeaderColumnCount();
  return GetSelectedColumnCount();
}

// ---- Messages ----

void TXPTreeList::WndProc(TMessage& msg) {
  switch (msg.Msg) {
    case WM_ERASEBKGND:
      if (DrawTransparent && !IsDesigning()) PaintParentBackground(this, reinterpret_cast<HDC>(msg.WParam));
      // Reporting the background as erased skips the default fill.
      msg.Result = 1;
      return;
    case WM_TIMER:
      if (msg.WParam == kAutoPanTimerId) {
        // The timer is used as a one-shot: it is stopped here, and AutoPanStep sets a new one,
        // with an interval for the present distance, if the pointer is still outside.
        StopAutoPan();
        AutoPanStep();
        return;
      }
      break;
    case WM_CAPTURECHANGED:
      // Losing the capture ends an area selection where it stands.
      if (SelectingArea && !FEndingArea) {
        StopAutoPan();
        SelectingArea = false;
      }
      break;
    default: break;
  }
  TdxTreeList::WndProc(msg);
}

// ---- Saving and the popup menu ----

void TXPTreeList::SaveGeneric(bool selectedItemsOnly) {
  TSaveDialog dialog(Owner());
  dialog.Title = "Save Grid Contents To File";
  dialog.DefaultExt = "txt";
  dialog.Filter = "Message list files (*.txt)|*.TXT|All files (*.*)|*.*|";
  dialog.FileName = "GridContents.Txt";
  dialog.InitialDir = SpecialFolder_MyDocuments();
  auto* ownerControl = dynamic_cast<TWinControl*>(Owner());
  // The dialog gets an owner window only if the owner is a windowed control whose window exists
  // already.
  const HWND ownerWindow = ownerControl && ownerControl->HandleAllocated() ? ownerControl->Handle() : nullptr;
  if (!dialog.Execute(ownerWindow)) return;
  // With no row selected the whole list is saved, even if the caller asked for selected rows only.
  SaveToTextFile(dialog.FileName, selectedItemsOnly && SelectedCount() >= 1);
}

void TXPTreeList::RunPopupMenu() {
  if (!PopupMenu) return;
  TPoint p;
  GetCursorPos(p);
  PopupMenu->Popup(p.X, p.Y);
}
