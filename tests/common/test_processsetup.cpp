/*
 * Checks how the process picks its memory manager, how a window object receives messages, and how
 * forms are placed and their bounds stored. The memory manager tests write a build name to
 * PrefFolder.ini and switches to the user key, then detect again, because the other queries report
 * the last detection. The form tests feed an invented desktop through SetScreenStateSource, save
 * bounds under the form's class name and load them back, often after changing that desktop. The
 * source is global, so the fixture clears it when a test ends.
 */
#include <gtest/gtest.h>

#include <optional>

#include "common/RT_ProcessSetup.h"
#include "common/Rt_RuntimeUtils.h"
#include "platform/Registry.h"
#include "tests/common/LocationsTestSupport.h"

namespace {

using ProcessSetup = TInstallationTest;

// The rows pin the rule: the name must end in "Dev", in upper or lower case, with no letter or
// digit right before it. A space, a hyphen or the start of the name is accepted there, while text
// after "Dev" rules it out.
TEST_F(ProcessSetup, MemoryManagerKindFollowsTheBuildName) {
  struct Case {
    std::optional<std::string> Name;  // none: no PrefFolder.ini
    TFastMMKind Expected;
  } cases[] = {
      {"Korvan Designer Dev", TFastMMKind::FullDebug},
      {"Korvan DesignerDev", TFastMMKind::Release},  // a letter before "Dev"
      {"Korvan Designer 21Dev", TFastMMKind::Release},
      {"Korvan Designer-dev", TFastMMKind::FullDebug},
      {"DEV", TFastMMKind::FullDebug},
      {"Korvan Designer Dev 2", TFastMMKind::Release},
      {"", TFastMMKind::Release},
      {std::nullopt, TFastMMKind::Release},
  };
  for (const Case& c : cases) {
    // Start without the file, or the row with no name would read what the row before it wrote.
    std::filesystem::remove(Path("inst/System/PrefFolder.ini"));
    if (c.Name) WriteFile("inst/System/PrefFolder.ini", "[Preference Location]\nName=" + *c.Name + "\n");
    EXPECT_EQ(TFastMMLoader::DetectMMKind(), c.Expected) << c.Name.value_or("(no file)");
    // Kind() is asked after DetectMMKind() and must report what that call just found, so the order
    // of these two checks matters.
    EXPECT_EQ(TFastMMLoader::Kind(), c.Expected);
  }
  // The last row has no file, so the text describes that detection.
  EXPECT_EQ(TFastMMLoader::KindText(), "Release");
}

TEST_F(ProcessSetup, MemoryManagerSwitchesInTheUserKey) {
  TRegistry reg(HKEY_CURRENT_USER);
  ASSERT_TRUE(reg.OpenKey("Software\\Korvan", true));

  WriteFile("inst/System/PrefFolder.ini", "[Preference Location]\nName=Bench Dev\n");
  // The build name alone would give FullDebug, which is how this line shows that the value is
  // ignored when it has the wrong size.
  reg.WriteInt64("ForceReleaseFastMM", 1);  // eight bytes: not a switch
  EXPECT_EQ(TFastMMLoader::DetectMMKind(), TFastMMKind::FullDebug);
  // The same name is now a four-byte value. Even 0 forces Release, so its presence decides and not
  // its content.
  reg.WriteInteger("ForceReleaseFastMM", 0);  // any content
  EXPECT_EQ(TFastMMLoader::DetectMMKind(), TFastMMKind::Release);

  WriteFile("inst/System/PrefFolder.ini", "[Preference Location]\nName=Bench\n");
  reg.WriteInteger("Debug", 0);
  EXPECT_EQ(TFastMMLoader::DetectMMKind(), TFastMMKind::Release);
  // ForceReleaseFastMM is still in the key and the build name no longer ends in "Dev". FullDebug
  // can therefore come only from the text value, which outranks the release switch.
  reg.WriteString("Debug", "1");
  EXPECT_EQ(TFastMMLoader::DetectMMKind(), TFastMMKind::FullDebug);
  EXPECT_EQ(TFastMMLoader::KindText(), "FullDebug");
  TFastMMLoader::Initialize();  // a known kind: nothing to show
}

TEST(MessageWindow, SentMessagesReachOnMessagePostedOnesWaitForThePump) {
  TCustomWndProcObject window;
  EXPECT_EQ(gui::SendMessage(window.Handle(), gui::WM_USER, 1, 2), 0);  // no handler: the default answer
  std::vector<uint32_t> seen;
  // The handler writes to `seen` by reference, so it must be detached before that vector is
  // destroyed.
  window.SetOnMessage([&](gui::TMessage& m, bool& handled) {
    seen.push_back(m.Msg);
    handled = m.Msg == gui::WM_USER;
    // The result is set for unhandled messages too. WM_USER + 1 also computes 1 + 2 = 3, yet its
    // sender gets 0, which shows that the result counts only when `handled` is true.
    m.Result = static_cast<gui::LRESULT>(m.WParam + m.LParam);
  });
  EXPECT_EQ(gui::SendMessage(window.Handle(), gui::WM_USER, 1, 2), 3);
  EXPECT_EQ(gui::SendMessage(window.Handle(), gui::WM_USER + 1, 1, 2), 0);  // left unhandled
  ASSERT_TRUE(gui::PostMessage(window.Handle(), gui::WM_USER, 5, 5));
  // Still two entries: posting has queued the message without calling the handler.
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_TRUE(DispatchPendingMessages());
  EXPECT_EQ(seen, (std::vector<uint32_t>{gui::WM_USER, gui::WM_USER + 1, gui::WM_USER}));

  // This first value only initialises the variable; the block below replaces it with the handle of
  // a window that is destroyed at the closing brace.
  HWND gone = window.Handle();
  {
    TCustomWndProcObject other;
    gone = other.Handle();
  }
  EXPECT_FALSE(gui::IsWindow(gone));
  EXPECT_FALSE(gui::PostMessage(gone, gui::WM_USER, 0, 0));
  // The window outlives `seen`: its last messages (the destruction's) must not reach the handler.
  window.SetOnMessage(nullptr);
}

// ---- Monitors and stored bounds ---------------------------------------------------------------------

TScreenState TwoMonitors() {
  // The second monitor lies left of the primary, so its coordinates are negative, and its odd
  // width of 1001 makes centring round. Both work areas are shorter than their monitors, so
  // results tell which of the two rectangles was used.
  TScreenState s;
  s.Monitors.push_back({Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1040), true});
  s.Monitors.push_back({Rect(-1001, 0, 0, 768), Rect(-1001, 0, 0, 740), false});
  return s;
}

class ScreenTest : public TInstallationTest {
 protected:
  ~ScreenTest() override { SetScreenStateSource(nullptr); }
  // The lambda keeps its own copy, so a later change to the caller's state has no effect until
  // UseScreen is called again.
  void UseScreen(TScreenState screen) {
    SetScreenStateSource([screen] { return screen; });
  }
};

TEST_F(ScreenTest, MonitorInfoFromPoint) {
  TMonitorInfo info;
  // A leftover value, to show that the call clears the flags even when it finds no monitor.
  info.dwFlags = 7;
  GetMonitorInfoFromPoint({10, 10}, info);  // no monitor
  // Two 4-byte fields and two 16-byte rectangles make 40.
  EXPECT_EQ(info.cbSize, 40u);
  EXPECT_EQ(info.rcMonitor, TRect{});
  EXPECT_EQ(info.dwFlags, 0u);

  UseScreen(TwoMonitors());
  GetMonitorInfoFromPoint({-5, 100}, info);
  EXPECT_EQ(info.rcMonitor, Rect(-1001, 0, 0, 768));
  EXPECT_EQ(info.rcWork, Rect(-1001, 0, 0, 740));
  EXPECT_EQ(info.dwFlags, 0u);
  GetMonitorInfoFromPoint({5000, 5000}, info);  // off every monitor: the nearest
  EXPECT_EQ(info.rcMonitor, Rect(0, 0, 1920, 1080));
  EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);
}

TEST_F(ScreenTest, CenterFormOnActiveMonitor) {
  TFormGeometry form{"TCentred", 5, 6, 100, 51, true};
  CenterFormOnActiveMonitor(form);  // no monitor: unchanged
  EXPECT_EQ(form.Left, 5);

  TScreenState screen = TwoMonitors();
  UseScreen(screen);
  CenterFormOnActiveMonitor(form);  // no active window: the primary monitor
  // (0 + 1920 - 100) / 2 = 910 and (0 + 1080 - 51) / 2 = 514.5, cut to 514. The full monitor is
  // used: its work area would give a top of 494.
  EXPECT_EQ(form.Left, 910);
  EXPECT_EQ(form.Top, 514);
  // The active window lies on the left monitor, which now takes precedence over the primary one.
  screen.ActiveWindow = Rect(-900, 100, -100, 600);
  UseScreen(screen);
  CenterFormOnActiveMonitor(form);
  EXPECT_EQ(form.Left, -550);  // (-1001 + 0 - 100) / 2 towards zero
  EXPECT_EQ(form.Top, 358);
  EXPECT_EQ(form.Width, 100);
  EXPECT_EQ(form.Height, 51);
}

TEST_F(ScreenTest, DialogBoundsRoundTrip) {
  UseScreen(TwoMonitors());
  TFormGeometry saved{"TOptionsDialog", 100, 120, 640, 480, true};
  SaveDialogBounds(saved, true, true);
  TRegistry reg(HKEY_CURRENT_USER);
  ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\Korvan2004\\BenchPilot\\Forms\\TOptionsDialog"));
  // The resolution is stored with the bounds, so that a later load can rescale the size.
  EXPECT_EQ(reg.ReadInteger("PixelsPerInch"), 96);

  TFormGeometry loaded{"TOptionsDialog", 0, 0, 300, 200, true};
  // The last argument asks for the position. With false the stored size is applied, Left stays 0,
  // and DefaultMonitor is still cleared.
  LoadDialogBounds(loaded, true, false);
  EXPECT_EQ(loaded.Width, 640);
  EXPECT_EQ(loaded.Left, 0);
  EXPECT_FALSE(loaded.DefaultMonitor);
  loaded = {"TOptionsDialog", 0, 0, 300, 200, true};
  LoadDialogBounds(loaded, true, true);
  EXPECT_EQ(loaded.Left, 100);
  EXPECT_EQ(loaded.Top, 120);
  EXPECT_EQ(loaded.Height, 480);

  TFormGeometry never{"TNeverStored", 1, 2, 3, 4, true};
  LoadDialogBounds(never, true, true);
  EXPECT_EQ(never.Width, 3);
  // With nothing stored the form keeps its bounds, and DefaultMonitor stays true because no load
  // took place.
  EXPECT_TRUE(never.DefaultMonitor);
}

TEST_F(ScreenTest, PositionOnAVanishedMonitorKeepsTheDefaultBounds) {
  UseScreen(TwoMonitors());
  SaveDialogBounds({"TPlacedLeft", -900, 100, 400, 300, true}, true, true);
  TScreenState single;
  single.Monitors.push_back(TwoMonitors().Monitors.front());
  UseScreen(single);
  TFormGeometry dialog{"TPlacedLeft", 50, 60, 500, 350, true};
  LoadDialogBounds(dialog, true, true);
  EXPECT_EQ(dialog.Left, 50);
  EXPECT_EQ(dialog.Top, 60);
  // The size is refused along with the position; a stored width of 400 does not replace 500.
  EXPECT_EQ(dialog.Width, 500);
  EXPECT_TRUE(dialog.DefaultMonitor);

  // A bottom-right corner on the desktop's right edge is outside it.
  SaveDialogBounds({"TEdge", 1520, 0, 400, 300, true}, true, true);
  // 1520 + 400 = 1920 equals the exclusive right edge, so the stored place is refused and Left
  // stays 0.
  TFormGeometry edge{"TEdge", 0, 0, 10, 10, true};
  LoadDialogBounds(edge, true, true);
  EXPECT_EQ(edge.Left, 0);
}

TEST_F(ScreenTest, SizeStoredAtOtherDotsPerInchIsRescaled) {
  TScreenState screen = TwoMonitors();
  screen.PixelsPerInch = 144;
  UseScreen(screen);
  // Saved while the screen reports 144, so that number goes into the key beside the size.
  SaveDialogBounds({"TScaled", 10, 10, 300, 151, true}, true, true);
  screen.PixelsPerInch = 96;
  UseScreen(screen);
  TFormGeometry dialog{"TScaled", 0, 0, 1, 1, true};
  LoadDialogBounds(dialog, true, true);
  // 300 * 96 / 144 = 200. The position is not scaled: Left comes back as the stored 10.
  EXPECT_EQ(dialog.Width, 200);
  EXPECT_EQ(dialog.Height, 101);  // 100.67 rounded
  EXPECT_EQ(dialog.Left, 10);

  // A damaged dots-per-inch entry leaves the stored size as it is.
  TRegistry reg(HKEY_CURRENT_USER);
  // False means the key is not created here; it must exist from the save above.
  ASSERT_TRUE(reg.OpenKey(GetFormsRegistryKey() + "TScaled", false));
  // Zero gives no usable ratio, so the stored width of 300 is taken unscaled.
  reg.WriteInteger("PixelsPerInch", 0);
  LoadDialogBounds(dialog, true, false);
  EXPECT_EQ(dialog.Width, 300);
}

}  // namespace
