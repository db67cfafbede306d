// The document window: caption rules, tiling, the status bars with progress and the taskbar
// mirror, geometry read back offscreen, placement and full screen, activation, the back-forward
// navigator and the one-window close; and the splitter bound to a control.
#include <gtest/gtest.h>

#include "platform/SafeCall.h"
#include "common/RT_Win7TaskbarAPI.h"
#include "bars/manager/XPBarControls.h"
#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarItems.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBars.h"
#include "gui/commands/PLControls.h"
#include "gui/docform/GUIDocForm.h"
#include "gui/panels/XPcxSplitter.h"
#include "platform/gui/OwnFrame.h"
#include "platform/gui/testing/GuiTesting.h"
#include "tests/gui/DocFormTestSupport.h"
#include "vfs/navigation/NavigationFrame.h"
#include "xp/XPExtPanels.h"
#include "xp/XPLabels.h"
#include "xp/controls/XPButton.h"
#include "xp/controls/XPSplitter.h"

namespace {

using namespace gui;

// ---- Caption rules ---------------------------------------------------------------------------------

struct TDocFormCaptionCase {
  const char* Name;
  // Gets inputs that already hold product "P" and version "7.2.5", and changes just what its row
  // is about.
  std::function<void(TDocumentCaptionInputs&)> Set;
  const char* Expected;
};

TEST(DocFormCaption, RulesByTable) {
  // The rows call this before their own settings, so a later assignment wins: the "/b/A *" row
  // replaces the file name set here.
  const auto withDocument = [](TDocumentCaptionInputs& in) {
    in.HasDocument = true;
    in.FileName = "/boards/Board1.BrdDoc";
    in.HasCurrentView = true;
    in.ViewCaption = "Board1.BrdDoc";
  };
  // The expected texts fix the order of the parts: product with the version cut from "7.2.5" to
  // "7.2", then file, bracket text, modified mark or project, and the sign-in status last. Rows
  // that do not touch PathInTitleBar rely on its default, which shows the full path.
  const TDocFormCaptionCase cases[] = {
      {"path on, read-only, modified",
       [&](auto& in) { withDocument(in); in.ReadOnly = true; in.Modified = true; },
       "P (7.2) - /boards/Board1.BrdDoc [Read-Only] *"},
      {"path off, project",
       [&](auto& in) { withDocument(in); in.PathInTitleBar = false; in.ProjectName = "Project1.PrjBrd"; },
       "P (7.2) - Board1.BrdDoc - Project1.PrjBrd"},
      {"short version whole", [](auto& in) { in.VersionText = "7.2"; }, "P (7.2)"},
      {"override", [&](auto& in) { withDocument(in); in.Override = "Mine"; in.SupportsSignIn = true; }, "Mine"},
      {"revision info shows the tab caption",
       [&](auto& in) { withDocument(in); in.HasRevisionInfo = true; in.ViewCaption = "Tab"; }, "P (7.2) - Tab"},
      {"own bracket text, no read-only",
       [&](auto& in) { withDocument(in); in.OwnBracketText = "/x/Rev3.txt"; in.ReadOnly = true; },
       "P (7.2) - /boards/Board1.BrdDoc [Rev3.txt]"},
      {"modified mark not doubled",
       [&](auto& in) { withDocument(in); in.FileName = "/b/A *"; in.Modified = true; }, "P (7.2) - /b/A *"},
      {"error message", [&](auto& in) {
         // The error text takes the place of the file name, while the project and the sign-in
         // status still follow it.
         withDocument(in); in.TitleBarError = "Broken"; in.ProjectName = "Pr"; in.SupportsSignIn = true;
         in.DesignDataSignedIn = true; in.DesignDataUserName = "V"; },
       "P (7.2) - Broken - Pr V is signed in Korvan Vault."},
      {"disconnected", [](auto& in) { in.SupportsSignIn = true; }, "P (7.2). Disconnected."},
      {"signed in", [](auto& in) {
         // ConnectWithKorvan decides between the portal texts and "Disconnected.": the row above
         // leaves it unset and gets the latter.
         in.SupportsSignIn = true; in.ConnectWithKorvan = true; in.PortalSignedIn = true; in.PortalUserName = "U"; },
       "P (7.2). U signed in."},
      {"not signed in", [](auto& in) { in.SupportsSignIn = true; in.ConnectWithKorvan = true; },
       "P (7.2). Not signed in."},
      {"release suffix", [](auto& in) { in.ProductName = "P, Release 10"; }, "P (7.2)"},
      {"workgroup kind", [&](auto& in) { withDocument(in); in.WorkgroupKind = true; in.WorkgroupName = "W"; },
       "P (7.2) - Workgroup [W] - /boards/Board1"},
  };
  for (const TDocFormCaptionCase& c : cases) {
    // Fresh inputs for each row, so no setting leaks from one case into the next.
    TDocumentCaptionInputs in;
    in.ProductName = "P";
    in.VersionText = "7.2.5";
    c.Set(in);
    EXPECT_EQ(BuildDocumentFormCaption(in), c.Expected) << c.Name;
  }
}

// ---- Tiling ----------------------------------------------------------------------------------------

TEST(DocFormTiling, GroupsAndRectangles) {
  const TRect area{0, 0, 1024, 768};
  // Four windows form two rows of two: 1024 / 2 = 512 wide and 768 / 2 = 384 high. The last
  // rectangle ends exactly at the area's right and bottom edges.
  const std::vector<TRect> four = TileRects(area, 4, true);
  ASSERT_EQ(four.size(), 4u);
  EXPECT_EQ(four[0], (TRect{0, 0, 512, 384}));
  EXPECT_EQ(four[3], (TRect{512, 384, 1024, 768}));
  // Three are not split into groups but stacked over the full width, each 768 / 3 = 256 high.
  const std::vector<TRect> three = TileRects(area, 3, true);
  ASSERT_EQ(three.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(three[static_cast<size_t>(i)], (TRect{0, 256 * i, 1024, 256 * (i + 1)}));
  // With the flag false the same area is divided side by side, so the second of two starts at 1024
  // / 2 = 512.
  const std::vector<TRect> columns = TileRects(area, 2, false);
  EXPECT_EQ(columns[1], (TRect{512, 0, 1024, 768}));
  // The sizes add up to the number of windows, and what does not divide evenly goes to the last
  // group: 5 gives 2 + 3, and 10 gives 3 + 3 + 4.
  EXPECT_EQ(TileGroupSizes(5), (std::vector<int>{2, 3}));
  EXPECT_EQ(TileGroupSizes(7), (std::vector<int>{3, 4}));
  EXPECT_EQ(TileGroupSizes(10), (std::vector<int>{3, 3, 4}));
  EXPECT_TRUE(TileRects(area, 0, true).empty());
}

// ---- The window ------------------------------------------------------------------------------------

TEST_F(DocForm, StatusTextsProgressAndStack) {
  TDocumentForm& form = NewShownForm();
  EXPECT_EQ(form.GetStatusBarText(4), "Idle state - ready for command");
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(form.GetStatusBarText(i), "") << i;
  EXPECT_EQ(form.GetStatusBarText(7), "");

  // While the operation runs, its caption holds text 2 and a text set for 1 is read back from 3.
  // Emptying text 2 therefore does not remove "Loading".
  form.UndeterminedOpBegin("Loading");
  form.SetStatusBarText(1, "one");
  EXPECT_EQ(form.GetStatusBarText(3), "one");
  EXPECT_EQ(form.GetStatusBarText(1), "");
  form.SetStatusBarText(2, "");
  EXPECT_EQ(form.GetStatusBarText(2), "Loading");
  form.UndeterminedOpEnd();
  EXPECT_FALSE(form.ProgressPanel->Visible());

  form.PopStatusBar();  // empty stack: nothing
  EXPECT_EQ(form.GetStatusBarText(4), "Idle state - ready for command");

  // Two distinct texts are set before the push, so the pop can be seen to bring each back to its
  // own place.
  form.SetStatusBarText(1, "a");
  form.SetStatusBarText(2, "b");
  form.PushStatusBar();
  form.ProgressBarStart("Working");
  EXPECT_TRUE(form.ProgressPanel->Visible());
  EXPECT_FALSE(form.BottomStatusPanel1->Visible());
  // The position has to stop at 100: the last of the 101 steps may not carry it further.
  for (int i = 0; i < 101; ++i) form.ProgressBarStep();
  EXPECT_EQ(form.ProgressBar->Position(), 100);
  // No ProgressBarStop comes first. The pop alone must end the progress display, show the text
  // panel again and restore both texts, leaving the stack empty.
  form.PopStatusBar();
  EXPECT_EQ(form.GetStatusBarText(1), "a");
  EXPECT_EQ(form.GetStatusBarText(2), "b");
  EXPECT_FALSE(form.ProgressPanel->Visible());
  EXPECT_TRUE(form.BottomStatusPanel1->Visible());
  EXPECT_EQ(form.StatusStackDepth(), 0);

  // Index -2 stands for the window caption rather than a panel, for writing as well as reading.
  form.SetStatusBarText(-2, "Caption text");
  EXPECT_EQ(form.Caption(), "Caption text");
  EXPECT_EQ(form.GetStatusBarText(-2), "Caption text");
}

TEST_F(DocForm, TaskbarMirrorFollowsThePreferenceAndComplexOperations) {
  TDocumentForm& form = NewShownForm();
  TSystemPreferences& preferences = GetSystemPreferences();
  const bool saved = preferences.Win7TaskbarProgress;
  preferences.Win7TaskbarProgress = false;
  // Clears the recorded window, so the null check after ProgressBarStart proves that the form did
  // not touch the taskbar while the preference was off.
  TWin7Taskbar::SetProgressState(nullptr, tbpfNoProgress);
  form.ProgressBarStart("x");
  EXPECT_EQ(TWin7Taskbar::Last().StateWindow, nullptr);
  form.ProgressBarStop();

  preferences.Win7TaskbarProgress = true;
  form.ProgressBarStart("x");
  EXPECT_EQ(TWin7Taskbar::Last().StateWindow, form.Handle());
  EXPECT_EQ(TWin7Taskbar::Last().State, TaskbarProgressStateValue(tbpfNormal));
  form.ProgressBarStop();
  // A complex operation keeps the button indeterminate while progress comes and goes inside it.
  ASSERT_EQ(Manager->SetCurrentDocumentForm(&form), S_OK);
  // Index -8 begins a complex operation and -9 ends it. The call names no form, which is why one
  // was made current just before.
  ASSERT_EQ(Client.Manager->SetStatusBarText(-8, "Complex"), S_OK);
  EXPECT_EQ(TWin7Taskbar::Last().State, TaskbarProgressStateValue(tbpfIndeterminate));
  // Outside a complex operation ProgressBarStart sets the normal state, as checked above. Here
  // neither the start nor the stop may replace the indeterminate one.
  form.ProgressBarStart("inner");
  form.ProgressBarStep();
  form.ProgressBarStop();
  EXPECT_EQ(TWin7Taskbar::Last().State, TaskbarProgressStateValue(tbpfIndeterminate));
  ASSERT_EQ(Client.Manager->SetStatusBarText(-9, ""), S_OK);
  EXPECT_EQ(TWin7Taskbar::Last().State, TaskbarProgressStateValue(tbpfNoProgress));
  // The preferences object is shared with other tests, so the earlier value goes back.
  preferences.Win7TaskbarProgress = saved;
}

TEST_F(DocForm, GeometryReadBackOffscreen) {
  TDocumentForm& form = NewShownForm();
  ASSERT_TRUE(IsZoomed(form.Handle()));
  // Every vertical position below is measured from this height, so the form must keep its size
  // through the rest of the test.
  const int clientHeight = form.ClientHeight();
  EXPECT_EQ(form.StatusBar1->Height(), 24);
  EXPECT_EQ(form.StatusBar1->Top() + form.StatusBar1->Height(), clientHeight);
  EXPECT_EQ(form.BottomStatusPanel1->Width(), 256);
  EXPECT_EQ(form.BottomStatusPanel2->Width(), 256);
  // "StatusBarPanels" is off: neither the collapse button nor the buttons strip shows.
  EXPECT_FALSE(form.Button_Collapse->Visible());
  EXPECT_FALSE(form.Panel_Buttons->Visible());
  EXPECT_EQ(form.Button_Collapse->Caption(), ">>");
  // The handler is called directly because the button is hidden. Its caption flips all the same,
  // from ">>" to "<<".
  form.Button_CollapseClick(nullptr);
  EXPECT_EQ(form.Button_Collapse->Caption(), "<<");

  form.SetStatusBarVisible(false, true);
  // Pending messages run first, so that the bars are read in their final places.
  test::PumpPending();
  EXPECT_EQ(form.StatusBar2->Height(), 20);
  // StatusBar2 takes the bottom 20 pixels and StatusBar1 moves up to sit on it, so its top is
  // clientHeight - 20 - 24 = clientHeight - 44.
  EXPECT_EQ(form.StatusBar2->Top() + 20, clientHeight);
  EXPECT_EQ(form.StatusBar1->Top() + 24, form.StatusBar2->Top());
  // The colour depends on the flags: the button face after (false, true), the dark shadow after
  // (true, false).
  EXPECT_EQ(form.StatusBar2->BeginColor(), clBtnFace);
  form.SetStatusBarVisible(true, false);
  EXPECT_EQ(form.StatusBar2->BeginColor(), cl3DDkShadow);
  form.SetStatusBarVisible(true, true);

  // No document: the background panel fills the document area in $DEDEDE.
  EXPECT_TRUE(form.WorkspacePanel->Visible());
  // The area is asked for after the bars have changed, so the panel must have followed the present
  // layout and not the one it was created with.
  EXPECT_EQ(form.WorkspacePanel->BoundsRect(), form.DocumentAreaRect());
  std::unique_ptr<TBitmap> image = test::GetWindowImage(form.WorkspacePanel->Handle());
  ASSERT_TRUE(image);
  // The middle of the panel is sampled to stay clear of its edges. All three channels are equal,
  // so the byte order of the colour cannot affect the comparison.
  EXPECT_EQ(test::PixelAt(*image, image->Width() / 2, image->Height() / 2), TColor(0xDEDEDE));
  // The status splitter's lines.
  std::unique_ptr<TBitmap> bar = test::GetWindowImage(form.StatusBar1->Handle());
  // The splitter's left edge serves as x in the image of StatusBar1. A shadow column followed by a
  // highlight column makes an etched line, and y 10 lies within the bar's 24 pixels.
  const int x = form.StatusSplitter1->Left();
  EXPECT_EQ(test::PixelAt(*bar, x, 10), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(test::PixelAt(*bar, x + 1, 10), GetSysColor(COLOR_BTNHIGHLIGHT));
}

TEST_F(DocForm, ClassicModeAndWindowKind) {
  TDocumentForm& form = NewShownForm();
  EXPECT_EQ(GetClassNameString(form.Handle()), "TDocumentForm");
  // This extended style gives a top-level window its own taskbar button.
  EXPECT_TRUE(static_cast<DWORD>(GetWindowLong(form.Handle(), GWL_EXSTYLE)) & WS_EX_APPWINDOW);
  EXPECT_FALSE(form.ActivateSearchControl());
  form.ProcessKey('A');  // nothing in classic mode
  EXPECT_EQ(form.CurrentWindowKind(), nullptr);  // no server installs "DefaultEditor" here
  auto record = std::make_unique<TServerRecord>();
  record->Name = "Editors";
  auto kind = std::make_unique<TServerWindowKind>();
  kind->Name = "DefaultEditor";
  // The raw pointer is kept because ownership moves twice: the kind goes into the record, then the
  // record into the installed servers.
  TServerWindowKind* installed = record->AddWindowKind(std::move(kind));
  InstalledServers().AddServer(std::move(record));
  // The same form answered null a moment ago, so the lookup must not hold on to an earlier miss.
  EXPECT_EQ(form.CurrentWindowKind(), installed);
  // The installed servers are shared state: left in place, the record would make the null check
  // above fail in a later run of this test.
  ResetInstalledServers();
}

TEST_F(DocForm, PlacementAndFullScreen) {
  TDocumentForm& form = NewShownForm(true);
  EXPECT_TRUE(IsZoomed(form.Handle()));
  TFormLayout written;
  form.UpdateFormLayout(&written);
  EXPECT_TRUE(written.Maximized);
  // Although the window is maximized, the layout must hold its restored bounds, 800 x 600 at (40,
  // 30). Writing the maximized rectangle instead would lose the size to return to.
  EXPECT_EQ(written.NormalRect, (TRect{40, 30, 840, 630}));
  EXPECT_EQ(written.StatusPanelWidth1, 256);
  EXPECT_EQ(written.StatusPanelWidth2, 256);

  form.SetFullScreenMode(true);
  DWORD style = static_cast<DWORD>(GetWindowLong(form.Handle(), GWL_STYLE));
  EXPECT_TRUE(style & WS_POPUP);
  // WS_CAPTION consists of two bits, WS_BORDER and WS_DLGFRAME, and both must be off here. On the
  // way back the result is compared with the whole mask, since a plain truth test would accept one
  // bit alone.
  EXPECT_FALSE(style & WS_CAPTION);
  form.SetFullScreenMode(false);
  style = static_cast<DWORD>(GetWindowLong(form.Handle(), GWL_STYLE));
  EXPECT_FALSE(style & WS_POPUP);
  EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
  EXPECT_TRUE(IsZoomed(form.Handle()));

  // A normal window comes back normal, at its bounds.
  SendMessage(form.Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
  // The window is restored first, then the layout is applied with Maximized off, so the full
  // screen round trip below starts from a normal window.
  Layout->FormLayout.Maximized = false;
  form.UpdateFromLayout(Layout);
  EXPECT_FALSE(IsZoomed(form.Handle()));
  // Full screen counts as zoomed, and the second toggle must return to the state before the first:
  // not zoomed, at the bounds of the layout.
  form.ToggleFullScreenMode();
  EXPECT_TRUE(IsZoomed(form.Handle()));
  form.ToggleFullScreenMode();
  EXPECT_FALSE(IsZoomed(form.Handle()));
  EXPECT_EQ(form.BoundsRect(), (TRect{40, 30, 840, 630}));
}

TEST_F(DocForm, ActivationAndActionUpdates) {
  // Set up before the forms, so that no real time enters the interval between the action updates
  // measured below.
  test::TFakeClock clock;
  TDocumentForm& form = NewShownForm();
  TDocumentForm& other = NewShownForm();
  // Creating and showing two forms may already have sent notifications; dropping them leaves those
  // caused by the activations that follow.
  Client.FormNotifications.clear();
  SetActiveWindow(form.Handle());
  test::PumpPending();
  IDocumentWindow* current = nullptr;
  Manager->GetCurrentDocumentForm(current);
  EXPECT_EQ(current, &form);
  ASSERT_FALSE(Client.FormNotifications.empty());
  // The pair holds the kind of notification and the window: 0 reports an activation, 1 a
  // deactivation.
  EXPECT_EQ(Client.FormNotifications.back(), std::make_pair(int32_t{0}, form.Handle()));
  SetActiveWindow(other.Handle());
  test::PumpPending();
  // The list is searched instead of reading its last entry, because the activation of the other
  // form may be reported after this one.
  EXPECT_NE(std::find(Client.FormNotifications.begin(), Client.FormNotifications.end(),
                      std::make_pair(int32_t{1}, form.Handle())),
            Client.FormNotifications.end());

  SetActiveWindow(form.Handle());
  test::PumpPending();
  form.UpdateActions();
  // Taken after a first call, so it does not matter whether that call was counted.
  const int before = form.ActionUpdates();
  clock.SleepMs(600);
  form.UpdateActions();
  clock.SleepMs(100);
  form.UpdateActions();
  // Two calls, 600 and 700 ms after the first one, add a single update: a call that follows a
  // counted one too soon is skipped.
  EXPECT_EQ(form.ActionUpdates(), before + 1);
}

TEST_F(DocForm, BackForwardNavigator) {
  TDocumentForm& form = NewShownForm();
  std::vector<TfrmNavigation::THistoryEntry> history;
  for (int i = 0; i < 5; ++i) history.push_back({"addr" + std::to_string(i), "cap" + std::to_string(i)});
  // Entry 2 is current, so entries 0 and 1 lie behind it and 3 and 4 ahead.
  form.NavigationFrame->SetHistory(history, 2);
  ComPtr<IBackForwardNavigator> navigator;
  ASSERT_EQ(form.QueryInterface(IBackForwardNavigator::IID, reinterpret_cast<void**>(navigator.Put())), S_OK);
  int32_t count = 0;
  std::string text;
  navigator->GetBackCount(count);
  EXPECT_EQ(count, 2);
  // Indexes count away from the current entry, nearest first: back 0 is 2 - 1 = entry 1, and
  // forward 1 is 2 + 1 + 1 = entry 4.
  navigator->GetBackAddress(0, text);
  EXPECT_EQ(text, "addr1");
  navigator->GetForwardCount(count);
  EXPECT_EQ(count, 2);
  navigator->GetForwardAddress(1, text);
  EXPECT_EQ(text, "addr4");
  // An index equal to the count is just out of range and yields an empty text, in both directions.
  navigator->GetBackAddress(2, text);
  EXPECT_EQ(text, "");
  navigator->GetForwardAddress(2, text);
  EXPECT_EQ(text, "");
  navigator->GetBackCaption(1, text);
  EXPECT_EQ(text, "cap0");
  // Going back moves the current index from 2 to 1 but drops no entry, so the way forward stays
  // open.
  EXPECT_EQ(navigator->GoBack(0), S_OK);
  EXPECT_EQ(form.NavigationFrame->CurrentIndex(), 1);
  EXPECT_EQ(form.NavigationFrame->History().size(), 5u);
}

TEST_F(DocForm, TheBarsShowTheCommandImagesAndTheSelectedItemsCommandDescription) {
  TDocumentForm& form = NewShownForm();
  xpbars::TxpBarManager& bars = *form.BarManager();
  EXPECT_EQ(bars.Images(), &ClientImageList());

  auto launcher = std::make_unique<TProcessLauncher>("PLProbe", true);
  // The description is what the status bar must show later; the command is what sets this action
  // apart from the plain one.
  ASSERT_TRUE(launcher->SetFieldValue("Command", "Client:Probe"));
  ASSERT_TRUE(launcher->SetFieldValue("Description", "Probes the board"));
  xpbars::TxpBar* bar = bars.Bars()->Add();
  bar->SetDockingStyle(dsTop);
  bar->SetVisible(true);
  auto* command = new xpbars::TxpBarButton(&form);
  command->SetAction(FindOrCreateServerAction(launcher.get(), &form));
  auto* plainAction = new TAction(&form);
  auto* plain = new xpbars::TxpBarButton(&form);
  plain->SetAction(plainAction);
  xpbars::TdxBarItemLink* commandLink = bar->ItemLinks()->Add();
  commandLink->SetItem(command);
  xpbars::TdxBarItemLink* plainLink = bar->ItemLinks()->Add();
  plainLink->SetItem(plain);
  // A null control would be taken as no selection, and the idle text would then appear for the
  // wrong reason. The test therefore stops here if a link has no control.
  ASSERT_NE(commandLink->Control(), nullptr);
  ASSERT_NE(plainLink->Control(), nullptr);

  bars.SetSelectedItem(commandLink->Control());
  EXPECT_EQ(form.GetStatusBarText(4), "Probes the board");
  bars.SetSelectedItem(plainLink->Control());
  EXPECT_EQ(form.GetStatusBarText(4), "Idle state - ready for command") << "an action that runs no command";
  // Selecting the command again replaces the idle text left by the plain item, so the last check
  // shows what clearing the selection does.
  bars.SetSelectedItem(commandLink->Control());
  bars.SetSelectedItem(nullptr);
  EXPECT_EQ(form.GetStatusBarText(4), "Idle state - ready for command");
}

TEST_F(DocForm, CloseRequestOfTheOnlyWindowStartsTheQuit) {
  TDocumentForm& form = NewShownForm();
  SendMessage(form.Handle(), WM_CLOSE, 0, 0);
  test::PumpPending();
  // The close request must not close or hide the window itself; it just sends the quit command,
  // and the window stays until that command acts.
  EXPECT_TRUE(form.Visible());
  ASSERT_FALSE(Client.Sent.empty());
  // The 24 characters are the length of the command name, so whatever parameters follow it are
  // left unchecked.
  EXPECT_EQ(Client.Sent.back().substr(0, 24), "Client:QuitFromEDAClient");
}

// ---- Splitter --------------------------------------------------------------------------------------

TEST(DocFormSplitter, ResizesItsControlAndPaintsAfterTheInheritedPainting) {
  Application->Initialize();
  TForm form(nullptr);
  form.SetBounds(0, 0, 400, 300);
  auto* host = new TPanel(&form);
  host->SetParent(&form);
  // Without a bevel the panel draws no frame of its own around the children whose pixels are read
  // below.
  host->SetBevelOuter(TPanelBevel::bvNone);
  host->SetBounds(0, 0, 400, 300);
  auto* dock = new TPanel(&form);
  dock->SetParent(host);
  dock->SetBounds(0, 0, 100, 300);
  auto* splitter = new TXPcxSplitter(&form);
  splitter->SetParent(host);
  // The splitter covers x 100 to 102 of the host, so its own pixel (1, 150) is pixel (101, 150) in
  // the host's image.
  splitter->SetBounds(100, 0, 3, 300);
  splitter->SetControl(dock);
  // Red and blue tell the two layers apart: red from the inherited painting, and one blue pixel
  // from the handler, which survives only if the handler runs last.
  splitter->SetColor(clRed);
  splitter->OnPaint = [&](::TObject*) { splitter->Canvas().SetPixel(1, 150, clBlue); };
  form.Show();
  test::PumpPending();
  std::unique_ptr<TBitmap> image = test::GetWindowImage(host->Handle());
  ASSERT_TRUE(image);
  EXPECT_EQ(test::PixelAt(*image, 101, 100), TColor(clRed));   // the inherited face
  EXPECT_EQ(test::PixelAt(*image, 101, 150), TColor(clBlue));  // OnPaint drew over it

  // Press, move and release are each followed by a pump, so the splitter handles one before the
  // next arrives. The drag starts at x 101, on the splitter's middle column.
  const auto drag = [&](int toX) {
    test::MousePress(host->Handle(), TPoint{101, 150});
    test::PumpPending();
    test::MouseMove(host->Handle(), TPoint{toX, 150});
    test::PumpPending();
    test::MouseRelease(host->Handle(), TPoint{toX, 150});
    test::PumpPending();
  };
  // From 101 to 131 is 30 pixels to the right, so the docked panel grows from 100 to 130.
  drag(131);
  EXPECT_EQ(dock->Width(), 130);
  dock->SetWidth(20);
  // Moving 99 pixels to the left from a width of 20 would give -79; the width stops at the minimum
  // instead.
  drag(2);
  EXPECT_EQ(dock->Width(), 1);  // minimum size 1
  EXPECT_EQ(splitter->Cursor(), crHSplit);
  // Aligned to the top, the splitter changes a height, so the cursor must switch to the vertical
  // one together with the alignment.
  splitter->SetAlignSplitter(salTop);
  EXPECT_EQ(splitter->Cursor(), crVSplit);
}

}  // namespace
