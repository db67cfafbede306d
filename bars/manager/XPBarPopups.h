// The two menus the bar module makes for itself: the toolbars popup (the list of a manager's bars,
// opened by a right click on a dock or a bar) and the customising popup (the editing entries of a
// link, opened by a right click while customising). Both are menu windows that own their link
// collection and never count as customising; their entries are temporary button items.
#pragma once

#include <memory>

#include "bars/manager/XPBarSubMenu.h"

namespace xpbars {

class TxpBarButton;

// A menu window with a link collection of its own (freed with the window).
class TdxBarOwnLinksPopup : public TdxBarSubMenuControl {
 public:
  // Frees the temporary items of earlier popups that nothing shows any more, then makes the links.
  explicit TdxBarOwnLinksPopup(TxpBarManager* manager);
  ~TdxBarOwnLinksPopup() override;
  std::string ClassName() const override { return "TdxBarOwnLinksPopup"; }
  bool GetIsCustomizing() const override { return false; }
  TdxBarItemLinks* OwnLinks() const { return FOwnLinks.get(); }
  // Makes the entries' controls and shows the window with its left-top corner at the point.
  void ShowAt(gui::TPoint screen);

 private:
  std::unique_ptr<TdxBarItemLinks> FOwnLinks;
};

class TdxBarToolbarsPopup : public TdxBarOwnLinksPopup {
 public:
  using TdxBarOwnLinksPopup::TdxBarOwnLinksPopup;
  std::string ClassName() const override { return "TdxBarToolbarsPopup"; }
};

class TdxBarCustomizingPopup : public TdxBarOwnLinksPopup {
 public:
  // The six entries for the link (nil: the popup was opened over no link).
  TdxBarCustomizingPopup(TxpBarManager* manager, TdxBarItemLink* link);
  std::string ClassName() const override { return "TdxBarCustomizingPopup"; }
  TdxBarItemLink* Link() const { return FLink; }

 private:
  TdxBarItemLink* FLink;
};

// Makes a temporary button for a popup: owned by the manager, listed with the temporary items.
TxpBarButton* MakeTemporaryButton(TxpBarManager* manager, std::string_view caption, intptr_t tag);

// Opens the toolbars popup of the manager at the screen point: nothing (and the popup freed at
// once) when it would have no entries, else the manager's menus close first.
void ShowToolbarsPopup(TxpBarManager* manager, gui::TPoint screen);

// Opens the customising popup for the link (nil: over no link) at the screen point.
void ShowCustomizingPopup(TxpBarManager* manager, TdxBarItemLink* link, gui::TPoint screen);

}  // namespace xpbars
