// The host's tree list: copying the selection block as tab-separated text with a PNG picture,
// pasting such text back into the block, and emptying the block.
#include <algorithm>

#include "platform/MessageBox.h"
#include "platform/RT_MemoryStream.h"
#include "platform/gui/Clipbrd.h"
#include "xp/controls/XPTreeList.h"

using namespace gui;

namespace {

// A larger picture is left out and the text goes alone: a bitmap of a hundred thousand rows
// cannot be had.
constexpr int64_t kMaxPicturePixels = 16'000'000;

// The clipboard text as lines: CR, LF and CR LF break lines; a final break adds no line.
std::vector<std::string_view> ClipboardLines(std::string_view text) {
  // The views point into the caller's text, which has to outlive them. "a\r\nb\n\nc" gives four
  // lines: a, b, an empty one and c.
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    // Takes the LF of a CR LF pair together with its CR; otherwise an empty line would appear
    // after each row.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Text after the last break counts as a line only when there is some, so the "\r\n" that
  // CopyToClipboard puts after each row reads back as exactly that many rows.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Unlocks the change block and the sort lock also when a cell write fails.
class TPasteLocks {
 public:
  explicit TPasteLocks(TXPTreeList& list, bool sortLock) : FList(list), FSortLock(sortLock) {
    FList.BeginChanges();
    if (FSortLock) FList.BeginSorting();
  }
  // Releases in the reverse order of the constructor: the sort lock ends while the change block is
  // still open.
  ~TPasteLocks() {
    if (FSortLock) FList.EndSorting();
    FList.EndChanges();
  }
  TPasteLocks(const TPasteLocks&) = delete;
  TPasteLocks& operator=(const TPasteLocks&) = delete;

 private:
  TXPTreeList& FList;
  bool FSortLock;
};

// The picture of the drawn rows as PNG bytes (opaque).
std::vector<uint8_t> PngBytesOf(TBitmap& bitmap) {
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  GetBitmapBits32(bitmap.Handle(), pixels, w, h);
  TPngImage png;
  png.SetSize(w, h);
  // Keeps the low 24 bits of each pixel and forces the alpha byte to FF, so 0x00123456 is stored
  // as 0xFF123456.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) png.SetPixel(x, y, 0xFF000000u | (pixels[static_cast<std::size_t>(y) * w + x] & 0xFFFFFFu));
  TMemoryStream stream;
  png.SaveToStream(stream);
  // The bytes are copied out because the stream and its memory end with this function.
  return std::vector<uint8_t>(stream.Memory(), stream.Memory() + stream.Size());
}

}  // namespace

// Empty items between tabs are kept so that later ones stay in their columns: "a\t\tb" gives a, an
// empty item and b. "a\t" gives only a, and a lone tab gives one empty item.
void TXPTreeList::GetColumnItemsFromString(std::vector<std::string>& columnItems, std::string_view data) {
  columnItems.clear();
  if (data.empty()) return;
  std::size_t start = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (data[i] != '\t') continue;
    columnItems.emplace_back(data.substr(start, i - start));
    start = i + 1;
  }
  if (start < data.size()) columnItems.emplace_back(data.substr(start));
}

bool TXPTreeList::GetClipboardRowColumnCounts(int& rowCount, int& colCount) {
  rowCount = colCount = 0;
  // Without Unicode text both counts stay 0. The string is held in a local because the lines below
  // are views into it.
  const std::string text = Clipboard().HasFormat(CF_UNICODETEXT) ? Clipboard().AsText() : std::string();
  const std::vector<std::string_view> lines = ClipboardLines(text);
  rowCount = static_cast<int>(lines.size());
  std::vector<std::string> items;
  for (std::string_view line : lines) {
    GetColumnItemsFromString(items, line);
    colCount = std::max(colCount, static_cast<int>(items.size()));
  }
  return rowCount >= 1 && colCount >= 1;
}

// The product is taken in 64 bits so that large row and column counts cannot overflow an int.
bool TXPTreeList::CanCopyToClipboard() { return static_cast<int64_t>(SelectedCount()) * GetSelectedColumnCount() > 0; }

// Needs a selection as well as usable text. PasteFromClipboard does not call this: with nothing
// selected it pastes at the focused cell.
bool TXPTreeList::CanPasteFromClipboard() {
  int rows = 0, cols = 0;
  return GetClipboardRowColumnCounts(rows, cols) && CanCopyToClipboard();
}

bool TXPTreeList::ConfirmOverwriteCells() { return ShowConfirmNoYes(kConfirmOverwriteCellsText); }

int TXPTreeList::NonBlankSelectedCellCount() {
  int n = 0;
  const TRowList& rows = GetOrderedSelectedRows();
  for (int j = 0; j < rows.Count(); ++j)
    for (int i = 0; i < GetSelectedColumnCount(); ++i)
      if (TdxTreeListColumn* c = GetSelectedColumn(i); c && !rows.Items(j)->Strings(c->Index()).empty()) ++n;
  return n;
}

// The index counts within the focused row's parent, or among the top-level rows when there is no
// focus or no parent. Callers test the result for null to notice the end of the list.
TdxTreeListNode* TXPTreeList::SiblingAt(int index) {
  TdxTreeListNode* parent = FocusedNode() ? FocusedNode()->Parent() : nullptr;
  return parent ? parent->Items(index) : Items(index);
}

int TXPTreeList::NonBlankPasteTargetCellCount() {
  int rowCount = 0, colCount = 0;
  if (!GetClipboardRowColumnCounts(rowCount, colCount)) return 0;
  // Counting starts at the first selected row and column, each falling back to the focused one
  // when nothing is selected.
  TdxTreeListNode* firstRow = SelectedCount() ? GetOrderedSelectedRows().Items(0) : FocusedNode();
  const int startColumn = GetSelectedColumnCount() ? ColumnSelectionFirst : FocusedColumn();
  if (!firstRow || startColumn < 0) return 0;
  int n = 0;
  for (int j = 0; j < rowCount; ++j) {
    TdxTreeListNode* row = SiblingAt(firstRow->Index() + j);
    if (!row) break;
    for (int i = 0; i < colCount; ++i)
      if (TdxTreeListColumn* c = VisibleColumns(startColumn + i); c && !row->Strings(c->Index()).empty()) ++n;
  }
  return n;
}

void TXPTreeList::PasteRowDataIntoNode(TdxTreeListNode* node, const std::vector<std::string>& columnItems,
                                       int targetColumnVisibleIndex) {
  // A handler takes over the whole row: the CanEditCell test and OnWriteCellData below are then
  // not reached.
  if (OnUpdateNodeFromColumnStrings) {
    OnUpdateNodeFromColumnStrings(this, node, columnItems, targetColumnVisibleIndex);
    return;
  }
  for (int i = 0; i < static_cast<int>(columnItems.size()); ++i) {
    TdxTreeListColumn* column = VisibleColumns(targetColumnVisibleIndex + i);
    // A skipped item does not shift the others: each item belongs to its own visible position, so
    // the values after a read-only column still land in their own columns.
    if (!column || !CanEditCell(column, node)) continue;
    const std::string& value = columnItems[static_cast<std::size_t>(i)];
    if (OnWriteCellData) OnWriteCellData(this, node, column, value);
    else node->SetStrings(column->Index(), value);
  }
}

bool TXPTreeList::PasteFromClipboard(bool confirmOverwrite) {
  if (!Clipboard().HasFormat(CF_UNICODETEXT) || Count() == 0) return false;
  // The question comes before the locks are taken and before anything changes, so answering No
  // leaves the list as it was.
  if (confirmOverwrite && NonBlankPasteTargetCellCount() > 0 && !ConfirmOverwriteCells()) return false;
  TPasteLocks locks(*this, true);
  int rowCount = 0, colCount = 0;
  GetClipboardRowColumnCounts(rowCount, colCount);
  if (rowCount < 1 || colCount < 1) return true;
  // A copy, not a reference: ClearSelection below empties the selection, and the shared scratch
  // list is refilled from it.
  const std::vector<TdxTreeListNode*> selected = GetOrderedSelectedRows().List();
  const int s = static_cast<int>(selected.size());
  const int c = GetSelectedColumnCount();
  // A missing selection pastes one block at the focused cell.
  const int verticalCount = s >= 1 && s % rowCount == 0 ? s / rowCount : 1;
  // Repeating needs an exact multiple in each direction. Six selected rows and two lines give
  // three blocks; five rows and two lines give a single one.
  const int horizontalCount = c >= 1 && c % colCount == 0 ? c / colCount : 1;
  const int start = c >= 1 ? ColumnSelectionFirst : std::max(0, FocusedColumn());
  // Has to live until the loop ends, since the lines are views into it.
  const std::string text = Clipboard().AsText();
  const std::vector<std::string_view> lines = ClipboardLines(text);
  ClearSelection();
  // Starts one before the first target because the loop adds one: with no selection and the focus
  // on index 3 this is 2, and the first line goes to 3.
  int target = (s == 0 && FocusedNode() ? FocusedNode()->Index() : 0) - 1;
  std::vector<std::string> items;
  for (int b = 0; b < verticalCount; ++b) {
    for (int j = 0; j < rowCount; ++j) {
      const int k = b * rowCount + j;
      // Lines go to the selected rows first, even when these are not adjacent, then run on below
      // the last of them. With rows 2 and 5 selected, three lines go to 2, 5 and 6.
      target = k < s ? selected[static_cast<std::size_t>(k)]->Index() : target + 1;
      TdxTreeListNode* row = SiblingAt(target);
      if (!row) continue;  // past the last sibling: no rows are made
      row->SetSelected(true);
      if (j == 0) SetSelectionAnchor(row);
      GetColumnItemsFromString(items, lines[static_cast<std::size_t>(j)]);
      for (int h = 0; h < horizontalCount; ++h) PasteRowDataIntoNode(row, items, start + h * colCount);
    }
  }
  // Selects the pasted columns, as the loop did with the rows. From position 2, three columns
  // pasted twice select 2 to 7.
  ColumnSelectionFirst = start;
  ColumnSelectionLast = start + colCount * horizontalCount - 1;
  ColumnSelectionRef = start;
  Invalidate();
  return true;
}

bool TXPTreeList::DeleteSelected(bool confirmOverwrite) {
  if (confirmOverwrite && NonBlankSelectedCellCount() > 0 && !ConfirmOverwriteCells()) return false;
  TPasteLocks locks(*this, false);
  // Row j here is the same row as row j in SetSelectedCellText, as both count the selected rows in
  // tree order; the selection therefore must not change during the loop.
  const std::vector<TdxTreeListNode*> rows = GetOrderedSelectedRows().List();
  for (int j = 0; j < static_cast<int>(rows.size()); ++j)
    for (int i = 0; i < GetSelectedColumnCount(); ++i)
      if (CanEditCell(GetSelectedColumn(i), rows[static_cast<std::size_t>(j)])) SetSelectedCellText(i, j, "");
  return true;
}

bool TXPTreeList::CutToClipboard(bool confirmOverwrite) {
  // Copying comes first because the deletion empties the cells. Answering No to the question keeps
  // the cells, but the copy is already on the clipboard.
  CopyToClipboard();
  return DeleteSelected(confirmOverwrite);
}

bool TXPTreeList::CopyToClipboard() {
  const std::vector<TdxTreeListNode*> rows = GetOrderedSelectedRows().List();
  std::string text;
  int lines = 0;
  for (TdxTreeListNode* row : rows) {
    // A row with children gives the text of the first visible column and a tab, whichever columns
    // are selected.
    if (row->HasChildren()) {
      TdxTreeListColumn* first = VisibleColumns(0);
      text += (first ? row->Strings(first->Index()) : std::string()) + "\t";
    } else {
      for (int i = 0; i < GetSelectedColumnCount(); ++i) {
        // The tab is added even if the column turns out to be null, so later cells keep their
        // place.
        if (i > 0) text += '\t';
        if (TdxTreeListColumn* c = GetSelectedColumn(i)) text += row->Strings(c->Index());
      }
    }
    text += "\r\n";
    ++lines;
  }
  // Leaves before the clipboard is opened, so copying with no selected rows keeps its present
  // content.
  if (lines == 0) return false;
  TClipboard& clipboard = Clipboard();
  clipboard.Open();
  try {
    clipboard.SetAsText(text);
    // The picture: the selected rows with only the selected columns, from the leftmost position.
    const int oldTop = TopIndex(), oldLeft = LeftCoord();
    // Must be on only while the picture is measured and drawn; the inner catch resets it too, or a
    // failure would leave the list in this mode.
    FDrawOnlySelectedColumns = true;
    try {
      const TSize size = MeasureRows(rows);
      // The area is computed in 64 bits. 1600 by 10,000 pixels just fits the limit; one pixel row
      // more and only the text is copied.
      if (size.cx > 0 && size.cy > 0 && static_cast<int64_t>(size.cx) * size.cy <= kMaxPicturePixels) {
        TBitmap bitmap;
        bitmap.SetPixelFormat(TPixelFormat::pf32bit);
        bitmap.SetSize(size.cx, size.cy);
        DrawRows(bitmap.Canvas(), rows);
        clipboard.SetAsBytes(CF_PNG, PngBytesOf(bitmap));
      }
    } catch (...) {
      FDrawOnlySelectedColumns = false;
      throw;
    }
    FDrawOnlySelectedColumns = false;
    SetTopIndex(oldTop);
    SetLeftCoord(oldLeft);
  } catch (...) {
    // Closes the clipboard before passing the exception on, so that a failed copy does not keep it
    // open.
    clipboard.Close();
    throw;
  }
  clipboard.Close();
  return clipboard.HasFormat(CF_UNICODETEXT);
}

void TXPTreeList::CopyTreeListToClipboard(bool onlySelection) {
  if (onlySelection) CopyToClipboard();
  else CopyAllToClipboard();
}
