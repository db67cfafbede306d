/*
 * Lays out, paints and scrolls a grid of cells, and draws and runs its own vertical scroll bar
 * outside the client area. FTopRow ties the two halves together: CellRect and MouseToCell convert
 * between cells and points relative to it, and the thumb's position shows it. A new row count, row
 * height or window size goes through FrameChanged, whose WM_NCCALCSIZE decides whether the bar
 * shows. Clicks and keys move the current cell, while the wheel and the bar move just the top row.
 * Cell code works in client coordinates, scroll bar code in window coordinates.
 */
#include "platform/gui/Grids.h"

#include <algorithm>

#include "platform/gui/Winapi.h"

namespace gui {

namespace {

// The hit code of the vertical scroll bar.
constexpr LRESULT kHitVScroll = 7;

int ScrollBarWidth() { return GetSystemMetrics(SM_CXVSCROLL); }

}  // namespace

TDrawGrid::TDrawGrid(TComponent* owner) : TCustomControl(owner), FColWidths(5, 64) {
  TabStop = true;
  SetColor(clWindow);
  ControlStyle |= csOpaque | csDoubleClicks;
  ControlStyle &= ~csClickEvents;  // the grid clicks when the user moves the current cell
  SetBounds(0, 0, 320, 120);
}

void TDrawGrid::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TDrawGrid::SetColCount(int value) {
  value = std::max(1, value);
  if (value == ColCount()) return;
  FColWidths.resize(static_cast<std::size_t>(value), DefaultColWidth);
  FCol = std::min(FCol, value - 1);
  Invalidate();
}

void TDrawGrid::SetRowCount(int value) {
  value = std::max(1, value);
  if (value == FRowCount) return;
  FRowCount = value;
  FRow = std::min(FRow, value - 1);
  // Makes the window work out anew whether the bar is needed. Then FTopRow is brought back: going
  // from 20 rows to 10 with 4 visible, a top row of 12 becomes 6.
  FrameChanged();
  FTopRow = std::clamp(FTopRow, 0, MaxTopRow());
  Invalidate();
}

int TDrawGrid::ColWidths(int col) const { return FColWidths.at(static_cast<std::size_t>(col)); }

void TDrawGrid::SetColWidths(int col, int width) {
  int& w = FColWidths.at(static_cast<std::size_t>(col));
  if (w == width) return;
  w = std::max(0, width);
  Invalidate();
}

void TDrawGrid::SetDefaultRowHeight(int value) {
  value = std::max(1, value);
  if (value == FDefaultRowHeight) return;
  FDefaultRowHeight = value;
  FrameChanged();
  FTopRow = std::clamp(FTopRow, 0, MaxTopRow());
  Invalidate();
}

int TDrawGrid::VisibleRowCount() {
  // The last row needs no grid line beneath it, so one line width is added before dividing. With a
  // pitch of 25, 99 pixels hold (99 + 1) / 25 = 4 rows. The clamp relies on FRowCount being at
  // least 1.
  return std::clamp((ClientHeight() + GridLineWidth()) / RowPitch(), 1, FRowCount);
}

int TDrawGrid::MaxTopRow() { return std::max(0, FRowCount - VisibleRowCount()); }

void TDrawGrid::SetTopRow(int value) {
  value = std::clamp(value, 0, MaxTopRow());
  if (value == FTopRow) return;
  FTopRow = value;
  Invalidate();
  // The thumb lies outside the client area, which Invalidate does not cover; RDW_FRAME brings the
  // WM_NCPAINT that redraws it.
  if (HandleAllocated()) RedrawWindow(FHandle, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

void TDrawGrid::SetRow(int value) {
  value = std::clamp(value, 0, FRowCount - 1);
  // Scrolls before the equality check, so that setting the current row again brings it back into
  // view after the wheel moved it away. With top row 0 and 4 rows visible, row 6 gives top row 6 -
  // 4 + 1 = 3.
  if (value < FTopRow) SetTopRow(value);
  else if (value >= FTopRow + VisibleRowCount()) SetTopRow(value - VisibleRowCount() + 1);
  if (value == FRow) return;
  FRow = value;
  Invalidate();
}

void TDrawGrid::SetCol(int value) {
  value = std::clamp(value, 0, ColCount() - 1);
  if (value == FCol) return;
  FCol = value;
  Invalidate();
}

TRect TDrawGrid::CellRect(int col, int row) {
  if (col < 0 || col >= ColCount() || row < FTopRow || row >= FRowCount) return {};
  int x = 0;
  for (int c = 0; c < col; ++c) x += FColWidths[static_cast<std::size_t>(c)] + GridLineWidth();
  const int y = (row - FTopRow) * RowPitch();
  if (y >= ClientHeight()) return {};
  return TRect(x, y, x + FColWidths[static_cast<std::size_t>(col)], y + FDefaultRowHeight);
}

// A grid line belongs to the cell on its left or above it: with widths of 64, x = 64 is column 0
// and x = 65 column 1. A false result may still have changed row and col.
bool TDrawGrid::MouseToCell(int x, int y, int& col, int& row) {
  if (x < 0 || y < 0) return false;
  row = FTopRow + y / RowPitch();
  if (row >= FRowCount) return false;
  int left = 0;
  for (col = 0; col < ColCount(); ++col) {
    left += FColWidths[static_cast<std::size_t>(col)] + GridLineWidth();
    if (x < left) return true;
  }
  return false;
}

void TDrawGrid::Paint() {
  TCanvas& canvas = Canvas();
  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  canvas.Brush().SetColor(Color());
  canvas.FillRect(ClientRect());
  // The extra row is the one cut off by the bottom edge; if none is, CellRect returns an empty
  // rectangle and it is skipped, as are columns of width 0.
  const int rows = std::min(FRowCount - FTopRow, ClientHeight() / RowPitch() + 1);
  for (int i = 0; i < rows; ++i) {
    const int row = FTopRow + i;
    for (int col = 0; col < ColCount(); ++col) {
      const TRect r = CellRect(col, row);
      if (r.Width() <= 0) continue;
      TGridDrawState state = 0;
      if (row == FRow && ((Options & goRowSelect) || col == FCol)) {
        state |= gdSelected;
        if (Focused()) state |= gdFocused;
      }
      if (OnDrawCell) {
        OnDrawCell(this, col, row, r, state);
      } else {
        canvas.Brush().SetColor((state & gdSelected) ? clHighlight : Color());
        canvas.FillRect(r);
      }
      canvas.Brush().SetStyle(TBrushStyle::bsSolid);
      canvas.Brush().SetColor(clBtnFace);
      if (Options & goVertLine) canvas.FillRect(TRect(r.Right, r.Top, r.Right + GridLineWidth(), r.Bottom + GridLineWidth()));
      if (Options & goHorzLine) canvas.FillRect(TRect(r.Left, r.Bottom, r.Right + GridLineWidth(), r.Bottom + GridLineWidth()));
    }
  }
}

// ---- The scroll bar ----

bool TDrawGrid::ScrollBarShown() { return FScrollBarShown; }

void TDrawGrid::FrameChanged() {
  if (HandleAllocated())
    SetWindowPos(FHandle, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

TRect TDrawGrid::ScrollBarRect() {
  TRect wr;
  GetWindowRect(FHandle, wr);
  const int edge = 2, w = wr.Width(), h = wr.Height();
  return TRect(w - edge - ScrollBarWidth(), edge, w - edge, h - edge);
}

TRect TDrawGrid::ThumbRect() {
  const TRect bar = ScrollBarRect();
  const int button = ScrollBarWidth();
  const int track = std::max(0, bar.Height() - 2 * button);
  // The thumb takes the visible share of the track, at least 8 pixels if the track has them. With
  // a track of 100, 20 rows and 5 visible it is 25 high; at top row 6 of 15 it starts 75 * 6 / 15
  // = 30 below the up button.
  const int thumb = std::clamp(track * VisibleRowCount() / std::max(1, FRowCount), std::min(track, 8), track);
  const int range = MaxTopRow();
  const int top = bar.Top + button + (range > 0 ? (track - thumb) * FTopRow / range : 0);
  return TRect(bar.Left, top, bar.Right, top + thumb);
}

void TDrawGrid::PaintScrollBar() {
  if (!FScrollBarShown || !HandleAllocated()) return;
  HDC dc = GetWindowDC(FHandle);
  const TRect bar = ScrollBarRect();
  const int button = ScrollBarWidth();
  HBRUSH track = CreateSolidBrush(GetSysColor(COLOR_SCROLLBAR));
  FillRect(dc, bar, track);
  DeleteObject(track);
  TRect up(bar.Left, bar.Top, bar.Right, bar.Top + button);
  TRect down(bar.Left, bar.Bottom - button, bar.Right, bar.Bottom);
  const UINT inactive = Enabled() ? 0 : DFCS_INACTIVE;
  DrawFrameControl(dc, up, DFC_SCROLL, DFCS_SCROLLUP | inactive);
  DrawFrameControl(dc, down, DFC_SCROLL, DFCS_SCROLLDOWN | inactive);
  TRect thumb = ThumbRect();
  if (thumb.Height() > 0) DrawFrameControl(dc, thumb, DFC_BUTTON, DFCS_BUTTONPUSH);
  ReleaseDC(FHandle, dc);
}

void TDrawGrid::ScrollClick(TPoint p) {
  const TRect bar = ScrollBarRect();
  const int button = ScrollBarWidth();
  const TRect thumb = ThumbRect();
  // SetTopRow clamps, so steps past either end need no check here. The track beside the thumb
  // moves by a page; the thumb starts a drag, and the capture keeps mouse moves coming when the
  // pointer leaves the window.
  if (p.Y < bar.Top + button) SetTopRow(FTopRow - 1);
  else if (p.Y >= bar.Bottom - button) SetTopRow(FTopRow + 1);
  else if (p.Y < thumb.Top) SetTopRow(FTopRow - VisibleRowCount());
  else if (p.Y >= thumb.Bottom) SetTopRow(FTopRow + VisibleRowCount());
  else {
    FDraggingThumb = true;
    FDragOffset = p.Y - thumb.Top;
    SetCapture(FHandle);
  }
}

void TDrawGrid::DragThumb(int y) {
  const TRect bar = ScrollBarRect();
  const int button = ScrollBarWidth();
  const TRect thumb = ThumbRect();
  const int free = bar.Height() - 2 * button - thumb.Height();
  if (free <= 0) return;
  // Undoes ThumbRect's sum, rounding to the nearest row: with 75 free pixels and a MaxTopRow of
  // 15, position 32 gives (480 + 37) / 75 = 6 and position 33 gives 7. FDragOffset keeps the thumb
  // under the point where it was grabbed.
  const int pos = std::clamp(y - FDragOffset - bar.Top - button, 0, free);
  SetTopRow((pos * MaxTopRow() + free / 2) / free);
}

// ---- Input ----

void TDrawGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::mbLeft && !FDraggingThumb) {
    if (CanFocus() && !Focused() && HandleAllocated()) SetFocus();
    int col = 0, row = 0;
    if (MouseToCell(x, y, col, row)) {
      // Taken before the cell moves. The second press of a double click clicks again only if it
      // hit another cell.
      const bool moved = row != FRow || col != FCol;
      SetCol(col);
      SetRow(row);
      if (moved || !shift.Contains(ssDouble)) Click();
      // Without click events of the framework the grid answers its double clicks itself.
      if (shift.Contains(ssDouble)) DblClick();
    }
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TDrawGrid::MouseMove(TShiftState shift, int x, int y) {
  if (FDraggingThumb) {
    // x and y are client coordinates, while the bar is measured from the window's top.
    TPoint p;
    GetCursorPos(p);
    TRect wr;
    GetWindowRect(FHandle, wr);
    DragThumb(p.Y - wr.Top);
  }
  TCustomControl::MouseMove(shift, x, y);
}

void TDrawGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (FDraggingThumb) {
    FDraggingThumb = false;
    ReleaseCapture();
  }
  TCustomControl::MouseUp(button, shift, x, y);
}

void TDrawGrid::KeyDown(WORD& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  int row = FRow;
  switch (key) {
    case VK_UP: --row; break;
    case VK_DOWN: ++row; break;
    case VK_PRIOR: row -= VisibleRowCount(); break;
    case VK_NEXT: row += VisibleRowCount(); break;
    case VK_HOME: row = 0; break;
    case VK_END: row = FRowCount - 1; break;
    default: return;
  }
  key = 0;
  row = std::clamp(row, 0, FRowCount - 1);
  if (row == FRow) return;
  SetRow(row);
  Click();
}

void TDrawGrid::Resize() {
  FrameChanged();
  FTopRow = std::clamp(FTopRow, 0, MaxTopRow());
  TCustomControl::Resize();
}

void TDrawGrid::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_ERASEBKGND:
      // Paint fills the whole client area, so erasing first would only flicker.
      m.Result = 1;
      return;
    case WM_GETDLGCODE:
      TCustomControl::Dispatch(m);
      m.Result |= DLGC_WANTARROWS;
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TCustomControl::Dispatch(m);
      Invalidate();
      return;
    case WM_NCCALCSIZE: {
      TCustomControl::Dispatch(m);
      auto* p = reinterpret_cast<TNCCalcSizeParams*>(m.LParam);
      if (!p) return;
      TRect& r = p->rgrc[0];
      // The base class has already taken off the borders. 5 rows of 24 need 5 * 25 - 1 = 124
      // pixels, so a height of 123 shows the bar and 124 does not.
      FScrollBarShown = FRowCount * RowPitch() - GridLineWidth() > r.Height();
      if (FScrollBarShown) r.Right = std::max(r.Left, r.Right - ScrollBarWidth());
      return;
    }
    case WM_NCPAINT:
      TCustomControl::Dispatch(m);
      PaintScrollBar();
      return;
    case WM_NCHITTEST: {
      TCustomControl::Dispatch(m);
      if (m.Result == HTCLIENT || !FScrollBarShown) return;
      TRect wr;
      GetWindowRect(FHandle, wr);
      const TPoint p{GET_X_LPARAM(m.LParam) - wr.Left, GET_Y_LPARAM(m.LParam) - wr.Top};
      // This code comes back as WParam of the button messages below, which is how they recognise
      // the bar.
      if (ScrollBarRect().Contains(p)) m.Result = kHitVScroll;
      return;
    }
    // Quick presses arrive as double clicks; treating them alike lets each one scroll.
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      if (static_cast<LRESULT>(m.WParam) == kHitVScroll) {
        TRect wr;
        GetWindowRect(FHandle, wr);
        ScrollClick(TPoint{GET_X_LPARAM(m.LParam) - wr.Left, GET_Y_LPARAM(m.LParam) - wr.Top});
        m.Result = 0;
        return;
      }
      break;
    case WM_MOUSEWHEEL: {
      const int notches = GET_WHEEL_DELTA_WPARAM(m.WParam) / WHEEL_DELTA;
      // Turning the wheel away from the user is positive and scrolls up: one notch takes top row 5
      // to 2.
      if (notches != 0) SetTopRow(FTopRow - notches * 3);
      m.Result = 1;
      return;
    }
    default:
      break;
  }
  TCustomControl::Dispatch(m);
}

}  // namespace gui
