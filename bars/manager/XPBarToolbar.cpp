// The toolbar window: item sizes and the size rules per docking style, wrapping with whole-group
// moves, the row layout, painting with separators, the docked and floating frames (grip, caption,
// close button), hit testing, snapping while sized, staying on screen and the menu-bar focus.
#include <algorithm>
#include <vector>

#include "bars/manager/XPBarControls.h"
#include "bars/manager/XPBarDrawing.h"
#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarItems.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarPopups.h"
#include "bars/manager/XPBarRoutines.h"
#include "bars/manager/XPBars.h"
#include "bars/manager/XPBarsModule.h"
#include "bars/manager/XPDockControls.h"
#include "bars/manager/XPItemControls.h"
#include "bars/manager/XPMouseLeave.h"
#include "platform/gui/Forms.h"
#include "platform/gui/OwnFrame.h"
#include "platform/gui/Sizing.h"

namespace xpbars {

namespace {

// The gap in pixels that a group start adds, both along a row and between two rows when the break
// falls on a group. Paint draws its line inside these pixels, so the two must change together.
constexpr int kSeparator = 5;

// An item's length along the bar and its size across it.
struct TItemSize {
  // Along runs with the bar (horizontal on a top or bottom bar, vertical on a side bar), Across is
  // the thickness the item needs.
  int Along = 0, Across = 0;
};

// An 80 x 22 item gives Along 80, Across 22 on a horizontal bar and on a rotated vertical one,
// whose controls report their size as if unrotated; on an upright vertical bar it gives Along 22,
// Across 80. With `aligns`, a client-aligned item counts only with its minimum length, because
// LayoutFor stretches it over the room that is left.
TItemSize SizeOf(TdxBarItemControl* c, bool vertical, bool rotated, bool aligns) {
  const int w = c->GetWidth(), h = c->GetHeight();
  TItemSize s = !vertical || rotated ? TItemSize{w, h} : TItemSize{h, w};
  if (vertical && rotated) s = {w, h};
  if (aligns && c->Item() && c->Item()->Align() == iaClient)
    s.Along = !vertical || rotated ? c->GetMinWidth() : c->GetMinHeight();
  return s;
}

}  // namespace

TdxBarControl::TdxBarControl(TxpBarManager* manager, TdxBarItemLinks* links) : TCustomdxBarControl(manager, links) {
  if (TxpBar* bar = Bar()) SetCaption(bar->Caption());
}

// Leaves menu mode while the object can still do so. The second test makes sure the manager does
// not keep a pointer to this bar as the focused one once the bar is gone.
TdxBarControl::~TdxBarControl() {
  if (FIsActive || (FBarManager && FBarManager->FocusedBarControl() == this)) HideAll();
  if (FBarManager && FBarManager->FocusedBarControl() == this) FBarManager->SetFocusedBarControl(nullptr);
}

// The bar is reached only through the link collection, so this is nil without links or when the
// links have no owner bar; callers have to test it.
TxpBar* TdxBarControl::Bar() const { return FItemLinks ? FItemLinks->OwnerBar() : nullptr; }

// The inherited call goes first because UpdateFont reads Rotated(), which depends on the docking
// style. FrameChanged is needed because NcCalcSize gives a different frame for each kind of
// docking.
void TdxBarControl::SetDockingStyle(TxpBarDockingStyle style) {
  TCustomdxBarControl::SetDockingStyle(style);
  if (HandleAllocated()) UpdateFont();
  FrameChanged();
}

// A floating bar wraps whatever its MultiLine setting says; the setting counts only for docked
// bars.
bool TdxBarControl::MultiRow() const {
  TxpBar* bar = Bar();
  return FDockingStyle == dsNone || (bar && bar->MultiLine());
}

// Answers for the style the bar has now. The size functions take a style as argument and work out
// the rotation for that one themselves.
bool TdxBarControl::Rotated() const {
  TxpBar* bar = Bar();
  return Vertical() && bar && bar->RotateWhenVertical();
}

TdxBarDrawMode TdxBarControl::DrawMode() const {
  return Rotated() ? TdxBarDrawMode::dmRotated : TdxBarDrawMode::dmToolbar;
}

// Alignment needs a row of fixed length with spare room, which only a docked single-row bar has; a
// wrapping bar takes its length from its items.
bool TdxBarControl::CanAlignItems() const { return FDockingStyle != dsNone && !MultiRow(); }
bool TdxBarControl::CanCustomizeItems() const { return Bar() && Bar()->AllowCustomizing(); }

gui::HBRUSH TdxBarControl::GetBarBrush() const {
  TxpBar* bar = Bar();
  if (bar && bar->IsMainMenu()) return gui::GetSysColorBrush(::COLOR_BTNFACE);
  return TCustomdxBarControl::GetBarBrush();
}

gui::HFONT TdxBarControl::GetEditFontHandle() const { return TCustomdxBarControl::GetEditFontHandle(); }

// Assign overwrites the whole font, so the orientation is set after it. The angle is in tenths of
// a degree.
void TdxBarControl::UpdateFont() {
  TxpBar* bar = Bar();
  gui::TFont& font = Canvas().Font();
  if (bar && bar->UseOwnFont()) font.Assign(&bar->Font());
  else if (FBarManager) font.Assign(&FBarManager->Font());
  // Turned by -90 degrees on a rotated bar: the captions run down the bar.
  font.SetOrientation(Rotated() ? -900 : 0);
}

// ---- Sizes ----

TdxBarControl::TSizes TdxBarControl::ComputeSizes(TxpBarDockingStyle style) {
  // Fills two sizes. The Bar pair is the least the bar takes along its direction, the Total pair
  // is everything in one row. Items 30, 80 and 40 wide, with a group starting at the second, give
  // a total of 30 + 5 + 80 + 40 = 155; the least width is 80 on a wrapping bar (its longest item)
  // and 30 on a single-row bar (its first item).
  TSizes s;
  // The sizes need the item controls and the font metrics, which come with the window.
  if (!HandleAllocated() && !FDestroyFlag && FItemLinks && FItemLinks->VisibleItemCount() > 0) {
    const bool parentReady = Parent() ? Parent()->HandleAllocated()
                                      : FBarManager && FBarManager->MainForm()->HandleAllocated();
    // Asking for a size can thus create the window as a side effect, but only when the parent's or
    // the main form's window already exists. Otherwise the button-sized fallback below is
    // returned.
    if (parentReady) HandleNeeded();
  }
  // Direction, rotation and wrapping are taken from the `style` argument and not from
  // FDockingStyle, so a size can be asked for a docking the bar does not have yet.
  const bool vertical = IsVerticalStyle(style);
  const bool rotated = vertical && Bar() && Bar()->RotateWhenVertical();
  const bool multi = style == dsNone || (Bar() && Bar()->MultiLine());
  const bool aligns = style != dsNone && !multi;
  int maxAlong = 0, maxAcross = 0, sum = 0, firstAlong = -1, firstAcross = 0;
  if (FItemLinks && HandleAllocated()) {
    for (int i = 0; i < FItemLinks->VisibleItemCount(); ++i) {
      TdxBarItemLink* link = FItemLinks->GetVisibleItem(i);
      if (!link->Control()) link->CreateControl();
      TdxBarItemControl* c = link->Control();
      if (!c) continue;
      const TItemSize z = SizeOf(c, vertical, rotated, aligns);
      if (firstAlong < 0) {
        firstAlong = z.Along;
        firstAcross = z.Across;
      }
      maxAlong = std::max(maxAlong, z.Along);
      maxAcross = std::max(maxAcross, z.Across);
      // The separator counts only after something has been added: a group start on the first item
      // takes no room.
      sum += z.Along + (link->GetBeginGroup() && sum > 0 ? kSeparator : 0);
    }
  }
  (void)firstAcross;
  // Nothing was measured, because there is no window or no visible item with a control. The size
  // of one button is used, so that an empty bar still has an extent.
  if (firstAlong < 0) {
    const int bw = FBarManager ? FBarManager->ButtonWidth() : 0, bh = FBarManager ? FBarManager->ButtonHeight() : 0;
    s.BarWidth = s.TotalWidth = bw;
    s.BarHeight = s.TotalHeight = bh;
    return s;
  }
  // A wrapping bar can break between items but never inside one, so its longest item is the limit.
  // A single-row bar may drop items from the end and needs room only for the first.
  const int barAlong = multi ? maxAlong : firstAlong;
  const int barAcross = maxAcross;
  const int totalAlong = std::max(barAlong, sum);
  const int totalAcross = barAcross;
  if (vertical) {
    s.BarWidth = barAcross;
    s.BarHeight = barAlong;
    s.TotalWidth = totalAcross;
    s.TotalHeight = totalAlong;
  } else {
    s.BarWidth = barAlong;
    s.BarHeight = barAcross;
    s.TotalWidth = totalAlong;
    s.TotalHeight = totalAcross;
  }
  return s;
}

// Breaks the items into rows no longer than `limit` and returns the client size this takes. It
// also writes the BreakingRow flag of each control, so every trial call overwrites the flags of
// the one before; LayoutFor therefore calls it again with the real length before reading them.
gui::TSize TdxBarControl::Wrap(TxpBarDockingStyle style, int limit) {
  const bool vertical = IsVerticalStyle(style);
  const bool rotated = vertical && Bar() && Bar()->RotateWhenVertical();
  std::vector<TdxBarItemLink*> links;
  std::vector<TItemSize> sizes;
  int single = 0;
  for (int i = 0; FItemLinks && i < FItemLinks->VisibleItemCount(); ++i) {
    TdxBarItemLink* link = FItemLinks->GetVisibleItem(i);
    if (!link->Control()) continue;
    link->Control()->SetBreakingRow(false);
    links.push_back(link);
    sizes.push_back(SizeOf(link->Control(), vertical, rotated, false));
    single = std::max(single, sizes.back().Along);
  }
  // The limit is raised to the longest item, so that each item fits on a row of its own and the
  // loop always gets on.
  const int L = std::max(limit, single);
  // For the row being filled, `c` is its length and `g` its thickness. `f` is the longest finished
  // row and `S` the thickness of the finished rows with the gaps between them.
  int c = 0, g = 0, f = 0, S = 0;
  // The state just before the latest group on this row: its first index and the row's length and
  // thickness without it. It lets the loop go back and move that group down. -1 means there is no
  // group to move.
  int groupStart = -1, groupC = 0, groupG = 0;
  bool lastBreakAtGroup = true, sentBack = false;
  const int n = static_cast<int>(links.size());
  for (int i = 0; i < n; ++i) {
    const bool begins = links[static_cast<std::size_t>(i)]->GetBeginGroup();
    const TItemSize z = sizes[static_cast<std::size_t>(i)];
    const int sep = begins && c > 0 ? kSeparator : 0;
    // A row ends in three cases: the loop was sent back to move a group, the item would pass the
    // limit, or a new group begins on a row that started in the middle of a group. The last keeps
    // the tail of a split group from sharing its row with the next group.
    bool breakHere = sentBack || (c > 0 && c + sep + z.Along > L) || (c > 0 && !lastBreakAtGroup && begins);
    if (!breakHere && begins && c > 0) {
      groupStart = i;
      groupC = c;
      groupG = g;
    }
    // With a limit of 100 and three items of 40, a group starting at the second: the first two
    // take 40 + 5 + 40 = 85 and the third would make 125. The loop returns to the second item with
    // `c` back at 40 and breaks there, so the rows are 40 and 80 long.
    if (breakHere && !sentBack && groupStart > 0 && groupStart < i) {
      // The group moves to the next row whole.
      i = groupStart - 1;
      c = groupC;
      g = groupG;
      // Forgetting the group keeps it from being moved twice. If it is longer than a whole row,
      // the next overflow breaks it between its items instead of sending the loop back for ever.
      groupStart = -1;
      sentBack = true;
      continue;
    }
    // The finished row goes into `S` and `f`, and the item starts the new one. The separator of a
    // group start is now counted across the bar, between the rows, and no longer along the row.
    if (breakHere) {
      const bool atGroup = begins;
      links[static_cast<std::size_t>(i)]->Control()->SetBreakingRow(true);
      S += g + (atGroup ? kSeparator : 0);
      f = std::max(f, c);
      c = z.Along;
      g = z.Across;
      lastBreakAtGroup = atGroup;
      sentBack = false;
      groupStart = -1;
      continue;
    }
    c += sep + z.Along;
    g = std::max(g, z.Across);
  }
  const TSizes sizesOfBar = ComputeSizes(style);
  const int start = vertical ? sizesOfBar.BarHeight : sizesOfBar.BarWidth;
  // The last row is never closed by the loop, so its length `c` joins the maximum here and its
  // thickness `g` is added to `S` below.
  const int along = std::max({start, f, c});
  const int across = S + g;
  return vertical ? gui::TSize{across, along} : gui::TSize{along, across};
}

// Gives the client size for an available width. Without items or a window nothing can be wrapped,
// and the least size is returned. A single-row vertical bar ignores the width, since its thickness
// comes from its items alone.
gui::TSize TdxBarControl::GetSizeForWidth(TxpBarDockingStyle style, int width) {
  const TSizes s = ComputeSizes(style);
  const bool multi = style == dsNone || (Bar() && Bar()->MultiLine());
  const bool vertical = IsVerticalStyle(style);
  if (!FItemLinks || FItemLinks->VisibleItemCount() == 0 || !HandleAllocated()) return {s.BarWidth, s.BarHeight};
  if (multi && !vertical) return Wrap(style, width);
  if (multi && vertical) {
    gui::TSize best = GetSizeForHeight(style, s.TotalHeight);
    for (int h = best.cy - 1; h > 0; --h) {
      const gui::TSize next = GetSizeForHeight(style, h);
      if (next.cy == best.cy || next.cx > width) break;
      best = next;
    }
    return best;
  }
  if (vertical) return {s.BarWidth, s.TotalHeight};
  // Docked single row: the leading links that fit.
  int used = 0, height = 0, count = 0;
  for (int i = 0; i < FItemLinks->VisibleItemCount(); ++i) {
    TdxBarItemLink* link = FItemLinks->GetVisibleItem(i);
    TdxBarItemControl* c = link->Control();
    if (!c) continue;
    const TItemSize z = SizeOf(c, false, false, true);
    const int add = z.Along + (link->GetBeginGroup() && count > 0 ? kSeparator : 0);
    // The first item is taken even when it is too wide, so the result is never empty. For a width
    // of 100 and items of 60, 30 (starting a group) and 20, the sum goes 60, 95, and 115 would be
    // too much: the result is 95 wide. LayoutFor cuts the row by the same test.
    if (count > 0 && used + add > width) break;
    used += add;
    height = std::max(height, z.Across);
    ++count;
  }
  return {std::max(used, s.BarWidth), height};
}

// The counterpart of GetSizeForWidth with the directions exchanged. The two call each other for
// wrapping bars, but the call always lands in the branch that goes straight to Wrap, so the
// recursion is one level deep.
gui::TSize TdxBarControl::GetSizeForHeight(TxpBarDockingStyle style, int height) {
  const TSizes s = ComputeSizes(style);
  const bool multi = style == dsNone || (Bar() && Bar()->MultiLine());
  const bool vertical = IsVerticalStyle(style);
  if (!FItemLinks || FItemLinks->VisibleItemCount() == 0 || !HandleAllocated()) return {s.BarWidth, s.BarHeight};
  if (multi && vertical) return Wrap(style, height);
  if (multi && !vertical) {
    gui::TSize best = GetSizeForWidth(style, s.TotalWidth);
    for (int w = best.cx - 1; w > 0; --w) {
      const gui::TSize next = Wrap(style, w);
      if (next.cx == best.cx || next.cy > height) break;
      best = next;
    }
    return best;
  }
  // A horizontal single row does not depend on the height offered: the items stay in one line as
  // thick as the thickest.
  if (!vertical) return {s.TotalWidth, s.BarHeight};
  const bool rotated = Rotated() || (Bar() && Bar()->RotateWhenVertical());
  int used = 0, width = 0, count = 0;
  for (int i = 0; i < FItemLinks->VisibleItemCount(); ++i) {
    TdxBarItemLink* link = FItemLinks->GetVisibleItem(i);
    TdxBarItemControl* c = link->Control();
    if (!c) continue;
    const TItemSize z = SizeOf(c, true, rotated, true);
    const int add = z.Along + (link->GetBeginGroup() && count > 0 ? kSeparator : 0);
    if (count > 0 && used + add > height) break;
    used += add;
    width = std::max(width, z.Across);
    ++count;
  }
  return {width, std::max(used, s.BarHeight)};
}

// The only one of these size functions that returns the window size, with the frame added; the
// others speak of the client area.
gui::TSize TdxBarControl::GetSizeForDockingStyle(TxpBarDockingStyle style) {
  TxpBar* bar = Bar();
  const int ncX = bar ? bar->BarNCSizeX(style) : 0, ncY = bar ? bar->BarNCSizeY(style) : 0;
  if (style == dsNone) {
    const gui::TSize c = FloatingClientSize();
    return {c.cx + ncX, c.cy + ncY};
  }
  const TSizes s = ComputeSizes(style);
  TdxDockControl* dock = bar ? bar->GetRealDockControl() : nullptr;
  // A whole-row bar takes the full length of its dock. The items are measured with that length
  // less the frame: in a dock 800 wide with a frame of 20 they get 780, while the window is still
  // reported as 800. Without a dock the bar is sized by its items.
  const bool whole = bar && bar->WholeRow() && dock;
  gui::TSize c;
  if (IsVerticalStyle(style)) {
    const int h = whole ? dock->ClientRect().Height() - ncY : s.TotalHeight;
    c = GetSizeForHeight(style, h);
    return {c.cx + ncX, whole ? dock->ClientRect().Height() : c.cy + ncY};
  }
  const int w = whole ? dock->ClientRect().Width() - ncX : s.TotalWidth;
  c = GetSizeForWidth(style, w);
  return {whole ? dock->ClientRect().Width() : c.cx + ncX, c.cy + ncY};
}

// MinLength, FullLength and AcrossForLength give lengths along and thickness across the bar
// without its frame, so a caller need not care about the direction.
int TdxBarControl::MinLength(TxpBarDockingStyle style) {
  const TSizes s = ComputeSizes(style);
  return IsVerticalStyle(style) ? s.BarHeight : s.BarWidth;
}

int TdxBarControl::FullLength(TxpBarDockingStyle style) {
  const TSizes s = ComputeSizes(style);
  return IsVerticalStyle(style) ? s.TotalHeight : s.TotalWidth;
}

int TdxBarControl::AcrossForLength(TxpBarDockingStyle style, int length) {
  return IsVerticalStyle(style) ? GetSizeForHeight(style, length).cx : GetSizeForWidth(style, length).cy;
}

// Only the stored width is used. The height always follows from wrapping the present items, so
// adding or removing items changes the height and leaves the user's width alone.
gui::TSize TdxBarControl::FloatingClientSize() {
  TxpBar* bar = Bar();
  int width = bar ? bar->FloatClientWidth() : 0;
  if (width <= 0) width = ComputeSizes(dsNone).TotalWidth;  // one row until the user sizes it
  return GetSizeForWidth(dsNone, width);
}

// A docked bar does not size itself: its dock recalculates the place of its bars. A floating one
// keeps its client width as the limit and takes the size that wrapping gives.
void TdxBarControl::UpdateSize() {
  if (FDockingStyle != dsNone) {
    if (FDockControl) FDockControl->Recalculate();
    return;
  }
  if (!HandleAllocated()) return;
  const gui::TSize c = GetSizeForWidth(dsNone, ClientRect().Width());
  SetClientSize(c.cx, c.cy);
}

// The order matters: the controls supply the item sizes, the sizes decide the window, and the
// layout needs the final client area. Laying out here and not only in Paint keeps ItemRect right
// for mouse messages that come before the next paint.
void TdxBarControl::RepaintBar() {
  TxpBar* bar = Bar();
  if (FDestroyFlag || !HandleAllocated() || (bar && bar->BarLockUpdate())) return;
  CreateControls();
  UpdateSize();
  LayoutItems();
  Invalidate();
}

void TdxBarControl::ItemsChanged() {
  if (InternalLocked()) return;
  if (!HandleAllocated()) {
    Invalidate();
    return;
  }
  RepaintBar();
}

// A docked bar only needs its frame measured again. A visible floating bar is hidden and shown
// instead; a hidden one is left as it is.
void TdxBarControl::RefreshFrame() {
  ControlStyle |= gui::csDoubleClicks;
  TxpBar* bar = Bar();
  if (FDockingStyle != dsNone) {
    FrameChanged();
    RepaintBar();
  } else if (bar && bar->Visible()) {
    bar->SetVisible(false);
    bar->SetVisible(true);
  }
}

// Position, size and order stay as they are. SWP_FRAMECHANGED makes the system send WM_NCCALCSIZE
// even so, which brings NcCalcSize into play with the new frame.
void TdxBarControl::FrameChanged() {
  if (HandleAllocated())
    gui::SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                      gui::SWP_NOMOVE | gui::SWP_NOSIZE | gui::SWP_NOZORDER | gui::SWP_NOACTIVATE | gui::SWP_FRAMECHANGED);
  Invalidate();
}

// ---- Layout ----

void TdxBarControl::LayoutItems() {
  if (!HandleAllocated()) return;
  const gui::TRect c = ClientRect();
  LayoutFor(FDockingStyle, {c.Width(), c.Height()});
}

// Collects the links of a row first and places them when the row is complete, because centring
// needs the row's thickness. `style` sets only the direction; rotation, wrapping and alignment
// come from the bar's present docking style, so the two have to agree, as they do in LayoutItems.
void TdxBarControl::LayoutFor(TxpBarDockingStyle style, gui::TSize client) {
  if (!FItemLinks) return;
  const bool vertical = IsVerticalStyle(style);
  const bool rotated = Rotated();
  const bool multi = MultiRow();
  const bool aligns = CanAlignItems();
  const int rowLength = vertical ? client.cy : client.cx;
  const int fixedThickness = vertical ? client.cx : client.cy;
  // Clears the hidden links too. An empty ItemRect is the sign that a link is not shown; Paint and
  // the last pass below rely on it.
  for (int i = 0; i < FItemLinks->Count(); ++i) FItemLinks->GetItem(i)->ItemRect = {};
  // Called for its BreakingRow flags, which the loop below reads; the returned size is not needed.
  if (multi) Wrap(style, rowLength);
  struct TPlaced {
    TdxBarItemLink* Link;
    int Pos, Along, Across;
  };
  std::vector<TPlaced> row;
  int pos = 0, rowOffset = 0, thickness = multi ? 0 : fixedThickness;
  auto place = [&](const TPlaced& p, int rowThickness) {
    const int across = multi ? p.Across : p.Across;
    // Items are centred across their row: one 22 thick in a row of 30 starts 4 pixels in.
    const int offsetAcross = (rowThickness - across) / 2;
    gui::TRect r;
    if (!vertical) {
      r = ::Bounds(p.Pos, rowOffset + offsetAcross, p.Along, across);
    } else {
      // Several rows on a vertical bar run from right to left. With a client width of 60 and rows
      // 25 thick, the first row starts at 60 - 0 - 25 = 35 and the second at 60 - 25 - 25 = 10.
      const int x = multi ? client.cx - rowOffset - rowThickness + offsetAcross : offsetAcross;
      r = ::Bounds(x, p.Pos, across, p.Along);
    }
    p.Link->ItemRect = r;
    p.Link->RowHeight = rowThickness;
  };
  // Marks the last item and places the collected ones with the thickness reached by now. It does
  // nothing for an empty row, so the closing call after the loop also works for a bar without
  // items.
  auto finishRow = [&]() {
    if (row.empty()) return;
    row.back().Link->Control()->SetLastInRow(true);
    for (const TPlaced& p : row) place(p, multi ? thickness : fixedThickness);
    row.clear();
  };
  for (int i = 0; i < FItemLinks->VisibleItemCount(); ++i) {
    TdxBarItemLink* link = FItemLinks->GetVisibleItem(i);
    if (!link->Control()) link->CreateControl();
    TdxBarItemControl* c = link->Control();
    if (!c) continue;
    c->SetLastInRow(false);
    TItemSize z = SizeOf(c, vertical, rotated, aligns);
    const bool begins = link->GetBeginGroup();
    int sep = begins && !row.empty() ? kSeparator : 0;
    // The first item of a row is never sent on, even when it is longer than the row; otherwise it
    // would find no row at all.
    const bool newRow = !row.empty() && (rowLength < pos + sep + z.Along || (multi && c->BreakingRow()));
    if (newRow) {
      if (!multi) break;  // what does not fit on a single row is not shown
      finishRow();
      rowOffset += thickness + (begins ? kSeparator : 0);
      pos = 0;
      sep = 0;
      thickness = 0;
    }
    c->BeginGroupRect = {};
    if (begins && i > 0) {
      // Position 0 on a later link means that its row has just begun. On a horizontal bar the
      // group line then goes across the full width in the 5 pixels above the row; on a vertical
      // one no strip is kept. Otherwise the strip lies before the item: at position 60 it covers
      // 60 to 65. On a wrapping bar its height stays 0 until the row's thickness is known.
      const bool wrapped = pos == 0;
      if (!vertical)
        c->BeginGroupRect = wrapped ? ::Rect(0, rowOffset - kSeparator, client.cx, rowOffset)
                                    : ::Rect(pos, rowOffset, pos + sep, rowOffset + (multi ? 0 : fixedThickness));
      else
        c->BeginGroupRect = wrapped ? gui::TRect{} : ::Rect(0, pos, client.cx, pos + sep);
    }
    TPlaced p{link, pos + sep, z.Along, z.Across};
    if (aligns && c->Item()) {
      const TdxBarItemAlign align = c->Item()->Align();
      // Alignment works in the room behind the items already placed, not in the whole bar. With a
      // row of 300, 100 used and an item of 40, centred puts it at 100 + (200 - 40) / 2 = 180,
      // right at 260, and client makes it 200 long from 100.
      const int rest = rowLength - (pos + sep);
      if (align == iaCenter) p.Pos = pos + sep + std::max(0, (rest - z.Along) / 2);
      else if (align == iaRight) p.Pos = std::max(pos + sep, rowLength - z.Along);
      else if (align == iaClient) p.Along = std::max(z.Along, rest);
    }
    row.push_back(p);
    // Continues from the aligned place, so that a following item cannot be laid over a centred,
    // right-aligned or stretched one.
    pos = p.Pos + p.Along;
    if (multi) thickness = std::max(thickness, z.Across);
  }
  // Group strips of a multi-row bar span the row's height once it is known.
  finishRow();
  // A second pass over the group strips. Links that got no place lose theirs, which may still be
  // there from an earlier layout.
  for (int i = 0; i < FItemLinks->VisibleItemCount(); ++i) {
    TdxBarItemLink* link = FItemLinks->GetVisibleItem(i);
    TdxBarItemControl* c = link->Control();
    if (!c || link->ItemRect.IsEmpty()) {
      if (c) c->BeginGroupRect = {};
      continue;
    }
    gui::TRect& g = c->BeginGroupRect;
    // A strip waiting for its height counts as empty but still has a width, which is why Left and
    // Right are compared as well.
    if (!g.IsEmpty() || g.Left != g.Right) {
      if (!vertical && g.Height() == 0) {
        // Takes the centring offset back to find the top of the row: an item 22 high at 4 in a row
        // of 30 gives 4 - (30 - 22) / 2 = 0, so the strip runs from 0 to 30.
        g.Top = link->ItemRect.Top - (link->RowHeight - link->ItemRect.Height()) / 2;
        g.Bottom = g.Top + link->RowHeight;
      }
    }
  }
}

// ---- Painting ----

void TdxBarControl::Paint() {
  gui::HDC dc = Canvas().Handle();
  const gui::TRect client = ClientRect();
  LayoutItems();
  // `rest` starts as the whole client area and loses each item and strip drawn. Only what remains
  // is filled at the end, so the background is not painted over items and they do not flicker.
  gui::HRGN rest = gui::CreateRectRgn(client.Left, client.Top, client.Right, client.Bottom);
  gui::HBRUSH shadow = gui::GetSysColorBrush(::COLOR_BTNSHADOW);
  for (int i = 0; FItemLinks && i < FItemLinks->VisibleItemCount(); ++i) {
    TdxBarItemLink* link = FItemLinks->GetVisibleItem(i);
    TdxBarItemControl* c = link->Control();
    if (!c || link->ItemRect.IsEmpty()) continue;
    DrawItem(c, dc);
    gui::HRGN item = gui::CreateRectRgnIndirect(link->ItemRect);
    gui::CombineRgn(rest, rest, item, gui::RGN_DIFF);
    // Combining copies the shape into `rest`, so the helper region can go at once. Regions are GDI
    // objects and would pile up with every paint.
    gui::DeleteObject(item);
    const gui::TRect g = c->BeginGroupRect;
    if (g.IsEmpty()) continue;
    gui::FillRect(dc, g, GetBarBrush());
    // The line is one pixel wide in the middle of the strip: for a strip from 60 to 65 it covers
    // pixel 62. The strip's longer side tells whether the line is horizontal or vertical.
    const gui::TRect line = g.Width() > g.Height() ? ::Rect(g.Left, g.Top + 2, g.Right, g.Top + 3)
                                                   : ::Rect(g.Left + 2, g.Top, g.Left + 3, g.Bottom);
    gui::FillRect(dc, line, shadow);
    gui::HRGN sep = gui::CreateRectRgnIndirect(g);
    gui::CombineRgn(rest, rest, sep, gui::RGN_DIFF);
    gui::DeleteObject(sep);
  }
  gui::FillRgn(dc, rest, GetBarBrush());
  gui::DeleteObject(rest);
}

// Shrinks a window rectangle to its client part. It only moves the edges inwards, so it works in
// screen coordinates for WM_NCCALCSIZE as well as in window coordinates for painting and hit
// testing; all three must use it to agree on the frame.
void TdxBarControl::NcCalcSize(gui::TRect& r) const {
  TxpBar* bar = Bar();
  if (FDockingStyle == dsNone) {
    r = ::Rect(r.Left + 3, r.Top + 3 + (FHasCaption ? gui::GetSystemMetrics(gui::SM_CYSMCAPTION) : 0), r.Right - 3,
                  r.Bottom - 3);
    return;
  }
  // A docked bar without a border is all client area and has no room for a grip either.
  if (!bar || bar->BorderStyle() == TdxBarBorderStyle::bbsNone) return;
  const int fingers = FBarManager ? FBarManager->FingersSize() : 0;
  // The grip takes its extra room at the leading end: on the left of a horizontal bar, at the top
  // of a vertical one.
  r = ::Rect(r.Left + 2 + (Vertical() ? 0 : fingers), r.Top + 2 + (Vertical() ? fingers : 0), r.Right - 2,
                r.Bottom - 2);
}

bool TdxBarControl::HasCloseButton() const {
  TxpBar* bar = Bar();
  return FDockingStyle == dsNone && bar && bar->AllowClose() && !bar->IsMainMenu() && FHasCaption;
}

// In coordinates of the window, not of the client area. With a window 200 wide and a caption 17
// high the button covers 180 to 197 across and 3 to 20 down. The rectangle is empty when there is
// no button, so callers can test a point without asking first.
gui::TRect TdxBarControl::CloseButtonRect() const {
  if (!HasCloseButton()) return {};
  const int h = gui::GetSystemMetrics(gui::SM_CYSMCAPTION);
  gui::TRect w;
  gui::GetWindowRect(const_cast<TdxBarControl*>(this)->Handle(), w);
  const int right = w.Width() - 3;
  return ::Rect(right - h, 3, right, 3 + h);
}

void TdxBarControl::PaintNonClient() {
  if (!HandleAllocated()) return;
  TxpBar* bar = Bar();
  gui::TRect wr;
  gui::GetWindowRect(Handle(), wr);
  const gui::TRect outer = ::Rect(0, 0, wr.Width(), wr.Height());
  gui::HDC dc = gui::GetWindowDC(Handle());
  gui::TRect client = outer;
  NcCalcSize(client);
  // The client area is cut out of the window's drawing surface, so the broad fills below cannot
  // touch the items.
  gui::ExcludeClipRect(dc, client.Left, client.Top, client.Right, client.Bottom);
  const gui::HBRUSH barBrush = GetBarBrush();
  if (FDockingStyle != dsNone) {
    if (bar && bar->BorderStyle() == TdxBarBorderStyle::bbsSingle) {
      gui::FillRect(dc, ::Rect(1, 1, outer.Right - 1, outer.Bottom - 1), barBrush);
      gui::HBRUSH face = gui::GetSysColorBrush(::COLOR_BTNFACE);
      gui::FrameRect(dc, outer, face);
      for (const gui::TPoint p : {gui::TPoint{1, 1}, gui::TPoint{outer.Right - 2, 1}, gui::TPoint{1, outer.Bottom - 2},
                                  gui::TPoint{outer.Right - 2, outer.Bottom - 2}})
        gui::FillRect(dc, ::Bounds(p.X, p.Y, 1, 1), face);
      gui::HBRUSH shadow = gui::GetSysColorBrush(::COLOR_BTNSHADOW);
      if (!Vertical()) {
        for (int y = 5, k = 0; y < outer.Bottom - 5; ++y, ++k)
          gui::FillRect(dc, ::Rect(3, y, 6, y + 1), k % 2 == 0 ? shadow : barBrush);
      } else {
        for (int x = 5, k = 0; x < outer.Right - 5; ++x, ++k)
          gui::FillRect(dc, ::Rect(x, 3, x + 1, 6), k % 2 == 0 ? shadow : barBrush);
      }
    }
    gui::ReleaseDC(Handle(), dc);
    return;
  }
  // Three one-pixel rings, one inside the other, make up the 3 pixels that NcCalcSize takes from
  // each side of a floating window.
  gui::TRect r = outer;
  gui::FrameRect(dc, r, gui::GetSysColorBrush(::COLOR_WINDOWFRAME));
  r = ::Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  gui::FrameRect(dc, r, gui::GetSysColorBrush(::COLOR_BTNHIGHLIGHT));
  r = ::Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  gui::FrameRect(dc, r, barBrush);
  if (FHasCaption) {
    const int h = gui::GetSystemMetrics(gui::SM_CYSMCAPTION);
    gui::TRect band = ::Rect(3, 3, outer.Right - 3, 3 + h);
    gui::FillRect(dc, ::Rect(3, band.Bottom, outer.Right - 3, band.Bottom + 1), barBrush);
    // The band ends before the button, so that a long caption is cut with an ellipsis there and
    // does not run under the cross.
    if (HasCloseButton()) band.Right -= h;
    gui::FillRect(dc, band, gui::GetSysColorBrush(::COLOR_INACTIVECAPTION));
    gui::TFont font;
    font.Assign(&gui::Screen->SmallCaptionFont());
    if (FBarManager && !FBarManager->UseSystemFont()) {
      font.SetName(FBarManager->Font().Name());
      // A negative height asks for the character height in pixels. Sizes under 11 are raised to
      // 11: -9 becomes -11, while -13 stays.
      font.SetHeight(std::abs(font.Height()) < 11 ? -11 : font.Height());
    }
    gui::HGDIOBJ old = gui::SelectObject(dc, font.Handle());
    gui::SetBkColor(dc, gui::GetSysColor(::COLOR_INACTIVECAPTION));
    gui::SetTextColor(dc, gui::GetSysColor(::COLOR_CAPTIONTEXT));
    gui::SetBkMode(dc, gui::OPAQUE);
    gui::TRect text = band;
    text.Left += 2;
    gui::DrawText(dc, bar ? bar->Caption() : Caption(), text,
                  gui::DT_SINGLELINE | gui::DT_VCENTER | gui::DT_NOPREFIX | gui::DT_END_ELLIPSIS);
    // The old font goes back before `font` is destroyed at the end of this block, since a GDI
    // object must not be deleted while it is selected.
    gui::SelectObject(dc, old);
    if (HasCloseButton()) {
      const gui::TRect sq = CloseButtonRect();
      gui::FillRect(dc, sq, gui::GetSysColorBrush(::COLOR_INACTIVECAPTION));
      // The cross gets an even width: a button of 17 gives 17 - 6 = 11, rounded down to 10, and
      // strokes over 9 pixels. Each diagonal is drawn twice, one pixel apart, to make it thicker.
      // LineTo leaves out its end point, hence the ends at y + ch and y - 1.
      int w = sq.Width() - 6;
      w -= w % 2;
      const int ch = w - 1;
      const int x = sq.Left + 3, y = sq.Top + 4;
      gui::HPEN pen = gui::CreatePen(
          gui::PS_SOLID, 1,
          gui::GetSysColor(FCloseButtonState != msNone ? ::COLOR_BTNTEXT : ::COLOR_CAPTIONTEXT));
      gui::HGDIOBJ oldPen = gui::SelectObject(dc, pen);
      for (int k = 0; k < 2; ++k) {
        gui::MoveToEx(dc, x + k, y, nullptr);
        gui::LineTo(dc, x + k + ch, y + ch);
        gui::MoveToEx(dc, x + k, y + ch - 1, nullptr);
        gui::LineTo(dc, x + k + ch, y - 1);
      }
      gui::SelectObject(dc, oldPen);
      gui::DeleteObject(pen);
    }
  }
  gui::ReleaseDC(Handle(), dc);
}

// Paints at once instead of waiting for a paint message. The early return matters because mouse
// moves call this again and again with the same state.
void TdxBarControl::SetCloseButtonState(TdxBarMarkState state) {
  if (state == FCloseButtonState) return;
  FCloseButtonState = state;
  PaintNonClient();
}

// ---- Hit testing, the close button, sizing ----

gui::LRESULT TdxBarControl::NcHitTest(gui::TPoint screen) {
  // Gives two answers. FHitTest keeps what is really under the cursor, while free space and the
  // close button are reported to the system as client area, so that their clicks arrive as
  // ordinary mouse messages and are sorted out by FHitTest. The edges of a floating bar are
  // reported as they are, which lets the system run its own sizing.
  gui::TRect wr;
  gui::GetWindowRect(Handle(), wr);
  const gui::TPoint w{screen.X - wr.Left, screen.Y - wr.Top};
  gui::TRect client = ::Rect(0, 0, wr.Width(), wr.Height());
  NcCalcSize(client);
  const gui::TPoint c{w.X - client.Left, w.Y - client.Top};
  TdxBarItemControl* item = client.Contains(w) ? ItemAtPos(c) : nullptr;
  // An item that cannot be selected counts as free space, so the bar can be dragged by it. While
  // customising, every item counts as an item.
  const bool overItem = item && (item->CanSelect() || GetIsCustomizing());
  if (FDockingStyle != dsNone) {
    FHitTest = overItem ? gui::HTCLIENT : gui::HTCAPTION;
    return gui::HTCLIENT;
  }
  const int frame = 3;
  const bool l = w.X < frame, r = w.X >= wr.Width() - frame, t = w.Y < frame, b = w.Y >= wr.Height() - frame;
  const int cornerTop = CanShowShadow() ? 5 : 3;
  // When corners may not size, a corner answers as one plain edge, and the system never starts a
  // diagonal sizing.
  if ((l || r) && (t || b) && !AllowCornerSizing()) {
    if (t) FHitTest = w.Y < cornerTop ? gui::HTTOP : (l ? gui::HTLEFT : gui::HTRIGHT);
    else FHitTest = w.Y >= wr.Height() - cornerTop ? gui::HTBOTTOM : (l ? gui::HTLEFT : gui::HTRIGHT);
    return FHitTest;
  }
  if (l || r || t || b) {
    FHitTest = l ? (t ? gui::HTTOPLEFT : b ? gui::HTBOTTOMLEFT : gui::HTLEFT)
               : r ? (t ? gui::HTTOPRIGHT : b ? gui::HTBOTTOMRIGHT : gui::HTRIGHT)
               : t ? gui::HTTOP
                   : gui::HTBOTTOM;
    return FHitTest;
  }
  if (CloseButtonRect().Contains(w)) {
    FHitTest = gui::HTCLOSE;
    return gui::HTCLIENT;
  }
  FHitTest = overItem ? gui::HTCLIENT : gui::HTCAPTION;
  return gui::HTCLIENT;
}

// Runs its own message loop with the mouse captured until the button is released or the capture is
// lost. Moving off the button changes its look, and a release outside leaves the bar open.
void TdxBarControl::CloseButtonLoop() {
  SetCloseButtonState(msPressed);
  gui::SetCapture(Handle());
  bool inside = true;
  for (;;) {
    if (gui::GetCapture() != Handle()) break;
    gui::TMsg m;
    if (!gui::GetMessage(m, nullptr, 0, 0)) {
      // The quit message has been taken out of the queue here; it is posted again so that the
      // outer message loop also ends.
      gui::PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    if ((m.message == gui::WM_MOUSEMOVE || m.message == gui::WM_LBUTTONUP) && m.hwnd == Handle()) {
      // Client coordinates of the message, in the window's own rectangle.
      const gui::TPoint offset = ClientOffset();
      const gui::TPoint p{gui::GET_X_LPARAM(m.lParam) + offset.X, gui::GET_Y_LPARAM(m.lParam) + offset.Y};
      inside = CloseButtonRect().Contains(p);
      if (m.message == gui::WM_LBUTTONUP) break;
      SetCloseButtonState(inside ? msPressed : msSelected);
      continue;
    }
    gui::TranslateMessage(m);
    gui::DispatchMessage(m);
  }
  if (gui::GetCapture() == Handle()) gui::ReleaseCapture();
  SetCloseButtonState(msNone);
  if (!inside) return;
  TxpBar* bar = Bar();
  if (!bar) return;
  bar->SetVisible(false);
  if (FBarManager) FBarManager->DoBarClose(bar);
}

// Snaps the rectangle the user is dragging to a size that wrapping can produce, while the edge
// opposite to the dragged one stays put. With a frame of 6 and the right edge pulled to a width of
// 206, the items get 200; if their rows need 180, the window becomes 186 wide and its height
// follows.
void TdxBarControl::SizingTo(int edge, gui::TRect& r) {
  if (FDockingStyle != dsNone) return;
  TxpBar* bar = Bar();
  const int ncX = bar ? bar->BarNCSizeX(dsNone) : 6, ncY = bar ? bar->BarNCSizeY(dsNone) : 6;
  gui::TRect current;
  gui::GetWindowRect(Handle(), current);
  switch (edge) {
    case gui::WMSZ_LEFT:
    case gui::WMSZ_RIGHT: {
      const gui::TSize s = GetSizeForWidth(dsNone, r.Width() - ncX);
      if (edge == gui::WMSZ_LEFT) r.Left = r.Right - s.cx - ncX;
      else r.Right = r.Left + s.cx + ncX;
      r.Bottom = r.Top + s.cy + ncY;
      break;
    }
    case gui::WMSZ_TOP:
    case gui::WMSZ_BOTTOM: {
      const gui::TSize s = GetSizeForHeight(dsNone, r.Height() - ncY);
      if (edge == gui::WMSZ_TOP) r.Top = r.Bottom - s.cy - ncY;
      else r.Bottom = r.Top + s.cy + ncY;
      r.Right = r.Left + s.cx + ncX;
      break;
    }
    default:
      // Any other edge, such as a corner, leaves the window at its present rectangle.
      r = current;
      break;
  }
  // Keeps the top from going more than 15 pixels above the origin. The whole rectangle is moved,
  // so the size just found is kept: a top of -20 is shifted by 5.
  if (r.Top < -15) r.Offset(0, -15 - r.Top);
}

void TdxBarControl::KeepOnScreen(gui::TWindowPos& pos) const {
  if (FDockingStyle != dsNone || (pos.flags & gui::SWP_NOMOVE && pos.flags & gui::SWP_NOSIZE)) return;
  // With SWP_NOSIZE the size in the structure is not meant to be used, so the one noted by WndProc
  // just before this call is taken.
  const int w = (pos.flags & gui::SWP_NOSIZE) ? FWidthForKeep : pos.cx;
  const int h = (pos.flags & gui::SWP_NOSIZE) ? FHeightForKeep : pos.cy;
  const gui::TRect work = WorkAreaAt({pos.x, pos.y});
  // Only a window that is wholly outside is brought back: 200 wide at -200 with the work area
  // starting at 0 it goes to 0, but at -199 it stays. On the far sides it is put back with its
  // full size inside.
  if (pos.x + w <= work.Left) pos.x = work.Left;
  if (pos.y + h <= work.Top) pos.y = work.Top;
  if (pos.x >= work.Right) pos.x = work.Right - w;
  if (pos.y >= work.Bottom) pos.y = work.Bottom - h;
}

// ---- Menu mode ----

void TdxBarControl::BarGetFocus(TdxBarItemControl* control) {
  if (!FBarManager || !HandleAllocated()) return;
  gui::TCustomForm* form = FBarManager->MainForm();
  if (form->HandleAllocated()) gui::SendMessage(form->Handle(), gui::WM_CANCELMODE, 0, 0);
  // Noted so that BarLostFocus can give the keyboard focus back to the window that had it.
  BeforeBarGetFocusFocusedWnd = gui::GetFocus();
  if (!control && FItemLinks)
    if (TdxBarItemLink* first = FItemLinks->First()) control = first->Control();
  // Selecting comes before activating on purpose: SelectByKey opens or activates items only on an
  // active bar, so entering menu mode just highlights the item. The bar may be gone afterwards,
  // hence the test before its members are used again.
  SelectByKey(control);
  if (!IsLiveBarControl(this)) return;
  SetIsActive(true);
  FBarManager->SetFocusedBarControl(this);
}

void TdxBarControl::BarLostFocus() {
  if (!FBarManager || FBarManager->FocusedBarControl() != this) return;
  // Cleared first, so that a nested call caused by the steps below ends at the test above.
  FBarManager->SetFocusedBarControl(nullptr);
  SelectByKey(nullptr);
  if (!IsLiveBarControl(this)) return;
  // The inherited version is called directly, because the one of this class would lead back here.
  TCustomdxBarControl::SetIsActive(false);
  FIsDowned = false;
  gui::TPoint p;
  gui::GetCursorPos(p);
  // The mouse may be resting on a bar that could not follow it during menu mode. A posted move
  // lets that bar find its hot item without the user moving the mouse.
  if (TCustomdxBarControl* under = BarControlOfHandle(gui::WindowFromPoint(p))) {
    under->ResetLastMousePos();
    const gui::TPoint c = under->ScreenToClient(p);
    gui::PostMessage(under->Handle(), gui::WM_MOUSEMOVE, 0, gui::MAKELPARAM(c.X, c.Y));
  }
  const gui::HWND back = BeforeBarGetFocusFocusedWnd;
  // The field is emptied before the focus moves, since SetFocus sends messages that may come back
  // to this bar. The window may also have been destroyed or hidden in the meantime, so it is
  // checked first.
  BeforeBarGetFocusFocusedWnd = nullptr;
  if (back && gui::IsWindow(back) && gui::IsWindowVisible(back)) gui::SetFocus(back);
}

// Switching on is left to the base. Switching off first deactivates a selected button, then leaves
// menu mode through BarLostFocus (not while customising), and reaches the base only if the bar has
// survived that.
void TdxBarControl::SetIsActive(bool value) {
  if (value) {
    TCustomdxBarControl::SetIsActive(true);
    return;
  }
  if (FSelectedItem && dynamic_cast<TdxBarButtonControl*>(FSelectedItem) && FSelectedItem->Active())
    FSelectedItem->Deactivate(true);
  if (FIsDowned || (FBarManager && FBarManager->FocusedBarControl() == this)) {
    FIsDowned = false;
    if (!GetIsCustomizing()) BarLostFocus();
  }
  if (IsLiveBarControl(this)) TCustomdxBarControl::SetIsActive(false);
}

void TdxBarControl::SelectByKey(TdxBarItemControl* control) {
  // Compared before the inherited call, which changes the selection.
  const bool changes = control != FSelectedItem;
  TCustomdxBarControl::SelectByKey(control);
  if (!changes || !control || !FIsActive || GetIsCustomizing() || !IsLiveBarControl(this)) return;
  if (control->IsSubMenuItem()) {
    // Once a menu has been opened by a press or key, moving to the next title opens its menu as
    // well; before that the title is only highlighted.
    if (FIsDowned) static_cast<TdxBarSubItemControl*>(control)->OpenSubMenu(true);
  } else {
    control->Activate(true);
  }
}

// BarLostFocus does nothing unless this bar holds the menu focus, so this can be called in any
// state. It may end the bar's life, so the inherited part runs only if the bar still exists.
void TdxBarControl::HideAll() {
  BarLostFocus();
  if (IsLiveBarControl(this)) TCustomdxBarControl::HideAll();
}

bool TdxBarControl::IgnoreMouseMove(gui::TPoint screenPoint) const {
  if (TCustomdxBarControl::IgnoreMouseMove(screenPoint)) return true;
  // Docked bars do not hot-track while their form is inactive, unless a bar window of this
  // manager is the active one.
  if (FDockingStyle == dsNone || !FBarManager || !FBarManager->MainForm()) return false;
  const gui::HWND active = gui::GetActiveWindow();
  gui::TCustomForm* form = FBarManager->MainForm();
  // Compares root windows, so the test also holds when the main form is itself embedded in another
  // window.
  if (active && form->HandleAllocated() && gui::GetAncestorRoot(form->Handle()) == active) return false;
  const TCustomdxBarControl* bar = BarControlOfHandle(active);
  return !bar || bar->BarManager() != FBarManager;
}

// The selected item has the first choice of a key, so an edit can keep the arrows or Escape for
// itself. What is not handled here goes on to the base.
void TdxBarControl::DoKeyDown(gui::WORD key) {
  if (!ActiveBarControl()) return;
  if (FSelectedItem && FSelectedItem->WantsKey(key)) {
    FSelectedItem->HandleKey(key);
    return;
  }
  if (key == gui::VK_ESCAPE) {
    HideAll();
    return;
  }
  if (key == gui::VK_RETURN || key == gui::VK_UP || key == gui::VK_DOWN) {
    TdxBarItemControl* c = FSelectedItem;
    if (!c) return;
    // Set before the menu opens, so that moving along the bar afterwards opens the neighbouring
    // menus too (see SelectByKey).
    if (c->IsSubMenuItem() && c->GetEnabled()) FIsDowned = true;
    if (c->IsSubMenuItem()) {
      static_cast<TdxBarSubItemControl*>(c)->OpenSubMenu(true);
      return;
    }
    // Up and Down end here without effect on an item that has no menu; they are not passed on.
    if (key == gui::VK_RETURN) c->Execute();
    return;
  }
  TCustomdxBarControl::DoKeyDown(key);
}

// In menu mode the selection belongs to the keyboard as well and stays when the mouse goes; a
// button is only drawn again. Otherwise the base deals with the leaving. The close button loses
// its highlight in both cases.
void TdxBarControl::DoMouseLeave() {
  if (FIsActive) {
    if (FSelectedItem && dynamic_cast<TdxBarButtonControl*>(FSelectedItem)) FSelectedItem->Repaint();
  } else {
    TCustomdxBarControl::DoMouseLeave();
  }
  SetCloseButtonState(msNone);
}

void TdxBarControl::DoLButtonDown(gui::TPoint p, gui::TShiftState shift) {
  if (FIgnoreMouseClick) return;
  if (GetIsCustomizing() && FSizingEditEdge && SizingEdit()) {
    // On an end of the selected edit the press sizes it.
    if (!FIsActive) BarGetFocus(SizingEdit());
    if (IsLiveBarControl(this) && SizingEdit()) BeginEditSizing();
    return;
  }
  TdxBarItemControl* control = ItemAtPos(p);
  // A disabled or unselectable item is treated like free space: pressing it ends menu mode or
  // starts dragging the bar.
  if (control && (!control->GetEnabled() || !control->CanSelect())) control = nullptr;
  if (!control) {
    if (FIsActive || (FBarManager && FBarManager->FocusedBarControl() == this)) {
      HideAll();
      if (!IsLiveBarControl(this)) return;
    }
  } else if (!GetIsCustomizing()) {
    auto* win = dynamic_cast<TdxBarWinControl*>(control);
    if (win && win->Focused() && !win->TakesPressWhileFocused(p)) return;  // the editor takes its own clicks
    if (FIsActive && control != FSelectedItem) {
      // Reset before selecting, so that SelectByKey does not open the menu already; the press
      // itself is dealt with by the inherited call further down. Items with a window of their own,
      // such as edits, do not put the bar into the downed state.
      FIsDowned = false;
      SelectByKey(control);
      if (!IsLiveBarControl(this)) return;
      FIsDowned = !control->HasWindow();
    } else if (!FIsActive) {
      BarGetFocus(control);
      if (!IsLiveBarControl(this)) return;
      FIsDowned = !control->HasWindow();
    } else if (FIsDowned && !dynamic_cast<TdxBarButtonControl*>(control)) {
      BarLostFocus();  // a second click on an open menu title closes it
      return;
    } else {
      FIsDowned = !control->HasWindow();
    }
  } else if (!FIsActive) {
    BarGetFocus(control);
  }
  TCustomdxBarControl::DoLButtonDown(p, shift);
  if (!IsLiveBarControl(this)) return;
  // A press on free space starts dragging the bar. The grip point within the window and the
  // window's size are noted first, then MoveBar takes over.
  if (FHitTest == gui::HTCAPTION && !control && FBarManager) {
    gui::TPoint cursor;
    gui::GetCursorPos(cursor);
    gui::TRect wr;
    gui::GetWindowRect(Handle(), wr);
    RX = {cursor.X - wr.Left, wr.Width()};
    RY = {cursor.Y - wr.Top, wr.Height()};
    FBarManager->Bars()->MoveBar(this, cursor);
  }
}

// ---- Window ----

void TdxBarControl::CreateParams(gui::TCreateParams& params) {
  TCustomdxBarControl::CreateParams(params);
  if (FDockingStyle == dsNone || !Parent()) params.Style |= gui::WS_BORDER | gui::WS_SYSMENU;
}

void TdxBarControl::CreateWnd() {
  TCustomdxBarControl::CreateWnd();
  // The size can only be worked out now, after the inherited call, because ComputeSizes needs a
  // window to measure the items.
  if (!InternalLocked() && FDockingStyle == dsNone && FItemLinks && FItemLinks->VisibleItemCount() > 0) {
    const gui::TSize c = FloatingClientSize();
    SetClientSize(c.cx, c.cy);
  }
  // A docked window made while its dock lays its rows out asks for its place once that is done.
  if (FDockingStyle != dsNone && FItemLinks && FItemLinks->VisibleItemCount() > 0)
    gui::PostMessage(Handle(), WM_BARREPAINT, 0, 0);
  if (TxpBar* bar = Bar()) gui::SetWindowText(Handle(), bar->Caption());
  gui::SendMessage(Handle(), gui::WM_NCACTIVATE, 1, 0);
}

void TdxBarControl::DestroyWnd() { TCustomdxBarControl::DestroyWnd(); }

void TdxBarControl::WindowDying() {
  TxpBar* bar = Bar();
  // Acts only when the window is lost against the bar's wish. A hidden bar, the bar's own
  // destruction, a change of docking and internal work all destroy windows too and must not hide
  // the bar.
  if (!FBarManager || !bar || !bar->Visible() || FDestroyFlag || FMovingChanging || InternalLocked()) return;
  if (FBarManager->IsDestroying() || (FBarManager->MainForm()->ComponentState() & gui::csDestroying)) return;
  // The window dies with the form's window: the bar is hidden and shown again once the form's
  // window is back.
  FBarManager->CreateTempBarsList();
  std::vector<TxpBar*>* list = FBarManager->TempBarsList();
  // The list must hold each bar once, so it is searched before adding.
  if (std::find(list->begin(), list->end(), bar) == list->end()) list->push_back(bar);
  bar->SetVisible(false);
}

void TdxBarControl::WndProc(gui::TMessage& msg) {
  // A case that returns has dealt with the message completely; one that breaks lets the base see
  // it as well.
  switch (msg.Msg) {
    case gui::WM_NCCALCSIZE: {
      auto* p = reinterpret_cast<gui::TNCCalcSizeParams*>(msg.LParam);
      if (p) NcCalcSize(p->rgrc[0]);
      msg.Result = 0;
      return;
    }
    case gui::WM_NCPAINT:
      PaintNonClient();
      msg.Result = 0;
      return;
    case gui::WM_NCHITTEST: {
      msg.Result = NcHitTest({gui::GET_X_LPARAM(msg.LParam), gui::GET_Y_LPARAM(msg.LParam)});
      const bool closeHot = FCloseButtonState != msNone;
      // On a sizing edge the mouse is outside the client area in the system's view, so leave
      // tracking ends, unless the close button is lit and still needs the leave to be reset.
      if (msg.Result != gui::HTCLIENT && !closeHot) EndMouseLeaveTracking();
      return;
    }
    case gui::WM_GETDLGCODE:
      msg.Result = 7;
      return;
    case gui::WM_DESTROY:
      // The base goes first, so its own clean-up is done before the bar is possibly hidden.
      TCustomdxBarControl::WndProc(msg);
      WindowDying();
      return;
    case gui::WM_SETFOCUS:
      // Only a selected item with its own window lets the focus message through to the base.
      if (FSelectedItem && FSelectedItem->HasWindow()) break;
      return;
    case gui::WM_SIZING:
      if (msg.LParam) SizingTo(static_cast<int>(msg.WParam), *reinterpret_cast<gui::TRect*>(msg.LParam));
      msg.Result = 1;
      return;
    case gui::WM_GETMINMAXINFO: {
      if (auto* info = reinterpret_cast<gui::TMinMaxInfo*>(msg.LParam)) {
        // Replaces the system's limits for framed windows, which would keep a small bar from being
        // sized down to a single button.
        info->ptMinTrackSize = {10, 10};
        info->ptMaxTrackSize = {30000, 30000};
        info->ptMaxSize = {30000, 30000};
        info->ptMaxPosition = {30000, 30000};
      }
      msg.Result = 0;
      return;
    }
    case gui::WM_WINDOWPOSCHANGING:
      if (auto* pos = reinterpret_cast<gui::TWindowPos*>(msg.LParam)) {
        // The present size is noted for KeepOnScreen, which needs it when the change is a pure
        // move.
        FWidthForKeep = Width();
        FHeightForKeep = Height();
        KeepOnScreen(*pos);
      }
      break;
    case gui::WM_WINDOWPOSCHANGED: {
      TCustomdxBarControl::WndProc(msg);
      TxpBar* bar = Bar();
      if (!bar || InternalLocked() || FDestroyFlag) return;
      // The bar follows a docking the window took on its own (the bar's own changes come here
      // already matching; the user's drag keeps the bar in step itself).
      const bool docked = FDockingStyle != dsNone;
      auto* placed = docked && FDockControl && !FDockControl->IsFormDock() ? static_cast<TdxBarDockControl*>(FDockControl)
                                                                           : nullptr;
      // While the user drags the bar or its docking is being changed, window and bar differ for a
      // time; they are compared only after that, and for a docked window only when it has its
      // dock.
      const bool settled = !FMoving && !FMovingChanging && (!docked || FDockControl);
      if (settled && (bar->GetDockingStyle() != FDockingStyle || bar->DockControl() != placed)) {
        // The change moves the window and brings this message again; the internal lock makes that
        // nested call return early.
        BeginInternal();
        bar->ChangeDockingStyle(FDockingStyle, docked ? FDockControl : nullptr);
        EndInternal();
        if (!IsLiveBarControl(this)) return;
      }
      // Places passed during a drag and those set while loading are not written back, so they
      // cannot overwrite the stored position.
      if (bar->Visible() && !FMoving && !FBarManager->IsLoading()) StorePosition();
      return;
    }
    case gui::WM_MOUSEMOVE:
      if (GetIsCustomizing()) {
        const gui::TPoint p{gui::GET_X_LPARAM(msg.LParam), gui::GET_Y_LPARAM(msg.LParam)};
        // While an edit is being sized the move belongs to that alone; otherwise it is only
        // checked whether the mouse is at an edge that could start it.
        if (FSizingEditWidth) {
          EditSizingMove(p);
          return;
        }
        CheckEditSizingEdge(p);
      }
      if (HasCloseButton() && !ActiveBarControl()) {
        gui::TPoint screen;
        gui::GetCursorPos(screen);
        gui::TRect wr;
        gui::GetWindowRect(Handle(), wr);
        const bool onClose = CloseButtonRect().Contains({screen.X - wr.Left, screen.Y - wr.Top});
        SetCloseButtonState(onClose ? msSelected : msNone);
        if (onClose) {
          // Without tracking, no leave would arrive when the mouse goes from the button straight
          // off the window, and the button would stay lit.
          TrackMouseLeave();
          return;
        }
      }
      break;
    case gui::WM_LBUTTONDOWN:
    case gui::WM_LBUTTONDBLCLK:
      if (FHitTest == gui::HTCLOSE && !IsMouseOutsideChain(msg.Msg)) {
        // Menu mode is ended before the close loop takes the mouse, so no menu stays open behind
        // it.
        HideAll();
        CloseButtonLoop();
        return;
      }
      if (msg.Msg == gui::WM_LBUTTONDBLCLK && FHitTest == gui::HTCAPTION) {
        if (FBarManager && FBarManager->OnDoCustomize) FBarManager->OnDoCustomize(FBarManager);
        return;
      }
      break;
    case gui::WM_LBUTTONUP:
      if (FSizingEditWidth && !FIgnoreMouseClick) {
        EndEditSizing(true);
        return;
      }
      break;
    case gui::WM_CAPTURECHANGED:
      // Losing the capture during edit sizing ends it with false, whereas a normal release of the
      // button ends it with true.
      EndEditSizing(false);
      break;
    case gui::WM_RBUTTONDOWN:
      if (gui::GetCapture() == Handle()) gui::ReleaseCapture();
      if (IsMouseOutsideChain(msg.Msg)) return;
      if (GetIsCustomizing()) {
        if (FIsActive) SetIsActive(false);
        break;
      }
      ShowToolbarsPopup(FBarManager, ClientToScreen({gui::GET_X_LPARAM(msg.LParam), gui::GET_Y_LPARAM(msg.LParam)}));
      return;
    case gui::WM_MOUSEACTIVATE:
      if (FDockingStyle == dsNone && !FIsActive && HandleAllocated())
        gui::SetWindowPos(Handle(), gui::HWND_TOP, 0, 0, 0, 0,
                          gui::SWP_NOMOVE | gui::SWP_NOSIZE | gui::SWP_NOACTIVATE);
      msg.Result = gui::MA_NOACTIVATE;
      return;
    default:
      break;
  }
  TCustomdxBarControl::WndProc(msg);
}

// ---- Position write-back ----

gui::TPoint TdxBarControl::ClientOffset() const {
  if (FDockingStyle != dsNone) return {0, 0};
  return {3, 3 + gui::GetSystemMetrics(gui::SM_CYSMCAPTION)};
}

// Takes the wanted place of the client area and moves the window so that it gets there. With a
// small caption of 17 a client origin of (100, 100) puts the window at (97, 80).
void TdxBarControl::MoveFloatingTo(gui::TPoint clientOrigin) {
  const gui::TPoint offset = ClientOffset();
  SetBounds(clientOrigin.X - offset.X, clientOrigin.Y - offset.Y, Width(), Height());
  UpdateShadow();
}

void TdxBarControl::StorePosition() {
  TxpBar* bar = Bar();
  if (!bar) return;
  if (FDockingStyle == dsNone) {
    const gui::TPoint offset = ClientOffset();
    bar->SetFloatLeft(Left());
    bar->SetFloatTop(Top());
    // The place is stored for the window but the size for the client area. With a caption of 17, a
    // window of 206 x 49 is stored as 200 wide and 49 - 20 - 3 = 26 high.
    bar->SetFloatClientWidth(Width() - 2 * offset.X);
    bar->SetFloatClientHeight(Height() - offset.Y - offset.X);
    return;
  }
  // The bar's own values serve as defaults and stay when the dock has no column for this bar.
  int row = bar->Row();
  bool oneOnRow = bar->OneOnRow();
  if (FDockControl)
    if (TdxDockCol* col = FDockControl->FindCol(this)) {
      // The dock is asked row by row, since the column knows its row object but the bar stores the
      // row's index.
      for (int i = 0; i < FDockControl->GetRowCount(); ++i)
        if (FDockControl->GetRow(i) == col->DockRow()) row = i;
      oneOnRow = col->DockRow()->ColCount() == 1;
    }
  // A form dock is stored as nil; only another dock is kept by pointer, and only then does the
  // cast hold.
  auto* placed = FDockControl && !FDockControl->IsFormDock() ? static_cast<TdxBarDockControl*>(FDockControl) : nullptr;
  bar->StoreDockedPlace(FDockingStyle, placed, row, oneOnRow, Left(), Top());
}

}  // namespace xpbars
