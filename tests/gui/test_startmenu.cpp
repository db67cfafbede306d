// The classic start menu: the application menu's links and their order, the sign-in pair, the
// releases action, what the actions send, the menu window's columns, and the recent-item lists.
#include <gtest/gtest.h>

#include <filesystem>

#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBars.h"
#include "bars/search/ZebMenu.h"
#include "catalog/PLProcessLaunchers.h"
#include "catalog/ProductInfo.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/ImgList.h"
#include "tests/gui/DocFormTestSupport.h"

namespace {

using namespace gui;

// Puts the classic start menu together on a real document form and reads it back through its
// links, actions and window. Tests register launchers and set the session source and product file
// first, then call NewShownForm and look at what the form built from them. The session source and
// the product information are set through free functions and so outlive a fixture, which is why
// the destructor resets both.
class StartMenu : public DocForm {
 protected:
  ~StartMenu() override {
    SetStartMenuSessionSource({});
    ResetProductInfo();
  }
  // The launcher is created with new and handed back by reference, so a caller that needs it gone
  // before the test ends has to delete it. The id keeps its own prefix inside the command:
  // "PLClient:RunScript" becomes "WorkspaceManager:PLClient:RunScript".
  TProcessLauncher& AddLauncher(const std::string& id, const std::string& caption, bool visible = true) {
    auto* launcher = new TProcessLauncher(id, true);
    launcher->AssignServerCommand("WorkspaceManager:" + id);
    launcher->Caption = caption;
    launcher->DefaultVisible = visible;
    return *launcher;
  }
  // Turns each link into one string: "| " in front when it begins a group, " [n]" behind when its
  // Tag is not zero. A link with caption CustomizeResources and Tag 1 reads "CustomizeResources
  // [1]". Links of invisible actions are listed too, so the sign-out entry appears here while it
  // is hidden.
  static std::vector<std::string> Captions(xpbars::TxpZebMenu& menu) {
    std::vector<std::string> captions;
    for (int i = 0; i < menu.ItemLinks()->Count(); ++i) {
      xpbars::TdxBarItemLink* link = menu.ItemLinks()->GetItem(i);
      captions.push_back((link->BeginGroup() ? "| " : "") + link->Item()->Caption() +
                         (link->Tag ? " [" + std::to_string(link->Tag) + "]" : ""));
    }
    return captions;
  }
};

TEST_F(StartMenu, TheApplicationMenuLinksInOrder) {
  // substr(9) drops the nine characters of "PLClient:", which leaves the captions expected as the
  // last three links.
  for (const char* id : {"PLClient:CustomizeResources", "PLClient:RunProcess", "PLClient:RunScript"})
    AddLauncher(id, std::string(id).substr(9));
  bool signedIn = false;
  // The source answers two things: whether a session manager exists, through present, and whether
  // someone is signed in, through the result. It captures signedIn by reference, so changing the
  // flag later changes the answer without setting a new source.
  SetStartMenuSessionSource([&](bool& present) {
    present = true;
    return signedIn;
  });
  // The glyph comes from the installation's button images.
  std::filesystem::create_directories(Path("inst/System/Buttons"));
  std::filesystem::copy_file(std::string(ZEB_SOURCE_BUTTONS_DIR) + "/ZebSmall.png",
                             Path("inst/System/Buttons/ZebSmall.png"));
  TDocumentForm& form = NewShownForm();
  xpbars::TxpZebMenu* menu = form.StartMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->Caption(), "Z&eb");
  EXPECT_EQ(menu->Glyph().Width(), 16);
  EXPECT_EQ(form.StartMenuLargeImages->Count(), 13);
  EXPECT_EQ(form.StartMenuLargeImages->Width(), 32);
  EXPECT_EQ(Captions(*menu),
            (std::vector<std::string>{"&My Account", "&Preferences", "C&onnected Devices", "| E&xtensions and Updates",
                                      "| Sign in Korvan Vault Server", "Sign out from Korvan Vault Server",
                                      "| &Vault Explorer", "P&ublishing Destinations", "D&esign Repositories (VCS)",
                                      "Des&ign Releases", "| &Korvan Forums", "Korvan &Wiki",
                                      "CustomizeResources [1]", "| RunProcess", "| RunScript"}));
  // The sign-in pair follows the session.
  EXPECT_TRUE(form.actZebSignIn->Visible());
  EXPECT_FALSE(form.actZebSignOut->Visible());
  signedIn = true;
  form.UpdateStartMenuActions();
  EXPECT_FALSE(form.actZebSignIn->Visible());
  EXPECT_TRUE(form.actZebSignOut->Visible());
  EXPECT_TRUE(form.actZebSignOut->Enabled());
  // Without a session manager sign-out stays in its place but offers nothing until a session exists.
  SetStartMenuSessionSource([](bool& present) { return present = false; });
  // The source set just above returns the value it assigns, so it reports no session manager and
  // no sign-in at once.
  form.UpdateStartMenuActions();
  EXPECT_FALSE(form.actZebSignIn->Visible());
  EXPECT_TRUE(form.actZebSignOut->Visible());
  EXPECT_FALSE(form.actZebSignOut->Enabled());
  // Without web addresses the two links are disabled.
  EXPECT_FALSE(form.actKorvanForums->Enabled());
  EXPECT_FALSE(form.actKorvanWiki->Enabled());

  // The bar builder's main menu starts with it, once.
  xpbars::TxpBar* bar = form.BarManager()->Bars()->Add();
  // The bar gets a button first so that there is something for the menu to be placed in front of.
  // Two links after two placements, one button and one menu, show that the second call added
  // nothing.
  bar->ItemLinks()->Add()->SetItem(new xpbars::TxpBarButton(form.BarManager()));
  PlaceStartMenuFirst(form, bar);
  PlaceStartMenuFirst(form, bar);
  ASSERT_EQ(bar->ItemLinks()->Count(), 2);
  EXPECT_EQ(bar->ItemLinks()->GetItem(0)->Item(), menu);
}

TEST_F(StartMenu, ReleasesFollowTheProductAndActionsSendTheirCommands) {
  WriteFile("inst/System/Product.Workfield", "[UI]\nReleaseManager=False\n");
  // The reset has to come after the file is written and before the form is made, so that the form
  // sees the ReleaseManager value written here.
  ResetProductInfo();
  TDocumentForm& form = NewShownForm();
  EXPECT_FALSE(form.actDesignReleases->Visible());
  // Drops whatever was sent while the form was being shown, leaving just the two commands executed
  // below. Each is recorded as its name, a "|" and then its parameters joined by "|", so a command
  // without parameters ends in "|".
  Client.Sent.clear();
  form.actPreferences->Execute();
  form.actPublishingDestinations->Execute();
  EXPECT_EQ(Client.Sent, (std::vector<std::string>{
                             "Client:SetupPreferences|",
                             "Client:SetupPreferences|Server=EDesignData|PageName=PublishingPreferences"}));
}

TEST_F(StartMenu, TheMenuWindowLaysItsColumnsOut) {
  for (const char* id : {"PLClient:CustomizeResources", "PLClient:RunProcess", "PLClient:RunScript"})
    AddLauncher(id, std::string(id).substr(9));
  TDocumentForm& form = NewShownForm();
  xpbars::TxpZebMenu* menu = form.StartMenu();
  auto* control = new xpbars::TZebMenuControl(form.BarManager(), menu->ItemLinks());
  menu->ItemLinks()->AdoptBarControl(control);
  control->SetOwnerPlace(50, 50, 0, 20);
  control->Show();
  test::PumpPending();
  EXPECT_FALSE(control->CanCustomizeItems());
  const TSize size = control->CalcSize();
  int firstWidth = 0, laterWidth = 0, firstRightTop = -1;
  std::vector<xpbars::TdxBarItemLink*> right;
  for (int i = 0; i < menu->ItemLinks()->VisibleItemCount(); ++i) {
    xpbars::TdxBarItemLink* link = menu->ItemLinks()->GetVisibleItem(i);
    // A SecondColumnX of 0 means there is a single column, and every item then counts as belonging
    // to the first. Otherwise an item belongs to the first column when its left edge lies before
    // that position.
    if (link->ItemRect.Left < control->SecondColumnX() || control->SecondColumnX() == 0) {
      firstWidth = std::max(firstWidth, link->ItemRect.Width());
    } else {
      right.push_back(link);
      laterWidth = std::max(laterWidth, link->ItemRect.Width());
      if (firstRightTop < 0) firstRightTop = link->ItemRect.Top;
    }
  }
  ASSERT_EQ(right.size(), 3u);
  EXPECT_EQ(control->FirstColumnWidth(), firstWidth);
  // With a firstWidth of 200 the second column must start at 206, and with a laterWidth of 150 the
  // window must be 200 + 5 + 150 + 7 = 362 wide.
  EXPECT_EQ(control->SecondColumnX(), 1 + firstWidth + 5);
  EXPECT_EQ(firstRightTop, 11);
  EXPECT_EQ(size.cx, firstWidth + 5 + laterWidth + 7);
  // 10 pixels after each item of a later column, plus the separator before the second and third.
  EXPECT_EQ(right[1]->ItemRect.Top, right[0]->ItemRect.Bottom + 10 + 5);
  control->Hide();
  test::PumpPending();
}

TEST_F(StartMenu, RecentListsStopAtTheFirstInvisibleAction) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<std::string, bool>> Launchers;
    std::vector<std::string> Expected;
  };
  // A list ends at its first invisible entry, so in the first case workspace 3 is left out
  // although it is visible itself. The "-" separator stands only between lists that have entries,
  // which is why a lone document list has none in front.
  const TCase cases[] = {
      {"workspace 2 invisible",
       {{"PLWorkspaceManager:OpenRecentWorkspace_1", true},
        {"PLWorkspaceManager:OpenRecentWorkspace_2", false},
        {"PLWorkspaceManager:OpenRecentWorkspace_3", true}},
       {"PLWorkspaceManager:OpenRecentWorkspace_1"}},
      {"three lists",
       {{"PLWorkspaceManager:OpenRecentWorkspace_1", true},
        {"PLWorkspaceManager:OpenRecentProject_1", true},
        {"PLWorkspaceManager:OpenRecentProject_2", true},
        {"PLWorkspaceManager:OpenRecentDocument_1", true}},
       {"PLWorkspaceManager:OpenRecentWorkspace_1", "-", "PLWorkspaceManager:OpenRecentProject_1",
        "PLWorkspaceManager:OpenRecentProject_2", "-", "PLWorkspaceManager:OpenRecentDocument_1"}},
      {"no workspaces", {{"PLWorkspaceManager:OpenRecentDocument_1", true}}, {"PLWorkspaceManager:OpenRecentDocument_1"}},
      {"none", {}, {}},
  };
  for (const TCase& c : cases) {
    std::vector<TProcessLauncher*> made;
    for (const auto& [id, visible] : c.Launchers) made.push_back(&AddLauncher(id, id, visible));
    TDocumentForm& form = NewShownForm();
    std::vector<std::string> texts;
    for (const TRecentMenuItem& item : form.RecentItemsList()) texts.push_back(item.Text);
    EXPECT_EQ(texts, c.Expected) << c.Name;
    // The form is taken off the fixture's list before it is deleted, so the fixture does not keep
    // a pointer to it.
    FForms.pop_back();
    delete &form;
    // The cases reuse the same ids and the last one expects an empty list, so each case has to
    // remove its launchers. They go after the form that was built while they existed.
    for (TProcessLauncher* launcher : made) delete launcher;
  }
}

}  // namespace
