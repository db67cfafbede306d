// Row bands (Z = the bars' docking zone size, 23): for an index b from -1 to the row count the
// interval [lo, hi) across the rows: before the first row [-Z, 0) (right and bottom docks:
// [S - T - Z, S - T), S the client thickness, T the rows' size), the row itself, or after the last
// [T, T + Z) ([S, S + Z)). Each is split at m = lo + (Z - 5) div 2 (right and bottom docks:
// hi - (Z - 5) div 2 - 5) into part 0 [lo, m), part 1 [m, m + 5) and part 2 [m + 5, hi): a point in
// part 1 starts a new row, in part 2 it joins the next row, in part 0 this one.
#include "bars/manager/XPDockControls.h"

#include <algorithm>

#include "bars/manager/XPBarControls.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarPopups.h"
#include "bars/manager/XPBars.h"
#include "bars/manager/XPBarsModule.h"

namespace xpbars {

// ---- Rows ----

TdxDockCol* TdxDockRow::InsertCol(int index, TCustomdxBarControl* bar) {
  // An index equal to ColCount() appends. The row owns the new column, so the returned pointer is
  // good only until DeleteCol or the end of the row.
  index = std::clamp(index, 0, ColCount());
  auto col = std::make_unique<TdxDockCol>(this, bar);
  TdxDockCol* raw = col.get();
  FColList.insert(FColList.begin() + index, std::move(col));
  return raw;
}

// Destroys the column record but not the bar window it points to. The index must be valid, as it
// is not checked.
void TdxDockRow::DeleteCol(int index) { FColList.erase(FColList.begin() + index); }

int TdxDockRow::IndexOfBar(const TCustomdxBarControl* bar) const {
  for (int i = 0; i < ColCount(); ++i)
    if (FColList[static_cast<std::size_t>(i)]->BarControl() == bar) return i;
  return -1;
}

// ---- TdxDockControl ----

namespace {
gui::TAlign AlignOf(TxpBarDockingStyle side) {
  switch (side) {
    case dsLeft: return gui::TAlign::alLeft;
    case dsTop: return gui::TAlign::alTop;
    case dsRight: return gui::TAlign::alRight;
    case dsBottom: return gui::TAlign::alBottom;
    default: return gui::TAlign::alNone;
  }
}

// Null for a bar window that is not a TdxBarControl, so callers test the result before they ask
// for bar settings.
TxpBar* BarOf(TCustomdxBarControl* c) {
  auto* bar = dynamic_cast<TdxBarControl*>(c);
  return bar ? bar->Bar() : nullptr;
}
}  // namespace

TdxDockControl::TdxDockControl(gui::TComponent* owner, TxpBarDockingStyle side, TxpBarManager* manager)
    : gui::TCustomControl(owner), FDockingStyle(side), FFormDock(true) {
  ControlStyle |= gui::csAcceptsControls;
  SetColor(gui::clBtnFace);
  // A dock without rows takes no room across; SetSize widens it once bars have been laid out.
  if (IsVerticalStyle(side)) SetWidth(0);
  else SetHeight(0);
  if (auto* parent = dynamic_cast<gui::TWinControl*>(owner)) SetParent(parent);
  SetAlign(AlignOf(side));
  SetBarManager(manager);
}

TdxDockControl::TdxDockControl(gui::TComponent* owner) : gui::TCustomControl(owner) {
  ControlStyle |= gui::csAcceptsControls;
  SetColor(gui::clBtnFace);
}

TdxDockControl::~TdxDockControl() {
  // The event fires first, while the rows and the manager link are still intact for its handler.
  DoDestroy();
  // The bar windows on the dock belong to their link collections: the dock lets go of them before
  // the windowed control frees its children, and the bar collection forgets the dock (a form that
  // is freed frees its docks before its manager).
  for (const auto& row : FRowList)
    for (int i = 0; i < row->ColCount(); ++i) {
      TCustomdxBarControl* bar = row->Col(i)->BarControl();
      bar->SetDockControl(nullptr);
      if (bar->Parent() == this) RemoveControl(bar);
    }
  FRowList.clear();
  if (FBarManager && FBarManager->Bars()) FBarManager->Bars()->ForgetDockControl(this);
  SetBarManager(nullptr);
}

void TdxDockControl::SetBarManager(TxpBarManager* manager) {
  // Setting the same manager again does nothing, which keeps the dock from being listed twice in
  // FDockControls.
  if (manager == FBarManager) return;
  if (FBarManager) {
    std::erase(FBarManager->FDockControls, this);
    // Bars on this dock lose it (placed docks only: form docks go with their manager).
    if (!FFormDock && !FBarManager->IsDestroying() && FBarManager->Bars())
      for (int i = 0; i < FBarManager->Bars()->Count(); ++i) {
        TxpBar* bar = FBarManager->Bars()->GetItem(i);
        if (bar->DockControl() == this) {
          bar->SetVisible(false);
          bar->SetDockingStyle(dsTop);
        }
        // Tested apart from DockControl(), since a bar can still refer to this dock here without
        // sitting on it.
        if (bar->DockedDockControl() == this) bar->SetDockedDockControl(nullptr);
      }
  }
  FBarManager = manager;
  if (FBarManager) FBarManager->FDockControls.push_back(this);
  BarManagerChanged();
}

bool TdxDockControl::AllowDocking(TxpBar*) const { return FAllowDocking; }

void TdxDockControl::UpdateColor() {
  if (FBarManager) SetColor(FBarManager->MainForm()->Color());
  else if (Parent()) SetColor(Parent()->Color());
}

int TdxDockControl::ClientLength() const {
  auto* self = const_cast<TdxDockControl*>(this);
  return Vertical() ? self->ClientHeight() : self->ClientWidth();
}

int TdxDockControl::ClientAcross() const {
  auto* self = const_cast<TdxDockControl*>(this);
  return Vertical() ? self->ClientWidth() : self->ClientHeight();
}

namespace {
// Measures the bars' present bounds and not the row's Size, so the answer follows a layout only
// after LayoutRow has set those bounds. An empty row gives 0.
int RowThickness(const TdxDockRow& row, bool vertical) {
  int t = 0;
  for (int i = 0; i < row.ColCount(); ++i) {
    TCustomdxBarControl* bar = row.Col(i)->BarControl();
    t = std::max(t, vertical ? bar->Width() : bar->Height());
  }
  return t;
}
}  // namespace

int TdxDockControl::RowsSize() const {
  if (!FBarManager) return 0;
  // In full-screen mode the form's top dock reports no rows, so SetSize folds it away although the
  // bars stay in FRowList.
  if (FFormDock && FDockingStyle == dsTop && FBarManager->FullScreenMode()) return 0;
  int sum = 0;
  for (const auto& row : FRowList) sum += RowThickness(*row, Vertical());
  return sum;
}

void TdxDockControl::DoDestroy() {
  if (OnDestroy) OnDestroy(this);
}

// While a bar is being moved, rows of a right or bottom dock are measured back from the far edge.
// With a client thickness of 60 and two rows of 26, row 0 then starts at 60 - 26 - 26 = 8 instead
// of 0. The row index must be valid.
gui::TRect TdxDockControl::RowRect(int row) const {
  const bool vertical = Vertical();
  const int count = GetRowCount();
  int start = 0;
  const int thick = RowThickness(*FRowList[static_cast<std::size_t>(row)], vertical);
  const bool farEdge = FBarManager && FBarManager->Bars() && FBarManager->Bars()->Moving() &&
                       (GetDockingStyle() == dsRight || GetDockingStyle() == dsBottom);
  if (farEdge) {
    int after = 0;
    for (int i = row + 1; i < count; ++i) after += RowThickness(*FRowList[static_cast<std::size_t>(i)], vertical);
    start = ClientAcross() - after - thick;
  } else {
    for (int i = 0; i < row; ++i) start += RowThickness(*FRowList[static_cast<std::size_t>(i)], vertical);
  }
  const int length = ClientLength();
  return vertical ? gui::TRect{start, 0, start + thick, length} : gui::TRect{0, start, length, start + thick};
}

// For a top dock with one row of 26 and a zone of 23, band -1 is [-23, 0), band 0 is [0, 26) and
// band 1 is [26, 49).
void TdxDockControl::BandInterval(int b, int& lo, int& hi) const {
  const int z = FBarManager && FBarManager->Bars() ? FBarManager->Bars()->DockingZoneSize() : 23;
  const int t = RowsSize();
  const bool farSide = GetDockingStyle() == dsRight || GetDockingStyle() == dsBottom;
  const int s = ClientAcross();
  if (b < 0) {
    lo = farSide ? s - t - z : -z;
    hi = lo + z;
  } else if (b >= GetRowCount()) {
    lo = farSide ? s : t;
    hi = lo + z;
  } else {
    const gui::TRect r = RowRect(b);
    lo = Vertical() ? r.Left : r.Top;
    hi = Vertical() ? r.Right : r.Bottom;
  }
}

int TdxDockControl::BandSplit(int lo, int hi) const {
  const int z = FBarManager && FBarManager->Bars() ? FBarManager->Bars()->DockingZoneSize() : 23;
  const bool farSide = GetDockingStyle() == dsRight || GetDockingStyle() == dsBottom;
  // With a zone of 23 the offset is 9. A row [0, 26) splits at 9 on a top or left dock, and at 26
  // - 9 - 5 = 12 on a bottom or right one, which puts the 9 units on the far side.
  return farSide ? hi - (z - 5) / 2 - 5 : lo + (z - 5) / 2;
}

void TdxDockControl::RowAtPoint(gui::TPoint screenPoint, int& row, bool& newRow) const {
  const gui::TPoint p = const_cast<TdxDockControl*>(this)->ScreenToClient(screenPoint);
  const int c = Vertical() ? p.X : p.Y;
  const int count = GetRowCount();
  // An empty dock has no bands to search, so any point starts its first row.
  if (count == 0) {
    row = 0;
    newRow = true;
    return;
  }
  for (int b = -1; b < count; ++b) {
    int lo, hi;
    BandInterval(b, lo, hi);
    const int m = BandSplit(lo, hi);
    const int bounds[4] = {lo, m, m + 5, hi};
    for (int part = 0; part < 3; ++part)
      if (c >= bounds[part] && c < bounds[part + 1]) {
        // In a single row [0, 26) of a top dock, 5 gives row 0, 11 gives a new row 1, and 20 gives
        // row 1 without newRow. Part 0 of band -1 gives row -1. InsertBarControl brings both of
        // these out-of-range rows back into range.
        row = b + (part >= 1 ? 1 : 0);
        newRow = part == 1;
        return;
      }
  }
  // A point in none of the searched bands starts a new row: after the last when it lies at or
  // beyond the rows' size, otherwise before the first.
  newRow = true;
  row = c >= RowsSize() ? count : 0;
}

// Answers the index of the first column whose remembered position is not before the point, so an
// equal position inserts in front. With columns at 0 and 120, a point at 80 gives 1 and a point at
// 200 gives 2, which appends.
int TdxDockControl::ColAtPoint(int row, gui::TPoint screenPoint, const TCustomdxBarControl*) const {
  const gui::TPoint p = const_cast<TdxDockControl*>(this)->ScreenToClient(screenPoint);
  const int along = Vertical() ? p.Y : p.X;
  const TdxDockRow* r = GetRow(row);
  for (int i = 0; i < r->ColCount(); ++i) {
    TdxDockCol* col = r->Col(i);
    TxpBar* bar = BarOf(col->BarControl());
    const int pos = bar ? (Vertical() ? bar->DockedTop() : bar->DockedLeft()) : (Vertical() ? col->Pos.Y : col->Pos.X);
    if (pos >= along) return i;
  }
  return r->ColCount();
}

TdxDockCol* TdxDockControl::FindCol(const TCustomdxBarControl* bar) const {
  for (const auto& row : FRowList) {
    const int i = row->IndexOfBar(bar);
    if (i >= 0) return row->Col(i);
  }
  return nullptr;
}

void TdxDockControl::InsertBarControl(TCustomdxBarControl* bar, gui::TPoint screenPoint, bool relayout) {
  // A bar already on the dock is left where it is; MoveBarControl therefore removes it before
  // inserting it again.
  if (!bar || FindCol(bar)) return;
  TxpBar* owner = BarOf(bar);
  const bool loading = FBarManager && FBarManager->Bars() && FBarManager->Bars()->Loading();
  int row = 0;
  bool newRow = false;
  // While loading, the bar's stored row decides and the point is ignored. Empty rows are added up
  // to that index, so bars can arrive in any order.
  if (loading && owner) {
    row = owner->Row();
    newRow = owner->OneOnRow();
    while (GetRowCount() <= row) FRowList.push_back(std::make_unique<TdxDockRow>(this));
  } else {
    RowAtPoint(screenPoint, row, newRow);
    if (row < 0) row = 0;
    // Joining a row past the last one turns into adding a new row at the end.
    if (row >= GetRowCount() + (newRow ? 1 : 0) || (!newRow && row > GetRowCount() - 1)) {
      row = GetRowCount();
      newRow = true;
    }
  }
  // The bar window may change both the row and newRow, so the row is clamped again afterwards.
  if (auto* window = dynamic_cast<TdxBarControl*>(bar); window && !loading) {
    window->AdjustNewBarRow(this, row, newRow);
    row = std::clamp(row, 0, GetRowCount());
  }
  // A whole-row bar shares its row with no other: it gets a new row itself, and a bar aimed at a
  // row that holds one goes into a new row after it.
  if (owner && owner->WholeRow()) newRow = true;
  if (!newRow && row < GetRowCount()) {
    TdxDockRow* r = GetRow(row);
    for (int i = 0; i < r->ColCount(); ++i)
      if (TxpBar* other = BarOf(r->Col(i)->BarControl()); other && other != owner && other->WholeRow()) {
        newRow = true;
        ++row;
        break;
      }
  }
  TdxDockCol* col;
  // While loading, the empty row made for the stored index is filled even when newRow is set.
  // Inserting another would shift the rows after it away from their stored indices.
  if (loading && owner && GetRow(row)->ColCount() == 0) {
    col = GetRow(row)->InsertCol(0, bar);
  } else if (newRow || row >= GetRowCount()) {
    row = std::clamp(row, 0, GetRowCount());
    FRowList.insert(FRowList.begin() + row, std::make_unique<TdxDockRow>(this));
    col = GetRow(row)->InsertCol(0, bar);
  } else {
    col = GetRow(row)->InsertCol(ColAtPoint(row, screenPoint, bar), bar);
  }
  // A moving bar's point already carries the moving offset (the move loop adds it).
  gui::TPoint p = ScreenToClient(screenPoint);
  p.X = std::max(p.X, 0);
  // Pos is the place the bar asks for; LayoutRow starts from it and may settle on another.
  col->Pos = p;
  if (bar->Parent() != this) bar->SetParent(this);
  if (!relayout) return;
  if (!bar->Moving()) bar->SetBounds(p.X, p.Y, bar->Width(), bar->Height());
  Recalculate();
  // After a layout the place actually reached becomes the remembered one. During loading
  // LayoutRows does nothing, so the requested place is kept for the first real layout.
  if (!loading) col->Pos = {bar->Left(), bar->Top()};
}

void TdxDockControl::RemoveBarControl(TCustomdxBarControl* bar, bool relayout) {
  for (std::size_t r = 0; r < FRowList.size(); ++r) {
    const int i = FRowList[r]->IndexOfBar(bar);
    if (i < 0) continue;
    FRowList[r]->DeleteCol(i);
    // An emptied row goes at once, which moves later rows down by one index. The loop ends right
    // after, as a bar is on the dock only once.
    if (FRowList[r]->ColCount() == 0) FRowList.erase(FRowList.begin() + static_cast<std::ptrdiff_t>(r));
    break;
  }
  if (relayout) Recalculate();
}

void TdxDockControl::MoveBarControl(TCustomdxBarControl* bar, gui::TPoint screenPoint) {
  // No layout runs between the two steps, so the dock does not shrink and grow again. The new row
  // is chosen among the rows left after the removal.
  RemoveBarControl(bar, false);
  InsertBarControl(bar, screenPoint, true);
}

// Makes the bars' present places the remembered ones, so the next layout starts from what is on
// the screen.
void TdxDockControl::StorePositions() {
  for (const auto& row : FRowList)
    for (int i = 0; i < row->ColCount(); ++i) {
      TdxDockCol* col = row->Col(i);
      col->Pos = {col->BarControl()->Left(), col->BarControl()->Top()};
    }
}

void TdxDockControl::Recalculate() {
  if (!FBarManager || (FBarManager->MainForm()->ComponentState() & gui::csDestroying) || FBarManager->LockUpdate())
    return;
  // Rows come first because SetSize adds up the thickness of the bars that LayoutRows has just
  // placed. With no rows left LayoutRows returns early, and SetSize still shrinks the dock.
  LayoutRows();
  SetSize();
}

void TdxDockControl::LayoutRows() {
  if (FRowList.empty() || !FBarManager || !FBarManager->Bars() || FBarManager->Bars()->Loading()) return;
  if (HandleAllocated())
    gui::SetWindowPos(Handle(), gui::HWND_TOP, 0, 0, 0, 0, gui::SWP_NOMOVE | gui::SWP_NOSIZE | gui::SWP_NOACTIVATE);
  // Alignment is held off while the bars are moved one by one, and must be enabled again on the
  // way out.
  DisableAlign();
  // Each row starts where the one before ended: rows of 26 and 24 start at 0 and 26.
  int across = 0;
  for (int i = 0; i < GetRowCount(); ++i) {
    LayoutRow(i, across);
    across += GetRow(i)->Size;
  }
  EnableAlign();
  Invalidate();
}

// Places the bars of one row in three steps. It finds length and position along the row from the
// remembered places, lets bars with UseRestSpace fill the gaps, then gives all of them the
// thickness of the thickest. The position passes run from the last bar to the first, with e as the
// end of the room still free.
void TdxDockControl::LayoutRow(int index, int acrossStart) {
  TdxDockRow* row = GetRow(index);
  const TxpBarDockingStyle style = GetDockingStyle();
  const bool vertical = Vertical();
  const int n = row->ColCount();
  std::vector<int> minLen(n), maxLen(n), len(n), pos(n), across(n), frameAlong(n), frameAcross(n);
  int sumMax = 0;
  for (int i = 0; i < n; ++i) {
    TCustomdxBarControl* bar = row->Col(i)->BarControl();
    TxpBar* owner = BarOf(bar);
    frameAlong[i] = owner ? (vertical ? owner->BarNCSizeY(style) : owner->BarNCSizeX(style)) : 0;
    frameAcross[i] = owner ? (vertical ? owner->BarNCSizeX(style) : owner->BarNCSizeY(style)) : 0;
    minLen[i] = bar->MinLength(style) + frameAlong[i];
    maxLen[i] = bar->FullLength(style) + frameAlong[i];
    if (maxLen[i] != minLen[i]) minLen[i] += 11;
    sumMax += maxLen[i];
  }
  // AcrossForLength takes a length without the frame, so the frame is taken off along the row and
  // added again across it.
  auto acrossFor = [&](int i, int length) {
    return row->Col(i)->BarControl()->AcrossForLength(style, length - frameAlong[i]) + frameAcross[i];
  };
  auto remembered = [&](int i) { return vertical ? row->Col(i)->Pos.Y : row->Col(i)->Pos.X; };
  const int L = ClientLength();
  TxpBar* first = n > 0 ? BarOf(row->Col(0)->BarControl()) : nullptr;
  TCustomdxBarControl* moving =
      FBarManager->Bars()->Moving() ? FBarManager->Bars()->MovingBarControl() : nullptr;
  // Drops to 1 for a whole-row bar, so the later steps touch only that bar.
  int count = n;
  if (first && first->WholeRow()) {
    count = 1;
    pos[0] = 0;
    len[0] = std::max(L, minLen[0]);
    across[0] = acrossFor(0, len[0]);
  } else if (sumMax > L) {
    // The bars do not fit at full length, so they shrink. With L = 300 and two bars of 60 to 200
    // remembered at 0 and 150, the second gets 300 - 150 = 150 at position 150, and the first gets
    // the 150 that are left.
    int e = L;
    for (int i = n - 1; i >= 0; --i) {
      int lo = 0, hi = 0;
      for (int k = 0; k < i; ++k) {
        lo += minLen[k];
        hi += maxLen[k];
      }
      // The start is held between the least and the greatest length the bars before it can take.
      int p = std::min(std::max(remembered(i), lo), hi);
      // The bar after the moving one closes up to its full-length end, and its remembered place
      // changes with it. With lo 120, a moving bar of 60 to 100 remembered at 80 and this bar at
      // 260, o is 80 + 100 = 180, so this bar starts from 180.
      if (i > 0 && row->Col(i - 1)->BarControl() == moving) {
        const int o = std::max(remembered(i - 1), lo - minLen[i - 1]) + maxLen[i - 1];
        if (o < p) {
          p = o;
          (vertical ? row->Col(i)->Pos.Y : row->Col(i)->Pos.X) = o;
        }
      }
      const int room = e - p;
      len[i] = room < maxLen[i] ? std::max(room, minLen[i]) : maxLen[i];
      // The first bar takes all the room that is left, so no gap stays at the start of the row.
      if (i == 0) len[i] = std::max(len[i], e);
      across[i] = acrossFor(i, len[i]);
      pos[i] = std::min(std::max(e - len[i], lo), hi);
      e -= len[i];
    }
  } else {
    // All bars fit at full length and keep their remembered places where they can. With L = 500, a
    // bar of 150 remembered at 400 moves back to 350; it never goes below the summed lengths of
    // the bars before it.
    int e = L;
    for (int i = n - 1; i >= 0; --i) {
      int before = 0;
      for (int k = 0; k < i; ++k) before += maxLen[k];
      len[i] = maxLen[i];
      across[i] = acrossFor(i, len[i]);
      int p = remembered(i);
      if (p + len[i] > e) p = e - len[i];
      pos[i] = std::max(p, before);
      e = pos[i];
    }
  }
  // Needs the positions from the passes above, as a bar stretches from the end of its left
  // neighbour to the start of its right one, or to L when it is last.
  for (int i = 0; i < count; ++i) {
    TxpBar* owner = BarOf(row->Col(i)->BarControl());
    if (!owner || !owner->UseRestSpace()) continue;
    const int start = i == 0 ? 0 : pos[i - 1] + len[i - 1];
    const int end = i + 1 < count ? pos[i + 1] : L;
    pos[i] = start;
    len[i] = std::max(end - start, minLen[i]);
    across[i] = acrossFor(i, len[i]);
  }
  int thickness = 0;
  for (int i = 0; i < count; ++i) thickness = std::max(thickness, across[i]);
  row->Size = thickness;
  for (int i = 0; i < count; ++i) {
    TCustomdxBarControl* bar = row->Col(i)->BarControl();
    const gui::TRect r = vertical ? ::Bounds(acrossStart, pos[i], thickness, len[i])
                                  : ::Bounds(pos[i], acrossStart, len[i], thickness);
    if (r != bar->BoundsRect()) bar->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    // Runs even when the bounds are unchanged, since the items may have changed within the same
    // rectangle.
    bar->LayoutItems();
  }
}

void TdxDockControl::SetSize() {
  // Keeps the SetBounds call below from starting a second sizing.
  if (FSizing) return;
  const int size = RowsSize();
  const int current = Vertical() ? Width() : Height();
  if (size == current) return;
  // The dock fits its rows: its bars are the size already (OnSizeChanging is for changes from
  // outside, SetBounds).
  FSizing = true;
  if (Vertical()) {
    // A right dock keeps its right edge: at left 770 and width 30, a new size of 56 moves the left
    // to 800 - 56 = 744. The bottom dock does the same with its lower edge.
    const int right = Left() + Width();
    SetBounds(GetDockingStyle() == dsRight ? right - size : Left(), Top(), size, Height());
  } else {
    const int bottom = Top() + Height();
    SetBounds(Left(), GetDockingStyle() == dsBottom ? bottom - size : Top(), Width(), size);
  }
  FSizing = false;
  // A change of dock size closes open menus, except while the active bar window holds the mouse
  // capture.
  if (TCustomdxBarControl* active = ActiveBarControl(); active && active->HandleAllocated() &&
                                                          gui::GetCapture() != active->Handle())
    FBarManager->HideAll();
}

void TdxDockControl::SetBounds(int left, int top, int width, int height) {
  const int size = Vertical() ? width : height;
  const int current = Vertical() ? Width() : Height();
  const TdxBars* bars = FBarManager ? FBarManager->Bars() : nullptr;
  // Fires before the base call, so the handler still finds the old bounds. Sizing by the dock
  // itself, loading and moving a bar do not raise it.
  if (!FSizing && size != current && OnSizeChanging && bars && !bars->Loading() && !bars->Moving())
    OnSizeChanging(this, size);
  gui::TCustomControl::SetBounds(left, top, width, height);
}

void TdxDockControl::CreateParams(gui::TCreateParams& params) {
  gui::TCustomControl::CreateParams(params);
  // The clip styles keep the dock's own painting from drawing over the bar windows on it.
  params.Style |= gui::WS_CLIPSIBLINGS | gui::WS_CLIPCHILDREN;
}

void TdxDockControl::Paint() {
  gui::FillRect(Canvas().Handle(), ClientRect(), gui::GetSysColorBrush(::COLOR_BTNFACE));
}

void TdxDockControl::WndProc(gui::TMessage& msg) {
  switch (msg.Msg) {
    // A click brings the main form to the front, while MA_NOACTIVATE keeps the dock window itself
    // from being activated.
    case gui::WM_MOUSEACTIVATE:
      if (FBarManager && FBarManager->MainForm()->HandleAllocated())
        gui::SetWindowPos(FBarManager->MainForm()->Handle(), gui::HWND_TOP, 0, 0, 0, 0,
                          gui::SWP_NOMOVE | gui::SWP_NOSIZE);
      msg.Result = gui::MA_NOACTIVATE;
      return;
    case gui::WM_LBUTTONDBLCLK:
      if (FBarManager && FBarManager->OnDoCustomize) FBarManager->OnDoCustomize(FBarManager);
      return;
    case gui::WM_RBUTTONDOWN:
      // During customising no popup opens, but the message still ends here and does not reach the
      // base class.
      if (FBarManager && !FBarManager->GetIsCustomizing())
        ShowToolbarsPopup(FBarManager, ClientToScreen({gui::GET_X_LPARAM(msg.LParam), gui::GET_Y_LPARAM(msg.LParam)}));
      return;
    default:
      gui::TCustomControl::WndProc(msg);
  }
}

void TdxDockControl::DestroyWnd() {
  // Done before the base call, while the dock's window still exists, and skipped when the manager
  // itself is going away.
  if (FBarManager && !FBarManager->IsDestroying()) FBarManager->CreateTempBarsList();
  gui::TCustomControl::DestroyWnd();
}

// ---- TdxBarDockControl ----

TdxBarDockControl::TdxBarDockControl(gui::TComponent* owner) : TdxDockControl(owner) {
  FDockingStyle = dsTop;
  SetAlign(gui::TAlign::alTop);
}

TxpBarDockingStyle TdxBarDockControl::GetDockingStyle() const {
  switch (FDockAlign) {
    case TdxBarDockAlign::dalBottom: return dsBottom;
    case TdxBarDockAlign::dalLeft: return dsLeft;
    case TdxBarDockAlign::dalRight: return dsRight;
    // Any other alignment, with none among them, counts as a top dock.
    default: return dsTop;
  }
}

void TdxBarDockControl::SetDockAlign(TdxBarDockAlign align) {
  if (align == FDockAlign) return;
  // The earlier lock state is put back later, so a lock set by the caller outlasts this method.
  const bool locked = FBarManager && FBarManager->LockUpdate();
  // Recalculate returns at once under the lock, so no layout runs while only some of the bars have
  // the new style.
  if (FBarManager) FBarManager->SetLockUpdate(true);
  FDockAlign = align;
  for (const auto& row : FRowList)
    for (int i = 0; i < row->ColCount(); ++i) row->Col(i)->BarControl()->SetDockingStyle(GetDockingStyle());
  // Indexed by the value of the alignment, so the entries must stay in the order of the
  // TdxBarDockAlign enumerators.
  static const gui::TAlign kAligns[] = {gui::TAlign::alNone, gui::TAlign::alTop, gui::TAlign::alBottom,
                                        gui::TAlign::alLeft, gui::TAlign::alRight};
  SetAlign(kAligns[static_cast<int>(align)]);
  if (FBarManager) FBarManager->SetLockUpdate(locked);
  // Has to follow the restored lock state, or it would return without laying anything out.
  Recalculate();
  if (Parent()) Parent()->Invalidate();
}

bool TdxBarDockControl::AllowDocking(TxpBar* bar) const {
  if (!FAllowDocking) return false;
  TCustomdxBarControl* window = bar ? bar->GetControl() : nullptr;
  // Refuses a dock that lies inside the bar's own window, since docking there would make the bar a
  // child of itself.
  return !(window && window->ContainsControl(const_cast<TdxBarDockControl*>(this)));
}

void TdxBarDockControl::BarManagerChanged() {
  if (FBarManager && !FUseOwnColor) SetColor(FBarManager->MainForm()->Color());
  for (const auto& row : FRowList)
    for (int i = 0; i < row->ColCount(); ++i) row->Col(i)->BarControl()->FrameChanged();
}

int TdxBarDockControl::RowsSize() const {
  if (!FBarManager) return 0;
  // During loading the rows are not laid out yet, so the present thickness is answered and SetSize
  // does not fold the dock.
  if (FBarManager->Bars() && FBarManager->Bars()->Loading()) return ClientAcross();
  return FRowList.empty() ? 0 : TdxDockControl::RowsSize();
}

void TdxBarDockControl::SetUseOwnColor(bool value) {
  FUseOwnColor = value;
  // Turning the own colour off takes the main form's colour at once; turning it on leaves the
  // present colour until another is set.
  if (!value && FBarManager) SetColor(FBarManager->MainForm()->Color());
}

}  // namespace xpbars
