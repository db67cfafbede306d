/*
 * Gives the colour combo and the container item their on-bar behaviour. The colour control cuts a
 * button out of the combo field and routes presses on it, or Ctrl+Enter in the editor, to
 * ClickCustomColorButton. The container control has no drawing of its own while a control is held:
 * Draw calls PlaceControl, which moves the item's single holder form onto the bar, and
 * DetachHolder takes it off again. Registration at the end hands the control classes to the items
 * module.
 */
#include "bars/items/XPBarItemControls.h"

#include <algorithm>

#include "bars/manager/XPBarDrawing.h"
#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarRoutines.h"
#include "bars/manager/XPBarsModule.h"
#include "platform/gui/EditMessages.h"
#include "bars/items/XPBarColorCombo.h"
#include "bars/items/XPBarContainerItem.h"
#include "bars/items/XPBarItemsModule.h"

namespace xpbars {

// ---- The colour combo's control ----

TxpBarColorCombo* TdxBarColorComboControl::ColorCombo() const { return dynamic_cast<TxpBarColorCombo*>(Item()); }

// Drawing, field size and hit testing all ask here, so they agree on one layout taken from the
// link's ItemRect. The rectangles are written only when the answer is true, and either pointer may
// be null.
bool TdxBarColorComboControl::ButtonShown(gui::TRect* button, gui::TRect* face) const {
  TxpBarColorCombo* combo = ColorCombo();
  if (!combo || !combo->ShowCustomColorButton() || !ItemLink()) return false;
  const TCustomColorButtonLayout layout = LayoutCustomColorButton(ItemLink()->ItemRect);
  if (!layout.Shown) return false;
  if (button) *button = layout.Button;
  if (face) *face = layout.Face;
  return true;
}

gui::TRect TdxBarColorComboControl::FieldRect() const {
  gui::TRect field = TdxBarComboControl::FieldRect();
  gui::TRect button;
  // A field from 40 to 140 with a button 18 wide ends at 122. A field narrower than the button
  // shrinks to zero width instead of turning inside out.
  if (ButtonShown(&button)) field.Right = std::max(field.Left, field.Right - button.Width());
  return field;
}

// On a toolbar ClickCustomColorButton keeps the control pressed while the click runs, so the
// highlight stays on for that time.
bool TdxBarColorComboControl::DrawSelected() const { return TdxBarComboControl::DrawSelected() || Pressed(); }

void TdxBarColorComboControl::Draw(gui::HDC dc, const gui::TRect& r, TdxBarDrawMode mode) {
  TdxBarComboControl::Draw(dc, r, mode);
  gui::TRect button, face;
  if (!ButtonShown(&button, &face)) {
    // Cleared so that no rectangle from an earlier drawing outlives the button.
    FCustomColorButtonRect = {};
    return;
  }
  FCustomColorButtonRect = face;
  TCustomdxBarControl* parent = Parent();
  const gui::HBRUSH background = parent->BkBrush() ? parent->BkBrush() : parent->GetBarBrush();
  gui::FrameRect(dc, button, background);
  // Inset at top and bottom only, which makes the background frame two pixels thick there and one
  // at the sides.
  gui::FrameRect(dc, ::Rect(button.Left, button.Top + 1, button.Right, button.Bottom - 1), background);
  if (DrawSelected())
    DrawFramedRect(dc, face, gui::GetSysColorBrush(::COLOR_HIGHLIGHT), parent->GetSelBrush());
  else
    DrawFramedRect(dc, face, background, background);
  const TCustomColorButtonLayout layout = LayoutCustomColorButton(ItemLink()->ItemRect);
  gui::HBRUSH dots = gui::GetSysColorBrush(GetEnabled() ? ::COLOR_BTNTEXT : ::COLOR_BTNSHADOW);
  for (const gui::TRect& dot : layout.Dots) gui::FillRect(dc, dot, dots);
}

void TdxBarColorComboControl::MouseDown(bool byMouse) {
  TCustomdxBarControl* parent = Parent();
  TxpBarColorCombo* combo = ColorCombo();
  gui::TRect face;
  // Only the face counts, not the one-pixel rim around it. Presses that do not come from the mouse
  // go to the combo.
  if (byMouse && parent && combo && ButtonShown(nullptr, &face) && face.Contains(parent->LastButtonDownPoint())) {
    // Set before the click runs, so that the Click belonging to this press is swallowed whenever
    // it arrives.
    FPressedOnButton = true;
    ClickCustomColorButton(*combo, this);
    return;
  }
  TdxBarComboControl::MouseDown(byMouse);
}

void TdxBarColorComboControl::Click() {
  if (FPressedOnButton) {
    // The release of a press on the button: the button's click ran at the press.
    FPressedOnButton = false;
    return;
  }
  TdxBarComboControl::Click();
}

bool TdxBarColorComboControl::EditMessage(gui::TMessage& msg) {
  TxpBarColorCombo* combo = ColorCombo();
  // A negative key state means that Ctrl is down. Enter without Ctrl goes on to the combo's own
  // handling.
  if (combo && msg.Msg == gui::WM_KEYDOWN && msg.WParam == gui::VK_RETURN && gui::GetKeyState(gui::VK_CONTROL) < 0) {
    ClickCustomColorButton(*combo, this);
    return false;
  }
  return TdxBarComboControl::EditMessage(msg);
}

// ---- The container item's control ----

TdxBarControlContainerControl::~TdxBarControlContainerControl() { DetachHolder(false); }

TxpBarControlContainerItem* TdxBarControlContainerControl::Container() const {
  return dynamic_cast<TxpBarControlContainerItem*>(Item());
}

bool TdxBarControlContainerControl::CanSelect() const {
  TCustomdxBarControl* parent = Parent();
  // Outside customizing the container cannot be selected.
  return parent && parent->GetIsCustomizing() && TdxBarItemControl::CanSelect();
}

int TdxBarControlContainerControl::GetHeight() {
  TxpBarControlContainerItem* item = Container();
  TCustomdxBarControl* parent = Parent();
  if (!item || !parent) return 0;
  if (item->Control()) return item->Control()->Height();
  const int h = parent->TextSize();
  // An empty container on a toolbar is at least as high as a button: text size 17 and button
  // height 22 give 22, while in a menu it stays 17.
  return parent->IsToolbar() && GetBarManager() ? std::max(h, GetBarManager()->ButtonHeight()) : h;
}

int TdxBarControlContainerControl::GetWidth() {
  TxpBarControlContainerItem* item = Container();
  TCustomdxBarControl* parent = Parent();
  if (!item || !parent) return 0;
  if (item->Control()) return item->Control()->Width();
  const int text = parent->Canvas().TextWidth(RemoveAmpersands(item->Name()));
  // A name 60 pixels wide with text size 17 gives 60 + 34 + 15 = 109 in a menu.
  if (parent->IsMenuWindow()) return text + 2 * parent->TextSize() + 15;
  return text + parent->Canvas().Font().Size();
}

void TdxBarControlContainerControl::Draw(gui::HDC dc, const gui::TRect& r, TdxBarDrawMode mode) {
  TxpBarControlContainerItem* item = Container();
  TCustomdxBarControl* parent = Parent();
  if (!item || !parent) return;
  if (item->Control()) {
    PlaceControl();
    return;
  }
  const gui::HBRUSH background = parent->BkBrush() ? parent->BkBrush() : parent->GetBarBrush();
  gui::FrameRect(dc, r, gui::GetSysColorBrush(::COLOR_BTNSHADOW));
  const gui::TRect inner = ::Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  gui::FillRect(dc, inner, background);
  gui::HBRUSH hatch = gui::CreateHatchBrush(gui::HS_BDIAGONAL, gui::GetSysColor(::COLOR_BTNSHADOW));
  // Transparent mode lets the background filled above show between the hatch lines. The old mode
  // is restored and the created brush deleted once the fill is done.
  const int oldMode = gui::SetBkMode(dc, gui::TRANSPARENT);
  gui::FillRect(dc, inner, hatch);
  gui::SetBkMode(dc, oldMode);
  gui::DeleteObject(hatch);
  const bool selected = DrawSelected();
  gui::TRect text = inner;
  text.Left += 2;
  DrawItemText(dc, item->Name(), text, gui::GetSysColor(selected ? ::COLOR_HIGHLIGHT : ::COLOR_BTNTEXT),
               mode == TdxBarDrawMode::dmRotated, true);
}

void TdxBarControlContainerControl::PlaceControl() {
  TxpBarControlContainerItem* item = Container();
  TCustomdxBarControl* parent = Parent();
  // Moving and showing windows can cause another Draw, which would come back here; the flag stops
  // that recursion.
  if (FInPlaceControl || !item || !item->Control() || !parent || !parent->HandleAllocated()) return;
  FInPlaceControl = true;
  // Keeps the item from recording the bounds given below as the control's own size change.
  item->Placing = true;
  try {
    gui::TCustomForm* holder = item->Place();
    const gui::TRect r = ItemLink()->ItemRect;
    // Must be read before SetParentWindow, which would make the answer true in any case.
    const bool onThisBar = holder->ParentWindow() == parent->Handle();
    // The item has one holder for all its links. A link with an empty rectangle claims it only
    // when it is the sole link, so it does not pull the holder away from a bar that shows it.
    if (!r.IsEmpty() || item->GetLinkCount() == 1) holder->SetParentWindow(parent->Handle());
    if (!r.IsEmpty() || onThisBar) {
      const gui::TPoint origin = parent->ClientToScreen({r.Left, r.Top});
      holder->SetBounds(origin.X, origin.Y, r.Width(), r.Height());
    }
    gui::TControl* control = item->Control();
    control->SetParent(holder);
    if (!r.IsEmpty()) {
      control->SetBounds(0, 0, r.Width(), r.Height());
      control->SetVisible(true);
    }
    holder->SetColor(parent->Color());
    holder->SetVisible(true);
    // Shows the holder without activating it, so the active window keeps its place.
    if (holder->HandleAllocated()) gui::ShowWindow(holder->Handle(), gui::SW_SHOWNOACTIVATE);
  } catch (...) {
    // Both flags are cleared on failure too; otherwise later placings would return at once and
    // size changes would go unrecorded.
    item->Placing = false;
    FInPlaceControl = false;
    throw;
  }
  item->Placing = false;
  FInPlaceControl = false;
}

void TdxBarControlContainerControl::DetachHolder(bool recreateControl) {
  TxpBarControlContainerItem* item = Container();
  TCustomdxBarControl* parent = Parent();
  // HasPlace is asked first because Place would create a holder just to take it off.
  if (!item || !item->HasPlace() || !parent || !parent->HandleAllocated()) return;
  gui::TCustomForm* holder = item->Place();
  // Another bar may have taken the holder since; it is then left where it is.
  if (holder->ParentWindow() != parent->Handle()) return;
  if (recreateControl)
    if (auto* win = dynamic_cast<gui::TWinControl*>(item->Control()); win && win->HandleAllocated())
      win->DestroyHandle();  // made again when the control shows next
  // Hidden before it loses its parent window, so it does not remain on screen by itself.
  holder->SetVisible(false);
  if (holder->HandleAllocated()) gui::ShowWindow(holder->Handle(), gui::SW_HIDE);
  holder->SetParentWindow(nullptr);
}

// Destroying a window destroys its child windows as well, so the holder has to leave the bar
// before the bar's handle goes.
void TdxBarControlContainerControl::BeforeDestroyParentHandle() { DetachHolder(true); }

// ---- Registration ----

const TdxBarItemControlClassInfo ColorComboControlClass{
    "TdxBarColorComboControl",
    [](TdxBarItemLink* link) -> TdxBarItemControl* { return new TdxBarColorComboControl(link); }};
const TdxBarItemControlClassInfo ControlContainerControlClass{
    "TdxBarControlContainerControl",
    [](TdxBarItemLink* link) -> TdxBarItemControl* { return new TdxBarControlContainerControl(link); }};

void RegisterControlLibraryBarControls() {
  // The items module receives pointers to these class records, not copies made here, so the
  // records must outlive the registration; their namespace scope sees to that.
  RegisterControlLibraryBarItems(&ColorComboControlClass, &ComboControlClass, &ControlContainerControlClass);
}

void UnregisterControlLibraryBarControls() { UnregisterControlLibraryBarItems(); }

}  // namespace xpbars
