// The timing logs, the start-up screen's model with its window, and the custom splash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "gui/startup/StartupLogs.h"
#include "gui/startup/StartupScreen.h"
#include "gui/startup/SideShadows.h"
#include "gui/startup/StartupWindow.h"
#include "base/RT_Exceptions.h"
#include "platform/gui/testing/GuiTesting.h"
#include "tests/client/RegistryTestSupport.h"
#include "tests/support/HostOwned.h"

using Strings = std::vector<std::string>;

namespace {

// The file is opened anew on each call, so the result is what is on disk at that moment. A file
// that cannot be opened gives an empty list.
Strings ReadLines(const std::string& path) {
  Strings lines;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// A timed line: "T+: ", two numbers padded to 10 characters, each followed by a blank, the text.
void ExpectTimedLine(const std::string& line, const std::string& message) {
  // 4 + 10 + 1 + 10 + 1 = 26 characters stand before the text. The positions below hold only while
  // both numbers have at most 10 digits. A shorter line has to stop here, before it is indexed.
  ASSERT_GE(line.size(), 26u) << line;
  EXPECT_EQ(line.substr(0, 4), "T+: ") << line;
  EXPECT_EQ(line[14], ' ') << line;
  EXPECT_EQ(line[25], ' ') << line;
  EXPECT_EQ(line.substr(26), message) << line;
}

// The logs, the message lists and the start-up window are shared by the whole process, so each
// test starts with cleared logs and leaves no window behind.
class TStartupScreenTest : public TRegistryTest {
 protected:
  TStartupScreenTest() { ClearStartupLogs(); }
  ~TStartupScreenTest() override {
    // The window is closed first, then the messages this leaves in the queue are handled, and the
    // logs are cleared last, so that nothing written on the way stays.
    CloseStartupWindow();
    gui::test::PumpPending();
    ClearStartupLogs();
  }
};

// A product's own splash that records the calls it gets.
class TRecordingSplash : public ICustomSplashScreen {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override { return AnswerInterface(this, iid, obj, {IInterface::IID}); }
  // The count is constant because the test owns the object on its stack; Release must not delete
  // it.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT ShowSplash(int32_t value) override { return Record("show " + std::to_string(value)); }
  HRESULT CloseSplash() override { return Record("close"); }
  HRESULT ShowSplashMessage(const std::string& text) override { return Record("message " + text); }
  HRESULT SetSplashValue(const std::string& name, const std::string& value) override {
    return Record("value " + name + "=" + value);
  }
  // Each call becomes one text such as "show 1", so a single comparison checks the calls, their
  // arguments and their order.
  Strings Calls;

 private:
  HRESULT Record(const std::string& call) {
    Calls.push_back(call);
    return S_OK;
  }
};

}  // namespace

TEST(TimingLogs, LineFormat) {
  // Short numbers are padded on the right. The third case has 11 digits: the number is not cut,
  // and the rest of the line moves one place to the right.
  struct TCase {
    uint64_t sinceLast, sinceStart;
    std::string message, expected;
  } cases[] = {
      {5, 120, "Acquiring startup mutex", "T+: 5          120        Acquiring startup mutex"},
      {0, 0, "", "T+: 0          0          "},
      {12345678901, 1234567890, "x", "T+: 12345678901 1234567890 x"},
  };
  for (const TCase& c : cases) EXPECT_EQ(FormatTimingLogLine(c.sinceLast, c.sinceStart, c.message), c.expected);

  // Both differences are absolute values, the last line's tick moves with each line.
  TTimingLogClock clock;
  // From a start at 1000, the line at 1500 gives 500 and 500. The line at 1400 lies before the
  // last one and gives |1400 - 1500| = 100 and |1400 - 1000| = 400.
  clock.Reset(1000);
  EXPECT_EQ(clock.Line("a", 1500), FormatTimingLogLine(500, 500, "a"));
  EXPECT_EQ(clock.Line("b", 1400), FormatTimingLogLine(100, 400, "b"));
}

TEST_F(TStartupScreenTest, StartupAndShutdownLogsWriteTheirHeaderAndEveryLineAtOnce) {
  // Without a log begun or created, the message goes only into the kept list: the file below does
  // not have it, StartupLogMessages does.
  AddStartupLogMessage("Before the log");
  EXPECT_TRUE(StartupLogPath().empty());
  CreateStartupLog();
  const std::string path = StartupLogPath();
  ASSERT_EQ(path, LogFilePath(kStartupLogFileName));
  AddStartupLogMessage("Acquiring startup mutex");
  Strings lines = ReadLines(path);
  // The header, a line of dashes and one message.
  ASSERT_EQ(lines.size(), 3u);
  // rfind with position 0 looks only at the start of the line, so this checks a prefix; the rest
  // of the header varies.
  EXPECT_EQ(lines[0].rfind("ZEB Startup Commenced At ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(" on "), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1], std::string(55, '-'));
  ExpectTimedLine(lines[2], "Acquiring startup mutex");
  EXPECT_EQ(StartupLogMessages(), (Strings{"Before the log", "Acquiring startup mutex"}));

  CreateShutdownLog();
  AddShutdownLogMessage("Shutting down thread manager");
  AddShutdownLogMessage("ZEB.EXE Finalized");
  lines = ReadLines(LogFilePath(kShutdownLogFileName));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].rfind("ZEB Shutdown Commenced At ", 0), 0u) << lines[0];
  ExpectTimedLine(lines[3], "ZEB.EXE Finalized");
  // A new log starts over.
  CreateStartupLog();
  // Only the header and the dashes remain; the earlier message is gone from the file.
  EXPECT_EQ(ReadLines(path).size(), 2u);
}

// A log opens its file once and writes every line into it at once; when its path names another
// file (removed, renamed over) the next line goes to what the path names then, as when each line
// opened the path.
TEST_F(TStartupScreenTest, ALogOpensItsFileOnceWhileThePathNamesIt) {
  int opens = 0;
  SetLogFileOpenObserver([&](const std::string&) { ++opens; });
  CreateStartupLog();
  const std::string path = StartupLogPath();
  EXPECT_EQ(opens, 0) << "creating the file is no opening for appending";
  // Reading the file back after each message proves that no line waits in a buffer. After message
  // i there are two header lines and i + 1 messages, hence 3 + i.
  for (int i = 0; i < 200; ++i) {
    AddStartupLogMessage("Starting server " + std::to_string(i));
    const Strings lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 3u + i);
    ExpectTimedLine(lines.back(), "Starting server " + std::to_string(i));
  }
  EXPECT_EQ(opens, 1);

  std::filesystem::remove(path);
  AddStartupLogMessage("After the removal");
  Strings lines = ReadLines(path);
  // The file made in place of the removed one gets no header, only the new line.
  ASSERT_EQ(lines.size(), 1u);
  ExpectTimedLine(lines[0], "After the removal");
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // file is renamed over the log.
  std::ofstream(path + ".other") << "another file\n";
  std::filesystem::rename(path + ".other", path);
  AddStartupLogMessage("After the rename");
  lines = ReadLines(path);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "another file");
  ExpectTimedLine(lines[1], "After the rename");
  AddStartupLogMessage("Once more");
  EXPECT_EQ(ReadLines(path).size(), 3u);
  // One opening for the first 200 lines, one after the removal and one after the rename; "Once
  // more" needed none.
  EXPECT_EQ(opens, 3);

  // A new log starts over with its new file.
  CreateStartupLog();
  // CreateStartupLog replaces the file, and the first line after it makes the fourth opening.
  AddStartupLogMessage("In the new log");
  lines = ReadLines(path);
  ASSERT_EQ(lines.size(), 3u);
  ExpectTimedLine(lines[2], "In the new log");
  EXPECT_EQ(opens, 4);
}

// The file renamed away, or removed by another thread that finished before the next line: that
// line starts a new file at the path, and the renamed file keeps what it had.
TEST_F(TStartupScreenTest, ALineAfterARenameOrARemovalOnAnotherThreadGoesToTheNewFile) {
  CreateStartupLog();
  const std::string path = StartupLogPath();
  AddStartupLogMessage("Before the rename");
  std::filesystem::rename(path, path + ".old");
  AddStartupLogMessage("After the rename");
  // The header, the dashes and the first message; the line written after the rename did not follow
  // the file to its new name.
  EXPECT_EQ(ReadLines(path + ".old").size(), 3u);
  Strings lines = ReadLines(path);
  ASSERT_EQ(lines.size(), 1u);
  ExpectTimedLine(lines[0], "After the rename");

  AddStartupLogMessage("Before the removal");
  // Joining at once makes sure the removal is complete before the next line is written.
  std::thread([&] { std::filesystem::remove(path); }).join();
  AddStartupLogMessage("After the removal");
  lines = ReadLines(path);
  ASSERT_EQ(lines.size(), 1u);
  ExpectTimedLine(lines[0], "After the removal");
}

// Each log and the screen's message list keep only their latest messages.
TEST_F(TStartupScreenTest, TheKeptMessagesAreTheLatestOnes) {
  // With 25 messages more than are kept, numbers 0 to 24 drop out, so the oldest one left is
  // number 25.
  const size_t count = kKeptLogMessages + 25;
  for (size_t i = 0; i < count; ++i) {
    AddStartupLogMessage("S" + std::to_string(i));
    AddShutdownLogMessage("D" + std::to_string(i));
    // No screen is open here; the message is kept all the same.
    ShowStartupMessage("M" + std::to_string(i));
  }
  // The pairs hold pointers to the three lists, so the loop looks at the lists themselves without
  // copying them.
  for (const auto& [kept, prefix] : {std::pair{&StartupLogMessages(), "S"}, std::pair{&ShutdownLogMessages(), "D"},
                                     std::pair{&StartupScreenMessages(), "M"}}) {
    ASSERT_EQ(kept->size(), kKeptLogMessages) << prefix;
    EXPECT_EQ(kept->front(), prefix + std::to_string(25)) << prefix;
    EXPECT_EQ(kept->back(), prefix + std::to_string(count - 1)) << prefix;
  }
  ClearStartupLogs();
  EXPECT_TRUE(StartupLogMessages().empty());
  EXPECT_TRUE(StartupScreenMessages().empty());
}

// A start-up log begun before its file is written keeps its lines for the file; nothing touches an
// existing log until then.
TEST_F(TStartupScreenTest, ABegunStartupLogWritesItsEarlierLinesWhenItIsCreated) {
  const std::string path = LogFilePath(kStartupLogFileName);
  std::ofstream(path) << "a running instance's log\n";
  // From here on lines are collected, but the path stays empty and the other instance's file stays
  // as it is until CreateStartupLog.
  BeginStartupLog();
  AddStartupLogMessage("Name thread for debugging");
  AddStartupLogMessage("Acquiring startup mutex");
  EXPECT_EQ(ReadLines(path), Strings{"a running instance's log"});
  EXPECT_TRUE(StartupLogPath().empty());
  CreateStartupLog();
  AddStartupLogMessage("Cleanup NQ temp files");
  const Strings lines = ReadLines(path);
  // Two header lines, the two lines kept since the log was begun and the one written after its
  // creation; the old content is gone.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].rfind("ZEB Startup Commenced At ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1], std::string(55, '-'));
  ExpectTimedLine(lines[2], "Name thread for debugging");
  ExpectTimedLine(lines[3], "Acquiring startup mutex");
  ExpectTimedLine(lines[4], "Cleanup NQ temp files");
}

// A log that cannot be written (a folder where its file belongs) raises nothing and is reported
// once on standard error, however many lines follow.
TEST_F(TStartupScreenTest, LogsThatCannotBeWrittenAreReportedOnceAndStopNothing) {
  // In each round one of the two logs is blocked while the other can still be written.
  for (const char* name : {kStartupLogFileName, kShutdownLogFileName}) {
    const std::string path = LogFilePath(name);
    testing::internal::CaptureStderr();
    // Both logs are created normally first, so the failure comes up in the middle of writing, when
    // the file has turned into a folder.
    CreateStartupLog();
    CreateShutdownLog();
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NO_THROW(AddStartupLogMessage("Starting server DemoText"));
      EXPECT_NO_THROW(AddShutdownLogMessage("Closing Documents"));
    }
    // Creating the blocked log again fails as well, and this too must neither throw nor add a
    // second report.
    EXPECT_NO_THROW(name == kStartupLogFileName ? CreateStartupLog() : CreateShutdownLog());
    const std::string said = testing::internal::GetCapturedStderr();
    size_t count = 0;
    // Counts how often the blocked path appears in the output; each search starts one character
    // after the last hit.
    for (size_t at = said.find(path); at != std::string::npos; at = said.find(path, at + 1)) ++count;
    EXPECT_EQ(count, 1u) << said;
    // The empty folder is removed so that the next round can create this log again.
    std::filesystem::remove(path);
  }
}

TEST_F(TStartupScreenTest, WindowShowsTheLastTwoMessagesAndClosingWritesItsLog) {
  // The picture is plain opaque white, so that any other colour found on the screen later must
  // come from the text.
  gui::TPngImage picture;
  picture.SetSize(300, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) picture.SetPixel(x, y, 0xFFFFFFFF);
  picture.SaveToFile(SystemFolder() + "Splash.png");
  // A label's value is its left, its top and a colour as hexadecimal RRGGBB, so FF0000 is red.
  WriteSystemFile("Product.Workfield",
                  "[Workfield]\nHRIDVersion=7.1\n[Splash]\nSplashImage=Splash.png\nCopyright=20, 30, FF0000\nStarting1=12, 170, 000000\n");
  // Shown before there is a screen, this message stays in the message list, but the screen's own
  // log does not get it.
  ShowStartupMessage("Before the screen");
  ShowStartupScreen(nullptr);
  TStartUpWindow* window = StartupWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsShowing());
  // The screen stays on top but must not take the activation, so both style bits have to be set.
  EXPECT_EQ(gui::GetWindowLong(window->Handle(), gui::GWL_EXSTYLE) & (gui::WS_EX_TOPMOST | gui::WS_EX_NOACTIVATE),
            gui::WS_EX_TOPMOST | gui::WS_EX_NOACTIVATE);
  EXPECT_NE(gui::Screen->ActiveForm(), window);
  EXPECT_EQ(window->CenterImage->Picture().Width(), 300);
  EXPECT_EQ(window->ClientWidth(), 300);
  EXPECT_EQ(window->ClientHeight(), 200);
  // Centring uses the work area of the monitor the window is on, not the whole screen.
  const TRect area = gui::Screen->MonitorFromRect(window->BoundsRect())->WorkareaRect;
  EXPECT_EQ(window->Left(), area.Left + (area.Width() - window->Width()) / 2);
  EXPECT_EQ(window->Top(), area.Top + (area.Height() - window->Height()) / 2);
  EXPECT_EQ(window->Label_BuildNumber->Caption(), "Version 7.1");
  EXPECT_EQ(window->Label_Copyright->Left(), 20);
  EXPECT_EQ(window->Label_Copyright->Top(), 30);
  // The label runs from its left edge to 8 pixels before the right edge of the picture: 300 - 20 -
  // 8 = 272.
  EXPECT_EQ(window->Label_Copyright->Width(), 300 - 20 - 8);
  EXPECT_EQ(window->Label_Copyright->Font().Color(), gui::RGB(0xFF, 0, 0));

  ShowStartupMessage("Loading A");
  // An empty message is ignored: it does not push the lines up and does not appear in the list
  // below.
  ShowStartupMessage("");
  ShowStartupMessage("Loading B");
  // The newest message is on the lower line, and the one before it moves to the line above.
  EXPECT_EQ(window->Label_Line1->Caption(), "Loading B");
  EXPECT_EQ(window->Label_Line2->Caption(), "Loading A");
  EXPECT_EQ(window->Label_Line2->Top(), window->Label_Line1->Top() - window->Label_Line2->Height() - 2);
  // Both lines are painted: dark text pixels on the white screen.
  std::unique_ptr<gui::TBitmap> image = gui::test::GetWindowImage(window->Handle());
  ASSERT_NE(image, nullptr);
  for (gui::TLabel* label : {window->Label_Line1, window->Label_Line2}) {
    // The scan of a label's area ends at the first pixel that is not white.
    bool text = false;
    for (int y = label->Top(); y < label->Top() + label->Height() && !text; ++y)
      for (int x = label->Left(); x < label->Left() + label->Width() && !text; ++x)
        text = gui::test::PixelAt(*image, x, y) != gui::clWhite;
    EXPECT_TRUE(text) << label->Caption();
  }
  EXPECT_EQ(StartupScreenMessages(), (Strings{"Before the screen", "Loading A", "Loading B"}));

  CloseStartupWindow();
  EXPECT_EQ(StartupWindow(), nullptr);
  const Strings lines = ReadLines(LogFilePath(kSplashScreenLogFileName));
  // The header, the dashes and the two messages that came while the screen was open.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].rfind("ZEB Startup Finished At ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1], std::string(55, '-'));
  ExpectTimedLine(lines[2], "Loading A");
  ExpectTimedLine(lines[3], "Loading B");
}

TEST_F(TStartupScreenTest, SplashLayoutValues) {
  // Three parts are needed, otherwise everything is 0. With three parts each is read on its own:
  // in "a, 5, zz" the bad ones become 0 and the 5 is kept. Negative positions are kept too.
  struct TCase {
    std::string value;
    int x, y;
    TColor color;
  } cases[] = {
      {"10, 20, 00FF80", 10, 20, gui::RGB(0x00, 0xFF, 0x80)},
      {"10,20", 0, 0, 0},
      {"a, 5, zz", 0, 5, 0},
      {"-3, -4, FFFFFF", -3, -4, gui::RGB(0xFF, 0xFF, 0xFF)},
  };
  for (const TCase& c : cases) {
    const TSplashLabelPlacement p = ParseSplashLabelPlacement(c.value);
    EXPECT_EQ(p.X, c.x) << c.value;
    EXPECT_EQ(p.Y, c.y) << c.value;
    EXPECT_EQ(p.Color, c.color) << c.value;
  }
  // The position -1, -1 hides a label, while a value that cannot be read puts it at 0, 0.
  WriteSystemFile("Product.Workfield", "[Splash]\nStarting1=-1, -1, 000000\nBuild=garbage\n");
  ShowStartupScreen(nullptr);
  ASSERT_NE(StartupWindow(), nullptr);
  EXPECT_FALSE(StartupWindow()->Label_Line1->Visible());
  EXPECT_EQ(StartupWindow()->Label_BuildNumber->Left(), 0);
  EXPECT_EQ(StartupWindow()->Label_BuildNumber->Top(), 0);
}

TEST_F(TStartupScreenTest, CustomSplashGetsTheCallsAndNoScreenLogIsWritten) {
  WriteSystemFile("Product.Workfield", "[Workfield]\nHRIDVersion=9.0.2\n");
  TRecordingSplash splash;
  // A splash that is passed in replaces the built-in window, which is not created at all.
  ShowStartupScreen(&splash);
  EXPECT_EQ(CustomSplashScreen(), &splash);
  EXPECT_EQ(StartupWindow(), nullptr);
  ShowStartupMessage("Loading");
  // The version from the product file is passed on as the value "BuildVersion".
  RefreshBuildVersion();
  CloseStartupWindow();
  EXPECT_EQ(splash.Calls, (Strings{"show 1", "message Loading", "value BuildVersion=9.0.2", "close"}));
  // The splash is a local object of this test, so no pointer to it may remain after closing.
  EXPECT_EQ(CustomSplashScreen(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(LogFilePath(kSplashScreenLogFileName)));
}

namespace {
// A picture of one colour and alpha, saved into the System folder.
void SavePicture(const std::string& path, int width, int height, uint32_t argb) {
  // The highest byte of argb is the alpha: 0xFFFFFFFF is opaque white, 0x80000000 is black at
  // about half strength.
  gui::TPngImage picture;
  picture.SetSize(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.SetPixel(x, y, argb);
  picture.SaveToFile(path);
}
}  // namespace

TEST_F(TStartupScreenTest, WithShadowsTheScreenAndItsFourShadowsAreCentredTogetherAndCloseWithIt) {
  // The product file gives only "P_"; the file names continue with "splash" and the part of the
  // picture.
  const std::string prefix = SystemFolder() + "P_splash";
  SavePicture(prefix + "_center.png", 300, 200, 0xFFFFFFFF);
  SavePicture(prefix + "_left.png", 10, 200, 0x80000000);
  SavePicture(prefix + "_right.png", 20, 200, 0x80000000);
  SavePicture(prefix + "_top.png", 330, 6, 0x80000000);
  SavePicture(prefix + "_bottom.png", 330, 14, 0x80000000);
  WriteSystemFile("Product.Workfield", "[Splash]\nSplashImagePrefix=P_\nUseShadows=true\n");
  // Another form is active beforehand, so the test can show that neither the screen nor its
  // shadows take the activation from it.
  gui::TForm active(nullptr);
  active.SetBounds(0, 0, 50, 50);
  active.Show();
  gui::test::PumpPending();
  ShowStartupScreen(nullptr);
  TStartUpWindow* window = StartupWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->FUseShadows);
  const TRect r = window->BoundsRect();
  const TRect area = gui::Screen->MonitorFromRect(r)->WorkareaRect;
  // The screen with its shadows (10 + 300 + 20 wide, 6 + 200 + 14 high) is centred.
  EXPECT_EQ(r.Left - 10, area.Left + (area.Width() - 330) / 2);
  EXPECT_EQ(r.Top - 6, area.Top + (area.Height() - 220) / 2);
  // The side shadows are as high as the screen. The top and bottom ones span the whole 330 pixels
  // and so cover the corners.
  struct {
    TSideShadowForm* shadow;
    TRect bounds;
  } expected[] = {
      {window->FShadow_Left, Bounds(r.Left - 10, r.Top, 10, 200)},
      {window->FShadow_Right, Bounds(r.Right, r.Top, 20, 200)},
      {window->FShadow_Top, Bounds(r.Left - 10, r.Top - 6, 330, 6)},
      {window->FShadow_Bottom, Bounds(r.Left - 10, r.Bottom, 330, 14)},
  };
  for (const auto& e : expected) {
    ASSERT_NE(e.shadow, nullptr);
    EXPECT_EQ(e.shadow->BoundsRect(), e.bounds);
    EXPECT_TRUE(gui::IsWindowVisible(e.shadow->Handle()));
    EXPECT_NE(gui::GetWindowLong(e.shadow->Handle(), gui::GWL_EXSTYLE) & gui::WS_EX_NOACTIVATE, 0);
    EXPECT_NE(gui::GetWindowLong(e.shadow->Handle(), gui::GWL_EXSTYLE) & gui::WS_EX_LAYERED, 0);
  }
  EXPECT_EQ(gui::Screen->ActiveForm(), &active);
  EXPECT_EQ(gui::GetActiveWindow(), active.Handle());
  // The handle is taken now, because the shadow form must not be used after closing.
  const gui::HWND leftShadow = window->FShadow_Left->Handle();

  CloseStartupWindow();
  // The window is checked only after the queue has been worked off, so that closing can finish
  // through posted messages.
  gui::test::PumpPending();
  EXPECT_FALSE(gui::IsWindow(leftShadow));
}
