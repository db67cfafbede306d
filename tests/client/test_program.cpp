// The program zeb run as a child process on a temporary copy of a test installation, with the
// user's folders pointed into the test's folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "client/InstanceHandOff.h"
#include "gui/InstanceReceiver.h"
#include "platform/ChildProcess.h"
#include "platform/InstanceMessages.h"
#include "platform/NamedObjects.h"
#include "platform/gui/testing/XDisplayTesting.h"
#include "tests/client/CopyDataText.h"
#include "tests/support/TestFolders.h"

#ifndef ZEB_DEMO_SYSTEM_FOLDER
#error "ZEB_DEMO_SYSTEM_FOLDER names the System folder of the demonstration installation"
#endif
#ifndef ZEB_RUNTIME_FILE
#error "ZEB_RUNTIME_FILE names the built shared runtime"
#endif
#ifndef ZEB_PROGRAM_FILE
#error "ZEB_PROGRAM_FILE names the built program"
#endif

namespace {

namespace fs = std::filesystem;

class Program : public ::testing::Test {
 protected:
  Program() {
    fs::create_directories(FRoot / "inst/System/registry");
    for (const char* folder : {"home", "config", "data", "cache", "tmp"}) fs::create_directories(FRoot / folder);
    fs::permissions(FRoot / "tmp", fs::perms::owner_all, fs::perm_options::replace);
    fs::copy_file(ZEB_PROGRAM_FILE, FRoot / "inst/zeb");
    // The shared runtime lies beside the program, where its RPATH finds it.
    fs::copy_file(ZEB_RUNTIME_FILE, FRoot / "inst/libzebrt.so");
    fs::permissions(FRoot / "inst/zeb", fs::perms::owner_all, fs::perm_options::add);
  }

  void WriteSystemFile(const std::string& name, const std::string& text) { WriteTestFile(FRoot / ("inst/System/" + name), text); }
  // "ZEB.INS", the product server "Prod" from the given build and the product descriptor.
  void WriteInstallation(const std::string& productBuild = "TestServerProduct") {
    WriteSystemFile("ZEB.INS", "NewInsFile 1.0\nServer\n  EditorName = 'Client'\n  EditorExePath = ''\nEnd\n"
                               "EditorWindowKind\n  Name = DefaultEditor\n  NewWindowCaption = 'Default'\nEnd\n");
    fs::copy_file(std::string(ZEB_TEST_SERVER_FOLDER) + productBuild + ".so", FRoot / "inst/System/Prod.so");
    WriteSystemFile("Prod.INS", "NewInsFile 1.0\nServer\n  EditorName = 'Prod'\n  EditorExePath = 'Prod.dll'\n"
                                "  EditorDescription = 'Product server'\nEnd\n");
    WriteSystemFile("Demo.Workfield", "[Workfield]\nImplementedBy=Prod\nProductName=Demo\nHRIDVersion=1.0\n");
  }
  // The demonstration installation as the build lays it out.
  void CopyDemonstrationInstallation() {
    fs::copy(ZEB_DEMO_SYSTEM_FOLDER, FRoot / "inst/System", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  // The lines of a timing log in the user's data folder; empty when it is not there.
  std::vector<std::string> LogLines(const std::string& name) const {
    std::vector<std::string> lines;
    for (const auto& entry : fs::recursive_directory_iterator(FRoot.Path()))
      if (entry.path().filename() == name) {
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
      }
    return lines;
  }
  // The message of a "T+: " line (after the two numbers' columns).
  static std::string Message(const std::string& line) { return line.size() > 26 ? line.substr(26) : std::string(); }
  void SetTestMode() {
    WriteSystemFile("registry/machine.reg",
                    "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\\Korvan\\TestMode]\n\n");
  }

  // Starts zeb with the arguments; the extra environment entries come last.
  void Start(const std::vector<std::string>& arguments, const std::vector<std::string>& extra = {}) {
    TChildProcessOptions options;
    options.Program = FRoot / "inst/zeb";
    options.Arguments = {"zeb"};
    options.Arguments.insert(options.Arguments.end(), arguments.begin(), arguments.end());
    options.UseEnvironment = true;
    options.Environment = {"HOME=" + FRoot / "home",       "XDG_CONFIG_HOME=" + FRoot / "config",
                           "XDG_DATA_HOME=" + FRoot / "data", "XDG_CACHE_HOME=" + FRoot / "cache",
                           "TMPDIR=" + FRoot / "tmp",      "PATH=/usr/bin:/bin"};
    if (FSessionRuntimeFolder) options.Environment.push_back("XDG_RUNTIME_DIR=" + FRoot / "tmp");
    // Without it (and without DISPLAY) the program finds no display and chooses offscreen itself.
    if (FAskForOffscreen) options.Environment.push_back("QT_QPA_PLATFORM=offscreen");
    options.Environment.insert(options.Environment.end(), extra.begin(), extra.end());
    options.CaptureOutput = true;
    std::string error;
    FChild = std::make_unique<TChildProcess>();
    ASSERT_TRUE(FChild->Start(options, error)) << error;
  }
  // Waits for the end and answers the exit code; the output is kept in Output.
  uint32_t Finish(int timeoutMs = 20000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      const int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
      if (left <= 0) {
        ADD_FAILURE() << "zeb did not end; output so far: " << Output;
        FChild->Kill();
        return 255;
      }
      const auto result = FChild->Wait(left, true);
      char buffer[4096];
      long got = 0;
      while ((got = FChild->ReadAvailable(buffer, sizeof buffer)) > 0) Output.append(buffer, static_cast<size_t>(got));
      if (result == TChildProcess::TWaitResult::Ended) {
        while ((got = FChild->ReadAvailable(buffer, sizeof buffer)) > 0) Output.append(buffer, static_cast<size_t>(got));
        return FChild->ExitCode();
      }
    }
  }
  std::string UserFile(const std::string& name) const { return FRoot / ("data/Korvan/" + name); }
  // Where the demonstration installation keeps its timing logs, and the user hive.
  std::string LogFolder() const { return FRoot / "data/Korvan2004"; }
  std::string UserHive() const { return FRoot / "config/Korvan/registry/user.reg"; }
  // The user resource file a run has written; empty when there is none.
  std::string UserResourceFile() const {
    for (const auto& entry : fs::recursive_directory_iterator(FRoot / "config"))
      if (entry.path().filename() == "ZEB.RCS") return entry.path().string();
    return {};
  }
  // Forgets every file of the user's folders (between rounds of one test).
  void ClearUserFolders() {
    for (const char* folder : {"config", "data", "cache"}) {
      fs::remove_all(FRoot / folder);
      fs::create_directories(FRoot / folder);
    }
  }
  static size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
  }
  // Waits until the start-up log holds the line (the start has reached it).
  bool WaitForStartupLogLine(const std::string& message) {
    for (int i = 0; i < 400; ++i) {
      for (const std::string& line : LogLines("ZEB_Startup.log"))
        if (Message(line) == message) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool UserFileExists(const std::string& name) const {
    for (const auto& entry : fs::recursive_directory_iterator(FRoot.Path()))
      if (entry.path().filename() == name) return true;
    return false;
  }

  // The running zeb's receiving end, once it has opened it.
  TInstanceAddress RunningInstance() {
    for (int i = 0; i < 400 && !FChild->HasEnded(); ++i) {
      const std::vector<TInstanceAddress> instances = ListOtherInstances();
      if (!instances.empty()) return instances.front();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "zeb opened no receiving end";
    return {};
  }
  static void SendQuit(const TInstanceAddress& to) {
    int64_t answer = -7;
    std::string error;
    EXPECT_TRUE(SendCopyData(to, 2, Utf16Bytes("Client:QuitFromEDAClient"), answer, error, 5000)) << error;
  }

  TTestFolder FRoot;
  // The programs' runtime folder, where their receiving ends are found.
  TScopedEnv FRuntime{"XDG_RUNTIME_DIR", FRoot / "tmp"};
  std::unique_ptr<TChildProcess> FChild;
  std::string Output;
  bool FAskForOffscreen = true;
  // Without it the programs have no XDG_RUNTIME_DIR (as in a session that sets none).
  bool FSessionRuntimeFolder = true;
};

// The server's line for a refused item, in test mode.
std::string RefusedLine(const std::string& item, const std::string& why) {
  return "ShowDialogWithCaption withError Cannot read '" + item + "': " + why + ".\n";
}

TEST_F(Program, ShutdownAfterStartEndsRightAfterTheStartAndSavesNothing) {
  CopyDemonstrationInstallation();
  for (const char* argument : {"ShutdownAfterStart", "/shutdownafterstart", "-ShutdownAfterStart"}) {
    Output.clear();
    Start({argument});
    EXPECT_EQ(Finish(), 0u) << argument << "\n" << Output;
    EXPECT_FALSE(UserFileExists("ZEB.RCS")) << argument;
    EXPECT_FALSE(UserFileExists("ZEB.RAF")) << argument;
  }
  // The .NET runtime is loaded only on first use: the loader's own account of the files it maps.
  Output.clear();
  Start({"/ShutdownAfterStart"}, {"LD_DEBUG=files"});
  EXPECT_EQ(Finish(), 0u) << Output;
  EXPECT_NE(Output.find("libzebrt.so"), std::string::npos) << "the loader reported nothing";
  EXPECT_EQ(Output.find("libmonosgen"), std::string::npos);
}

TEST_F(Program, ATerminationSignalQuitsThroughTheShutDown) {
  CopyDemonstrationInstallation();
  // Two switch characters: not the shut-down switch, the program keeps running.
  Start({"--ShutdownAfterStart"});
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ASSERT_FALSE(FChild->HasEnded()) << Output;
  FChild->RequestEnd();
  EXPECT_EQ(Finish(), 0u) << Output;
  EXPECT_TRUE(UserFileExists("ZEB.RCS")) << Output;
  EXPECT_TRUE(UserFileExists("ZEB.RAF"));

  const std::vector<std::string> startup = LogLines("ZEB_Startup.log");
  ASSERT_GE(startup.size(), 3u);
  EXPECT_EQ(startup[0].rfind("ZEB Startup Commenced At ", 0), 0u) << startup[0];
  EXPECT_NE(startup[0].find(" on "), std::string::npos);
  EXPECT_EQ(startup[1], std::string(55, '-'));
  // The entry's steps, in order.
  std::vector<std::string> steps;
  for (size_t i = 2; i < startup.size(); ++i) {
    EXPECT_EQ(startup[i].rfind("T+: ", 0), 0u) << startup[i];
    const std::string message = Message(startup[i]);
    for (const char* step : {"Name thread for debugging", "Acquiring startup mutex", "Cleanup NQ temp files",
                             "Application.Initialize", "Before CreateClient", "Before Application.Run"})
      if (message == step) steps.push_back(message);
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"Name thread for debugging", "Acquiring startup mutex",
                                             "Cleanup NQ temp files", "Application.Initialize", "Before CreateClient",
                                             "Before Application.Run"}));
  const std::vector<std::string> shutdown = LogLines("ZEB_Shutdown.log");
  ASSERT_GE(shutdown.size(), 4u);
  EXPECT_EQ(shutdown[0].rfind("ZEB Shutdown Commenced At ", 0), 0u) << shutdown[0];
  EXPECT_EQ(Message(shutdown[shutdown.size() - 2]), "Shutting down thread manager");
  EXPECT_EQ(Message(shutdown.back()), "ZEB.EXE Finalized");
}

TEST_F(Program, AQuitCommandByCopyDataEndsTheProgramAndSaves) {
  CopyDemonstrationInstallation();
  Start({"--ShutdownAfterStart"});
  const TInstanceAddress running = RunningInstance();
  EXPECT_EQ(running.Pid, FChild->Pid());
  SendQuit(running);
  EXPECT_EQ(Finish(), 0u) << Output;
  EXPECT_TRUE(UserFileExists("ZEB.RCS")) << Output;
  EXPECT_TRUE(UserFileExists("ZEB.RAF"));
}

// The later start hands its file over and ends; the running program opens it, and its start-up log
// stays as it was: the later start never wrote its own over it.
TEST_F(Program, ALaterStartHandsItsFileToTheRunningProgramAndLeavesItsLogWhole) {
  CopyDemonstrationInstallation();
  const std::string file = FRoot / "handed.txt";
  WriteTestFile(file, "handed over\n");
  Start({});
  const TInstanceAddress running = RunningInstance();
  ASSERT_TRUE(WaitForStartupLogLine("Before Application.Run")) << Output;
  const std::vector<std::string> log = LogLines("ZEB_Startup.log");
  std::unique_ptr<TChildProcess> first = std::move(FChild);

  Start({file});
  // Ending at once means the running program answered that it opened the file; a refused file
  // would have made this start an instance of its own.
  EXPECT_EQ(Finish(), 0u) << Output;
  EXPECT_EQ(ListOtherInstances().size(), 1u);
  const std::vector<std::string> after = LogLines("ZEB_Startup.log");
  ASSERT_GE(after.size(), log.size());
  EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(log.size())), log);

  FChild = std::move(first);
  SendQuit(running);
  EXPECT_EQ(Finish(), 0u) << Output;
}

// A later start with one argument hands it over whatever its bytes, and ends: a file named in
// another encoding opens in the running program, a missing one is passed over and named there.
TEST_F(Program, ALaterStartHandsOverAnyOneArgumentAndEnds) {
  CopyDemonstrationInstallation();
  const std::string odd = FRoot / "\xff\xfe.txt";
  WriteTestFile(odd, "handed over\n");
  const std::string missing = FRoot / "missing.txt";
  Start({});
  const TInstanceAddress running = RunningInstance();
  ASSERT_TRUE(WaitForStartupLogLine("Before Application.Run")) << Output;
  std::unique_ptr<TChildProcess> first = std::move(FChild);
  for (const std::string& argument : {odd, missing}) {
    SCOPED_TRACE(argument);
    Output.clear();
    Start({argument});
    // Ending with 0 at once: the running program answered that it dealt with the argument.
    EXPECT_EQ(Finish(), 0u) << Output;
    EXPECT_EQ(ListOtherInstances().size(), 1u) << "no second main window";
  }
  Output.clear();
  FChild = std::move(first);
  SendQuit(running);
  EXPECT_EQ(Finish(), 0u) << Output;
  EXPECT_EQ(Occurrences(Output, "zeb: passed over \"" + missing + "\": no such file\n"), 1u) << Output;
}

// What is passed over is named on standard error, one line each and no box; what exists reaches
// the demonstration server's open command, which names the item and why it cannot open it, in one
// box (in test mode: its line, and the end with 1), without waiting on a pipe or reading a device.
TEST_F(Program, PassedOverArgumentsAreNamedAndTheServerSaysWhyItCannotOpen) {
  CopyDemonstrationInstallation();
  SetTestMode();
  Start({"/no/such/file", "-x", "ShutdownAfterStart"});
  EXPECT_EQ(Finish(), 0u) << Output;
  EXPECT_EQ(Occurrences(Output, "zeb: passed over \"/no/such/file\": no such file\n"), 1u) << Output;
  EXPECT_EQ(Occurrences(Output, "zeb: passed over \"-x\": not a switch of this program\n"), 1u) << Output;
  EXPECT_EQ(Occurrences(Output, "ShowDialog"), 0u) << Output;

  // Pipes and devices: APipeOrADeviceAsTheFileNeitherBlocksNorReadsWithoutEnd.
  const std::string folder = FRoot / "folder", large = FRoot / "large.txt";
  fs::create_directories(folder);
  WriteTestFile(large, "");
  fs::resize_file(large, 64ull * 1024 * 1024 + 1);  // sparse: one byte over the limit
  const std::pair<std::string, std::string> items[] = {
      {folder, "it is a folder"},
      {large, "it is larger than 67108864 bytes"},
  };
  for (const auto& [item, why] : items) {
    SCOPED_TRACE(item);
    Output.clear();
    Start({item});
    EXPECT_EQ(Finish(), 1u) << Output;
    EXPECT_EQ(Occurrences(Output, RefusedLine(item, why)), 1u) << Output;
    EXPECT_EQ(Occurrences(Output, "ShowDialog"), 1u) << Output;
  }
}

// Another user (or a careless mode) took "zeb-<uid>" in the temporary folder first: without a
// session runtime folder, both starts fall back to the same folder of the user's own, and the
// later start still hands its file over.
TEST_F(Program, ASquattedTemporaryFolderStillLetsTheLaterStartHandOver) {
  CopyDemonstrationInstallation();
  const std::string squatted = FRoot / ("tmp/zeb-" + std::to_string(::geteuid()));
  fs::create_directories(squatted);
  if (::geteuid() == 0)
    ASSERT_EQ(::chown(squatted.c_str(), 65534, 65534), 0);
  else
    fs::permissions(squatted, fs::perms::all, fs::perm_options::replace);
  FSessionRuntimeFolder = false;
  TScopedEnv noRuntime("XDG_RUNTIME_DIR", std::nullopt);
  TScopedEnv tmp("TMPDIR", FRoot / "tmp");
  TScopedEnv cache("XDG_CACHE_HOME", FRoot / "cache");
  const std::string file = FRoot / "handed.txt";
  WriteTestFile(file, "handed over\n");

  Start({});
  const TInstanceAddress running = RunningInstance();
  ASSERT_TRUE(WaitForStartupLogLine("Before Application.Run")) << Output;
  EXPECT_EQ(running.SocketPath.rfind(FRoot / ("cache/zeb-" + std::to_string(::geteuid()) + "/run/"), 0), 0u)
      << running.SocketPath;
  std::unique_ptr<TChildProcess> first = std::move(FChild);
  Start({file});
  EXPECT_EQ(Finish(), 0u) << Output;
  EXPECT_EQ(ListOtherInstances().size(), 1u);
  FChild = std::move(first);
  SendQuit(running);
  EXPECT_EQ(Finish(), 0u) << Output;
  EXPECT_EQ(Output.find("No hand-off to this instance"), std::string::npos) << Output;
}

// A named pipe or a device as the file argument is refused at once: the start gets to the
// server's box naming it (in test mode: its line, and the end with 1) instead of waiting on the
// pipe's writer or reading without end.
TEST_F(Program, APipeOrADeviceAsTheFileNeitherBlocksNorReadsWithoutEnd) {
  CopyDemonstrationInstallation();
  SetTestMode();
  const std::string pipe = FRoot / "pipe.txt";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  for (const std::string& file : {pipe, std::string("/dev/zero")}) {
    SCOPED_TRACE(file);
    Output.clear();
    Start({file});
    EXPECT_EQ(Finish(), 1u) << Output;
    EXPECT_EQ(Occurrences(Output, RefusedLine(file, "it is not a regular file")), 1u) << Output;
    EXPECT_EQ(Occurrences(Output, "ShowDialog"), 1u) << Output;
  }
}

// A pipe handed to the running program: it refuses the pipe at once with the server's box (in test
// mode: its line and the end), and the later start, whose file was not opened, starts as an
// instance of its own and says the same.
TEST_F(Program, APipeHandedToTheRunningProgramFreezesNeitherIt) {
  CopyDemonstrationInstallation();
  const std::string pipe = FRoot / "pipe.txt";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  Start({});
  RunningInstance();
  ASSERT_TRUE(WaitForStartupLogLine("Before Application.Run")) << Output;
  SetTestMode();  // read at every box
  std::unique_ptr<TChildProcess> first = std::move(FChild);

  Start({pipe});
  EXPECT_EQ(Finish(), 1u) << Output;
  EXPECT_EQ(Occurrences(Output, RefusedLine(pipe, "it is not a regular file")), 1u) << Output;
  Output.clear();
  FChild = std::move(first);
  EXPECT_EQ(Finish(), 1u) << Output;
  EXPECT_EQ(Occurrences(Output, RefusedLine(pipe, "it is not a regular file")), 1u) << Output;
}

// A running instance that takes the hand-over and never answers it: the later start waits as long
// as for the query, then starts on its own.
TEST_F(Program, AHandOverThatIsNotAnsweredInTimeLetsTheLaterStartGoOnAlone) {
  CopyDemonstrationInstallation();
  const std::string file = FRoot / "handed.txt";
  WriteTestFile(file, "handed over\n");
  // The first instance's mapping and receiving end, held by this test.
  TSharedMemory mapping;
  ASSERT_TRUE(mapping.Create(kInstanceControlMappingName, kInstanceControlMappingSize));
  TInstanceReceiver receiver;
  std::string error;
  ASSERT_TRUE(receiver.Open(error)) << error;
  std::atomic<bool> release{false};
  receiver.SetHandler([&](TInstanceRequest& request) -> int64_t {
    if (request.Msg == InstanceQueryMessage) return kInstanceReady;
    if (request.Msg != InstanceHandOverMessage) return 1;
    for (int i = 0; i < 600 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return 1;
  });
  std::jthread pump([&](std::stop_token stop) {
    while (!stop.stop_requested()) {
      pollfd wait{receiver.Fd(), POLLIN, 0};
      if (::poll(&wait, 1, 50) > 0) receiver.ProcessPending();
    }
  });

  Start({file});
  const TInstanceAddress later = RunningInstance();
  EXPECT_EQ(later.Pid, FChild->Pid());
  release = true;
  if (!FChild->HasEnded()) SendQuit(later);
  EXPECT_EQ(Finish(), 0u) << Output;
  pump.request_stop();
}

// A log that stops being writable while the program runs is reported once and stops no quit, by
// copy-data or by a termination signal.
TEST_F(Program, AQuitCompletesWhenTheLogsCannotBeWritten) {
  CopyDemonstrationInstallation();
  for (const bool bySignal : {false, true}) {
    SCOPED_TRACE(bySignal ? "termination signal" : "copy-data quit");
    ClearUserFolders();
    Output.clear();
    Start({"--ShutdownAfterStart"});
    const TInstanceAddress running = RunningInstance();
    ASSERT_TRUE(WaitForStartupLogLine("Before Application.Run")) << Output;
    // A folder where the start-up log was: each line the quit logs fails to be written.
    const std::string log = LogFolder() + "/ZEB_Startup.log";
    fs::remove(log);
    fs::create_directory(log);
    if (bySignal)
      FChild->RequestEnd();
    else
      SendQuit(running);
    EXPECT_EQ(Finish(15000), 0u) << Output;
    EXPECT_EQ(Occurrences(Output, "Cannot write file \"" + log + "\""), 1u) << Output;
    EXPECT_TRUE(UserFileExists("ZEB.RCS")) << Output;
    EXPECT_EQ(Message(LogLines("ZEB_Shutdown.log").back()), "ZEB.EXE Finalized");
  }
}

// A log that cannot be made at all, or a user hive that cannot be read, is reported with its name;
// the program starts, quits and saves the user's files all the same.
TEST_F(Program, AnUnwritableLogOrAnUnreadableHiveIsReportedAndTheProgramGoesOn) {
  CopyDemonstrationInstallation();
  for (const std::string& blocked :
       {LogFolder() + "/ZEB_Startup.log", LogFolder() + "/ZEB_Shutdown.log", UserHive()}) {
    SCOPED_TRACE(blocked);
    ClearUserFolders();
    Output.clear();
    fs::create_directories(blocked);  // a folder where the file belongs
    Start({"--ShutdownAfterStart"});
    RunningInstance();
    if (FChild->HasEnded()) {
      EXPECT_EQ(Finish(), 0u) << Output;
      continue;
    }
    FChild->RequestEnd();
    EXPECT_EQ(Finish(), 0u) << Output;
    EXPECT_NE(Output.find(blocked), std::string::npos) << Output;
    EXPECT_TRUE(UserFileExists("ZEB.RCS")) << Output;
    EXPECT_TRUE(fs::is_directory(blocked)) << "left as it was";
  }
}

// Without a display (the program chose the offscreen platform itself) no box waits for an answer:
// fatal start errors print caption and text on standard error and the program ends; a reading
// error's question is answered as its escape would be and the start goes on.
TEST_F(Program, WithoutADisplayStartErrorsPrintTheirTextAndNoStartWaits) {
  FAskForOffscreen = false;
  const std::string system = FRoot / "inst/System";
  const std::string fatalZebIns = "Error: Fatal error: Cannot locate ZEB.INS! Application will now terminate.";
  const struct {
    const char* what;
    std::function<void()> setUp;
    std::vector<std::string> texts;  // in this order
  } cases[] = {
      {"no System folder", [&] { fs::remove_all(system); }, {fatalZebIns}},
      {"a System folder that links to itself",
       [&] {
         fs::remove_all(system);
         fs::create_directory_symlink("System", system);
       },
       {fatalZebIns}},
      {"no ZEB.INS", [&] { CopyDemonstrationInstallation(); fs::remove(system + "/ZEB.INS"); }, {fatalZebIns}},
      {"a product installation file that names no server",
       [&] {
         CopyDemonstrationInstallation();
         WriteSystemFile("DemoText.INS", "hello world");
       },
       {"Error reading DemoText.INS at line 1: the file defines no server.", "Error: Cannot find ProductInfo module"}},
      {"a product server library cut short",
       [&] {
         CopyDemonstrationInstallation();
         fs::resize_file(system + "/DemoText.so", 4096);
       },
       {"Error: Fatal error: Cannot load design space server DemoText! Application will now terminate."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(system);
    fs::create_directories(system);
    ClearUserFolders();
    c.setUp();
    Output.clear();
    Start({});
    Finish();
    size_t at = 0;
    for (const std::string& text : c.texts) {
      at = Output.find(text, at);
      EXPECT_NE(at, std::string::npos) << text << "\n" << Output;
    }
  }
  // The cut library is named in the start-up log.
  bool logged = false;
  for (const std::string& line : LogLines("ZEB_Startup.log"))
    logged = logged || Message(line).find("DemoText.so: the file is cut short") != std::string::npos;
  EXPECT_TRUE(logged);

  // A damaged user resource file: its errors are printed and the program runs.
  fs::remove_all(system);
  CopyDemonstrationInstallation();
  ClearUserFolders();
  Output.clear();
  Start({"--ShutdownAfterStart"});
  const TInstanceAddress first = RunningInstance();
  SendQuit(first);
  EXPECT_EQ(Finish(), 0u) << Output;
  const std::string rcs = UserResourceFile();
  ASSERT_FALSE(rcs.empty());
  WriteTestFile(rcs, "garbage that is no resource file {\n");
  Output.clear();
  Start({"--ShutdownAfterStart"});
  SendQuit(RunningInstance());
  EXPECT_EQ(Finish(), 0u) << Output;
  EXPECT_NE(Output.find("Configuration Error: Error reading ZEB.RCS at line 1"), std::string::npos) << Output;
  EXPECT_NE(Output.find("Cancel loading this file?"), std::string::npos) << Output;
}

// On the offscreen platform, asked for or chosen by the program itself, and outside the test mode
// nobody could answer a box: a fatal start error prints its text on standard error and ends the
// program with exit code 1 at once.
TEST_F(Program, OnTheOffscreenPlatformAFatalStartErrorEndsWithOneAtOnce) {
  const std::string system = FRoot / "inst/System";
  const std::string fatalZebIns = "Error: Fatal error: Cannot locate ZEB.INS! Application will now terminate.";
  const struct {
    const char* what;
    std::function<void()> setUp;
  } cases[] = {
      {"no System folder", [&] { fs::remove_all(system); }},
      {"a System folder that links to itself",
       [&] {
         fs::remove_all(system);
         fs::create_directory_symlink("System", system);
       }},
      {"no ZEB.INS", [&] { CopyDemonstrationInstallation(); fs::remove(system + "/ZEB.INS"); }},
  };
  for (const bool asked : {true, false}) {
    FAskForOffscreen = asked;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (asked ? ", offscreen asked for" : ", no display"));
      fs::remove_all(system);
      fs::create_directories(system);
      ClearUserFolders();
      c.setUp();
      Output.clear();
      const auto start = std::chrono::steady_clock::now();
      Start({});
      EXPECT_EQ(Finish(5000), 1u) << Output;
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
      EXPECT_NE(Output.find(fatalZebIns), std::string::npos) << Output;
    }
  }
}

// A damaged user resource file on the offscreen platform asked for: its question is printed and
// answered as its escape would be, and the program runs on to its loop.
TEST_F(Program, OnTheOffscreenPlatformTheResourceFileQuestionDoesNotWait) {
  CopyDemonstrationInstallation();
  Start({"--ShutdownAfterStart"});
  SendQuit(RunningInstance());
  ASSERT_EQ(Finish(), 0u) << Output;
  const std::string rcs = UserResourceFile();
  ASSERT_FALSE(rcs.empty());
  WriteTestFile(rcs, std::string("\x01\xff\xfe binary \x00\x13 garbage", 24));
  Output.clear();
  Start({"--ShutdownAfterStart"});
  ASSERT_TRUE(WaitForStartupLogLine("Before Application.Run")) << Output;
  SendQuit(RunningInstance());
  EXPECT_EQ(Finish(5000), 0u) << Output;
  EXPECT_NE(Output.find("Configuration Error: Error reading ZEB.RCS"), std::string::npos) << Output;
  EXPECT_NE(Output.find("Cancel loading this file?"), std::string::npos) << Output;
}

// A termination signal while a real box waits for an answer (on a private X display): the box ends
// as its cancel and the program quits through its shut-down.
TEST_F(Program, ATerminationSignalEndsAWaitingBoxAndQuits) {
  gui::test::TPrivateXDisplay display;
  if (display.Name().empty()) GTEST_SKIP() << "no Xvfb";
  CopyDemonstrationInstallation();
  FAskForOffscreen = false;
  Start({"--ShutdownAfterStart"}, {"DISPLAY=" + display.Name()});
  SendQuit(RunningInstance());
  ASSERT_EQ(Finish(), 0u) << Output;
  const std::string rcs = UserResourceFile();
  ASSERT_FALSE(rcs.empty());
  WriteTestFile(rcs, "garbage that is no resource file {\n");
  fs::remove_all(LogFolder());
  Output.clear();
  Start({"--ShutdownAfterStart"}, {"DISPLAY=" + display.Name()});
  // The start stops at the box and waits.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  ASSERT_FALSE(FChild->HasEnded()) << Output;
  bool pastTheBox = false;
  for (const std::string& line : LogLines("ZEB_Startup.log")) pastTheBox = pastTheBox || Message(line) == "Before Application.Run";
  EXPECT_FALSE(pastTheBox) << "the start waits at the box";
  const auto start = std::chrono::steady_clock::now();
  FChild->RequestEnd();
  EXPECT_EQ(Finish(5000), 0u) << Output;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  const std::vector<std::string> shutdown = LogLines("ZEB_Shutdown.log");
  ASSERT_FALSE(shutdown.empty()) << Output;
  EXPECT_EQ(Message(shutdown.back()), "ZEB.EXE Finalized");
}

// Closing the terminal (SIGHUP) quits as a termination request does: the shut-down runs, the open
// document is remembered in the user layout, and the next start opens it again (so that its own
// quit remembers it once more).
TEST_F(Program, AHangUpQuitsThroughTheShutDownAndTheNextStartReopensTheDocument) {
  CopyDemonstrationInstallation();
  const std::string file = FRoot / "kept.txt";
  WriteTestFile(file, "kept across the hang-up\n");
  auto layoutNamesTheFile = [&] {
    // The name as UTF-8 or as UTF-16 text.
    const std::string name = "kept.txt";
    std::string wide;
    for (char c : name) wide += std::string{c, '\0'};
    for (const auto& entry : fs::recursive_directory_iterator(FRoot.Path()))
      if (entry.path().filename() == "UserTools.TLT") {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return text.find(name) != std::string::npos || text.find(wide) != std::string::npos;
      }
    return false;
  };
  for (const bool withFile : {true, false}) {
    SCOPED_TRACE(withFile ? "started with the file" : "started without arguments");
    fs::remove_all(LogFolder());
    Output.clear();
    Start(withFile ? std::vector<std::string>{file} : std::vector<std::string>{});
    RunningInstance();
    ASSERT_TRUE(WaitForStartupLogLine("Before Application.Run")) << Output;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(::kill(FChild->Pid(), SIGHUP), 0);
    EXPECT_EQ(Finish(5000), 0u) << Output;
    const std::vector<std::string> shutdown = LogLines("ZEB_Shutdown.log");
    ASSERT_FALSE(shutdown.empty()) << Output;
    EXPECT_EQ(Message(shutdown.back()), "ZEB.EXE Finalized");
    EXPECT_TRUE(layoutNamesTheFile()) << "the open document is remembered";
  }
}

TEST_F(Program, FatalStartErrorsShowTheirBoxAndEndWithOne) {
  SetTestMode();
  Start({});
  EXPECT_EQ(Finish(), 1u);
  EXPECT_NE(Output.find("Fatal error: Cannot locate ZEB.INS! Application will now terminate."), std::string::npos)
      << Output;

  WriteInstallation("TestServerNoFactory");
  Output.clear();
  Start({});
  EXPECT_EQ(Finish(), 1u);
  EXPECT_NE(Output.find("Fatal error: Cannot load design space server Prod! Application will now terminate."),
            std::string::npos)
      << Output;

  // A product that requires the ribbon: refused before its main window shows.
  fs::remove_all(FRoot / "inst/System");
  fs::create_directories(FRoot / "inst/System/registry");
  CopyDemonstrationInstallation();
  SetTestMode();
  WriteSystemFile("Demo.Workfield", "[Workfield]\nImplementedBy=DemoText\nProductName=Zeb Demonstration\n"
                                    "HRIDVersion=1.0\n\n[UI]\nRequiresRibbon=True\n");
  Output.clear();
  Start({});
  EXPECT_EQ(Finish(), 1u);
  EXPECT_NE(Output.find("Fatal error: This product requires the ribbon, which this version does not provide! "
                        "Application will now terminate."),
            std::string::npos)
      << Output;
}

// What a process of the user's leaves in the runtime folder and in the shared-memory folder.
std::vector<std::string> Leftovers(const std::string& runtimeFolder, int pid) {
  std::vector<std::string> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(runtimeFolder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.find("instance-" + std::to_string(pid) + ".") == 0) found.push_back(name);
  }
  struct stat folder;
  if (::stat(runtimeFolder.c_str(), &folder) != 0) return found;
  char tag[80];
  std::snprintf(tag, sizeof tag, "zeb-%u-%llx-%llx-", static_cast<unsigned>(::geteuid()),
                static_cast<unsigned long long>(folder.st_dev), static_cast<unsigned long long>(folder.st_ino));
  for (const auto& entry : fs::directory_iterator("/dev/shm", error))
    if (entry.path().filename().string().rfind(tag, 0) == 0) found.push_back(entry.path().string());
  return found;
}

TEST_F(Program, ACleanExitLeavesNoReceivingEndAndNoSharedBlock) {
  CopyDemonstrationInstallation();
  const std::string runtime = FRoot / "tmp/zeb";
  Start({"--ShutdownAfterStart"});
  const TInstanceAddress running = RunningInstance();
  EXPECT_FALSE(Leftovers(runtime, FChild->Pid()).empty()) << "the running program's receiving end was not found";
  const int pid = FChild->Pid();
  SendQuit(running);
  EXPECT_EQ(Finish(), 0u) << Output;
  EXPECT_EQ(Leftovers(runtime, pid), std::vector<std::string>{});

  // The start that ends right after the start leaves nothing either.
  Start({"ShutdownAfterStart"});
  const int second = FChild->Pid();
  EXPECT_EQ(Finish(), 0u) << Output;
  EXPECT_EQ(Leftovers(runtime, second), std::vector<std::string>{});
}

TEST_F(Program, AStartRemovesTheTemporariesOfWritersThatDied) {
  CopyDemonstrationInstallation();
  // Left by a process killed while it replaced the hive or a log; and files that are not such.
  const std::string registry = FRoot / "config/Korvan/registry/";
  const std::string logs = FRoot / "data/Korvan2004/";
  Start({"ShutdownAfterStart"});
  EXPECT_EQ(Finish(), 0u) << Output;
  ASSERT_TRUE(fs::exists(logs + "ZEB_Startup.log")) << "the logs are elsewhere";
  WriteTestFile(registry + "user.reg.tmp.AbC123", "half a hive");
  WriteTestFile(logs + "ZEB_Shutdown.log.tmp.Xy9Zq0", "half a log");
  WriteTestFile(FRoot / "config/Korvan2004/OptionsBackup.Ini.tmp.k3Jd9a", "half a file");
  WriteTestFile(logs + "Notes.tmp.txt", "someone's");
  WriteTestFile(registry + "other.reg.tmp.AbC12", "not of that naming");
  fs::create_symlink(FRoot / "elsewhere", logs + "link.tmp.AbC123");
  Start({"ShutdownAfterStart"});
  EXPECT_EQ(Finish(), 0u) << Output;
  EXPECT_FALSE(fs::exists(registry + "user.reg.tmp.AbC123"));
  EXPECT_FALSE(fs::exists(logs + "ZEB_Shutdown.log.tmp.Xy9Zq0"));
  EXPECT_FALSE(fs::exists(FRoot / "config/Korvan2004/OptionsBackup.Ini.tmp.k3Jd9a"));
  EXPECT_TRUE(fs::exists(logs + "Notes.tmp.txt"));
  EXPECT_TRUE(fs::exists(registry + "other.reg.tmp.AbC12"));
  EXPECT_TRUE(fs::is_symlink(logs + "link.tmp.AbC123"));
}

// A shared, world-writable configuration folder in which another user made the program's folders
// first: the start refuses, naming the folder, before it writes anything in any of them (crash
// reports, the user's tools, the resource files, the registry's lock).
TEST_F(Program, PerUserFoldersMadeByAnotherUserAreRefusedBeforeAnythingIsWritten) {
  CopyDemonstrationInstallation();
  fs::permissions(FRoot / "config", fs::perms(0777));
  const std::vector<std::string> prepared = {"config/Korvan", "config/Korvan/registry", "config/Korvan2004",
                                             "data/Korvan", "data/Korvan2004", "cache/Korvan2004"};
  for (const std::string& folder : prepared) {
    fs::create_directories(FRoot / folder);
    fs::permissions(FRoot / folder, fs::perms(0777));
    if (::chown((FRoot / folder).c_str(), 65534, 65534) != 0) GTEST_SKIP() << "needs root to hand folders to another user";
  }
  Start({"ShutdownAfterStart"});
  EXPECT_NE(Finish(), 0u) << Output;
  bool named = false;
  for (const std::string& folder : prepared)
    named = named || Output.find("The folder \"" + FRoot / folder + "\" is refused: it belongs to another user") !=
                         std::string::npos;
  EXPECT_TRUE(named) << Output;
  for (const std::string& folder : prepared)
    for (const auto& entry : fs::directory_iterator(FRoot / folder))
      EXPECT_TRUE(std::find(prepared.begin(), prepared.end(), folder + "/" + entry.path().filename().string()) !=
                  prepared.end())
          << "written into another user's folder: " << entry.path();
}

TEST_F(Program, LinksPlantedAtTheFilesItWritesAreNeverWrittenThrough) {
  CopyDemonstrationInstallation();
  // Another user's files, reachable through links in the user's own folders.
  const std::string theirs = FRoot / "other/";
  const std::string plantedHive =
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Planted]\n\"Value\"=dword:00000001\n";
  WriteTestFile(theirs + "user.reg", plantedHive);
  WriteTestFile(theirs + "precious", "precious");
  fs::permissions(theirs + "user.reg", fs::perms(0666));
  fs::create_directories(FRoot / "config/Korvan/registry");
  fs::create_symlink(theirs + "user.reg", FRoot / "config/Korvan/registry/user.reg");
  // "ZEB.$$$" is the temporary of "ZEB._RCS", the temporary of the user's resources.
  fs::create_directories(FRoot / "config/Korvan2004");
  fs::create_symlink(theirs + "precious", FRoot / "config/Korvan2004/ZEB.$$$");

  Start({"--ShutdownAfterStart"});
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ASSERT_FALSE(FChild->HasEnded()) << Output;
  FChild->RequestEnd();
  Finish();
  EXPECT_EQ(ReadTestFile(theirs + "precious"), "precious") << Output;
  EXPECT_EQ(ReadTestFile(theirs + "user.reg"), plantedHive);
  const std::string hive = FRoot / "config/Korvan/registry/user.reg";
  ASSERT_TRUE(fs::exists(hive)) << Output;
  EXPECT_FALSE(fs::is_symlink(hive));
  EXPECT_EQ(fs::status(hive).permissions(), fs::perms(0600));
  EXPECT_EQ(ReadTestFile(hive).find("Planted"), std::string::npos) << "the planted hive was taken for the user's";
}

}  // namespace

namespace {

// An extension installed by a plug-in through the extensions registry is kept between runs: the next
// start reads its installation file and routes its commands; marked for removal, the start after
// that removes it. One outside the extensions folder is never deleted, and the start names it.
TEST_F(Program, AnExtensionIsKeptBetweenRunsAndRemovedWhenMarked) {
  WriteInstallation();
  const std::string extensions = FRoot / "inst/AllUsers/ApplicationData/Korvan2004/Extensions/";
  const std::string folder = extensions + "Ext1";
  fs::create_directories(folder);
  fs::copy_file(std::string(ZEB_TEST_SERVER_FOLDER) + "TestServerRecorder.so", folder + "/ExtRec.so");
  WriteTestFile(folder + "/ExtRec.INS", "NewInsFile 1.0\nServer\n  EditorName = 'ExtRec'\n  EditorExePath = 'ExtRec.dll'\n"
                                        "  EditorDescription = 'Extension server'\nEnd\n");
  const std::string registryFile = extensions + "ExtensionsRegistry.xml";
  auto run = [&](const std::vector<std::string>& arguments, const std::vector<std::string>& extra = {}) {
    Output.clear();
    std::vector<std::string> all = arguments;
    all.push_back("ShutdownAfterStart");
    Start(all, extra);
    return Finish();
  };

  ASSERT_EQ(run({"-RProd:InstallExtension(Folder=" + folder + "|HRID=Ext1|Guid={E1}|Title=First)"}), 0u) << Output;
  const std::string saved = ReadTestFile(registryFile);
  EXPECT_NE(saved.find("<Item HRID=\"Ext1\" Guid=\"{E1}\">"), std::string::npos) << saved << Output;

  const std::string recorded = FRoot / "recorded.txt";
  ASSERT_EQ(run({"-RExtRec:Answer(X=1)"}, {"ZEB_RECORDER_FILE=" + recorded}), 0u) << Output;
  EXPECT_EQ(ReadTestFile(recorded), "Answer(X=1)\n") << Output;

  ASSERT_EQ(run({"-RProd:SetExtensionStatus(HRID=Ext1|Status=3)"}), 0u) << Output;
  EXPECT_NE(ReadTestFile(registryFile).find("<Status>3</Status>"), std::string::npos);
  ASSERT_EQ(run({}), 0u) << Output;
  EXPECT_FALSE(fs::exists(folder));
  const std::string rewritten = ReadTestFile(registryFile);
  EXPECT_EQ(rewritten.find("Ext1"), std::string::npos) << rewritten;
  EXPECT_NE(rewritten.find("<Extensions"), std::string::npos) << rewritten;

  const std::string outside = FRoot / "outside";
  WriteTestFile(outside + "/Keep.INS", "NewInsFile 1.0\nServer\n  EditorName = 'Keep'\nEnd\n");
  ASSERT_EQ(run({"-RProd:InstallExtension(Folder=" + outside + "|HRID=Out|Guid={O}|Title=Outside)",
                 "-RProd:SetExtensionStatus(HRID=Out|Status=3)"}),
            0u)
      << Output;
  SetTestMode();
  EXPECT_EQ(run({}), 1u) << Output;
  EXPECT_NE(Output.find("\"" + outside + "\" is not inside the extensions folder"), std::string::npos) << Output;
  EXPECT_TRUE(fs::exists(outside + "/Keep.INS"));
  EXPECT_NE(ReadTestFile(registryFile).find("HRID=\"Out\""), std::string::npos);
}

TEST_F(Program, AFileChangedByAnotherProgramIsOfferedForReloadWithoutAnActivation) {
  CopyDemonstrationInstallation();
  // A first run writes the preferences; the reload preference is then set to ask for every file.
  Start({"--ShutdownAfterStart"});
  SendQuit(RunningInstance());
  ASSERT_EQ(Finish(), 0u) << Output;
  std::string hive = ReadTestFile(UserHive());
  const std::string stored = "\"ReloadDocumentsModifiedOutside\"=\"AskIfModified\"";
  const size_t at = hive.find(stored);
  ASSERT_NE(at, std::string::npos) << hive;
  hive.replace(at, stored.size(), "\"ReloadDocumentsModifiedOutside\"=\"AskFirst\"");
  WriteTestFile(UserHive(), hive);
  SetTestMode();
  const std::string file = FRoot / "file1.txt";
  WriteTestFile(file, "first line\n");
  Output.clear();
  Start({file});
  // Another program keeps writing to the file until the question comes.
  for (int i = 0; i < 100 && !FChild->HasEnded(); ++i) {
    std::ofstream(file, std::ios::app) << "line " << i << "\n";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_EQ(Finish(), 1u) << Output;
  EXPECT_NE(Output.find("Running modal ConfirmNoYes The file " + file +
                        " was changed by another program. Read it again?"),
            std::string::npos)
      << Output;
}

}  // namespace
