// Button groups (SetDown, new state d): ignored when unchanged, or when d is set and the button is
// not bsChecked. A bsChecked button with a group index (outside loading): going down raises the
// group's down button afterwards; going up is allowed only with AllowAllUp or another button of
// the group down.
#include "bars/manager/XPBarItems.h"

#include "bars/manager/XPBarControls.h"
#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarPopupMenu.h"
#include "bars/manager/XPBarSubMenu.h"
#include "bars/manager/XPBarSubItems.h"
#include "bars/manager/XPBars.h"
#include "bars/manager/XPBarsModule.h"
#include "bars/manager/XPItemControls.h"
#include "platform/gui/Forms.h"

namespace xpbars {

const gui::TComponentClassInfo TxpBarItem::Class = gui::ComponentClassOf<TxpBarItem>("TxpBarItem");
const gui::TComponentClassInfo TxpBarButton::Class = gui::ComponentClassOf<TxpBarButton>("TxpBarButton");

// Only the first match of each goes: "&Save &As..." becomes "Save &As". SetCaption compares this
// form with the hint to see whether the hint still follows the caption.
std::string PlainCaption(std::string_view caption) {
  std::string s(caption);
  if (const auto amp = s.find('&'); amp != std::string::npos) s.erase(amp, 1);
  if (const auto dots = s.find("..."); dots != std::string::npos) s.erase(dots, 3);
  return s;
}

// The false argument makes the action's values overwrite the item's, even those the item has set
// for itself.
void TdxBarItemActionLink::Change() {
  gui::TActionLink::Change();
  if (FClient && FAction) FClient->ActionChange(FAction, false);
}

// ---- TxpBarItem ----

namespace {
// A form without a manager of its own falls through to the list, so the item can end up with the
// manager of another form.
TxpBarManager* ManagerForOwner(gui::TComponent* owner) {
  if (auto* m = dynamic_cast<TxpBarManager*>(owner)) return m;
  if (auto* form = dynamic_cast<gui::TCustomForm*>(owner))
    if (TxpBarManager* m = TxpBarManager::BarManagerByForm(form)) return m;
  return BarManagerList().GetBarManager(0);
}
}  // namespace

TxpBarItem::TxpBarItem(gui::TComponent* owner) : gui::TComponent(owner), FGlyph(std::make_unique<gui::TBitmap>()) {
  // SetGlyph relies on this handler to reach the controls, since it makes no GlyphChanged call
  // itself.
  FGlyph->OnChange = [this](::TObject*) { GlyphChanged(); };
  // In this constructor the BarManagerChanged call inside SetBarManager runs the base version; an
  // override in a derived class is not reached yet.
  SetBarManager(ManagerForOwner(owner));
}

// OnDestroy runs first, while the links, the manager and the action link are still in place for
// the handler. The loop over FLinks ends only because a link's destructor takes the link out of
// its item's list.
TxpBarItem::~TxpBarItem() {
  Destroying();
  if (OnDestroy) OnDestroy(this);
  RemoveTemporaryItem(this);
  while (!FLinks.empty()) delete FLinks.back();
  SetBarManager(nullptr);
  FActionLink.reset();
  // The handler captures this, so it is cut off before the members are destroyed.
  FGlyph->OnChange = nullptr;
}

// An item is in the list of one manager at most: it leaves the old list before it is appended to
// the new one. The manager's destructor depends on this too, as deleting an item must shrink
// FItems for its loop to end.
void TxpBarItem::SetBarManager(TxpBarManager* manager) {
  if (manager == FBarManager) return;
  if (FBarManager) std::erase(FBarManager->FItems, this);
  FBarManager = manager;
  if (FBarManager) FBarManager->FItems.push_back(this);
  BarManagerChanged();
}

TdxBarItemLink* TxpBarItem::GetLinks(int index) const {
  return index >= 0 && index < GetLinkCount() ? FLinks[static_cast<std::size_t>(index)] : nullptr;
}

// The first link whose control is active wins; null when none of them has an active control.
TdxBarItemLink* TxpBarItem::GetCurItemLink() const {
  for (TdxBarItemLink* link : FLinks)
    if (link->Control() && link->Control()->Active()) return link;
  return nullptr;
}

bool TxpBarItem::GetActuallyVisible() const {
  return FVisible == ivAlways || (FVisible == ivInCustomizing && FBarManager && FBarManager->GetIsCustomizing());
}

// Walks a copy of the list, so f may add or remove links without upsetting the loop. The copy
// holds plain pointers, so f must not free a link that is still to be visited.
void TxpBarItem::ForEachControl(const std::function<void(TdxBarItemLink*, TdxBarItemControl*)>& f) const {
  for (TdxBarItemLink* link : std::vector<TdxBarItemLink*>(FLinks))
    if (link->Control()) f(link, link->Control());
}

// The short hint, the part before "|", follows the caption as long as it is empty with the whole
// hint or equals the old plain caption. With caption "&Open..." and hint "Open|Opens a file", the
// new caption "&Load..." gives "Load|Opens a file"; a short hint "Fetch" would stay. Sub-menu
// items leave their hint alone, and during loading neither the hint nor the controls are touched.
void TxpBarItem::SetCaption(std::string_view caption) {
  if (caption == FCaption) return;
  if (IsLoading()) {
    FCaption = caption;
    return;
  }
  if (!dynamic_cast<TCustomxpBarSubItem*>(this)) {
    const std::string oldPlain = PlainCaption(FCaption);
    // Without a "|" this is npos, and substr then yields the whole hint as the short part.
    const auto bar = FHint.find('|');
    const std::string shortPart = FHint.substr(0, bar);
    if (FHint.empty() || shortPart == oldPlain)
      FHint = PlainCaption(caption) + (bar == std::string::npos ? std::string() : FHint.substr(bar));
  }
  FCaption = caption;
  CaptionChanged();
}

void TxpBarItem::SetDescription(std::string_view text) { FDescription = text; }

void TxpBarItem::SetEnabled(bool value) {
  if (value == FEnabled) return;
  FEnabled = value;
  if (!IsLoading()) EnabledChanged();
}

void TxpBarItem::SetGlyph(const gui::TBitmap* glyph) {
  if (glyph)
    FGlyph->Assign(glyph);
  else
    FGlyph->Assign(nullptr);
}

void TxpBarItem::SetImageIndex(int value) {
  if (value == FImageIndex) return;
  FImageIndex = value;
  if (!IsLoading()) GlyphChanged();
}

void TxpBarItem::SetShortCut(gui::TShortCut value) {
  if (value == FShortCut) return;
  FShortCut = value;
  if (!IsLoading()) ShortCutChanged();
}

// During loading the value is only put aside in FLoadedVisible; the manager's Loaded passes it
// back in here, which then updates lists and controls.
void TxpBarItem::SetVisible(TdxBarItemVisible value) {
  if (IsLoading()) {
    FLoadedVisible = value;
    return;
  }
  if (value == FVisible) return;
  FVisible = value;
  VisibleChanged();
}

void TxpBarItem::SetAlign(TdxBarItemAlign value) {
  if (value == FAlign) return;
  FAlign = value;
  if (!IsLoading()) AlignChanged();
}

gui::TBasicAction* TxpBarItem::GetAction() const { return FActionLink ? FActionLink->Action() : nullptr; }

// Removing the action drops the link but keeps the values already copied from it. While the item
// loads, the action fills only fields still at their defaults; later it overwrites them. The free
// notification lets Notification drop the link when the action is destroyed first.
void TxpBarItem::SetAction(gui::TBasicAction* action) {
  if (action == GetAction()) return;
  if (!action) {
    FActionLink.reset();
    return;
  }
  if (!FActionLink) FActionLink = MakeActionLink();
  FActionLink->SetAction(action);
  ActionChange(action, IsLoading());
  action->FreeNotification(this);
}

std::unique_ptr<TdxBarItemActionLink> TxpBarItem::MakeActionLink() { return std::make_unique<TdxBarItemActionLink>(this); }

// Links with a caption of their own (udCaption) are passed over, because the item's text is not
// what they show.
void TxpBarItem::CaptionChanged() {
  ForEachControl([](TdxBarItemLink* link, TdxBarItemControl* c) {
    if (!(link->UserDefine() & udCaption)) c->CaptionChanged();
  });
}

void TxpBarItem::GlyphChanged() {
  ForEachControl([](TdxBarItemLink* link, TdxBarItemControl* c) {
    if (!(link->UserDefine() & udGlyph)) c->GlyphChanged();
  });
}

void TxpBarItem::EnabledChanged() {
  ForEachControl([](TdxBarItemLink*, TdxBarItemControl* c) { c->Refresh(); });
}

void TxpBarItem::ShortCutChanged() {
  ForEachControl([](TdxBarItemLink*, TdxBarItemControl* c) { c->Refresh(); });
}

void TxpBarItem::AlignChanged() {
  ForEachControl([](TdxBarItemLink*, TdxBarItemControl* c) { c->Refresh(); });
}

// The selected control of the active bar is left out here and in RepaintBars.
void TxpBarItem::RepaintControls() {
  ForEachControl([](TdxBarItemLink*, TdxBarItemControl* c) {
    TCustomdxBarControl* bar = c->Parent();
    if (!(bar && bar == ActiveBarControl() && bar->SelectedControl() == c)) c->Repaint();
  });
}

void TxpBarItem::RepaintBars() {
  ForEachControl([](TdxBarItemLink*, TdxBarItemControl* c) {
    TCustomdxBarControl* bar = c->Parent();
    if (!bar) return;
    if (bar->SelectedControl() == c && bar == ActiveBarControl()) return;
    bar->Invalidate();
  });
}

// Collections are gathered without duplicates, so two links on the same bar cause one rebuild, not
// two. The lists are rebuilt before controls are made or destroyed.
void TxpBarItem::VisibleChanged() {
  std::vector<TdxBarItemLinks*> collections;
  for (TdxBarItemLink* link : FLinks)
    if (link->Links() && std::find(collections.begin(), collections.end(), link->Links()) == collections.end())
      collections.push_back(link->Links());
  for (TdxBarItemLinks* links : collections) links->RebuildLists();
  const bool shown = GetActuallyVisible();
  // A link needs both the item and its own Visible to get a control. The hiding announcement comes
  // before DestroyControl, since there is no control to announce afterwards.
  for (TdxBarItemLink* link : std::vector<TdxBarItemLink*>(FLinks)) {
    if (shown && link->Visible()) {
      link->CreateControl();
      if (link->Control()) link->Control()->Announce(true);
    } else {
      if (link->Control()) link->Control()->Announce(false);
      link->DestroyControl();
    }
  }
}

// CanClick is asked only on this path; DirectClick skips that question but still refuses a
// disabled item.
void TxpBarItem::Click() {
  if (CanClick()) DirectClick();
}

void TxpBarItem::DirectClick() {
  if (!FEnabled) return;
  // The manager hears of the click first, and if its handler throws, DoClick does not run.
  // Standard exceptions end at the application's handler instead of reaching the caller.
  try {
    if (FBarManager) FBarManager->DoClickItem(this);
    DoClick();
  } catch (const std::exception&) {
    if (gui::Application) gui::Application->HandleException(this);
  }
}

// An OnClick set on the item itself runs alone and the action is not executed. When OnClick was
// taken from the action, the link executes the action instead, and the copied handler is the
// fallback once the link is gone.
void TxpBarItem::DoClick() {
  if (!OnClick || FClickFromAction) {
    if (FActionLink) FActionLink->Execute(this);
    else if (OnClick) OnClick(this);
    return;
  }
  OnClick(this);
}

// With checkDefaults a field is taken only while it still has its default, so a button with
// caption "Open" and image index -1 keeps the caption and takes the action's image. Without it all
// the fields are replaced. Anything that is not a TCustomAction has no such values and is ignored.
void TxpBarItem::ActionChange(gui::TBasicAction* action, bool checkDefaults) {
  auto* a = dynamic_cast<gui::TCustomAction*>(action);
  if (!a) return;
  if (!checkDefaults || FCaption.empty()) SetCaption(a->Caption());
  if (!checkDefaults || FEnabled) SetEnabled(a->Enabled());
  // Must follow the caption: SetCaption may rewrite the hint, and in an unconditional update the
  // action's own hint has to win.
  if (!checkDefaults || FHint.empty()) FHint = a->Hint();
  if (!checkDefaults || FImageIndex == -1) SetImageIndex(a->ImageIndex());
  if (!checkDefaults || FShortCut == 0) SetShortCut(a->ShortCut());
  if (!checkDefaults || FVisible == ivAlways) SetVisible(a->Visible() ? ivAlways : ivNever);
  if (!checkDefaults || !OnClick) {
    OnClick = a->OnExecute;
    FClickFromAction = true;
  }
  // Does nothing outside an action update. Inside one, the first changed item takes the manager's
  // update lock, which EndActionUpdate releases.
  if (FBarManager) FBarManager->ActionUpdateLockUpdate();
}

// An action knows only shown or hidden, so for ivInCustomizing its visibility is left as it is.
void TxpBarItem::AssignToAction(gui::TCustomAction* action) const {
  if (!action) return;
  action->SetCaption(FCaption);
  action->SetEnabled(FEnabled);
  action->SetHint(FHint);
  action->SetImageIndex(FImageIndex);
  action->SetShortCut(FShortCut);
  if (FVisible == ivNever) action->SetVisible(false);
  else if (FVisible == ivAlways) action->SetVisible(true);
  action->OnExecute = OnClick;
}

// The action is applied with checkDefaults, so values that were loaded for the item win over those
// of the action. OnCreate fires last and sees the final values.
void TxpBarItem::Loaded() {
  gui::TComponent::Loaded();
  if (gui::TBasicAction* action = GetAction()) ActionChange(action, true);
  if (OnCreate) OnCreate(this);
}

void TxpBarItem::Notification(gui::TComponent* component, gui::TOperation operation) {
  gui::TComponent::Notification(component, operation);
  // Drops the link before its action pointer can dangle.
  if (operation == gui::TOperation::opRemove && FActionLink && component == FActionLink->Action()) FActionLink.reset();
}

// ---- TxpBarButton ----

TxpBarButton::TxpBarButton(gui::TComponent* owner) : TxpBarItem(owner) { FUnclickAfterDoing = true; }

namespace {
// Groups span the whole manager, not a single bar, and a group of 0 or less means no group. The
// calling button is visited as well, so f has to leave it out where that matters.
template <class F>
void ForEachGroupButton(TxpBarManager* manager, int group, F f) {
  if (!manager || group <= 0) return;
  for (int i = 0; i < manager->GetItemCount(); ++i)
    if (auto* b = dynamic_cast<TxpBarButton*>(manager->GetItem(i)); b && b->GroupIndex() == group) f(b);
}
}  // namespace

// Writes the field of the others directly; going through their setters would walk the group again
// for every button.
void TxpBarButton::SetAllowAllUp(bool value) {
  if (value == FAllowAllUp) return;
  FAllowAllUp = value;
  ForEachGroupButton(BarManager(), FGroupIndex, [&](TxpBarButton* b) { b->FAllowAllUp = value; });
}

// The button is raised before the style changes, because only a bsChecked button may be down.
// Writing FDown directly passes by the group rule that could refuse to raise it. Leaving bsChecked
// also leaves the group.
void TxpBarButton::SetButtonStyle(TdxBarButtonStyle style) {
  if (style == FButtonStyle) return;
  if (FDown) {
    FDown = false;
    DownChanged();
  }
  FButtonStyle = style;
  if (style != bsChecked) FGroupIndex = 0;
  ButtonStyleChanged();
}

// Take A and B in group 3 with A down. B.SetDown(true) picks A as the other button, lowers and
// refreshes B, then raises A. A.SetDown(false) instead finds no other button down and, without
// AllowAllUp, returns with nothing changed. During loading the group is not consulted.
void TxpBarButton::SetDown(bool value) {
  if (value == FDown || (value && FButtonStyle != bsChecked)) return;
  TxpBarButton* other = nullptr;
  if (FButtonStyle == bsChecked && FGroupIndex > 0 && !IsLoading()) {
    if (value) {
      ForEachGroupButton(BarManager(), FGroupIndex, [&](TxpBarButton* b) {
        if (b != this && b->FDown && !other) other = b;
      });
    } else {
      bool anotherDown = false;
      ForEachGroupButton(BarManager(), FGroupIndex, [&](TxpBarButton* b) { anotherDown |= b != this && b->FDown; });
      if (!FAllowAllUp && !anotherDown) return;
    }
  }
  FDown = value;
  DownChanged();
  if (other) {
    other->FDown = false;
    other->DownChanged();
  }
}

void TxpBarButton::SetDropDownEnabled(bool value) {
  if (value == FDropDownEnabled) return;
  FDropDownEnabled = value;
  DropDownEnabledChanged();
}

// The style has to be bsChecked before the index is set, otherwise 0 is stored. A down button is
// raised on a change, so it cannot bring a second down button into its new group.
void TxpBarButton::SetGroupIndex(int value) {
  const int stored = FButtonStyle == bsChecked ? value : 0;
  if (stored == FGroupIndex) return;
  FGroupIndex = stored;
  if (FDown) {
    FDown = false;
    DownChanged();
  }
}

void TxpBarButton::SetLowered(bool value) {
  if (value == FLowered) return;
  FLowered = value;
  RepaintBars();
}

void TxpBarButton::SetPaintStyle(TdxBarPaintStyle style) {
  if (style == FPaintStyle) return;
  FPaintStyle = style;
  PaintStyleChanged();
}

// On a bar the key works only if the link draws its caption, as otherwise no underlined letter is
// seen. Links outside a bar, as in menus, need only an enabled item.
bool TxpBarButton::AccessKeyAllowed(TdxBarItemLink* link) const {
  if (!FEnabled) return false;
  if (!link || !link->Links() || !link->Links()->OwnerBar()) return true;
  const TdxBarPaintStyle style = link->GetPaintStyle();
  return style == psCaption || style == psCaptionGlyph;
}

// With checkDefaults a button that is already down stays so; otherwise Down follows the action's
// Checked, within the rules of SetDown.
void TxpBarButton::ActionChange(gui::TBasicAction* action, bool checkDefaults) {
  TxpBarItem::ActionChange(action, checkDefaults);
  if (auto* a = dynamic_cast<gui::TCustomAction*>(action); a && (!checkDefaults || !FDown)) SetDown(a->Checked());
}

// The toggle comes before the base Click, so handlers already see the new Down. With an action
// that lacks AutoCheck the toggle is left to the action, whose Checked comes back through
// ActionChange. Enabled is tested here because the base looks at it only later.
void TxpBarButton::Click() {
  if (FEnabled && FButtonStyle == bsChecked) {
    auto* action = dynamic_cast<gui::TCustomAction*>(GetAction());
    if (!GetAction() || (action && action->AutoCheck)) SetDown(!FDown);
  }
  TxpBarItem::Click();
}

void TxpBarButton::ButtonStyleChanged() {
  ForEachControl([](TdxBarItemLink*, TdxBarItemControl* c) { c->Refresh(); });
}
void TxpBarButton::DownChanged() {
  ForEachControl([](TdxBarItemLink*, TdxBarItemControl* c) { c->Refresh(); });
}
void TxpBarButton::DropDownEnabledChanged() {
  ForEachControl([](TdxBarItemLink*, TdxBarItemControl* c) { c->Refresh(); });
}
void TxpBarButton::PaintStyleChanged() {
  ForEachControl([](TdxBarItemLink* link, TdxBarItemControl* c) {
    if (!(link->UserDefine() & udPaintStyle)) c->Refresh();
  });
}

// ---- Drop-down menus of buttons ----

void TxpBarButton::SetDropDownMenu(TdxBarPopupMenu* menu) {
  // Free notifications are moved from the old menu to the new one, so that Notification can clear
  // the pointer when the current menu is destroyed.
  if (menu == FDropDownMenu) return;
  if (FDropDownMenu) FDropDownMenu->RemoveFreeNotification(this);
  FDropDownMenu = menu;
  if (menu) menu->FreeNotification(this);
}

void TxpBarButton::Notification(gui::TComponent* component, gui::TOperation operation) {
  TxpBarItem::Notification(component, operation);
  if (operation == gui::TOperation::opRemove && component == FDropDownMenu) FDropDownMenu = nullptr;
}

void TxpBarButton::DropDown(TdxBarButtonControl* control, int x, int y, bool byMouse) {
  TdxBarPopupMenu* menu = FDropDownMenu;
  TdxBarItemLink* link = control ? control->ItemLink() : nullptr;
  TCustomdxBarControl* parent = control ? control->Parent() : nullptr;
  if (!menu || !link || !parent) return;
  const gui::TRect r = link->ItemRect;
  gui::TRect owner{};
  const bool onBar = !parent->IsMenuWindow();
  // Only the corner is converted to the screen; the size comes from the link. With the bar at
  // (100, 50) and an ItemRect of 10, 2, 40, 24 the owner rectangle is 110, 52, 140, 74. PopupEx
  // then gets height 22 and width 0 on a horizontal bar, height 0 and width 30 on a vertical one.
  if (onBar) {
    const gui::TPoint tl = parent->ClientToScreen({r.Left, r.Top});
    owner = ::Rect(tl.X, tl.Y, tl.X + r.Width(), tl.Y + r.Height());
  }
  const bool sideways = parent->IsMenuWindow() || parent->Vertical();
  // The menu's own setting is kept and put back. With its loop off, PopupEx returns while the
  // window is open, so the code below can still reach that window.
  const bool loop = menu->DontUseMessageLoop;
  menu->DontUseMessageLoop = true;
  menu->PopupEx(x, y, onBar ? &owner : nullptr, sideways ? 0 : r.Height(), sideways ? r.Width() : 0);
  menu->DontUseMessageLoop = loop;
  TdxBarSubMenuControl* window = menu->GetSubMenuControl();
  if (!window) return;
  window->DropDownButton = control;
  // Links without a control, disabled ones and those that cannot be selected are passed over.
  if (!byMouse && IsLiveBarControl(window))
    for (int i = 0; i < menu->ItemLinks()->Count(); ++i) {
      TdxBarItemControl* c = menu->ItemLinks()->GetItem(i)->Control();
      if (c && c->CanSelect() && c->GetEnabled()) {
        window->SelectByKey(c);
        break;
      }
    }
}

}  // namespace xpbars
