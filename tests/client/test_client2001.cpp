// The application object's start-up, idle pass, quit and shut-down on a test installation.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "api/Api.h"
#include "client/AsyncNotifications.h"
#include "common/Rt_Locations.h"
#include "gui/layout/TLTFile.h"
#include "platform/AtomicFile.h"
#include "preferences/SystemPreferences.h"
#include "preferences/UpdatesManager.h"
#include "client/ClientRegistry.h"
#include "vfs/VFSManager.h"
#include "vfs/docdata/DocumentDataCollectionsManager.h"
#include "vfs/docdata/DocumentDataEditor.h"
#include "tests/client/RoutingTestSupport.h"
#include "tests/support/NullServerDocument.h"
#include "tests/support/NullServerView.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

bool Has(const Strings& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}
// Searching backwards from position 0 can match at the very start of a line and nowhere else, so
// this is a prefix test without a scan. An empty list gives false.
bool HasPrefix(const Strings& lines, const std::string& prefix) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
}

// The fixture binds the options manager's getter for the length of one test and undoes what a test
// changes in process-wide state. A test that needs a started application calls WriteInstallation()
// before StartFullClient(), because the start reads the installation from disk.
class Client2001 : public TRoutingTest {
 protected:
  // Built on an empty command line unless a test gives one: the normal start mode, nothing to open.
  Client2001() { BindClientAPI_GetOptionsManager(&ClientAPI_GetOptionsManager); }
  ~Client2001() override {
    // The result is dropped on purpose: the call matters for taking a leftover quit request off
    // the queue and clearing the flag, so that the next test does not begin with an application
    // told to end.
    TerminateRequested();
    // Some tests switch this process-wide preference off, so it goes back to true here even when a
    // test stopped at a failed assertion.
    GetSystemPreferences().AutosaveToolsLayout = true;
    BindClientAPI_GetOptionsManager(nullptr);
  }
  // Whether the message loop was told to end (the request is taken off the queue).
  static bool TerminateRequested() {
    // The queue must run first, since the flag shows the request once its message has been
    // processed. Resetting the flag afterwards means a second call answers false unless another
    // quit came in between, which the looping tests rely on.
    gui::Application->ProcessMessages();
    const bool terminated = gui::Application->Terminated();
    gui::Application->ResetTerminated();
    return terminated;
  }
  // "ZEB.INS" with the server "Client" and the window kind "DefaultEditor", the product server
  // "Prod" (built as `productBuild`) named by the product descriptor, and a server "FpgaFlow".
  void WriteInstallation(const std::string& productBuild = "TestServerProduct") {
    WriteSystemFile("ZEB.INS", "NewInsFile 1.0\nServer\n  EditorName = 'Client'\n  EditorExePath = ''\nEnd\n"
                               "EditorWindowKind\n  Name = DefaultEditor\n  NewWindowCaption = 'Default'\nEnd\n");
    InstallServer("Prod", productBuild);
    InstallServer("FpgaFlow");
    ResetInstalledServers();
    WriteDescriptor("Prod");
  }
  // The slash is added here, unlike with SpecialFolder_KorvanSystem(), whose result is joined
  // directly to a relative name further down.
  std::string UserFile(const std::string& name) const { return SpecialFolder_KorvanApplicationData() + "/" + name; }
  static std::string Read(const std::string& path) {
    std::string bytes, error;
    // The outcome of the read is not passed on, so callers see just the bytes. Tests that care
    // whether a file exists ask the file system instead.
    ReadWholeFile(path, bytes, error);
    return bytes;
  }
  bool Quitting() {
    bool quitting = false;
    Client().IsQuitting(quitting);
    return quitting;
  }
};

TEST_F(Client2001, ASecondApplicationObjectIsRefused) {
  TClient2001& first = Client();
  try {
    TClient2001 second;
    // Reached when the second constructor returns normally. The failure is no exception, so the
    // handler below does not swallow it.
    FAIL() << "a second application object was built";
  } catch (const Exception& error) {
    EXPECT_STREQ(error.what(), "Can't create another instance. This is a singleton.");
  }
  // The refused construction must leave the global pointers on the first object; a constructor
  // that registered itself before throwing would show up here.
  EXPECT_EQ(GetClient2001(), &first);
  // The cast selects the IClient base inside the object, whose address may differ from that of the
  // object itself, so both sides compare the same subobject.
  EXPECT_EQ(GetClient().Get(), static_cast<IClient*>(&first));
  EXPECT_TRUE(IsClientAlive());
}

TEST_F(Client2001, TheStartUpStartsTheProductAndAsksForTheLastWorkspace) {
  WriteInstallation();
  TClient2001& client = StartFullClient();
  EXPECT_TRUE(client.InstallationRead());
  EXPECT_FALSE(client.Starting());
  EXPECT_NE(client.RunningServerByName("Prod"), nullptr);
  EXPECT_TRUE(HasPrefix(StartupLogMessages(), "Starting server Prod"));
  EXPECT_TRUE(Has(StartupScreenMessages(), "Opening last workspace"));
  EXPECT_TRUE(Has(StartupScreenMessages(), "Starting GUI manager"));
  const Strings commands = LoggedCommands();
  ASSERT_EQ(commands.size(), 1u);
  // The logged line is searched rather than compared whole, because other text may stand before
  // the command.
  EXPECT_NE(commands[0].find(" %Workfield%:OpenObject (ObjectKind=LastWorkspace)"), std::string::npos) << commands[0];
  int32_t initialized = 0;
  client.IsInitialized(initialized);
  EXPECT_NE(initialized, 0);
  EXPECT_EQ(GetInternalClient(), static_cast<IInternalClient*>(&client));
}

TEST_F(Client2001, AnyArgumentStartsWithTheEmptyWorkspace) {
  WriteInstallation();
  StartFullClient({"-SEmptyWorkspace"});
  EXPECT_TRUE(LoggedCommands().empty()) << "no last workspace";
}

TEST_F(Client2001, WithoutTheInstallationTheObjectStandsWithoutServersAndWritesNothing) {
  const std::string kept = "kept bytes";
  // WriteInstallation() is left out, so ZEB.INS is missing. The known bytes make an unwanted save
  // visible: ZEB.RCS would change, and ZEB.RAF, which is not created here, would appear.
  WriteTestFile(UserFile("ZEB.RCS"), kept);
  TClient2001& client = StartFullClient();
  EXPECT_EQ(Boxes, Strings{"Fatal error: Cannot locate ZEB.INS! Application will now terminate."});
  EXPECT_FALSE(client.InstallationRead());
  EXPECT_EQ(client.RunningServerCount(), 0);
  EXPECT_FALSE(client.Starting()) << "the last step still runs";
  // The save reports success although it writes nothing, so its result cannot be used to tell
  // whether the files were written.
  EXPECT_EQ(client.SaveUserResources(true), S_OK);
  EXPECT_EQ(Read(UserFile("ZEB.RCS")), kept);
  EXPECT_FALSE(fs::exists(UserFile("ZEB.RAF")));
}

TEST_F(Client2001, AProductServerThatDoesNotStartEndsTheStart) {
  WriteInstallation("TestServerNoFactory");
  // The failure leaves the start as an exception, after the message box and the request to end the
  // message loop. The global pointers are then null, while IsClientDestroying() stays true.
  EXPECT_THROW(StartFullClient(), EAbort);
  EXPECT_EQ(Boxes, Strings{"Fatal error: Cannot load design space server Prod! Application will now terminate."});
  EXPECT_TRUE(TerminateRequested());
  EXPECT_EQ(GetClient().Get(), nullptr) << "the partly built object was torn down";
  EXPECT_EQ(GetClient2001(), nullptr);
  EXPECT_TRUE(IsClientDestroying());
}

// The quit's three questions and what their answers do.
TEST_F(Client2001, TheQuitGoesOnOnlyWhenTheServersAgree) {
  // A null answer means that its environment variable is unset, so the server gives no answer to
  // that question. Reposted is how many commands the quit itself puts in the queue.
  struct TCase {
    const char* Flow;
    const char* Compile;
    const char* Close;
    bool Terminates;
    int Reposted;
  };
  // Silence from the flow or the compiler lets the quit go on, but silence on the close stops it.
  // An aborted flow or compile ends this attempt and posts one command, whereas Busy ends it with
  // none. The spellings true/True and Aborted/ABORTED show that letter case does not matter.
  const TCase cases[] = {
      {nullptr, nullptr, nullptr, false, 0},             // no answer to the close
      {nullptr, nullptr, "Result=False", false, 0},      // the user cancelled
      {nullptr, nullptr, "Result=true", true, 0},
      {"Result=Aborted", nullptr, "Result=True", false, 1},
      {"Result=Busy", nullptr, "Result=True", false, 0},
      {nullptr, "Result=ABORTED", "Result=True", false, 1},
  };
  WriteInstallation();
  TClient2001& client = StartFullClient();
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Flow ? c.Flow : "-") + " " + (c.Compile ? c.Compile : "-") + " " + (c.Close ? c.Close : "-"));
    // The three variables last for one round: they are restored at the end of the loop body, so an
    // answer from one case cannot reach the next.
    TScopedEnv flow("ZEB_TEST_ANSWER_FpgaFlow_FlowAction", c.Flow ? std::optional<std::string>(c.Flow) : std::nullopt);
    TScopedEnv compile("ZEB_TEST_ANSWER_Prod_CompileAbort",
                       c.Compile ? std::optional<std::string>(c.Compile) : std::nullopt);
    TScopedEnv close("ZEB_TEST_ANSWER_Prod_CloseObject", c.Close ? std::optional<std::string>(c.Close) : std::nullopt);
    ASSERT_TRUE(Start("FpgaFlow"));
    // The count is taken as a difference, because commands posted in earlier rounds may still be
    // waiting.
    const int posted = client.PostedCommandCount();
    EXPECT_EQ(client.Quit(0), S_OK);
    EXPECT_EQ(Quitting(), c.Terminates);
    // Besides checking the request, this clears it for the next round.
    EXPECT_EQ(TerminateRequested(), c.Terminates);
    EXPECT_EQ(client.PostedCommandCount() - posted, c.Reposted);
    // An agreed quit leaves the flag set, and a quit under way does nothing more. Without this
    // reset, the cases after the third would be ignored instead of asking their questions.
    client.SetQuitting(false);
  }
}

TEST_F(Client2001, QuitFromEDAClientQuitsWhateverItsExitCode) {
  WriteInstallation();
  StartFullClient();
  TScopedEnv close("ZEB_TEST_ANSWER_Prod_CloseObject", "Result=True");
  // No exit code, a numeric one and one that is not a number must all lead to the same quit.
  for (const char* parameters : {"", "ExitCode=3", "ExitCode=abc"}) {
    // The previous round left the application quitting, which would turn the next command into a
    // no-op.
    Client().SetQuitting(false);
    Send("Client:QuitFromEDAClient", parameters);
    EXPECT_TRUE(TerminateRequested()) << parameters;
  }
  // A quit under way does nothing more.
  Send("Client:QuitFromEDAClient");
  // The flag was not reset after the last round, so this command finds a quit already in progress
  // and posts no new request.
  EXPECT_FALSE(TerminateRequested());
}

TEST_F(Client2001, TheShutDownWritesTheUserFiles) {
  WriteInstallation();
  GetSystemPreferences().AutosaveToolsLayout = false;
  // With autosaving off, these bytes have to survive the shut-down, even though they are not what
  // the client would write as a layout.
  WriteTestFile(UserFile("UserTools.TLT"), "layout");
  TClient2001& client = StartFullClient();
  client.Shutdown();
  EXPECT_TRUE(fs::is_regular_file(UserFile("ZEB.RCS")));
  EXPECT_TRUE(fs::is_regular_file(UserFile("ZEB.RAF")));
  // The temporary is gone because it was renamed onto ZEB.RCS; one left behind would mean the
  // replacement had failed.
  EXPECT_FALSE(fs::exists(UserFile("ZEB._RCS")));
  EXPECT_EQ(Read(UserFile("UserTools.TLT")), "layout");
  EXPECT_TRUE(Has(ShutdownLogMessages(), "Closing Documents"));
}

TEST_F(Client2001, TheUserLayoutIsReadAtStartAndWrittenBackAtQuit) {
  WriteInstallation();
  {
    // This layout exists just to put a file on disk before the start. Its scope ends first, so the
    // SCH entry found afterwards must have been read from that file.
    TWorkspaceLayout layout;
    layout.AddNewLayout(std::make_unique<TToolsLayout>())->FormLayout.DoHandleKind("SCH");
    ASSERT_TRUE(SaveWorkspaceLayoutToFile(layout, UserFile("UserTools.TLT"), true, true));
  }
  TClient2001& client = StartFullClient();
  ASSERT_TRUE(CurrentWorkspaceLayout().LayoutWhichHandles("SCH"));
  // The change is made in memory alone, so PCB can reach the file through the write-back at
  // shut-down and in no other way.
  CurrentWorkspaceLayout().GetToolsLayout(0)->FormLayout.DoHandleKind("PCB");
  client.Shutdown();
  TWorkspaceLayout written;
  LoadWorkspaceLayoutFromFile(written, UserFile("UserTools.TLT"));
  EXPECT_TRUE(written.LayoutWhichHandles("SCH"));
  EXPECT_TRUE(written.LayoutWhichHandles("PCB"));
  EXPECT_FALSE(fs::exists(UserFile("UserTools._TLT")));
  // The current layout is shared by the whole process, so an empty one is put in place to keep SCH
  // and PCB out of later tests.
  SetCurrentWorkspaceLayout(std::make_unique<TWorkspaceLayout>());
}

// A shut-down whose layout and resources are what the files already hold leaves the files alone
// (inode and date kept, no flush, no rename); one that changes them writes them as before.
TEST_F(Client2001, UnchangedUserFilesAreNotWrittenAgain) {
  WriteInstallation();
  GetSystemPreferences().AutosaveToolsLayout = true;
  {
    TWorkspaceLayout layout;
    layout.AddNewLayout(std::make_unique<TToolsLayout>())->FormLayout.DoHandleKind("SCH");
    ASSERT_TRUE(SaveWorkspaceLayoutToFile(layout, UserFile("UserTools.TLT"), true, true));
  }
  TClient2001& client = StartFullClient();
  // The first shut-down brings the three files to the form the client itself writes. After that a
  // second one has nothing to change.
  client.Shutdown();
  const std::vector<std::string> files{UserFile("UserTools.TLT"), UserFile("ZEB.RCS"), UserFile("ZEB.RAF")};
  // Each identity reads inode/seconds.nanoseconds/contents. The contents alone would not do: a
  // file replaced by an identical copy keeps its bytes but gets another inode or date.
  const auto identities = [&] {
    std::vector<std::string> out;
    for (const std::string& file : files) {
      struct stat st {};
      EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
      out.push_back(std::to_string(st.st_ino) + "/" + std::to_string(st.st_mtim.tv_sec) + "." +
                    std::to_string(st.st_mtim.tv_nsec) + "/" + Read(file));
    }
    return out;
  };
  const std::vector<std::string> before = identities();
  // The counters are running totals, so the test compares readings taken before and after a
  // shut-down instead of expecting zero.
  const TDurableStepCounts start = DurableStepCounts();
  client.Shutdown();
  const TDurableStepCounts again = DurableStepCounts();
  EXPECT_EQ(identities(), before);
  EXPECT_EQ(again.Syncs, start.Syncs);
  EXPECT_EQ(again.Renames, start.Renames);
  for (const char* temporary : {"UserTools._TLT", "ZEB._RCS", "ZEB._RAF", "ZEB.$$$", "ZEB._RAF.$$$"})
    EXPECT_FALSE(fs::exists(UserFile(temporary))) << temporary;

  // A changed layout and changed resource files are written in full, each through its temporary.
  CurrentWorkspaceLayout().GetToolsLayout(0)->FormLayout.DoHandleKind("PCB");
  // These bytes differ from what the client saves, which forces both resource files to be
  // rewritten although the resources in memory are unchanged.
  WriteTestFile(UserFile("ZEB.RCS"), "old resources");
  WriteTestFile(UserFile("ZEB.RAF"), "old allocation");
  client.Shutdown();
  const TDurableStepCounts changed = DurableStepCounts();
  // The layout: flushed file and folder, renamed twice; each resource file: the same and its first
  // temporary flushed again before its move.
  EXPECT_EQ(changed.Syncs - again.Syncs, 8u);
  // Three files with two renames each give 6. The flushes above add up the same way: 2 for the
  // layout and 3 for each of the two resource files, 2 + 3 + 3 = 8.
  EXPECT_EQ(changed.Renames - again.Renames, 6u);
  const std::vector<std::string> after = identities();
  for (size_t i = 0; i < files.size(); ++i) EXPECT_NE(after[i], before[i]) << files[i];
  // Cutting at the last slash drops the inode and date, which a rewrite changes, and compares the
  // end of the contents. It must match the state before the old bytes were put in.
  EXPECT_EQ(after[1].substr(after[1].rfind('/') + 1), before[1].substr(before[1].rfind('/') + 1));
  EXPECT_EQ(after[2].substr(after[2].rfind('/') + 1), before[2].substr(before[2].rfind('/') + 1));
  TWorkspaceLayout written;
  LoadWorkspaceLayoutFromFile(written, UserFile("UserTools.TLT"));
  EXPECT_TRUE(written.LayoutWhichHandles("PCB"));
  SetCurrentWorkspaceLayout(std::make_unique<TWorkspaceLayout>());
}

// One updates manager, made on the first request; the shut-down starts its installer last, and an
// update whose installer does not start fails the shut-down.
TEST_F(Client2001, TheShutDownStartsThePendingInstallerOfTheOneUpdatesManager) {
  WriteInstallation();
  GetSystemPreferences().AutosaveToolsLayout = false;
  std::vector<std::string> launched;
  bool starts = true;
  // The launcher captures by reference, so changing starts later alters what the next launch
  // returns. The error text is filled in every time; the returned bool decides whether the launch
  // counts as started.
  SetInstallerLauncher([&](const std::string& program, const std::vector<std::string>&, std::string& error) {
    launched.push_back(program);
    error = "refused";
    return starts;
  });
  TClient2001& client = StartFullClient();
  ComPtr<IPluginsRegistry> registry;
  ASSERT_EQ(client.GetPluginsRegistry(registry.Put()), S_OK);
  EXPECT_TRUE(registry);
  EXPECT_EQ(registry.Get(), ClientRegistry().PluginsRegistry()) << "the start-up works on the client's registry";

  client.Shutdown();
  // Asking for the updates manager is what creates it, so this shut-down has to come before the
  // first GetUpdatesManager() call.
  EXPECT_TRUE(launched.empty()) << "without a manager nothing starts";
  ComPtr<IUpdatesManager> first, second;
  ASSERT_EQ(client.GetUpdatesManager(first.Put()), S_OK);
  ASSERT_EQ(client.GetUpdatesManager(second.Put()), S_OK);
  ASSERT_TRUE(first);
  EXPECT_EQ(first.Get(), second.Get());
  // The request is merely kept here; the program is launched by the next shut-down.
  ASSERT_EQ(first->RequestUpdate("/opt/setup"), S_OK);
  client.Shutdown();
  EXPECT_EQ(launched, (std::vector<std::string>{"/opt/setup"}));
  starts = false;
  // The request is still pending after the earlier shut-down, so the launcher is called again, now
  // refuses, and the refusal comes out as an exception.
  EXPECT_THROW(client.Shutdown(), std::exception);
  // The launcher refers to locals of this test, so it is removed before they go out of scope.
  SetInstallerLauncher({});
}

TEST_F(Client2001, ASkippedAllocationSaveKeepsZebRaf) {
  WriteInstallation();
  WriteTestFile(UserFile("ZEB.RAF"), "old allocation");
  TClient2001& client = StartFullClient();
  // The skip concerns ZEB.RAF and its temporary; ZEB.RCS is still written by the same save.
  client.SkipResourceAllocationSave();
  EXPECT_EQ(client.SaveUserResources(true), S_OK);
  EXPECT_EQ(Read(UserFile("ZEB.RAF")), "old allocation");
  EXPECT_FALSE(fs::exists(UserFile("ZEB._RAF")));
  EXPECT_TRUE(fs::is_regular_file(UserFile("ZEB.RCS")));
}

TEST_F(Client2001, AFailedReplacementKeepsItsTargetAndTheOthersStillGo) {
  WriteInstallation();
  TClient2001& client = StartFullClient();
  // A non-empty folder cannot be renamed over, also for root.
  fs::create_directories(UserFile("ZEB.RAF") + "/inside");
  WriteTestFile(UserFile("ZEB.RCS"), "old resources");
  // One failed replacement does not change the result. It shows in the shut-down log, and the new
  // contents stay in the temporary ZEB._RAF.
  EXPECT_EQ(client.SaveUserResources(true), S_OK);
  EXPECT_NE(Read(UserFile("ZEB.RCS")), "old resources");
  EXPECT_TRUE(fs::is_directory(UserFile("ZEB.RAF") + "/inside"));
  EXPECT_TRUE(fs::is_regular_file(UserFile("ZEB._RAF")));
  EXPECT_TRUE(HasPrefix(ShutdownLogMessages(), "Cannot replace " + UserFile("ZEB.RAF") + " with " + UserFile("ZEB._RAF")));
}

TEST_F(Client2001, NothingIsReplacedUnlessEveryTemporaryIsThere) {
  const std::string a = UserFile("a.txt"), b = UserFile("b.txt");
  WriteTestFile(a, "A");
  WriteTestFile(b, "B");
  WriteTestFile(a + ".new", "A2");
  // Targets and temporaries are paired by position. The second temporary is missing, so the call
  // returns false and leaves a.txt alone too, although its own replacement was ready.
  EXPECT_FALSE(TClient2001::ReplaceFilesWithTemporaries({a, b}, {a + ".new", b + ".new"}));
  EXPECT_EQ(Read(a), "A");
  EXPECT_EQ(Read(b), "B");
  // Just the missing temporary is added: the refused call did not use up the one for a.txt, so the
  // second call finds both.
  WriteTestFile(b + ".new", "B2");
  EXPECT_TRUE(TClient2001::ReplaceFilesWithTemporaries({a, b}, {a + ".new", b + ".new"}));
  EXPECT_EQ(Read(a), "A2");
  EXPECT_EQ(Read(b), "B2");
}

TEST_F(Client2001, TheDestructionStopsTheServersThenTheFileSystem) {
  WriteInstallation();
  StartFullClient();
  ASSERT_NE(GetVFSFileSystemManager(), nullptr);
  // Clearing the logs makes the positions compared below come from the destruction alone.
  ClearStartupLogs();
  DestroyClient();
  EXPECT_FALSE(IsClientAlive());
  EXPECT_TRUE(IsClientDestroying());
  EXPECT_EQ(GetClient().Get(), nullptr);
  EXPECT_EQ(GetInternalClient(), nullptr);
  EXPECT_EQ(GetVFSFileSystemManager(), nullptr);
  EXPECT_EQ(GetVFSDriveManager(), nullptr);
  const Strings& log = ShutdownLogMessages();
  const auto unload = std::find(log.begin(), log.end(), "Unload Server: Prod");
  const auto vfs = std::find(log.begin(), log.end(), "Shutting Down VFS System");
  const auto files = std::find(log.begin(), log.end(), "Shutting Down File System");
  // The entries must be found before their order is compared. A missing one would give end(),
  // which lies after every real entry, so a lost last step could pass as being in order.
  ASSERT_NE(unload, log.end());
  ASSERT_NE(vfs, log.end());
  ASSERT_NE(files, log.end());
  EXPECT_LT(unload, vfs);
  EXPECT_LT(vfs, files);
}

TEST_F(Client2001, TheFirstIdlePassMakesTheChangedFilesTimers) {
  TClient2001& client = Client();
  // The object exists but has not been through an idle pass yet, so there is no timer to ask
  // about.
  EXPECT_EQ(client.FileCheckTimer(), nullptr);
  EXPECT_EQ(client.RunIdlePass(), S_OK);
  ASSERT_NE(client.ChangedDirectoriesTimer(), nullptr);
  ASSERT_NE(client.CheckChangedDirectoriesTimer(), nullptr);
  ASSERT_NE(client.FileCheckTimer(), nullptr);
  EXPECT_EQ(client.ChangedDirectoriesTimer()->Interval(), 300u);
  EXPECT_FALSE(client.ChangedDirectoriesTimer()->Enabled());
  EXPECT_EQ(client.CheckChangedDirectoriesTimer()->Interval(), 30000u);
  EXPECT_FALSE(client.CheckChangedDirectoriesTimer()->Enabled());
  EXPECT_EQ(client.FileCheckTimer()->Interval(), 300u);
  EXPECT_TRUE(client.FileCheckTimer()->Enabled());
  // Keeping the address lets the test notice a second pass that makes a new timer in place of the
  // first.
  gui::TTimer* first = client.FileCheckTimer();
  client.RunIdlePass();
  EXPECT_EQ(client.FileCheckTimer(), first) << "only the first pass makes them";
}

TEST_F(Client2001, NotificationsQueuedFromTwoThreadsAreBroadcastInOneTickInOrder) {
  Strings notified;
  TTestHandler handler(notified, "H");
  TClient2001& client = Client();
  client.RegisterNotificationHandler(&handler);
  // Each thread is joined before the next one starts, which fixes the queue order as 1, 2 while
  // still queueing from outside the main thread.
  std::thread([&] { client.QueueAsyncNotification(NewInstance<TViewNotification>(1)->AsNotification()); }).join();
  std::thread([&] { client.QueueAsyncNotification(NewInstance<TViewNotification>(2)->AsNotification()); }).join();
  EXPECT_TRUE(notified.empty());
  // Delivery is triggered by hand on this thread, so the test need not wait for the 50 ms timer.
  // One call has to empty the queue of both notifications.
  client.AsynchronousNotifications().DeliverQueued();
  EXPECT_EQ(notified, (Strings{"H:korvan.zeb.view:1", "H:korvan.zeb.view:2"}));
  EXPECT_EQ(client.AsynchronousNotifications().Timer()->Interval(), 50u);
  // The handler is a local of this test and the client outlives it, so it must be unregistered
  // before it is destroyed.
  client.UnregisterNotificationHandler(&handler);
}

// A document of one file with its one view, and an editor that confirms what it is proposed.
class TFavouriteDocument : public TNullServerDocument {
 public:
  class TView : public TNullServerViewOf<IServerDocumentView> {
   public:
    IServerDocument* Document = nullptr;
    // The comma expression stores the result first and then returns S_OK; the other one-line
    // overrides here work the same way.
    HRESULT GetOwnerDocument(IServerDocument** document) override { return *document = Document, S_OK; }
    HRESULT PerformAutoZoom() override { return S_OK; }
    HRESULT UpdateStatusBar() override { return S_OK; }
  } View;
  // The view is a member of the document and points back at it, so the two share one lifetime and
  // the pointer stays valid as long as the view exists.
  TFavouriteDocument() { View.Document = this; }
  HRESULT GetFileName(std::string& fileName) override { return fileName = "/d/Board.SchDoc", S_OK; }
  HRESULT GetCount(int32_t& count) override { return count = 1, S_OK; }
};

// Accepts each proposal unchanged and counts it, so a test can tell a refusal made before the
// editor was asked from one made by the editor.
class TConfirmingEditor : public IDocumentDataItemEditor {
 public:
  int Proposals = 0;
  bool EditProposal(TDocumentDataProposal&) override { return ++Proposals, true; }
};

TEST_F(Client2001, TheCurrentViewGoesToTheFavouritesAndTheQuitStoresTheSnippetFolders) {
  WriteInstallation();
  TClient2001& client = StartFullClient();
  TFavouriteDocument document;
  TConfirmingEditor editor;
  SetDocumentDataItemEditor(&editor);
  // Starts as true so that the false expected after the first call must have been written by that
  // call.
  bool added = true;
  // A snippet needs the snippets panel's current folder; there is no panel.
  EXPECT_EQ(client.AddCurrentViewToFavorites(&document.View, true, added), S_OK);
  EXPECT_FALSE(added);
  EXPECT_EQ(editor.Proposals, 0);
  EXPECT_EQ(client.AddCurrentViewToFavorites(&document.View, false, added), S_OK);
  EXPECT_TRUE(added);
  EXPECT_EQ(editor.Proposals, 1);
  // The name is built from the document's file name without folder and extension: /d/Board.SchDoc
  // becomes "View of Board", with .View added.
  EXPECT_TRUE(fs::exists(SpecialFolder_KorvanSystem() + "Favorites/View of Board.View"));
  // This both drops the pointer to a local object and sets up the last case: without an editor
  // nothing is added, yet the call still returns S_OK.
  SetDocumentDataItemEditor(nullptr);
  EXPECT_EQ(client.AddCurrentViewToFavorites(&document.View, false, added), S_OK);
  EXPECT_FALSE(added);

  TScopedEnv close("ZEB_TEST_ANSWER_Prod_CloseObject", "Result=True");
  // Makes sure the manager exists before the quit; otherwise its absence afterwards would prove
  // nothing.
  ASSERT_TRUE(DocumentDataCollectionsManagerExists());
  EXPECT_EQ(client.Quit(0), S_OK);
  EXPECT_FALSE(DocumentDataCollectionsManagerExists());
  ComPtr<IOptionsReader> reader;
  ComPtr<IOptionsManager> options = CallClientAPI_GetOptionsManager();
  ASSERT_TRUE(options);
  ASSERT_EQ(options->GetOptionsReader("Client", "", reader.Put()), S_OK);
  // Both the start value and the default passed to the read are -1, so a count of 1 can come just
  // from what the quit stored.
  int32_t count = -1;
  reader->ReadInteger("InstalledCollections", "Count", -1, count);
  EXPECT_EQ(count, 1);  // the snippets examples of the first start
}

}  // namespace
