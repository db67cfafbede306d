/*
 * Carries values between bar items and the server action each is bound to, in both directions.
 * Inward, the action's extra state reaches ExtraStateChanged, which raises FChanging while the
 * item's TakeExtraState picks out the reserved names it knows. Outward, a Change that happens with
 * FChanging down goes through Send to the action's LaunchToSetValue. That flag is what keeps a
 * value the command has just set from being launched straight back at it. RegisterPLBarItems has
 * to run before CreatePLBarItem can find these classes by their editor kind.
 */
#include "gui/commands/PLBarItems.h"

#include <algorithm>

#include "gui/commands/BarBuilder.h"
#include "gui/commands/PLBarDynamicItems.h"
#include "bars/manager/XPBarControls.h"
#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarsModule.h"
#include "bars/manager/XPItemControls.h"
#include "platform/SafeCall.h"
#include "common/RT_StrUtils.h"
#include "common/Rt_Param.h"
#include "platform/gui/ColorNames.h"
#include "bars/items/XPBarItemControls.h"
#include "xp/controls/SelectColorDlg.h"
#include "xp/controls/XPColorTables.h"

namespace plbars {

// The new action is stored before its extra state is passed on, because
// TPLBarColorCombo::TakeExtraState reads FServerAction and not its argument. A null action only
// unbinds; binding the same action again takes the item out and puts it back at the end of the
// client list.
void BindBarItemToServerAction(gui::TComponent* item, TCustomServerAction*& stored, TCustomServerAction* action) {
  if (stored) stored->UnregisterExtraStateHandler(item);
  if (action) action->RegisterExtraStateHandler(item);
  stored = action;
  if (action)
    if (IPLBarItem* bound = PLBarItemOf(item)) bound->ExtraStateChanged(action->ExtraState());
}

template <class Base>
HRESULT TPLBarItem<Base>::SetServerAction(TCustomServerAction* action) {
  return SafeCall([&] { BindServerAction(action); });
}

template <class Base>
HRESULT TPLBarItem<Base>::ExtraStateChanged(const std::string& extraState) {
  // WhileChanging sits inside SafeCall, so FChanging is already restored when an exception from
  // TakeExtraState gets there.
  return SafeCall([&] { WhileChanging(FChanging, [&] { TakeExtraState(extraState); }); });
}

// The two members above are defined in this .cpp, so other sources can link only against the bases
// instantiated here. An item over a further base needs a line of its own.
template class TPLBarItem<xpbars::TxpBarButton>;
template class TPLBarItem<xpbars::TxpBarColorCombo>;
template class TPLBarItem<xpbars::TxpBarFontNameCombo>;
template class TPLBarItem<xpbars::TxpBarCustomCombo>;

namespace {

// The value of a reserved name in the extra state; false when absent.
bool ReservedValue(const std::string& extraState, std::string_view name, std::string& value) {
  return GetParameterValueFromString(extraState, name, value);
}

void Send(TCustomServerAction* action, const std::string& value) {
  if (action) action->LaunchToSetValue(value);
}

}  // namespace

// ---- Button ----

const gui::TComponentClassInfo TPLBarButton::Class = PLClassInfoOf<TPLBarButton>("TPLBarButton");

TPLBarButton::TPLBarButton(gui::TComponent* owner) : TPLBarItem(owner) { SetButtonStyle(xpbars::bsChecked); }

// ---- Colour combo ----

const gui::TComponentClassInfo TPLBarColorCombo::Class = PLClassInfoOf<TPLBarColorCombo>("TPLBarColorCombo");

TPLBarColorCombo::TPLBarColorCombo(gui::TComponent* owner) : TPLBarItem(owner) {
  SetShowCustomColorButton(true);
  // Filling the list and selecting the entry count as the item's own change, so a Change they
  // raise sends nothing.
  WhileChanging(FChanging, [&] {
    FillColorItems();
    SetItemIndex(IndexOfColor(Color()));
  });
}

void TPLBarColorCombo::FillColorItems() {
  Items().BeginUpdate();
  Items().Clear();
  // An entry's position equals its table index, which ColorOfIndex and IndexOfColor both rely on.
  for (int i = 0; i < 256; ++i) Items().Add(std::to_string(i));
  Items().EndUpdate();
}

gui::TColor TPLBarColorCombo::ColorOfIndex(int index) const {
  // IndexOfColor gives -1 for a colour outside the table; turned back here, -1 yields the colour
  // the combo already has, so a custom colour survives the round trip.
  if (index < 0 || index > 255) return Color();
  return GetClientGridColor(index);
}

int TPLBarColorCombo::IndexOfColor(gui::TColor color) const {
  for (int i = 0; i < 256; ++i)
    if (GetClientGridColor(i) == color) return i;
  return -1;
}

void TPLBarColorCombo::Change() {
  TPLBarItem::Change();
  if (!FChanging) Send(FServerAction, gui::ColorToString(Color()));
}

void TPLBarColorCombo::DoClick() {
  gui::TColor color = Color();
  // FChanging is down here, so a Change raised by SetColor sends the picked colour to the command.
  if (ShowSelectColorDialog(color)) SetColor(color);
}

void TPLBarColorCombo::TakeExtraState(const std::string&) {
  std::string value;
  // The value comes from the action's stored state, which TCustomServerAction::Update sets before
  // it notifies its clients.
  if (!FServerAction || !ReservedValue(FServerAction->ExtraState(), "_Value_", value)) return;
  // A value that is present but empty blanks the text; an absent one has already returned and
  // leaves the item as it was.
  if (value.empty()) {
    if (!Text().empty()) SetText("");
    return;
  }
  gui::TColor color = 0;
  if (gui::TryStringToColor(value, color) && color != Color()) SetColor(color);
}

// ---- Font name combo ----

const gui::TComponentClassInfo TPLBarFontNameCombo::Class = PLClassInfoOf<TPLBarFontNameCombo>("TPLBarFontNameCombo");

TPLBarFontNameCombo::TPLBarFontNameCombo(gui::TComponent* owner) : TPLBarItem(owner) { DelayedFontNamesLoad = true; }

void TPLBarFontNameCombo::Change() {
  TPLBarItem::Change();
  if (!FChanging) Send(FServerAction, Text());
}

void TPLBarFontNameCombo::DoClick() {
  if (FServerAction) FServerAction->LaunchEditor();
}

void TPLBarFontNameCombo::TakeExtraState(const std::string& extraState) {
  std::string value;
  if (!ReservedValue(extraState, "_Value_", value) || value == Text()) return;
  // The constructor delays the font list; it is loaded here, before SetText, when the first
  // non-empty value that differs from the text arrives.
  if (!value.empty() && !FontNamesLoaded()) LoadFontNames();
  SetText(value);
}

// ---- Font size combo ----

const char* const FontSizes[16] = {"8",  "9",  "10", "11", "12", "14", "16", "18",
                                   "20", "22", "24", "26", "28", "36", "48", "72"};

const gui::TComponentClassInfo TPLBarFontSizeCombo::Class = PLClassInfoOf<TPLBarFontSizeCombo>("TPLBarFontSizeCombo");

TPLBarFontSizeCombo::TPLBarFontSizeCombo(gui::TComponent* owner) : TPLBarItem(owner) {
  Items().BeginUpdate();
  for (const char* size : FontSizes) Items().Add(size);
  Items().EndUpdate();
}

void TPLBarFontSizeCombo::Change() {
  TPLBarItem::Change();
  if (!FChanging) Send(FServerAction, Text());
}

void TPLBarFontSizeCombo::DoClick() {
  // The combo's own click handler runs first; executing the bound action as well would launch the
  // command a second time without any value.
  if (OnClick) OnClick(this);
  if (FServerAction) FServerAction->LaunchEditor();
}

void TPLBarFontSizeCombo::TakeExtraState(const std::string& extraState) {
  std::string value;
  if (ReservedValue(extraState, "_Value_", value) && value != Text()) SetText(value);
}

// ---- Combo and history combo ----

const gui::TComponentClassInfo TPLBarCombo::Class = PLClassInfoOf<TPLBarCombo>("TPLBarCombo");
const gui::TComponentClassInfo TPLBarHistoryCombo::Class = PLClassInfoOf<TPLBarHistoryCombo>("TPLBarHistoryCombo");

TPLBarCombo::TPLBarCombo(gui::TComponent* owner) : TPLBarItem(owner) { Items().SetCaseSensitive(false); }

void TPLBarCombo::Change() {
  TPLBarItem::Change();
  if (!FChanging) SendText();
}

void TPLBarCombo::DoClick() { SendText(); }

void TPLBarCombo::DropDown(int x, int y) {
  // FullUpdate asks the command for its list, and the answer comes back through TakeExtraState, so
  // the entries are replaced before the base opens the list.
  if (FServerAction) FServerAction->FullUpdate();
  TPLBarItem::DropDown(x, y);
}

void TPLBarCombo::SendText() { Send(FServerAction, Text()); }

void TPLBarCombo::TakeExtraState(const std::string& extraState) {
  std::string value;
  if (ReservedValue(extraState, "_Value_", value) && value != Text()) SetText(value);
  // The list is taken whole, however long (the commands' lists are not cut to a fixed buffer).
  std::string list;
  // Without "_ListItems_" the old entries stay; when it is present they are all replaced.
  if (!ReservedValue(extraState, "_ListItems_", list)) return;
  Items().BeginUpdate();
  Items().Clear();
  for (const std::string& entry : ParseCommaText(list)) Items().Add(entry);
  Items().EndUpdate();
}

void TPLBarHistoryCombo::SendText() {
  // The launch below runs with FChanging down again, so a Change it causes would come back here
  // and launch once more; FExecuting ends such a nested call.
  if (FExecuting) return;
  WhileChanging(FExecuting, [&] {
    const std::string text = Text();
    WhileChanging(FChanging, [&] {
      // With the entries a, b, c, the text "c" is found at 2 and moved, giving c, a, b; "d" is not
      // found and goes in front. The search ignores case, so "C" moves the existing "c" and adds
      // nothing.
      const int index = Items().IndexOf(text);
      if (index < 0) Items().Insert(0, text);
      else if (index > 0) Items().Move(index, 0);
    });
    TPLBarCombo::SendText();
  });
}

// ---- Registration ----

namespace {

// The font size combo's control: as wide as "72" in the bar's font with the arrow and 14 pixels.
class TdxBarFontSizeComboControl : public xpbars::TdxBarComboControl {
 public:
  using TdxBarComboControl::TdxBarComboControl;
  int GetWidth() override {
    xpbars::TCustomdxBarControl* parent = Parent();
    // Without a parent bar there is no canvas to measure on.
    if (!parent) return TdxBarComboControl::GetWidth();
    return CaptionPartWidth() + parent->Canvas().TextWidth("72") + parent->ComboBoxArrowWidth() + 14;
  }
};

const xpbars::TdxBarItemControlClassInfo FontSizeComboControlClass{
    "TdxBarFontSizeComboControl",
    [](xpbars::TdxBarItemLink* link) -> xpbars::TdxBarItemControl* { return new TdxBarFontSizeComboControl(link); }};

}  // namespace

void RegisterPLBarItems() {
  RegisterPLBarItemClass("", &TPLBarButton::Class, &xpbars::ButtonControlClass);
  RegisterPLBarItemClass("ColorCombo", &TPLBarColorCombo::Class, &xpbars::ColorComboControlClass);
  RegisterPLBarItemClass("FontNameCombo", &TPLBarFontNameCombo::Class, &xpbars::ComboControlClass);
  RegisterPLBarItemClass("FontSizeCombo", &TPLBarFontSizeCombo::Class, &FontSizeComboControlClass);
  RegisterPLBarItemClass("Combo", &TPLBarCombo::Class, &xpbars::ComboControlClass);
  RegisterPLBarItemClass("HistoryCombo", &TPLBarHistoryCombo::Class, &xpbars::ComboControlClass);
  RegisterPLBarItemClass("DropDown", &TPLBarDropDownButton::Class, &xpbars::ButtonControlClass);
  // The dynamic button has no editor kind, so CreatePLBarItem cannot make it; only its control is
  // registered, and the check keeps a repeated call from registering it twice.
  if (!xpbars::BarItemControlClassOf(&TPLBarDynamicButton::Class))
    xpbars::RegisterBarItemClass(&TPLBarDynamicButton::Class, &xpbars::ButtonControlClass);
  RegisterBarBuilderItems();
  InstallServerActionsAsFormActions();
}

}  // namespace plbars
