// The GUI manager's panel operations on the document windows, against the window double: where a
// panel is shown, shown or hidden, focused and sized, and the one home window of a server panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/panels/GUIViewComponent.h"
#include "tests/gui/GUIManagerTestSupport.h"

namespace {

// Gives each test two windows with a tools layout each, W1 being current, and a server that offers
// two panels. Panels such as "Plain" are left out of the server record to serve as the
// counterexample.
class GUIPanelOps : public TGUIManagerTest {
 protected:
  GUIPanelOps() {
    auto record = std::make_unique<TServerRecord>();
    record->Name = "Panels";
    record->AddPanelInfo(std::make_unique<TServerPanelInfo>("Files", "", "", "", true, true, true, "", ""));
    // "TEXT" limits this panel to that document kind, while "Files" leaves the same argument empty
    // and suits other kinds too.
    record->AddPanelInfo(std::make_unique<TServerPanelInfo>("TextOnly", "", "", "", true, true, true, "TEXT", ""));
    InstalledServers().AddServer(std::move(record));
    First = AddToolsLayout({}, true);
    Second = AddToolsLayout({}, true);
    W1 = &NewCurrentWindow(First);
    W2 = &NewCurrentWindow(Second);
    // Creating W2 made it current, so W1 has to be chosen again; the expected logs below rely on
    // W1.
    Manager->SetCurrentDocumentForm(W1);
  }
  // The manager goes first: its components still talk to the panels of this fixture.
  ~GUIPanelOps() override {
    Manager = nullptr;
    Client.Manager = nullptr;
  }
  // A failed ASSERT leaves only this helper, not the test that called it. The name doubles as the
  // panel's caption.
  void Register(const std::string& name) { ASSERT_EQ(Manager->AddServerView(&MakePanel(name, true, name)), S_OK); }
  static TPanelLayout* AddPanelLayout(TToolsLayout* layout, const std::string& name, bool visible) {
    bool created = false;
    layout->AddToDefaultFrame(name, created);
    TPanelLayout* panel = layout->GetPanelLayoutByViewName(name);
    panel->Visible = visible;
    return panel;
  }
  // Hands over the lines since the last call and empties the log, so each check sees only its own
  // step. Button rebuilds are dropped for both windows, because the suffix match ignores the
  // window's prefix.
  std::vector<std::string> TakeLog() {
    std::vector<std::string> lines = Factory.Log;
    Factory.Log.clear();
    std::erase_if(lines, [](const std::string& line) { return line.ends_with(":RebuildPanelButtons"); });
    return lines;
  }

  TToolsLayout* First = nullptr;
  TToolsLayout* Second = nullptr;
  TFakeDocumentWindow* W1 = nullptr;
  TFakeDocumentWindow* W2 = nullptr;
};

TEST_F(GUIPanelOps, WithoutAWindowTheFirstPanelLayoutOfTheNameTakesTheVisibility) {
  // Both layouts know the panel and both start hidden, so a change in the second would show that
  // the search went past the first match.
  TPanelLayout* first = AddPanelLayout(First, "Files", false);
  TPanelLayout* second = AddPanelLayout(Second, "Files", false);
  Factory.Log.clear();
  // Showing again in the third round proves that the argument sets the state and doesn't get stuck
  // after one change.
  for (const bool show : {true, false, true}) {
    ASSERT_EQ(Manager->ShowHidePanelInForm("files", show ? -1 : 0, nullptr), S_OK);
    EXPECT_EQ(first->Visible, show);
    EXPECT_FALSE(second->Visible);
  }
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(GUIPanelOps, OnlyARegisteredServerPanelLeavesTheOtherWindows) {
  Register("Files");
  // "Plain" is shown in W2 exactly like "Files" but was not registered, so registration alone
  // decides the different outcomes.
  W2->PanelsShown = {"Files", "Plain"};
  Factory.Log.clear();
  ASSERT_EQ(Manager->HidePanelInOtherForms("Plain"), S_OK);
  EXPECT_TRUE(TakeLog().empty());

  // W2 shows the panel while W1 is current: W1 becomes its home first, then W2 hides it, and the
  // focus returns to W1.
  ASSERT_EQ(Manager->HidePanelInOtherForms("Files"), S_OK);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"W1:SetFormToHandleServerView Files", "W2:HideView Files",
                                                 "W1:SetFocus"}));
  // The home is kept in the tools layouts and moves as a whole: the first layout gains the panel
  // and the second does not have it.
  EXPECT_TRUE(First->HandlesServerView("Files"));
  EXPECT_FALSE(Second->HandlesServerView("Files"));
  // Where no other window shows it, the others only hide it.
  ASSERT_EQ(Manager->HidePanelInOtherForms("Files"), S_OK);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"W2:HideView Files", "W1:SetFocus"}));
}

TEST_F(GUIPanelOps, ShowingGoesToTheHomeWindowOfAServerPanel) {
  Register("Files");
  Factory.Log.clear();
  struct Case {
    const char* name;
    bool show;
    TToolsLayout* home;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      // The current window is the home: it shows the panel, nothing else happens.
      {"Files", true, First, {"W1:ShowPanel Files"}},
      // Another window is the home: the panel leaves the others, and the home shows it.
      {"Files", true, Second, {"W2:HideView Files", "W1:SetFocus", "W2:ShowPanel Files"}},
      {"Files", false, First, {"W2:HideView Files", "W1:SetFocus", "W1:HidePanel Files"}},
      // No home yet: the window asked shows it.
      {"Files", true, nullptr, {"W2:HideView Files", "W1:SetFocus", "W1:ShowPanel Files"}},
      // Not a server panel: only the window asked.
      {"Plain", true, Second, {"W1:ShowPanel Plain"}},
      {"Plain", false, Second, {"W1:HidePanel Plain"}},
  };
  for (const Case& c : cases) {
    // A row may leave a home behind, so both layouts forget the panel first and only the row's own
    // home is set, or none when it is null.
    First->DontHandleServerView(c.name);
    Second->DontHandleServerView(c.name);
    if (c.home) c.home->HandleServerView(c.name);
    ASSERT_EQ(Manager->ShowHidePanelInForm(c.name, c.show ? -1 : 0, W1), S_OK);
    EXPECT_EQ(TakeLog(), c.log) << c.name << (c.show ? " shown" : " hidden");
  }
  // ShowPanel is the same with the current window.
  First->HandleServerView("Files");
  Second->DontHandleServerView("Files");
  // The 0 asks to hide, and W1 is both current and home, so the log equals that of the third row
  // above.
  ASSERT_EQ(Object->ShowPanel("Files", 0), S_OK);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"W2:HideView Files", "W1:SetFocus", "W1:HidePanel Files"}));
}

TEST_F(GUIPanelOps, WhereAPanelIsShownLaidOutAndSized) {
  // "Files" is laid out and visible only for W2, while "Hidden" is laid out for W1 but not
  // visible. The panel, bar and resize lists of W2 differ so that each query shows which source it
  // uses.
  AddPanelLayout(Second, "Files", true);
  AddPanelLayout(First, "Hidden", false);
  W2->PanelsShown = {"Files"};
  W2->PanelBarsShown = {"Files", "Other"};
  W2->ResizablePanels = {"Files"};
  int32_t answer = 0;
  // The current window (W1) shows nothing.
  ASSERT_EQ(Object->IsPanelVisible("Files", answer), S_OK);
  EXPECT_EQ(answer, 0);
  ASSERT_EQ(Object->IsPanelInCurrentForm("Files", answer), S_OK);
  EXPECT_EQ(answer, 0);
  // Having a layout in the current window is not enough: "Hidden" has one there, but its Visible
  // is false, so the answer is 0.
  ASSERT_EQ(Object->IsPanelInCurrentForm("Hidden", answer), S_OK);
  EXPECT_EQ(answer, 0);
  ASSERT_EQ(Object->IsPanelInAnyForm("Files", answer), S_OK);
  EXPECT_EQ(answer, -1);
  ASSERT_EQ(Object->DocumentFormExists("Files", answer), S_OK);
  EXPECT_EQ(answer, -1);
  // "Other" has only its panel bar in W2, and a bar does not count as a shown panel here.
  ASSERT_EQ(Object->DocumentFormExists("Other", answer), S_OK);
  EXPECT_EQ(answer, 0);
  IDocumentWindow* showing = nullptr;
  EXPECT_TRUE(FindFormShowingPanel("Files", showing));
  EXPECT_EQ(showing, W2);
  // A failed search also clears the out parameter, which still held W2 from the search before.
  EXPECT_FALSE(FindFormShowingPanel("Other", showing));
  EXPECT_EQ(showing, nullptr);
  EXPECT_TRUE(IsPanelBarVisibleInAnyForm("Other"));
  EXPECT_FALSE(IsPanelBarVisibleInAnyForm("Hidden"));
  // The answer is -1 although the current window can't resize the panel, so the question reaches
  // beyond W1.
  ASSERT_EQ(Object->CanResizePanel("Files", answer), S_OK);
  EXPECT_EQ(answer, -1);
  ASSERT_EQ(Object->CanResizePanel("Other", answer), S_OK);
  EXPECT_EQ(answer, 0);
  Factory.Log.clear();
  // Resizing goes to both windows, also to W1, which does not show the panel.
  ASSERT_EQ(Object->ResizePanel("Files", 300, 200), S_OK);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"W1:ResizePanel Files 300x200", "W2:ResizePanel Files 300x200"}));

  // Nothing but the current window changes, and the two answers that were 0 for "Files" become -1.
  Manager->SetCurrentDocumentForm(W2);
  ASSERT_EQ(Object->IsPanelVisible("Files", answer), S_OK);
  EXPECT_EQ(answer, -1);
  ASSERT_EQ(Object->IsPanelInCurrentForm("Files", answer), S_OK);
  EXPECT_EQ(answer, -1);
}

TEST_F(GUIPanelOps, FocusGoesOnlyToAPanelTheWindowShows) {
  W2->PanelsShown = {"Files"};
  Factory.Log.clear();
  ASSERT_EQ(Object->ApplyPanelOperation("Files"), S_OK);  // W1 is current and does not show it
  ASSERT_EQ(Manager->FocusPanel("Files", W1), S_OK);
  // A null window is accepted and does nothing; it does not stand for the current window or for
  // W2, which shows the panel.
  ASSERT_EQ(Manager->FocusPanel("Files", nullptr), S_OK);
  EXPECT_TRUE(TakeLog().empty());
  ASSERT_EQ(Manager->FocusPanel("Files", W2), S_OK);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"W2:FocusPanel Files"}));
  Manager->SetCurrentDocumentForm(W2);
  Factory.Log.clear();
  ASSERT_EQ(Object->ApplyPanelOperation("Files"), S_OK);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"W2:FocusPanel Files"}));
}

TEST_F(GUIPanelOps, APanelSuitsTheCurrentDocumentByItsKind) {
  Register("Files");
  Register("TextOnly");
  TGuiTestDocument& document = MakeDocument("PCB", "/w/board.PcbDoc");
  document.AddTestView("Editor", false);
  document.AddTestView("Nets", true);
  IDocumentWindow* holder = nullptr;
  TDocumentViewComponents* entry = nullptr;
  // "Nets" belongs to the document and not to a server record, so the document must be registered
  // before the manager can find it.
  ASSERT_EQ(Manager->RegisterDocument(&document, holder, entry), S_OK);
  W1->Current = &document;
  // For a PCB document, "files" has no kind limit and matches without regard to case, "TextOnly"
  // is limited to another kind, "Nets" is the document's own panel, and "Missing" is unknown.
  const std::pair<const char*, int32_t> cases[] = {{"files", -1}, {"TextOnly", 0}, {"Nets", -1}, {"Missing", 0}};
  for (const auto& [name, expected] : cases) {
    // 7 is neither of the two possible answers, so a call that wrote nothing would be noticed.
    int32_t available = 7;
    ASSERT_EQ(Object->QueryCurrentDocumentKind(name, available), S_OK);
    EXPECT_EQ(available, expected) << name;
  }
  // The document stays registered but is no longer current, and its own panel is then unavailable.
  W1->Current = nullptr;
  int32_t available = 7;
  ASSERT_EQ(Object->QueryCurrentDocumentKind("Nets", available), S_OK);
  EXPECT_EQ(available, 0);
}

}  // namespace
