// The task bar's recent items in the desktop's list of recently used files, and the recorded
// progress of the operations the desktop does not have.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/RT_Win7TaskbarAPI.h"
#include "platform/AtomicFile.h"
#include "platform/RecentlyUsed.h"

namespace {

// Points XDG_DATA_HOME at a fresh folder for each test, so the user's own list of recent files is
// not touched. The variable belongs to the whole process, so these tests cannot run side by side
// in threads.
class TaskbarRecentItemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zeb-test-xdgdata-XXXXXX";
    // mkdtemp writes the real name over the X characters, which is why the pattern is a writable
    // array and not a pointer to a literal.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Folder = pattern;
    const char* old = std::getenv("XDG_DATA_HOME");
    HadOld = old != nullptr;
    // Copied at once, because setenv may invalidate the text that getenv returned. HadOld keeps an
    // empty value apart from a missing one.
    if (old) Old = old;
    // The "data" folder itself is not created, so tests that write a list of their own have to
    // create it first.
    setenv("XDG_DATA_HOME", (Folder + "/data").c_str(), 1);
  }
  void TearDown() override {
    if (HadOld) setenv("XDG_DATA_HOME", Old.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(Folder);
  }
  std::string ListText() {
    std::string bytes, error;
    ReadWholeFile(RecentlyUsedFilePath(), bytes, error);
    return bytes;
  }
  std::string Folder, Old;
  bool HadOld = false;
};

TEST_F(TaskbarRecentItemsTest, WebAddressesAreRefusedOthersAdded) {
  TWin7Taskbar::AddRecentItem("HTTPS://example.invalid/board", tbcRecentDocuments);
  TWin7Taskbar::AddRecentItem("ftp://example.invalid/board", tbcRecentDocuments);
  // Refused addresses must not even create the list, and the scheme is recognised in capitals too.
  EXPECT_FALSE(std::filesystem::exists(RecentlyUsedFilePath()));
  TWin7Taskbar::AddRecentItem("/home/ann/boards/main board.BrdDoc", tbcRecentProjects);
  TWin7Taskbar::AddRecentItem("zeb://Home", tbcRecentWorkspaces);
  const std::string text = ListText();
  // A plain path is stored as a file address with its space written as %20, while the zeb address
  // below is stored unchanged.
  EXPECT_NE(text.find("href=\"file:///home/ann/boards/main%20board.BrdDoc\""), std::string::npos) << text;
  EXPECT_NE(text.find("href=\"zeb://Home\""), std::string::npos);
  EXPECT_NE(text.find("name=\"zeb\""), std::string::npos);
  EXPECT_EQ(TWin7Taskbar::LastRecentItemError(), "");
}

TEST_F(TaskbarRecentItemsTest, OtherEntriesStayAndTheCountGrows) {
  std::filesystem::create_directories(Folder + "/data");
  const std::string existing =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<xbel version=\"1.0\" xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\" "
      "xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "<bookmark href=\"file:///tmp/notes.txt\" added=\"2020-01-01T00:00:00Z\" modified=\"2020-01-01T00:00:00Z\" "
      "visited=\"2020-01-01T00:00:00Z\"><info><metadata owner=\"http://freedesktop.org\"><mime:mime-type "
      "type=\"text/plain\"/><bookmark:applications><bookmark:application name=\"editor\" exec=\"'editor %u'\" "
      "modified=\"2020-01-01T00:00:00Z\" count=\"7\"/></bookmark:applications></metadata></info></bookmark>\n"
      "</xbel>\n";
  std::string error;
  ASSERT_TRUE(ReplaceFileAtomically(RecentlyUsedFilePath(), existing, kPrivateFileMode, error));
  TWin7Taskbar::AddRecentItem("/tmp/a.PrjPcb", tbcRecentProjects);
  TWin7Taskbar::AddRecentItem("/tmp/a.PrjPcb", tbcRecentProjects);
  const std::string text = ListText();
  EXPECT_NE(text.find("file:///tmp/notes.txt"), std::string::npos);
  EXPECT_NE(text.find("count=\"7\""), std::string::npos);
  // The second call raises the count of the existing entry to 2. The foreign entry keeps its 7.
  EXPECT_NE(text.find("count=\"2\""), std::string::npos) << text;
  // The first and the last match are at the same position, so the address occurs once.
  EXPECT_EQ(text.find("file:///tmp/a.PrjPcb"), text.rfind("file:///tmp/a.PrjPcb"));  // one entry
}

TEST_F(TaskbarRecentItemsTest, ADamagedListIsLeftAsItIs) {
  std::filesystem::create_directories(Folder + "/data");
  std::string error;
  ASSERT_TRUE(ReplaceFileAtomically(RecentlyUsedFilePath(), "<xbel><bookmark", kPrivateFileMode, error));
  TWin7Taskbar::AddRecentItem("/tmp/b.SchDoc", tbcRecentDocuments);
  // A list that cannot be parsed is not replaced by a new one, since that would lose the entries
  // of other programs. The error text names the file instead.
  EXPECT_EQ(ListText(), "<xbel><bookmark");
  EXPECT_NE(TWin7Taskbar::LastRecentItemError().find("recently-used.xbel"), std::string::npos);
}

TEST(TaskbarProgress, StatesAreTheSystemValues) {
  // The numbers are those of the Windows taskbar flags, where each state after 0 is a single bit.
  const std::pair<TtbpFlag, uint32_t> cases[] = {
      {tbpfNoProgress, 0}, {tbpfIndeterminate, 1}, {tbpfNormal, 2}, {tbpfError, 4}, {tbpfPaused, 8}};
  for (const auto& [flag, value] : cases) EXPECT_EQ(TaskbarProgressStateValue(flag), value);
  HWND window = reinterpret_cast<HWND>(0x10);
  TWin7Taskbar::SetProgressState(window, tbpfError);
  TWin7Taskbar::SetProgressValue(window, 3, 9);
  TWin7Taskbar::InitializeJumpLists(nullptr, nullptr, true);
  // Read after all three calls: setting the progress value must leave the recorded state and
  // window alone, and null callbacks must be recorded as absent.
  const TWin7Taskbar::TLastCalls last = TWin7Taskbar::Last();
  EXPECT_EQ(last.State, 4u);
  EXPECT_EQ(last.StateWindow, window);
  EXPECT_EQ(last.Completed, 3u);
  EXPECT_EQ(last.Total, 9u);
  EXPECT_TRUE(last.JumpListsInitialized && last.Customize && !last.HasTaskCallbacks);
}

}  // namespace
