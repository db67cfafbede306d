// The tree list: a windowed control that shows nodes as rows under one header row of columns, with
// expand buttons, tree lines, grid lines and node images, a multi-row selection with its anchor, a
// focused node and column, scroll bars, keys with type-ahead, sorting (OnCompare, else the control
// library's default order, see SetTreeListSortProvider), update and sort locks, in-place editing
// through the editors the control library installs (SetTreeListEditorFactory), double-buffered
// painting with a cell-draw hook, drawing chosen rows into any canvas and text export.
//
// Coordinates: the header row at the top (when ShowHeader), rows below it from TopIndex on; the
// first visible column holds the tree indent (levels, button, image) left of its text. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Controls.h"
#include "platform/gui/Menus.h"
#include "platform/gui/treelist/TreeListItems.h"

namespace gui {

class TdxInplaceEdit;

struct TdxHitInfo {
  TdxTreeListHitTest Kind = TdxTreeListHitTest::htNone;
  TdxTreeListNode* Node = nullptr;
  TdxTreeListColumn* Column = nullptr;
};

// What the cell-draw hook may change before the base draws a cell.
struct TdxCellDrawInfo {
  TCanvas* Canvas = nullptr;
  TRect Rect;
  TdxTreeListNode* Node = nullptr;
  TdxTreeListColumn* Column = nullptr;
  int VisiblePosition = -1;
  bool Selected = false;
  bool Focused = false;
  TColor Color = clWindow;
  TColor TextColor = clWindowText;
  // Set when the hook painted the cell itself.
  bool Done = false;
};

using TdxNodeEvent = std::function<void(::TObject* sender, TdxTreeListNode* node)>;
using TdxEditingEvent = std::function<void(::TObject* sender, TdxTreeListNode* node, bool& allow)>;
using TdxCompareEvent =
    std::function<void(::TObject* sender, TdxTreeListNode* a, TdxTreeListNode* b, int& compare)>;
using TdxChangeNodeEvent = std::function<void(::TObject* sender, TdxTreeListNode* oldNode, TdxTreeListNode* node)>;

// The editors of the columns, installed by the control library: a new editor of the kind for the
// tree list (nil when the kind has none), and the painter of a cell that is not being edited
// (answers false when it drew nothing).
struct TdxEditorFactory {
  std::function<TdxInplaceEdit*(TdxTreeList* owner, TdxEditorKind kind)> Create;
  std::function<bool(TCanvas& canvas, const TRect& rect, TdxViewData& data)> DrawClientArea;
};
void SetTreeListEditorFactory(TdxEditorFactory factory);
const TdxEditorFactory& TreeListEditorFactory();

// The default order of the control library: sorts the nodes (siblings) by the keys (absolute
// column index, descending) in place.
struct TdxSortKey {
  int Column = 0;
  bool Descending = false;
};
using TdxSortProvider = std::function<void(std::vector<TdxTreeListNode*>& nodes, const std::vector<TdxSortKey>& keys)>;
void SetTreeListSortProvider(TdxSortProvider provider);

class TdxTreeList : public TCustomControl {
 public:
  explicit TdxTreeList(TComponent* owner);
  ~TdxTreeList() override;
  std::string ClassName() const override { return "TdxTreeList"; }

  // ---- Columns ----
  TdxTreeListColumn* CreateColumn();
  int ColumnCount() const { return static_cast<int>(FColumns.size()); }
  TdxTreeListColumn* Columns(int index) const;
  int VisibleColumnCount() const;
  // The column at a visible position; nil outside.
  TdxTreeListColumn* VisibleColumns(int position) const;
  // Removes the column (its texts stay with the nodes' later indexes shifted down).
  virtual void RemoveColumn(TdxTreeListColumn* column);
  int HeaderPanelRowCount = 1;
  bool ShowHeader = true;
  int HeaderHeight() const;

  // ---- Nodes ----
  // The node class the tree makes (a node-class factory).
  using TNodeFactory = std::function<std::unique_ptr<TdxTreeListNode>(TdxTreeList* owner)>;
  void SetNodeFactory(TNodeFactory factory) { FNodeFactory = std::move(factory); }
  TdxTreeListNode* Add();
  TdxTreeListNode* Insert(int index);
  int Count() const;  // top-level nodes
  TdxTreeListNode* Items(int index) const;
  TdxTreeListNode* TopNode() const { return Count() ? Items(0) : nullptr; }
  int AbsoluteCount() const;
  void ClearNodes();
  // The row at a position of the visible rows (expanded parents); nil outside.
  int VisibleRowCount() const;
  TdxTreeListNode* VisibleRow(int index) const;
  int VisibleRowIndex(const TdxTreeListNode* node) const;  // -1 when hidden

  // ---- Options and looks ----
  TdxTreeListOptions Options;
  TdxTreeListOptionsEx OptionsEx() const { return FOptionsEx; }
  void SetOptionsEx(TdxTreeListOptionsEx options);
  TdxLookAndFeel LookAndFeel() const { return FLookAndFeel; }
  void SetLookAndFeel(TdxLookAndFeel v);
  TdxBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TdxBorderStyle v);
  bool ShowButtons = true;
  bool ShowRoot = true;
  bool ShowLines = true;
  bool ShowGrid = false;
  TColor GridLineColor = clBtnFace;
  TColor TreeLineColor = clGrayText;
  bool HideSelection = false;
  bool ReadOnly = false;
  bool EnableUnicodeSupport = true;
  int IndentWidth = 16;
  // Text lines of a row with aoRowAutoHeight (its cells' line breaks), at most this many.
  int MaxRowLineCount = 1;
  TCustomImageList* Images = nullptr;
  TPopupMenu* PopupMenu = nullptr;

  // ---- Focus and selection ----
  TdxTreeListNode* FocusedNode() const { return FFocusedNode; }
  void SetFocusedNode(TdxTreeListNode* node);
  // The focused column's visible position; -1 for none.
  int FocusedColumn() const { return FFocusedColumn; }
  void SetFocusedColumn(int position);
  int SelectedCount() const { return static_cast<int>(FSelection.size()); }
  TdxTreeListNode* SelectedNodes(int index) const;
  void ClearSelection();
  virtual void SelectAll();
  // Changes whenever the selection or the order of the nodes changes (for caches of the selection).
  uint64_t SelectionGeneration() const { return FSelectionGeneration; }
  TdxTreeListNode* SelectionAnchor() const { return FSelectionAnchor; }
  void SetSelectionAnchor(TdxTreeListNode* node) { FSelectionAnchor = node; }
  // The pending single selection: a press on a selected row of a multi-selection, which the release
  // turns into that row alone.
  bool FlagSelect() const { return FFlagSelect; }
  void SetFlagSelect(bool v) { FFlagSelect = v; }

  // ---- Locks ----
  void BeginUpdate();
  void EndUpdate();
  bool IsUpdating() const { return FUpdateLock > 0; }
  void BeginSorting();
  void EndSorting();
  bool IsSortLocked() const { return FSortLock > 0; }

  // ---- Sorting ----
  TdxCompareEvent OnCompare;
  // Sorts every child list by the columns' sort orders.
  void Sort();

  // ---- Geometry and hit testing ----
  int TopIndex() const { return FTopIndex; }
  void SetTopIndex(int index);
  int LeftCoord() const { return FLeftCoord; }
  void SetLeftCoord(int x);
  int RowHeight(const TdxTreeListNode* node) const;
  int DefaultRowHeight() const;
  TdxHitInfo GetHitInfo(TPoint p);
  TdxTreeListNode* GetNodeAt(int x, int y);
  // The cell's rectangle (client coordinates); empty when the row is scrolled out of view or hidden.
  TRect CellRect(const TdxTreeListNode* node, int visiblePosition);
  // The rows part of the client area (below the header).
  TRect DataArea();
  void MakeNodeVisible(const TdxTreeListNode* node);

  // ---- Editing ----
  TdxEditingEvent OnEditing;
  TdxNodeEvent OnEdited;
  TdxNodeEvent OnDeletion;
  TdxChangeNodeEvent OnChangeNode;
  TNotifyEvent OnChangeColumn;
  // Opens the editor on the focused cell (when editing is allowed).
  void ShowEditor();
  // Closes it, writing its text into the cell when `accept` and it was changed.
  void HideEditor(bool accept);
  TdxInplaceEdit* InplaceEditor() const { return FEditor; }
  bool IsEditing() const { return FEditor != nullptr; }

  // ---- Output ----
  // Draws the rows (in their order) with the columns of the header layout, from the leftmost
  // position, below one header row, into the canvas at (0, 0); answers the size drawn.
  TSize DrawRows(TCanvas& canvas, const std::vector<TdxTreeListNode*>& rows);
  // The size DrawRows would need.
  TSize MeasureRows(const std::vector<TdxTreeListNode*>& rows);
  // The rows in tree order as text: one line per row, the visible columns' texts separated by tabs,
  // each line ended by CR LF.
  std::string ExportText(bool selectedOnly);
  // Writes ExportText to the file (UTF-8, through an atomic replace); raises EFCreateError naming the
  // file when it cannot be written (the old file is kept).
  void SaveToTextFile(const std::string& path, bool selectedOnly);
  // Copies every row's text to the clipboard.
  virtual void CopyAllToClipboard();


 protected:
  void CreateParams(TCreateParams& params) override;
  void WndProc(TMessage& msg) override;
  void Paint() override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyPress(char16_t& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void Resize() override;

  // Hooks.
  virtual void DoChangeNode(TdxTreeListNode* oldNode, TdxTreeListNode* node);
  virtual void DoChangeColumn(int oldColumn, int column);
  virtual void DoDrawCell(TdxCellDrawInfo& info);
  // Editing is about to start on the focused cell: the base asks OnEditing; true allows it.
  virtual bool DoBeforeEditing(TdxTreeListNode* node);
  // An edit ended (the value is in the cell): the base raises OnEdited.
  virtual void DoAfterEditing(TdxTreeListNode* node);
  // A node is being deleted: the base raises OnDeletion.
  virtual void DoDeletion(TdxTreeListNode* node);
  // The key filter: true makes the base ignore the key (after OnKeyDown has seen it).
  virtual bool IsKeyIgnored(WORD key, TShiftState shift);
  virtual bool IsCharIgnored(char16_t ch);
  // Paints the border in the non-client area (the window DC).
  virtual void DrawBorder(HDC dc);
  // The header layout: the absolute column index at a header position, and the number of columns
  // in the header row.
  virtual int GetHeaderAbsoluteIndex(int position);
  virtual int GetHeaderColumnCount();

  // Moves the focus by keyboard or mouse, extending the selection with Shift from the anchor.
  void FocusAndSelect(TdxTreeListNode* node, TShiftState shift, bool fromMouse);
  void SelectRange(TdxTreeListNode* from, TdxTreeListNode* to, bool clearOthers);
  void NodeSelectionChanged(TdxTreeListNode* node, bool selected);
  void LayoutChanged();
  void UpdateScrollBars();
  int BorderSize() const;
  bool FTabKeyHandling = false;

 private:
  friend class TdxTreeListNode;
  friend class TdxTreeListColumn;
  friend class TdxInplaceEdit;
  std::unique_ptr<TdxTreeListNode> MakeNode();
  void NodeDeleting(TdxTreeListNode* node);
  void NodeTextChanged(TdxTreeListNode* node);
  void RebuildCaches() const;
  void StructureChanged();
  void SortChildren(TdxTreeListNode* parent, const std::vector<TdxSortKey>& keys);
  void ComputeColumnWidths();
  int IndentOf(const TdxTreeListNode* node) const;
  int ColumnLeft(int position) const;
  void PaintRow(TCanvas& canvas, TdxTreeListNode* node, int top, int height, int leftCoord, int absoluteIndex,
                bool forOutput);
  void PaintHeader(TCanvas& canvas, int leftCoord, int width);
  void HeaderClick(int position, TShiftState shift);
  bool AutoSearch(char16_t ch);
  void EditorKeyDown(WORD& key, TShiftState shift);

  std::unique_ptr<TdxTreeListNode> FRoot;
  std::vector<std::unique_ptr<TdxTreeListColumn>> FColumns;
  TNodeFactory FNodeFactory;
  TdxTreeListOptionsEx FOptionsEx;
  TdxLookAndFeel FLookAndFeel = TdxLookAndFeel::lfStandard;
  TdxBorderStyle FBorderStyle = TdxBorderStyle::bsSingle;
  TdxTreeListNode* FFocusedNode = nullptr;
  int FFocusedColumn = -1;
  std::vector<TdxTreeListNode*> FSelection;
  TdxTreeListNode* FSelectionAnchor = nullptr;
  bool FFlagSelect = false;
  uint64_t FSelectionGeneration = 0;
  bool FPressOnFocusedCell = false;
  int FUpdateLock = 0;
  int FSortLock = 0;
  bool FSortPending = false;
  int FTopIndex = 0;
  int FLeftCoord = 0;
  TdxInplaceEdit* FEditor = nullptr;
  bool FClosingEditor = false;
  std::string FSearchText;
  uint64_t FSearchTime = 0;
  int FSizingColumn = -1;
  int FSizingStartX = 0;
  int FSizingStartWidth = 0;
  TdxTreeListNode* FHotNode = nullptr;
  // Caches, rebuilt after a change of the tree or of an expanded state.
  mutable bool FCachesValid = false;
  mutable std::vector<TdxTreeListNode*> FVisibleRows;
  mutable std::vector<TdxTreeListNode*> FTreeOrder;
};

}  // namespace gui
