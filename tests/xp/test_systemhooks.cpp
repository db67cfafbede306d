/*
 * Checks how the GUI layer behaves while the system hooks are installed: the names of legacy
 * system colours, the start folder of file dialogs, and the placing of message forms. The fixture
 * installs the hooks before a test and removes them after it, and two tests also remove them early
 * to see their effect or memory vanish. No real file dialog opens; a function of the test takes
 * the place of the dialog's run, and the hook changes the dialog's fields around that call. A last
 * test covers font replacement without the fixture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/RT_FontReplacement.h"
#include "platform/gui/ColorNames.h"
#include "platform/gui/FontSystem.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/MessageDialog.h"
#include "platform/gui/testing/GuiTesting.h"
#include "tests/common/LocationsTestSupport.h"
#include "tests/support/LookSwitchGuard.h"
#include "xp/hooks/SystemHooks.h"

namespace system_hook_tests {

using namespace gui;

class SystemHooks : public TInstallationTest {
 protected:
  // As a member, the guard is built before the constructor body installs the hooks and destroyed
  // after the destructor body has removed them.
  TLookSwitchGuard Look;
  SystemHooks() { InstallSystemHooks(); }
  ~SystemHooks() override { RemoveSystemHooks(); }
};

TEST_F(SystemHooks, LegacySystemColoursTakeTheNamesOfSystemColours) {
  // A top byte of 0x80 or 0xFF with a known index gives a name: 0x80000005 is clWindow. With
  // 0x81000005 the top byte differs, and with 0x80FFFFFF the index is out of range, so both stay
  // hexadecimal.
  const struct {
    uint32_t Color;
    const char* Name;
  } cases[] = {{0x80000005, "clWindow"}, {0xFF000005, "clWindow"}, {0x8000000F, "clBtnFace"},
               {0x000000FF, "clRed"},    {0x80FFFFFF, "$80FFFFFF"}, {0x81000005, "$81000005"}};
  for (const auto& c : cases) EXPECT_EQ(ColorToString(static_cast<TColor>(c.Color)), c.Name) << std::hex << c.Color;
  TColor color = 0;
  ASSERT_TRUE(IdentToColor("CLWINDOW", color));
  EXPECT_EQ(static_cast<uint32_t>(color), 0xFF000005u);
  // The fixture's destructor removes the hooks again, so removal has to tolerate being repeated.
  RemoveSystemHooks();
  EXPECT_EQ(ColorToString(static_cast<TColor>(0x80000005)), "$80000005");
}

// The dialog's run as the back-end would do it: records where it starts and "chooses" a file.
struct TFakeDialogRun {
  std::vector<std::string> StartedIn;
  std::vector<TOpenOptions> OptionsSeen;
  std::string Choose;  // empty: cancelled
  TOpenDialog* Dialog = nullptr;
  bool operator()(HWND) {
    // Folder and options are recorded during the run, because the hook puts the caller's values
    // back before it returns.
    StartedIn.push_back(Dialog->InitialDir);
    OptionsSeen.push_back(Dialog->Options);
    if (Choose.empty()) return false;
    Dialog->FileName = Choose;
    return true;
  }
};

TEST_F(SystemHooks, FileDialogsStartWhereTheUserLastChose) {
  const std::string folderA = Path("a"), folderB = Path("b"), folderC = Path("c");
  TOpenDialog dialog(nullptr);
  TFakeDialogRun run;
  run.Dialog = &dialog;
  const auto execute = [&](const std::string& initialDir, const std::string& choose) {
    dialog.InitialDir = initialDir;
    run.Choose = choose;
    const bool accepted = CommonDialogExecuteHook(dialog, nullptr, [&](HWND owner) { return run(owner); });
    EXPECT_EQ(dialog.InitialDir, initialDir);  // the caller's folder reads back unchanged
    EXPECT_EQ(dialog.Options, ofHideReadOnly | ofEnableSizing);
    return accepted;
  };
  // The runs start in a, b and c. Choosing a file in b redirects the next request for a, but a
  // request for c names a different folder and is honoured. The two cancelled runs leave the
  // remembered folder at b.
  EXPECT_TRUE(execute(folderA, folderB + "/Board.BrdDoc"));
  EXPECT_FALSE(execute(folderA + "/", ""));                          // the same folder, written another way
  EXPECT_FALSE(execute(folderC, ""));                                // another folder starts there
  EXPECT_EQ(run.StartedIn, (std::vector<std::string>{folderA, folderB, folderC}));
  for (TOpenOptions options : run.OptionsSeen) EXPECT_TRUE(options & ofDontAddToRecent);
  EXPECT_EQ(GetFileDialogMemory().ChosenFolder, folderB);

  // A failing run still puts the caller's folder back.
  dialog.InitialDir = folderA;
  EXPECT_THROW(CommonDialogExecuteHook(dialog, nullptr, [](HWND) -> bool { throw Exception("no dialog"); }), Exception);
  EXPECT_EQ(dialog.InitialDir, folderA);
  RemoveSystemHooks();
  EXPECT_EQ(GetFileDialogMemory().ChosenFolder, "");
}

TEST_F(SystemHooks, TheInstalledWrapperRunsEveryFileDialog) {
  // Through Execute, with a wrapper of the test's own over the installed one.
  std::vector<std::string> seen;
  // Setting a wrapper returns the one it replaces, so passing nullptr gets hold of the installed
  // one for the test's wrapper to call.
  TDialogExecuteWrapper installed = SetDialogExecuteWrapper(nullptr);
  SetDialogExecuteWrapper([&](TCommonDialog& d, HWND owner, const TDialogRun&) {
    auto& open = dynamic_cast<TOpenDialog&>(d);
    return installed(d, owner, [&](HWND) {
      seen.push_back(open.InitialDir);
      open.FileName = Path("picked") + "/x.txt";
      return true;
    });
  });
  TSaveDialog dialog(nullptr);
  dialog.InitialDir = Path("start");
  EXPECT_TRUE(dialog.Execute());
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(seen, (std::vector<std::string>{Path("start"), Path("picked")}));
  // The test's wrapper refers to local variables, so it has to be replaced before they go out of
  // scope.
  SetDialogExecuteWrapper(installed);
}

TEST_F(SystemHooks, AMessageFormIsCentredOnTheActiveMonitorAndShownThere) {
  test::TMonitorOverride monitors({{Rect(0, 0, 1024, 768), Rect(0, 0, 1024, 740), true, 96},
                                   {Rect(1024, 0, 2624, 1200), Rect(1024, 0, 2624, 1160), false, 96}});
  TForm active(nullptr);
  active.SetBounds(1200, 100, 300, 200);
  active.Show();
  test::PumpPending();
  ASSERT_EQ(GetActiveWindow(), active.Handle());
  bool shownEventRan = false;
  TMessageForm message(nullptr);
  message.SetCaption("Confirm");
  message.SetBounds(0, 0, 400, 200);
  message.OnShow = [&](::TObject*) { shownEventRan = true; };
  message.Show();
  test::PumpPending();
  EXPECT_TRUE(shownEventRan);
  EXPECT_TRUE(IsWindowVisible(message.Handle()));
  // This gives x = 3248 / 2 = 1624 and y = 1000 / 2 = 500. The full monitor counts, since the work
  // area's height of 1160 would give y = 480.
  EXPECT_EQ(message.BoundsRect(), Bounds((1024 + 2624 - 400) / 2, (0 + 1200 - 200) / 2, 400, 200));
  message.Hide();
}

TEST_F(SystemHooks, InTestModeAMessageFormEndsTheProcessWithItsLine) {
  SetTestMode();
  // Showing the form ends the process, so it happens in a child whose output is compared to the
  // last newline.
  EXPECT_EQ(ChildOutput(
                [] {
                  TMessageForm message(nullptr);
                  message.SetCaption("Confirm");
                  message.Show();
                },
                1),
            "CMShowingProc - Running modal dialog TMessageForm Confirm\n");
}

// Font replacement on the layer's own font system (the cache is not stored: no options manager).
TEST(LayerFontReplacement, InstalledFacesStayAndAMissingOneTakesWhatTheLayerResolvesTo) {
  // The cache is cleared before and after, so no earlier result answers for this test and none of
  // its own is left behind.
  ResetFontReplacementCache();
  TFontSystem& layer = GetFontSystem();
  ASSERT_TRUE(layer.HasScreen());
  TLogFont installed;
  installed.lfFaceName = "DejaVu Sans";
  EXPECT_FALSE(ReplaceFont(installed));
  EXPECT_EQ(installed.lfFaceName, "DejaVu Sans");
  TLogFont madeUp;
  madeUp.lfFaceName = "Zebrafont Nowhere";
  // The expected face is asked for first, because ReplaceFont overwrites the name in madeUp.
  const std::string resolved = layer.SubstitutedFace(madeUp);
  ASSERT_FALSE(resolved.empty());
  EXPECT_NE(resolved, "Zebrafont Nowhere");
  EXPECT_TRUE(ReplaceFont(madeUp));
  EXPECT_EQ(madeUp.lfFaceName, resolved);
  EXPECT_EQ(madeUp.lfCharSet, ANSI_CHARSET);
  ResetFontReplacementCache();
}

}  // namespace system_hook_tests
