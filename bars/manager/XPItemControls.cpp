// Buttons and sub-items, the click sequence every control shares, and the registration of the
// standard item classes with their controls.
#include "bars/manager/XPItemControls.h"

#include <algorithm>

#include "bars/manager/XPBarDrawing.h"
#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarItems.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarPopupMenu.h"
#include "bars/manager/XPBarRoutines.h"
#include "bars/manager/XPBarSubItems.h"
#include "bars/manager/XPBarSubMenu.h"
#include "bars/manager/XPBarWindowItems.h"
#include "bars/manager/XPBars.h"
#include "bars/manager/XPBarsModule.h"
#include "platform/Sound.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Menus.h"

namespace xpbars {

namespace {

// Milliseconds handed to SetTimer; the same delay serves the opening and the closing of a sub-menu
// from a menu row.
constexpr gui::UINT kSubMenuDelay = 400;

// The single slot for a delayed opening or closing, shared by all sub-item controls, so at most
// one of them waits at a time. Control is a plain pointer: the destructor of a waiting sub-item
// empties the slot before the timer can reach it. A zero Timer means that none runs.
struct TPendingSubItem {
  TdxBarSubItemControl* Control = nullptr;
  bool Opening = false;
  gui::UINT_PTR Timer = 0;
};
TPendingSubItem& Pending() {
  static TPendingSubItem pending;
  return pending;
}
// Works on an empty slot too, since a zero Timer skips KillTimer. The whole slot is reset, so a
// caller that still needs Control or Opening must copy them first.
void CancelPending() {
  TPendingSubItem& p = Pending();
  if (p.Timer) gui::KillTimer(nullptr, p.Timer);
  p = TPendingSubItem();
}

// The brush of a control's state: hot and down, hot, down, or the background.
gui::HBRUSH StateBrush(const TCustomdxBarControl* parent, bool hot, bool down) {
  // The combined state is tested first; either single test placed before it would hide it.
  if (hot && down) return parent->GetDownedSelBrush();
  if (hot) return parent->GetSelBrush();
  if (down) return parent->GetDownedBrush();
  // A parent without a background brush of its own falls back to the bar brush, so the result does
  // not depend on BkBrush being set.
  return parent->BkBrush() ? parent->BkBrush() : parent->GetBarBrush();
}

// The text width of a caption without its access marks in the parent's font.
int TextWidthIn(TCustomdxBarControl* parent, std::string_view text) {
  return parent->Canvas().TextWidth(RemoveAmpersands(text));
}

gui::TCustomImageList* ImagesOf(const TdxBarItemControl* c) {
  return c->GetBarManager() ? c->GetBarManager()->Images() : nullptr;
}

// -1 stands for no image and covers a control without an item.
int ImageIndexOf(const TdxBarItemControl* c) { return c->Item() ? c->Item()->ImageIndex() : -1; }

const gui::TBitmap* GlyphOf(const TdxBarItemControl* c) { return c->ItemLink() ? c->ItemLink()->GetGlyph() : nullptr; }

// Draws the glyph centred in the cell, the cell filled with the state brush.
void DrawGlyphCell(gui::HDC dc, const TdxBarItemControl* c, const gui::TRect& cell, gui::HBRUSH brush, bool menu,
                   TBarGlyphLook look) {
  // Filled before the glyph is measured, so a cell without a glyph still shows the state brush.
  gui::FillRect(dc, cell, brush);
  gui::TSize size = BarItemGlyphSize(GlyphOf(c), ImagesOf(c), ImageIndexOf(c));
  if (size.cx == 0) return;
  TxpBarManager* m = c->GetBarManager();
  // In menus the glyph scales with the cell, 20 pixels of height being its natural size: a 16 by
  // 16 glyph in a cell 25 high becomes 16 * 25 / 20 = 20 by 20. Width and height are then limited
  // to the cell separately.
  if (menu && m && m->StretchGlyphs()) {
    const int row = cell.Height();
    size = {size.cx * row / 20, size.cy * row / 20};
    size.cx = std::min(size.cx, cell.Width());
    size.cy = std::min(size.cy, cell.Height());
  } else if (!menu && m && m->LargeIcons()) {
    size = {size.cx * 2, size.cy * 2};
  }
  const int x = (cell.Left + cell.Right - size.cx) / 2;
  const int y = (cell.Top + cell.Bottom - size.cy) / 2;
  DrawBarItemGlyph(dc, ::Bounds(x, y, size.cx, size.cy), GlyphOf(c), ImagesOf(c), ImageIndexOf(c), look);
}

// The check mark of a down button without glyph in a menu.
void DrawCheckMark(gui::HDC dc, const gui::TRect& box, int fontPoints, gui::COLORREF color) {
  // The mark is laid out in units of one pixel, or two from 16 points up, within a field of 9 by 7
  // units. In a 20 by 20 box at the origin with u = 1, x is 5 and y is 6, so the first stroke runs
  // from (6, 8) to (8, 10) and on to (13, 5).
  const int u = fontPoints < 16 ? 1 : 2;
  const int x = (box.Left + box.Right - 9 * u) / 2;
  const int y = (box.Top + box.Bottom - 7 * u) / 2;
  gui::HPEN pen = gui::CreatePen(gui::PS_SOLID, 1, color);
  gui::HGDIOBJ old = gui::SelectObject(dc, pen);
  for (int k = 0; k < 3 * u; ++k) {
    gui::MoveToEx(dc, x + u, y + 2 * u + k, nullptr);
    gui::LineTo(dc, x + 3 * u, y + 4 * u + k);
    gui::LineTo(dc, x + 8 * u, y - u + k);
  }
  // The old pen goes back first, because GDI does not delete a pen that is still selected into a
  // device context.
  gui::SelectObject(dc, old);
  gui::DeleteObject(pen);
}

gui::COLORREF CheckMarkColor(bool enabled) {
  if (!enabled) return gui::GetSysColor(::COLOR_BTNSHADOW);
  // A black button face would swallow a black mark, so the mark turns white there.
  return gui::GetSysColor(::COLOR_BTNFACE) == 0 ? 0xFFFFFF : 0;
}

// The background of a menu row: the glyph column in the bar brush, the rest in the item
// background; a hot row is framed in the highlight colour and filled with the selected brush.
// Answers the glyph box.
gui::TRect DrawMenuRow(gui::HDC dc, const TCustomdxBarControl* parent, const gui::TRect& r, bool hot) {
  // The glyph box is a square as wide as the row is high, followed by two more pixels in the bar
  // brush. A row 22 high starting at 0 has its box at 0 to 22 and the item background from 24 on.
  const int h = r.Height();
  const gui::TRect box = ::Rect(r.Left, r.Top, r.Left + h, r.Bottom);
  if (hot) {
    DrawHighlightFrame(dc, r);
    // Inset by one pixel on each side so that the fill leaves the frame just drawn intact.
    gui::FillRect(dc, ::Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1), parent->GetSelBrush());
  } else {
    gui::FillRect(dc, ::Rect(r.Left, r.Top, r.Left + h + 2, r.Bottom), parent->GetBarBrush());
    gui::FillRect(dc, ::Rect(r.Left + h + 2, r.Top, r.Right, r.Bottom), parent->BkBrush());
  }
  return box;
}

gui::COLORREF TextColor(bool enabled) {
  return gui::GetSysColor(enabled ? ::COLOR_BTNTEXT : ::COLOR_GRAYTEXT);
}

}  // namespace

// ---- The click sequence ----

void TdxBarItemControl::Click() {
  // Runs in a fixed order: read everything needed from the control, close the menus, click the
  // item, then tidy up. Closing the menus can destroy this control, so a new step that uses
  // members belongs before the HideAll calls.
  TCustomdxBarControl* parent = Parent();
  if (!parent) return;
  if (dynamic_cast<TdxBarButtonControl*>(this) && parent->IsMenuWindow()) platform::PlaySoundAlias("MenuCommand");
  TdxBarItemLink* link = ItemLink();
  TdxBarItemLink* real = link->GetRealItemLink();
  // The item of the real link is the one clicked; the control's own item serves only when the real
  // link or its item is absent.
  TxpBarItem* item = real && real->Item() ? real->Item() : Item();
  if (!item) return;
  const bool closes = ClosesMenusOnClick();
  const bool canClick = CanClickItem();
  // Controls other than buttons always come up again after the click; a button does so only if its
  // item asks for it.
  const bool unclicks = !dynamic_cast<TdxBarButtonControl*>(this) || item->UnclickAfterDoing();
  // A control in a menu that is about to close is not shown pressed, as its window goes away
  // anyway.
  const bool showPressed = unclicks && (!closes || !parent->IsMenuWindow());
  if (showPressed) SetPressed(true);
  // Asked before the menus close, while the item is still in its original state; the answer
  // decides below whether the item is deleted.
  const bool protectedItem = IsTemporaryItem(item);
  if (closes) {
    // Hiding the active bar's chain may already take the parent with it, so the parent is checked
    // for being alive before it is hidden as well.
    if (TCustomdxBarControl* active = ActiveBarControl()) active->HideAll();
    if (IsLiveBarControl(parent)) parent->HideAll();
  }
  // From here the control may be gone with its window: only the saved values are used.
  TdxBarItemLink* clickLink = real ? real : link;
  // An item that cannot be clicked is skipped only when the click closes menus; a control that
  // keeps them open passes the click on regardless.
  if (canClick || !closes) {
    // The previous click link is put back afterwards, so a click raised from within another click
    // of the same item leaves the outer one its link.
    TdxBarItemLink* saved = item->ClickItemLink();
    item->SetClickItemLink(clickLink);
    item->Click();
    item->SetClickItemLink(saved);
  }
  // A temporary item whose last link vanished with the menus is freed here. The return matters,
  // since neither the item nor the control may be touched after that.
  if (closes && protectedItem && item->GetLinkCount() == 0) {
    delete item;
    return;
  }
  // The order of the tests is essential: the link is read only once the parent is known to live,
  // and this is merely compared until the link confirms that it still has this control.
  if (IsLiveBarControl(parent) && link->Control() == this && showPressed) SetPressed(false);
}

// ---- Buttons ----

TxpBarButton* TdxBarButtonControl::Button() const { return dynamic_cast<TxpBarButton*>(Item()); }

bool TdxBarButtonControl::HasGlyph() const {
  return BarItemGlyphSize(GlyphOf(this), ImagesOf(this), ImageIndexOf(this)).cx > 0;
}

// The standard style shows the caption only as a substitute for a missing glyph; the two caption
// styles show it in any case.
bool TdxBarButtonControl::IsCaptioned() const {
  const TdxBarPaintStyle style = ItemLink() ? ItemLink()->GetPaintStyle() : psStandard;
  return style == psCaption || style == psCaptionGlyph || (style == psStandard && !HasGlyph());
}

int TdxBarButtonControl::GetArrowWidth() const {
  TCustomdxBarControl* parent = Parent();
  if (parent && parent->IsMenuWindow()) return parent->MenuArrowWidth();
  return GetBarManager() ? GetBarManager()->RealButtonArrowWidth() : 0;
}

// Across the bar for a captioned button: on a rotated bar the caption runs downwards, so the
// button width becomes the minimum here and GetWidth measures along the text. Without a parent or
// manager both answer 0.
int TdxBarButtonControl::GetHeight() {
  TCustomdxBarControl* parent = Parent();
  TxpBarManager* m = GetBarManager();
  if (!parent || !m) return 0;
  const bool lowered = Button() && Button()->Lowered();
  int h;
  if (parent->IsMenuWindow() && parent->DrawMode() == TdxBarDrawMode::dmMenu) {
    h = parent->TextSize() + 2;
  } else {
    const bool rotated = parent->DrawMode() == TdxBarDrawMode::dmRotated && IsCaptioned();
    h = std::max(parent->TextSize(), rotated ? m->ButtonWidth() : m->ButtonHeight());
  }
  return h + (lowered ? 2 : 0);
}

int TdxBarButtonControl::GetWidth() {
  TCustomdxBarControl* parent = Parent();
  TxpBarManager* m = GetBarManager();
  if (!parent || !m) return 0;
  TxpBarButton* button = Button();
  const bool lowered = button && button->Lowered();
  int w;
  if (parent->IsMenuWindow() && parent->DrawMode() == TdxBarDrawMode::dmMenu) {
    const int row = parent->TextSize();
    // Caption, a row's width at each end and fixed margins. With row 20, a caption of 50 gives 50
    // + 40 + 6 + 9 = 105; a shortcut of 40 adds 40 + 20 - 6 and makes 159. DrawMenu relies on this
    // room for its glyph box, shortcut and arrow.
    w = TextWidthIn(parent, GetCaption()) + 2 * row + 6;
    if (Item() && Item()->ShortCut())
      w += parent->Canvas().TextWidth(gui::ShortCutToText(Item()->ShortCut())) + row - 6;
    w += 9;
  } else if (parent->IsMenuWindow()) {
    // A menu window that does not draw in menu mode shows its buttons as plain cells, one button
    // width each.
    w = m->ButtonWidth();
  } else {
    const bool rotated = parent->DrawMode() == TdxBarDrawMode::dmRotated;
    if (IsCaptioned()) {
      const TdxBarPaintStyle style = ItemLink()->GetPaintStyle();
      w = TextWidthIn(parent, GetCaption());
      // With a glyph, its cell and a gap of 4 are added, the cell measured along the text and so
      // by the button height when rotated. A bare caption gets one font size, half of which
      // DrawToolbar uses as indent before the text.
      w += style == psCaptionGlyph ? (rotated ? m->ButtonHeight() : m->ButtonWidth()) + 4
                                   : parent->Canvas().Font().Size();
    } else {
      w = m->ButtonWidth();
    }
    if (button && button->ButtonStyle() == bsDropDown) w += m->RealButtonArrowWidth();
  }
  return w + (lowered ? 2 : 0);
}

void TdxBarButtonControl::Draw(gui::HDC dc, const gui::TRect& r, TdxBarDrawMode mode) {
  if (mode == TdxBarDrawMode::dmMenu) {
    DrawMenu(dc, r);
    return;
  }
  DrawToolbar(dc, r, mode == TdxBarDrawMode::dmRotated);
}

void TdxBarButtonControl::DrawToolbar(gui::HDC dc, const gui::TRect& r, bool rotated) {
  TCustomdxBarControl* parent = Parent();
  TxpBarManager* m = GetBarManager();
  TxpBarButton* button = Button();
  const bool enabled = GetEnabled();
  // A disabled button is never hot on a toolbar, whereas DrawMenu still highlights a disabled row.
  const bool hot = DrawSelected() && enabled;
  // The button the mouse went down on looks pressed only while the parent reports the mouse over
  // it.
  const bool captured = parent->ClickedControl() == this && parent->MouseOverClickedControl();
  const bool pressed = Pressed() || captured || FDroppedDown;
  const bool down = button && button->Down();
  const bool dropDown = button && button->ButtonStyle() == bsDropDown;
  gui::TRect face = r;
  gui::TRect arrow;
  if (dropDown) {
    const int aw = GetArrowWidth();
    // The arrow part starts one pixel inside the face so that their frames share a border. With
    // r.Right = 100 and an arrow width of 11, the face ends at 89 and the arrow begins at 88.
    arrow = ::Rect(r.Right - aw - 1, r.Top, r.Right, r.Bottom);
    face.Right = r.Right - aw;
  }
  const gui::HBRUSH brush = StateBrush(parent, hot, down || pressed);
  gui::FillRect(dc, face, brush);
  if (down || hot || pressed) DrawHighlightFrame(dc, face);
  // Disabled outranks every other look, and down or pressed outranks hot.
  const TBarGlyphLook look = !enabled ? TBarGlyphLook::glDisabled
                             : (down || pressed) ? TBarGlyphLook::glDown
                             : hot ? TBarGlyphLook::glHot
                                   : TBarGlyphLook::glNormal;
  gui::TRect cell = face;
  const bool captioned = IsCaptioned();
  const TdxBarPaintStyle style = ItemLink()->GetPaintStyle();
  if (captioned && style == psCaptionGlyph) {
    cell = rotated ? ::Rect(face.Left, face.Top, face.Right, face.Top + m->ButtonHeight())
                   : ::Rect(face.Left, face.Top, face.Left + m->ButtonWidth(), face.Bottom);
  }
  if (!captioned || style == psCaptionGlyph) {
    // One pixel is left free all round, because DrawGlyphCell fills its cell again and would
    // otherwise paint over the frame.
    const gui::TRect inner = ::Rect(cell.Left + 1, cell.Top + 1, cell.Right - 1, cell.Bottom - 1);
    DrawGlyphCell(dc, this, inner, brush, false, look);
  }
  if (captioned) {
    gui::TRect text = face;
    if (style == psCaptionGlyph) {
      if (rotated) text.Top = cell.Bottom;
      else text.Left = cell.Right;
    } else {
      const int indent = parent->Canvas().Font().Size() / 2;
      if (rotated) text.Top += indent;
      else text.Left += indent;
    }
    // A button that is down but neither pressed nor hot keeps the normal text colour, matching its
    // lighter brush choice in StateBrush.
    const bool light = pressed || (down && hot);
    const gui::COLORREF color =
        !enabled ? gui::GetSysColor(::COLOR_GRAYTEXT) : gui::GetSysColor(light ? ::COLOR_HIGHLIGHTTEXT : ::COLOR_BTNTEXT);
    DrawItemText(dc, GetCaption(), text, color, rotated);
  }
  if (dropDown) {
    // Only an open drop-down makes the arrow part look down; a button that is itself down leaves
    // it unchanged.
    const gui::HBRUSH arrowBrush = StateBrush(parent, hot, FDroppedDown);
    gui::FillRect(dc, arrow, arrowBrush);
    if (hot) DrawHighlightFrame(dc, arrow);
    // The arrow can be grey on an enabled button, when just its drop-down is disabled.
    const bool arrowEnabled = enabled && button->DropDownEnabled();
    DrawArrow(dc, {(arrow.Left + arrow.Right) / 2, (arrow.Top + arrow.Bottom) / 2}, 3, TArrowDirection::adDown,
              gui::GetSysColor(arrowEnabled ? ::COLOR_BTNTEXT : ::COLOR_BTNSHADOW));
  }
}

void TdxBarButtonControl::DrawMenu(gui::HDC dc, const gui::TRect& r) {
  TCustomdxBarControl* parent = Parent();
  TxpBarButton* button = Button();
  const bool enabled = GetEnabled();
  const bool hot = DrawSelected();
  const bool down = button && button->Down();
  const gui::TRect box = DrawMenuRow(dc, parent, r, hot);
  const gui::TRect inner = ::Rect(box.Left + 1, box.Top + 1, box.Right - 1, box.Bottom - 1);
  // Hot wins over down, so the highlight of the row runs on unbroken under the glyph.
  const gui::HBRUSH cellBrush = hot ? parent->GetSelBrush() : down ? parent->GetDownedBrush() : parent->GetBarBrush();
  const TBarGlyphLook look = !enabled ? TBarGlyphLook::glDisabled : hot ? TBarGlyphLook::glHot : TBarGlyphLook::glNormal;
  if (HasGlyph()) {
    DrawGlyphCell(dc, this, inner, cellBrush, true, look);
    if (down) DrawHighlightFrame(dc, inner);
  } else if (down) {
    gui::FillRect(dc, inner, cellBrush);
    DrawHighlightFrame(dc, inner);
    DrawCheckMark(dc, inner, parent->Canvas().Font().Size(), CheckMarkColor(enabled));
  }
  gui::TRect text = r;
  // Two pixels of gutter and eight of margin: with a row 22 high starting at 0 the text begins at
  // 32.
  text.Left = box.Right + 2 + 8;
  DrawItemText(dc, GetCaption(), text, TextColor(enabled), false);
  const int row = r.Height();
  if (Item() && Item()->ShortCut()) {
    gui::TRect sc = r;
    // The right end of the row, a row's height plus 5, stays free for the drop-down arrow. In a
    // row 159 wide and 22 high the shortcut ends at 132.
    sc.Right = r.Right - row - 5;
    gui::SetBkMode(dc, gui::TRANSPARENT);
    gui::SetTextColor(dc, TextColor(enabled));
    gui::DrawText(dc, gui::ShortCutToText(Item()->ShortCut()), sc, gui::DT_SINGLELINE | gui::DT_VCENTER | gui::DT_RIGHT);
  }
  if (button && button->ButtonStyle() == bsDropDown) {
    const int aw = GetArrowWidth();
    const gui::TRect arrow = ::Rect(r.Right - aw, r.Top, r.Right, r.Bottom);
    gui::FrameRect(dc, arrow, gui::GetSysColorBrush(hot ? ::COLOR_HIGHLIGHT : ::COLOR_BTNSHADOW));
    DrawArrow(dc, {(arrow.Left + arrow.Right) / 2, (arrow.Top + arrow.Bottom) / 2}, parent->MenuArrowHeight() / 2 + 1,
              TArrowDirection::adRight, TextColor(enabled && button->DropDownEnabled()));
  }
}

void TdxBarButtonControl::Click() {
  // While the drop-down is open a click does nothing. Otherwise the button is deactivated first,
  // because the shared click sequence may destroy it.
  if (FDroppedDown) return;
  Deactivate(true);
  TdxBarItemControl::Click();
}

TdxBarButtonControl::~TdxBarButtonControl() {
  if (!FDroppedDown) return;
  TxpBarButton* button = Button();
  TdxBarPopupMenu* menu = button ? button->DropDownMenu() : nullptr;
  TdxBarSubMenuControl* window = menu ? menu->GetSubMenuControl() : nullptr;
  // The window is touched only if this very button opened it. Its pointer is cleared before Hide,
  // so that hiding cannot reach back to a control being destroyed.
  if (window && window->DropDownButton == this) {
    window->DropDownButton = nullptr;
    window->Hide();
  }
}

void TdxBarButtonControl::MouseDown(bool byMouse) {
  TxpBarButton* button = Button();
  TCustomdxBarControl* parent = Parent();
  // Only a mouse press can hit the arrow, which is the last GetArrowWidth pixels of the item: with
  // a right edge of 100 and a width of 11, X from 89 on drops the menu down. A press from the
  // keyboard falls through to the repaint.
  if (byMouse && button && parent && button->ButtonStyle() == bsDropDown && GetEnabled() && ItemLink() &&
      parent->LastButtonDownPoint().X >= ItemLink()->ItemRect.Right - GetArrowWidth()) {
    DropDown(true);
    return;
  }
  if (IsOnToolbar() || (button && button->ButtonStyle() == bsDropDown)) Repaint();
}

void TdxBarButtonControl::DropDown(bool byMouse) {
  TxpBarButton* button = Button();
  TCustomdxBarControl* parent = Parent();
  if (FDroppedDown || !button || !parent || !ItemLink() || !GetEnabled() || !button->DropDownEnabled() ||
      !button->DropDownMenu())
    return;
  // Set before the menu opens: the repaint then shows the button pressed, and a nested call
  // returns at the test above.
  FDroppedDown = true;
  FIsActive = true;
  Repaint();
  const gui::TRect r = ItemLink()->ItemRect;
  const bool menu = parent->IsMenuWindow();
  // The menu opens to the right of a menu row, two pixels higher, or to the right of a button on a
  // vertical bar; on a horizontal bar it opens below the left edge.
  const gui::TPoint at = parent->ClientToScreen(menu || parent->Vertical() ? gui::TPoint{r.Right, menu ? r.Top - 2 : r.Top}
                                                                           : gui::TPoint{r.Left, r.Bottom});
  button->DropDown(this, at.X, at.Y, byMouse);
  // If no window exists after the call, the state is reset at once; FDroppedDown would otherwise
  // stay set and block further clicks and drop-downs.
  if (!button->DropDownMenu() || !button->DropDownMenu()->GetSubMenuControl()) DropDownClosed();
}

void TdxBarButtonControl::DropDownClosed() {
  // Makes a second call harmless, as when hiding the window has already reported the closing
  // before Deactivate calls this itself.
  if (!FDroppedDown) return;
  FDroppedDown = false;
  FIsActive = false;
  SetPressed(false);
  Repaint();
}

// The keys follow the direction the menu opens in a menu row, Right; on a toolbar both Up and Down
// serve.
bool TdxBarButtonControl::WantsKey(gui::WORD key) const {
  TxpBarButton* button = Button();
  if (!button || button->ButtonStyle() != bsDropDown) return false;
  if (IsOnToolbar()) return key == gui::VK_UP || key == gui::VK_DOWN;
  return key == gui::VK_RIGHT;
}

void TdxBarButtonControl::HandleKey(gui::WORD key) {
  // The virtual codes run Left, Up, Right, Down, so the range covers all four arrows; the finer
  // choice is made in WantsKey.
  if (key >= gui::VK_LEFT && key <= gui::VK_DOWN) DropDown(false);
}

void TdxBarButtonControl::Deactivate(bool immediately) {
  if (FDroppedDown) {
    TxpBarButton* button = Button();
    TdxBarPopupMenu* menu = button ? button->DropDownMenu() : nullptr;
    if (TdxBarSubMenuControl* window = menu ? menu->GetSubMenuControl() : nullptr) window->Hide();
    DropDownClosed();
  }
  TdxBarItemControl::Deactivate(immediately);
}

// A toolbar button always closes open menus; a button in a menu does so only if its item says so.
bool TdxBarButtonControl::ClosesMenusOnClick() const {
  TxpBarButton* button = Button();
  return IsOnToolbar() || (button && button->CloseSubMenuOnClick());
}

// ---- Sub-items ----

TdxBarSubItemControl::~TdxBarSubItemControl() {
  // The timer would otherwise call into a destroyed control. The menu is hidden only if it belongs
  // to this control, as another control of the same item may have opened it.
  if (Pending().Control == this) CancelPending();
  if (TdxBarSubMenuControl* menu = GetSubMenuControl(); menu && menu->SubItem() == this) menu->Hide();
}

TCustomxpBarSubItem* TdxBarSubItemControl::SubItem() const { return dynamic_cast<TCustomxpBarSubItem*>(Item()); }

// The window hangs on the item's links, not on the control, so several controls of one item find
// the same window. GetChildWindow narrows this to the control that opened it.
TdxBarSubMenuControl* TdxBarSubItemControl::GetSubMenuControl() const {
  TCustomxpBarSubItem* item = SubItem();
  if (!item || !item->ItemLinks()) return nullptr;
  return dynamic_cast<TdxBarSubMenuControl*>(item->ItemLinks()->BarControl());
}

TCustomdxBarControl* TdxBarSubItemControl::GetChildWindow() const {
  TdxBarSubMenuControl* menu = GetSubMenuControl();
  return menu && menu->SubItem() == this ? menu : nullptr;
}

TdxBarSubItemControl* TdxBarSubItemControl::PendingControl() { return Pending().Control; }

bool TdxBarSubItemControl::IsMainMenuTitle() const {
  TCustomdxBarControl* parent = Parent();
  TxpBar* bar = parent && parent->IsToolbar() ? parent->Bar() : nullptr;
  return bar && bar->IsMainMenu();
}

int TdxBarSubItemControl::GetHeight() {
  TCustomdxBarControl* parent = Parent();
  TxpBarManager* m = GetBarManager();
  if (!parent || !m) return 0;
  if (parent->IsMenuWindow()) return parent->TextSize() + 2;
  TCustomxpBarSubItem* item = SubItem();
  const bool showCaption = !item || item->ShowCaption();
  const bool glyph = BarItemGlyphSize(GlyphOf(this), ImagesOf(this), ImageIndexOf(this)).cx > 0;
  const bool rotated = parent->DrawMode() == TdxBarDrawMode::dmRotated;
  // Zero means a bare caption, which then takes the text size. With a glyph the larger size wins:
  // a button height of 22 and a text size of 25 give 25. Without a caption the button size stands.
  int h = glyph || !showCaption ? (rotated ? m->ButtonWidth() : m->ButtonHeight()) : 0;
  if (h == 0 || (showCaption && h < parent->TextSize())) h = parent->TextSize();
  return h;
}

int TdxBarSubItemControl::GetWidth() {
  TCustomdxBarControl* parent = Parent();
  TxpBarManager* m = GetBarManager();
  if (!parent || !m) return 0;
  const int row = parent->TextSize();
  if (parent->IsMenuWindow()) return TextWidthIn(parent, GetCaption()) + 2 * row + 12;
  TCustomxpBarSubItem* item = SubItem();
  const bool showCaption = !item || item->ShowCaption();
  const bool glyph = BarItemGlyphSize(GlyphOf(this), ImagesOf(this), ImageIndexOf(this)).cx > 0;
  const bool rotated = parent->DrawMode() == TdxBarDrawMode::dmRotated;
  int w = showCaption ? TextWidthIn(parent, GetCaption()) : 0;
  if (glyph || !showCaption) {
    w += (rotated ? m->ButtonHeight() : m->ButtonWidth()) + (showCaption ? 4 : 0);
  } else {
    // Font heights can be negative in GDI, hence the absolute value. Draw uses the same margin
    // before the text, so the two must change together.
    const int margin = IsMainMenuTitle() ? 8 : std::abs(parent->Canvas().Font().Height()) / 2;
    w += 2 * margin;
  }
  // Room for the down arrow, which main menu titles do not have. With a text size of 24 this adds
  // 12, and Draw centres the arrow 24 / 4 + 2 = 8 pixels from the end.
  if (!IsMainMenuTitle()) w += row / 2;
  return w;
}

void TdxBarSubItemControl::Draw(gui::HDC dc, const gui::TRect& r, TdxBarDrawMode mode) {
  TCustomdxBarControl* parent = Parent();
  const bool enabled = GetEnabled();
  const bool open = GetChildWindow() != nullptr;
  if (mode == TdxBarDrawMode::dmMenu) {
    const bool hot = DrawSelected();
    const gui::TRect box = DrawMenuRow(dc, parent, r, hot);
    if (HasWindow() == false && BarItemGlyphSize(GlyphOf(this), ImagesOf(this), ImageIndexOf(this)).cx > 0)
      DrawGlyphCell(dc, this, ::Rect(box.Left + 1, box.Top + 1, box.Right - 1, box.Bottom - 1),
                    hot ? parent->GetSelBrush() : parent->GetBarBrush(), true,
                    enabled ? TBarGlyphLook::glNormal : TBarGlyphLook::glDisabled);
    gui::TRect text = r;
    text.Left = box.Right + 2 + 8;
    DrawItemText(dc, GetCaption(), text, TextColor(enabled), false);
    const int a = parent->MenuArrowHeight();
    DrawArrow(dc, {r.Right - a - 4, (r.Top + r.Bottom) / 2}, a / 2 + 1, TArrowDirection::adRight,
              TextColor(enabled));
    return;
  }
  const bool rotated = mode == TdxBarDrawMode::dmRotated;
  const bool hot = DrawSelected() && enabled;
  // An open sub-item uses the plain down brush even under the mouse, never the combined hot and
  // down one.
  const gui::HBRUSH brush = StateBrush(parent, hot && !open, open);
  gui::FillRect(dc, r, brush);
  if (hot || open) DrawHighlightFrame(dc, r);
  TCustomxpBarSubItem* item = SubItem();
  const bool showCaption = !item || item->ShowCaption();
  const bool glyph = BarItemGlyphSize(GlyphOf(this), ImagesOf(this), ImageIndexOf(this)).cx > 0;
  gui::TRect text = r;
  TxpBarManager* m = GetBarManager();
  if (glyph || !showCaption) {
    const gui::TRect cell = rotated ? ::Rect(r.Left, r.Top, r.Right, r.Top + m->ButtonHeight())
                                    : ::Rect(r.Left, r.Top, r.Left + m->ButtonWidth(), r.Bottom);
    DrawGlyphCell(dc, this, ::Rect(cell.Left + 1, cell.Top + 1, cell.Right - 1, cell.Bottom - 1), brush, false,
                  enabled ? TBarGlyphLook::glNormal : TBarGlyphLook::glDisabled);
    if (rotated) text.Top = cell.Bottom;
    else text.Left = cell.Right + 2;
  } else {
    const int margin = IsMainMenuTitle() ? 8 : std::abs(parent->Canvas().Font().Height()) / 2;
    if (rotated) text.Top += margin;
    else text.Left += margin;
  }
  if (showCaption) DrawItemText(dc, GetCaption(), text, TextColor(enabled), rotated);
  if (!IsMainMenuTitle()) {
    const int row = parent->TextSize();
    const gui::TPoint c = rotated ? gui::TPoint{(r.Left + r.Right) / 2, r.Bottom - row / 4 - 2}
                                  : gui::TPoint{r.Right - row / 4 - 2, (r.Top + r.Bottom) / 2};
    DrawArrow(dc, c, 3, TArrowDirection::adDown, TextColor(enabled));
  }
}

void TdxBarSubItemControl::StartTimer(bool opening) {
  // Replaces whatever was waiting, including another control's timer, since there is one slot
  // only.
  CancelPending();
  TPendingSubItem& p = Pending();
  p.Control = this;
  p.Opening = opening;
  // A timer without a window calls back from the thread's message loop. The callback can capture
  // nothing, so it finds its control through the slot.
  p.Timer = gui::SetTimer(nullptr, 0, kSubMenuDelay, [](gui::HWND, gui::UINT, gui::UINT_PTR, gui::DWORD) {
    TPendingSubItem& pending = Pending();
    TdxBarSubItemControl* control = pending.Control;
    const bool opening = pending.Opening;
    // Windows timers repeat, so it is stopped on its first tick. The values were copied above
    // because this clears the slot, and the slot must be free before opening or closing starts a
    // new timer.
    CancelPending();
    if (!control) return;
    if (opening) {
      control->OpenSubMenu(false);
    } else {
      // Calls the base version directly; the override's remaining work, closing the menu, follows
      // on the next line.
      control->TdxBarItemControl::Deactivate(true);
      control->CloseSubMenu();
    }
  });
}

void TdxBarSubItemControl::Activate(bool immediately) {
  TCustomdxBarControl* parent = Parent();
  if (!parent) return;
  // Coming back to an open sub-item within the delay cancels its pending closing, so the menu
  // stays open.
  if (GetChildWindow()) {
    if (Pending().Control == this) CancelPending();
    return;
  }
  // The item's window is open for another control; that one must let go before this one opens it.
  if (TdxBarSubMenuControl* menu = GetSubMenuControl(); menu && menu->SubItem() && menu->SubItem() != this)
    menu->SubItem()->Deactivate(true);
  const bool customizing = parent->GetIsCustomizing();
  if (parent->IsToolbar()) {
    auto* bar = dynamic_cast<TdxBarControl*>(parent);
    // On a toolbar, moving onto a sub-item opens it only when the bar is already in its downed
    // state or is being customized.
    if (!customizing && !(bar && bar->IsDowned())) return;
    OpenSubMenu(!immediately);
    return;
  }
  if (!immediately && !customizing) {
    if (TdxBarSubItemControl* pending = Pending().Control; pending && pending != this) {
      // The waiting sub-item may be the one whose menu contains this row. Then only its timer is
      // dropped, because closing it would take this menu away too; a waiting sub-item elsewhere is
      // closed at once.
      const bool levelUp = pending->Parent() && pending->Parent() == parent->ParentBar();
      CancelPending();
      if (!levelUp) pending->TdxBarSubItemControl::Deactivate(true);
    }
    StartTimer(true);
    return;
  }
  OpenSubMenu(false);
}

void TdxBarSubItemControl::OpenSubMenu(bool selectFirst) {
  TCustomdxBarControl* parent = Parent();
  TCustomxpBarSubItem* item = SubItem();
  TxpBarManager* m = GetBarManager();
  // The window handle is needed to turn the item rectangle into screen coordinates below.
  if (!parent || !item || !m || !parent->HandleAllocated()) return;
  if (GetChildWindow()) return;
  TdxBarItemControl::Activate(true);
  item->Popup();
  // Popup can change the links or close the parent, so nothing is opened unless the parent lives
  // and the link still has this control. The parent is tested first, since this control may be
  // gone with it.
  if (!IsLiveBarControl(parent) || ItemLink()->Control() != this) return;
  TdxBarSubMenuControl* menu = item->NewSubMenuControl(m);
  item->ItemLinks()->AdoptBarControl(menu);
  gui::TRect r = ItemLink()->ItemRect;
  const gui::TPoint tl = parent->ClientToScreen({r.Left, r.Top});
  const gui::TPoint br = parent->ClientToScreen({r.Right, r.Bottom});
  const gui::TRect screen = ::Rect(tl.X, tl.Y, br.X, br.Y);
  if (JoinsShadow()) menu->SetOwnerBounds(screen);
  // Beside a menu row the sub-menu overlaps the row by two pixels; on a vertical bar it starts at
  // the right edge, otherwise below the item. The owner's width goes along for sideways places and
  // its height for the one below.
  if (parent->IsMenuWindow())
    menu->SetOwnerPlace(screen.Right - 2, screen.Top, screen.Width(), 0);
  else if (parent->Vertical())
    menu->SetOwnerPlace(screen.Right, screen.Top, screen.Width(), 0);
  else
    menu->SetOwnerPlace(screen.Left, screen.Bottom, 0, screen.Height());
  // Owner, parent and child are linked before Show, so that GetChildWindow already answers this
  // menu while it is being shown.
  menu->SetSubItem(this);
  menu->SetParentBar(parent);
  parent->SetChildBar(menu);
  menu->Show();
  // Showing may already have ended with the menu closed, so it is checked again before its first
  // item is selected.
  if (selectFirst && IsLiveBarControl(menu))
    if (TdxBarItemLink* first = item->ItemLinks()->First()) menu->SelectByKey(first->Control());
  Repaint();
}

void TdxBarSubItemControl::CloseSubMenu() {
  TCustomdxBarControl* parent = Parent();
  TdxBarSubMenuControl* menu = dynamic_cast<TdxBarSubMenuControl*>(GetChildWindow());
  if (menu) {
    // The connections are cut before Hide: from here GetChildWindow answers null, so a nested call
    // finds nothing left to close and CloseUp is not repeated.
    menu->SetSubItem(nullptr);
    if (parent && parent->ChildBar() == menu) parent->SetChildBar(nullptr);
    menu->Hide();
  }
  if (parent && parent->IsToolbar()) Repaint();
  // The pointer is only tested here, never followed, as the window may be gone; CloseUp is called
  // only if there was a menu to close.
  if (menu && SubItem()) SubItem()->CloseUp();
}

void TdxBarSubItemControl::Deactivate(bool immediately) {
  TCustomdxBarControl* parent = Parent();
  const bool inMenu = parent && parent->IsMenuWindow();
  // The delayed closing applies only in a menu with its sub-menu open, outside customizing and
  // with no other sub-item waiting. In every other case the menu closes at once.
  if (inMenu && !immediately && !Pending().Control && !parent->GetIsCustomizing() && GetChildWindow()) {
    StartTimer(false);
    return;
  }
  TdxBarItemControl::Deactivate(immediately);
  if (Pending().Control == this) CancelPending();
  CloseSubMenu();
}

void TdxBarSubItemControl::MouseDown(bool byMouse) {
  TCustomdxBarControl* parent = Parent();
  // A press on an open sub-item leaves it open, except while customizing, where it closes it.
  if (GetChildWindow()) {
    if (parent && parent->GetIsCustomizing()) Deactivate(true);
    return;
  }
  // Opened by the keyboard, the menu starts with its first item selected; by the mouse, with none.
  OpenSubMenu(!byMouse);
}

bool TdxBarSubItemControl::WantsKey(gui::WORD key) const {
  return key == gui::VK_RIGHT && Parent() && Parent()->IsMenuWindow();
}

void TdxBarSubItemControl::HandleKey(gui::WORD key) {
  if (key == gui::VK_RIGHT) OpenSubMenu(true);
}

// ---- The register ----

const TdxBarItemControlClassInfo ButtonControlClass{
    "TdxBarButtonControl", [](TdxBarItemLink* link) -> TdxBarItemControl* { return new TdxBarButtonControl(link); }};
const TdxBarItemControlClassInfo EditControlClass{
    "TdxBarEditControl", [](TdxBarItemLink* link) -> TdxBarItemControl* { return new TdxBarEditControl(link); }};
const TdxBarItemControlClassInfo CustomComboControlClass{
    "TCustomdxBarComboControl",
    [](TdxBarItemLink* link) -> TdxBarItemControl* { return new TCustomdxBarComboControl(link); }};
const TdxBarItemControlClassInfo ComboControlClass{
    "TdxBarComboControl", [](TdxBarItemLink* link) -> TdxBarItemControl* { return new TdxBarComboControl(link); }};
const TdxBarItemControlClassInfo SubItemControlClass{
    "TdxBarSubItemControl", [](TdxBarItemLink* link) -> TdxBarItemControl* { return new TdxBarSubItemControl(link); }};

// Ties each item class to the factory that builds its control for a link. The register receives
// addresses, which stay valid because the class infos live at namespace scope. A new standard item
// class needs both an info above and a line here.
void RegisterStandardItemControls() {
  RegisterBarItemClass(&TxpBarButton::Class, &ButtonControlClass);
  RegisterBarItemClass(&TxpBarEdit::Class, &EditControlClass);
  RegisterBarItemClass(&TCustomxpBarCombo::Class, &CustomComboControlClass);
  RegisterBarItemClass(&TxpBarCombo::Class, &ComboControlClass);
  RegisterBarItemClass(&TxpBarSubItem::Class, &SubItemControlClass);
}

}  // namespace xpbars
