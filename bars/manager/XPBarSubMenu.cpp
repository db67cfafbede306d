/*
 * Runs a pop-up menu window over a link collection, from opening to freeing itself. Show creates
 * the window, and CreateWnd places it: CalcSize measures the links' controls, Place fits that size
 * into the work area, and LayoutItems gives the links the rectangles used for painting.
 * CreateControls splices the contents of container links into the collection, and
 * RemoveListedLinks undoes that when the controls or the window go. FTopIndex is the first link
 * laid out, so scrolling means changing it and laying out again. Hide frees the object, so callers
 * must not touch it afterwards.
 */
#include "bars/manager/XPBarSubMenu.h"

#include <algorithm>

#include "bars/manager/XPBarDrawing.h"
#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarItems.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarRoutines.h"
#include "bars/manager/XPBarSubItems.h"
#include "bars/manager/XPBars.h"
#include "bars/manager/XPBarsModule.h"
#include "bars/manager/XPItemControls.h"
#include "platform/Sound.h"

namespace xpbars {

namespace {

constexpr gui::UINT_PTR kScrollTimer = 1;
constexpr gui::UINT kScrollInterval = 80;
constexpr int kGroupGap = 5;

gui::HBRUSH WindowBrush() { return gui::GetSysColorBrush(::COLOR_WINDOW); }

}  // namespace

TdxBarSubMenuControl::TdxBarSubMenuControl(TxpBarManager* manager, TdxBarItemLinks* links)
    : TCustomdxBarControl(manager, links) {
  SetBounds(100, 100, 0, 30);
  if (links)
    if (auto* sub = links->Owner().As<TxpBarSubItem>()) {
      DisplayOnlyButtons = sub->DisplayOnlyButtons();
      ColumnCount = std::max(1, sub->ColumnCount());
    }
}

// The order matters. Both flags go up first, so a nested Hide returns at once and nothing is
// repainted. The timer is stopped while the handle still exists, and a window needed by a drag is
// handed over before DestroyHandle could destroy it. RemoveListedLinks does nothing if the links
// were already restored.
TdxBarSubMenuControl::~TdxBarSubMenuControl() {
  FHiding = true;
  FDestroyFlag = true;
  StopScroll();
  if (auto* child = dynamic_cast<TdxBarSubMenuControl*>(FChildBar); child && IsLiveBarControl(child)) child->Hide();
  if (FIsActive) SetIsActive(false);
  KeepWindowForItemDrag();
  if (HandleAllocated()) DestroyHandle();
  RemoveListedLinks();
  if (FParentBar && IsLiveBarControl(FParentBar) && FParentBar->ChildBar() == this) FParentBar->SetChildBar(nullptr);
}

void TdxBarSubMenuControl::KeepWindowForItemDrag() {
  if (!HandleAllocated() || !FBarManager || !FItemLinks) return;
  TdxBarItemLink* dragged = FBarManager->DraggingItemLink();
  if (!dragged || dragged->Links() != FItemLinks || FBarManager->DraggingItemLinkParentHandle()) return;
  // What the window's destruction does for the object, then the window goes to the manager hidden,
  // with the default procedure, until the drag ends.
  EndMouseLeaveTracking();
  for (int i = 0; i < FItemLinks->Count(); ++i)
    if (TdxBarItemControl* c = FItemLinks->GetItem(i)->Control()) c->BeforeDestroyParentHandle();
  DestroyControls();
  const gui::HWND kept = ReleaseWindowHandle();
  gui::ShowWindow(kept, gui::SW_HIDE);
  FBarManager->SetDraggingItemLinkParentHandle(kept);
}

// ---- Container items ----

void TdxBarSubMenuControl::CreateControls() {
  // Expands container links once, outside customising. Take links A, C, B where container C lists
  // x and y: the collection becomes A, C, x, y, B, or A, x, y, B when C leaves the menu, with C
  // saved at index 1 either way. The scan goes on at the first copy, so a container among the
  // copies is expanded too. FExpanding keeps nested calls from expanding or restoring halfway.
  if (FItemLinks && !FExpanded && !FExpanding && !GetIsCustomizing()) {
    FExpanding = true;
    FExpanded = true;
    std::vector<const TCustomdxBarContainerItem*> listed;
    for (int i = 0; i < FItemLinks->Count();) {
      TdxBarItemLink* link = FItemLinks->GetItem(i);
      auto* container = dynamic_cast<TCustomdxBarContainerItem*>(link->Item());
      if (!container || !link->Visible() || !container->GetActuallyVisible()) {
        ++i;
        continue;
      }
      const bool first = std::find(listed.begin(), listed.end(), container) == listed.end();
      listed.push_back(container);
      container->AddListedItemLinks(FItemLinks, i + 1, link, first);
      const bool removed = container->LeavesMenuWhenListed();
      FSavedItemLinks.push_back({i, link, removed});
      if (removed) {
        link->DestroyControl();
        link->SetCollection(nullptr);  // the same index holds the first listed link now
      } else {
        ++i;
      }
    }
    FExpanding = false;
  }
  TCustomdxBarControl::CreateControls();
}

void TdxBarSubMenuControl::DestroyControls() {
  TCustomdxBarControl::DestroyControls();
  RemoveListedLinks();
}

void TdxBarSubMenuControl::RemoveListedLinks() {
  // Undoes the expansion backwards, because each saved index was right only for the collection as
  // it stood at that step. For a container saved at index 1, the copies start at 2 if its link
  // stayed and at 1 if it left; a link that left then returns to 1.
  if (!FItemLinks || FExpanding || !FExpanded) return;
  FExpanding = true;
  for (auto it = FSavedItemLinks.rbegin(); it != FSavedItemLinks.rend(); ++it) {
    auto* container = dynamic_cast<TCustomdxBarContainerItem*>(it->Link->Item());
    if (container) container->DeleteListedItemLinks(FItemLinks, it->Removed ? it->Index : it->Index + 1);
    if (it->Removed) {
      it->Link->SetCollection(FItemLinks);
      it->Link->SetIndex(it->Index);
    }
  }
  // Lists are cleared only after the removals, since DeleteListedItemLinks counts the container's
  // visible links and one container can be saved more than once.
  for (const TSavedItemLink& saved : FSavedItemLinks)
    if (auto* container = dynamic_cast<TCustomdxBarContainerItem*>(saved.Link->Item())) container->ClearItemList();
  FSavedItemLinks.clear();
  FExpanded = false;
  FExpanding = false;
}

TxpBar* TdxBarSubMenuControl::Bar() const { return FParentBar ? FParentBar->Bar() : nullptr; }

TdxBarDrawMode TdxBarSubMenuControl::DrawMode() const {
  return DisplayOnlyButtons ? TdxBarDrawMode::dmToolbar : TdxBarDrawMode::dmMenu;
}

bool TdxBarSubMenuControl::CanCustomizeItems() const {
  if (!FItemLinks) return false;
  if (auto* sub = FItemLinks->Owner().As<TxpBarSubItem>()) return sub->AllowCustomizing();
  return false;
}

bool TdxBarSubMenuControl::CanShowShadow() const { return FBarManager && FBarManager->UseShadow(); }

gui::HFONT TdxBarSubMenuControl::GetEditFontHandle() const {
  if (FParentBar) return FParentBar->GetEditFontHandle();
  return TCustomdxBarControl::GetEditFontHandle();
}

void TdxBarSubMenuControl::UpdateFont() {
  if (FParentBar) Canvas().Font().Assign(&FParentBar->Canvas().Font());
  else TCustomdxBarControl::UpdateFont();
}

void TdxBarSubMenuControl::CalcMetrics() {
  TCustomdxBarControl::CalcMetrics();
  FTextSize += 1;  // menu rows are one pixel taller
  FMenuArrowHeight = std::max(FTextSize / 5, 4);
  FMenuArrowWidth = (FTextSize / 4) * 3 + 1;
  FNormalItemHeight = 20;
}

// ---- Opening and closing ----

void TdxBarSubMenuControl::SetOwnerPlace(int left, int top, int ownerWidth, int ownerHeight) {
  // Only stores the anchor, which Place reads later. A zero owner width or height tells Place that
  // there is no owner to flip around on that axis.
  FOnShowLeft = left;
  FOnShowTop = top;
  FOwnerWidth = ownerWidth;
  FOwnerHeight = ownerHeight;
}

void TdxBarSubMenuControl::CreateParams(gui::TCreateParams& params) {
  TCustomdxBarControl::CreateParams(params);
  params.Style = gui::WS_POPUP | gui::WS_CLIPCHILDREN | gui::WS_CLIPSIBLINGS;
  params.ExStyle |= gui::WS_EX_TOPMOST | gui::WS_EX_TOOLWINDOW;
  if (ParentWnd) params.WndParent = ParentWnd;
  else if (FBarManager && FBarManager->MainForm()->HandleAllocated()) params.WndParent = FBarManager->MainForm()->Handle();
}

// Place comes after the handle exists, because CalcSize returns only a stock size without one.
// FTopIndex is reset first, so a reopened menu starts at its first link.
void TdxBarSubMenuControl::CreateWnd() {
  TCustomdxBarControl::CreateWnd();
  SetIsActive(true);
  FTopIndex = 0;
  Place();
  platform::PlaySoundAlias("MenuPopup");
}

void TdxBarSubMenuControl::DestroyWnd() {
  StopScroll();
  TCustomdxBarControl::DestroyWnd();
  RemoveListedLinks();
}

void TdxBarSubMenuControl::Show() {
  // The popup event comes before HandleNeeded, so links that a handler adds or hides are counted
  // when the window is created and placed. Showing without activation leaves the active window as
  // it was.
  if (OnPopup) OnPopup(this);
  HandleNeeded();
  SetVisible(true);
  gui::ShowWindow(Handle(), gui::SW_SHOWNOACTIVATE);
  UpdateShadow();
  ProcessPaintMessages(Handle());
}

void TdxBarSubMenuControl::Hide() {
  // Ends with this object freed, so the close-up handler is copied to a local first and gets a
  // null sender. FSubItem and DropDownButton are cleared before their controls are told, so a call
  // back into this menu finds them already null. FHiding turns a repeated Hide into a no-op.
  if (FHiding) return;
  FHiding = true;
  FDestroyFlag = true;
  if (FSubItem) {
    TdxBarSubItemControl* sub = FSubItem;
    FSubItem = nullptr;
    if (sub->Active()) sub->TdxBarItemControl::Deactivate(true);
    if (TCustomdxBarControl* parent = sub->Parent(); parent && parent->IsToolbar()) sub->Repaint();
  }
  if (TdxBarButtonControl* button = DropDownButton) {
    DropDownButton = nullptr;
    button->DropDownClosed();
  }
  gui::TNotifyEvent closeUp = OnCloseUp;
  TdxBarItemLinks* links = FItemLinks;
  if (links && links->BarControl() == this)
    links->DestroyBarControl();  // frees this window
  else
    delete this;
  if (closeUp) closeUp(nullptr);
}

void TdxBarSubMenuControl::HideAll() {
  if (FParentBar) {
    TCustomdxBarControl::HideAll();
    return;
  }
  Hide();
}

void TdxBarSubMenuControl::RepaintBar() {
  if (FHiding || FDestroyFlag || !HandleAllocated()) return;
  CreateControls();
  Place();
  if (FTopIndex > 0) {
    // No empty room below the last link after links went away.
    while (FTopIndex > 0) {
      LayoutItems();
      if (FCanScrollDown) break;
      --FTopIndex;
    }
    LayoutItems();
    if (FCanScrollDown && FTopIndex < FItemLinks->VisibleItemCount() - 1) {
      ++FTopIndex;
      LayoutItems();
    }
  }
  LayoutItems();
  Invalidate();
}

// ---- Layout ----

int TdxBarSubMenuControl::Layout(int cw, int ch, bool limited) {
  // Stacks the links from FTopIndex downwards and returns the bottom of the last one. When
  // limited, rows stop at ch - 1 and the end rows give their place to arrows. With ch 100, ten
  // links of height 20 and FTopIndex 1, links 1 to 4 fill 1 to 81 and the next would end at 101,
  // past 99; link 1 becomes the up arrow, link 4 the down arrow, and 2 and 3 stay visible.
  FUpArrowRect = {};
  FDownArrowRect = {};
  FCanScrollDown = false;
  if (!FItemLinks) return 0;
  const int n = FItemLinks->VisibleItemCount();
  for (int i = 0; i < n; ++i) FItemLinks->GetVisibleItem(i)->ItemRect = {};
  int y = 1, widest = 0, lastBottom = 0, lastLaid = -1;
  for (int i = std::min(FTopIndex, std::max(n - 1, 0)); i < n; ++i) {
    TdxBarItemLink* link = FItemLinks->GetVisibleItem(i);
    TdxBarItemControl* c = link->Control();
    if (!c) continue;
    const int h = c->GetHeight();
    widest = std::max(widest, c->GetWidth());
    const bool firstShown = i == FTopIndex;
    const bool belowUpArrow = FTopIndex > 0 && i == FTopIndex + 1;
    // No gap goes above the top row or directly under the up arrow, where no preceding link is in
    // view to be separated from.
    const int sep = link->GetBeginGroup() && !firstShown && !belowUpArrow ? kGroupGap : 0;
    if (limited && y + sep + h > ch - 1) {
      FCanScrollDown = true;
      break;
    }
    y += sep;
    link->ItemRect = ::Rect(FBarSize + 1, y, cw - 1, y + h);
    link->RowHeight = h;
    c->BeginGroupRect = sep ? ::Rect(FBarSize + 1, y - sep, cw - 1, y) : gui::TRect{};
    y += h;
    lastBottom = y;
    lastLaid = i;
  }
  if (limited) {
    if (FTopIndex > 0 && FTopIndex < n) {
      FUpArrowRect = FItemLinks->GetVisibleItem(FTopIndex)->ItemRect;
      FItemLinks->GetVisibleItem(FTopIndex)->ItemRect = {};
    }
    if (FCanScrollDown && lastLaid >= 0 && lastLaid > FTopIndex) {
      FDownArrowRect = FItemLinks->GetVisibleItem(lastLaid)->ItemRect;
      FItemLinks->GetVisibleItem(lastLaid)->ItemRect = {};
    }
  }
  if (!limited) {
    // Widths of all links, whether they fit or not.
    for (int i = 0; i < n; ++i)
      if (TdxBarItemControl* c = FItemLinks->GetVisibleItem(i)->Control()) widest = std::max(widest, c->GetWidth());
  }
  FLayoutWidest = widest;
  return lastBottom;
}

int TdxBarSubMenuControl::LayoutButtons(int cw) {
  if (!FItemLinks || !FBarManager) return 0;
  // The 6 spare pixels are a margin of 2 on each side and 2 more that centring shares out. With a
  // button width of 23 and three columns the row is 75 wide, and three buttons end at 71, inside
  // the limit of 73.
  const int rowWidth = FBarManager->ButtonWidth() * ColumnCount + 6;
  (void)cw;
  int x = 2, y = 2, rowHeight = 0;
  std::vector<TdxBarItemLink*> row;
  auto finishRow = [&]() {
    int used = 0;
    for (TdxBarItemLink* l : row) used = std::max(used, l->ItemRect.Right);
    const int shift = std::max(0, (rowWidth - 2 - used) / 2);
    for (TdxBarItemLink* l : row) {
      l->ItemRect.Offset(shift, 0);
      l->RowHeight = rowHeight;
    }
    row.clear();
  };
  for (int i = 0; i < FItemLinks->VisibleItemCount(); ++i) {
    TdxBarItemLink* link = FItemLinks->GetVisibleItem(i);
    TdxBarItemControl* c = link->Control();
    if (!c) continue;
    const int w = c->GetWidth(), h = c->GetHeight();
    const int sep = link->GetBeginGroup() && !row.empty() ? kGroupGap : 0;
    if (!row.empty() && x + sep + w > rowWidth - 2) {
      finishRow();
      y += rowHeight + (link->GetBeginGroup() ? kGroupGap : 0);
      x = 2;
      rowHeight = 0;
    }
    const int s = row.empty() ? 0 : sep;
    link->ItemRect = ::Bounds(x + s, y, w, h);
    x += s + w;
    rowHeight = std::max(rowHeight, h);
    row.push_back(link);
  }
  finishRow();
  FLayoutWidest = rowWidth;
  return y + rowHeight;
}

gui::TSize TdxBarSubMenuControl::CalcSize() {
  if (!HandleAllocated()) return {100, 1 + FTextSize + 3};
  if (DisplayOnlyButtons) {
    const int bottom = LayoutButtons(0);
    const int w = FLayoutWidest > 0 ? FLayoutWidest : 100;
    return {w, bottom + 4};
  }
  // Measures the whole list as if unscrolled and without a height limit. The rectangles this
  // leaves are made for a width of 100000, so LayoutItems must run before they are used.
  const int saved = FTopIndex;
  FTopIndex = 0;
  const int bottom = Layout(100000, 0, false);
  FTopIndex = saved;
  // The added 4 is a 1-pixel border and a 1-pixel margin on both sides: with FBarSize 0, a widest
  // link of 150 gives a window of 154, a client area of 152 and rows from 1 to 151. Adding 3 to
  // the height makes ch - 1 in Layout equal to bottom, so a full-size menu needs no down arrow.
  const int w = FLayoutWidest > 0 ? FLayoutWidest + FBarSize + 4 : 100;
  const int h = bottom > 0 ? bottom + 3 : 1 + FTextSize + 3;
  return {w, h};
}

void TdxBarSubMenuControl::LayoutItems() {
  if (!HandleAllocated()) return;
  const gui::TRect c = ClientRect();
  if (DisplayOnlyButtons) LayoutButtons(c.Width());
  else Layout(c.Width(), c.Height(), true);
}

void TdxBarSubMenuControl::Place() {
  const gui::TSize size = CalcSize();
  int L = FOnShowLeft, T = FOnShowTop, W = size.cx, H = size.cy;
  const gui::TRect work = WorkAreaAt({L, T});
  // 1. Too far right.
  if (L + W > work.Right) {
    // Without an owner width the menu slides left to the edge. Otherwise it changes sides if there
    // is more room: with a work area of 0 to 1920, L 1800, an owner 200 wide and W 300, 1600 beats
    // 120, so without DownDirection L becomes 1300 and the menu ends at 1600, where the owner
    // begins.
    if (!FOwnerWidth) {
      L = work.Right - W;
    } else if (L - FOwnerWidth - work.Left > work.Right - L) {
      L = DownDirection ? L + FOwnerWidth - W : L - FOwnerWidth - W;
      XDirection = xdLeft;
    }
  }
  // 2. Too far left.
  if (L < work.Left) {
    if (!FOwnerWidth) {
      L = work.Left;
    } else if (XDirection == xdLeft && work.Right - (L + W + FOwnerWidth) > work.Left - L) {
      L = L + W + FOwnerWidth;
      XDirection = xdRight;
    }
  }
  // 3. Clamp across.
  if (L + W > work.Right) L = work.Right - W;
  if (L < work.Left) L = work.Left;
  // 4. Too low.
  bool flippedAbove = false;
  if (T + H > work.Bottom) {
    // The menu flips above its owner when there is more room: in a work area of 0 to 1080, T 900,
    // an owner 20 high and H 300 give 880 against 180, so it runs from 580 to 880. Otherwise it is
    // cut short and scrolls. Without an owner height it slides up, or opens upwards from the point
    // if there is no owner width either and it fits.
    if (FOwnerHeight) {
      if (T - FOwnerHeight - work.Top > work.Bottom - T) {
        T = T - FOwnerHeight - H;
        flippedAbove = true;
      } else {
        H = work.Bottom - T;
      }
    } else if (FOwnerWidth || T - work.Top < H) {
      T = work.Bottom - H;
    } else {
      T = T - H;
    }
  }
  // 5. Too high.
  if (T < work.Top) {
    if (YDirection == ydBottom) {
      // Cuts off what sticks out at the top, so the bottom edge stays on the owner: T -120 and H
      // 700 become 0 and 580.
      if (flippedAbove) H -= work.Top - T;
      T = work.Top;
      H = std::min(H, work.Height());
    } else if (FOwnerHeight && work.Bottom - (T + H + FOwnerHeight) > work.Top - T) {
      T = T + H + FOwnerHeight;
      H = std::min(H, work.Bottom - T);
    }
  }
  SetBounds(L, T, W, H);
  LayoutItems();
}

// ---- Scrolling ----

void TdxBarSubMenuControl::StartScroll(bool down) {
  if (FScrollTimerID || !HandleAllocated()) return;
  SetSelectedItem(nullptr);
  FScrollDown = down;
  FScrollTimerID = gui::SetTimer(Handle(), kScrollTimer, kScrollInterval);
}

void TdxBarSubMenuControl::StopScroll() {
  if (FScrollTimerID && HandleAllocated()) gui::KillTimer(Handle(), kScrollTimer);
  FScrollTimerID = 0;
}

void TdxBarSubMenuControl::ScrollTick() {
  gui::TPoint p;
  gui::GetCursorPos(p);
  p = ScreenToClient(p);
  const gui::TRect arrow = FScrollDown ? FDownArrowRect : FUpArrowRect;
  const bool possible = FScrollDown ? FCanScrollDown : FTopIndex > 0;
  if (arrow.Contains(p) && possible) {
    FTopIndex += FScrollDown ? 1 : -1;
    LayoutItems();
    Invalidate();
    return;
  }
  StopScroll();
  // Posts a mouse move at the current position, so that the link now under a resting cursor gets
  // its turn. The stored position is reset first, or the move could be taken for a repeat of the
  // last one.
  ResetLastMousePos();
  gui::TPoint screen;
  gui::GetCursorPos(screen);
  const gui::TPoint c = ScreenToClient(screen);
  gui::PostMessage(Handle(), gui::WM_MOUSEMOVE, 0, gui::MAKELPARAM(c.X, c.Y));
}

void TdxBarSubMenuControl::ScrollIntoView(TdxBarItemLink* link) {
  if (!link || !FItemLinks || DisplayOnlyButtons || !HandleAllocated()) return;
  const int index = FItemLinks->VisibleIndexOf(link);
  if (index < 0) return;
  // The row at FTopIndex lies under the up arrow, hence the <= and the start one before the link:
  // with FTopIndex 5 and link 3 the list starts at 2, and link 3 comes first below the arrow.
  if (FTopIndex > 0 && index <= FTopIndex) {
    FTopIndex = std::max(0, index - 1);
    LayoutItems();
    Invalidate();
    return;
  }
  // A link below the view or under the down arrow has an empty ItemRect, so the list advances
  // until it gets one. The counter bounds the loop by the number of links.
  for (int guard = 0; guard < FItemLinks->VisibleItemCount() && link->ItemRect.IsEmpty() && FCanScrollDown; ++guard) {
    ++FTopIndex;
    LayoutItems();
    Invalidate();
  }
}

void TdxBarSubMenuControl::SetSelectedItem(TdxBarItemControl* control) {
  if (control) ScrollIntoView(control->ItemLink());
  TCustomdxBarControl::SetSelectedItem(control);
}

// ---- Painting ----

void TdxBarSubMenuControl::Paint() {
  gui::HDC dc = Canvas().Handle();
  const gui::TRect c = ClientRect();
  gui::FrameRect(dc, c, WindowBrush());
  gui::FillRect(dc, ::Rect(c.Left, c.Top, c.Left + 1, c.Bottom), GetBarBrush());
  if (FBarSize > 0 && PaintBar) PaintBar(Canvas(), ::Rect(c.Left + 1, c.Top + 1, c.Left + 1 + FBarSize, c.Bottom - 1));
  if (!FItemLinks || FItemLinks->VisibleItemCount() == 0) {
    gui::FillRect(dc, ::Rect(c.Left + 1, c.Top + 1, c.Right - 1, c.Bottom - 1), WindowBrush());
    return;
  }
  LayoutItems();
  if (DisplayOnlyButtons) gui::FillRect(dc, ::Rect(c.Left + 1, c.Top + 1, c.Right - 1, c.Bottom - 1), WindowBrush());
  const int half = FTextSize / 3 - 2;
  for (const gui::TRect& arrow : {FUpArrowRect, FDownArrowRect}) {
    if (arrow.IsEmpty()) continue;
    gui::FillRect(dc, arrow, WindowBrush());
    DrawArrow(dc, {(arrow.Left + arrow.Right) / 2, (arrow.Top + arrow.Bottom) / 2}, std::max(half, 1),
              &arrow == &FUpArrowRect ? TArrowDirection::adUp : TArrowDirection::adDown,
              gui::GetSysColor(::COLOR_BTNTEXT));
  }
  int lastBottom = 1;
  TdxBarItemControl* last = nullptr;
  for (int i = 0; i < FItemLinks->VisibleItemCount(); ++i) {
    TdxBarItemLink* link = FItemLinks->GetVisibleItem(i);
    if (!link->Control() || link->ItemRect.IsEmpty()) continue;
    DrawItem(link->Control(), dc);
    lastBottom = std::max(lastBottom, link->ItemRect.Bottom);
    last = link->Control();
  }
  lastBottom = std::max({lastBottom, FUpArrowRect.Bottom, FDownArrowRect.Bottom});
  if (!DisplayOnlyButtons && lastBottom < c.Bottom - 1)
    gui::FillRect(dc, ::Rect(FBarSize + 1, lastBottom, c.Right - 1, c.Bottom - 1), WindowBrush());
  if (last) last->SetLastInRow(true);
}

void TdxBarSubMenuControl::DrawItem(TdxBarItemControl* control, gui::HDC dc) {
  if (FDestroyFlag || !control) return;
  FBkBrush = WindowBrush();
  const gui::TRect r = control->ItemLink()->ItemRect;
  if (r.IsEmpty()) {
    control->BeginGroupRect = {};
    return;
  }
  const gui::TRect sep = control->BeginGroupRect;
  if (!sep.IsEmpty() && !DisplayOnlyButtons) {
    // The separator runs through the middle of the gap and starts 8 pixels past the bar-coloured
    // column: for a gap from 40 to 45 it is the pixel row at 42, and with FTextSize 21 it begins
    // 32 pixels in.
    const int column = FTextSize + 3;
    gui::FillRect(dc, ::Rect(sep.Left, sep.Top, sep.Left + column, sep.Bottom), GetBarBrush());
    gui::FillRect(dc, ::Rect(sep.Left + column, sep.Top, sep.Right, sep.Bottom), WindowBrush());
    const int y = (sep.Top + sep.Bottom) / 2;
    gui::FillRect(dc, ::Rect(sep.Left + column + 8, y, sep.Right, y + 1), gui::GetSysColorBrush(::COLOR_BTNSHADOW));
  }
  const int saved = gui::SaveDC(dc);
  gui::IntersectClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
  control->Draw(dc, r, DrawMode());
  if (GetIsCustomizing() && control == FSelectedItem) DrawCustomizingFrame(dc, control, r);
  gui::RestoreDC(dc, saved);
}

// ---- Keys and mouse ----

void TdxBarSubMenuControl::DoKeyDown(gui::WORD key) {
  if (!ActiveBarControl()) return;
  if (FSelectedItem && FSelectedItem->WantsKey(key)) {
    FSelectedItem->HandleKey(key);
    return;
  }
  if (key == gui::VK_RETURN) {
    if (FSelectedItem) FSelectedItem->Execute();
    return;
  }
  if (key == gui::VK_ESCAPE) {
    // Deactivating the parent's selected control closes this menu, so nothing of this object may
    // be used afterwards; hence the local copy of the parent and the immediate return.
    if (FParentBar && FParentBar->SelectedControl()) {
      TCustomdxBarControl* parent = FParentBar;
      if (auto* bar = dynamic_cast<TdxBarControl*>(parent)) bar->SetIsDowned(false);
      parent->SelectedControl()->Deactivate(true);  // closes this menu
      return;
    }
    if (!FParentBar) Hide();
    return;
  }
  if (key == gui::VK_LEFT) {
    TCustomdxBarControl* parent = FParentBar;
    if (!parent || !parent->SelectedControl()) return;
    // In a menu opened from another menu, Left goes back one level. Directly under a bar the key
    // goes to the root bar instead, except that with a docked vertical bar it acts as Escape.
    if (parent->IsMenuWindow()) {
      parent->SelectedControl()->Deactivate(true);
      return;
    }
    TCustomdxBarControl* root = RootBarControl(this);
    if (!root || !root->HandleAllocated()) return;
    if (root->Vertical() && root->DockingStyle() != dsNone)
      gui::SendMessage(Handle(), gui::WM_KEYDOWN, gui::VK_ESCAPE, 0);
    else
      gui::SendMessage(root->Handle(), gui::WM_KEYDOWN, gui::VK_LEFT, 0);
    return;
  }
  if (key == gui::VK_RIGHT) {
    TCustomdxBarControl* root = RootBarControl(this);
    if (root && root != this && root->HandleAllocated()) gui::SendMessage(root->Handle(), gui::WM_KEYDOWN, gui::VK_RIGHT, 0);
    return;
  }
  TCustomdxBarControl::DoKeyDown(key);
}

void TdxBarSubMenuControl::DoMouseMove(gui::TPoint p) {
  if (FDestroyFlag || !IsLiveBarControl(this)) return;
  // Keeps the parent's selection on the sub-item that opened this menu. That call can close this
  // menu, so its liveness is tested before a member is read again.
  if (FSubItem && FParentBar && ClientRect().Contains(p)) {
    FParentBar->SelectByMouse(FSubItem);
    if (!IsLiveBarControl(this)) return;
  }
  const bool onUp = FUpArrowRect.Contains(p), onDown = FDownArrowRect.Contains(p);
  if (onUp || onDown) {
    gui::TPoint screen;
    gui::GetCursorPos(screen);
    if (FScrollTimerID || screen == FLastMousePos) return;
    FLastMousePos = screen;
    StartScroll(onDown);
    return;
  }
  if (FScrollTimerID) StopScroll();
  TCustomdxBarControl::DoMouseMove(p);
}

void TdxBarSubMenuControl::DoLButtonDown(gui::TPoint p, gui::TShiftState shift) {
  if (FScrollTimerID) return;
  TCustomdxBarControl::DoLButtonDown(p, shift);
}

void TdxBarSubMenuControl::WndProc(gui::TMessage& msg) {
  switch (msg.Msg) {
    case gui::WM_NCCALCSIZE: {
      auto* p = reinterpret_cast<gui::TNCCalcSizeParams*>(msg.LParam);
      // Leaves a 1-pixel border on each side, which WM_NCPAINT draws. The first rectangle stands
      // at the same address in both forms of the message.
      if (p) p->rgrc[0] = ::Rect(p->rgrc[0].Left + 1, p->rgrc[0].Top + 1, p->rgrc[0].Right - 1, p->rgrc[0].Bottom - 1);
      msg.Result = 0;
      return;
    }
    case gui::WM_NCPAINT: {
      gui::HDC dc = gui::GetWindowDC(Handle());
      gui::FrameRect(dc, ::Rect(0, 0, Width(), Height()), FBarManager->FlatToolbarsBorderBrush());
      // The edge on the owning item stays open, so menu and item look joined.
      if (const gui::TRect joined = JoinedEdge(); !joined.IsEmpty()) gui::FillRect(dc, joined, GetBarBrush());
      gui::ReleaseDC(Handle(), dc);
      msg.Result = 0;
      return;
    }
    case gui::WM_GETDLGCODE:
      msg.Result = 7;
      return;
    case gui::WM_TIMER:
      if (msg.WParam == kScrollTimer) {
        ScrollTick();
        return;
      }
      break;
    default:
      break;
  }
  TCustomdxBarControl::WndProc(msg);
}

}  // namespace xpbars
