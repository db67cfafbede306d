// The host's tree list (module XPTreeList): the platform tree list extended into a small
// spreadsheet. Beside the base's selected rows it keeps a range of selected columns, so that the
// selection is a block of cells (a rectangle, or a run in reading order from one corner cell to the
// other); it draws the block in one of four styles, selects a block by dragging (scrolling the list
// while the mouse is outside it), copies the block as tab-separated text with a PNG picture, pastes
// such text back (repeating it to fill a larger selection), empties the block, edits every cell of
// it at once and saves the grid as text. The tree list performs no clipboard action on a key of its
// own: its owner calls CopyToClipboard, CutToClipboard, PasteFromClipboard or DeleteSelected.
// Columns edit with the host's editors (xp/edits/XPDXEdits.h, XPDXCombo.h). Main thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/gui/treelist/TreeList.h"

class TXPTreeList;

// How the selected cells are drawn: by the base, the block only, the block with its rows and
// columns shaded, or a spreadsheet frame round the block.
enum TSelectionDrawStyle { sdsDefault, sdsCellsOnly, sdsRowColumn, sdsSpreadsheet };

// A list of rows; it does not own them.
class TRowList {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  gui::TdxTreeListNode* Items(int index) const {
    return index >= 0 && index < Count() ? FItems[static_cast<std::size_t>(index)] : nullptr;
  }
  void Add(gui::TdxTreeListNode* node) { FItems.push_back(node); }
  void Clear() { FItems.clear(); }
  const std::vector<gui::TdxTreeListNode*>& List() const { return FItems; }

 private:
  std::vector<gui::TdxTreeListNode*> FItems;
};

using TXPTreeListCanChangeCellContents = std::function<void(
    ::TObject* sender, gui::TdxTreeListNode* node, gui::TdxTreeListColumn* column, bool& allow)>;
using TXPTreeListReadCellData = std::function<void(::TObject* sender, gui::TdxTreeListNode* node,
                                                   gui::TdxTreeListColumn* column, std::string& cellData)>;
using TXPTreeListWriteCellData = std::function<void(::TObject* sender, gui::TdxTreeListNode* node,
                                                    gui::TdxTreeListColumn* column, const std::string& cellData)>;
using TXPTreeListCanDeleteSelection = std::function<void(::TObject* sender, bool& allow)>;
using TXPTreeListCanOverwriteSelection = std::function<void(::TObject* sender, bool& allow)>;
using TXPTreeListEditedAndChanged = std::function<void(::TObject* sender, gui::TdxTreeListNode* node)>;
using TXPUpdateNodeFromColumnStrings =
    std::function<void(::TObject* sender, gui::TdxTreeListNode* node, const std::vector<std::string>& columnItems,
                       int targetColumnVisibleIndex)>;

// The text of the overwrite question.
inline constexpr const char* kConfirmOverwriteCellsText = "Do you want to replace the contents of the destination cells";

class TXPTreeList : public gui::TdxTreeList {
 public:
  explicit TXPTreeList(gui::TComponent* owner);
  ~TXPTreeList() override;
  std::string ClassName() const override { return "TXPTreeList"; }

  // Events (OnCanDeleteSelection, OnCanOverwriteSelection and OnReadCellData are kept, never raised).
  TXPTreeListCanChangeCellContents OnCanChangeCellContents;
  TXPTreeListCanDeleteSelection OnCanDeleteSelection;
  TXPTreeListCanOverwriteSelection OnCanOverwriteSelection;
  TXPTreeListReadCellData OnReadCellData;
  TXPTreeListWriteCellData OnWriteCellData;
  TXPTreeListEditedAndChanged OnEditedAndChanged;
  TXPUpdateNodeFromColumnStrings OnUpdateNodeFromColumnStrings;

  TSelectionDrawStyle SelectionDrawStyle() const { return FSelectionDrawStyle; }
  void SetSelectionDrawStyle(TSelectionDrawStyle v);
  // The border in the ultra-flat look; a change repaints the window frame.
  gui::TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(gui::TColor c);
  bool DrawTransparent = false;
  bool RectangularSelection() const { return FRectangularSelection; }
  void SetRectangularSelection(bool v);
  gui::TColor OddRowColor = 0xFAFAFA;
  bool ShowOddRowColor = false;
  bool SameNodeClicked() const { return FSameNodeClicked; }
  bool DisableAreaSelect = false;
  bool UseLocalColor = false;

  // The selection block: visible column positions and row indexes (-1: none).
  int ColumnSelectionFirst = -1, ColumnSelectionLast = -1;
  int RowSelectionFirst = -1, RowSelectionLast = -1;
  int RowSelectionRef = -1;
  int ColumnSelectionRef = -1;
  int StartingAreaSelectColumn = -1;
  gui::TdxTreeListNode* StartingAreaSelectNode = nullptr;
  bool SelectingArea = false;
  bool AreaSelected = false;
  bool EditingSelection = false;
  bool FastMouseSelection = false;
  // The identifier of the running auto-pan timer (99), 0 when none.
  uint32_t AutoPanTimer = 0;
  std::string ValueBeforeEdit, ValueAfterEdit;

  // ---- Cells of the selection ----
  virtual int GetSelectedColumnCount();
  // The column at visible position ColumnSelectionFirst + i; nil outside the selected range.
  virtual gui::TdxTreeListColumn* GetSelectedColumn(int i);
  // The cell of selected column `col` of selected row `row` (the row-th selected row in tree order).
  virtual std::string GetSelectedCellText(int col, int row);
  virtual void SetSelectedCellText(int col, int row, const std::string& s);
  // The cell of absolute column `col` of top-level row `row`.
  virtual std::string GetCellTextProp(int col, int row);
  virtual void SetCellText(int col, int row, const std::string& s);
  int SelectedColumnCount() { return GetSelectedColumnCount(); }

  // ---- Clipboard ----
  bool CopyToClipboard();
  bool CutToClipboard(bool confirmOverwrite);
  bool PasteFromClipboard(bool confirmOverwrite);
  bool DeleteSelected(bool confirmOverwrite);
  bool CanCopyToClipboard();
  bool CanPasteFromClipboard();
  // The clipboard text's line count and largest item count; true when both are at least 1.
  bool GetClipboardRowColumnCounts(int& rowCount, int& colCount);
  // The tab-separated items of one line (an empty item after the last tab does not count).
  void GetColumnItemsFromString(std::vector<std::string>& columnItems, std::string_view data);
  void PasteRowDataIntoNode(gui::TdxTreeListNode* node, const std::vector<std::string>& columnItems,
                            int targetColumnVisibleIndex);
  int NonBlankSelectedCellCount();
  int NonBlankPasteTargetCellCount();
  // Asks the overwrite question; true for Yes.
  bool ConfirmOverwriteCells();
  void CopyTreeListToClipboard(bool onlySelection);

  // ---- Editing ----
  bool CanEditCell(gui::TdxTreeListColumn* column, gui::TdxTreeListNode* node);
  bool CanEditCell(int columnIndex, int rowIndex);
  void EditSelected();
  void EditCell();

  // ---- Selection ----
  void SelectAll() override;
  void SelectFocusedColumn();
  void SelectFocusedRow();
  bool ColumnSelected(gui::TdxTreeListColumn* column);
  gui::TdxTreeListColumn* FocusedColumnObject();
  // The selected rows in tree order (refills the scratch list).
  TRowList& GetOrderedSelectedRows();
  void RemoveColumn(gui::TdxTreeListColumn* column) override;
  bool GetFlagSelect() { return FlagSelect(); }

  // ---- Saving ----
  void SaveGeneric(bool selectedItemsOnly);
  void SaveSelected() { SaveGeneric(true); }
  void SaveAll() { SaveGeneric(false); }

  void RunPopupMenu();
  void BeginChanges();
  void EndChanges();
  bool IsStandardClipboardKey(gui::WORD key, gui::TShiftState shift);
  bool IsStandardClipboardKey(char16_t keyChar);

  // Whether a cell lies in the reading-order run between the two corner cells.
  bool InReadingOrderSelection(int row, int column) const;

 protected:
  void WndProc(gui::TMessage& msg) override;
  void Paint() override;
  void DoChangeNode(gui::TdxTreeListNode* oldNode, gui::TdxTreeListNode* node) override;
  void DoChangeColumn(int oldColumn, int column) override;
  void DoDrawCell(gui::TdxCellDrawInfo& info) override;
  void KeyDown(gui::WORD& key, gui::TShiftState shift) override;
  void MouseDown(gui::TMouseButton button, gui::TShiftState shift, int x, int y) override;
  void MouseMove(gui::TShiftState shift, int x, int y) override;
  void MouseUp(gui::TMouseButton button, gui::TShiftState shift, int x, int y) override;
  bool DoBeforeEditing(gui::TdxTreeListNode* node) override;
  void DoAfterEditing(gui::TdxTreeListNode* node) override;
  void DoDeletion(gui::TdxTreeListNode* node) override;
  bool IsKeyIgnored(gui::WORD key, gui::TShiftState shift) override;
  bool IsCharIgnored(char16_t ch) override;
  void DrawBorder(gui::HDC dc) override;
  int GetHeaderAbsoluteIndex(int position) override;
  int GetHeaderColumnCount() override;

 private:
  void UpdateAreaSelection(TPoint p);
  void AutoPanStep();
  void StopAutoPan();
  void DrawSpreadsheetFrame();
  std::string FocusedCellText();
  // The paste targets: the sibling list of the focused row (or the top-level rows).
  gui::TdxTreeListNode* SiblingAt(int index);

  TRowList FSelectedRows;
  // The selection generation the scratch list was filled at (see SelectedRowsNow).
  uint64_t FSelectedRowsGeneration = ~uint64_t{0};
  // The selected rows in tree order, refilled only when the selection changed since.
  TRowList& SelectedRowsNow();
  TSelectionDrawStyle FSelectionDrawStyle = sdsRowColumn;
  gui::TColor FBorderColor = gui::clWindowFrame;
  int FChangesCount = 0;
  bool FWasAutoSortRefresh = false;
  bool FRectangularSelection = true;
  bool FIgnoreNodeChange = false;
  bool FSameNodeClicked = false;
  bool FDrawOnlySelectedColumns = false;
  bool FRightClickingInSelectionRectangle = false;
  bool FTabKeyDown = false;
  bool FEndingArea = false;
};
