// Docking drops into a document window: the dock zones along the client edges, the section and
// window under a control, and the two drops (at a dock site, into a section) rewriting the tools
// layout, with sections of this window and of another one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/commands/GUIPanelControls.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBars.h"
#include "bars/manager/XPDockControls.h"
#include "catalog/ServerRecords.h"
#include "gui/docform/GUIDocForm.h"
#include "gui/documents/BinderView.h"
#include "gui/layout/GUIToolsLayout.h"
#include "gui/panels/GUIPanel.h"
#include "gui/panels/GUIViewComponent.h"
#include "gui/panels/XPcxSplitter.h"
#include "tests/gui/DocFormTestSupport.h"
#include "xp/XPExtPanels.h"
#include "xp/controls/XPButton.h"

namespace {

// Records the components freed while it watches them.
class TDropFreeWatcher : public gui::TComponent {
 public:
  // Created without an owner, so the watcher belongs to the scope that declares it.
  TDropFreeWatcher() : gui::TComponent(nullptr) {}
  // Called when a component the watcher registered with through FreeNotification is destroyed. The
  // base class handles the notice first, then the address is noted once per removal.
  void Notification(gui::TComponent* component, gui::TOperation operation) override {
    gui::TComponent::Notification(component, operation);
    if (operation == gui::TOperation::opRemove) Freed.push_back(component);
  }
  // These addresses point to components already being destroyed, so they may be compared but never
  // dereferenced.
  std::vector<gui::TComponent*> Freed;
};

// Fixture for the drop tests. A test registers its panels, describes frames in a tools layout,
// opens the window and shows the panels, which gives the layout's frames their window
// counterparts. Drops are then checked on both sides: the layout objects and the live frames.
class DocFormDrops : public DocForm {
 protected:
  // The body runs before the members are destroyed, so the windows are deleted while the views in
  // Panels still exist. The order matters: pending calls first, then the windows, then the
  // manager, and the server records last.
  ~DocFormDrops() override {
    // Frames given up by a drop are freed by a posted call.
    gui::test::PumpPending();
    // FForms also holds the windows made by NewSecondForm, so a test does not delete its windows
    // itself.
    for (TDocumentForm* form : FForms) delete form;
    FForms.clear();
    // The loop body is empty because PeekMessage does the work: it takes out one quit message per
    // turn until none is left. A leftover one would end the message loop of a later test.
    for (gui::TMsg quit; gui::PeekMessage(quit, nullptr, gui::WM_QUIT, gui::WM_QUIT, gui::PM_REMOVE);) {
    }
    Manager = nullptr;
    Client.Manager = nullptr;
    ResetInstalledServers();
  }

  // Makes each name known twice: as a panel of a server record and as a view added to the manager.
  // One record serves all names and is created on the first pass only. Tests call this before
  // opening a window, so that ShowHidePanel can find the panels by name.
  void RegisterDropPanels(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      if (!FServer) {
        auto record = std::make_unique<TServerRecord>();
        record->Name = "DropPanelServer";
        FServer = InstalledServers().AddServer(std::move(record));
      }
      FServer->AddPanelInfo(std::make_unique<TServerPanelInfo>(name, "", "", "", true, true, true, "", ""));
      // Panels keeps ownership and the manager is given only the raw pointer, so the view has to
      // outlive the manager's use of it.
      Panels.push_back(std::make_unique<TGuiTestPanel>(name, true, name));
      // A failing ASSERT leaves this helper only; the calling test would still run on.
      ASSERT_EQ(Manager->AddServerView(Panels.back().get()), S_OK);
    }
  }
  // Builds a frame layout whose top section lists the panels in the order given, and hands it to
  // `tools`. The returned pointer is not owned by the caller and becomes invalid once a drop
  // removes that layout. No window frame is created here; one follows when the panel is shown.
  static TPanelFrameLayout* AddDropFrame(TToolsLayout* tools, TDockSite site, TPanelState state,
                                         std::initializer_list<const char*> panels) {
    auto frame = std::make_unique<TPanelFrameLayout>(tools);
    frame->DockSite = site;
    frame->State = state;
    for (const char* name : panels) {
      auto panel = std::make_unique<TPanelLayout>();
      panel->ViewName = name;
      frame->TopSection->InsertLocalPanelLayout(std::move(panel));
    }
    return tools->AddPanelFrameLayout(std::move(frame));
  }
  // A second window, of its own tools layout, shown beside the first.
  TDocumentForm& NewSecondForm(TToolsLayout* tools) {
    // A 600 by 600 window starting at x = 900. Maximized has to be off for this rectangle to be
    // the one in use.
    tools->FormLayout.NormalRect = TRect{900, 30, 1500, 630};
    tools->FormLayout.Maximized = false;
    IDocumentWindow* window = nullptr;
    // EXPECT is used because ASSERT needs a function returning void, and this one returns a
    // reference.
    EXPECT_EQ(Manager->CreateDocumentFormForLayout(tools, 0, window), S_OK);
    auto* form = static_cast<TDocumentForm*>(window);
    FForms.push_back(form);
    form->Show();
    gui::test::PumpPending();
    return *form;
  }
  TToolsLayout* NewToolsLayout() { return CurrentWorkspaceLayout().AddNewLayout(std::make_unique<TToolsLayout>()); }
  // Lists the view names of a section in layout order. A split section yields the panels of both
  // halves, the first half's before the second's, so one call can check a whole frame.
  static std::vector<std::string> PanelNames(const TPanelFrameSectionLayout& section) {
    std::vector<TPanelLayout*> panels;
    section.GetAllPanelLayouts(panels);
    std::vector<std::string> names;
    for (const TPanelLayout* panel : panels) names.push_back(panel->ViewName);
    return names;
  }
  static TRect ClientOnScreen(TDocumentForm& form) {
    const TPoint origin = form.ClientToScreen({0, 0});
    return Bounds(origin.X, origin.Y, form.ClientWidth(), form.ClientHeight());
  }
  // The rectangle left between the four dock controls, in screen coordinates. Each side is the
  // inward edge of one control: with the left control ending at 200 and the right one starting at
  // 800, the width is 600. Only the corner needs converting, as the size is the same in both
  // coordinate systems.
  static TRect InnerOnScreen(TDocumentForm& form) {
    xpbars::TdxBars* bars = form.BarManager()->Bars();
    TRect inner{bars->GetDockControl(dsLeft)->BoundsRect().Right, bars->GetDockControl(dsTop)->BoundsRect().Bottom,
                bars->GetDockControl(dsRight)->BoundsRect().Left, bars->GetDockControl(dsBottom)->BoundsRect().Top};
    const TPoint topLeft = form.ClientToScreen(inner.TopLeft());
    return Bounds(topLeft.X, topLeft.Y, inner.Width(), inner.Height());
  }

  std::vector<std::unique_ptr<TGuiTestPanel>> Panels;

 private:
  // Not owned: the record belongs to InstalledServers() and goes with ResetInstalledServers() in
  // the destructor. Null until the first panel is registered.
  TServerRecord* FServer = nullptr;
};

// Asks for the dock site under a screen point without dropping anything. Each case names the
// section being dragged, because a side already taken by another frame is not offered, while the
// side holding the dragged section itself is.
TEST_F(DocFormDrops, DockZonesAlongTheClientEdges) {
  RegisterDropPanels({"Alpha", "Beta"});
  // The floating frame supplies a source that occupies no side of the window. The docked one fills
  // the top, so the same point can be tried with the top's own section and with a foreign one.
  TPanelFrameLayout* floating = AddDropFrame(Layout, eDSNone, ePSFloating, {"Alpha"});
  TPanelFrameLayout* top = AddDropFrame(Layout, eDSTop, ePSDocked, {"Beta"});
  TDocumentForm& form = NewShownForm(false);
  form.ShowHidePanel("Alpha", true);
  form.ShowHidePanel("Beta", true);
  gui::test::PumpPending();
  // The nodes exist only after the panels have been shown, so they are fetched here and not when
  // the layouts are added.
  TSectionNode* floatingNode = form.FrameOfLayout(floating)->SectionNode();
  TPanelFrame* topFrame = form.FrameOfLayout(top);
  ASSERT_TRUE(floatingNode && topFrame && topFrame->Bar()->Visible());

  const TRect client = ClientOnScreen(form);
  const TRect inner = InnerOnScreen(form);
  // The middle of the client area keeps a point away from the left and right zones, so that only
  // its height decides.
  const int midX = client.Left + client.Width() / 2;
  const int midY = client.Top + client.Height() / 2;
  enum TExpectedRect { erNone, erLeftEdge, erBottomEdge, erTopFrame };
  struct Case {
    const char* what;
    TSectionNode* source;
    TPoint point;
    int32_t site;
    TExpectedRect rect;
  };
  // The zone is 100 pixels deep with its far end excluded: 99 below the top still docks, 100 does
  // not. At 50 from both the top and the left, the top is tried first. Its own section gets the
  // top, whereas the floating section is refused there by the frame in place and falls through to
  // the left edge.
  const Case cases[] = {
      {"top frame holds the source, 99 below the top", topFrame->SectionNode(), {midX, client.Top + 99}, eDSTop,
       erTopFrame},
      {"top frame holds the source, 100 below the top", topFrame->SectionNode(), {midX, client.Top + 100}, eDSNone,
       erNone},
      {"another frame at the top, near it only", floatingNode, {midX, client.Top + 50}, eDSNone, erNone},
      {"another frame at the top, near the left too", floatingNode, {client.Left + 50, client.Top + 50}, eDSLeft,
       erLeftEdge},
      {"the top is tried before the left", topFrame->SectionNode(), {client.Left + 50, client.Top + 50}, eDSTop,
       erTopFrame},
      {"free bottom edge", floatingNode, {midX, client.Bottom - 10}, eDSBottom, erBottomEdge},
      {"outside the client area", floatingNode, {client.Left - 5, client.Top + 20}, eDSNone, erNone},
      {"the middle", floatingNode, {midX, midY}, eDSNone, erNone},
  };
  for (const Case& c : cases) {
    int32_t site = -1;
    TRect rect;
    // A miss has to report eDSNone in `site` as well as return false, so both results are checked
    // against the same column of the table.
    const bool found = form.AnalysePanelViewDropPoint(nullptr, c.source, site, rect, c.point);
    EXPECT_EQ(found, c.site != eDSNone) << c.what;
    EXPECT_EQ(site, c.site) << c.what;
    switch (c.rect) {
      case erBottomEdge:
        // A free side is shown as a line, not an area: top and bottom are equal here. It spans the
        // whole client width, while the line for the left side below reaches only from the top
        // dock control to the bottom one.
        EXPECT_EQ(rect, (TRect{client.Left, inner.Bottom, client.Right, inner.Bottom})) << c.what;
        break;
      case erLeftEdge: EXPECT_EQ(rect, (TRect{inner.Left, inner.Top, inner.Left, inner.Bottom})) << c.what; break;
      case erTopFrame:
        // For a side that already holds the dragged frame the rectangle has the frame's size. Only
        // the size is compared, not the position.
        EXPECT_EQ(rect.Width(), topFrame->Width()) << c.what;
        EXPECT_EQ(rect.Height(), topFrame->Height()) << c.what;
        break;
      case erNone: break;
    }
  }
}

// Resolves controls to sections and windows as a drag does with the control under the mouse. Each
// question is also put to a second window, which must not claim what belongs to the first.
TEST_F(DocFormDrops, ControlsLeadToTheirSectionAndWindow) {
  RegisterDropPanels({"Alpha", "Gamma"});
  TPanelFrameLayout* left = AddDropFrame(Layout, eDSLeft, ePSDocked, {"Alpha"});
  TPanelFrameLayout* floating = AddDropFrame(Layout, eDSNone, ePSFloating, {"Gamma"});
  TDocumentForm& form = NewShownForm(false);
  form.ShowHidePanel("Alpha", true);
  form.ShowHidePanel("Gamma", true);
  // The second window has an empty tools layout, so it has no panel frames of its own.
  TDocumentForm& other = NewSecondForm(NewToolsLayout());
  TPanelFrame* frame = form.FrameOfLayout(left);
  TPanelFrameSection* section = frame->GetFirstSection();
  TPanelFrame* floatingFrame = form.FrameOfLayout(floating);
  ASSERT_TRUE(section && floatingFrame && floatingFrame->Bar()->BarControl());
  // A panel without owner or parent stands for a control that leads to no document window.
  gui::TPanel stray(nullptr);

  // The section under a control, for this window only.
  EXPECT_EQ(form.AnalysePanelViewDropControl(section->pnlCaption, nullptr), section);
  // The frame itself, and not just a control inside a section, leads to its first section.
  EXPECT_EQ(form.AnalysePanelViewDropControl(frame, nullptr), section);
  EXPECT_EQ(other.AnalysePanelViewDropControl(section->pnlCaption, nullptr), nullptr);
  EXPECT_EQ(form.AnalysePanelViewDropControl(form.BinderView, nullptr), nullptr);
  EXPECT_EQ(form.AnalysePanelViewDropControl(&stray, nullptr), nullptr);
  EXPECT_TRUE(form.FrameIsMine(frame->SectionNode()));
  EXPECT_FALSE(other.FrameIsMine(frame->SectionNode()));

  // Dragged document views: whether the control is this window's and takes the drop.
  struct Case {
    const char* what;
    TDocumentForm* asked;
    gui::TControl* control;
    bool canDrop, isThis;
  };
  // The two answers are independent: a window recognises its own binder view yet does not take the
  // drop there. Whatever belongs to another window, or to none, gets false for both.
  const Case cases[] = {
      {"the window", &form, &form, true, true},
      {"its binder view", &form, form.BinderView, false, true},
      {"another window's binder view", &form, other.BinderView, false, false},
      {"a panel section's header", &form, section->pnlHeader, true, true},
      {"another window's panel section", &other, section->pnlHeader, false, false},
      {"a dock control", &form, form.BarManager()->Bars()->GetDockControl(dsLeft), true, true},
      {"a floating panel's bar window", &form, floatingFrame->Bar()->BarControl(), true, true},
      {"another window's floating bar window", &other, floatingFrame->Bar()->BarControl(), false, false},
      {"a control of no window", &form, &stray, false, false},
      {"nothing", &form, nullptr, false, false},
  };
  for (const Case& c : cases) {
    // Both results start as the opposite of what is expected, so a call that leaves one of them
    // unwritten fails the case.
    bool canDrop = !c.canDrop, isThis = !c.isThis;
    c.asked->AnalyseEditorViewDrop(c.control, canDrop, isThis);
    EXPECT_EQ(canDrop, c.canDrop) << c.what;
    EXPECT_EQ(isThis, c.isThis) << c.what;
  }

  // The current page's view decides where the section may go.
  TViewComponent* alpha = nullptr;
  Manager->FindViewInAnyForm("Alpha", alpha);
  ASSERT_TRUE(alpha);
  // Alpha is the only page and therefore the current one. Without vertical docking the left side
  // is refused, while the top and floating stay allowed.
  alpha->SetCanDockVertical(false);
  EXPECT_FALSE(form.CanDropSection(frame->SectionNode(), eDSLeft));
  EXPECT_TRUE(form.CanDropSection(frame->SectionNode(), eDSTop));
  EXPECT_TRUE(form.CanDropSection(frame->SectionNode(), eDSNone));
  // A null node is refused even for floating, the site that the view's docking limits left open
  // above.
  EXPECT_FALSE(form.CanDropSection(nullptr, eDSNone));
}

TEST_F(DocFormDrops, DropsAsFloatingOfAFloatingFrame) {
  RegisterDropPanels({"Alpha", "Gamma"});
  TPanelFrameLayout* floating = AddDropFrame(Layout, eDSNone, ePSFloating, {"Alpha", "Gamma"});
  // Only Gamma gets a floating size. It is used when Gamma leaves the frame alone in the second
  // drop, not when the whole frame moves.
  floating->GetPanelLayoutByName("Gamma")->FloatingWidth = 320;
  floating->GetPanelLayoutByName("Gamma")->FloatingHeight = 240;
  TDocumentForm& form = NewShownForm(false);
  form.ShowHidePanel("Alpha", true);
  form.ShowHidePanel("Gamma", true);
  gui::test::PumpPending();
  TPanelFrame* frame = form.FrameOfLayout(floating);
  ASSERT_TRUE(frame && frame->Bar()->BarControl());

  // The whole frame: it only moves and takes the new size.
  form.DropNodeIntoDockSite(frame->SectionNode(), eDSNone, false, TRect{300, 250, 650, 610});
  gui::test::PumpPending();
  // The same frame and the same layout object must survive the move; a rebuilt frame would fail
  // the pointer comparisons.
  ASSERT_EQ(form.Frames().size(), 1u);
  EXPECT_EQ(form.Frames()[0], frame);
  ASSERT_EQ(Layout->NumPanelFrames(), 1);
  EXPECT_EQ(Layout->GetPanelFrame(0), floating);
  EXPECT_EQ(frame->Bar()->BarControl()->BoundsRect(), (TRect{300, 250, 650, 610}));
  EXPECT_EQ(floating->FloatLeft, 300);
  EXPECT_EQ(floating->FloatTop, 250);
  // The layout stores the position and a size, not the right and bottom edges: 650 - 300 = 350
  // wide and 610 - 250 = 360 high.
  EXPECT_EQ(floating->FloatingWidth, 350);
  EXPECT_EQ(floating->FloatingHeight, 360);
  EXPECT_EQ(PanelNames(*floating->TopSection), (std::vector<std::string>{"Alpha", "Gamma"}));

  // Only the current page: a floating frame of its own, of the panel's floating size.
  frame->GetFirstSection()->SetCurrentPageName("Gamma");
  // The rectangle is 100 by 100, but only its corner at 500, 400 counts. The new frame takes the
  // 320 by 240 stored with Gamma's entry.
  form.DropNodeIntoDockSite(frame->SectionNode(), eDSNone, true, TRect{500, 400, 600, 500});
  gui::test::PumpPending();
  ASSERT_EQ(form.Frames().size(), 2u);
  ASSERT_EQ(Layout->NumPanelFrames(), 2);
  // The new frame layout is appended after the existing one, and the window's frames follow the
  // same order, so index 1 is the new one in both lists.
  TPanelFrameLayout* added = Layout->GetPanelFrame(1);
  EXPECT_EQ(form.Frames()[1]->FrameLayout(), added);
  EXPECT_EQ(PanelNames(*floating->TopSection), (std::vector<std::string>{"Alpha"}));
  EXPECT_EQ(PanelNames(*added->TopSection), (std::vector<std::string>{"Gamma"}));
  EXPECT_EQ(added->State, ePSFloating);
  EXPECT_EQ(added->DockSite, eDSNone);
  EXPECT_EQ(added->FloatLeft, 500);
  EXPECT_EQ(added->FloatTop, 400);
  EXPECT_EQ(added->FloatingWidth, 320);
  EXPECT_EQ(added->FloatingHeight, 240);
  EXPECT_TRUE(form.IsPanelVisible("Alpha"));
  EXPECT_TRUE(form.IsPanelVisible("Gamma"));
}

TEST_F(DocFormDrops, TheLastSectionMovedToAnotherSideFreesItsFrameAndJoinsTheFrameThere) {
  RegisterDropPanels({"Alpha", "Beta"});
  TPanelFrameLayout* left = AddDropFrame(Layout, eDSLeft, ePSDocked, {"Alpha"});
  TPanelFrameLayout* right = AddDropFrame(Layout, eDSRight, ePSDocked, {"Beta"});
  TDocumentForm& form = NewShownForm(false);
  form.ShowHidePanel("Alpha", true);
  form.ShowHidePanel("Beta", true);
  gui::test::PumpPending();
  // Establishes the starting state, so that the hidden left splitter at the end is known to result
  // from the drop.
  ASSERT_TRUE(form.LeftSplitter->Visible());
  TPanelFrame* leftFrame = form.FrameOfLayout(left);
  TPanelFrame* rightFrame = form.FrameOfLayout(right);

  // Docked drops in these tests pass an empty rectangle; the side alone decides the place.
  form.DropNodeIntoDockSite(leftFrame->SectionNode(), eDSRight, false, TRect{});
  gui::test::PumpPending();
  ASSERT_EQ(form.Frames().size(), 1u);
  TPanelFrame* frame = form.Frames()[0];
  // Neither old frame is kept: one new frame takes the place of both. The old pointers are
  // compared as addresses only, as the frames may already be freed.
  EXPECT_NE(frame, leftFrame);
  EXPECT_NE(frame, rightFrame);
  ASSERT_EQ(Layout->NumPanelFrames(), 1);
  TPanelFrameLayout* layout = Layout->GetPanelFrame(0);
  EXPECT_EQ(frame->FrameLayout(), layout);
  EXPECT_EQ(layout->DockSite, eDSRight);
  EXPECT_EQ(layout->State, ePSDocked);
  // The moved panel is placed before the one that was already docked on that side.
  EXPECT_EQ(PanelNames(*layout->TopSection), (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_TRUE(form.IsPanelVisible("Alpha"));
  EXPECT_TRUE(form.IsPanelVisible("Beta"));
  EXPECT_EQ(form.DockedFrame(dsRight, false, false), frame);
  // The left side has no frame any more, so its splitter has to disappear along with it.
  EXPECT_FALSE(form.LeftSplitter->Visible());
  EXPECT_TRUE(form.RightSplitter->Visible());
}

TEST_F(DocFormDrops, ASectionOfAnotherWindowBringsOnlyPanelsNotShownHere) {
  RegisterDropPanels({"Alpha", "Beta"});
  TPanelFrameLayout* sourceLayout = AddDropFrame(Layout, eDSLeft, ePSDocked, {"Alpha"});
  TDocumentForm& source = NewShownForm(false);
  source.ShowHidePanel("Alpha", true);
  TToolsLayout* tools = NewToolsLayout();
  TPanelFrameLayout* shown = AddDropFrame(tools, eDSRight, ePSDocked, {"Beta"});
  // Each window works on its own tools layout, so what a drop does to the source can be told from
  // what it does to the target.
  TDocumentForm& form = NewSecondForm(tools);
  form.ShowHidePanel("Beta", true);
  gui::test::PumpPending();
  ASSERT_TRUE(form.IsPanelVisible("Beta"));
  // The source window's layout also lists Beta, hidden there.
  auto beta = std::make_unique<TPanelLayout>();
  beta->ViewName = "Beta";
  beta->Visible = false;
  // The entry is added after the source window built its frame, so it exists in the layout only.
  // It offers the drop a panel that the receiving window already shows.
  sourceLayout->TopSection->InsertLocalPanelLayout(std::move(beta));
  TPanelFrame* sourceFrame = source.FrameOfLayout(sourceLayout);

  // The drop is asked of the receiving window, while the node belongs to a frame of the other one.
  form.DropNodeIntoDockSite(sourceFrame->SectionNode(), eDSLeft, false, TRect{});
  gui::test::PumpPending();
  // Index 0 is still the frame with Beta; the drop adds its frame behind it.
  ASSERT_EQ(tools->NumPanelFrames(), 2);
  TPanelFrameLayout* taken = tools->GetPanelFrame(1);
  EXPECT_EQ(taken->DockSite, eDSLeft);
  // Beta is left out because this window shows it already. Taking it along would list the same
  // view in two frames of one layout.
  EXPECT_EQ(PanelNames(*taken->TopSection), (std::vector<std::string>{"Alpha"}));
  EXPECT_EQ(PanelNames(*shown->TopSection), (std::vector<std::string>{"Beta"}));
  EXPECT_TRUE(form.IsPanelVisible("Alpha"));
  EXPECT_TRUE(form.IsPanelVisible("Beta"));
  // The other window keeps its frame and both entries, Alpha no longer shown there.
  ASSERT_EQ(source.Frames().size(), 1u);
  EXPECT_EQ(PanelNames(*sourceLayout->TopSection), (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_FALSE(sourceLayout->GetPanelLayoutByName("Alpha")->Visible);
  EXPECT_FALSE(source.IsPanelVisible("Alpha"));
}

TEST_F(DocFormDrops, ASectionOfAnotherWindowDroppedAsTabs) {
  RegisterDropPanels({"Alpha", "Beta", "Gamma"});
  TPanelFrameLayout* sourceLayout = AddDropFrame(Layout, eDSLeft, ePSDocked, {"Alpha", "Gamma"});
  // Hidden before the window is opened, so the source lists two panels but shows only Alpha.
  sourceLayout->GetPanelLayoutByName("Gamma")->Visible = false;
  TDocumentForm& source = NewShownForm(false);
  source.ShowHidePanel("Alpha", true);
  TToolsLayout* tools = NewToolsLayout();
  TPanelFrameLayout* right = AddDropFrame(tools, eDSRight, ePSDocked, {"Beta"});
  TDocumentForm& form = NewSecondForm(tools);
  form.ShowHidePanel("Beta", true);
  gui::test::PumpPending();
  // Gamma is to be shown here (no frame has followed yet); the dragged entry is hidden.
  TPanelFrameLayout* bottom = AddDropFrame(tools, eDSBottom, ePSDocked, {"Gamma"});
  // Guards the premise of the test: Gamma has an entry in this layout but is not on screen, so the
  // drop has to consult the layout and not just the visible panels.
  ASSERT_FALSE(form.IsPanelVisible("Gamma"));
  TPanelFrame* sourceFrame = source.FrameOfLayout(sourceLayout);
  TPanelFrame* frame = form.FrameOfLayout(right);

  // Index 0 puts the dropped pages before the existing tab, which is why Alpha ends up ahead of
  // Beta.
  form.DropNodeIntoSection(sourceFrame->SectionNode(), frame->GetFirstSection(), 50, 0, eDTAddTabs, false);
  gui::test::PumpPending();
  EXPECT_EQ(PanelNames(*right->TopSection), (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_EQ(PanelNames(*bottom->TopSection), (std::vector<std::string>{"Gamma"}));
  EXPECT_TRUE(form.IsPanelVisible("Alpha"));
  // The receiving frame is kept, unlike in a drop at an occupied dock site, so the pointer fetched
  // before the drop still holds.
  ASSERT_EQ(frame->GetFirstSection()->PageCount(), 2);
  EXPECT_EQ(frame->GetFirstSection()->GetPages(0)->ViewName(), "Alpha");
  // The other window keeps its frame and Alpha's entry, no longer shown; its hidden Gamma goes.
  ASSERT_EQ(source.Frames().size(), 1u);
  EXPECT_EQ(PanelNames(*sourceLayout->TopSection), (std::vector<std::string>{"Alpha"}));
  EXPECT_FALSE(sourceLayout->GetPanelLayoutByName("Alpha")->Visible);
  EXPECT_FALSE(source.IsPanelVisible("Alpha"));
}

TEST_F(DocFormDrops, TabDropsOntoTheSameSection) {
  RegisterDropPanels({"Alpha", "Beta"});
  TPanelFrameLayout* left = AddDropFrame(Layout, eDSLeft, ePSDocked, {"Alpha", "Beta"});
  TDocumentForm& form = NewShownForm(false);
  form.ShowHidePanel("Alpha", true);
  form.ShowHidePanel("Beta", true);
  gui::test::PumpPending();
  TPanelFrame* frame = form.FrameOfLayout(left);
  TPanelFrameSection* section = frame->GetFirstSection();
  ASSERT_TRUE(section);
  // Beta has to be current for the second drop, which moves the current page only.
  section->SetCurrentPageName("Beta");

  // Onto itself, at no index: nothing changes.
  form.DropNodeIntoSection(section->GetSectionNode(), section, 50, -1, eDTAddTabs, false);
  gui::test::PumpPending();
  ASSERT_EQ(form.Frames().size(), 1u);
  EXPECT_EQ(form.Frames()[0], frame);
  // The section object itself must be the same one, which shows that nothing was rebuilt.
  EXPECT_EQ(frame->GetFirstSection(), section);
  EXPECT_EQ(PanelNames(*left->TopSection), (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_EQ(section->PageCount(), 2);

  // The current page before the first tab: the tabs change places.
  form.DropNodeIntoSection(section->GetSectionNode(), section, 50, 0, eDTAddTabs, true);
  gui::test::PumpPending();
  ASSERT_EQ(form.Frames().size(), 1u);
  EXPECT_EQ(PanelNames(*left->TopSection), (std::vector<std::string>{"Beta", "Alpha"}));
  // Fetched again because rearranging the tabs may replace the section; the earlier pointer must
  // not be used after the drop.
  section = frame->GetFirstSection();
  ASSERT_TRUE(section);
  ASSERT_EQ(section->PageCount(), 2);
  EXPECT_EQ(section->GetPages(0)->ViewName(), "Beta");
  // The moved tab is also still the selected one, not merely the first.
  EXPECT_EQ(section->CurrentPageName(), "Beta");
}

TEST_F(DocFormDrops, ASectionDroppedAtTheSideOfAnotherSplitsIt) {
  RegisterDropPanels({"Alpha", "Beta", "Gamma"});
  TPanelFrameLayout* left = AddDropFrame(Layout, eDSLeft, ePSDocked, {"Alpha", "Gamma"});
  TPanelFrameLayout* right = AddDropFrame(Layout, eDSRight, ePSDocked, {"Beta"});
  TDocumentForm& form = NewShownForm(false);
  for (const char* name : {"Alpha", "Gamma", "Beta"}) form.ShowHidePanel(name, true);
  gui::test::PumpPending();
  TPanelFrame* leftFrame = form.FrameOfLayout(left);
  TPanelFrame* rightFrame = form.FrameOfLayout(right);

  // Only the current page goes first: its frame stays with the other page.
  leftFrame->GetFirstSection()->SetCurrentPageName("Gamma");
  // The number 40 is the share of the dropped section. At the bottom it becomes the second half,
  // and since the stored ratio belongs to the first half, the layout is expected to hold 100 - 40
  // = 60.
  form.DropNodeIntoSection(leftFrame->SectionNode(), rightFrame->GetFirstSection(), 40, -1, eDTBottom, true);
  gui::test::PumpPending();
  ASSERT_EQ(form.Frames().size(), 2u);
  EXPECT_EQ(PanelNames(*left->TopSection), (std::vector<std::string>{"Alpha"}));
  // The former leaf has become a split node, so its panels are now found in SubNode1 and SubNode2.
  ASSERT_FALSE(right->TopSection->IsLeaf());
  EXPECT_EQ(right->TopSection->FSplitType, eSTHorizontal);
  EXPECT_EQ(right->TopSection->SplitRatio, 60);
  EXPECT_EQ(PanelNames(*right->TopSection->SubNode1), (std::vector<std::string>{"Beta"}));
  EXPECT_EQ(PanelNames(*right->TopSection->SubNode2), (std::vector<std::string>{"Gamma"}));
  EXPECT_EQ(rightFrame->SectionNode()->GetSectionCount(), 2);
  EXPECT_TRUE(form.IsPanelVisible("Gamma"));

  // The whole last section: its frame and its layout go.
  form.DropNodeIntoSection(leftFrame->SectionNode(), rightFrame->GetFirstSection(), 30, -1, eDTLeft, false);
  gui::test::PumpPending();
  ASSERT_EQ(form.Frames().size(), 1u);
  EXPECT_EQ(form.Frames()[0], rightFrame);
  ASSERT_EQ(Layout->NumPanelFrames(), 1);
  EXPECT_EQ(Layout->GetPanelFrame(0), right);
  // The first section is the one with Beta. Alpha goes to its left and so comes before it, while
  // Gamma stays in the lower half and comes last. That makes three sections.
  EXPECT_EQ(PanelNames(*right->TopSection), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
  for (const char* name : {"Alpha", "Beta", "Gamma"}) EXPECT_TRUE(form.IsPanelVisible(name)) << name;
  EXPECT_EQ(rightFrame->SectionNode()->GetSectionCount(), 3);
  EXPECT_FALSE(form.LeftSplitter->Visible());
}

TEST_F(DocFormDrops, ADropFromTheDragOfASectionsOwnHeaderFreesItsFrameAfterwards) {
  RegisterDropPanels({"Alpha"});
  TPanelFrameLayout* left = AddDropFrame(Layout, eDSLeft, ePSDocked, {"Alpha"});
  TDocumentForm& form = NewShownForm(false);
  form.ShowHidePanel("Alpha", true);
  gui::test::PumpPending();
  TPanelFrame* frame = form.FrameOfLayout(left);
  TPanelFrameSection* section = frame->GetFirstSection();
  ASSERT_TRUE(section);
  TDropFreeWatcher watcher;
  // Registers the watcher with the frame, which is what makes the frame's destruction arrive in
  // Notification.
  frame->FreeNotification(&watcher);
  // The drag ends inside the press on the header, as the panel drag loop does; the frame holding
  // the header is not freed before the press has been handled.
  int drops = 0;
  size_t freedDuringDrop = 0;
  // Replaces the interactive drag loop with an immediate drop, so no mouse movement is needed. The
  // lambda refers to locals of this test, so the previous starter has to be put back before they
  // go out of scope.
  const TPanelDragStarter previous = SetPanelDragStarter([&](TSectionNode* node, bool activeTabOnly, ISectionTreeOwner*) {
    ++drops;
    form.DropNodeIntoDockSite(node, eDSBottom, activeTabOnly, TRect{});
    // Read while the header's mouse handler is still on the call stack; a frame freed by now would
    // take the header away from under it.
    freedDuringDrop = watcher.Freed.size();
  });
  gui::test::MousePress(section->pnlCaption->Handle(), {40, 5});
  // The caption is used once more here, which only works because the frame outlives the press.
  gui::test::MouseRelease(section->pnlCaption->Handle(), {40, 5});
  gui::test::PumpPending();
  // Restored before the first ASSERT, since a failing ASSERT would leave the test with the starter
  // still installed.
  SetPanelDragStarter(previous);
  ASSERT_EQ(drops, 1);
  EXPECT_EQ(freedDuringDrop, 0u);
  // The frame is freed exactly once, by the posted call run in PumpPending.
  EXPECT_EQ(watcher.Freed, (std::vector<gui::TComponent*>{frame}));
  ASSERT_EQ(form.Frames().size(), 1u);
  EXPECT_NE(form.Frames()[0], frame);
  ASSERT_EQ(Layout->NumPanelFrames(), 1);
  EXPECT_EQ(Layout->GetPanelFrame(0)->DockSite, eDSBottom);
  EXPECT_TRUE(form.IsPanelVisible("Alpha"));
  EXPECT_EQ(form.DockedFrame(dsBottom, false, false), form.Frames()[0]);
}

}  // namespace
