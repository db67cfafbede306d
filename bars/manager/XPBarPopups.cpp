/*
 * Builds menu windows whose entries are temporary buttons, and fills one with a manager's bars.
 * Each window owns its link collection, and the links in turn hold the window while it is shown,
 * so teardown has to undo this ring in order. A button's Tag carries the bar's index from the
 * building of the list to the click.
 */
#include "bars/manager/XPBarPopups.h"

#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarItems.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBars.h"
#include "bars/manager/XPBarsModule.h"

namespace xpbars {

// ---- The window owning its links ----

TdxBarOwnLinksPopup::TdxBarOwnLinksPopup(TxpBarManager* manager) : TdxBarSubMenuControl(manager, nullptr) {
  FreeUnusedTemporaryItems();
  FOwnLinks = std::make_unique<TdxBarItemLinks>(manager, TTypedRef::Of(this));
  FItemLinks = FOwnLinks.get();
}

TdxBarOwnLinksPopup::~TdxBarOwnLinksPopup() {
  // Closing frees the window through its links (which have let go of it by then), or the window
  // is freed directly: either way the links go with it.
  if (FOwnLinks && FOwnLinks->BarControl() == this) FOwnLinks->ReleaseBarControl();
  if (HandleAllocated()) DestroyHandle();
  // Cleared before the links are freed, so the base destructor, which runs later, does not find a
  // dangling pointer.
  FItemLinks = nullptr;
  FOwnLinks.reset();
}

void TdxBarOwnLinksPopup::ShowAt(gui::TPoint screen) {
  // The links must hold the window before Show, as closing goes through them.
  FOwnLinks->AdoptBarControl(this);
  SetOwnerPlace(screen.X, screen.Y, 0, 0);
  Show();
}

TxpBarButton* MakeTemporaryButton(TxpBarManager* manager, std::string_view caption, intptr_t tag) {
  auto* button = new TxpBarButton(manager);
  AddTemporaryItem(button);
  button->SetCaption(caption);
  button->Tag = tag;
  return button;
}

// ---- The toolbars popup ----

void TxpBarManager::CreateToolbarsPopupList(TdxBarItemLinks* links) {
  for (int i = 0; i < FBars->Count(); ++i) {
    TxpBar* bar = FBars->GetItem(i);
    if (!bar->IsListedInToolbarsPopup() || bar->Hidden()) continue;
    // The tag is the index in FBars, not the place in the menu: if bar 1 is skipped, the second
    // entry carries 2.
    TxpBarButton* button = MakeTemporaryButton(this, bar->Caption(), i);
    button->SetButtonStyle(bsChecked);
    button->SetDown(bar->Visible());
    button->OnClick = [this](::TObject* sender) { ToolbarsPopupClick(sender); };
    links->Add()->SetItem(button);
  }
  DoShowToolbarsPopup(links);
}

void TxpBarManager::ToolbarsPopupClick(::TObject* sender) {
  auto* item = dynamic_cast<gui::TComponent*>(sender);
  if (!item) return;
  // Tested before the range check, since this tag is no bar index.
  if (item->Tag == kToolbarsPopupCustomizeTag) {
    Customizing(true, false);
    return;
  }
  // The number of bars may have changed since the list was built.
  if (item->Tag < 0 || item->Tag >= FBars->Count()) return;
  TxpBar* bar = FBars->GetItem(static_cast<int>(item->Tag));
  bar->SetVisible(!bar->Visible());
}

void ShowToolbarsPopup(TxpBarManager* manager, gui::TPoint screen) {
  if (!manager) return;
  auto* popup = new TdxBarToolbarsPopup(manager);
  try {
    // The popup is not yet held by its links here, so a failure has to free it directly.
    manager->CreateToolbarsPopupList(popup->OwnLinks());
  } catch (...) {
    delete popup;
    throw;
  }
  if (popup->OwnLinks()->VisibleItemCount() == 0) {
    delete popup;
    return;
  }
  manager->HideAll();
  popup->ShowAt(screen);
}

}  // namespace xpbars
