// One button of the panels-holder strip in a document window's status bar. A button stands for
// one panel category: entry i of its three lists (caption, sub-category, view name) describes the
// category's i-th panel. The window builds the buttons (GUIDocFormPanelButtons.cpp); a click shows
// or hides the one panel, or opens a menu of the category's panels. Main thread.
#pragma once

#include <functional>
#include <string>

#include "base/RT_Classes.h"
#include "platform/Geometry.h"
#include "xp/controls/XPButton.h"

namespace xpbars {
class TdxBarPopupMenu;
}

// One category of the strip (an entry of TDocumentForm::GetPanelsList): its panels' captions, each
// with its view component as object.
class TPanelCategoryList : public TObject {
 public:
  ::TStringList Panels;
};

class TPanelsHolderXPButton : public TXPButton {
 public:
  explicit TPanelsHolderXPButton(gui::TComponent* owner);
  std::string ClassName() const override { return "TPanelsHolderXPButton"; }

  // Takes the panels in list order: each string is a panel's caption, its object the panel's view
  // component (an object that is no view component gives an empty sub-category and view name).
  void SetViews(const ::TStringList& panels);
  int PanelCount() const { return FNames.Count(); }
  const ::TStringList& Captions() const { return FCaptions; }
  const ::TStringList& SubCategories() const { return FSubCategories; }
  const ::TStringList& Names() const { return FNames; }

 private:
  ::TStringList FSubCategories;  // empty entries for panels without one
  ::TStringList FCaptions;
  ::TStringList FNames;
};

// How the menu of a button with several panels is shown (default: the menu's own Popup at the
// point, which returns when the menu has closed); empty restores the default. Answers the one
// installed before.
using TPanelsMenuShower = std::function<void(xpbars::TdxBarPopupMenu& menu, TPoint screen)>;
TPanelsMenuShower SetPanelsMenuShower(TPanelsMenuShower shower);
// The installed shower; empty for the default.
const TPanelsMenuShower& PanelsMenuShower();
