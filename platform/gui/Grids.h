// The draw grid: a grid of rows and columns whose cells its owner paints (OnDrawCell), with row
// selection, the navigation keys, the wheel and a vertical scroll bar in its non-client area that
// appears while the rows do not fit. Rows all have DefaultRowHeight; columns have widths of their
// own; one-pixel grid lines separate the cells. The grid has no fixed rows or columns. Main thread.
#pragma once

#include <functional>
#include <vector>

#include "platform/gui/Controls.h"

namespace gui {

using TGridDrawState = uint8_t;
constexpr TGridDrawState gdSelected = 1, gdFocused = 2, gdFixed = 4;

using TGridOptions = uint16_t;
constexpr TGridOptions goVertLine = 1, goHorzLine = 2, goRowSelect = 4;

using TDrawCellEvent = std::function<void(::TObject* sender, int col, int row, const TRect& rect, TGridDrawState state)>;

class TDrawGrid : public TCustomControl {
 public:
  explicit TDrawGrid(TComponent* owner);
  std::string ClassName() const override { return "TDrawGrid"; }

  int ColCount() const { return static_cast<int>(FColWidths.size()); }
  // New columns take DefaultColWidth; at least 1.
  void SetColCount(int value);
  int RowCount() const { return FRowCount; }
  // At least 1; Row and TopRow are brought back into the rows.
  void SetRowCount(int value);
  int ColWidths(int col) const;
  void SetColWidths(int col, int width);
  int DefaultColWidth = 64;
  int DefaultRowHeight() const { return FDefaultRowHeight; }
  void SetDefaultRowHeight(int value);
  int GridLineWidth() const { return 1; }
  TGridOptions Options = goVertLine | goHorzLine;

  // The current row; setting it (clamped to the rows) scrolls it into view and repaints.
  int Row() const { return FRow; }
  void SetRow(int value);
  int Col() const { return FCol; }
  void SetCol(int value);
  // The first row shown; clamped to 0..RowCount - VisibleRowCount.
  int TopRow() const { return FTopRow; }
  void SetTopRow(int value);
  // The rows that fit wholly into the client area (at least 1).
  int VisibleRowCount();
  // The cell's rectangle in client coordinates (empty when the row is not shown).
  TRect CellRect(int col, int row);
  // The cell under a client point; false outside the cells.
  bool MouseToCell(int x, int y, int& col, int& row);
  // Whether the vertical scroll bar shows.
  bool ScrollBarShown();

  TDrawCellEvent OnDrawCell;

  void Dispatch(TMessage& msg) override;

 protected:
  void CreateParams(TCreateParams& params) override;
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void Resize() override;

 private:
  int RowPitch() const { return FDefaultRowHeight + GridLineWidth(); }
  int MaxTopRow();
  void FrameChanged();
  void PaintScrollBar();
  // The parts of the scroll bar in window coordinates.
  TRect ScrollBarRect();
  TRect ThumbRect();
  void ScrollClick(TPoint windowPoint);
  void DragThumb(int windowY);

  std::vector<int> FColWidths;
  int FRowCount = 5;
  int FDefaultRowHeight = 24;
  int FRow = 0, FCol = 0, FTopRow = 0;
  bool FScrollBarShown = false;
  bool FDraggingThumb = false;
  int FDragOffset = 0;
};

}  // namespace gui
