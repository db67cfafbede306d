// Command routing through the application object to real test servers: sending, the command's
// state, failures, the command log and posted commands with the idle pass.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "tests/client/RoutingTestSupport.h"

namespace {

// Fixture that adds nothing to TRoutingTest. The tests share one path: InstallServer makes a
// server known without loading it, Send or SendCommand passes a "Server:Process" string with a
// parameter buffer, and the buffer's text afterwards shows who handled the command. A buffer that
// comes back unchanged means nobody answered. Running, LibraryLoaded, Traces and the command log
// then show the side effects, so several tests clear Traces or start their servers before the step
// they measure.
class Routing : public TRoutingTest {};

// Each process string is also sent as its own parameters, so the recorded list shows which
// spelling reached the handler and in what order. Both the "Client" part and the command name
// match without regard to case.
TEST_F(Routing, ClientCommandsRunTheHostsHandlerAndLoadNothing) {
  InstallServer("Echo");
  std::vector<std::string> ran;
  Client().ClientCommandLauncher().RegisterCommand(
      "RecordCall", [&](IServerDocumentView*, TTextBuffer& p) { ran.push_back(p.Text()); }, {});
  for (const char* process : {"Client:RecordCall", "CLIENT:RecordCall", "client:recordcall"})
    Send(process, process);
  EXPECT_EQ(ran, (std::vector<std::string>{"Client:RecordCall", "CLIENT:RecordCall", "client:recordcall"}));
  // Echo is installed but must stay untouched: a router that started servers before recognising
  // "Client" would fail here.
  EXPECT_EQ(Client().RunningServerCount(), 0);
  EXPECT_FALSE(LibraryLoaded("Echo"));
  // The host's own process control brackets the commands.
  EXPECT_EQ(Client().ClientProcessControl().ProcessDepth(), 0);
}

// The name between percent signs is a feature, not a server. The reply's "Server=Product" shows
// which server it was resolved to, and the library is loaded by the Send itself, as the check
// before it proves.
TEST_F(Routing, AFeatureServerStartsTheImplementingServerOnDemand) {
  WriteDescriptor("Product");
  InstallServer("Product", "TestServerProduct");
  EXPECT_FALSE(LibraryLoaded("Product"));
  EXPECT_EQ(Send("%Workfield%:OpenObject", "ObjectKind=LastWorkspace"),
            "Server=Product|Received=ObjectKind=LastWorkspace");
  EXPECT_NE(Running("Product"), nullptr);
  ASSERT_EQ(LoggedCommands().size(), 1u);
  // The log keeps the process string as given.
  EXPECT_NE(LoggedCommands().back().find(" %Workfield%:OpenObject (ObjectKind=LastWorkspace)"), std::string::npos);
}

// No descriptor is written here, so the feature has no implementer. A dropped command shows in
// three ways: the parameters come back as sent, the log stays empty and no server starts.
TEST_F(Routing, AFeatureNoServerImplementsIsDroppedSilently) {
  InstallServer("Echo");
  EXPECT_EQ(Send("%Workfield%:OpenObject", "ObjectKind=LastWorkspace"), "ObjectKind=LastWorkspace");
  EXPECT_EQ(Send("%NoSuchFeature%:Answer", "A=1"), "A=1");
  EXPECT_TRUE(Client().CommandsLog().empty());
  EXPECT_EQ(Client().RunningServerCount(), 0);
}

// Without a colon the whole string is the process name and the server is "All". With a colon but
// an empty server part, as in ":Answer", that default does not apply, so the log stays at one
// entry.
TEST_F(Routing, AProcessStringWithoutAColonGoesToTheServerAll) {
  InstallServer("All");
  EXPECT_EQ(Send("Answer", "X=1"), "Server=All|Received=X=1");
  // Nothing before the colon: nothing runs.
  EXPECT_EQ(Send(":Answer", "X=2"), "X=2");
  EXPECT_EQ(LoggedCommands().size(), 1u);
}

// A failed start is undone completely: the server is not listed as running and its library is
// unloaded again. The command does not reach the log either.
TEST_F(Routing, AServerThatCannotStartDropsTheCommandWithSuccess) {
  InstallServer("Broken", "TestServerNoFactory");
  EXPECT_EQ(Send("Broken:Answer", "P=1"), "P=1");
  EXPECT_EQ(Running("Broken"), nullptr);
  EXPECT_FALSE(LibraryLoaded("Broken"));
  EXPECT_TRUE(Client().CommandsLog().empty());
}

// One question and its expected answer. The flags use -1 for yes and 0 for no. A Caption of
// "current" means the caller's text was kept, an empty one that it was cleared. ExtraState is the
// text of the parameter buffer after the call, since that buffer carries the question in and the
// extra state out.
struct TStateCase {
  const char* ProcessString;
  int32_t Enabled, Checked, Visible;
  const char* Caption;
  const char* Image;
  const char* ExtraState;
};

// Echo runs while Idle is merely installed, which separates the cases: a launcher that knows the
// command fills everything in, a launcher that does not know it clears the caption, and where no
// launcher is asked the caption stays.
TEST_F(Routing, CommandState) {
  InstallServer("Echo");
  InstallServer("Idle");
  ASSERT_TRUE(Start("Echo"));
  const TStateCase cases[] = {
      {"Echo:Answer", -1, -1, -1, "Answer of Echo", "answer.bmp", "State=Extra"},
      {"ECHO:Answer", -1, -1, -1, "Answer of Echo", "answer.bmp", "State=Extra"},
      // A command the server's launcher does not know.
      {"Echo:Unknown", 0, 0, 0, "", "", "In=1"},
      // A server that is not running is asked nothing, and not started.
      {"Idle:Answer", 0, 0, 0, "current", "", "In=1"},
      {"Nobody:Answer", 0, 0, 0, "current", "", "In=1"},
      {"%Workfield%:Answer", 0, 0, 0, "current", "", "In=1"},
      // An empty server or process part: enabled and visible, without asking anyone.
      {":Answer", -1, 0, -1, "current", "", "In=1"},
      {"Idle:", -1, 0, -1, "current", "", "In=1"},
      // The host's own launcher, which knows nothing yet.
      {"Client:Unknown", 0, 0, 0, "", "", "In=1"},
  };
  for (const TStateCase& c : cases) {
    // The start values are ones that no expected answer contains: 7 for the flags and "stale.bmp"
    // for the image. An output the call forgot to set would therefore show up. The image is
    // emptied even where the caption is kept.
    TTextBuffer parameters(1024, "In=1"), caption(1024, "current"), image(1024, "stale.bmp");
    int32_t enabled = 7, checked = 7, visible = 7;
    // Unknown commands and absent servers also give S_OK: they are reported as a disabled state,
    // not as an error.
    EXPECT_EQ(Client().QueryCommandState(c.ProcessString, parameters, nullptr, enabled, checked, visible, caption,
                                         image),
              S_OK)
        << c.ProcessString;
    EXPECT_EQ(enabled, c.Enabled) << c.ProcessString;
    EXPECT_EQ(checked, c.Checked) << c.ProcessString;
    EXPECT_EQ(visible, c.Visible) << c.ProcessString;
    EXPECT_EQ(caption.Text(), c.Caption) << c.ProcessString;
    EXPECT_EQ(image.Text(), c.Image) << c.ProcessString;
    EXPECT_EQ(parameters.Text(), c.ExtraState) << c.ProcessString;
  }
  EXPECT_EQ(Running("Idle"), nullptr);
  EXPECT_FALSE(LibraryLoaded("Idle"));
}

// SendCommand turns the exception raised in the server into a failed HRESULT, while
// RunServerProcess turns the same failure back into an exception with the server's text and the
// same code.
TEST_F(Routing, ALaunchThatRaisesStillGetsItsPostProcess) {
  InstallServer("Echo");
  TTextBuffer buffer(512, "P=1");
  const HRESULT status = Client().SendCommand("Echo:Raise", buffer, nullptr);
  EXPECT_TRUE(Failed(status));
  // Pre- and post-process both ran: the depth is back where it was.
  ComPtr<IProcessControl> control;
  ASSERT_EQ(Running("Echo")->GetProcessControl(control.Put()), S_OK);
  // Starts at -1 so that a call that writes nothing cannot pass for a depth of 0.
  int32_t depth = -1;
  control->GetProcessDepth(depth);
  EXPECT_EQ(depth, 0);
  EXPECT_EQ(LoggedCommands().size(), 1u) << "the failed command is in the log";

  // The caller's helper raises the server's own message.
  try {
    RunServerProcess("Echo:Raise", buffer, nullptr);
    ADD_FAILURE() << "RunServerProcess did not raise";
  } catch (const EOleError& e) {
    EXPECT_EQ(e.Message(), "Raised by Echo");
    EXPECT_EQ(e.ErrorCode(), status);
  }
  // Asked again after the second failure, because a missed post-process on the raising path would
  // leave the depth at 1.
  control->GetProcessDepth(depth);
  EXPECT_EQ(depth, 0);
}

TEST_F(Routing, RunProcessSendsAPrivateCopyInTheCurrentView) {
  InstallServer("Echo");
  // Called for its effect: RunProcess works through the application object and does nothing when
  // there is none, as the second half of the test shows.
  Client();
  RunProcess("Echo:Capacity", "Abc=1");
  ASSERT_EQ(LoggedCommands().size(), 1u);
  EXPECT_NE(LoggedCommands().back().find("Echo:Capacity (Abc=1)"), std::string::npos);
  // Without an application object nothing happens.
  DestroyClient();
  EXPECT_NO_THROW(RunProcess("Echo:Capacity", "Abc=1"));
  TTextBuffer buffer(16, "x");
  EXPECT_NO_THROW(RunServerProcess("Echo:Capacity", buffer, nullptr));
  EXPECT_EQ(buffer.Text(), "x");
}

// Checks the form of a log line: hours, minutes, seconds and milliseconds, a space, the process
// string, and the parameters in parentheses if there are any. The next test reaches the limit.
TEST_F(Routing, TheCommandLogKeepsTheLast500Commands) {
  InstallServer("A");
  Send("A:B", "P=1");
  Send("A:B");
  const std::vector<std::string> lines = LoggedCommands();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\d\d:\d\d:\d\d\.\d\d\d A:B \(P=1\))"))) << lines[0];
  EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(\d\d:\d\d:\d\d\.\d\d\d A:B)")))
      << "no parameters, no parentheses: " << lines[1];
}

// The numbered parameters identify the entries. N=0 to N=499 fill the log to exactly 500 with N=0
// in front; N=500 then pushes N=0 out, the size stays 500 and N=1 becomes the front.
TEST_F(Routing, AfterMoreThan500CommandsTheOldestAreGone) {
  for (int i = 0; i < 500; ++i) Send("Client:Count", "N=" + std::to_string(i));
  ASSERT_EQ(Client().CommandsLog().size(), 500u);
  EXPECT_NE(Client().CommandsLog().front().find("(N=0)"), std::string::npos);
  Send("Client:Count", "N=500");
  ASSERT_EQ(Client().CommandsLog().size(), 500u);
  EXPECT_NE(Client().CommandsLog().front().find("(N=1)"), std::string::npos) << "the first command is gone";
  EXPECT_NE(Client().CommandsLog().back().find("Client:Count (N=500)"), std::string::npos);
}

// Every command to a running server logs its start request in the start-up log: the log's file is
// opened once for all of them and holds every line at once, and what the logs keep in memory stays
// bounded however many commands come.
TEST_F(Routing, ManyCommandsOpenTheStartupLogOnceAndKeepBoundedMemory) {
  InstallServer("Echo");
  ASSERT_TRUE(Start("Echo"));
  int opens = 0;
  // Set before the log is created, so that the first opening of the file is counted too.
  SetLogFileOpenObserver([&](const std::string&) { ++opens; });
  CreateStartupLog();
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(Send("Echo:Answer", "N=1"), "Server=Echo|Received=N=1");
  // Reads the file through a second stream while the log is still in use, so lines held back in a
  // buffer would be missing from the 1000.
  std::ifstream file(StartupLogPath());
  int lines = 0;
  for (std::string line; std::getline(file, line);) lines += line.ends_with(" Starting server Echo") ? 1 : 0;
  EXPECT_EQ(lines, 1000);
  EXPECT_EQ(opens, 1);

  // Starts the memory check from an empty log. The messages kept in memory and the command log
  // have separate limits, and both are checked after the same 100000 commands.
  ClearStartupLogs();
  for (int i = 0; i < 100000; ++i) ASSERT_EQ(Send("Echo:Answer", "N=2"), "Server=Echo|Received=N=2");
  EXPECT_EQ(StartupLogMessages().size(), kKeptLogMessages);
  EXPECT_EQ(StartupLogMessages().back(), "Starting server Echo");
  EXPECT_EQ(Client().CommandsLog().size(), 500u);
}

TEST_F(Routing, PostedCommandsRunOnePerIdlePassBeforeTheServersIdleCalls) {
  InstallServer("First");
  InstallServer("Second");
  ASSERT_TRUE(Start("First"));
  ASSERT_TRUE(Start("Second"));
  // Posting only queues: the count is 2 before the first idle pass and neither command has run.
  EXPECT_EQ(Client().PostCommand("Client:Trace", "Posted=1", 0, nullptr), S_OK);
  EXPECT_EQ(Client().PostCommand("Client:Trace", "Posted=2", 0, nullptr), S_OK);
  EXPECT_EQ(Client().PostedCommandCount(), 2);
  Traces.clear();

  // Each inner list is one pass. It takes at most one command from the front of the queue and then
  // calls both servers, so two commands need two passes and the third has idle calls alone.
  const std::vector<std::vector<std::string>> passes = {
      {"Posted=1", "Idle=First", "Idle=Second"},
      {"Posted=2", "Idle=First", "Idle=Second"},
      {"Idle=First", "Idle=Second"},
  };
  for (const auto& expected : passes) {
    EXPECT_EQ(Client().RunIdlePass(), S_OK);
    EXPECT_EQ(Traces, expected);
    Traces.clear();
  }
  EXPECT_EQ(Client().PostedCommandCount(), 0);
}

TEST_F(Routing, APostedCommandKeepsItsWholeParameters) {
  InstallServer("Echo");
  // The value ends in a two-byte UTF-8 character, so the text is 5 bytes long but 4 characters. A
  // copy sized by characters would lose the last byte, and the log entry would not match.
  ASSERT_EQ(Client().PostCommand("Echo:Capacity", "Ab=\xC3\xA9", 0, nullptr), S_OK);
  ASSERT_EQ(Client().RunIdlePass(), S_OK);
  ASSERT_EQ(LoggedCommands().size(), 1u);
  EXPECT_NE(LoggedCommands().back().find("Echo:Capacity (Ab=\xC3\xA9)"), std::string::npos);
}

TEST_F(Routing, AFailingPostedCommandFailsItsPassAndTheQueueMovesOn) {
  InstallServer("Echo");
  Client().PostCommand("Echo:Raise", "", 0, nullptr);
  Client().PostCommand("Client:Trace", "Posted=2", 0, nullptr);
  // The failing command is taken off the queue although its pass fails, so the count drops from 2
  // to 1. Were it kept, it would block "Posted=2" in the passes that follow.
  EXPECT_TRUE(Failed(Client().RunIdlePass()));
  EXPECT_EQ(Client().PostedCommandCount(), 1);
  Traces.clear();
  EXPECT_EQ(Client().RunIdlePass(), S_OK);
  EXPECT_EQ(Traces, (std::vector<std::string>{"Posted=2", "Idle=Echo"}));
}

}  // namespace
