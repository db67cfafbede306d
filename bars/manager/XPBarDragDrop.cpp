// Item drag-and-drop while customising: the drag loop, the drop position over the bar windows
// with its cursor and insertion mark, and applying a drop (a move, a copy, a new link, a removal,
// or a group separator set or cleared by dragging a link a little along itself).
//
// The dragged item and link, the target window and the control under the cursor are checked alive
// after every message the loop dispatches: a bar closed meanwhile ends the drag unapplied.
#include <algorithm>
#include <vector>

#include "bars/manager/XPBarControls.h"
#include "bars/manager/XPBarCursors.h"
#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarItems.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarRoutines.h"
#include "bars/manager/XPBarSubMenu.h"
#include "bars/manager/XPBarsModule.h"
#include "platform/gui/Forms.h"

namespace xpbars {
namespace {

// Pixels the pointer must travel along the bar, from where the link was grabbed, before a drop on
// itself counts: 3 changes nothing, 4 sets the separator, -4 clears it.
constexpr int kSelfDropStep = 4;
constexpr int kMarkWidth = 6;
constexpr int kStemWidth = 2;
constexpr int kCapHeight = 2;

// A pressed key sets the high bit of its state, so it reads as negative; the toggle bit at the
// other end plays no part.
bool KeyHeldNow(int vk) { return gui::GetKeyState(vk) < 0; }

// Whether the control is still the control of a visible link of the live window.
bool ControlAlive(TCustomdxBarControl* bar, TdxBarItemControl* control) {
  // Both pointers may be stale here. The window is looked up among the live ones before it is
  // used, and the control is only compared by address, never read.
  if (!control || !bar || !IsLiveBarControl(bar) || !bar->ItemLinks()) return false;
  TdxBarItemLinks* links = bar->ItemLinks();
  for (int i = 0; i < links->VisibleItemCount(); ++i)
    if (links->GetVisibleItem(i)->Control() == control) return true;
  return false;
}

// Counts in visible links, so hidden ones are stepped over. Null comes back when the link itself
// is not visible or the step leaves the list: with three visible links, step 1 from index 2 gives
// 3, which is out of range.
TdxBarItemLink* VisibleNeighbour(TdxBarItemLink* link, int step) {
  TdxBarItemLinks* links = link ? link->Links() : nullptr;
  if (!links) return nullptr;
  const int i = links->VisibleIndexOf(link);
  if (i < 0) return nullptr;
  const int j = i + step;
  return j >= 0 && j < links->VisibleItemCount() ? links->GetVisibleItem(j) : nullptr;
}

}  // namespace

// The item must be found in the manager's list before its links are read, and the link is only
// compared by address. A drag that has no link, just an item, needs the item alone.
bool TxpBarManager::DraggedAlive() const {
  if (!FDraggingItem || std::find(FItems.begin(), FItems.end(), FDraggingItem) == FItems.end()) return false;
  if (!FDraggingItemLink) return true;
  for (int i = 0; i < FDraggingItem->GetLinkCount(); ++i)
    if (FDraggingItem->GetLinks(i) == FDraggingItemLink) return true;
  return false;
}

// Resets the tracking state for a new drag. A missing item or a refusal by the hook returns before
// any field is written; with no hooks set the drag is allowed.
bool TxpBarManager::StartDragAndDrop(TxpBarItem* item, TdxBarItemLink* link, bool breakWhenNotValid) {
  (void)breakWhenNotValid;
  if (!item) return false;
  bool allowed = true;
  if (BarCustomizingHooks) BarCustomizingHooks->OnCustomizeCanChangeLink(this, link, allowed);
  if (!allowed) return false;
  FDraggingItem = item;
  FDraggingItemLink = link;
  FDragging = true;
  TdxBarItemLinks::DraggingLink = link;
  // Where inside the link it was grabbed, which ApplyDrop needs to measure a drop on itself.
  // Grabbed at client x 57 with the link's left edge at 40, the offset is 17. It stays (0, 0)
  // without a bar window.
  FDragDownPoint = {0, 0};
  if (TCustomdxBarControl* bar = link ? link->GetBarControl() : nullptr; bar && bar->HandleAllocated()) {
    gui::TPoint cursor;
    gui::GetCursorPos(cursor);
    const gui::TPoint c = bar->ScreenToClient(cursor);
    FDragDownPoint = {c.X - link->ItemRect.Left, c.Y - link->ItemRect.Top};
  }
  FDragOverItemControl = nullptr;
  FDragBarControl = nullptr;
  FDragOverBeginGroup = FDragOverFirstPart = FDragOverVerticalDirection = false;
  FDragLineVisible = false;
  // Reads the keys once for the start; later changes arrive as key messages in the loop. Shortcut
  // mode exists only inside copy mode, so Shift alone means nothing.
  FDragCopy = KeyHeldNow(gui::VK_CONTROL);
  FDragShortcut = FDragCopy && KeyHeldNow(gui::VK_SHIFT);
  FDragCopyModeChanged = false;
  return true;
}

// Runs its own message loop until the button is released, Escape is pressed, the capture is lost
// or something in the drag dies. True means the release came with the dragged objects and any
// target window still alive, even if the drop then changes nothing.
bool TxpBarManager::DragAndDrop(TxpBarItem* item, TdxBarItemLink* link, bool breakWhenNotValid) {
  if (!StartDragAndDrop(item, link, breakWhenNotValid)) return false;
  // The capture brings mouse messages here from outside the bars too. If none of the three windows
  // qualifies, the loop is never entered and the drag ends unapplied.
  gui::HWND captureWnd = nullptr;
  if (gui::TCustomForm* dialog = GetCustomizingForm(); FIsCustomizing && dialog && dialog->HandleAllocated())
    captureWnd = dialog->Handle();
  else if (gui::Application && gui::Application->Handle() && gui::IsWindowVisible(gui::Application->Handle()))
    captureWnd = gui::Application->Handle();
  else if (FMainForm->HandleAllocated())
    captureWnd = FMainForm->Handle();
  const gui::TCursor savedCursor = gui::Screen ? gui::Screen->Cursor() : gui::TCursor(0);
  bool apply = false;
  // Shared by the normal and the exception exit. The capture is released only if it is still this
  // loop's, so one taken meanwhile by another window is left alone.
  auto end = [&] {
    if (captureWnd && gui::GetCapture() == captureWnd) gui::ReleaseCapture();
    if (gui::Screen) gui::Screen->SetCursor(savedCursor);
  };
  try {
    if (captureWnd) gui::SetCapture(captureWnd);
    // Shows the cursor and mark at once, before the mouse has moved.
    ProcessDragnDropMouseMove();
    while (captureWnd && gui::GetCapture() == captureWnd) {
      gui::TMsg m;
      if (!gui::GetMessage(m, nullptr, 0, 0)) {
        // The quit message was taken out of the queue here, so it is posted again for the outer
        // loop to see.
        gui::PostQuitMessage(static_cast<int>(m.wParam));
        break;
      }
      const bool keyDown = m.message == gui::WM_KEYDOWN || m.message == gui::WM_SYSKEYDOWN;
      const bool keyUp = m.message == gui::WM_KEYUP || m.message == gui::WM_SYSKEYUP;
      if (keyDown || keyUp) {
        if (m.wParam == static_cast<gui::WPARAM>(gui::VK_CONTROL)) {
          // Holding a key repeats its key-down message, so only a real change of state is flagged.
          // The flag makes ProcessDragnDropMouseMove redraw the mark although the position is the
          // same, since a copy can be effective where a move is not.
          if (FDragCopy != keyDown) FDragCopyModeChanged = true;
          FDragCopy = keyDown;
          if (!FDragCopy) FDragShortcut = false;
          ProcessDragnDropMouseMove();
        } else if (m.wParam == static_cast<gui::WPARAM>(gui::VK_SHIFT) && FDragCopy) {
          if (FDragShortcut != keyDown) FDragCopyModeChanged = true;
          FDragShortcut = keyDown;
          ProcessDragnDropMouseMove();
        } else if (m.wParam == static_cast<gui::WPARAM>(gui::VK_ESCAPE) && keyDown) {
          break;
        }
        // Keys are swallowed during the drag, so the focused window never receives them.
        continue;
      }
      if (m.message == gui::WM_MOUSEMOVE) {
        ProcessDragnDropMouseMove();
        continue;
      }
      if (m.message == gui::WM_LBUTTONUP) {
        apply = true;
        break;
      }
      gui::TranslateMessage(m);
      gui::DispatchMessage(m);
      // A dispatched message can run code that deletes the item, its link or the target window, so
      // these are checked before the next round uses them.
      if (!DraggedAlive()) break;
      if (FDragBarControl && !IsLiveBarControl(FDragBarControl)) break;
    }
    // The key and mouse branches leave the loop body without the checks made after dispatching, so
    // they are repeated before the drop is accepted.
    apply = apply && DraggedAlive() && (!FDragBarControl || IsLiveBarControl(FDragBarControl));
  } catch (...) {
    end();
    FinishDragAndDrop(false);
    throw;
  }
  end();
  FinishDragAndDrop(apply);
  return apply;
}

// ---- Tracking ----

bool TxpBarManager::IsDropEffective() const {
  // Tells whether the drop would change anything; the mark is drawn only then. A copy or an item
  // without a link always adds something, so only moves need the closer look.
  if (!FDragOverItemControl) return false;
  if (!FDraggingItemLink || FDragCopy) return true;
  TdxBarItemLink* over = FDragOverItemControl->ItemLink();
  if (over == FDraggingItemLink) return FDragOverBeginGroup && FDragOverFirstPart;
  if (over && over->Links() == FDraggingItemLink->Links()) {
    // Dropping after the previous neighbour lands where the link already is: in A B, moving B
    // behind A changes nothing. If B begins a group the move does count, because the moved link
    // loses its separator.
    if (over == VisibleNeighbour(FDraggingItemLink, -1) && !FDragOverFirstPart && !FDragOverBeginGroup &&
        !FDraggingItemLink->GetBeginGroup())
      return false;
    // The mirror case: in A B, moving A before B changes nothing, unless B begins a group and A
    // would take over its separator.
    if (over == VisibleNeighbour(FDraggingItemLink, 1) &&
        ((FDragOverFirstPart && !over->GetBeginGroup()) || (FDragOverBeginGroup && FDragOverFirstPart)))
      return false;
  }
  return true;
}

std::vector<gui::TRect> TxpBarManager::InsertionMarkRects(TCustomdxBarControl* target, TdxBarItemControl* over,
                                                          bool beginGroup, bool firstPart, bool vertical) {
  if (!target || !over || !over->ItemLink()) return {};
  TdxBarItemLink* link = over->ItemLink();
  const gui::TRect r = link->ItemRect;
  auto leading = [vertical](const gui::TRect& x) { return vertical ? x.Top : x.Left; };
  auto trailing = [vertical](const gui::TRect& x) { return vertical ? x.Bottom : x.Right; };
  int at;
  // Over a separator the mark shows which group the link would join. With links at 10 to 30 and 38
  // to 60, the first half marks 30, the end of the earlier group, and the second half marks 38.
  if (beginGroup) {
    TdxBarItemLink* prev = VisibleNeighbour(link, -1);
    at = firstPart && prev && prev->Control() ? trailing(prev->ItemRect) : leading(r);
  } else if (firstPart) {
    at = leading(r);
  } else {
    TdxBarItemLink* next = VisibleNeighbour(link, 1);
    // The mark sits at the next link's leading edge only if that link follows directly in the same
    // row and group; otherwise it stays at this link's own end.
    const bool toEnd = !next || !next->Control() || over->LastInRow() || next->GetBeginGroup();
    at = toEnd ? trailing(r) : leading(next->ItemRect);
  }
  // An I: a stem across the control with a cap at each end, the whole mark 6 pixels thick.
  const int half = kMarkWidth / 2, stem = kStemWidth / 2;
  // With the position at 50 and a link from 0 to 22 high, the caps span 47 to 53 at heights 0 to 2
  // and 20 to 22, and the stem spans 49 to 51 between them.
  if (!vertical)
    return {::Rect(at - half, r.Top, at + half, r.Top + kCapHeight),
            ::Rect(at - stem, r.Top + kCapHeight, at + stem, r.Bottom - kCapHeight),
            ::Rect(at - half, r.Bottom - kCapHeight, at + half, r.Bottom)};
  return {::Rect(r.Left, at - half, r.Left + kCapHeight, at + half),
          ::Rect(r.Left + kCapHeight, at - stem, r.Right - kCapHeight, at + stem),
          ::Rect(r.Right - kCapHeight, at - half, r.Right, at + half)};
}

// Inverting the same pixels twice restores them, so one routine both draws and erases. To erase,
// the FDragOver fields must still hold the values the mark was drawn with.
void TxpBarManager::ToggleDragLine() {
  if (!FDragBarControl || !IsLiveBarControl(FDragBarControl) || !FDragBarControl->HandleAllocated()) return;
  const std::vector<gui::TRect> rects = InsertionMarkRects(FDragBarControl, FDragOverItemControl, FDragOverBeginGroup,
                                                           FDragOverFirstPart, FDragOverVerticalDirection);
  gui::HDC dc = gui::GetDC(FDragBarControl->Handle());
  const int mode = gui::SetROP2(dc, gui::R2_NOT);
  for (const gui::TRect& r : rects) gui::InvertRect(dc, r);
  gui::SetROP2(dc, mode);
  gui::ReleaseDC(FDragBarControl->Handle(), dc);
  FDragLineVisible = !FDragLineVisible;
}

// Takes the position from the system and not from a message, so the loop can also call it at the
// start and on key changes.
void TxpBarManager::ProcessDragnDropMouseMove() {
  gui::TPoint cursor;
  gui::GetCursorPos(cursor);
  TCustomdxBarControl* target = BarControlOfHandle(DeepestVisibleWindowAt(cursor));
  // A window of another manager, or one whose items cannot be customised, counts as no target, as
  // does one the hook refuses below.
  if (target && (target->BarManager() != this || !target->CanCustomizeItems())) target = nullptr;
  TdxBarItemControl* over = nullptr;
  bool beginGroup = false, firstPart = false, vertical = false;
  if (target) target->GetDropItem(target->ScreenToClient(cursor), over, beginGroup, firstPart, vertical);
  if (target && BarCustomizingHooks && !BarCustomizingHooks->OnCustomizeCanDropInto(this, FDraggingItemLink, over))
    target = nullptr;
  gui::TCursor cur;
  // A bar with visible links needs a control under the cursor; an empty one accepts the drop
  // anywhere.
  if (!target || (!over && target->ItemLinks() && target->ItemLinks()->VisibleItemCount() > 0))
    cur = crDxBarDragNoDrop;
  else if (FDragShortcut || !FDraggingItemLink)
    cur = crDxBarDragShortcut;
  else if (FDragCopy)
    cur = crDxBarDragCopy;
  else
    cur = crDxBarDrag;
  FDragCursor = cur;
  if (gui::Screen) gui::Screen->SetCursor(cur);

  auto* menu = dynamic_cast<TdxBarSubMenuControl*>(target);
  // While a menu scrolls there is no drop position, but the cursor chosen above stays.
  if (menu && menu->Scrolling()) target = nullptr;
  // Releasing here is not a cancel: with no target window ApplyDrop removes the link, unless
  // copying. The flag is cleared explicitly because ToggleDragLine returns early, without flipping
  // it, when the window is gone.
  if (!target) {
    if (FDragLineVisible) ToggleDragLine();
    FDragLineVisible = false;
    FDragOverItemControl = nullptr;
    FDragBarControl = nullptr;
    return;
  }
  const bool changed = over != FDragOverItemControl || target != FDragBarControl || beginGroup != FDragOverBeginGroup ||
                       firstPart != FDragOverFirstPart || FDragCopyModeChanged;
  if (changed) {
    // The old mark must go before the fields below change, as its rectangles are computed from
    // them.
    if (FDragLineVisible && ControlAlive(FDragBarControl, FDragOverItemControl)) ToggleDragLine();
    FDragLineVisible = false;
    FDragCopyModeChanged = false;
    if (over && over != FDragOverItemControl) {
      TdxBarItemControl* selected = target->SelectedControl();
      if (over->IsSubMenuItem() || (selected && selected->IsSubMenuItem())) {
        target->SelectByMouse(over);
      } else {
        SetSelectedItem(over);
        target->SetSelectedControl(over);
      }
      // Selecting can close windows, so both are checked again before they are stored and drawn
      // on.
      if (!IsLiveBarControl(target) || !ControlAlive(target, over)) return;
      // The selection's repaint first, so that it cannot cover the mark drawn next.
      gui::UpdateWindow(target->Handle());
    }
    FDragBarControl = target;
    FDragOverItemControl = over;
    FDragOverBeginGroup = beginGroup;
    FDragOverFirstPart = firstPart;
    FDragOverVerticalDirection = vertical;
    // Comes after the assignments because both IsDropEffective and ToggleDragLine read the new
    // fields.
    if (IsDropEffective()) ToggleDragLine();
  }
  // The loop keeps mouse moves to itself, so the menu is sent its own, in its client coordinates.
  if (menu && IsLiveBarControl(menu)) {
    const gui::TPoint c = menu->ScreenToClient(cursor);
    gui::SendMessage(menu->Handle(), gui::WM_MOUSEMOVE, 0, gui::MAKELPARAM(c.X, c.Y));
  }
}

// ---- Ending and applying ----

void TxpBarManager::FinishDragAndDrop(bool apply) {
  // The mark is erased first, while the fields that place it are still valid.
  if (FDragLineVisible && ControlAlive(FDragBarControl, FDragOverItemControl)) ToggleDragLine();
  FDragLineVisible = false;
  // EndItemDrag clears the field, but ApplyDrop and the repaint below still need the link, so it
  // is put back afterwards.
  TdxBarItemLink* link = FDraggingItemLink;
  EndItemDrag();  // the kept menu window goes; the link is forgotten there
  FDraggingItemLink = link;
  FDragging = false;
  try {
    if (apply && DraggedAlive()) ApplyDrop();
  } catch (...) {
    TdxBarItemLinks::DraggingLink = nullptr;
    FDraggingItem = nullptr;
    FDraggingItemLink = nullptr;
    throw;
  }
  TdxBarItemLinks::DraggingLink = nullptr;
  // ApplyDrop nulls the field when it deletes the link, so only a link that survived the drop is
  // repainted.
  if (DraggedAlive() && FDraggingItemLink && FDraggingItemLink->Control()) FDraggingItemLink->Control()->Repaint();
  FDraggingItem = nullptr;
  FDraggingItemLink = nullptr;
  FDragOverItemControl = nullptr;
  FDragBarControl = nullptr;
}

// Applies the drop in one of three ways: removal when there is no target, insertion of a new link
// (followed by deletion of the old one in a move), or a separator change when the link was dropped
// on itself.
void TxpBarManager::ApplyDrop() {
  IBarCustomizingHooks* hooks = BarCustomizingHooks;
  TdxBarItemLink* link = FDraggingItemLink;
  TCustomdxBarControl* target = IsLiveBarControl(FDragBarControl) ? FDragBarControl : nullptr;
  TdxBarItemControl* over = ControlAlive(target, FDragOverItemControl) ? FDragOverItemControl : nullptr;
  if (!target) {
    if (link && !FDragCopy) {
      // The hook is told before the deletion, while the link can still be read.
      if (hooks) hooks->OnCustomizeLinkRemoved(this, link);
      delete link;
      FDraggingItemLink = nullptr;
    }
    if (FSelectedItem) {
      if (TCustomdxBarControl* bar = FSelectedItem->Parent()) bar->Invalidate();
      SetSelectedItem(nullptr);
    }
    return;
  }
  const bool intoSeparatorFirstHalf = FDragOverBeginGroup && FDragOverFirstPart;
  if (IsDropEffective() || FDragCopy || !link || intoSeparatorFirstHalf) {
    TdxBarItemLinks* links = target->ItemLinks();
    if (!over) {
      gui::TPoint cursor;
      gui::GetCursorPos(cursor);
      // Without a control under the cursor, only an empty bar with the cursor inside it takes the
      // link.
      if (links->VisibleItemCount() != 0 || !target->ClientRect().Contains(target->ScreenToClient(cursor))) {
        if (FSelectedItem) SetSelectedItem(nullptr);
        return;
      }
    }
    TdxBarItemLink* overLink = over ? over->ItemLink() : nullptr;
    int index = overLink ? links->IndexOf(overLink) : links->Count();
    // The second half of a link inserts behind it: over index 3 the new link goes to 4. Both
    // halves of a separator insert at 3, before the link that owns it.
    if (overLink && !FDragOverFirstPart && !FDragOverBeginGroup) ++index;
    const bool fromOtherCollection = !link || link->Links() != links;
    TdxBarItemLink* added = links->Insert(index);
    if (link) {
      added->Assign(link);
      // The separator is not carried along; whether the new link begins a group depends on the
      // place it lands in.
      added->SetBeginGroup(false);
    } else {
      added->SetItem(FDraggingItem);
    }
    // A separator belongs to the link after it. A link put in front of the first one of a group
    // must take the flag over, or the separator would end up behind it.
    const bool beginGroup =
        overLink && ((FDragOverBeginGroup && !FDragOverFirstPart) || (FDragOverFirstPart && overLink->GetBeginGroup()));
    if (beginGroup) {
      added->SetBeginGroup(true);
      overLink->SetBeginGroup(false);
    }
    if (!added->Control()) added->CreateControl();
    if (TdxBarItemControl* c = added->Control()) target->SetSelectedControl(c);
    if (hooks) hooks->OnCustomizeLinkAdded(this, added, FDragCopy && !FDragShortcut);
    // The original goes last because Assign reads it, and so the index needs no correction: moving
    // A behind C in A B C gives A B C A, then B C A.
    if (link && !FDragCopy) {
      if (hooks) hooks->OnCustomizeLinkRemoved(this, link);
      delete link;
      FDraggingItemLink = nullptr;
    }
    if (!IsLiveBarControl(target)) return;
    if (fromOtherCollection) target->RepaintBar();
    TCustomdxBarControl* active = ActiveBarControl();
    if (active && active != target && target->IsToolbar()) {
      active->HideAll();
      if (auto* bar = dynamic_cast<TdxBarControl*>(target); bar && IsLiveBarControl(bar) && added->Control())
        bar->BarGetFocus(added->Control());
    }
    return;
  }
  // Dropped on itself (or next to itself): a little along the bar sets or clears its separator.
  TCustomdxBarControl* bar = link->GetBarControl();
  if (!bar || !bar->HandleAllocated()) return;
  gui::TPoint cursor;
  gui::GetCursorPos(cursor);
  const gui::TPoint c = bar->ScreenToClient(cursor);
  const bool down = bar->IsMenuWindow() || bar->Vertical();
  // Distance from the grab point along the bar's direction. With the left edge at 40, offset 17
  // and the cursor at 63, it is 63 - 57 = 6, enough to set the separator.
  const int moved = down ? c.Y - (link->ItemRect.Top + FDragDownPoint.Y) : c.X - (link->ItemRect.Left + FDragDownPoint.X);
  if (moved >= kSelfDropStep && !link->BeginGroup())
    link->SetBeginGroup(true);
  else if (moved <= -kSelfDropStep && link->BeginGroup())
    link->SetBeginGroup(false);
  else if (link->Control())
    bar->SetSelectedControl(link->Control());
}

}  // namespace xpbars
