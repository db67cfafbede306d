// Customising mode of a manager and the customising popup of a link.
//
// Switching the mode rebuilds what the bars show (items visible only while customising appear or
// go), unless the run is a quick one (Alt and the mouse on a bar), which changes only the state.
// The popup's entries ask the Customize dialog's module through the customising hooks; with none
// set the insert, duplicate and edit entries do nothing and nothing is refused.
#include <vector>

#include "bars/manager/XPBarControls.h"
#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarItems.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarPopupMenu.h"
#include "bars/manager/XPBarPopups.h"
#include "bars/manager/XPBarSubItems.h"
#include "bars/manager/XPBars.h"
#include "bars/manager/XPBarsModule.h"

namespace xpbars {
namespace {

std::vector<TCustomdxBarControl*> BarWindowsOf(const TxpBarManager* manager) {
  std::vector<TCustomdxBarControl*> out;
  for (TCustomdxBarControl* c : LiveBarControls())
    if (c->BarManager() == manager) out.push_back(c);
  return out;
}

struct TCustomizingEntry {
  const char* Caption;
  bool BeginGroup;
};
constexpr TCustomizingEntry kCustomizingEntries[] = {
    {"Insert Drop Down...", false}, {"Insert Link", false}, {"Insert Duplicate", false},
    {"Edit...", true},              {"Begin Group", false}, {"Delete", true},
};

bool LinkMayChange(TxpBarManager* manager, TdxBarItemLink* link) {
  bool allowed = true;
  if (link && BarCustomizingHooks) BarCustomizingHooks->OnCustomizeCanChangeLink(manager, link, allowed);
  return allowed;
}

}  // namespace

void TxpBarManager::Customizing(bool show, bool quick) {
  if (show == FIsCustomizing) return;
  if (!quick)
    for (TCustomdxBarControl* c : BarWindowsOf(this)) {
      if (!IsLiveBarControl(c)) continue;
      if (c->IsActive()) c->HideAll();
      if (IsLiveBarControl(c)) c->DropControls();
    }
  FIsCustomizing = show;
  fInQuickCustomize = show && quick;
  if (!quick) {
    for (int i = 0; i < FBars->Count(); ++i) {
      TxpBar* bar = FBars->GetItem(i);
      bar->ItemLinks()->RebuildLists();
      if (TCustomdxBarControl* c = bar->GetControl(); c && c->HandleAllocated()) c->MakeControls();
    }
    for (TxpBarItem* item : std::vector<TxpBarItem*>(FItems))
      if (auto* sub = dynamic_cast<TCustomxpBarSubItem*>(item)) sub->ItemLinks()->RebuildLists();
    for (TdxBarPopupMenu* menu : FPopupMenus) menu->ItemLinks()->RebuildLists();
  }
  for (TCustomdxBarControl* c : BarWindowsOf(this)) {
    if (!c->HandleAllocated()) continue;
    if (quick)
      c->Invalidate();
    else
      c->RepaintBar();
  }
}

// ---- The customising popup ----

TdxBarCustomizingPopup::TdxBarCustomizingPopup(TxpBarManager* manager, TdxBarItemLink* link)
    : TdxBarOwnLinksPopup(manager), FLink(link) {
  const bool mayChange = LinkMayChange(manager, link);
  const bool withAction = link && link->Item() && link->Item()->GetAction();
  for (intptr_t i = 0; i < 6; ++i) {
    TxpBarButton* button = MakeTemporaryButton(manager, kCustomizingEntries[i].Caption, i);
    button->Data = TTypedRef::Of(link);
    bool enabled = mayChange;
    if (i == 1 || i == 2) enabled = enabled && withAction;
    button->SetEnabled(enabled);
    button->OnClick = [manager](::TObject* sender) { manager->CustomizingPopupClick(sender); };
    TdxBarItemLink* entry = OwnLinks()->Add();
    entry->SetItem(button);
    entry->SetBeginGroup(kCustomizingEntries[i].BeginGroup);
  }
}

void TxpBarManager::CustomizingPopupClick(::TObject* sender) {
  auto* item = dynamic_cast<TxpBarItem*>(sender);
  if (!item) return;
  TdxBarItemLink* link = item->Data.As<TdxBarItemLink>();
  IBarCustomizingHooks* hooks = BarCustomizingHooks;
  switch (item->Tag) {
    case 0:
      if (hooks) hooks->OnCustomizeInsertDropDown(this, link);
      break;
    case 1:
      if (hooks && link) hooks->OnCustomizeInsertLink(this, link);
      break;
    case 2:
      if (hooks && link) hooks->OnCustomizeInsertDuplicate(this, link);
      break;
    case 3:
      if (hooks && link) hooks->OnCustomizeEditLink(this, link);
      break;
    case 4:
      if (link) link->SetBeginGroup(!link->BeginGroup());
      break;
    case 5:
      if (!link) break;
      if (hooks) hooks->OnCustomizeLinkRemoved(this, link);
      delete link;
      break;
    default:
      break;
  }
}

void ShowCustomizingPopup(TxpBarManager* manager, TdxBarItemLink* link, gui::TPoint screen) {
  if (!manager) return;
  auto* popup = new TdxBarCustomizingPopup(manager, link);
  try {
    manager->DoShowCustomizingPopup(popup->OwnLinks());
  } catch (...) {
    delete popup;
    throw;
  }
  popup->OnCloseUp = [manager, link](::TObject*) {
    // Customising ended while the popup was open: the link's control stays selected no more.
    if (manager->GetIsCustomizing() || !link || !link->Control()) return;
    TCustomdxBarControl* bar = link->GetBarControl();
    if (!bar || bar->SelectedControl() != link->Control()) return;
    bar->SetSelectedControl(nullptr);
    if (manager->SelectedItem() == link->Control()) manager->SetSelectedItem(nullptr);
  };
  popup->ShowAt(screen);
}

}  // namespace xpbars
