/*
 * Checks that a server catalog survives being written to and read from a resource allocation text
 * file. Each test gets its own folder and a small catalog of one server, one window kind and one
 * panel, which the writer turns into an exact expected text and the reader changes in place. The
 * remaining tests cover input that stops the reader partway and writes that fail before or after
 * the temporary file is complete.
 */
#include "client/ResourceAllocation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "catalog/ResourceFiles.h"
#include "catalog/ServerRecords.h"

namespace {

class ResourceAllocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::path(::testing::TempDir()) /
              ("zeb-raf-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears leftovers of an earlier run that ended before TearDown, since the folder name depends
    // only on the test name.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    auto record = std::make_unique<TServerRecord>();
    record->Name = "S";
    record->StartUpMode = eStartUpMode_OnCall;
    auto kind = std::make_unique<TServerWindowKind>();
    kind->Name = "K";
    kind->SetBarType("B", btMenu);
    record->AddWindowKind(std::move(kind));
    record->AddPanelInfo(std::make_unique<TServerPanelInfo>("P", "", "", "", true, true, false, "", ""));
    server = servers.AddServer(std::move(record));
  }
  void TearDown() override {
    // An installed writer is not tied to the fixture, so it is reset here even when a test ends
    // early on a failed assertion.
    SetTemporaryFileWriter({});
    std::filesystem::remove_all(folder_);
  }
  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }
  static std::string Read(const std::string& path) {
    // Binary mode keeps \r\n intact on Windows, so comparisons see the exact bytes. A file that
    // cannot be opened yields an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void WriteText(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // code under test opens it.
    std::ofstream(PathOf(name), std::ios::binary) << text;
  }

  std::filesystem::path folder_;
  TInstalledServers servers;
  TServerRecord* server = nullptr;
};

// Must stay in step with SetUp: eStartUpMode_OnCall is written as 1, true as -1 and false as 0.
// The panel's flags true, true, false thus give -1 on the PanelInfo line and -1 0 on the
// PanelDockInfo line.
constexpr const char* kExpected =
    "Resource Allocation File - Version 2.0\r\n"
    "\r\n"
    "Server 'S'\r\n"
    "     StartupMode 1\r\n"
    "     Editor 'K'\r\n"
    "          AvailableBarsList\r\n"
    "               'B' Menu\r\n"
    "          End\r\n"
    "     PanelInfo 'P' -1\r\n"
    "     PanelDockInfo 'P' -1 0\r\n"
    "EndServer\r\n";

TEST_F(ResourceAllocationTest, WrittenLineByLine) {
  ASSERT_TRUE(WriteResourceAllocationFile(PathOf("ZEB.RAF"), servers));
  EXPECT_EQ(Read(PathOf("ZEB.RAF")), kExpected);
  EXPECT_FALSE(std::filesystem::exists(PathOf("ZEB.RAF.$$$")));
}

TEST_F(ResourceAllocationTest, ReadAppliesModesBarsAndPanels) {
  // Differs from the writer's output on purpose: lower-case header, several items on one line,
  // AvailableBars instead of AvailableBarsList, and False and True mixed with 0. Bar 'H' is not in
  // the fixture, so its type can only come from the file.
  WriteText("ZEB.RAF",
            "resource allocation file - version 2.0\r\n\r\n"
            "Server 'S'\r\n StartupMode 0\r\n Editor 'K' AvailableBars 'B' Toolbar 'H' HotkeyTable End\r\n"
            " PanelInfo 'P' False\r\n PanelDockInfo 'P' 0 True\r\nEndServer\r\n");
  ReadResourceAllocationFile(PathOf("ZEB.RAF"), servers);
  EXPECT_EQ(server->StartUpMode, eStartUpMode_Automatic);
  TServerWindowKind* kind = server->GetState_WindowKindByName("K");
  EXPECT_EQ(kind->GetBarType("H"), btHotkeyTable);
  EXPECT_TRUE(kind->GetIsBarAvailable("H"));
  TServerPanelInfo* panel = server->GetState_PanelInfoByName("P");
  EXPECT_FALSE(panel->FButtonVisible);
  EXPECT_FALSE(panel->FDockVertical);
  EXPECT_TRUE(panel->FDockHorizontal);
}

// Items before the faulty one stay applied, and nothing after it is. In the last two cases
// StartupMode 0 takes effect, but PanelInfo 'P' 0 comes too late to hide the button.
TEST_F(ResourceAllocationTest, StopsAndKeepsWhatWasRead) {
  const struct {
    const char* name;
    const char* body;
  } cases[] = {
      {"missing StartupMode", "Server 'S' Editor 'K' AvailableBarsList 'X' Toolbar End EndServer"},
      {"unknown editor", "Server 'S' StartupMode 0 Editor 'Q' AvailableBarsList End PanelInfo 'P' 0 EndServer"},
      {"missing bar list", "Server 'S' StartupMode 0 Editor 'K' Bars 'X' Toolbar End PanelInfo 'P' 0 EndServer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one server, so without this reset the mode check after the loop could pass
    // on a value left by an earlier case.
    server->StartUpMode = eStartUpMode_OnCall;
    WriteText("ZEB.RAF", std::string("Resource Allocation File - Version 2.0\r\n\r\n") + c.body);
    ReadResourceAllocationFile(PathOf("ZEB.RAF"), servers);
    EXPECT_FALSE(server->GetState_WindowKindByName("K")->GetIsBarAvailable("X"));
    EXPECT_TRUE(server->GetState_PanelInfoByName("P")->FButtonVisible);
  }
  EXPECT_EQ(server->StartUpMode, eStartUpMode_Automatic);
  // A wrong first line ignores the file.
  WriteText("ZEB.RAF", "Version 1\r\n\r\nServer 'S' StartupMode 1 EndServer");
  ReadResourceAllocationFile(PathOf("ZEB.RAF"), servers);
  EXPECT_EQ(server->StartUpMode, eStartUpMode_Automatic);
}

TEST_F(ResourceAllocationTest, FailedWritesKeepTheOldFile) {
  WriteText("ZEB.RAF", "old");
  // Fails without creating anything, so the old target must survive and the error text must reach
  // the caller.
  SetTemporaryFileWriter([](const std::string&, const std::string&, std::string& error) {
    error = "disk full";
    return false;
  });
  std::string error;
  EXPECT_FALSE(WriteResourceAllocationFile(PathOf("ZEB.RAF"), servers, &error));
  EXPECT_EQ(error, "disk full");
  EXPECT_EQ(Read(PathOf("ZEB.RAF")), "old");
  EXPECT_FALSE(std::filesystem::exists(PathOf("ZEB.RAF.$$$")));
  // The next part needs the real writer, because it checks the contents of the temporary file.
  SetTemporaryFileWriter({});

  // A non-empty directory at the target path lets the temporary file be written but blocks the
  // final replacement, so the complete new text remains under the .$$$ name.
  std::filesystem::create_directories(PathOf("Busy.RAF") + "/inside");
  EXPECT_FALSE(WriteResourceAllocationFile(PathOf("Busy.RAF"), servers, &error));
  EXPECT_TRUE(std::filesystem::is_directory(PathOf("Busy.RAF") + "/inside"));
  EXPECT_EQ(Read(PathOf("Busy.RAF.$$$")), kExpected);
}

}  // namespace
