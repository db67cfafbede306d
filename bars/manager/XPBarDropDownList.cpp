/*
 * The drop-down list of a combo item: a popup window that never takes activation, so typing stays
 * in the combo's edit. Measuring and drawing of rows are passed to the combo, and choices go to
 * the control of the combo's current link, which is looked up anew each time because it may be
 * gone. Moving the mouse selects the row under it, and releasing the button closes the menus and
 * then hands the row to the combo. WaitForCapture marks a press that has not yet reached the
 * list's rows.
 */
#include "bars/manager/XPBarDropDownList.h"

#include "bars/manager/XPBarControls.h"
#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarWindowItems.h"
#include "bars/manager/XPItemControls.h"
#include "platform/gui/DetachedWindows.h"

namespace xpbars {

namespace {

// The combo control of the combo's current link (nil when the combo is not being edited).
TdxBarComboControl* CurrentComboControl(TxpBarCustomCombo* combo) {
  TdxBarItemLink* link = combo ? combo->GetCurItemLink() : nullptr;
  return link ? dynamic_cast<TdxBarComboControl*>(link->Control()) : nullptr;
}

}  // namespace

TdxBarDropDownListBox::TdxBarDropDownListBox(TxpBarCustomCombo* combo) : gui::TCustomListBox(nullptr), FCombo(combo) {
  SetVisible(false);
}

void TdxBarDropDownListBox::CreateParams(gui::TCreateParams& params) {
  gui::TCustomListBox::CreateParams(params);
  // Replaces the inherited style completely, so the list is no child window and is not clipped to
  // a bar. The border is drawn in the non-client messages below.
  params.Style = gui::WS_POPUP | gui::WS_CLIPCHILDREN;
  params.ExStyle = gui::WS_EX_TOOLWINDOW | gui::WS_EX_TOPMOST | gui::WS_EX_NOACTIVATE;
  params.WndParent = nullptr;
  // A saved-bits class (CS_SAVEBITS) asks for nothing this layer does.
}

void TdxBarDropDownListBox::CreateWnd() {
  gui::TCustomListBox::CreateWnd();
  // Drawn as focused while the keyboard focus stays in the combo's edit.
  gui::TMessage focus{gui::WM_SETFOCUS, 0, 0, 0};
  // Sent straight to the base class, which only updates its own state; the real focus does not
  // move.
  gui::TCustomListBox::WndProc(focus);
}

void TdxBarDropDownListBox::MeasureItem(int index, int& height) {
  if (FCombo)
    FCombo->MeasureItem(index, height);
  else
    gui::TCustomListBox::MeasureItem(index, height);
}

void TdxBarDropDownListBox::DrawItem(int index, const gui::TRect& rect, gui::TOwnerDrawStates state) {
  if (!FCombo) {
    gui::TCustomListBox::DrawItem(index, rect, state);
    return;
  }
  const bool selected = state & gui::odSelectedBit;
  Canvas().Brush().SetColor(selected ? gui::clHighlight : gui::clWindow);
  Canvas().Font().SetColor(selected ? gui::clHighlightText : gui::clWindowText);
  // The focused look is passed on only for a selected row.
  FCombo->DrawItem(index, rect, selected && (state & gui::odFocusedBit), false);
}

void TdxBarDropDownListBox::Click() {
  if (TdxBarComboControl* control = CurrentComboControl(FCombo)) control->ChooseLocalItemIndex(ItemIndex());
  gui::TCustomListBox::Click();
}

void TdxBarDropDownListBox::ButtonUp(gui::TMessage& msg) {
  // While the flag is set, a release only gives the capture back and chooses nothing.
  if (WaitForCapture) {
    WaitForCapture = false;
    if (gui::GetCapture() == Handle()) gui::ReleaseCapture();
    return;
  }
  gui::TCustomListBox::WndProc(msg);
  // Row and combo are read into locals before anything closes, and the code after HideAll uses
  // those, not the list's fields.
  const int index = ItemIndex();
  TxpBarCustomCombo* combo = FCombo;
  TdxBarItemLink* link = combo ? combo->GetCurItemLink() : nullptr;
  TxpBarManager* manager = link && link->Control() ? link->Control()->GetBarManager() : nullptr;
  if (manager) manager->HideAll();
  // The menus closing closes the list through its combo; a list left open closes here.
  if (TdxBarComboControl* control = CurrentComboControl(combo)) control->SetDroppedDown(false);
  // The choice is made last, with everything closed; a negative index means no row and changes
  // nothing.
  if (combo && index >= 0) combo->SetItemIndex(index);
}

void TdxBarDropDownListBox::WndProc(gui::TMessage& msg) {
  switch (msg.Msg) {
    case gui::WM_NCCALCSIZE: {
      auto* p = reinterpret_cast<gui::TNCCalcSizeParams*>(msg.LParam);
      // Keeps two pixels on each side for the two frames drawn in WM_NCPAINT: a window of 100 by
      // 80 has a client area of 96 by 76.
      if (p) p->rgrc[0] = ::Rect(p->rgrc[0].Left + 2, p->rgrc[0].Top + 2, p->rgrc[0].Right - 2, p->rgrc[0].Bottom - 2);
      msg.Result = 0;
      return;
    }
    case gui::WM_NCPAINT: {
      gui::HDC dc = gui::GetWindowDC(Handle());
      const gui::TRect whole = ::Rect(0, 0, Width(), Height());
      gui::FrameRect(dc, whole, gui::GetSysColorBrush(::COLOR_BTNSHADOW));
      gui::FrameRect(dc, ::Rect(1, 1, whole.Right - 1, whole.Bottom - 1), gui::GetSysColorBrush(::COLOR_WINDOW));
      gui::ReleaseDC(Handle(), dc);
      msg.Result = 0;
      return;
    }
    case gui::WM_ERASEBKGND:
      msg.Result = 1;
      return;
    case gui::WM_MOUSEACTIVATE:
      // Without this answer a click would activate the list and take the focus from the edit.
      msg.Result = gui::MA_NOACTIVATE;
      return;
    case gui::WM_MOUSEMOVE: {
      const gui::TPoint p{msg.XPos(), msg.YPos()};
      const bool inside = ClientRect().Contains(p);
      // The pointer has entered the list with the capture still held: the base class gets a
      // made-up press at this point, so the drag goes on as an ordinary selection.
      if (WaitForCapture && gui::GetCapture() == Handle() && inside) {
        WaitForCapture = false;
        gui::TMessage press{gui::WM_LBUTTONDOWN, gui::MK_LBUTTON, msg.LParam, 0};
        gui::TCustomListBox::WndProc(press);
      }
      if (inside) {
        const int row = ItemAtPos(p);
        // Below the last row there is no hit, and the previous selection stays.
        if (row >= 0) SetItemIndex(row);
      }
      break;
    }
    case gui::WM_LBUTTONUP:
      ButtonUp(msg);
      return;
    case gui::WM_CAPTURECHANGED:
      WaitForCapture = false;
      break;
    case gui::WM_KEYDOWN:
      // With nothing selected, keys start from the first visible row; the base class then handles
      // the key itself.
      if (ItemIndex() < 0 && Count() > 0) SetItemIndex(TopIndex());
      break;
    default:
      break;
  }
  gui::TCustomListBox::WndProc(msg);
}

}  // namespace xpbars
