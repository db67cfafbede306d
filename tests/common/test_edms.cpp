// The vault-library binding (without the library and with the fake one), lock files and the
// replacement of a file by a temporary file.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "common/Rt_EDMS.h"
#include "common/Rt_RuntimeUtils.h"
#include "base/RT_Text.h"
#include "common/rt_FileUtil.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "tests/fakes/FakeEDMSControl.h"
#include "tests/support/TestFolders.h"
#include "tests/support/HostOwned.h"
#include "tests/support/NullClient.h"
#include "tests/support/NullServerDocument.h"

namespace fs = std::filesystem;

namespace {

// The letters are upper case, so lowering them gives a different spelling of the same id for the
// tests that ignore case.
const std::string kVaultId = "{6B1C2E0A-3F43-4C57-9D1E-2A7C5B9E8F10}";

std::string Pid() { return std::to_string(platform_fs::GetCurrentProcessId()); }

// This computer and user, as the runtime utilities report them.
std::string ThisComputer() { return GetLocalComputerName(); }
std::string ThisUser() { return GetLocalUserName(); }

// The fields stand in the order of AddMessage's arguments, because the fake fills them by
// position.
struct TMessage {
  std::string Source, Text, Origin, FileName, Process, Parameters;
  int32_t Image = 0;
};

// A design workspace with a message list that records what is added.
class TEdmsWorkspace : public IZebWorkSpace, public IWorkspaceMessageList {
 public:
  // The output is cleared before the ids are compared, so an unknown id leaves null together with
  // E_NOINTERFACE. No reference is counted for the pointer handed out.
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    if (!obj) return E_POINTER;
    *obj = nullptr;
    // The class has two interface bases. A request for IInterface is always answered through the
    // same one, since COM callers compare that pointer to tell whether two interfaces are one
    // object.
    if (iid == IInterface::IID || iid == IZebWorkSpace::IID) *obj = static_cast<IZebWorkSpace*>(this);
    if (iid == IWorkspaceMessageList::IID) *obj = static_cast<IWorkspaceMessageList*>(this);
    return *obj ? S_OK : E_NOINTERFACE;
  }
  // The count is fixed because the workspace is a plain member of TFakeClient: releasing it must
  // never delete it.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT AddMessage(const std::string& source, const std::string& text, const std::string& origin,
                     const std::string& fileName, const std::string& process, const std::string& parameters,
                     int32_t imageIndex) override {
    Messages.push_back({source, text, origin, fileName, process, parameters, imageIndex});
    return S_OK;
  }
  std::vector<TMessage> Messages;
};

// Records the calls a save makes on the open document of its target.
class TFakeDocument : public TNullServerDocument {
 public:
  HRESULT ReleaseDataFileHandle() override {
    Calls.push_back("release");
    return S_OK;
  }
  HRESULT AcquireDataFileHandle() override {
    Calls.push_back("acquire");
    return S_OK;
  }
  std::vector<std::string> Calls;
};

// Stands in for the host application. It hands out pointers to its own members, so it must outlive
// all code that got one.
class TFakeClient : public TNullClient {
 public:
  HRESULT GetWorkspace(IZebWorkSpace** workspace) override {
    if (!workspace) return E_POINTER;
    *workspace = &Workspace;
    return S_OK;
  }
  HRESULT GetProductName(std::string& name) override {
    name = "Korvan Designer";
    return S_OK;
  }
  // The paths are compared as plain text, so a test must set OpenFile to exactly the path it
  // passes on. A file that is not open is a success with a null document.
  HRESULT FindOpenDocument(const std::string& fileName, IServerDocument** document) override {
    if (!document) return E_POINTER;
    *document = fileName == OpenFile ? &Document : nullptr;
    return S_OK;
  }
  TEdmsWorkspace Workspace;
  TFakeDocument Document;
  std::string OpenFile;
};

class EDMSTest : public testing::Test {
 protected:
  TTestFolder Root;
  TFakeClient Client;
  // Declared after Client, so it is set up later and destroyed earlier, and the registered pointer
  // does not outlast the client.
  TScopedClient ScopedClient{&Client};
  std::vector<TMessageBoxRequest> Boxes;

  void SetUp() override {
    // The lock tests compare against these names, and an empty one would make a lock line without
    // a value. A failed assertion here keeps the test body from running.
    ASSERT_FALSE(ThisComputer().empty());
    ASSERT_FALSE(ThisUser().empty());
    // Boxes are recorded and answered with OK, so no test waits for a user. The lambda holds this,
    // which is why TearDown has to take it out again before the fixture goes away.
    SetMessageBoxBackEnd([this](const TMessageBoxRequest& box) {
      Boxes.push_back(box);
      return mrOk;
    });
  }
  void TearDown() override { SetMessageBoxBackEnd(nullptr); }

  // Writes a complete lock file: all three keys are there, so the reader accepts it as a lock.
  // Tests for incomplete files write their text directly.
  void WriteLock(const std::string& file, const std::string& computer, const std::string& user,
                 const std::string& pid) {
    WriteTestFile(GetLockFileName(file), "[Lock]\r\nComputerName=" + computer + "\r\nUserName=" + user +
                                             "\r\nProcessID=" + pid + "\r\n");
  }
};

}  // namespace

TEST(EDMSBindingTest, WithoutTheLibraryEverythingIsNilAndTheHostGoesOn) {
  ComPtr<IEDMS_VaultManager> vaults;
  ComPtr<IEDMS_VaultFileCache> cache;
  ComPtr<IEDMS_ZebServerManager> servers;
  // A missing library is reported as success with a null pointer, so callers have to test the
  // pointer and not the result code.
  EXPECT_EQ(GetEDMSVaultManager(vaults.Put()), S_OK);
  EXPECT_EQ(GetEDMSVaultFileCache(cache.Put()), S_OK);
  EXPECT_EQ(GetEDMSZebServerManager(servers.Put()), S_OK);
  EXPECT_FALSE(vaults || cache || servers);
  EXPECT_FALSE(FindEDMSVault(kVaultId));
  // With no vault server to ask, nothing forbids a change of the layout, whichever way the
  // question is put.
  EXPECT_TRUE(IsPanelLayoutChangeAllowed(false));
  EXPECT_TRUE(IsPanelLayoutChangeAllowed(true));
  EXPECT_EQ(GetEDMSVaultManager(nullptr), E_POINTER);

  TTestFolder empty;
  // The library object gets its folder from a callback. This one names an existing folder with no
  // library in it, which must end like having no folder at all.
  TEDMSLibrary library([&] { return empty.Path() + "/"; });
  EXPECT_EQ(library.GetZebServerManager(servers.Put()), S_OK);
  EXPECT_FALSE(servers);
  EXPECT_FALSE(library.Loaded());

  // The fake library's folder named relatively is not searched.
  const std::string relative = fs::relative(ZEB_FAKE_EDMS_SYSTEM_FOLDER).string() + "/";
  // Makes sure that the path really is relative. It leads to the folder from which the next test
  // loads the fake, so the load can fail here only because of how the path is written.
  ASSERT_NE(relative[0], '/');
  TEDMSLibrary relativeLibrary([&] { return relative; });
  EXPECT_EQ(relativeLibrary.GetZebServerManager(servers.Put()), S_OK);
  EXPECT_FALSE(servers);
  EXPECT_FALSE(relativeLibrary.Loaded());
}

TEST(EDMSBindingTest, TheFakeLibraryFindsVaultsAndItsServerDecidesTheLayout) {
  // A library object of its own, separate from the one behind the global functions, so loading the
  // fake does not change what those return.
  TEDMSLibrary library([] { return std::string(ZEB_FAKE_EDMS_SYSTEM_FOLDER); });
  ComPtr<IEDMS_ZebServerManager> servers;
  ASSERT_EQ(library.GetZebServerManager(servers.Put()), S_OK);
  ASSERT_TRUE(servers);
  EXPECT_TRUE(library.Loaded());
  // The fake's server manager also answers to a control interface, through which the test sets
  // what the vault side will report.
  ComPtr<IFakeEDMSControl> control = servers.As<IFakeEDMSControl>();
  ASSERT_TRUE(control);
  control->Reset();

  // An id is unknown until it is added. After that it is found in any letter case, while a
  // different id still is not.
  EXPECT_FALSE(library.FindVault(kVaultId));
  control->AddVault(kVaultId);
  EXPECT_TRUE(library.FindVault(AsciiLowerCase(kVaultId)));
  EXPECT_FALSE(library.FindVault("{00000000-0000-0000-0000-000000000001}"));

  EXPECT_TRUE(library.GetVault(kVaultId));
  ComPtr<IEDMS_VaultFileCache> cache;
  EXPECT_EQ(library.GetVaultFileCache(cache.Put()), S_OK);
  EXPECT_TRUE(cache);

  // Without a configuration, or a part of it, the change is allowed before the server matters.
  // Rows three and four differ only in CheckApplied: with it, a configuration that is not applied
  // allows the change; without it, the server's refusal counts. In the last row the answer is no
  // although Allowed is true, because there is no server to give it.
  struct Case {
    bool Configuration, Part, Applied, Server, Allowed, CheckApplied, Expected;
  } cases[] = {
      {false, false, false, true, false, false, true},  // no configuration
      {true, false, false, true, false, false, true},   // no configuration part
      {true, true, false, true, false, true, true},     // none applied, and that is asked
      {true, true, false, true, false, false, false},   // not asked: the server decides
      {true, true, true, true, false, true, false},
      {true, true, true, true, true, true, true},
      {true, true, true, false, true, true, false},  // no server
  };
  for (const Case& c : cases) {
    control->SetConfiguration(c.Configuration, c.Part, c.Applied);
    control->SetServer(c.Server, c.Allowed);
    EXPECT_EQ(library.IsPanelLayoutChangeAllowed(c.CheckApplied), c.Expected)
        << c.Configuration << c.Part << c.Applied << c.Server << c.Allowed << c.CheckApplied;
  }

  // The signed-in session's user, as the window caption shows it.
  std::string user = "stale";
  // With nobody signed in the call returns false and also empties the text, so no earlier name can
  // stay in the caption.
  EXPECT_FALSE(library.SignedInUser(user));
  EXPECT_EQ(user, "");
  control->SetSignedInUser("Ann Lee");
  EXPECT_TRUE(library.SignedInUser(user));
  EXPECT_EQ(user, "Ann Lee");
  control->Reset();
  EXPECT_FALSE(library.SignedInUser(user));
}

TEST(EDMSBindingTest, SameGUIDText) {
  // Two empty texts are equal, but an empty one never matches an id, in either order.
  EXPECT_TRUE(SameGUIDText("", ""));
  EXPECT_TRUE(SameGUIDText(kVaultId, AsciiLowerCase(kVaultId)));
  EXPECT_FALSE(SameGUIDText(kVaultId, ""));
  EXPECT_FALSE(SameGUIDText("", kVaultId));
  // A shortened id is no match either: the whole text counts, not a common start.
  EXPECT_FALSE(SameGUIDText(kVaultId, "{6B1C2E0A}"));
}

TEST_F(EDMSTest, LockFileLines) {
  const std::string file = Root / "board.x";
  // The lock file lies in the folder of its document, with "~$" before the full name and "_loc"
  // after it. A bare name gets no folder added.
  EXPECT_EQ(GetLockFileName(file), Root / "~$board.x_loc");
  EXPECT_EQ(GetLockFileName("board.x"), "~$board.x_loc");

  struct Case {
    const char* Name;
    // A line is a key, one separator character of any kind and the value. The separator may take
    // two bytes, as C2 B7 does in UTF-8, and none of them may end up in the value. Text that is
    // not UTF-8 is read as Windows-1252, so byte F6 becomes C3 B6. The literal with the byte-order
    // mark is split because the C of ComputerName would otherwise be read as one more hex digit.
    std::string Text;
    // True only if all three keys were found with a value; the fields that were found are filled
    // in either case.
    bool Complete;
    TFileOwnershipDetails Expected;
  } cases[] = {
      {"any separator", "ComputerName:PC1\nUserName bob\r\nProcessID=12\n", true, {"PC1", "bob", "12"}},
      {"two-byte separator", "ComputerName\xC2\xB7PC1\nUserName=bob\nProcessID=12", true, {"PC1", "bob", "12"}},
      {"later line wins", "ComputerName=A\nComputerName=B\nUserName=u\nProcessID=1\n", true, {"B", "u", "1"}},
      {"keys keep their case", "computername=A\nUserName=u\nProcessID=1\n", false, {"", "u", "1"}},
      {"no process", "ComputerName=PC1\nUserName=bob\n", false, {"PC1", "bob", ""}},
      {"key alone", "ComputerName\nUserName=bob\nProcessID=3\n", false, {"", "bob", "3"}},
      {"byte-order mark", "\xEF\xBB\xBF" "ComputerName=PC1\nUserName=bob\nProcessID=7\n", true, {"PC1", "bob", "7"}},
      {"Windows-1252", "ComputerName=PC1\nUserName=J\xF6rg\nProcessID=7\n", true, {"PC1", "J\xC3\xB6rg", "7"}},
  };
  for (const Case& c : cases) {
    WriteTestFile(GetLockFileName(file), c.Text);
    // The old contents show that a key missing from the file leaves its field empty and not
    // unchanged.
    TFileOwnershipDetails details{"stale", "stale", "stale"};
    EXPECT_EQ(ReadFileOwnershipDetails(file, details), c.Complete) << c.Name;
    EXPECT_EQ(details.ComputerName, c.Expected.ComputerName) << c.Name;
    EXPECT_EQ(details.UserName, c.Expected.UserName) << c.Name;
    EXPECT_EQ(details.ProcessID, c.Expected.ProcessID) << c.Name;
  }
  fs::remove(GetLockFileName(file));
  TFileOwnershipDetails details{"stale", "stale", "stale"};
  EXPECT_FALSE(ReadFileOwnershipDetails(file, details));
  EXPECT_EQ(details.ComputerName, "");
}

// A file counts as another's if the computer, the user or the process in its lock differs from
// ours. Names are compared without regard to case.
TEST_F(EDMSTest, WhoOwnsAFile) {
  const std::string file = Root / "board.x";
  std::string computer = "stale";
  std::string user = "stale";
  EXPECT_FALSE(IsFileOwnedByOtherEx(file, computer, user));  // no lock file
  EXPECT_EQ(computer + user, "");

  // This computer, user and process, written in other case.
  const std::string computerInCaps = UpperCase(ThisComputer());
  // Picks whichever case differs from the real user name: a name in lower case is written in
  // capitals, any other in lower case.
  WriteLock(file, computerInCaps, LowerCase(ThisUser()) == ThisUser() ? UpperCase(ThisUser()) : LowerCase(ThisUser()),
            Pid());
  EXPECT_FALSE(IsFileOwnedByOtherEx(file, computer, user));
  // The names are handed back as the lock file spells them, even when the answer is that nobody
  // else owns the file.
  EXPECT_EQ(computer, computerInCaps);
  EXPECT_TRUE(IsFileNotOwnedByOther(file));

  // PC1 and bob are strangers, yet without the third key the file does not count as a lock.
  WriteTestFile(GetLockFileName(file), "ComputerName=PC1\nUserName=bob\n");  // no "ProcessID": no lock
  EXPECT_FALSE(IsFileOwnedByOther(file));

  // Each row changes just one of the three values, so each is shown to be enough alone. Adding "0"
  // turns process 123 into 1230, which can't be our own.
  struct Case {
    std::string Computer;
    std::string User;
    std::string Process;
  } others[] = {{"PC1", ThisUser(), Pid()}, {ThisComputer(), "bob", Pid()}, {ThisComputer(), ThisUser(), Pid() + "0"}};
  for (const Case& c : others) {
    WriteLock(file, c.Computer, c.User, c.Process);
    EXPECT_TRUE(IsFileOwnedByOtherEx(file, computer, user)) << c.Computer << c.User << c.Process;
    EXPECT_EQ(computer, c.Computer);
    EXPECT_EQ(user, c.User);
    EXPECT_FALSE(IsFileNotOwnedByOther(file));
  }

  // A lock file that cannot be read counts as held by another.
  fs::remove(GetLockFileName(file));
  // A folder under the lock file's name exists but can't be read as a file. Taking it for no lock
  // would let a save overwrite someone's work, so the doubtful case counts as locked.
  fs::create_directory(GetLockFileName(file));
  EXPECT_TRUE(IsFileOwnedByOther(file));
}

TEST_F(EDMSTest, ReportsOfALockedFile) {
  const std::string file = Root / "board.x";
  ReportFileOwnedByOther(file, "PC1", "bob", kReportAsWarningBox);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Type, TMsgDlgType::Warning);
  // The text names the file without its folder. The box breaks the line between the sentences,
  // while the message below has a space there.
  EXPECT_EQ(Boxes[0].Message, "board.x is used and locked by bob on PC1.\nYou will not be able to save your changes.");

  ReportFileOwnedByOther(file, "PC1", "bob", kReportAsMessage);
  ASSERT_EQ(Client.Workspace.Messages.size(), 1u);
  const TMessage& m = Client.Workspace.Messages[0];
  EXPECT_EQ(m.Source, "[Locked File]");
  EXPECT_EQ(m.Text, "board.x is used by bob on PC1. You will not be able to save your changes.");
  EXPECT_EQ(m.Origin, "Korvan Designer");
  EXPECT_EQ(m.FileName, file);
  // Process and Parameters together form the command attached to the message, with the full path
  // as its argument.
  EXPECT_EQ(m.Process, "WorkspaceManager:OpenObject");
  EXPECT_EQ(m.Parameters, "FileName=" + file);
  EXPECT_EQ(m.Image, kLockedFileMessageImage);

  // A path that a parameter value cannot carry: the message without its command.
  ReportFileOwnedByOther(Root / "a|b/board.x", "PC1", "bob", kReportAsMessage);
  // The report itself is still added; only the command is dropped, since the "|" in the path would
  // not survive as part of a parameter value.
  ASSERT_EQ(Client.Workspace.Messages.size(), 2u);
  EXPECT_EQ(Client.Workspace.Messages[1].Process, "");
  EXPECT_EQ(Client.Workspace.Messages[1].Parameters, "");

  // A kind that is neither of the two constants adds no box and no message.
  ReportFileOwnedByOther(file, "PC1", "bob", 3);
  EXPECT_EQ(Client.Workspace.Messages.size(), 2u);
  EXPECT_EQ(Boxes.size(), 1u);

  // Covers the fixture's client for the rest of the test. There is nothing to compare afterwards:
  // the call just has to return.
  TScopedClient noClient(nullptr);
  ReportFileOwnedByOther(file, "PC1", "bob", kReportAsMessage);  // no workspace: nothing
}

TEST_F(EDMSTest, ReplaceFileWithTempMovesTheNewContentOverTheTarget) {
  const std::string target = Root / "doc.txt";
  const std::string temp = Root / "doc.$$$";
  WriteTestFile(target, "old");
  // Only the target may be read by its group. Finding that permission again after the save shows
  // that the new file took over the target's permissions and not those of the temporary file.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  WriteTestFile(temp, "new");
  fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_write);
  // Makes the target an open document, so that the calls on its file handle are recorded.
  Client.OpenFile = target;

  std::string error = "stale";
  EXPECT_TRUE(ReplaceFileWithTemp(temp, target, &error));
  // A success clears the old error text.
  EXPECT_EQ(error, "");
  EXPECT_EQ(ReadTestFile(target), "new");
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // The document lets go of its file before the replacement and takes it back afterwards, once
  // each.
  EXPECT_EQ(Client.Document.Calls, (std::vector<std::string>{"release", "acquire"}));

  // A new target.
  WriteTestFile(temp, "first");
  // The target need not exist, and the error argument can be left out.
  EXPECT_TRUE(ReplaceFileWithTemp(temp, Root / "new.txt"));
  EXPECT_EQ(ReadTestFile(Root / "new.txt"), "first");

  // Our own lock does not stop the save.
  WriteLock(target, ThisComputer(), ThisUser(), Pid());
  WriteTestFile(temp, "again");
  EXPECT_TRUE(ReplaceFileWithTemp(temp, target));
  EXPECT_EQ(ReadTestFile(target), "again");
}

TEST_F(EDMSTest, ReplaceFileWithTempOfTheSameFileDoesNothing) {
  const std::string target = Root / "doc.txt";
  WriteTestFile(target, "old");
  const std::string link = Root / "doc.link";
  fs::create_symlink(target, link);
  EXPECT_TRUE(ReplaceFileWithTemp(target, target));
  // The two paths differ as text but lead to one file. Renaming the link over its target would
  // destroy the content and leave a link that points to itself, so the files have to be compared
  // and not the names.
  EXPECT_TRUE(ReplaceFileWithTemp(link, target));
  EXPECT_EQ(ReadTestFile(target), "old");
  EXPECT_TRUE(fs::is_symlink(link));
}

TEST_F(EDMSTest, ReplaceFileWithTempOverAFileLockedByAnotherUser) {
  const std::string target = Root / "doc.txt";
  const std::string temp = Root / "doc.$$$";
  WriteTestFile(target, "old");
  WriteTestFile(temp, "new");
  // The computer is ours, so the user and the process make this someone else's lock.
  WriteLock(target, ThisComputer(), "bob", "4711");

  EXPECT_FALSE(ReplaceFileWithTemp(temp, target));
  EXPECT_EQ(ReadTestFile(target), "old");
  // When a lock refuses the save, the temporary file is deleted. This differs from a failed
  // rename, which keeps it.
  EXPECT_FALSE(fs::exists(temp));
  // The refusal is reported as a workspace message, so a save does not stop at a box.
  ASSERT_EQ(Client.Workspace.Messages.size(), 1u);
  EXPECT_EQ(Client.Workspace.Messages[0].Source, "[Locked File]");
  EXPECT_EQ(Client.Workspace.Messages[0].Text,
            "doc.txt is used by bob on " + ThisComputer() + ". You will not be able to save your changes.");
}

TEST_F(EDMSTest, ReplaceFileWithTempThatCannotRenameKeepsBothFiles) {
  const std::string target = Root / "folder";
  // The target is a folder with a file in it, and a file can't be renamed over a folder.
  WriteTestFile(target + "/inside.txt", "kept");
  const std::string temp = Root / "doc.$$$";
  WriteTestFile(temp, "new");
  Client.OpenFile = target;

  std::string error;
  EXPECT_FALSE(ReplaceFileWithTemp(temp, target, &error));
  EXPECT_EQ(ReadTestFile(target + "/inside.txt"), "kept");
  // The temporary file may be the only copy of the new content, so a failed rename must not delete
  // it.
  EXPECT_EQ(ReadTestFile(temp), "new");
  // The error names both paths, which tells the user where the unsaved content lies.
  EXPECT_NE(error.find(temp), std::string::npos) << error;
  EXPECT_NE(error.find(target), std::string::npos) << error;
  // The handle is taken back after a failure too; otherwise the open document would be left
  // without its file.
  EXPECT_EQ(Client.Document.Calls, (std::vector<std::string>{"release", "acquire"}));
}

TEST_F(EDMSTest, ReplaceFileWithAMissingTempFails) {
  const std::string target = Root / "doc.txt";
  WriteTestFile(target, "old");
  std::string error;
  // With nothing to move in, the call must fail before it touches the target, and the error names
  // the missing file.
  EXPECT_FALSE(ReplaceFileWithTemp(Root / "gone.$$$", target, &error));
  EXPECT_EQ(ReadTestFile(target), "old");
  EXPECT_NE(error.find("gone.$$$"), std::string::npos) << error;
}

// A rename can't cross file systems, so the content has to reach the target's folder in another
// way. The result must look the same as after a plain rename.
TEST_F(EDMSTest, ReplaceFileWithTempFromAnotherFileSystem) {
  // Needs a temporary file on another file system than the target, as /dev/shm usually is.
  platform_fs::TEntryInfo shm;
  platform_fs::TEntryInfo here;
  // Differing device numbers mean different file systems. If /dev/shm is missing or lies on the
  // same one, the case can't be produced and the test is skipped.
  if (!platform_fs::GetEntryInfo("/dev/shm", shm, true) || !platform_fs::GetEntryInfo(Root.Path(), here, true) ||
      shm.Device == here.Device)
    GTEST_SKIP() << "no second file system at hand";
  // The process number keeps test runs at the same time from using one file in this shared folder.
  const std::string temp = "/dev/shm/zeb-replace-" + Pid() + ".tmp";
  WriteTestFile(temp, "new");
  const std::string target = Root / "doc.txt";
  WriteTestFile(target, "old");

  EXPECT_TRUE(ReplaceFileWithTemp(temp, target));
  EXPECT_EQ(ReadTestFile(target), "new");
  EXPECT_FALSE(fs::exists(temp));
  std::vector<std::string> names;
  // Lists the whole folder instead of asking for one name, so a leftover is found whatever it is
  // called.
  for (const auto& entry : fs::directory_iterator(Root.Path())) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"doc.txt"});  // no copy left beside it
}
