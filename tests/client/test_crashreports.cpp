// Crash reports of the program zeb run as a child process on a test installation: a fault in a
// server's command leaves a pending report that the next start offers and sends; and the forced
// report of all threads that the watcher sends when the test event is set.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "client/LoopDetector.h"
#include "common/ThreadManager.h"
#include "platform/ChildProcess.h"
#include "platform/NamedEvent.h"
#include "platform/ProcessControl.h"
#include "platform/gui/testing/XDisplayTesting.h"
#include "tests/client/RoutingTestSupport.h"
#include "tests/support/TestFolders.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

namespace fs = std::filesystem;

// Builds a complete installation in a temporary folder. Tests call Run and then look at the exit
// code, the captured output, the files left behind and the uploads received. The folder stays the
// same within a test, so a second Run finds what the first one left.
class CrashReportProgram : public ::testing::Test {
 protected:
  CrashReportProgram() {
    fs::create_directories(FRoot / "inst/System/registry");
    for (const char* folder : {"home", "config", "data", "cache", "tmp"}) fs::create_directories(FRoot / folder);
    // This folder also serves as XDG_RUNTIME_DIR, which by its specification must be accessible to
    // the owner alone.
    fs::permissions(FRoot / "tmp", fs::perms::owner_all, fs::perm_options::replace);
    for (const char* file : {"zeb", "zeb-dialog"}) {
      fs::copy_file(fs::path(ZEB_PROGRAM_FILE).parent_path() / file, FRoot / ("inst/" + std::string(file)));
      fs::permissions(FRoot / ("inst/" + std::string(file)), fs::perms::owner_all, fs::perm_options::add);
    }
    fs::copy_file(ZEB_RUNTIME_FILE, FRoot / "inst/libzebrt.so");
    Write("ZEB.INS", "NewInsFile 1.0\nServer\n  EditorName = 'Client'\n  EditorExePath = ''\nEnd\n"
                     "EditorWindowKind\n  Name = DefaultEditor\n  NewWindowCaption = 'Default'\nEnd\n");
    fs::copy_file(std::string(ZEB_TEST_SERVER_FOLDER) + "TestServerProduct.so", FRoot / "inst/System/Prod.so");
    // The entry names "Prod.dll" while the file beside it is Prod.so; the program has to find one
    // from the other. The name Prod is also what the "-RProd:" commands below address.
    Write("Prod.INS", "NewInsFile 1.0\nServer\n  EditorName = 'Prod'\n  EditorExePath = 'Prod.dll'\n"
                      "  EditorDescription = 'Product server'\nEnd\n");
    // Reports go to the loopback server of this fixture, so nothing leaves the computer.
    Write("Demo.Workfield", "[Workfield]\nImplementedBy=Prod\nProductName=Demo\nHRIDVersion=1.0\n[URLs]\nBugReports=" +
                                Server.Url("") + "\n");
    Server.Answer(200, "OK", "Received");
  }
  void Write(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // child process is started. Binary mode keeps the line ends as given.
    std::ofstream(FRoot / ("inst/System/" + name), std::ios::binary) << text;
  }
  void SetTestMode() {
    // The key is written without values: its presence is all that is set up. A call affects the
    // runs that follow it.
    Write("registry/machine.reg", "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\\Korvan\\TestMode]\n\n");
  }
  uint32_t Run(const std::vector<std::string>& arguments) {
    TChildProcessOptions options;
    options.Program = FRoot / "inst/zeb";
    // The list includes the program's own name as its first entry, so the caller's arguments begin
    // at the second.
    options.Arguments = {"zeb"};
    options.Arguments.insert(options.Arguments.end(), arguments.begin(), arguments.end());
    options.UseEnvironment = true;
    // The home, XDG and temporary folders all lie under FRoot, where PendingReports searches. The
    // offscreen platform lets the program run without a display.
    options.Environment = {"HOME=" + FRoot / "home",         "XDG_CONFIG_HOME=" + FRoot / "config",
                           "XDG_DATA_HOME=" + FRoot / "data", "XDG_CACHE_HOME=" + FRoot / "cache",
                           "TMPDIR=" + FRoot / "tmp",         "XDG_RUNTIME_DIR=" + FRoot / "tmp",
                           "PATH=/usr/bin:/bin",              "QT_QPA_PLATFORM=offscreen"};
    options.CaptureOutput = true;
    TChildProcess child;
    std::string error;
    // An EXPECT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(child.Start(options, error)) << error;
    Output.clear();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    char buffer[4096];
    for (;;) {
      const auto result = child.Wait(200, true);
      // The output is drained on each turn, since a child facing a full pipe would block and not
      // end. Draining before the check for the end also keeps its last words.
      for (long got; (got = child.ReadAvailable(buffer, sizeof buffer)) > 0;) Output.append(buffer, static_cast<size_t>(got));
      if (result == TChildProcess::TWaitResult::Ended) return child.ExitCode();
      if (std::chrono::steady_clock::now() > until) {
        ADD_FAILURE() << "zeb did not end: " << Output;
        child.Kill();
        // Differs from the exit codes the tests expect, so a run that was killed cannot pass for a
        // good one.
        return 255;
      }
    }
  }
  std::vector<std::string> PendingReports() const {
    std::vector<std::string> files;
    // Searches the whole tree and goes by the name of the direct parent folder, so the tests do
    // not depend on where the program puts its reports.
    for (const auto& entry : fs::recursive_directory_iterator(FRoot.Path()))
      if (entry.path().parent_path().filename() == "CrashReports" && entry.is_regular_file()) files.push_back(entry.path());
    return files;
  }
  static std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  TTestFolder FRoot;
  TLoopbackHttpServer Server;
  // Holds the text of the latest Run only.
  std::string Output;
};

TEST_F(CrashReportProgram, AFaultLeavesAReportThatTheNextStartSends) {
  // The exit code follows the convention of 128 plus the signal number: 11 is SIGSEGV, which makes
  // 139.
  EXPECT_EQ(Run({"-RProd:CrashNull"}), 128u + 11u) << Output;
  std::vector<std::string> pending = PendingReports();
  ASSERT_EQ(pending.size(), 1u) << Output;
  const std::string report = ReadText(pending[0]);
  // Searching backwards from position 0 can match only at the start, so this checks how the report
  // begins.
  EXPECT_EQ(report.rfind("Access Violation at ", 0), 0u) << report;
  EXPECT_NE(report.find("Prod.so+0x"), std::string::npos) << report;
  EXPECT_NE(report.find("DereferenceNull"), std::string::npos) << report;
  // Readable and writable for the owner only, since a report holds details of the user's session.
  EXPECT_EQ(fs::status(pending[0]).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  // Written after the fault, so the first run took place without it and only the next start reads
  // it.
  SetTestMode();
  EXPECT_EQ(Run({}), 1u) << Output;
  EXPECT_NE(Output.find("Last commands:"), std::string::npos) << Output;
  // A report that has been sent must be gone, or each later start would offer it again.
  EXPECT_TRUE(PendingReports().empty());
  const std::vector<TLoopbackHttpServer::TRequest> uploads = Server.Requests();
  ASSERT_EQ(uploads.size(), 1u) << Output;
  EXPECT_NE(uploads[0].Body.find("Access Violation at "), std::string::npos);
  // The stored report is searched for the bare function name, which a mangled symbol contains too.
  // The upload has to show the readable form with its namespace and parentheses.
  EXPECT_NE(uploads[0].Body.find("test_server_faults::DereferenceNull()"), std::string::npos) << uploads[0].Body;
}

TEST_F(CrashReportProgram, DivisionByZeroIsNamed) {
  // Again 128 plus the signal number: 8 is SIGFPE, which makes 136.
  EXPECT_EQ(Run({"-RProd:CrashDivide"}), 128u + 8u) << Output;
  const std::vector<std::string> pending = PendingReports();
  ASSERT_EQ(pending.size(), 1u) << Output;
  EXPECT_EQ(ReadText(pending[0]).rfind("Integer Divide By Zero at ", 0), 0u) << ReadText(pending[0]);
}

// The watcher in this process, with the test event of a private runtime folder.
class ForcedReportTest : public TRoutingTest {
 protected:
  // FRuntime takes the path of FRuntimeFolder, so the folder must stay declared before it. The
  // empty DISPLAY keeps the watcher away from a real screen.
  ForcedReportTest() : FRuntime("XDG_RUNTIME_DIR", FRuntimeFolder.Path()), FDisplay("DISPLAY", "") {
    fs::permissions(FRuntimeFolder.Path(), fs::perms::owner_all, fs::perm_options::replace);
    WriteSystemFile("Product.Workfield", "[Workfield]\nProductName=Test Product\n[URLs]\nBugReports=" + Server.Url("") + "\n");
    // Comes after the file is written, so that the product's name and report address are read from
    // it.
    ResetProductInfo();
    Server.Answer(200, "OK", "Received");
    // The dialogs are shared by the whole process. They are saved here and put back in the
    // destructor, as the replacement below refers to this fixture.
    Saved = TLoopDetector::Dialogs();
    TLoopDetector::Dialogs().Ask = [this](const std::string& caption, const std::string& text) {
      Asked.push_back(caption + ": " + text);
      // No is the standard answer, so a test that wants a report sent after a question must
      // install its own.
      return false;
    };
    TLoopDetector::Dialogs().OpenProgress = nullptr;
    TLoopDetector::Dialogs().CloseProgress = nullptr;
    TLoopDetector::Dialogs().Progress = nullptr;
  }
  ~ForcedReportTest() override {
    TLoopDetector::Dialogs() = Saved;
    thread_manager_testing::Reset();
  }
  bool WaitForUploads(size_t count) {
    // Polls for up to 500 times 20 ms, about ten seconds, and stops as soon as enough uploads have
    // arrived.
    for (int i = 0; i < 500 && Server.Requests().size() < count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return Server.Requests().size() >= count;
  }

  TTestFolder FRuntimeFolder;
  TScopedEnv FRuntime;
  TScopedEnv FDisplay;
  TLoopbackHttpServer Server;
  TLoopDetector::TDialogs Saved;
  std::vector<std::string> Asked;
};

TEST_F(ForcedReportTest, TheTestEventSendsAllThreadsWithoutAQuestion) {
  TNamedEvent event;
  std::string error;
  // The event exists before the watcher starts, and its name is resolved in the private runtime
  // folder, out of reach of other programs.
  ASSERT_TRUE(event.Create(kTestTimeoutEventName, error)) << error;
  std::atomic<bool> stop{false};
  // A second thread with a known name, kept alive until the report has been read, so that its name
  // can be looked for.
  std::thread worker([&] {
    NameCurrentThread("ReportWorker");
    while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  TWorkThread::Create<TLoopDetector>();
  // Only threads made through TWorkThread are counted, so the plain worker does not appear here.
  ASSERT_EQ(TThreadManager::ThreadCount(), 1);
  ASSERT_TRUE(event.Set());
  ASSERT_TRUE(WaitForUploads(1));
  const std::string body = Server.Requests()[0].Body;
  EXPECT_NE(body.find("User Forced Crash Report\r\n--- User Report ---\r\nUser Forced Crash Report\r\n"), std::string::npos)
      << body;
  EXPECT_NE(body.find("\"ReportWorker\""), std::string::npos) << body;
  // On Linux the main thread's number equals the process number, so this line proves that the
  // test's own thread is in the report.
  EXPECT_NE(body.find("Thread " + std::to_string(getpid()) + " "), std::string::npos) << body;
  EXPECT_TRUE(Asked.empty());
  const auto before = std::chrono::steady_clock::now();
  TThreadManager::Shutdown();
  // The watcher has to notice the shutdown while it waits, and not only after a long timeout.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
  EXPECT_EQ(TThreadManager::ThreadCount(), 0);
  stop = true;
  worker.join();
}

TEST_F(ForcedReportTest, TheHotkeysQuestionsAndAFailedUpload) {
  // No to the first question: nothing is sent.
  TLoopDetector::ForcedReport();
  // ForcedReport runs on the calling thread here, so the results can be checked at once without
  // waiting.
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0], "Forced Crash Report: Forced crash report initiated,\r\nContinue sending report to Korvan?");
  EXPECT_TRUE(Server.Requests().empty());
  // Yes, then a failed upload: the retry question under "Confirm"; No ends the sending and the
  // termination question still comes.
  Asked.clear();
  Server.Answer(500, "Server Error", "no");
  // In order: yes to sending, no to the retry, no to the termination.
  std::vector<bool> answers{true, false, false};
  TLoopDetector::Dialogs().Ask = [&](const std::string& caption, const std::string& text) {
    Asked.push_back(caption + ": " + text);
    // A question beyond the third would get No, and the count below would then reveal it.
    const bool answer = answers.empty() ? false : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    return answer;
  };
  TLoopDetector::ForcedReport();
  ASSERT_EQ(Asked.size(), 3u);
  EXPECT_EQ(Asked[1].rfind("Confirm: Error encountered during sending bug report: ", 0), 0u) << Asked[1];
  EXPECT_EQ(Asked[2], "Forced Crash Report: Would you like to terminate " + GetProductName() + "?");
  // The failed attempt is the only request: the first half sent nothing, and declining the retry
  // prevents a second.
  EXPECT_EQ(Server.Requests().size(), 1u);
}

TEST_F(ForcedReportTest, UnderXARivalsHotkeyEndsTheWatcherAndAPressAsks) {
  gui::test::TPrivateXDisplay display;
  if (display.Name().empty()) GTEST_SKIP() << "Xvfb cannot be started here";
  // Replaces the fixture's empty value until the test ends, so the watchers started below connect
  // to the private display.
  TScopedEnv onDisplay("DISPLAY", display.Name());
  constexpr uint32_t kInsertSymbol = 0xFF63;
  // The other client must hold the key combination before the watcher starts, so that the
  // watcher's own registration fails.
  ASSERT_TRUE(display.GrabAsOtherClient(kInsertSymbol));
  TWorkThread::Create<TLoopDetector>();
  // Waits up to 250 times 20 ms, five seconds, for the watcher's thread to end by itself; no
  // shutdown is requested.
  for (int i = 0; i < 250 && TThreadManager::ThreadCount() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(TThreadManager::ThreadCount(), 0);
  display.ReleaseGrab();

  // The question is asked on the watcher's thread while this thread reads the count, so both go
  // through this lock.
  std::mutex lock;
  std::vector<std::string> asked;
  TLoopDetector::Dialogs().Ask = [&](const std::string& caption, const std::string& text) {
    std::lock_guard<std::mutex> guard(lock);
    asked.push_back(caption + ": " + text);
    return false;
  };
  TWorkThread::Create<TLoopDetector>();
  auto askedCount = [&] {
    std::lock_guard<std::mutex> guard(lock);
    return asked.size();
  };
  // The watcher registers on its own thread: press until it has asked.
  for (int i = 0; i < 150 && askedCount() == 0; ++i) {
    // A press before the registration is lost, hence the repetition: up to 150 presses, 100 ms
    // apart.
    ASSERT_TRUE(display.PressCtrlAlt(kInsertSymbol));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // Ends the watcher before the list is read without the lock further down.
  TThreadManager::Shutdown();
  // At least one and not exactly one, since a further press may have been noticed before the
  // shutdown.
  ASSERT_GE(askedCount(), 1u);
  EXPECT_EQ(asked[0], "Forced Crash Report: Forced crash report initiated,\r\nContinue sending report to Korvan?");
  EXPECT_TRUE(Server.Requests().empty());
}

}  // namespace
