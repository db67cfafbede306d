// The document window's panels-holder strip: the panel categories of the current document and
// project, one button per category in the client status bar, and a button's click (the one panel
// shown or hidden, or a menu of the category's panels, through the GUI manager).
#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "gui/commands/BarBuilder.h"
#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarItems.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarPopupMenu.h"
#include "bars/manager/XPBarSubItems.h"
#include "base/RT_Classes.h"
#include "base/RT_Text.h"
#include "common/RT_ClientServerInterface.h"
#include "gui/ClientGUIManager.h"
#include "gui/docform/GUIDocForm.h"
#include "gui/docform/GUIPanelsHolderButton.h"
#include "gui/panels/GUIPanelSection.h"
#include "gui/panels/GUIViewComponent.h"
#include "platform/gui/Winapi.h"
#include "xp/XPExtPanels.h"

namespace {

constexpr int kPanelButtonMinWidth = 45;
constexpr int kPanelButtonTextMargin = 8;
constexpr int kCollapseButtonRightGap = 4;

// The application object's GUI manager as servers reach it; nil without one.
ComPtr<IGUIManager> PanelsGUIManager() {
  ComPtr<IClient> client = GetClient();
  ComPtr<IGUIManager> manager;
  if (client) OleCheck(client->GetGUIManager(manager.Put()));
  return manager;
}

// Shows or hides the panel through the GUI manager, then focuses it. While the panel layout may not
// change a shown panel stays shown (showing stays allowed).
void ApplyPanelButtonChoice(const std::string& viewName, bool show) {
  ComPtr<IGUIManager> manager = PanelsGUIManager();
  if (!manager) return;
  if (show || PanelLayoutChangeAllowed()) OleCheck(manager->ShowPanel(viewName, Bool32(show)));
  OleCheck(manager->ApplyPanelOperation(viewName));
}

// Frees the category lists of a panels list however the caller leaves.
class TPanelsListRelease {
 public:
  explicit TPanelsListRelease(TStringList& panels) : FPanels(panels) {}
  ~TPanelsListRelease() { TDocumentForm::FreePanelsList(FPanels); }
  TPanelsListRelease(const TPanelsListRelease&) = delete;
  TPanelsListRelease& operator=(const TPanelsListRelease&) = delete;

 private:
  TStringList& FPanels;
};

}  // namespace

// ---- Panel categories ------------------------------------------------------------------------------

bool TDocumentForm::ShouldShowPanelButton(TViewComponent* view) {
  return view && !view->IsHelpPanel() && view->ButtonVisible();
}

void TDocumentForm::GetPanelsList(TStringList& panels) {
  ComPtr<IClientGUIManager> manager = GetGUIManager();
  if (!manager) return;
  TStringList views;
  OleCheck(manager->GetViews(CurrentDocument(), CurrentProject(), &views));
  for (int i = 0; i < views.Count(); ++i) {
    auto* view = dynamic_cast<TViewComponent*>(views.Objects(i));
    if (!ShouldShowPanelButton(view)) continue;
    view->UpdateCaption();
    std::string category = view->Category();
    if (category.empty()) category = "Other";
    int index = panels.IndexOf(category);
    if (index < 0) index = panels.AddObject(category, new TPanelCategoryList);
    static_cast<TPanelCategoryList*>(panels.Objects(index))->Panels.AddObject(view->Caption(), view);
  }
}

void TDocumentForm::FreePanelsList(TStringList& panels) {
  for (int i = 0; i < panels.Count(); ++i) delete panels.Objects(i);
  panels.Clear();
}

// ---- The strip ------------------------------------------------------------------------------------------

void TDocumentForm::UpdatePanelButtonsList() {
  if (FDestroying || !Panel_Buttons || !Button_Collapse) return;
  // The open menu reads its button's panels: the strip is rebuilt once the menu has closed.
  if (FPanelsButton) {
    FNeedToUpdateButtons = true;
    return;
  }
  // 1. The collapse button at the right edge.
  Button_Collapse->SetLeft(StatusBar1->ClientWidth() - Button_Collapse->Width() - kCollapseButtonRightGap);
  // 2. The categories, and the buttons there to be used again in their order.
  TStringList categories;
  TPanelsListRelease release(categories);
  GetPanelsList(categories);
  std::deque<TPanelsHolderXPButton*> reuse;
  for (int i = 0; i < Panel_Buttons->ControlCount(); ++i)
    if (auto* button = dynamic_cast<TPanelsHolderXPButton*>(Panel_Buttons->Controls(i))) reuse.push_back(button);
  // 3. One button per category, each overlapping the one before by a pixel.
  int x = 0;
  for (int c = 0; c < categories.Count(); ++c) {
    TStringList& panels = static_cast<TPanelCategoryList*>(categories.Objects(c))->Panels;
    panels.Sort();
    TPanelsHolderXPButton* button = nullptr;
    if (!reuse.empty()) {
      button = reuse.front();
      reuse.pop_front();
    } else {
      button = new TPanelsHolderXPButton(this);
    }
    button->SetViews(panels);
    std::string caption = categories.Strings(c);
    if (panels.Count() == 1)
      if (auto* view = dynamic_cast<TViewComponent*>(panels.Objects(0))) caption = view->ButtonCaption();
    button->SetCaption(caption);
    button->SetParent(Panel_Buttons);
    button->OnClick = [this](::TObject* sender) { PanelsHolderButtonClick(sender); };
    button->Canvas().Font().Assign(&button->Font());
    const int width = std::max(kPanelButtonMinWidth, button->Canvas().TextWidth(caption) + kPanelButtonTextMargin);
    const int left = x > 0 ? x - 1 : 0;
    button->SetBounds(left, 0, width, Panel_Buttons->Height());
    button->SetVisible(true);
    x = left + width;
    --x;
  }
  // 4. The strip as wide as its buttons, left of the collapse button; the indicators follow.
  Panel_Buttons->SetWidth(x + 1);
  Panel_Buttons->SetLeft(Button_Collapse->Left() - kCollapseButtonRightGap - Panel_Buttons->Width());
  ArrangeIndicators();
  for (TPanelsHolderXPButton* unused : reuse) delete unused;
}

// ---- Clicks ---------------------------------------------------------------------------------------------

void TDocumentForm::PanelsHolderButtonClick(::TObject* sender) {
  auto* button = dynamic_cast<TPanelsHolderXPButton*>(sender);
  if (!button || button->PanelCount() == 0) return;
  if (button->PanelCount() > 1) {
    ShowPanelsMenu(*button);
    return;
  }
  ComPtr<IGUIManager> manager = PanelsGUIManager();
  if (!manager) return;
  const std::string viewName = button->Names().Strings(0);
  int32_t visible = 0;
  OleCheck(manager->IsPanelVisible(viewName, visible));
  ApplyPanelButtonChoice(viewName, visible == 0);
}

void TDocumentForm::ShowPanelsMenu(TPanelsHolderXPButton& button) {
  ComPtr<IGUIManager> manager = PanelsGUIManager();
  auto menu = std::make_unique<xpbars::TdxBarPopupMenu>(nullptr);
  menu->SetBarManager(FxpBarManager);
  auto addChecked = [&](xpbars::TdxBarItemLinks* links, int index, bool down) {
    auto* item = new xpbars::TxpBarButton(FxpBarManager);
    links->Add()->SetItem(item);
    item->SetButtonStyle(xpbars::bsChecked);
    item->SetCaption(button.Captions().Strings(index));
    item->Tag = index;
    item->SetDown(down);
    item->OnClick = [this](::TObject* sender) { PanelsMenuItemClick(sender); };
  };
  try {
    // The panels with a sub-category go into its sub-menu (made at the top level when first met),
    // checked when this window shows them.
    std::vector<std::pair<std::string, xpbars::TxpBarSubItem*>> subMenus;
    for (int i = 0; i < button.PanelCount(); ++i) {
      const std::string& subCategory = button.SubCategories().Strings(i);
      if (subCategory.empty()) continue;
      auto found = std::find_if(subMenus.begin(), subMenus.end(),
                                [&](const auto& entry) { return entry.first == subCategory; });
      xpbars::TxpBarSubItem* subMenu = found != subMenus.end() ? found->second : nullptr;
      if (!subMenu) {
        subMenu = new xpbars::TxpBarSubItem(FxpBarManager);
        menu->ItemLinks()->Add()->SetItem(subMenu);
        subMenu->SetCaption(subCategory);
        subMenus.emplace_back(subCategory, subMenu);
      }
      addChecked(subMenu->ItemLinks(), i, IsPanelVisible(button.Names().Strings(i)));
    }
    // The others at the top level, checked when any window shows them.
    for (int i = 0; i < button.PanelCount(); ++i) {
      if (!button.SubCategories().Strings(i).empty()) continue;
      int32_t shown = 0;
      if (manager) OleCheck(manager->DocumentFormExists(button.Names().Strings(i), shown));
      addChecked(menu->ItemLinks(), i, shown != 0);
    }
    if (menu->ItemLinks()->Count() > 0) {
      TPoint at;
      gui::GetCursorPos(at);
      FPanelsButton = &button;
      if (const TPanelsMenuShower& shower = PanelsMenuShower()) shower(*menu, at);
      else menu->Popup(at.X, at.Y);
      FPanelsButton = nullptr;
    }
  } catch (...) {
    FPanelsButton = nullptr;
    plbars::FreeLinkedItems(menu->ItemLinks());
    throw;
  }
  plbars::FreeLinkedItems(menu->ItemLinks());
}

void TDocumentForm::PanelsMenuItemClick(::TObject* sender) {
  auto* item = dynamic_cast<xpbars::TxpBarButton*>(sender);
  if (!item || !FPanelsButton || item->Tag < 0 || item->Tag >= FPanelsButton->PanelCount()) return;
  ApplyPanelButtonChoice(FPanelsButton->Names().Strings(static_cast<int>(item->Tag)), item->Down());
}
