// The document window's toolbar list and customisation: the toolbar popup lists the current window
// kind's toolbars that have command trees (down when active, each toggling its bar) and
// "Customize..." when the program has a customisation dialog; customising hides the other windows,
// disables the binder views and runs the bar manager's customising mode under the one modeless
// dialog until it closes; the "WorkspaceManager" : "Customizations" set bars both.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarItems.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBars.h"
#include "catalog/CommandTrees.h"
#include "catalog/PLProcessLaunchers.h"
#include "catalog/ServerRecords.h"
#include "gui/documents/BinderView.h"
#include "gui/layout/BarLayout.h"
#include "gui/panels/GUIViewComponent.h"
#include "xp/XPExtPanels.h"
#include "tests/gui/DocFormTestSupport.h"

namespace docformcustomize {

// The customisation dialog double: a modeless form that ends the window's customisation when it
// closes.
class TCustomizeDialogDouble : public gui::TForm {
 public:
  TCustomizeDialogDouble(TDocumentForm& form) : gui::TForm(nullptr), FForm(form) {}
  // Ends the run through the window but frees nothing: the object stays in the fixture's Dialogs,
  // so FinishCustomization can return into it.
  void CloseDialog() {
    Hide();
    FForm.FinishCustomization();
  }
  TDocumentForm& FForm;
};

// Gives one window kind five bars: a menu, two toolbars and a shortcut table with trees, and a
// toolbar without one. It also installs a dialog factory, so each started run leaves one more
// entry in Dialogs.
class Customization : public DocForm {
 protected:
  Customization() {
    auto* launcher = new TProcessLauncher("Run", true);
    EXPECT_TRUE(launcher->SetFieldValue("Command", "Echo:Run"));
    EXPECT_TRUE(launcher->SetFieldValue("Caption", "Run"));
    auto record = std::make_unique<TServerRecord>();
    record->Name = "Editors";
    auto kind = std::make_unique<TServerWindowKind>();
    kind->Name = "DefaultEditor";
    // Two toolbars with trees, a menu, a shortcut table, and a toolbar whose tree does not exist.
    for (const auto& [id, caption, type] :
         {std::tuple{"Main", "Main", btMenu}, std::tuple{"Tools", "Tool Bar", btToolbar},
          std::tuple{"Draw", "Drawing", btToolbar}, std::tuple{"Keys", "Keys", btHotkeyTable}}) {
      auto* tree = new TPLTree(id, true);
      tree->Caption = caption;
      auto* link = new TPLLink("", true);
      link->ProcessLauncherID = "Run";
      tree->Container.push_back(link);
      Trees.push_back(tree);
      kind->SetBarType(id, type);
    }
    // No tree is called Missing, so the popup tests expect no entry for this toolbar.
    kind->SetBarType("Missing", btToolbar);
    record->AddWindowKind(std::move(kind));
    InstalledServers().AddServer(std::move(record));
    // Set before a window exists, so the Draw bar starts hidden and its popup entry starts raised.
    Layout->GetOrCreateBarLayoutByName("Draw", "DefaultEditor")->Active = false;
    // The window gets a bare pointer while the fixture keeps ownership. Setting a factory returns
    // the previous one, saved for the destructor.
    FPreviousFactory = SetCustomizeDialogFactory([this](TDocumentForm& form) {
      Dialogs.push_back(std::make_unique<TCustomizeDialogDouble>(form));
      return Dialogs.back().get();
    });
  }
  // The factory goes first because it captures this fixture. Windows are freed before the dialogs
  // they may still point to and before the catalog their bars came from.
  ~Customization() override {
    SetCustomizeDialogFactory(std::move(FPreviousFactory));
    for (TDocumentForm* form : FForms) delete form;
    FForms.clear();
    Dialogs.clear();
    ResetInstalledServers();
    TServerResource::DestroyAllInstances();
  }
  // The toolbar popup's entries as the bar manager makes them.
  struct TEntry {
    std::string Caption;
    bool Down;
    bool BeginGroup;
    TPLTree* Tree;
  };
  // Fills the given links and reads them back. Items that are not buttons are skipped, so entry
  // numbers match link numbers only while the list holds buttons alone. Tree is null for an entry
  // that carries no tree, such as "Customize...".
  static std::vector<TEntry> PopupEntries(TDocumentForm& form, xpbars::TdxBarItemLinks& links) {
    form.BarManager()->CreateToolbarsPopupList(&links);
    std::vector<TEntry> entries;
    for (int i = 0; i < links.Count(); ++i) {
      auto* button = dynamic_cast<xpbars::TxpBarButton*>(links.GetItem(i)->Item());
      if (!button) continue;
      entries.push_back({button->Caption(), button->Down(), links.GetItem(i)->BeginGroup(), button->Data.As<TPLTree>()});
    }
    return entries;
  }

  std::vector<TPLTree*> Trees;  // Main, Tools, Draw, Keys
  std::vector<std::unique_ptr<TCustomizeDialogDouble>> Dialogs;

 private:
  TCustomizeDialogFactory FPreviousFactory;
};

TEST_F(Customization, TheToolbarPopupListsTheKindsToolbarsAndCustomizeUnlessBarred) {
  struct TCase {
    const char* Name;
    bool Barred;
    bool Factory;
    std::vector<std::string> Captions;
  } cases[] = {
      {"open", false, true, {"Tool Bar", "Drawing", "Customize..."}},
      {"no dialog", false, false, {"Tool Bar", "Drawing"}},
      {"customizations loaded", true, true, {}},
  };
  TDocumentForm& form = NewShownForm();
  for (const TCase& c : cases) {
    Client.LoadedPreferenceSets.clear();
    if (c.Barred) Client.LoadedPreferenceSets.insert("WorkspaceManager:Customizations");
    // Setting null both removes the factory and returns the old one, which is put back at the end
    // of the round. When the case keeps the factory, the local stays empty and is not used.
    TCustomizeDialogFactory factory = c.Factory ? TCustomizeDialogFactory() : SetCustomizeDialogFactory(nullptr);
    // A new list for each case, so entries of an earlier one cannot be counted again.
    xpbars::TdxBarItemLinks links(form.BarManager(), xpbars::TTypedRef());
    std::vector<std::string> captions;
    for (const TEntry& entry : PopupEntries(form, links)) captions.push_back(entry.Caption);
    EXPECT_EQ(captions, c.Captions) << c.Name;
    if (!c.Factory) SetCustomizeDialogFactory(std::move(factory));
  }
}

TEST_F(Customization, ToolbarEntriesCarryTheirTreeShowTheLayoutAndToggleTheBar) {
  TDocumentForm& form = NewShownForm();
  xpbars::TdxBarItemLinks links(form.BarManager(), xpbars::TTypedRef());
  std::vector<TEntry> entries = PopupEntries(form, links);
  ASSERT_EQ(entries.size(), 3u);
  // Trees follow the order of creation: index 1 is Tools and 2 is Draw. Main and Keys are not
  // toolbars and have no entry.
  EXPECT_EQ(entries[0].Tree, Trees[1]);
  EXPECT_TRUE(entries[0].Down);
  EXPECT_FALSE(entries[0].BeginGroup);
  EXPECT_EQ(entries[1].Tree, Trees[2]);
  EXPECT_FALSE(entries[1].Down) << "its layout is not active";
  EXPECT_TRUE(entries[2].BeginGroup) << "Customize... begins a group";
  EXPECT_EQ(entries[2].Tree, nullptr);

  auto* drawing = dynamic_cast<xpbars::TxpBarButton*>(links.GetItem(1)->Item());
  // Draw starts inactive, so the click turns it on; the Tools click below goes the other way. Both
  // must change the layout and the bar together.
  drawing->Click();
  EXPECT_TRUE(Layout->GetBarLayoutByName("Draw", "DefaultEditor")->Active);
  ASSERT_NE(form.BarManager()->BarByName("Draw"), nullptr);
  EXPECT_TRUE(form.BarManager()->BarByName("Draw")->Visible());
  auto* tools = dynamic_cast<xpbars::TxpBarButton*>(links.GetItem(0)->Item());
  tools->Click();
  EXPECT_FALSE(Layout->GetBarLayoutByName("Tools", "DefaultEditor")->Active);
  EXPECT_FALSE(form.BarManager()->BarByName("Tools")->Visible());

  // "Customize..." starts customising.
  dynamic_cast<xpbars::TxpBarButton*>(links.GetItem(2)->Item())->Click();
  EXPECT_TRUE(form.Customizing());
  ASSERT_EQ(Dialogs.size(), 1u);
  // Ends the run, so that the windows are not torn down in the middle of customising.
  Dialogs[0]->CloseDialog();
}

TEST_F(Customization, OneDialogAtATimeHidesTheOtherWindowsUntilItClosesAndTheBarsAreRebuilt) {
  TDocumentForm& first = NewShownForm(false);
  TDocumentForm& second = NewShownForm(false);
  ASSERT_TRUE(second.Visible());
  xpbars::TxpBar* tools = first.BarManager()->BarByName("Tools");
  ASSERT_NE(tools, nullptr);
  // Set on the bar only and not yet stored, so the DockRow of 3 found below shows that Customize
  // saved the positions.
  tools->SetRow(3);

  first.Customize();
  ASSERT_EQ(Dialogs.size(), 1u);
  EXPECT_EQ(CustomizeDialog(), Dialogs[0].get());
  EXPECT_TRUE(Dialogs[0]->Visible()) << "shown modeless";
  EXPECT_TRUE(first.Customizing());
  EXPECT_TRUE(first.BarManager()->GetIsCustomizing());
  EXPECT_FALSE(first.BinderView->Enabled());
  EXPECT_FALSE(second.Visible());
  EXPECT_EQ(Layout->GetBarLayoutByName("Tools", "DefaultEditor")->DockRow, 3) << "bar positions kept first";

  // Neither call may take effect: first is already customising, and second is refused because the
  // run belongs to another window.
  first.Customize();
  second.Customize();
  EXPECT_EQ(Dialogs.size(), 1u) << "the program has one dialog";
  EXPECT_FALSE(second.Customizing());
  // Bars built while customising show the shortcut table; closing builds them for use again.
  first.UpdateBars();
  ASSERT_NE(first.BarManager()->BarByName("Keys"), nullptr);
  EXPECT_TRUE(first.BarManager()->BarByName("Keys")->Visible());

  Dialogs[0]->CloseDialog();
  EXPECT_EQ(CustomizeDialog(), nullptr);
  EXPECT_FALSE(first.Customizing());
  EXPECT_FALSE(first.BarManager()->GetIsCustomizing());
  EXPECT_TRUE(first.BinderView->Enabled());
  EXPECT_TRUE(second.Visible());
  // The shortcut table still has a bar; outside customising it is merely hidden.
  EXPECT_FALSE(first.BarManager()->BarByName("Keys")->Visible()) << "bars built anew";
  EXPECT_TRUE(first.BarManager()->BarByName("Tools")->Visible());

  // Another run may start once the dialog is gone.
  second.Customize();
  EXPECT_EQ(Dialogs.size(), 2u);
  EXPECT_FALSE(first.Visible());
  Dialogs[1]->CloseDialog();
  EXPECT_TRUE(first.Visible());
}

TEST_F(Customization, NoRunStartsWithCustomizationsLoadedOrWithoutADialog) {
  TDocumentForm& form = NewShownForm();
  Client.LoadedPreferenceSets.insert("WorkspaceManager:Customizations");
  form.Customize();
  // The bar manager's own event is tried too, so the block must hold for both ways of starting.
  form.BarManager()->OnDoCustomize(form.BarManager());
  EXPECT_FALSE(form.Customizing());
  Client.LoadedPreferenceSets.clear();
  // Now nothing is barred, but there is no dialog to show, which stops the run just as well.
  TCustomizeDialogFactory factory = SetCustomizeDialogFactory(nullptr);
  form.Customize();
  EXPECT_FALSE(form.Customizing());
  SetCustomizeDialogFactory(std::move(factory));
  EXPECT_TRUE(Dialogs.empty());
  form.BarManager()->OnDoCustomize(form.BarManager());
  EXPECT_TRUE(form.Customizing()) << "the bar manager's request starts it";
  Dialogs.at(0)->CloseDialog();
}

TEST_F(Customization, TheViewThatHadTheFocusGetsItBackWhenTheDialogCloses) {
  TDocumentForm& form = NewShownForm(false);
  auto* view = new TViewComponent(&form);
  view->SetParent(form.WorkspacePanel);
  // A view can take the focus only while its parent is visible.
  form.WorkspacePanel->SetVisible(true);
  auto* other = new TViewComponent(&form);
  other->SetParent(form.WorkspacePanel);
  gui::test::PumpPending();
  view->SetFocus();
  ASSERT_TRUE(view->Focused());
  form.Customize();
  ASSERT_EQ(Dialogs.size(), 1u);
  // Without this move the view would still have the focus at the end and the test would prove
  // nothing.
  other->SetFocus();  // the dialog's lists would take it
  ASSERT_TRUE(other->Focused());
  Dialogs[0]->CloseDialog();
  EXPECT_TRUE(view->Focused());

  // A remembered view that goes meanwhile is forgotten.
  form.Customize();
  ASSERT_EQ(Dialogs.size(), 2u);
  // The first run gave the focus back to view, so the second one remembers it. Its deletion has to
  // clear that memory, or closing would focus a freed object.
  delete view;
  Dialogs[1]->CloseDialog();
  EXPECT_FALSE(form.Customizing());
}

}  // namespace docformcustomize
