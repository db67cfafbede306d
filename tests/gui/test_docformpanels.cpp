// The document window's panel frames: one frame per frame layout, found by side and by view,
// showing and hiding panels (merging into the frame already docked at a side, the home window of a
// server panel), following a new layout, the docking permission and the size of a floating panel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gui/commands/GUIPanelControls.h"
#include "catalog/ServerRecords.h"
#include "gui/docform/GUIDocForm.h"
#include "gui/documents/BinderView.h"
#include "gui/layout/GUIToolsLayout.h"
#include "gui/panels/GUIPanel.h"
#include "gui/panels/GUIViewComponent.h"
#include "gui/panels/XPcxSplitter.h"
#include "platform/gui/Winapi.h"
#include "xp/XPExtPanels.h"
#include "tests/gui/DocFormTestSupport.h"
#include "tests/support/RecordingPopupButtons.h"

namespace {

// A document window fixture with server panels registered in the GUI manager; the windows and the
// manager go before the panels do.
class DocFormPanels : public DocForm {
 protected:
  // The body runs before the members are destroyed, so the panels and documents, which the manager
  // was given as plain pointers, are still alive while the windows and then the manager references
  // are let go. Moving their clearing into this body ahead of those steps would leave pointers to
  // deleted objects.
  ~DocFormPanels() override {
    for (TDocumentForm* form : FForms) delete form;
    FForms.clear();
    // Message filters of WM_QUIT to WM_QUIT take quit messages alone and leave the rest queued. A
    // quit message left behind would be met by the next test that pumps messages on this thread.
    for (gui::TMsg quit; gui::PeekMessage(quit, nullptr, gui::WM_QUIT, gui::WM_QUIT, gui::PM_REMOVE);) {
    }
    Manager = nullptr;
    Client.Manager = nullptr;
    ResetInstalledServers();
  }

  // A registered server panel of that name, described by an installed server.
  void Register(const std::string& name) {
    // The first call makes the server record and later calls add to the same one. The record is
    // moved into the installed servers, so FServer is a plain pointer that must not be used after
    // ResetInstalledServers.
    if (!FServer) {
      auto record = std::make_unique<TServerRecord>();
      record->Name = "PanelServer";
      FServer = InstalledServers().AddServer(std::move(record));
    }
    FServer->AddPanelInfo(std::make_unique<TServerPanelInfo>(name, "", "", "", true, true, true, "", ""));
    // The manager receives the raw pointer while Panels owns the object. Growth of the vector
    // moves the unique_ptrs and not the panels, so pointers given out earlier stay valid.
    Panels.push_back(std::make_unique<TGuiTestPanel>(name, true, name));
    // A failing ASSERT in a void helper leaves the helper and not the test: the test is marked
    // failed but runs on with this panel unregistered.
    ASSERT_EQ(Manager->AddServerView(Panels.back().get()), S_OK);
  }
  // The result code of the lookup is dropped, so a view that was not found shows up as a null
  // pointer, which the callers assert against before they use it.
  TViewComponent* ViewNamed(const std::string& name) {
    TViewComponent* view = nullptr;
    Manager->FindViewInAnyForm(name, view);
    return view;
  }
  // A frame layout of the tools layout at that site and state holding the panels (one leaf).
  static TPanelFrameLayout* AddFrameLayout(TToolsLayout* tools, TDockSite site, TPanelState state,
                                           std::initializer_list<const char*> panels, bool visible = true) {
    // The names are plain text and need not belong to a registered view; some tests rely on a
    // frame for an unknown one. An empty list leaves the top section without panels, ready for the
    // caller to split. The pointer returned is not owning, and a frame layout that is merged into
    // another leaves the tools layout, so it should not be used after such a step.
    auto frame = std::make_unique<TPanelFrameLayout>(tools);
    frame->DockSite = site;
    frame->State = state;
    for (const char* name : panels) {
      auto panel = std::make_unique<TPanelLayout>();
      panel->ViewName = name;
      panel->Visible = visible;
      frame->TopSection->InsertLocalPanelLayout(std::move(panel));
    }
    return tools->AddPanelFrameLayout(std::move(frame));
  }
  // A shown window of the GUI manager built from another tools layout.
  TDocumentForm& NewShownFormFor(TToolsLayout* layout) {
    // NewShownForm builds its window from the Layout member, so the member is swapped for the
    // length of that call and then put back; afterwards Layout again means the first window's
    // layout. The normal rectangle is copied because the other layout was made without one.
    TToolsLayout* own = std::exchange(Layout, layout);
    layout->FormLayout.NormalRect = own->FormLayout.NormalRect;
    TDocumentForm& form = NewShownForm();
    Layout = own;
    return form;
  }
  // A missing frame or a frame without a bar counts as not showing, so an expectation of false
  // also passes when there is no frame at all. Tests that need the frame to exist must check that
  // separately.
  static bool BarShows(TPanelFrame* frame) { return frame && frame->Bar() && frame->Bar()->Visible(); }

  // A registered document with an editor view.
  TGuiTestDocument& Document(const std::string& fileName) {
    // The two out parameters are demanded by RegisterDocument and not used further. The check is
    // an EXPECT because an ASSERT cannot be used in a function that returns a value.
    Documents.push_back(std::make_unique<TGuiTestDocument>("Text", fileName));
    Documents.back()->AddTestView("Editor", false);
    IDocumentWindow* holder = nullptr;
    TDocumentViewComponents* entry = nullptr;
    EXPECT_EQ(Manager->RegisterDocument(Documents.back().get(), holder, entry), S_OK);
    return *Documents.back();
  }

  std::vector<std::unique_ptr<TGuiTestPanel>> Panels;
  std::vector<std::unique_ptr<TGuiTestDocument>> Documents;
  // Unpinned frames show their strip of popup buttons.
  TRecordingPopupButtonFactory PopupButtons;

 private:
  // Null until the first call of Register, which is how that method knows that the record has yet
  // to be made.
  TServerRecord* FServer = nullptr;
};

TEST_F(DocFormPanels, EveryFrameLayoutGetsAFrameFoundBySideAndByView) {
  for (const char* name : {"Alpha", "Beta", "Gamma", "Delta"}) Register(name);
  TPanelFrameLayout* left = AddFrameLayout(Layout, eDSLeft, ePSDocked, {"Alpha"});
  TPanelFrameLayout* right = AddFrameLayout(Layout, eDSRight, ePSUnpinned, {"Beta"});
  TPanelFrameLayout* floating = AddFrameLayout(Layout, eDSNone, ePSFloating, {"Gamma"});
  // Delta is registered and has a layout but is left out of the ShowHidePanel calls below, which
  // gives the test a docked frame whose bar is hidden.
  TPanelFrameLayout* hidden = AddFrameLayout(Layout, eDSTop, ePSDocked, {"Delta"});
  TDocumentForm& form = NewShownForm();
  // The frames are there as soon as the window is, one for each of the four layouts and in their
  // order, before a panel has been shown through ShowHidePanel.
  ASSERT_EQ(form.Frames().size(), 4u);
  for (const char* name : {"Alpha", "Beta", "Gamma"}) form.ShowHidePanel(name, true);
  gui::test::PumpPending();

  EXPECT_EQ(form.FrameOfLayout(left), form.Frames()[0]);
  // The lower-case name finds the frame of "Gamma", so the lookup ignores case. With false as the
  // second argument a view without a place gives null; with true it would be given one.
  EXPECT_EQ(form.GetFrame("gamma", false), form.FrameOfLayout(floating));
  EXPECT_EQ(form.GetFrame("Nowhere", false), nullptr);
  EXPECT_TRUE(BarShows(form.FrameOfLayout(left)));
  EXPECT_FALSE(BarShows(form.FrameOfLayout(hidden)));

  struct Case {
    TxpBarDockingStyle style;
    bool unpinned, invisible;
    TPanelFrameLayout* expected;
  };
  // Each flag widens the search. Beta's frame at the right is unpinned, so it is found with the
  // second argument true and missed without it; Delta's frame at the top is hidden and needs the
  // third. For dsNone the result is null even with both flags set, although Gamma's floating frame
  // exists.
  const Case cases[] = {
      {dsLeft, false, false, left},   {dsRight, false, false, nullptr}, {dsRight, true, false, right},
      {dsTop, false, false, nullptr}, {dsTop, false, true, hidden},     {dsNone, true, true, nullptr},
  };
  for (const Case& c : cases) {
    TPanelFrame* found = form.DockedFrame(c.style, c.unpinned, c.invisible);
    EXPECT_EQ(found ? found->FrameLayout() : nullptr, c.expected)
        << "style " << c.style << " unpinned " << c.unpinned << " invisible " << c.invisible;
  }
  // Each variable starts as the opposite of the value expected for it, so a side that the call
  // failed to write would be noticed.
  bool l = false, t = true, r = true, b = true;
  form.DockedFramesExist(l, t, r, b);
  EXPECT_TRUE(l);
  EXPECT_FALSE(t);  // the top frame is hidden
  EXPECT_FALSE(r);  // unpinned frames do not count
  EXPECT_FALSE(b);
  EXPECT_TRUE(form.LeftSplitter->Visible());
  // The splitter stands at the document area's left edge; the documents start beyond it.
  const TRect area = form.DocumentAreaRect();
  EXPECT_EQ(form.LeftSplitter->Left(), area.Left);
  EXPECT_GT(area.Left, 0);
  EXPECT_EQ(form.WorkspacePanel->Left(), area.Left + 3);
  // The splitters go by the same rule as DockedFramesExist: the right frame is unpinned and the
  // top one hidden, so neither side has a splitter although both have a frame.
  EXPECT_FALSE(form.RightSplitter->Visible());
  EXPECT_FALSE(form.TopSplitter->Visible());
}

TEST_F(DocFormPanels, ANewLayoutRebuildsTheFrames) {
  Register("Alpha");
  AddFrameLayout(Layout, eDSLeft, ePSDocked, {"Alpha"});
  TDocumentForm& form = NewShownForm();
  form.ShowHidePanel("Alpha", true);
  ASSERT_TRUE(form.IsPanelVisible("Alpha"));

  TToolsLayout* other = CurrentWorkspaceLayout().AddNewLayout(std::make_unique<TToolsLayout>());
  other->FormLayout.NormalRect = Layout->FormLayout.NormalRect;
  TPanelFrameLayout* bottom = AddFrameLayout(other, eDSBottom, ePSDocked, {"Alpha"});
  // No view named "Other" is registered, yet its layout still gets a frame, so the count below is
  // two.
  TPanelFrameLayout* second = AddFrameLayout(other, eDSRight, ePSDocked, {"Other"});
  form.UpdateFromLayout(other);
  gui::test::PumpPending();
  ASSERT_EQ(form.Frames().size(), 2u);
  EXPECT_EQ(form.Frames()[0]->FrameLayout(), bottom);
  EXPECT_EQ(form.Frames()[1]->FrameLayout(), second);
  // ShowHidePanel is not called again after the switch. Alpha shows because AddFrameLayout marks
  // its panels visible by default and the rebuilt frames follow the layout.
  EXPECT_TRUE(form.IsPanelVisible("Alpha"));
  EXPECT_EQ(form.DockedFrame(dsBottom, false, false), form.Frames()[0]);
  EXPECT_TRUE(form.BottomSplitter->Visible());
  EXPECT_FALSE(form.LeftSplitter->Visible());
}

TEST_F(DocFormPanels, DockingPermissionBySideLockAndViewSettings) {
  Register("Alpha");
  TDocumentForm& form = NewShownForm();
  TViewComponent* view = ViewNamed("Alpha");
  ASSERT_TRUE(view);
  struct Case {
    bool vertical, horizontal, locked;
    int32_t site;
    bool allowed;
  };
  // Left and right go by the vertical flag, top and bottom by the horizontal one. The lock refuses
  // the sides even with both flags set, but eDSNone stays allowed with both flags off, since that
  // is no docking. The value 7 is none of the sides and is refused without a lock.
  const Case cases[] = {
      {true, true, false, eDSLeft, true},    {true, true, false, eDSBottom, true},
      {false, true, false, eDSLeft, false},  {false, true, false, eDSRight, false},
      {false, true, false, eDSTop, true},    {true, false, false, eDSTop, false},
      {true, false, false, eDSBottom, false}, {true, false, false, eDSRight, true},
      {true, true, true, eDSLeft, false},    {true, true, true, eDSTop, false},
      {false, false, true, eDSNone, true},   {true, true, false, 7, false},
  };
  for (const Case& c : cases) {
    view->SetCanDockVertical(c.vertical);
    view->SetCanDockHorizontal(c.horizontal);
    // The lock is a loaded preference set that outlives one turn of the loop. Without this
    // clearing the last row, which is unlocked, would still run under the lock of the rows before
    // it.
    Client.LoadedPreferenceSets.clear();
    if (c.locked) Client.LoadedPreferenceSets.insert("WorkspaceManager:DesktopLayout");
    EXPECT_EQ(form.CanDockView(view, c.site), c.allowed)
        << "site " << c.site << " vertical " << c.vertical << " horizontal " << c.horizontal << " locked " << c.locked;
  }
  // A null view is refused even for eDSNone, the site that the table allows while locked.
  EXPECT_FALSE(form.CanDockView(nullptr, eDSNone));
}

TEST_F(DocFormPanels, AHiddenFrameShownAtAnOccupiedSideJoinsTheFrameThere) {
  Register("Alpha");
  Register("Beta");
  TPanelFrameLayout* first = AddFrameLayout(Layout, eDSLeft, ePSDocked, {"Alpha"});
  AddFrameLayout(Layout, eDSLeft, ePSDocked, {"Beta"});
  TDocumentForm& form = NewShownForm();
  form.ShowHidePanel("Alpha", true);
  ASSERT_EQ(form.Frames().size(), 2u);
  TPanelFrame* shown = form.FrameOfLayout(first);
  ASSERT_TRUE(BarShows(shown));

  // The left side already has a visible frame, so Beta's panel layout moves into that one instead
  // of a second bar docking beside it. Beta's own frame and frame layout go, which takes both
  // counts from two to one, and the surviving frame is the same object as before.
  form.ShowHidePanel("Beta", true);
  gui::test::PumpPending();
  ASSERT_EQ(form.Frames().size(), 1u);
  EXPECT_EQ(form.Frames()[0], shown);
  ASSERT_EQ(Layout->NumPanelFrames(), 1);
  EXPECT_EQ(Layout->GetPanelFrame(0), first);
  EXPECT_TRUE(first->IsPanelLayoutVisible("Beta"));
  EXPECT_TRUE(form.IsPanelVisible("Alpha"));
  EXPECT_TRUE(form.IsPanelVisible("Beta"));
  EXPECT_EQ(form.GetFrame("Beta", false), shown);

  form.ShowHidePanel("Beta", false);
  EXPECT_FALSE(form.IsPanelVisible("Beta"));
  EXPECT_TRUE(form.IsPanelVisible("Alpha"));
  EXPECT_TRUE(form.IsPanelBarVisible("Beta"));  // the frame still shows Alpha
}

TEST_F(DocFormPanels, AServerPanelHasOneHomeAndHidesEverywhere) {
  Register("Alpha");
  AddFrameLayout(Layout, eDSLeft, ePSDocked, {"Alpha"});
  TToolsLayout* second = CurrentWorkspaceLayout().AddNewLayout(std::make_unique<TToolsLayout>());
  AddFrameLayout(second, eDSRight, ePSDocked, {"Alpha"});
  TDocumentForm& a = NewShownForm();
  TDocumentForm& b = NewShownFormFor(second);

  a.ShowHidePanel("Alpha", true);
  EXPECT_TRUE(a.IsPanelVisible("Alpha"));
  EXPECT_TRUE(Layout->HandlesServerView("Alpha"));
  // Hidden from B, the panel goes from A, where it shows.
  b.ShowHidePanel("Alpha", false);
  EXPECT_FALSE(a.IsPanelVisible("Alpha"));
  // Hiding keeps the panel layout and clears its Visible flag, so the panel keeps its place for
  // the next time. Moving to another window, further down, takes the entry out of this layout
  // altogether.
  EXPECT_FALSE(Layout->GetPanelLayoutByViewName("Alpha")->Visible);

  // Shown in B, it moves there (with its place in the layout) and B alone is its home.
  a.ShowHidePanel("Alpha", true);
  b.ShowHidePanel("Alpha", true);
  EXPECT_TRUE(b.IsPanelVisible("Alpha"));
  EXPECT_FALSE(a.IsPanelVisible("Alpha"));
  EXPECT_TRUE(second->HandlesServerView("Alpha"));
  EXPECT_FALSE(Layout->HandlesServerView("Alpha"));
  EXPECT_EQ(Layout->GetPanelLayoutByViewName("Alpha"), nullptr);
  b.ShowHidePanel("Alpha", false);
  EXPECT_FALSE(b.IsPanelVisible("Alpha"));
  EXPECT_FALSE(second->GetPanelLayoutByViewName("Alpha")->Visible);
}

TEST_F(DocFormPanels, OnlyAFloatingPanelAloneInItsFrameIsSized) {
  Register("Alpha");
  Register("Beta");
  Register("Gamma");
  TPanelFrameLayout* pair = AddFrameLayout(Layout, eDSNone, ePSFloating, {});
  TPanelFrameSectionLayout& top = *pair->TopSection;
  // The split turns the empty top section into two sub-sections, and each gets one panel. Alpha
  // and Beta thus show side by side in one floating frame instead of sharing one section.
  top.Split(true);
  for (auto [section, name] : {std::pair{top.SubNode1.get(), "Alpha"}, std::pair{top.SubNode2.get(), "Beta"}}) {
    auto panel = std::make_unique<TPanelLayout>();
    panel->ViewName = name;
    section->InsertLocalPanelLayout(std::move(panel));
  }
  AddFrameLayout(Layout, eDSNone, ePSFloating, {"Gamma"});
  AddFrameLayout(Layout, eDSLeft, ePSDocked, {"Delta"});
  Register("Delta");
  TDocumentForm& form = NewShownForm();
  for (const char* name : {"Alpha", "Beta", "Gamma", "Delta"}) form.ShowHidePanel(name, true);
  gui::test::PumpPending();

  EXPECT_FALSE(form.CanResizePanel("Alpha"));  // two sections show
  EXPECT_FALSE(form.CanResizePanel("Delta"));  // docked
  EXPECT_FALSE(form.CanResizePanel("Nowhere"));
  ASSERT_TRUE(form.CanResizePanel("Gamma"));

  TPanelFrame* pairFrame = form.GetFrame("Alpha", false);
  ASSERT_TRUE(pairFrame && pairFrame->Bar() && pairFrame->Bar()->BarControl());
  const TRect pairBefore = pairFrame->Bar()->BarControl()->BoundsRect();
  // The call is made although CanResizePanel said no: ResizePanel has to refuse by itself, and the
  // unchanged bounds prove that it did.
  form.ResizePanel("Alpha", 250, 150);
  EXPECT_EQ(pairFrame->Bar()->BarControl()->BoundsRect(), pairBefore);

  TPanelFrame* frame = form.GetFrame("Gamma", false);
  ASSERT_TRUE(frame && frame->Bar() && frame->Bar()->BarControl());
  xpbars::TxpBarControl* window = frame->Bar()->BarControl();
  const TPoint place{window->Left(), window->Top()};
  int width = 300, height = 200;
  // The width and height go in as the size wanted for the panel and come back as the size the
  // frame needs around it. ResizePanel is later given the same 300 by 200, so both start from the
  // panel's size.
  frame->GetFullBounds("Gamma", width, height);
  ASSERT_GT(height, 200);  // the header at least
  form.ResizePanel("Gamma", 300, 200);
  // The window is larger than the frame's full bounds by one sizing border on each of two opposite
  // sides. With a border of 4 and a full height of 220, for example, the window has to be 228
  // high.
  const int border = 2 * gui::GetSystemMetrics(gui::SM_CXFRAME);
  EXPECT_EQ(window->Width(), width + border);
  EXPECT_EQ(window->Height(), height + border);
  EXPECT_EQ(window->Left(), place.X);
  EXPECT_EQ(window->Top(), place.Y);
}

TEST_F(DocFormPanels, FramesFollowTheCurrentDocumentAndJoinAtTheirSide) {
  Register("Alpha");
  Register("Beta");
  TPanelFrameLayout* first = AddFrameLayout(Layout, eDSLeft, ePSDocked, {"Alpha"});
  TPanelFrameLayout* second = AddFrameLayout(Layout, eDSLeft, ePSDocked, {"Beta"});
  TDocumentForm& form = NewShownForm();
  form.ShowHidePanel("Alpha", true);
  ASSERT_TRUE(BarShows(form.FrameOfLayout(first)));
  ASSERT_FALSE(BarShows(form.FrameOfLayout(second)));

  // Beta becomes shown for the current document while its frame is hidden: at the refresh its
  // frame joins the one already docked left.
  second->GetPanelLayoutByName("Beta")->Visible = true;
  // The layout has already been changed here, so the unchanged count of two shows that the refresh
  // was skipped and not that there was nothing to join. The same refresh after FinishBulkClose
  // brings the count to one.
  form.StartBulkClose();
  form.UpdatePanelsForProject();  // skipped during a bulk close
  EXPECT_EQ(form.Frames().size(), 2u);
  form.FinishBulkClose();
  ASSERT_EQ(Manager->UpdatePanelsForProject(), S_OK);
  gui::test::PumpPending();
  ASSERT_EQ(form.Frames().size(), 1u);
  EXPECT_EQ(Layout->NumPanelFrames(), 1);
  EXPECT_TRUE(form.IsPanelVisible("Alpha"));
  EXPECT_TRUE(form.IsPanelVisible("Beta"));

  // The last panel hidden: the frame closes, and its splitter and binder view spacer go.
  form.ShowHidePanel("Alpha", false);
  form.ShowHidePanel("Beta", false);
  gui::test::PumpPending();
  // Closing hides the bar but leaves the frame object in the list, so Frames()[0] is still valid
  // after the last panel has gone.
  EXPECT_FALSE(BarShows(form.Frames()[0]));
  EXPECT_FALSE(form.LeftSplitter->Visible());
  EXPECT_EQ(form.BinderView->SpacerStyles().count(bssLeft), 0u);
  EXPECT_EQ(form.DockedFrame(dsLeft, true, false), nullptr);
}

TEST_F(DocFormPanels, WhatEveryFrameIsToldAtOnce) {
  for (const char* name : {"Alpha", "Beta"}) Register(name);
  TPanelFrameLayout* docked = AddFrameLayout(Layout, eDSLeft, ePSDocked, {"Alpha"});
  TPanelFrameLayout* floating = AddFrameLayout(Layout, eDSNone, ePSFloating, {"Beta"});
  TDocumentForm& form = NewShownForm();
  form.ShowHidePanel("Alpha", true);
  form.ShowHidePanel("Beta", true);
  gui::test::PumpPending();
  TPanelFrame* dockedFrame = form.FrameOfLayout(docked);
  TPanelFrame* floatingFrame = form.FrameOfLayout(floating);
  ASSERT_TRUE(BarShows(dockedFrame) && BarShows(floatingFrame));

  form.SetPanelFramesEnabled(false);
  EXPECT_FALSE(dockedFrame->Enabled());
  EXPECT_FALSE(floatingFrame->Enabled());
  form.SetPanelFramesEnabled(true);
  EXPECT_TRUE(dockedFrame->Enabled());

  // The panel layout locked: the splitters stop, the frames stay as they are.
  Client.LoadedPreferenceSets.insert("WorkspaceManager:DesktopLayout");
  ComPtr<INotification> locked(static_cast<ISystemNotification*>(NewInstance<TSystemNotification>(22)));
  // The same notification object is sent again after the preference set is cleared and has the
  // opposite effect, so the handler must read the lock from the current preferences. The window is
  // notified after each change of the set.
  ASSERT_EQ(form.HandleNotification(locked.Get()), S_OK);
  EXPECT_FALSE(form.LeftSplitter->Enabled());
  EXPECT_TRUE(dockedFrame->Enabled());
  EXPECT_TRUE(BarShows(dockedFrame));
  Client.LoadedPreferenceSets.clear();
  ASSERT_EQ(form.HandleNotification(locked.Get()), S_OK);
  EXPECT_TRUE(form.LeftSplitter->Enabled());

  form.HideFloatingPanels();
  EXPECT_FALSE(BarShows(floatingFrame));
  EXPECT_TRUE(BarShows(dockedFrame));

  TViewComponent* alpha = ViewNamed("Alpha");
  // The parent is checked before ClearViews so that the null parent afterwards can come from that
  // call alone.
  ASSERT_TRUE(alpha && alpha->Parent());
  form.ClearViews();
  EXPECT_EQ(alpha->Parent(), nullptr);
}

TEST_F(DocFormPanels, AClosingWindowHandsItsShownFloatingFramesOver) {
  for (const char* name : {"Alpha", "Beta", "Gamma"}) Register(name);
  AddFrameLayout(Layout, eDSNone, ePSFloating, {"Alpha"});
  AddFrameLayout(Layout, eDSNone, ePSFloating, {"Beta"});
  AddFrameLayout(Layout, eDSNone, ePSFloating, {"Gamma"});
  AddFrameLayout(Layout, eDSLeft, ePSDocked, {"Delta"});
  TDocumentForm& form = NewShownForm();
  for (const char* name : {"Alpha", "Gamma"}) form.ShowHidePanel(name, true);
  gui::test::PumpPending();

  std::vector<std::string> log;
  TFakeDocumentWindow other("Other", log);
  // The setter returns the hook that was installed before. Setting an empty one and putting the
  // old one straight back is how the test gets hold of it without leaving the program changed.
  TFloatingPanelHandOver handOver = SetFloatingPanelHandOver({});
  SetFloatingPanelHandOver(handOver);
  ASSERT_TRUE(handOver);
  handOver(form, other);
  // Two lines stand for the two floating frames that show, Alpha's and Gamma's. Beta's frame
  // floats but was not shown and Delta's is docked, so neither is handed over.
  EXPECT_EQ(log, (std::vector<std::string>{"Other:DropNodeIntoDockSite 4 100,200", "Other:DropNodeIntoDockSite 4 100,200"}));
}

TEST_F(DocFormPanels, TheFocusTogglesBetweenAPanelAndTheDocument) {
  Register("Alpha");
  AddFrameLayout(Layout, eDSLeft, ePSDocked, {"Alpha"});
  TDocumentForm& form = NewShownForm();
  form.ShowHidePanel("Alpha", true);
  gui::test::PumpPending();
  TViewComponent* alpha = ViewNamed("Alpha");
  ASSERT_TRUE(alpha);
  // The focus calls below go through the manager and name no window, so the current one is set
  // first. The panel is then checked to be without focus, otherwise the first expectation would
  // prove nothing.
  Manager->SetCurrentDocumentForm(&form);
  form.SetFocus();
  gui::test::PumpPending();
  ASSERT_FALSE(alpha->Focused());

  ASSERT_EQ(Client.Manager->ApplyPanelOperation("Alpha"), S_OK);
  EXPECT_TRUE(alpha->Focused());
  ASSERT_EQ(Manager->ToggleFocusPanelDocument(), S_OK);  // to the window
  EXPECT_FALSE(alpha->Focused());
  ASSERT_EQ(Manager->ToggleFocusPanelDocument(), S_OK);  // back to the panel remembered
  EXPECT_TRUE(alpha->Focused());
}

TEST_F(DocFormPanels, AViewWithoutAPlaceGetsOneInTheDefaultFrame) {
  Register("Alpha");
  Register("Beta");
  TDocumentForm& form = NewShownForm();
  form.ShowHidePanel("Unknown", true);  // no such view: nothing is made
  form.ShowHidePanel("Beta", false);    // hiding gives no place
  EXPECT_EQ(Layout->NumPanelFrames(), 0);
  EXPECT_EQ(form.GetFrame("Alpha", false), nullptr);

  // The tools layout holds no frame at this point, so showing the panel has to make both a frame
  // layout and a frame for it, and the two are checked to belong together.
  form.ShowHidePanel("Alpha", true);
  gui::test::PumpPending();
  ASSERT_EQ(Layout->NumPanelFrames(), 1);
  ASSERT_EQ(form.Frames().size(), 1u);
  EXPECT_EQ(form.Frames()[0]->FrameLayout(), Layout->GetPanelFrame(0));
  EXPECT_TRUE(form.IsPanelVisible("Alpha"));
  EXPECT_TRUE(form.IsPanelBarVisible("Alpha"));

  // Passing true makes a place for a view that has none, and the frame returned is one the window
  // also finds by its layout. Making a place does not show the panel.
  TPanelFrame* beta = form.GetFrame("Beta", true);
  ASSERT_TRUE(beta);
  EXPECT_TRUE(beta->FrameLayout()->GetPanelLayoutByName("Beta"));
  EXPECT_EQ(form.FrameOfLayout(beta->FrameLayout()), beta);
  EXPECT_FALSE(form.IsPanelVisible("Beta"));  // placed, not shown
}

TEST_F(DocFormPanels, ShowingADockedPanelEndsFullScreen) {
  Register("Alpha");
  Register("Beta");
  AddFrameLayout(Layout, eDSNone, ePSFloating, {"Alpha"});
  AddFrameLayout(Layout, eDSRight, ePSDocked, {"Beta"});
  TDocumentForm& form = NewShownForm();
  // The floating panel comes first because it must leave full screen on; once the docked one has
  // ended the mode, that could no longer be seen.
  form.SetFullScreenMode(true);
  form.ShowHidePanel("Alpha", true);
  EXPECT_TRUE(form.FullScreenMode());
  form.ShowHidePanel("Beta", true);
  EXPECT_FALSE(form.FullScreenMode());
}

TEST_F(DocFormPanels, PanelLayoutsOfAViewAcrossTheFrameLayouts) {
  // No view is registered here: these methods work on the panel layouts alone. Both frame layouts
  // start with their panels not visible, so a later true can come only from the flag set below.
  TPanelFrameLayout* first = AddFrameLayout(Layout, eDSLeft, ePSDocked, {"Alpha"}, false);
  TPanelFrameLayout* second = AddFrameLayout(Layout, eDSTop, ePSDocked, {"Alpha", "Beta"}, false);
  TDocumentForm& form = NewShownForm();
  EXPECT_FALSE(form.PanelLayoutVisibleInFrames("Alpha"));
  second->GetPanelLayoutByName("Alpha")->Visible = true;
  EXPECT_TRUE(form.PanelLayoutVisibleInFrames("alpha"));
  EXPECT_FALSE(form.PanelLayoutVisibleInFrames("Beta"));

  const TPanelLayout* keep = first->GetPanelLayoutByName("Alpha");
  // The entry to keep is told apart by its address, since both carry the same name. The one
  // removed was the visible one, so the view no longer counts as visible in the frames, and Beta
  // in the same frame layout is left alone.
  form.RemovePanelLayoutsExcept("ALPHA", keep);
  EXPECT_EQ(first->GetPanelLayoutByName("Alpha"), keep);
  EXPECT_EQ(second->GetPanelLayoutByName("Alpha"), nullptr);
  EXPECT_TRUE(second->GetPanelLayoutByName("Beta"));
  EXPECT_FALSE(form.PanelLayoutVisibleInFrames("Alpha"));
}

TEST_F(DocFormPanels, TheToolsLayoutTakesTheFramesSizesWithThePlacement) {
  Register("Alpha");
  TPanelFrameLayout* floating = AddFrameLayout(Layout, eDSNone, ePSFloating, {"Alpha"});
  TDocumentForm& form = NewShownForm();
  form.ShowHidePanel("Alpha", true);
  gui::test::PumpPending();
  TPanelFrame* frame = form.FrameOfLayout(floating);
  ASSERT_TRUE(frame && frame->Bar() && frame->Bar()->BarControl());
  xpbars::TxpBarControl* window = frame->Bar()->BarControl();
  window->SetBounds(window->Left() + 10, window->Top() + 20, 333, 222);
  // Zero cannot be mistaken for the window's real size of 333 by 222, so a write that happens too
  // early is seen at once.
  floating->FloatingWidth = floating->FloatingHeight = 0;
  // While the bars are updated the frames write no sizes.
  form.BeginBarUpdate();
  // The updates nest. After two begins a single end still leaves the frames barred from writing,
  // which is why the width is still 0 after the second StoreSizesInLayout; the second end lifts
  // the bar and UpdateLayout then stores 333.
  form.BeginBarUpdate();
  frame->StoreSizesInLayout();
  form.EndBarUpdate();
  frame->StoreSizesInLayout();
  EXPECT_EQ(floating->FloatingWidth, 0);
  form.EndBarUpdate();
  form.UpdateLayout();
  EXPECT_EQ(floating->FloatingWidth, 333);
  EXPECT_EQ(floating->FloatingHeight, 222);
  EXPECT_EQ(floating->FloatLeft, window->Left());
  EXPECT_EQ(floating->State, ePSFloating);
}

TEST_F(DocFormPanels, AFloatingFrameShowsForTheCurrentWindowsDocument) {
  Register("Alpha");
  Register("Beta");
  TToolsLayout* second = CurrentWorkspaceLayout().AddNewLayout(std::make_unique<TToolsLayout>());
  TPanelFrameLayout* floating = AddFrameLayout(second, eDSNone, ePSFloating, {"Alpha"});
  TPanelFrameLayout* docked = AddFrameLayout(second, eDSLeft, ePSDocked, {"Beta"});
  TDocumentForm& a = NewShownForm();
  TDocumentForm& b = NewShownFormFor(second);
  TGuiTestDocument& text = Document("/w/a.txt");
  a.AddDocument(&text);
  ASSERT_EQ(a.CurrentDocument(), &text);
  ASSERT_EQ(b.CurrentDocument(), nullptr);

  Manager->SetCurrentDocumentForm(&a);
  // A floating frame takes the document of whichever window is current, here that of window A
  // although the frame belongs to B. A docked frame stays with its own window, and B has no
  // document. Once B is current the floating frame has none either.
  EXPECT_EQ(b.FrameActiveDocument(b.FrameOfLayout(floating)), &text);
  EXPECT_EQ(b.FrameActiveDocument(b.FrameOfLayout(docked)), nullptr);
  Manager->SetCurrentDocumentForm(&b);
  EXPECT_EQ(b.FrameActiveDocument(b.FrameOfLayout(floating)), nullptr);
  // Window B is current at this point, so a null frame gives the window's own document and not the
  // current window's.
  EXPECT_EQ(a.FrameActiveDocument(nullptr), &text);
}

TEST_F(DocFormPanels, DraggingASplitterWidensTheFrameDockedBesideIt) {
  Register("Alpha");
  struct Case {
    TDockSite site;
    // A pointer to member lets one loop body reach a different splitter of each new window.
    TXPcxSplitter* TDocumentForm::*splitter;
    TPoint away;  // 50 pixels away from the frame's side
  };
  const Case cases[] = {{eDSLeft, &TDocumentForm::LeftSplitter, {50, 0}},
                        {eDSRight, &TDocumentForm::RightSplitter, {-50, 0}},
                        {eDSTop, &TDocumentForm::TopSplitter, {0, 50}},
                        {eDSBottom, &TDocumentForm::BottomSplitter, {0, -50}}};
  for (const Case& c : cases) {
    while (Layout->NumPanelFrames() > 0) Layout->RemovePanelFrame(Layout->GetPanelFrame(0));
    TPanelFrameLayout* frameLayout = AddFrameLayout(Layout, c.site, ePSDocked, {"Alpha"});
    // Both sizes start at 150, so a drag of 50 must end at 200 whichever of the two the side uses:
    // the width for left and right, the height for top and bottom.
    frameLayout->DockedWidth = frameLayout->DockedHeight = 150;
    TDocumentForm& form = NewShownForm();
    form.ShowHidePanel("Alpha", true);
    gui::test::PumpPending();
    TXPcxSplitter* splitter = form.*c.splitter;
    ASSERT_TRUE(splitter->Visible()) << c.site;
    const TRect before = splitter->BoundsRect();
    const TRect documentsBefore = form.WorkspacePanel->BoundsRect();
    // The grip is one pixel inside the splitter across its thickness and 100 pixels along its
    // length. For the left splitter, dragged by {50, 0}, that is Left + 1 and Top + 101, and the
    // release comes at Left + 51 on the same height.
    const TPoint grip{before.Left + 1 + (c.away.Y ? 100 : 0), before.Top + 1 + (c.away.X ? 100 : 0)};
    const TPoint to{grip.X + c.away.X, grip.Y + c.away.Y};
    gui::test::MousePress(form.Handle(), grip);
    gui::test::PumpPending();
    gui::test::MouseMove(form.Handle(), to);
    gui::test::PumpPending();
    gui::test::MouseRelease(form.Handle(), to);
    gui::test::PumpPending();

    EXPECT_EQ(splitter->Left(), before.Left + c.away.X) << c.site;
    EXPECT_EQ(splitter->Top(), before.Top + c.away.Y) << c.site;
    const TRect documents = form.WorkspacePanel->BoundsRect();
    // The frame grows at the documents' expense, so their area loses 50 pixels at each side. The
    // absolute value is needed because the right and bottom splitters move by -50.
    EXPECT_EQ(documents.Width() + std::abs(c.away.X), documentsBefore.Width()) << c.site;
    EXPECT_EQ(documents.Height() + std::abs(c.away.Y), documentsBefore.Height()) << c.site;
    form.UpdateLayout();
    EXPECT_EQ(c.away.X ? frameLayout->DockedWidth : frameLayout->DockedHeight, 200) << c.site;
    // The window leaves the list before it is deleted, otherwise the fixture's destructor would
    // delete it a second time. It has to go within the turn because the next one replaces the
    // frame layouts it was built from.
    FForms.pop_back();
    delete &form;
    gui::test::PumpPending();
  }
}

}  // namespace
