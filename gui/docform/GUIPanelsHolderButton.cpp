/*
 * Fills a strip button's three parallel lists from a panel list and keeps the one installed menu
 * shower. SetViews clears and refills the lists together, so index i means the same panel in each.
 */
#include "gui/docform/GUIPanelsHolderButton.h"

#include <utility>

#include "gui/panels/GUIViewComponent.h"

TPanelsHolderXPButton::TPanelsHolderXPButton(gui::TComponent* owner) : TXPButton(owner) {}

void TPanelsHolderXPButton::SetViews(const TStringList& panels) {
  FSubCategories.Clear();
  FCaptions.Clear();
  FNames.Clear();
  for (int i = 0; i < panels.Count(); ++i) {
    auto* view = dynamic_cast<TViewComponent*>(panels.Objects(i));
    FCaptions.Add(panels.Strings(i));
    FSubCategories.Add(view ? view->SubCategory() : std::string());
    FNames.Add(view ? view->ViewName() : std::string());
  }
}

namespace {

// A function-local static, so it exists on first use whatever the order of static initialisation.
TPanelsMenuShower& InstalledPanelsMenuShower() {
  static TPanelsMenuShower shower;
  return shower;
}

}  // namespace

TPanelsMenuShower SetPanelsMenuShower(TPanelsMenuShower shower) {
  return std::exchange(InstalledPanelsMenuShower(), std::move(shower));
}

const TPanelsMenuShower& PanelsMenuShower() { return InstalledPanelsMenuShower(); }
