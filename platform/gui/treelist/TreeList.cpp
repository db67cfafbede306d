// The tree list: nodes, columns, focus and selection, keys, mouse, sorting, locks and scrolling.
#include "platform/gui/treelist/TreeList.h"

#include <algorithm>

#include "base/RT_Text.h"
#include "platform/gui/treelist/InplaceEdit.h"

namespace gui {

namespace {

// Implements a tree list control on top of TCustomControl, with nodes owned below a hidden root
// and columns held in their own list. Structure changes mark the flattened row caches stale, and
// RebuildCaches refills them when a row lookup next needs them. Painting, hit testing and
// scrolling work in visible row indexes and visible column positions, while node texts are read by
// absolute column index. Keys and mouse presses end in FocusAndSelect, SetFocusedColumn or
// ShowEditor. BeginUpdate and EndUpdate bracket bulk changes, so that layout and a pending sort
// run once at the end.
TdxEditorFactory& EditorFactoryStore() {
  static TdxEditorFactory factory;
  return factory;
}
TdxSortProvider& SortProviderStore() {
  static TdxSortProvider provider;
  return provider;
}

// Milliseconds without a typed character after which AutoSearch starts a new search text.
constexpr uint64_t kSearchResetMs = 1000;
constexpr int kHorizontalLine = 16;
// Distance in pixels accepted on both sides of a column edge, so an edge at 100 can be gripped
// from 97 to 103.
constexpr int kSizingGrip = 3;
constexpr int kMinColumnWidth = 8;

}  // namespace

// The factory is shared by all tree lists in the process. ShowEditor opens nothing while its
// Create member is empty.
void SetTreeListEditorFactory(TdxEditorFactory factory) { EditorFactoryStore() = std::move(factory); }
const TdxEditorFactory& TreeListEditorFactory() { return EditorFactoryStore(); }
// The provider serves all tree lists and must reorder the given nodes without adding, dropping or
// repeating any, because SortChildren moves ownership according to the result.
void SetTreeListSortProvider(TdxSortProvider provider) { SortProviderStore() = std::move(provider); }

TdxTreeList::TdxTreeList(TComponent* owner) : TCustomControl(owner) {
  // The root is the owner of the top-level nodes and is not a row itself: RebuildCaches starts
  // from its children, so it gets no absolute or visible index.
  FRoot = std::make_unique<TdxTreeListNode>(this);
  FRoot->FExpanded = true;
  TabStop = true;
  DoubleBuffered = true;
  FColor = clWindow;
  ControlStyle |= csOpaque;
  SetBounds(0, 0, 250, 150);
}

TdxTreeList::~TdxTreeList() {
  // The editor is closed first, while the focused node and column that HideEditor reads still
  // exist.
  HideEditor(false);
  // The nodes go without the deletion hooks: descendants are half gone by now.
  FSelection.clear();
  FFocusedNode = nullptr;
  // reset() nulls the pointer before it destroys the old tree, which is why Count, Items and
  // RebuildCaches test FRoot.
  FRoot.reset();
}

// ---- Columns ----

TdxTreeListColumn* TdxTreeList::CreateColumn() {
  FColumns.push_back(std::make_unique<TdxTreeListColumn>(this, ColumnCount()));
  LayoutChanged();
  return FColumns.back().get();
}

// Out-of-range indexes give null, and callers rely on it: GetHeaderAbsoluteIndex returns -1 when a
// position has no column, and that -1 is passed straight in here.
TdxTreeListColumn* TdxTreeList::Columns(int index) const {
  if (index < 0 || index >= ColumnCount()) return nullptr;
  return FColumns[static_cast<std::size_t>(index)].get();
}

int TdxTreeList::VisibleColumnCount() const {
  int n = 0;
  for (const auto& c : FColumns) n += c->Visible() ? 1 : 0;
  return n;
}

// Translates a position among the visible columns into a column. With columns A, hidden B and C,
// position 1 gives C, because the countdown happens only for visible columns. Positions shift when
// a column is hidden or shown, whereas Index() does not.
TdxTreeListColumn* TdxTreeList::VisibleColumns(int position) const {
  if (position < 0) return nullptr;
  for (const auto& c : FColumns)
    if (c->Visible() && position-- == 0) return c.get();
  return nullptr;
}

void TdxTreeList::RemoveColumn(TdxTreeListColumn* column) {
  if (!column || column->Owner() != this) return;
  // The edit is dropped before the erase, since HideEditor looks up the column by its visible
  // position.
  HideEditor(false);
  const int at = column->Index();
  FColumns.erase(FColumns.begin() + at);
  // Later columns move down one slot, so their stored indexes must follow. Removing index 1 of
  // four turns 2 and 3 into 1 and 2. The column pointer passed in is dangling from here on.
  for (int i = at; i < ColumnCount(); ++i) FColumns[static_cast<std::size_t>(i)]->FIndex = i;
  for (TdxTreeListNode* n = TopNode(); n; n = n->GetNext()) {
    // Cell vectors may be shorter than the column count, so each one is checked before its slot is
    // removed. Without this step, the texts of later columns would show up one column too far
    // right.
    if (at < static_cast<int>(n->FTexts.size())) n->FTexts.erase(n->FTexts.begin() + at);
    if (at < static_cast<int>(n->FValues.size())) {
      n->FValues.erase(n->FValues.begin() + at);
      n->FHasValue.erase(n->FHasValue.begin() + at);
    }
  }
  // The focused position is pulled back into range without OnChangeColumn. It becomes -1 when no
  // visible column is left.
  if (FFocusedColumn >= VisibleColumnCount()) FFocusedColumn = VisibleColumnCount() - 1;
  LayoutChanged();
}

// ---- Nodes ----

std::unique_ptr<TdxTreeListNode> TdxTreeList::MakeNode() {
  // A factory that returns null declines the request, and the plain node below is used instead.
  if (FNodeFactory)
    if (std::unique_ptr<TdxTreeListNode> n = FNodeFactory(this)) return n;
  return std::make_unique<TdxTreeListNode>(this);
}

TdxTreeListNode* TdxTreeList::Add() { return FRoot->AddChild(); }
TdxTreeListNode* TdxTreeList::Insert(int index) { return FRoot->InsertChild(index); }
int TdxTreeList::Count() const { return FRoot ? FRoot->Count() : 0; }
TdxTreeListNode* TdxTreeList::Items(int index) const { return FRoot ? FRoot->Items(index) : nullptr; }

int TdxTreeList::AbsoluteCount() const {
  RebuildCaches();
  return static_cast<int>(FTreeOrder.size());
}

void TdxTreeList::ClearNodes() {
  // The lock keeps the deletions from each recomputing the layout. EndUpdate does it once for the
  // emptied tree.
  BeginUpdate();
  FRoot->DeleteChildren();
  EndUpdate();
}

// Refills both flat lists and the indexes stored in the nodes, in one pass. It is const because
// getters trigger it, and it returns at once while the caches are valid. Code that changes
// structure or expansion has to clear FCachesValid first, or row lookups keep returning old nodes.
void TdxTreeList::RebuildCaches() const {
  if (FCachesValid || !FRoot) return;
  FTreeOrder.clear();
  FVisibleRows.clear();
  // Pre-order walk; a node is visible while every parent is expanded.
  struct Frame {
    const TdxTreeListNode* node;
    bool visible;
  };
  std::vector<Frame> stack;
  // Children are pushed last to first so that the first is popped first, which gives top-to-bottom
  // order. An explicit stack keeps deep trees from using up the call stack.
  for (int i = FRoot->Count() - 1; i >= 0; --i) stack.push_back({FRoot->Items(i), true});
  while (!stack.empty()) {
    const Frame f = stack.back();
    stack.pop_back();
    TdxTreeListNode* n = const_cast<TdxTreeListNode*>(f.node);
    n->FAbsoluteIndex = static_cast<int>(FTreeOrder.size());
    FTreeOrder.push_back(n);
    // A node under a collapsed parent keeps its place in FTreeOrder but gets visible index -1. For
    // example, A (collapsed) with child A1, followed by B, gives absolute indexes 0, 1, 2 and
    // visible indexes 0, -1, 1.
    n->FVisibleIndex = f.visible ? static_cast<int>(FVisibleRows.size()) : -1;
    if (f.visible) FVisibleRows.push_back(n);
    for (int i = n->Count() - 1; i >= 0; --i) stack.push_back({n->Items(i), f.visible && n->FExpanded});
  }
  FCachesValid = true;
}

int TdxTreeList::VisibleRowCount() const {
  RebuildCaches();
  return static_cast<int>(FVisibleRows.size());
}

TdxTreeListNode* TdxTreeList::VisibleRow(int index) const {
  RebuildCaches();
  if (index < 0 || index >= static_cast<int>(FVisibleRows.size())) return nullptr;
  return FVisibleRows[static_cast<std::size_t>(index)];
}

// Returns -1 for null as well as for a node hidden by a collapsed parent, so callers handle both
// cases with one test.
int TdxTreeList::VisibleRowIndex(const TdxTreeListNode* node) const {
  if (!node) return -1;
  RebuildCaches();
  return node->FVisibleIndex;
}

void TdxTreeList::StructureChanged() {
  // The caches are marked stale even under an update lock, so lookups made inside BeginUpdate
  // still see the new structure. Only the layout work is put off.
  FCachesValid = false;
  ++FSelectionGeneration;
  LayoutChanged();
}

void TdxTreeList::LayoutChanged() {
  if (FUpdateLock > 0) return;
  // Widths come first because the horizontal scroll range is the sum of the display widths
  // computed here.
  ComputeColumnWidths();
  UpdateScrollBars();
  Invalidate();
}

// Removes every reference the control keeps to the node before it goes away: editor, selection,
// anchor, hot node and focus. OnDeletion runs first, while the node is still fully in place.
void TdxTreeList::NodeDeleting(TdxTreeListNode* node) {
  DoDeletion(node);
  // The edited text is discarded, as the node that would receive it is being deleted.
  if (FEditor && FFocusedNode == node) HideEditor(false);
  if (node->FSelected) {
    node->FSelected = false;
    std::erase(FSelection, node);
  }
  if (FSelectionAnchor == node) FSelectionAnchor = nullptr;
  if (FHotNode == node) FHotNode = nullptr;
  if (FFocusedNode == node) {
    // The focus goes to a neighbour without the change hooks: the tree is being changed.
    TdxTreeListNode* next = node->GetNextSibling();
    if (!next) next = node->GetPrevSibling();
    if (!next) next = node->Parent();
    FFocusedNode = next;
  }
}

void TdxTreeList::NodeTextChanged(TdxTreeListNode* node) {
  if (FOptionsEx.Contains(aoAutoSortRefresh) && node->FParent) {
    bool sorted = false;
    for (const auto& c : FColumns) sorted = sorted || c->SortOrder != TdxSortOrder::soNone;
    if (sorted) {
      // While either lock is held the sort is only noted. EndUpdate or EndSorting runs it when
      // both locks are free.
      if (FUpdateLock > 0 || FSortLock > 0) FSortPending = true;
      else Sort();
    }
  }
  // With automatic row heights a new text can change the height of its row, so the layout is
  // recomputed. Otherwise a repaint is enough.
  if (FUpdateLock == 0 && (FOptionsEx.Contains(aoRowAutoHeight))) LayoutChanged();
  else if (FUpdateLock == 0) Invalidate();
}

// ---- Options ----

void TdxTreeList::SetOptionsEx(TdxTreeListOptionsEx options) {
  if (FOptionsEx == options) return;
  FOptionsEx = options;
  LayoutChanged();
}

void TdxTreeList::SetLookAndFeel(TdxLookAndFeel v) {
  if (FLookAndFeel == v) return;
  FLookAndFeel = v;
  // BorderSize depends on the look, so the frame change makes Windows send WM_NCCALCSIZE again and
  // the client area is resized to match. Without a window handle there is nothing to refresh yet.
  if (HandleAllocated())
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  Invalidate();
}

void TdxTreeList::SetBorderStyle(TdxBorderStyle v) {
  if (FBorderStyle == v) return;
  FBorderStyle = v;
  if (HandleAllocated())
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

int TdxTreeList::BorderSize() const {
  if (FBorderStyle == TdxBorderStyle::bsNone) return 0;
  return FLookAndFeel == TdxLookAndFeel::lfStandard ? 2 : 1;
}

// ---- Focus and selection ----

void TdxTreeList::SetFocusedNode(TdxTreeListNode* node) {
  if (node == FFocusedNode) return;
  // The editor must close before FFocusedNode changes, because HideEditor writes the text into
  // whatever node has the focus at that moment.
  if (FEditor) HideEditor(true);
  TdxTreeListNode* old = FFocusedNode;
  FFocusedNode = node;
  if (node) MakeNodeVisible(node);
  DoChangeNode(old, node);
  Invalidate();
}

void TdxTreeList::SetFocusedColumn(int position) {
  // A value of -1 means no focused column, and it is also the result of the clamp when no column
  // is visible.
  position = std::clamp(position, -1, VisibleColumnCount() - 1);
  if (position == FFocusedColumn) return;
  if (FEditor) HideEditor(true);
  const int old = FFocusedColumn;
  FFocusedColumn = position;
  DoChangeColumn(old, position);
  Invalidate();
}

TdxTreeListNode* TdxTreeList::SelectedNodes(int index) const {
  if (index < 0 || index >= SelectedCount()) return nullptr;
  return FSelection[static_cast<std::size_t>(index)];
}

// Keeps FSelection in step with one node's flag. The node is appended without a duplicate check
// and its own flag is not set here, so the caller should report only real changes.
void TdxTreeList::NodeSelectionChanged(TdxTreeListNode* node, bool selected) {
  ++FSelectionGeneration;
  if (selected) {
    // Without multiple selection the previous nodes lose their flags first, which leaves the new
    // node as the sole entry.
    if (!Options.Contains(aoMultiSelect)) {
      for (TdxTreeListNode* n : FSelection) n->FSelected = false;
      FSelection.clear();
    }
    FSelection.push_back(node);
  } else {
    std::erase(FSelection, node);
  }
  if (FUpdateLock == 0) Invalidate();
}

void TdxTreeList::ClearSelection() {
  if (FSelection.empty()) return;
  ++FSelectionGeneration;
  // Flags are cleared directly rather than through NodeSelectionChanged, which would erase from
  // FSelection while this loop walks it.
  for (TdxTreeListNode* n : FSelection) n->FSelected = false;
  FSelection.clear();
  if (FUpdateLock == 0) Invalidate();
}

void TdxTreeList::SelectAll() {
  if (!Options.Contains(aoMultiSelect)) return;
  RebuildCaches();
  ++FSelectionGeneration;
  FSelection.clear();
  // Walks the whole tree order, so nodes under collapsed parents are selected too, unlike in
  // SelectRange.
  for (TdxTreeListNode* n : FTreeOrder) {
    n->FSelected = true;
    FSelection.push_back(n);
  }
  Invalidate();
}

// Selects the visible rows between two nodes in either direction. Rows 5 to 2 are swapped and give
// 2, 3, 4, 5.
void TdxTreeList::SelectRange(TdxTreeListNode* from, TdxTreeListNode* to, bool clearOthers) {
  if (clearOthers) ClearSelection();
  int a = VisibleRowIndex(from), b = VisibleRowIndex(to);
  // If the start is hidden, the range shrinks to the end node alone. If the end is hidden, its
  // index is -1 and the loop selects nothing.
  if (a < 0) a = b;
  if (a > b) std::swap(a, b);
  for (int i = a; i <= b && i >= 0; ++i) VisibleRow(i)->SetSelected(true);
}

// Applies the selection rules for the modifier keys and then moves the focus. A plain or Ctrl
// click sets the anchor, while a Shift range leaves an existing one alone, so repeated Shift moves
// stretch from the same starting row. Ctrl together with Shift adds the range to the current
// selection.
void TdxTreeList::FocusAndSelect(TdxTreeListNode* node, TShiftState shift, bool fromMouse) {
  if (!node) return;
  if (!Options.Contains(aoMultiSelect)) {
    node->SetSelected(true);
    FSelectionAnchor = node;
  } else if (shift.Contains(ssShift)) {
    SelectRange(FSelectionAnchor ? FSelectionAnchor : node, node, !shift.Contains(ssCtrl));
  } else if (shift.Contains(ssCtrl) && fromMouse) {
    node->SetSelected(!node->Selected());
    FSelectionAnchor = node;
  } else if (shift.Contains(ssCtrl)) {
    // Ctrl with a movement key moves only the focus.
  } else {
    ClearSelection();
    node->SetSelected(true);
    FSelectionAnchor = node;
  }
  SetFocusedNode(node);
}

// ---- Locks ----

void TdxTreeList::BeginUpdate() { ++FUpdateLock; }

void TdxTreeList::EndUpdate() {
  // An unmatched call is ignored, which keeps the counter from going negative.
  if (FUpdateLock == 0) return;
  if (--FUpdateLock > 0) return;
  // If sorting is still locked, the pending flag stays set and EndSorting picks it up.
  if (FSortPending && FSortLock == 0) Sort();
  FCachesValid = false;
  LayoutChanged();
}

void TdxTreeList::BeginSorting() { ++FSortLock; }

void TdxTreeList::EndSorting() {
  if (FSortLock == 0) return;
  if (--FSortLock == 0 && FSortPending && FUpdateLock == 0) Sort();
}

// ---- Sorting ----

void TdxTreeList::Sort() {
  FSortPending = false;
  std::vector<TdxSortKey> keys;
  for (const auto& c : FColumns)
    if (c->SortOrder != TdxSortOrder::soNone) keys.push_back({c->Index(), c->SortOrder == TdxSortOrder::soDescending});
  if (keys.empty() && !OnCompare) return;
  SortChildren(FRoot.get(), keys);
  StructureChanged();
}

void TdxTreeList::SortChildren(TdxTreeListNode* parent, const std::vector<TdxSortKey>& keys) {
  if (parent->Count() > 1) {
    std::vector<TdxTreeListNode*> order;
    order.reserve(parent->FChildren.size());
    for (auto& c : parent->FChildren) order.push_back(c.get());
    // Of the three ways to compare, the event comes first and receives no keys, so column
    // directions are up to its handler. The provider is next unless aoAnsiSort is set, and the
    // text comparison is the fallback. Stable sorting keeps equal siblings in their previous
    // order.
    if (OnCompare) {
      std::stable_sort(order.begin(), order.end(), [&](TdxTreeListNode* a, TdxTreeListNode* b) {
        int r = 0;
        OnCompare(this, a, b, r);
        return r < 0;
      });
    } else if (!FOptionsEx.Contains(aoAnsiSort) && SortProviderStore()) {
      SortProviderStore()(order, keys);
    } else {
      std::stable_sort(order.begin(), order.end(), [&](TdxTreeListNode* a, TdxTreeListNode* b) {
        for (const TdxSortKey& k : keys) {
          int r = CompareText(a->Strings(k.Column), b->Strings(k.Column));
          // Negating the result per key lets ascending and descending columns be mixed. The next
          // key counts only when this one compares equal.
          if (k.Descending) r = -r;
          if (r != 0) return r < 0;
        }
        return false;
      });
    }
    std::vector<std::unique_ptr<TdxTreeListNode>> sorted;
    sorted.reserve(order.size());
    // FIndex still holds the old slot here, which is how each owning pointer is found. For
    // children A, B, C and the order C, A, B, slots 2, 0, 1 are moved out, and only afterwards are
    // the indexes renumbered 0, 1, 2.
    for (TdxTreeListNode* n : order) sorted.push_back(std::move(parent->FChildren[static_cast<std::size_t>(n->FIndex)]));
    parent->FChildren = std::move(sorted);
    for (int i = 0; i < parent->Count(); ++i) parent->FChildren[static_cast<std::size_t>(i)]->FIndex = i;
  }
  for (auto& c : parent->FChildren) SortChildren(c.get(), keys);
}

void TdxTreeList::HeaderClick(int position, TShiftState shift) {
  TdxTreeListColumn* column = VisibleColumns(position);
  if (!column || !Options.Contains(aoAutoSort)) return;
  // The next direction is worked out before the orders are cleared below. Otherwise a second click
  // on the same header would find soNone and sort ascending again.
  const TdxSortOrder next =
      column->SortOrder == TdxSortOrder::soAscending ? TdxSortOrder::soDescending : TdxSortOrder::soAscending;
  if (!(FOptionsEx.Contains(aoMultiSort) && shift.Contains(ssShift)))
    for (auto& c : FColumns) c->SortOrder = TdxSortOrder::soNone;
  column->SortOrder = next;
  Sort();
}

// ---- Geometry ----

TRect TdxTreeList::DataArea() {
  TRect r = ClientRect();
  // A client area shorter than the header yields an empty data area instead of one with a negative
  // height.
  r.Top = std::min(r.Bottom, r.Top + HeaderHeight());
  return r;
}

void TdxTreeList::ComputeColumnWidths() {
  int total = 0;
  for (auto& c : FColumns) {
    c->FDisplayWidth = std::max(0, c->Width);
    if (c->Visible()) total += c->FDisplayWidth;
  }
  // Before the window exists the client width is estimated from the control's width less both
  // borders.
  const int clientWidth = HandleAllocated() ? ClientWidth() : Width() - 2 * BorderSize();
  if (!Options.Contains(aoAutoWidth) || total <= 0 || clientWidth <= 0) return;
  int used = 0;
  TdxTreeListColumn* last = nullptr;
  for (auto& c : FColumns) {
    if (!c->Visible()) continue;
    // Widths are scaled in proportion and rounded down, using 64 bits so that the product can't
    // overflow. Widths 100, 50, 50 in a client width of 333 give 166, 83, 83.
    c->FDisplayWidth = static_cast<int>(static_cast<int64_t>(c->Width) * clientWidth / total);
    used += c->FDisplayWidth;
    last = c.get();
  }
  // The last visible column takes the pixels lost to rounding. In that example 333 - 332 = 1 makes
  // it 84, so the columns fill the client width exactly.
  if (last) last->FDisplayWidth += clientWidth - used;
}

int TdxTreeList::ColumnLeft(int position) const {
  int x = 0;
  for (int p = 0; p < position; ++p)
    if (TdxTreeListColumn* c = Columns(const_cast<TdxTreeList*>(this)->GetHeaderAbsoluteIndex(p))) x += c->DisplayWidth();
  return x;
}

// Distance from the left of the first column to the node's text. GetHitInfo repeats the same
// arithmetic, including the 2 pixels after the image, so both must be changed together.
int TdxTreeList::IndentOf(const TdxTreeListNode* node) const {
  int n = (node->Level() + (ShowRoot ? 1 : 0)) * IndentWidth;
  if (Images && node->ImageIndex >= 0) n += Images->Width() + 2;
  return n;
}

void TdxTreeList::SetTopIndex(int index) {
  const int rows = VisibleRowCount();
  // The last page: the rows from the end that fit into the data area.
  int lastTop = rows;
  int room = DataArea().Height();
  while (lastTop > 0) {
    const int h = RowHeight(VisibleRow(lastTop - 1));
    if (room < h) break;
    room -= h;
    --lastTop;
  }
  // Capping at rows - 1 covers a last row taller than the area, where no row fits and lastTop
  // stays at rows. The outer max covers an empty list.
  index = std::clamp(index, 0, std::max(0, std::min(rows - 1, lastTop)));
  if (index == FTopIndex) return;
  FTopIndex = index;
  // An open editor is placed for the old scroll position, so it is closed and its text kept.
  if (FEditor) HideEditor(true);
  UpdateScrollBars();
  Invalidate();
}

void TdxTreeList::SetLeftCoord(int x) {
  int total = 0;
  for (int p = 0; p < GetHeaderColumnCount(); ++p)
    if (TdxTreeListColumn* c = Columns(GetHeaderAbsoluteIndex(p))) total += c->DisplayWidth();
  // The largest offset puts the right end of the columns at the right edge: 500 pixels of columns
  // in a width of 200 stop at 300. Narrower content stays at 0.
  x = std::clamp(x, 0, std::max(0, total - DataArea().Width()));
  if (x == FLeftCoord) return;
  FLeftCoord = x;
  if (FEditor) HideEditor(true);
  UpdateScrollBars();
  Invalidate();
}

void TdxTreeList::MakeNodeVisible(const TdxTreeListNode* node) {
  // Ancestors are expanded first, since a node under a collapsed parent has no visible row to
  // scroll to.
  for (TdxTreeListNode* p = node->Parent(); p; p = p->Parent())
    if (!p->Expanded()) p->SetExpanded(true);
  const int row = VisibleRowIndex(node);
  if (row < 0) return;
  if (row < FTopIndex) {
    SetTopIndex(row);
    return;
  }
  int room = DataArea().Height();
  for (int i = FTopIndex; i <= row; ++i) room -= RowHeight(VisibleRow(i));
  int top = FTopIndex;
  while (room < 0 && top < row) room += RowHeight(VisibleRow(top++));
  SetTopIndex(top);
}

void TdxTreeList::UpdateScrollBars() {
  if (!HandleAllocated() || FUpdateLock > 0) return;
  const TRect area = DataArea();
  const int perPage = std::max(1, area.Height() / std::max(1, DefaultRowHeight()));
  TScrollInfo v;
  v.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  v.nMin = 0;
  // The range is inclusive, so the last row index is the maximum. Windows limits the thumb to nMax
  // - nPage + 1, which for 10 rows and a page of 4 is 6.
  v.nMax = std::max(0, VisibleRowCount() - 1);
  v.nPage = static_cast<UINT>(perPage);
  v.nPos = FTopIndex;
  SetScrollInfo(Handle(), SB_VERT, v, 1);
  int total = 0;
  for (int p = 0; p < GetHeaderColumnCount(); ++p)
    if (TdxTreeListColumn* c = Columns(GetHeaderAbsoluteIndex(p))) total += c->DisplayWidth();
  TScrollInfo h;
  h.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  h.nMin = 0;
  h.nMax = std::max(0, total - 1);
  h.nPage = static_cast<UINT>(std::max(1, ClientWidth()));
  h.nPos = FLeftCoord;
  SetScrollInfo(Handle(), SB_HORZ, h, 1);
}

// Gives the cell in client coordinates, or an empty rectangle when the row lies above the top
// index or below the data area, or the column doesn't exist. ShowEditor therefore scrolls the node
// into view beforehand.
TRect TdxTreeList::CellRect(const TdxTreeListNode* node, int visiblePosition) {
  const int row = VisibleRowIndex(node);
  TdxTreeListColumn* column = Columns(GetHeaderAbsoluteIndex(visiblePosition));
  if (row < FTopIndex || !column) return {};
  const TRect area = DataArea();
  int top = area.Top;
  for (int i = FTopIndex; i < row && top < area.Bottom; ++i) top += RowHeight(VisibleRow(i));
  if (top >= area.Bottom) return {};
  const int left = ColumnLeft(visiblePosition) - FLeftCoord;
  return Rect(left, top, left + column->DisplayWidth(), top + RowHeight(node));
}

// Finds the column and then the row under a client point, and classifies the place. Node and
// Column can be filled in separately: a point right of the last column still reports its node, but
// Kind keeps its default.
TdxHitInfo TdxTreeList::GetHitInfo(TPoint p) {
  TdxHitInfo hit;
  const TRect client = ClientRect();
  if (!client.Contains(p)) return hit;
  int position = -1;
  // Adding the scroll offset turns the point into content coordinates, in which the first column
  // starts at 0. The indent tests below reuse x for that reason.
  const int x = p.X + FLeftCoord;
  for (int pos = 0, left = 0; pos < GetHeaderColumnCount(); ++pos) {
    TdxTreeListColumn* c = Columns(GetHeaderAbsoluteIndex(pos));
    if (!c) continue;
    if (x >= left && x < left + c->DisplayWidth()) {
      position = pos;
      hit.Column = c;
      break;
    }
    left += c->DisplayWidth();
  }
  if (p.Y < HeaderHeight()) {
    hit.Kind = TdxTreeListHitTest::htHeader;
    return hit;
  }
  const TRect area = DataArea();
  int top = area.Top;
  for (int i = FTopIndex; i < VisibleRowCount() && top < area.Bottom; ++i) {
    TdxTreeListNode* n = VisibleRow(i);
    const int h = RowHeight(n);
    if (p.Y >= top && p.Y < top + h) {
      hit.Node = n;
      break;
    }
    top += h;
  }
  if (!hit.Node || !hit.Column) return hit;
  if (position == 0) {
    const int rel = x;
    const int levels = (hit.Node->Level() + (ShowRoot ? 1 : 0)) * IndentWidth;
    if (rel < levels) {
      // The button occupies the last indent step before the content. With IndentWidth 20, ShowRoot
      // and level 1, the indent is 40 wide and the button covers 20 to 39. Top-level nodes have a
      // button only with ShowRoot, as they have no indent without it.
      const bool inButton = rel >= levels - IndentWidth && ShowButtons && hit.Node->HasChildren() &&
                            (ShowRoot || hit.Node->Level() > 0);
      hit.Kind = inButton ? TdxTreeListHitTest::htButton : TdxTreeListHitTest::htIndent;
      return hit;
    }
    if (Images && hit.Node->ImageIndex >= 0 && rel < levels + Images->Width() + 2) {
      hit.Kind = TdxTreeListHitTest::htIcon;
      return hit;
    }
  }
  hit.Kind = TdxTreeListHitTest::htLabel;
  return hit;
}

TdxTreeListNode* TdxTreeList::GetNodeAt(int x, int y) { return GetHitInfo({x, y}).Node; }

// ---- Hooks ----

void TdxTreeList::DoChangeNode(TdxTreeListNode* oldNode, TdxTreeListNode* node) {
  if (OnChangeNode) OnChangeNode(this, oldNode, node);
}

void TdxTreeList::DoChangeColumn(int, int) {
  if (OnChangeColumn) OnChangeColumn(this);
}

bool TdxTreeList::DoBeforeEditing(TdxTreeListNode* node) {
  bool allow = true;
  if (OnEditing) OnEditing(this, node, allow);
  return allow;
}

void TdxTreeList::DoAfterEditing(TdxTreeListNode* node) {
  if (OnEdited) OnEdited(this, node);
}

void TdxTreeList::DoDeletion(TdxTreeListNode* node) {
  if (OnDeletion) OnDeletion(this, node);
}

bool TdxTreeList::IsKeyIgnored(WORD, TShiftState) { return false; }
bool TdxTreeList::IsCharIgnored(char16_t) { return false; }

int TdxTreeList::GetHeaderAbsoluteIndex(int position) {
  TdxTreeListColumn* c = VisibleColumns(position);
  return c ? c->Index() : -1;
}

int TdxTreeList::GetHeaderColumnCount() { return VisibleColumnCount(); }

// ---- Editing ----

void TdxTreeList::ShowEditor() {
  // Each condition is a quiet refusal, so callers such as KeyPress must check FEditor afterwards
  // to learn whether an editor opened.
  if (FEditor || !Options.Contains(aoEditing) || ReadOnly || !FFocusedNode) return;
  TdxTreeListColumn* column = VisibleColumns(FFocusedColumn);
  if (!column || column->ReadOnly || !TreeListEditorFactory().Create) return;
  if (!DoBeforeEditing(FFocusedNode)) return;
  // Scrolling has to happen before CellRect is taken and before FEditor is set, because
  // SetTopIndex closes an open editor.
  MakeNodeVisible(FFocusedNode);
  TdxInplaceEdit* editor = TreeListEditorFactory().Create(this, column->EditorKind);
  if (!editor) return;
  editor->FTreeList = this;
  FEditor = editor;
  TRect r = CellRect(FFocusedNode, FFocusedColumn);
  // In the first column the editor starts after the indent and image, so they stay uncovered.
  if (FFocusedColumn == 0) r.Left += IndentOf(FFocusedNode);
  editor->SetParent(this);
  editor->SetBounds(r.Left, r.Top, std::max(8, r.Width()), std::max(editor->Height(), r.Height()));
  TdxInplaceEditParams params;
  params.ReadOnly = column->ReadOnly;
  params.MaxLength = column->MaxLength;
  params.Text = FFocusedNode->Strings(column->Index());
  params.Column = column;
  editor->Prepare(params);
  // Cleared after Prepare has loaded the text, so that HideEditor stores the text only if it is
  // changed from here on.
  editor->Modified = false;
  if (editor->CanFocus()) editor->SetFocus();
}

void TdxTreeList::HideEditor(bool accept) {
  // Storing the text can trigger a sort, and handlers can move the focus, both of which may lead
  // back here while FEditor is still set. The flag stops such nested calls.
  if (!FEditor || FClosingEditor) return;
  FClosingEditor = true;
  TdxInplaceEdit* editor = FEditor;
  TdxTreeListNode* node = FFocusedNode;
  TdxTreeListColumn* column = VisibleColumns(FFocusedColumn);
  if (accept && node && column && editor->Modified) node->SetStrings(column->Index(), editor->EditingText());
  // Read before Hide, which would take the focus away, so the focus returns to the list only if
  // the editor had it.
  const bool hadFocus = editor->Focused();
  if (accept && node) DoAfterEditing(node);
  FEditor = nullptr;
  editor->Hide();
  if (hadFocus && CanFocus()) SetFocus();
  // Freed later: the editor may be inside one of its own handlers.
  PostMessage(Handle(), CM_RELEASE, reinterpret_cast<WPARAM>(editor), 0);
  FClosingEditor = false;
  Invalidate();
}

void TdxTreeList::EditorKeyDown(WORD& key, TShiftState shift) {
  switch (key) {
    case VK_RETURN:
      HideEditor(true);
      key = 0;
      break;
    case VK_ESCAPE:
      HideEditor(false);
      key = 0;
      break;
    case VK_TAB:
    case VK_UP:
    case VK_DOWN: {
      HideEditor(true);
      // KeyDown gets a copy because it clears the key it handles, and the switch works on the
      // original. The editor is closed by then, so the list moves the focus as if the key had been
      // pressed in it.
      WORD k = key;
      KeyDown(k, shift);
      key = 0;
      break;
    }
    default: break;
  }
}

// ---- Messages, keys and mouse ----

void TdxTreeList::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.Style |= WS_TABSTOP | WS_CLIPCHILDREN;
}

void TdxTreeList::WndProc(TMessage& msg) {
  switch (msg.Msg) {
    case WM_NCCALCSIZE: {
      auto* p = reinterpret_cast<TNCCalcSizeParams*>(msg.LParam);
      if (p) {
        const int b = BorderSize();
        TRect& r = p->rgrc[0];
        // Takes the border out of the client area. The max calls keep a window smaller than its
        // two borders from getting a right edge left of its left one: width 1 with border 2 gives
        // an empty rectangle.
        r = Rect(r.Left + b, r.Top + b, std::max(r.Left + b, r.Right - b), std::max(r.Top + b, r.Bottom - b));
      }
      TCustomControl::WndProc(msg);
      return;
    }
    case WM_NCPAINT: {
      TCustomControl::WndProc(msg);
      if (BorderSize() > 0 && HandleAllocated()) {
        HDC dc = GetWindowDC(Handle());
        // The border lies outside the client area, so it needs the window DC and is drawn after
        // the default handling.
        DrawBorder(dc);
        ReleaseDC(Handle(), dc);
      }
      return;
    }
    case WM_ERASEBKGND:
      // Reports the background as erased, which avoids flicker because the control paints its
      // whole surface.
      msg.Result = 1;
      return;
    case WM_GETDLGCODE:
      // Without this answer a dialog would use the arrow and Tab keys to move between controls,
      // and KeyDown wouldn't see them.
      msg.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB;
      return;
    case WM_VSCROLL: {
      const int page = std::max(1, DataArea().Height() / std::max(1, DefaultRowHeight()));
      switch (LOWORD(msg.WParam)) {
        case SB_LINEUP: SetTopIndex(FTopIndex - 1); break;
        case SB_LINEDOWN: SetTopIndex(FTopIndex + 1); break;
        case SB_PAGEUP: SetTopIndex(FTopIndex - page); break;
        case SB_PAGEDOWN: SetTopIndex(FTopIndex + page); break;
        case SB_TOP: SetTopIndex(0); break;
        case SB_BOTTOM: SetTopIndex(VisibleRowCount()); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
          TScrollInfo i;
          i.fMask = SIF_TRACKPOS;
          // The position is queried because the message itself carries just 16 bits, which would
          // wrap in lists with more than 65535 rows.
          GetScrollInfo(Handle(), SB_VERT, i);
          SetTopIndex(i.nTrackPos);
          break;
        }
        default: break;
      }
      msg.Result = 0;
      return;
    }
    case WM_HSCROLL: {
      switch (LOWORD(msg.WParam)) {
        case SB_LINELEFT: SetLeftCoord(FLeftCoord - kHorizontalLine); break;
        case SB_LINERIGHT: SetLeftCoord(FLeftCoord + kHorizontalLine); break;
        case SB_PAGELEFT: SetLeftCoord(FLeftCoord - DataArea().Width()); break;
        case SB_PAGERIGHT: SetLeftCoord(FLeftCoord + DataArea().Width()); break;
        case SB_LEFT: SetLeftCoord(0); break;
        // A deliberately huge offset that SetLeftCoord clamps to the right end.
        case SB_RIGHT: SetLeftCoord(1 << 30); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
          TScrollInfo i;
          i.fMask = SIF_TRACKPOS;
          GetScrollInfo(Handle(), SB_HORZ, i);
          SetLeftCoord(i.nTrackPos);
          break;
        }
        default: break;
      }
      msg.Result = 0;
      return;
    }
    case WM_MOUSEWHEEL: {
      const int notches = GET_WHEEL_DELTA_WPARAM(msg.WParam) / WHEEL_DELTA;
      // One notch moves three rows. Turning the wheel towards the user gives -120 / 120 = -1 and
      // raises the top index by 3.
      SetTopIndex(FTopIndex - 3 * notches);
      msg.Result = 1;
      return;
    }
    case CM_RELEASE: {
      // Second half of HideEditor: the editor is deleted here, once the handler that closed it has
      // returned.
      delete reinterpret_cast<TdxInplaceEdit*>(msg.WParam);
      return;
    }
    case WM_SIZE:
      TCustomControl::WndProc(msg);
      LayoutChanged();
      return;
    default: break;
  }
  TCustomControl::WndProc(msg);
}

void TdxTreeList::Resize() {
  TCustomControl::Resize();
  LayoutChanged();
}

void TdxTreeList::KeyDown(WORD& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  // The inherited handler runs first and can consume the key by setting it to 0.
  if (key == 0 || IsKeyIgnored(key, shift)) return;
  const int row = VisibleRowIndex(FFocusedNode);
  // A page is one row less than fits, so one row of context remains: 200 pixels with 20 pixel rows
  // moves by 9.
  const int page = std::max(1, DataArea().Height() / std::max(1, DefaultRowHeight()) - 1);
  auto moveTo = [&](int target) {
    if (VisibleRowCount() == 0) return;
    FocusAndSelect(VisibleRow(std::clamp(target, 0, VisibleRowCount() - 1)), shift, false);
  };
  switch (key) {
    // With no focused row the index is -1, and both Up and Down then lead to the first row.
    case VK_UP: moveTo(row < 0 ? 0 : row - 1); break;
    case VK_DOWN: moveTo(row + 1); break;
    case VK_PRIOR: moveTo(row - page); break;
    case VK_NEXT: moveTo(row + page); break;
    case VK_HOME: moveTo(0); break;
    case VK_END: moveTo(VisibleRowCount() - 1); break;
    case VK_LEFT:
    case VK_RIGHT: {
      const bool right = key == VK_RIGHT;
      // Left and Right move between cells first. At the outermost column, or with aoRowSelect,
      // they fall through to the tree: Right expands and then enters the first child, Left
      // collapses and then goes to the parent.
      if (!Options.Contains(aoRowSelect) && VisibleColumnCount() > 1) {
        const int next = FFocusedColumn + (right ? 1 : -1);
        if (next >= 0 && next < VisibleColumnCount()) {
          SetFocusedColumn(next);
          break;
        }
      }
      if (!FFocusedNode) break;
      if (right) {
        if (FFocusedNode->HasChildren() && !FFocusedNode->Expanded()) FFocusedNode->SetExpanded(true);
        else if (FFocusedNode->HasChildren()) FocusAndSelect(FFocusedNode->Items(0), shift, false);
      } else if (FFocusedNode->Expanded() && FFocusedNode->HasChildren()) {
        FFocusedNode->SetExpanded(false);
      } else if (FFocusedNode->Parent()) {
        FocusAndSelect(FFocusedNode->Parent(), shift, false);
      }
      break;
    }
    case VK_TAB: {
      // The flag is raised just around the column change, so code reached from SetFocusedColumn
      // can tell Tab from other causes.
      FTabKeyHandling = true;
      const int next = FFocusedColumn + (shift.Contains(ssShift) ? -1 : 1);
      if (next >= 0 && next < VisibleColumnCount()) SetFocusedColumn(next);
      FTabKeyHandling = false;
      break;
    }
    case VK_RETURN:
    case VK_F1 + 1:  // F2
      ShowEditor();
      break;
    case VK_ADD:
      if (FFocusedNode) FFocusedNode->SetExpanded(true);
      break;
    case VK_SUBTRACT:
      if (FFocusedNode) FFocusedNode->SetExpanded(false);
      break;
    case VK_SPACE:
      if (shift.Contains(ssCtrl) && FFocusedNode && Options.Contains(aoMultiSelect))
        FFocusedNode->SetSelected(!FFocusedNode->Selected());
      break;
    // Unknown keys return with their value intact, while the handled ones reach the line below and
    // are consumed, even if nothing moved.
    default: return;
  }
  key = 0;
}

void TdxTreeList::KeyPress(char16_t& key) {
  TCustomControl::KeyPress(key);
  if (key == 0 || IsCharIgnored(key)) return;
  if (key < 32 || key == 127) return;
  // If ShowEditor refuses, for instance because the column is read-only, the character goes on to
  // the search.
  if (Options.Contains(aoEditing) && Options.Contains(aoImmediateEditor) && !ReadOnly) {
    ShowEditor();
    if (FEditor) {
      FEditor->TypeFirstChar(key);
      key = 0;
      return;
    }
  }
  if (FOptionsEx.Contains(aoAutoSearch) && AutoSearch(key)) key = 0;
}

bool TdxTreeList::AutoSearch(char16_t ch) {
  const uint64_t now = GetTickCount64();
  // A pause longer than the limit starts a new word. Quick typing of "a" and "b" searches for
  // "ab".
  if (now - FSearchTime > kSearchResetMs) FSearchText.clear();
  FSearchTime = now;
  char buf[4];
  int n = 0;
  // Node texts are compared byte by byte in length, so the UTF-16 unit is encoded as UTF-8 first.
  // U+00E9 becomes the two bytes C3 A9. A lone surrogate half can't be encoded and ends the
  // search.
  if (ch < 0x80) buf[n++] = static_cast<char>(ch);
  else if (ch < 0x800) {
    buf[n++] = static_cast<char>(0xC0 | (ch >> 6));
    buf[n++] = static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0xD800 || ch > 0xDFFF) {
    buf[n++] = static_cast<char>(0xE0 | (ch >> 12));
    buf[n++] = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    buf[n++] = static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    return false;
  }
  FSearchText.append(buf, static_cast<std::size_t>(n));
  TdxTreeListColumn* column = VisibleColumns(std::max(0, FFocusedColumn));
  if (!column) return false;
  const int rows = VisibleRowCount();
  const int start = std::max(0, VisibleRowIndex(FFocusedNode));
  for (int k = 0; k < rows; ++k) {
    // The search begins at the focused row itself, so a longer prefix can keep the current match,
    // and it wraps past the end. With 5 rows and start 3 the order is 3, 4, 0, 1, 2.
    TdxTreeListNode* n = VisibleRow((start + k) % rows);
    const std::string text = n->Strings(column->Index());
    if (text.size() >= FSearchText.size() && CompareText(std::string_view(text).substr(0, FSearchText.size()), FSearchText) == 0) {
      FocusAndSelect(n, {}, false);
      return true;
    }
  }
  return false;
}

void TdxTreeList::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // A focused editor keeps the focus here, because HideEditor on the next line hands it back to
  // the list itself.
  if (CanFocus() && !Focused() && !(FEditor && FEditor->Focused())) SetFocus();
  if (FEditor) HideEditor(true);
  // The hit is taken after the editor has closed, since storing its text may re-sort the rows
  // under the pointer.
  const TdxHitInfo hit = GetHitInfo({x, y});
  const int position = hit.Column ? hit.Column->VisibleIndex() : -1;
  FFlagSelect = false;
  if (button == TMouseButton::mbLeft && hit.Kind == TdxTreeListHitTest::htHeader) {
    // Sizing when the press lies on a column's right edge.
    for (int p = 0; p < GetHeaderColumnCount() && Options.Contains(aoColumnSizing); ++p) {
      TdxTreeListColumn* c = Columns(GetHeaderAbsoluteIndex(p));
      const int edge = ColumnLeft(p) + c->DisplayWidth() - FLeftCoord;
      // Edges are tested before the header click, so a press that begins sizing doesn't also sort.
      if (std::abs(x - edge) <= kSizingGrip) {
        FSizingColumn = c->Index();
        FSizingStartX = x;
        FSizingStartWidth = c->DisplayWidth();
        SetMouseCapture(true);
        TCustomControl::MouseDown(button, shift, x, y);
        return;
      }
    }
    HeaderClick(position, shift);
  } else if (hit.Kind == TdxTreeListHitTest::htButton && button == TMouseButton::mbLeft) {
    hit.Node->SetExpanded(!hit.Node->Expanded());
  } else if (hit.Node) {
    // Compared before the focus moves, so the click that first focuses a cell doesn't count as a
    // press on the focused cell.
    const bool onFocusedCell = hit.Node == FFocusedNode && position == FFocusedColumn;
    if (button == TMouseButton::mbLeft) {
      if (shift.Contains(ssDouble) && hit.Node->HasChildren() && !Options.Contains(aoEditing)) {
        hit.Node->SetExpanded(!hit.Node->Expanded());
      } else if (Options.Contains(aoMultiSelect) && hit.Node->Selected() && SelectedCount() > 1 &&
                 !shift.Contains(ssShift) && !shift.Contains(ssCtrl)) {
        // A plain press inside a multiple selection leaves it intact for now and moves just the
        // focus.
        FFlagSelect = true;  // the release makes the row the only one
        SetFocusedNode(hit.Node);
      } else {
        FocusAndSelect(hit.Node, shift, true);
      }
      if (position >= 0) SetFocusedColumn(position);
      FPressOnFocusedCell = onFocusedCell && !shift.Contains(ssDouble);
      if (shift.Contains(ssDouble) && Options.Contains(aoEditing)) ShowEditor();
    } else if (button == TMouseButton::mbRight) {
      // A right click on a selected row keeps the selection, so the popup menu can apply to all of
      // it.
      if (!hit.Node->Selected()) FocusAndSelect(hit.Node, {}, true);
      else SetFocusedNode(hit.Node);
      if (position >= 0) SetFocusedColumn(position);
    }
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TdxTreeList::MouseMove(TShiftState shift, int x, int y) {
  if (FSizingColumn >= 0) {
    if (TdxTreeListColumn* c = Columns(FSizingColumn)) {
      // The width is computed from the values at the press rather than from the last move, so
      // nothing accumulates. Starting at 100 wide and x 200, x 150 gives 50 and x 100 stops at the
      // minimum of 8.
      c->Width = std::max(kMinColumnWidth, FSizingStartWidth + x - FSizingStartX);
      LayoutChanged();
    }
  } else if (FOptionsEx.Contains(aoHotTrack)) {
    TdxTreeListNode* hot = GetHitInfo({x, y}).Node;
    if (hot != FHotNode) {
      FHotNode = hot;
      Invalidate();
    }
  }
  TCustomControl::MouseMove(shift, x, y);
}

void TdxTreeList::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (FSizingColumn >= 0) {
    FSizingColumn = -1;
    SetMouseCapture(false);
  } else if (button == TMouseButton::mbLeft) {
    const TdxHitInfo hit = GetHitInfo({x, y});
    // The selection shrinks to this row only if the button is released on the row that was
    // pressed.
    if (FFlagSelect && hit.Node == FFocusedNode && FFocusedNode) {
      ClearSelection();
      FFocusedNode->SetSelected(true);
      FSelectionAnchor = FFocusedNode;
    }
    FFlagSelect = false;
    // Editing starts on release, and only if press and release both hit the cell that already had
    // the focus.
    if (FPressOnFocusedCell && hit.Node == FFocusedNode && hit.Column &&
        hit.Column->VisibleIndex() == FFocusedColumn && IsCellAreaHit(hit.Kind) &&
        Options.Contains(aoImmediateEditor))
      ShowEditor();
  } else if (button == TMouseButton::mbRight && PopupMenu) {
    TPoint p = ClientToScreen({x, y});
    PopupMenu->Popup(p.X, p.Y);
  }
  FPressOnFocusedCell = false;
  TCustomControl::MouseUp(button, shift, x, y);
}

}  // namespace gui
