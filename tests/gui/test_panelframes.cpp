// Panel frames in their bars, offscreen: visibility by document, sizes written back to the layout,
// the floating window's menu items and keys bound to commands.
#include "gui/commands/GUIPanelControls.h"
#include "bars/manager/XPDockControls.h"
#include "tests/gui/PanelTestSupport.h"

namespace panelframes {

using namespace gui;
using namespace paneltest;
using PanelFrames = PanelSections;

// The panel suits only the board document, so a frame created without a document gets a bar that
// exists but stays hidden with docking style dsNone. The dock site and the width of 180 come from
// the layout and show on the bar only once SetCurrentDocument finds a panel to show.
TEST_F(PanelFrames, ABarWithoutAVisiblePanelStaysHiddenUntilADocumentShowsOne) {
  TGuiTestDocument board("PCB", "/b.PcbDoc");
  Views.Suit(&board, nullptr, "A", View("A", "Files", false));
  AddPanels(*Layout.TopSection, {"A"});
  Layout.DockSite = eDSLeft;
  Layout.DockedWidth = 180;
  TPanelFrame* frame = TPanelFrame::CreatePanelFrame(Form.get(), BarManager(), &Layout);
  ASSERT_NE(frame->Bar(), nullptr);
  EXPECT_FALSE(frame->Bar()->Visible());
  EXPECT_EQ(frame->Bar()->GetDockingStyle(), dsNone);

  frame->SetCurrentDocument(&board, &board, nullptr);
  test::PumpPending();
  ASSERT_TRUE(frame->Bar()->Visible());
  EXPECT_EQ(frame->Bar()->GetDockingStyle(), dsLeft);
  ASSERT_NE(frame->Bar()->BarControl(), nullptr);
  EXPECT_EQ(frame->Bar()->BarControl()->Width(), 180);
  // The frame sits inside the bar's window, which is why the sizes in these tests are set and read
  // on BarControl.
  EXPECT_EQ(frame->Parent(), frame->Bar()->BarControl());
  EXPECT_EQ(frame->GetFirstSection()->CurrentPageName(), "A");

  // Back to no document: nothing suits, the bar hides and the layout keeps its sizes.
  std::vector<TPanelFrame*> hidden;
  // The handler is set after the bar was first shown, so the list holds only what the change back
  // to no document reports.
  frame->OnFrameHidden = [&](::TObject*, TPanelFrame* f) { hidden.push_back(f); };
  frame->SetCurrentDocument(nullptr, nullptr, nullptr);
  EXPECT_FALSE(frame->Bar()->Visible());
  EXPECT_EQ(hidden, std::vector<TPanelFrame*>{frame});
  // The layout must still say where the frame belongs, 180 wide and docked left, or the next
  // suitable document would bring it back elsewhere.
  EXPECT_EQ(Layout.DockedWidth, 180);
  EXPECT_EQ(Layout.State, ePSDocked);
  EXPECT_EQ(Layout.DockSite, eDSLeft);
}

// BeginSizeUpdate blocks StoreSizesInLayout: the window is already 150 wide while the layout still
// says 180. Only a store made after EndSizeUpdate writes the 150.
TEST_F(PanelFrames, SizesReachTheLayoutOnlyOutsideASizeUpdate) {
  View("A");
  AddPanels(*Layout.TopSection, {"A"});
  Layout.DockSite = eDSLeft;
  Layout.DockedWidth = 180;
  TPanelFrame* frame = TPanelFrame::CreatePanelFrame(Form.get(), BarManager(), &Layout);
  ASSERT_TRUE(frame->Bar()->Visible());
  xpbars::TxpBarControl* control = frame->Bar()->BarControl();
  ASSERT_NE(control, nullptr);
  frame->BeginSizeUpdate();
  control->SetBounds(control->Left(), control->Top(), 150, control->Height());
  frame->StoreSizesInLayout();
  EXPECT_EQ(Layout.DockedWidth, 180);
  frame->EndSizeUpdate();
  frame->StoreSizesInLayout();
  EXPECT_EQ(Layout.DockedWidth, 150);
  // Without the GUI manager (shut-down) nothing is written.
  Client.WithGUIManager = false;
  // 170 differs from the 150 stored before, so a write that got through would be seen.
  control->SetBounds(control->Left(), control->Top(), 170, control->Height());
  frame->StoreSizesInLayout();
  EXPECT_EQ(Layout.DockedWidth, 150);
  Client.WithGUIManager = true;

  // Floating, with one visible panel: the frame's floating size and that panel's.
  Layout.State = ePSFloating;
  Layout.FloatingWidth = 320;
  Layout.FloatingHeight = 260;
  frame->UpdateFromLayout();
  ASSERT_EQ(frame->Bar()->GetDockingStyle(), dsNone);
  // The control is fetched again after the change from docked to floating instead of reusing the
  // earlier pointer.
  control = frame->Bar()->BarControl();
  // 333 by 277 differs from the 320 by 260 put into the layout, so these numbers can reach it only
  // through the store.
  control->SetBounds(control->Left(), control->Top(), 333, 277);
  frame->StoreSizesInLayout();
  EXPECT_EQ(Layout.FloatingWidth, 333);
  EXPECT_EQ(Layout.FloatingHeight, 277);
  EXPECT_EQ(Layout.GetPanelLayoutByName("A")->FloatingWidth, 333);
  EXPECT_EQ(Layout.GetPanelLayoutByName("A")->FloatingHeight, 277);
  EXPECT_EQ(Layout.FloatLeft, control->Left());
  frame->StoreStateInLayout();
  EXPECT_EQ(Layout.State, ePSFloating);
  // The test set the dock site to eDSLeft at its start, so storing the state of a floating bar
  // also has to clear the site.
  EXPECT_EQ(Layout.DockSite, eDSNone);
}

TEST_F(PanelFrames, AFloatingBarOffersMaximizeAndRestoreWhenMaximised) {
  TViewComponent* view = View("A", "Files");
  AddPanels(*Layout.TopSection, {"A"});
  Layout.State = ePSFloating;
  Layout.DockSite = eDSNone;
  TPanelFrame* frame = TPanelFrame::CreatePanelFrame(Form.get(), BarManager(), &Layout);
  ASSERT_TRUE(frame->Bar()->Visible());
  // A menu describes the bar at the moment CloseMenu is called. It must be built again after
  // maximising, because the old one would still offer "Maximize".
  TPanelMenu menu = frame->CloseMenu(view);
  EXPECT_NE(menu.Find("Maximize"), nullptr);
  EXPECT_EQ(menu.Find("Restore"), nullptr);
  // In a floating frame both docking directions may be changed.
  EXPECT_TRUE(menu.Find("Horizontally")->Enabled);
  EXPECT_TRUE(menu.Find("Vertically")->Enabled);
  menu.Find("Maximize")->OnClick();
  ASSERT_TRUE(frame->Bar()->BarControl()->IsMaximized());
  menu = frame->CloseMenu(view);
  EXPECT_NE(menu.Find("Restore"), nullptr);
  EXPECT_EQ(menu.Find("Maximize"), nullptr);
  // The frame menu of a floating frame: no "Unpin" even with popup buttons.
  TRecordingPopupButtonFactory buttons;
  EXPECT_EQ(frame->FrameMenu().Find("Unpin"), nullptr);
  // Only the dock site changes here; the test neither touches the state nor calls
  // UpdateFromLayout. "Unpin" appears all the same, so the item depends on the layout's dock site
  // at the time of the call.
  Layout.DockSite = eDSLeft;
  EXPECT_NE(frame->FrameMenu().Find("Unpin"), nullptr);
}

// The frame and its section are tried separately, since either may receive the key. A result of 1
// means the key was used up by the command, 0 that it is left to the panel.
TEST_F(PanelFrames, AKeyBoundToACommandGoesToTheClientAndNotToThePanel) {
  View("A");
  AddPanels(*Layout.TopSection, {"A"});
  TPanelFrame* frame = TPanelFrame::CreatePanelFrame(Form.get(), BarManager(), &Layout);
  Client.Keys.Keys = {VK_F1};
  TPanelFrameSection* section = frame->GetFirstSection();
  for (TWinControl* target : std::initializer_list<TWinControl*>{frame, section}) {
    Client.Keys.Launched = 0;
    EXPECT_EQ(target->Perform(CN_KEYDOWN, VK_F1, 0), 1) << target->ClassName();
    EXPECT_EQ(Client.Keys.Launched, 1) << target->ClassName();
    // VK_INSERT is not among the client's keys, so the result is 0 and the count stays at the 1
    // from VK_F1.
    EXPECT_EQ(target->Perform(CN_KEYDOWN, VK_INSERT, 0), 0) << target->ClassName();
    EXPECT_EQ(Client.Keys.Launched, 1) << target->ClassName();
  }
}

TEST_F(PanelFrames, ADockedFrameHasAThreePixelBorderOfThreeGreyLines) {
  View("A");
  View("B");
  AddPanels(*Layout.TopSection, {"A"});
  Layout.DockSite = eDSLeft;
  TPanelFrame* frame = TPanelFrame::CreatePanelFrame(Form.get(), BarManager(), &Layout);
  test::PumpPending();
  ASSERT_NE(frame->DockControl(), nullptr);
  // The rectangle holds four thicknesses, not a position: left 3, top 3, right 0, bottom 3. The
  // client area is therefore 3 narrower and 3 + 3 = 6 lower than the frame.
  EXPECT_EQ(frame->DockedBorder(), TRect(3, 3, 0, 3));
  EXPECT_EQ(frame->ClientWidth(), frame->Width() - 3);
  EXPECT_EQ(frame->ClientHeight(), frame->Height() - 6);
  std::unique_ptr<TBitmap> image = test::GetWindowImage(frame->Handle());
  // The points take the outermost and innermost line on the left, the middle line at the top and
  // the last row at the bottom.
  for (const TPoint p : {TPoint{0, 50}, TPoint{2, 50}, TPoint{50, 1}, TPoint{50, frame->Height() - 1}})
    EXPECT_EQ(test::PixelAt(*image, p.X, p.Y), static_cast<TColor>(0xA9A9A9)) << p.X << "," << p.Y;
  // A frame docked at the top of the window takes the left frame's top border away.
  TPanelFrameLayout topLayout(nullptr);
  AddPanels(*topLayout.TopSection, {"B"});
  topLayout.DockSite = eDSTop;
  TPanelFrame* top = TPanelFrame::CreatePanelFrame(Form.get(), BarManager(), &topLayout);
  // The side without a border is the one opposite the dock site: the bottom for a top frame, the
  // right for a left one.
  EXPECT_EQ(top->DockedBorder(), TRect(3, 3, 3, 0));
  EXPECT_EQ(frame->DockedBorder(), TRect(3, 0, 0, 3));
  // Floating: no border.
  Layout.State = ePSFloating;
  frame->UpdateFromLayout();
  EXPECT_EQ(frame->DockedBorder(), TRect());
  // This frame was given a pointer to topLayout, a local variable, so it has to go before that
  // layout does.
  delete top;
}

TEST_F(PanelFrames, DraggingTheDockAreasEdgeSizesTheBarWindowOutsideSizeUpdates) {
  View("A");
  AddPanels(*Layout.TopSection, {"A"});
  Layout.DockSite = eDSLeft;
  Layout.DockedWidth = 180;
  TPanelFrame* frame = TPanelFrame::CreatePanelFrame(Form.get(), BarManager(), &Layout);
  test::PumpPending();
  xpbars::TdxDockControl* dock = frame->DockControl();
  ASSERT_NE(dock, nullptr);
  ASSERT_TRUE(dock->OnSizeChanging);
  xpbars::TxpBarControl* control = frame->Bar()->BarControl();
  // The bar's window and the dock area need not be equally wide. The event carries a dock width,
  // so the difference is added to get the window's: if the dock were 176, extra would be 4 and a
  // wanted 216 would give a window of 220.
  const int extra = control->Width() - dock->Width();
  frame->BeginSizeUpdate();
  dock->OnSizeChanging(dock, dock->Width() + 40);
  EXPECT_EQ(control->Width(), 180);
  frame->EndSizeUpdate();
  // The wanted width is worked out before the call, as the dock itself may change its width while
  // the event runs.
  const int wanted = dock->Width() + 40;
  dock->OnSizeChanging(dock, wanted);
  EXPECT_EQ(control->Width(), wanted + extra);
  EXPECT_EQ(control->Height(), dock->Height());
  // The size reaches the layout.
  frame->StoreSizesInLayout();
  EXPECT_EQ(Layout.DockedWidth, control->Width());
}

TEST_F(PanelFrames, AnUnpinnedLeftStripShowsItsPopupsBesideItAtTheDockedWidth) {
  TRecordingPopupButtonFactory buttons;
  View("A");
  AddPanels(*Layout.TopSection, {"A"});
  Layout.DockSite = eDSLeft;
  Layout.DockedWidth = 180;
  TPanelFrame* frame = TPanelFrame::CreatePanelFrame(Form.get(), BarManager(), &Layout);
  test::PumpPending();
  frame->Unpin(frame->GetFirstSection()->CurrentView());
  test::PumpPending();
  ASSERT_TRUE(frame->Unpinned());
  xpbars::TxpBarControl* control = frame->Bar()->BarControl();
  ASSERT_NE(control, nullptr);
  // The bar shrinks to the strip, but Layout.DockedWidth has to stay 180: the popup takes its
  // width from there, and so does the bar after pinning.
  EXPECT_EQ(control->Width(), TPanelFrame::UnpinnedThickness());
  // The button's popup showed at once for the view that was unpinned.
  ASSERT_EQ(frame->PopupButtonCount(), 1);
  EXPECT_TRUE(frame->PopupButtons(0)->PopupVisible());
  // The popup rectangle is in the form's client coordinates. The strip's top right corner is
  // therefore taken from its parent's coordinates to the screen and from there to the form.
  const TPoint corner = Form->ScreenToClient(control->Parent()->ClientToScreen({control->Left() + control->Width(), control->Top()}));
  EXPECT_EQ(frame->PopupButtons(0)->Events.OnGetPopupRect(), Bounds(corner.X, corner.Y, 180, control->Height()));
  // With a resize rectangle event: its answer, moved down 24 pixels only with a current document.
  frame->OnGetResizeRect = [](::TObject*, TRect& r) { r = Rect(0, 0, 500, 400); };
  TRect resize;
  frame->PopupButtons(0)->Events.OnGetResizeRect(resize);
  EXPECT_EQ(resize, Rect(0, 0, 500, 400));
  // Pinning takes the view back into its section.
  frame->Pin(frame->PopupButtons(0)->PopupCurrentView());
  EXPECT_FALSE(frame->Unpinned());
  EXPECT_EQ(Layout.State, ePSDocked);
  EXPECT_EQ(frame->GetFirstSection()->CurrentPageName(), "A");
  EXPECT_TRUE(frame->GetFirstSection()->CurrentView()->Visible());
  // The strip's own thickness never replaced the docked width, so pinning restores the full 180.
  EXPECT_EQ(frame->Bar()->BarControl()->Width(), 180);
}

}  // namespace panelframes
