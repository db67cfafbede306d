// The document window's panels-holder strip: one button per panel category (the help panel and
// panels without a button left out, views without category under "Other"), placed from the left
// overlapping each other, and the strip 4 pixels left of the collapse button; a one-panel button
// toggles its panel through the GUI manager, a button of several panels opens the category's menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarItems.h"
#include "bars/manager/XPBarPopupMenu.h"
#include "bars/manager/XPBarSubItems.h"
#include "catalog/ServerRecords.h"
#include "gui/docform/GUIPanelsHolderButton.h"
#include "gui/panels/GUIViewComponent.h"
#include "common/Rt_EDMS.h"
#include "tests/fakes/FakeEDMSControl.h"
#include "tests/gui/DocFormTestSupport.h"
#include "tests/support/NullServerView.h"
#include "xp/XPExtPanels.h"

namespace docformpanelbuttons {

// A panel view with its own category and sub-category.
class TStripPanel : public TNullServerViewOf<ICategorizedServerView> {
 public:
  TStripPanel(std::string name, std::string caption, std::string category, std::string subCategory)
      : Name(std::move(name)), Caption(std::move(caption)), Category(std::move(category)),
        SubCategory(std::move(subCategory)) {}
  HRESULT GetIsPanel(int32_t& isPanel) override { return isPanel = -1, S_OK; }
  HRESULT GetViewName(std::string& name) override { return name = Name, S_OK; }
  HRESULT GetCaption(std::string& caption) override { return caption = Caption, S_OK; }
  HRESULT GetCategory(std::string& category) override { return category = Category, S_OK; }
  HRESULT GetSubCategory(std::string& subCategory) override { return subCategory = SubCategory, S_OK; }
  std::string Name, Caption, Category, SubCategory;
};

// The GUI manager with its panel operations recorded; the panels named in Shown count as shown in
// the current window and in any window.
class TPanelCallsManager : public TGUIManager {
 public:
  std::set<std::string> Shown;
  std::vector<std::string> Calls;
  HRESULT IsPanelVisible(const std::string& viewName, int32_t& visible) override {
    Calls.push_back("Visible? " + viewName);
    visible = Shown.count(viewName) ? -1 : 0;
    return S_OK;
  }
  HRESULT ShowPanel(const std::string& viewName, int32_t show) override {
    Calls.push_back((show ? "Show " : "Hide ") + viewName);
    return S_OK;
  }
  HRESULT ApplyPanelOperation(const std::string& viewName) override {
    Calls.push_back("Focus " + viewName);
    return S_OK;
  }
  HRESULT DocumentFormExists(const std::string& viewName, int32_t& exists) override {
    exists = Shown.count(viewName) ? -1 : 0;
    return S_OK;
  }
};

class PanelButtons : public DocForm {
 protected:
  PanelButtons() {
    Manager = nullptr;
    Client.Manager = nullptr;
    Recorder = NewInstance<TPanelCallsManager>();
    BindGUIManagerHooks(*Recorder);
    Client.Manager = ComPtr<IGUIManager>(static_cast<IGUIManager*>(Recorder));
    Manager = Client.Manager.As<IClientGUIManager>();
    auto record = std::make_unique<TServerRecord>();
    record->Name = "Panels";
    FRecord = InstalledServers().AddServer(std::move(record));
  }
  ~PanelButtons() override {
    SetPanelsMenuShower(nullptr);
    for (TDocumentForm* form : FForms) delete form;
    FForms.clear();
    // The manager's view components let go of the panels before they go.
    Manager = nullptr;
    Client.Manager = nullptr;
    ResetInstalledServers();
  }
  // A registered panel, described with the button flag.
  void AddPanel(const std::string& name, const std::string& caption, const std::string& category,
                const std::string& subCategory = {}, bool button = true) {
    FRecord->AddPanelInfo(
        std::make_unique<TServerPanelInfo>(name, category, "", "", button, true, true, "", ""));
    FPanels.push_back(std::make_unique<TStripPanel>(name, caption, category, subCategory));
    ASSERT_EQ(Manager->AddServerView(FPanels.back().get()), S_OK);
  }
  static std::vector<TPanelsHolderXPButton*> Buttons(TDocumentForm& form) {
    std::vector<TPanelsHolderXPButton*> buttons;
    for (int i = 0; i < form.Panel_Buttons->ControlCount(); ++i)
      if (auto* button = dynamic_cast<TPanelsHolderXPButton*>(form.Panel_Buttons->Controls(i))) buttons.push_back(button);
    return buttons;
  }
  static int ExpectedWidth(TPanelsHolderXPButton* button, const std::string& caption) {
    button->Canvas().Font().Assign(&button->Font());
    return std::max(45, button->Canvas().TextWidth(caption) + 8);
  }

  TPanelCallsManager* Recorder = nullptr;
  TServerRecord* FRecord = nullptr;
  std::vector<std::unique_ptr<TStripPanel>> FPanels;
};

TEST_F(PanelButtons, OneButtonPerCategoryPlacedFromTheLeftWithTheStripLeftOfTheCollapseButton) {
  AddPanel("Files", "Ab", "Project");
  AddPanel("Alpha", "Alpha", "");
  AddPanel("Beta", "Beta", "");
  AddPanel("HelpAdvisor", "Help", "Help");
  AddPanel("Quiet", "Quiet", "Hidden", "", false);
  TDocumentForm& form = NewShownForm();
  form.UpdatePanelButtonsList();

  std::vector<TPanelsHolderXPButton*> buttons = Buttons(form);
  ASSERT_EQ(buttons.size(), 2u) << "neither the help panel nor a panel without button has one";
  // Categories come in the order of the views ("Alpha" first, whose category is "Other").
  EXPECT_EQ(buttons[0]->Caption(), "Other");
  EXPECT_EQ(buttons[0]->PanelCount(), 2);
  EXPECT_EQ(buttons[1]->Caption(), "Ab") << "a category of one panel shows the panel's caption";
  EXPECT_EQ(buttons[1]->Names().Strings(0), "Files");

  const int first = ExpectedWidth(buttons[0], "Other");
  EXPECT_EQ(buttons[1]->Width(), 45) << "a narrow caption gives the least width";
  EXPECT_EQ(buttons[0]->Left(), 0);
  EXPECT_EQ(buttons[0]->Width(), first);
  EXPECT_EQ(buttons[1]->Left(), first - 2);
  EXPECT_EQ(buttons[1]->Height(), form.Panel_Buttons->Height());
  EXPECT_EQ(form.Panel_Buttons->Width(), first - 2 + 45);
  EXPECT_EQ(form.Button_Collapse->Left(), form.StatusBar1->ClientWidth() - form.Button_Collapse->Width() - 4);
  EXPECT_EQ(form.Panel_Buttons->Left(), form.Button_Collapse->Left() - 4 - form.Panel_Buttons->Width());
}

TEST_F(PanelButtons, ButtonsOfFortyFiveAndSixtyPixelsStandAtZeroAndFortyThree) {
  AddPanel("Near", "Ab", "One");
  TDocumentForm& form = NewShownForm();
  form.UpdatePanelButtonsList();
  ASSERT_EQ(Buttons(form).size(), 1u);
  // A caption whose text is 52 pixels wide in the button's font: runs of two letters.
  std::string caption;
  const std::string letters = "ilWmxa.";
  for (char a : letters)
    for (char b : letters)
      for (size_t n = 1; caption.empty() && n < 16; ++n)
        for (size_t k = 0; caption.empty() && k < 16; ++k)
          if (const std::string probe = std::string(n, a) + std::string(k, b); ExpectedWidth(Buttons(form)[0], probe) == 60)
            caption = probe;
  if (caption.empty()) GTEST_SKIP() << "no probe caption measures 52 pixels in this font";
  AddPanel("Wide", caption, "Two");
  form.UpdatePanelButtonsList();
  std::vector<TPanelsHolderXPButton*> buttons = Buttons(form);
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0]->Width(), 45);
  EXPECT_EQ(buttons[1]->Width(), 60);
  EXPECT_EQ(buttons[0]->Left(), 0);
  EXPECT_EQ(buttons[1]->Left(), 43);
  EXPECT_EQ(form.Panel_Buttons->Width(), 103);
  EXPECT_EQ(form.Panel_Buttons->Left() + 103 + 4, form.Button_Collapse->Left());
}

TEST_F(PanelButtons, RebuildingReusesTheButtonsInOrderAndFreesTheRest) {
  AddPanel("A", "A", "First");
  AddPanel("B", "B", "Second");
  TDocumentForm& form = NewShownForm();
  form.UpdatePanelButtonsList();
  std::vector<TPanelsHolderXPButton*> before = Buttons(form);
  ASSERT_EQ(before.size(), 2u);
  const int components = form.ComponentCount();
  FRecord->GetState_PanelInfoByName("A")->SetButtonVisible(false);
  form.FlagPanelButtonUpdate();
  form.UpdateActionsCore();  // the flagged rebuild runs at the next action update
  std::vector<TPanelsHolderXPButton*> after = Buttons(form);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0], before[0]) << "the first button is used again";
  EXPECT_EQ(after[0]->Caption(), "B");
  EXPECT_EQ(form.Panel_Buttons->ControlCount(), 1);
  EXPECT_EQ(form.ComponentCount(), components - 1) << "the button left over is freed";
  // A project change rebuilds the strip too.
  FRecord->GetState_PanelInfoByName("A")->SetButtonVisible(true);
  ASSERT_EQ(Manager->UpdatePanelsForProject(), S_OK);
  EXPECT_EQ(Buttons(form).size(), 2u);
}

TEST_F(PanelButtons, AOnePanelButtonTogglesItsPanelThroughTheGUIManagerWithoutAMenu) {
  // The vault library decides whether the panel layout may change.
  std::error_code ec;
  std::filesystem::create_directories(Path("inst/System"), ec);
  std::filesystem::create_symlink(ZEB_FAKE_EDMS_FILE, Path("inst/System/EDMSInterface.so"), ec);
  ComPtr<IEDMS_ZebServerManager> servers;
  ASSERT_EQ(GetEDMSZebServerManager(servers.Put()), S_OK);
  ComPtr<IFakeEDMSControl> vault = servers ? servers.As<IFakeEDMSControl>() : nullptr;
  ASSERT_TRUE(vault);
  AddPanel("Files", "Files", "Project");
  TDocumentForm& form = NewShownForm();
  form.UpdatePanelButtonsList();
  bool menuShown = false;
  SetPanelsMenuShower([&](xpbars::TdxBarPopupMenu&, TPoint) { menuShown = true; });
  ASSERT_EQ(Buttons(form).size(), 1u);
  struct TCase {
    bool Shown;
    bool LayoutLocked;
    std::vector<std::string> Calls;
  } cases[] = {
      {false, false, {"Visible? Files", "Show Files", "Focus Files"}},
      {true, false, {"Visible? Files", "Hide Files", "Focus Files"}},
      // While the layout may not change a click shows but does not hide.
      {false, true, {"Visible? Files", "Show Files", "Focus Files"}},
      {true, true, {"Visible? Files", "Focus Files"}},
  };
  for (const TCase& c : cases) {
    vault->Reset();
    if (c.LayoutLocked) {
      vault->SetConfiguration(true, true, true);
      vault->SetServer(true, false);
    }
    Recorder->Calls.clear();
    Recorder->Shown.clear();
    if (c.Shown) Recorder->Shown.insert("Files");
    Buttons(form)[0]->Click();
    EXPECT_EQ(Recorder->Calls, c.Calls) << c.Shown << c.LayoutLocked;
  }
  vault->Reset();
  EXPECT_FALSE(menuShown);
}

TEST_F(PanelButtons, SeveralPanelsGiveAMenuWithSubCategorySubMenusAndTopLevelButtons) {
  AddPanel("C", "C", "Design");
  AddPanel("B", "B", "Design", "S");
  AddPanel("A", "A", "Design", "S");
  TDocumentForm& form = NewShownForm();
  form.UpdatePanelButtonsList();
  ASSERT_EQ(Buttons(form).size(), 1u);
  TPanelsHolderXPButton* button = Buttons(form)[0];
  EXPECT_EQ(button->Caption(), "Design");
  // Both A and C are shown in some window: only the top-level button follows that; the sub-menu's
  // buttons follow this window (which has no panel frames).
  Recorder->Shown = {"A", "C"};

  struct TEntry {
    std::string Caption;
    intptr_t Tag;
    bool Down;
  };
  std::vector<std::string> topLevel;
  std::vector<TEntry> subMenu;
  TEntry top{};
  TPanelsHolderXPButton* heldWhileOpen = nullptr;
  std::vector<std::string> clicks;
  SetPanelsMenuShower([&](xpbars::TdxBarPopupMenu& menu, TPoint) {
    heldWhileOpen = form.PanelsButton();
    xpbars::TdxBarItemLinks* links = menu.ItemLinks();
    for (int i = 0; i < links->Count(); ++i) topLevel.push_back(links->GetItem(i)->Item()->Caption());
    auto* sub = dynamic_cast<xpbars::TxpBarSubItem*>(links->GetItem(0)->Item());
    ASSERT_NE(sub, nullptr);
    for (int i = 0; i < sub->ItemLinks()->Count(); ++i) {
      auto* entry = dynamic_cast<xpbars::TxpBarButton*>(sub->ItemLinks()->GetItem(i)->Item());
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->ButtonStyle(), xpbars::bsChecked);
      subMenu.push_back({entry->Caption(), entry->Tag, entry->Down()});
    }
    auto* c = dynamic_cast<xpbars::TxpBarButton*>(links->GetItem(1)->Item());
    ASSERT_NE(c, nullptr);
    top = {c->Caption(), c->Tag, c->Down()};
    // A rebuild asked for while the menu is open waits: the button stays.
    form.UpdatePanelButtonsList();
    EXPECT_EQ(Buttons(form), std::vector<TPanelsHolderXPButton*>{button});
    // Clicking a button shows the panel when it ends down, else hides it; then it is focused.
    Recorder->Calls.clear();
    c->Click();
    dynamic_cast<xpbars::TxpBarButton*>(sub->ItemLinks()->GetItem(0)->Item())->Click();
    clicks = Recorder->Calls;
  });
  button->Click();

  EXPECT_EQ(heldWhileOpen, button);
  EXPECT_EQ(form.PanelsButton(), nullptr);
  EXPECT_EQ(topLevel, (std::vector<std::string>{"S", "C"}));
  ASSERT_EQ(subMenu.size(), 2u);
  EXPECT_EQ(subMenu[0].Caption, "A");
  EXPECT_EQ(subMenu[0].Tag, 0);
  EXPECT_FALSE(subMenu[0].Down) << "not shown in this window";
  EXPECT_EQ(subMenu[1].Caption, "B");
  EXPECT_EQ(subMenu[1].Tag, 1);
  EXPECT_EQ(top.Caption, "C");
  EXPECT_EQ(top.Tag, 2);
  EXPECT_TRUE(top.Down) << "shown in some window";
  EXPECT_EQ(clicks, (std::vector<std::string>{"Hide C", "Focus C", "Show A", "Focus A"}));
}

}  // namespace docformpanelbuttons
