// The document window's toolbar list and customisation: the bar manager's toolbar popup lists the
// current window kind's toolbars (each toggled through its bar layout) and "Customize...";
// customising disables the frame bars and binder views, hides the other windows and puts the bar
// manager into customising mode under the program's one customisation dialog, until the dialog
// closes and FinishCustomization restores everything.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/commands/BarBuilder.h"
#include "base/RT_Exceptions.h"
#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarItems.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarPopups.h"
#include "catalog/CommandTrees.h"
#include "catalog/ServerRecords.h"
#include "common/RT_ClientServerInterface.h"
#include "gui/ClientGUIManager.h"
#include "gui/docform/GUIDocForm.h"
#include "gui/documents/BinderView.h"
#include "gui/layout/BarLayout.h"
#include "gui/layout/GUIToolsLayout.h"
#include "gui/panels/GUIViewComponent.h"
#include "platform/gui/Winapi.h"

namespace {

// Whether the preference set "WorkspaceManager" : "Customizations" is loaded: then the user may
// neither list the toolbars nor customise.
bool CustomizationsLoaded() {
  int32_t loaded = 0;
  if (ComPtr<IClient> client = GetClient()) client->IsPreferenceSetLoaded("WorkspaceManager", "Customizations", loaded);
  return loaded != 0;
}

TCustomizeDialogFactory& InstalledCustomizeDialogFactory() {
  static TCustomizeDialogFactory factory;
  return factory;
}

// Keeps the program's one customisation dialog, forgotten when it is freed.
class TCustomizeDialogWatch : public gui::TComponent {
 public:
  TCustomizeDialogWatch() : gui::TComponent(nullptr) {}
  void Watch(gui::TCustomForm* dialog) {
    if (FDialog) FDialog->RemoveFreeNotification(this);
    FDialog = dialog;
    if (FDialog) FDialog->FreeNotification(this);
  }
  gui::TCustomForm* Dialog() const { return FDialog; }

 protected:
  void Notification(gui::TComponent* component, gui::TOperation operation) override {
    gui::TComponent::Notification(component, operation);
    if (operation == gui::TOperation::opRemove && component == FDialog) FDialog = nullptr;
  }

 private:
  gui::TCustomForm* FDialog = nullptr;
};

// Lives as long as the process: dialogs may go at any time of it.
TCustomizeDialogWatch& CustomizeDialogWatch() {
  static auto* const watch = new TCustomizeDialogWatch;
  return *watch;
}

// The view component that holds the keyboard focus (walking out from the focused control); nil
// when the focus is in none.
TViewComponent* FocusedViewComponent() {
  for (gui::TControl* control = gui::FindControl(gui::GetFocus()); control; control = control->Parent())
    if (auto* view = dynamic_cast<TViewComponent*>(control)) return view;
  return nullptr;
}

bool IsWindowOfGUIManager(const IDocumentWindow* window) {
  const std::vector<IDocumentWindow*> windows = GUIDocumentWindows();
  return std::find(windows.begin(), windows.end(), window) != windows.end();
}

}  // namespace

TCustomizeDialogFactory SetCustomizeDialogFactory(TCustomizeDialogFactory factory) {
  return std::exchange(InstalledCustomizeDialogFactory(), std::move(factory));
}

gui::TCustomForm* CustomizeDialog() { return CustomizeDialogWatch().Dialog(); }

void TDocumentForm::ConnectToolbarList() {
  FxpBarManager->OnShowToolbarsPopup = [this](xpbars::TxpBarManager*, xpbars::TdxBarItemLinks* links) {
    ToolbarsPopup(links);
  };
  FxpBarManager->OnDoCustomize = [this](xpbars::TxpBarManager*) {
    if (!CustomizationsLoaded()) Customize();
  };
}

// ---- The toolbar list ---------------------------------------------------------------------------------

void TDocumentForm::ToolbarsPopup(xpbars::TdxBarItemLinks* links) {
  if (!links) return;
  links->Clear();
  TServerWindowKind* kind = CurrentWindowKind();
  if (!kind || CustomizationsLoaded()) return;
  FillMenuWithToolbars(links, kind);
  // Only a program that has the customisation dialog offers to customise.
  if (!InstalledCustomizeDialogFactory()) return;
  xpbars::TxpBarButton* customize = xpbars::MakeTemporaryButton(FxpBarManager, "Customize...", 0);
  customize->OnClick = [this](::TObject* sender) { CustomizeClick(sender); };
  xpbars::TdxBarItemLink* link = links->Add();
  link->SetItem(customize);
  link->SetBeginGroup(true);
}

void TDocumentForm::FillMenuWithToolbars(xpbars::TdxBarItemLinks* links, TServerWindowKind* windowKind) {
  if (!links || !windowKind) return;
  std::vector<TServerWindowKind::TCreatedBar> bars;
  windowKind->GetAvailableBars(bars);
  for (const TServerWindowKind::TCreatedBar& bar : bars) {
    if (!bar.Tree || windowKind->GetBarType(bar.ID) != btToolbar) continue;
    const TBarLayout* layout =
        FToolsLayout ? FToolsLayout->GetOrCreateBarLayoutByName(bar.Tree->ID(), windowKind->Name) : nullptr;
    xpbars::TxpBarButton* button = xpbars::MakeTemporaryButton(FxpBarManager, bar.Tree->Caption, 0);
    button->SetButtonStyle(xpbars::bsChecked);
    button->SetDown(layout && layout->Active);
    button->Data = xpbars::TTypedRef::Of(bar.Tree);
    button->OnClick = [this](::TObject* sender) { ToolbarMenuItemClick(sender); };
    links->Add()->SetItem(button);
  }
}

void TDocumentForm::ToolbarMenuItemClick(::TObject* sender) {
  auto* button = dynamic_cast<xpbars::TxpBarButton*>(sender);
  if (!button) return;
  if (TPLTree* tree = button->Data.As<TPLTree>()) ShowHideBar(tree->ID(), button->Down());
}

void TDocumentForm::CustomizeClick(::TObject*) { Customize(); }

// ---- Customisation -------------------------------------------------------------------------------------

void TDocumentForm::Customize() {
  // 1. One dialog for the whole program; none without a factory or while customising is barred.
  const TCustomizeDialogFactory& factory = InstalledCustomizeDialogFactory();
  if (CustomizeDialog() || !factory || FCustomizing || !FxpBarManager || CustomizationsLoaded()) return;
  // 2. The focused view remembered; frame bars and binder views disabled, other windows hidden.
  if ((FFocusedView = FocusedViewComponent())) FFocusedView->FreeNotification(this);
  FCustomizing = true;
  try {
    DisableAllPanelFrames();
    for (int i = 0; i < ControlCount(); ++i)
      if (auto* binder = dynamic_cast<TBinderView*>(Controls(i)); binder && binder->Enabled()) {
        binder->SetEnabled(false);
        FDisabledControls.push_back(binder);
      }
    for (IDocumentWindow* window : GUIDocumentWindows()) {
      auto* form = dynamic_cast<TDocumentForm*>(window);
      if (!form || form == this || !form->Visible()) continue;
      // Its placement goes into its layout, where showing it again takes it from.
      form->UpdateFormLayout(nullptr);
      form->Hide();
      FHiddenForms.push_back(window);
    }
    // 3. The bar positions kept, the bars customised under the dialog.
    if (FToolsLayout) plbars::StoreBarPositionsInLayout(FxpBarManager, FToolsLayout, FLastWindowKind);
    FxpBarManager->Customizing(true, false);
    gui::TCustomForm* dialog = factory(*this);
    if (!dialog) throw Exception("The customisation dialog could not be made");
    CustomizeDialogWatch().Watch(dialog);
    dialog->Show();
  } catch (...) {
    FinishCustomization();
    throw;
  }
}

void TDocumentForm::FinishCustomization() {
  if (!FCustomizing) return;
  // The dialog is closing: the program may open another one.
  CustomizeDialogWatch().Watch(nullptr);
  if (FxpBarManager) FxpBarManager->Customizing(false, false);
  for (gui::TControl* control : std::exchange(FDisabledControls, {})) control->SetEnabled(true);
  for (IDocumentWindow* window : std::exchange(FHiddenForms, {}))
    if (IsWindowOfGUIManager(window)) window->Show();
  EnableAllPanelFrames();
  FCustomizing = false;
  UpdateBars();
  if (TViewComponent* view = std::exchange(FFocusedView, nullptr)) {
    view->RemoveFreeNotification(this);
    if (view->CanFocus()) view->SetFocus();
  }
}

