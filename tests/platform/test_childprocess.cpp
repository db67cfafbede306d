/*
 * Runs real programs and small shell scripts through the child process layer, and checks command
 * line splitting, program lookup and the lookup of the test program's own exports. Most process
 * tests fill in the options, start the child with an error string, wait for it with a limit, and
 * then compare output and exit code. Scripts and output files live in a scratch folder that goes
 * away with its object. Tests that end a group learn a grandchild's process id from the shell and
 * then watch /proc until it is gone. The current folder and PATH belong to the whole process, so
 * the tests that change them put them back before checking results.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ChildProcess.h"
#include "platform/ExportBinding.h"

// Looked up by its plain name further down, so it needs C linkage to avoid name mangling and
// default visibility to stay exported. Inside the unnamed namespace it would have internal linkage
// and could not be found.
extern "C" __attribute__((visibility("default"))) int ZebTestExport_Twice(int v) { return 2 * v; }

namespace {

using namespace std::chrono_literals;

// A scratch folder removed at the end of the test.
class TScratchDir {
 public:
  TScratchDir() {
    // The array must be writable: mkdtemp replaces the X characters in place. If it fails, the
    // path stays empty.
    char pattern[] = "/tmp/zeb-test-proc-XXXXXX";
    path_ = ::mkdtemp(pattern) ? pattern : "";
  }
  ~TScratchDir() {
    // The quotes keep the path one word for the shell. With an empty path the command gets an
    // empty name and removes nothing.
    std::string cmd = "rm -rf '" + path_ + "'";
    (void)!std::system(cmd.c_str());
  }
  const std::string& Path() const { return path_; }
  std::string Write(const std::string& name, const std::string& text, mode_t mode) const {
    std::string p = path_ + "/" + name;
    // The temporary stream is closed at the end of this statement, so the text is complete, and
    // the file no longer open for writing, before a test runs it as a script.
    std::ofstream(p) << text;
    ::chmod(p.c_str(), mode);
    return p;
  }

 private:
  std::string path_;
};

// Runs a program to its end and answers its captured output.
std::string RunCaptured(TChildProcessOptions o, uint32_t* exitCode = nullptr) {
  // The options were passed by value, so switching on capture does not change the caller's copy.
  o.CaptureOutput = true;
  TChildProcess p;
  std::string error;
  // The failure text takes the place of the output, so a comparison in the test prints the reason.
  // The exit code is left untouched in this case.
  if (!p.Start(o, error)) return "<not started: " + error + ">";
  std::string out;
  char buf[256];
  for (;;) {
    // Called this way, the wait can also return before the child has ended. Each pass then empties
    // the pipe and waits again, so a child with much output is not stuck on a full pipe. The ten
    // seconds apply to each wait, not to the whole run.
    auto r = p.Wait(10000, true);
    long n;
    while ((n = p.ReadAvailable(buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    if (r == TChildProcess::TWaitResult::Ended || r == TChildProcess::TWaitResult::TimedOut) break;
  }
  // Picks up bytes that arrived after the last read inside the loop.
  long n;
  while ((n = p.ReadAvailable(buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  if (exitCode) *exitCode = p.ExitCode();
  return out;
}

// Polls for up to 500 times 10 ms, about five seconds. A process counts as gone when its stat file
// cannot be read or when it is a zombie, since a killed orphan may wait a while for its new parent
// to reap it.
bool ProcessGone(int pid) {
  for (int i = 0; i < 500; ++i) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    // The program name stands in parentheses and may itself hold spaces or brackets, so the last
    // bracket is the one to search for. In "12 (sleep) Z 1" it is at index 9 and the state letter
    // at 11.
    auto close = line.rfind(')');
    if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z') return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

TEST(WindowsCommandLine, SplitsByTheWindowsRules) {
  using V = std::vector<std::string>;
  struct TCase {
    const char* line;
    V args;
  };
  // Backslashes matter only before a quote: each pair gives one, and an odd one left over makes
  // the quote literal. Three before a quote thus give one backslash and a quote, while two give
  // one backslash and let the quote close. A doubled quote inside quotes gives one quote, an empty
  // pair gives an empty argument, and an unclosed quote runs to the end of the line.
  const TCase cases[] = {
      {"", V{}},
      {"   ", V{}},
      {R"("C:\Program Files\a.exe" -x "b c")", V{R"(C:\Program Files\a.exe)", "-x", "b c"}},
      {R"(C:\dir\p.exe x)", V{R"(C:\dir\p.exe)", "x"}},
      {"prog \t a  b ", V{"prog", "a", "b"}},
      {R"(prog a\\\"b)", V{"prog", R"(a\"b)"}},
      {R"(prog "a\\" b)", V{"prog", R"(a\)", "b"}},
      {R"(prog a\b\\c)", V{"prog", R"(a\b\\c)"}},
      {R"(prog "say ""hi""")", V{"prog", R"(say "hi")"}},
      {R"(prog "" x)", V{"prog", "", "x"}},
      {R"(prog a"b c"d)", V{"prog", "ab cd"}},
      {R"("/opt/my tools/zip)", V{"/opt/my tools/zip"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitWindowsCommandLine(c.line), c.args) << c.line;
}

TEST(ProgramFiles, BareNamesAlongTheSearchPathOnly) {
  TScratchDir dir;
  dir.Write("tool", "#!/bin/sh\n", 0755);
  dir.Write("plain", "", 0644);
  // The empty entry in the middle is passed over and the search goes on to the folder after it.
  EXPECT_EQ(FindProgramFile("tool", "/nonexistent::" + dir.Path()), dir.Path() + "/tool");
  EXPECT_EQ(FindProgramFile("tool", dir.Path() + "/"), dir.Path() + "/tool");
  EXPECT_EQ(FindProgramFile("plain", dir.Path()), "") << "not executable";
  // A name containing a slash is taken as a path of its own: it is found with an empty search
  // path, and a missing one is not looked for in /bin.
  EXPECT_EQ(FindProgramFile(dir.Path() + "/tool", ""), dir.Path() + "/tool");
  EXPECT_EQ(FindProgramFile(dir.Path() + "/missing", "/bin"), "");

  // An empty entry never means the current folder.
  char old[4096];
  ASSERT_NE(::getcwd(old, sizeof old), nullptr);
  // The current folder now holds an executable of the wanted name, so reading an empty entry as
  // the current folder would find it.
  ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
  std::string found = FindProgramFile("tool", ":/nonexistent:");
  ASSERT_EQ(::chdir(old), 0);
  EXPECT_EQ(found, "");
}

TEST(ProgramFiles, TheProcessesOwnSearchPathFollowsTheSameRule) {
  TScratchDir dir;
  dir.Write("tool", "#!/bin/sh\n", 0755);
  const char* saved = std::getenv("PATH");
  // The value is copied because the pointer from getenv may not survive the setenv calls below.
  const std::string old = saved ? saved : "";
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
  ::setenv("PATH", ("/nonexistent::" + dir.Path()).c_str(), 1);
  const std::string found = FindProgramOnPath("tool");
  ::setenv("PATH", "::", 1);
  const std::string fromEmptyEntries = FindProgramOnPath("tool");
  ::unsetenv("PATH");
  const std::string withoutPath = FindProgramOnPath("tool");
  // The pointer serves only to tell an unset PATH from an empty one. PATH has to be back before
  // the scratch folder is destroyed, as its removal runs rm through the shell.
  saved ? ::setenv("PATH", old.c_str(), 1) : ::unsetenv("PATH");
  ASSERT_EQ(::chdir(cwd), 0);
  EXPECT_EQ(found, dir.Path() + "/tool");
  EXPECT_EQ(fromEmptyEntries, "") << "an empty entry never means the current folder";
  EXPECT_EQ(withoutPath, "");
}

TEST(ChildProcess, StartDetachedAnswersWhetherTheProgramStarted) {
  TScratchDir dir;
  EXPECT_FALSE(StartDetached({}));
  EXPECT_FALSE(StartDetached({dir.Path() + "/missing"}));
  EXPECT_FALSE(StartDetached({dir.Write("plain", "", 0644)})) << "not executable";
  const std::string script = dir.Write("mark", "#!/bin/sh\necho \"$1\" > \"$2\"\n", 0755);
  ASSERT_TRUE(StartDetached({script, "started", dir.Path() + "/out"}));
  std::string text;
  // A detached program leaves nothing to wait on, so the file is polled for about five seconds.
  // The shell creates the file before echo fills it, hence the repeat while the text is empty.
  for (int i = 0; i < 500 && text.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream file(dir.Path() + "/out");
    std::getline(file, text);
  }
  EXPECT_EQ(text, "started") << "the arguments reach the detached program";
}

TEST(ChildProcess, ArgumentsReachTheProgramUntouchedWithoutAShell) {
  TChildProcessOptions o;
  o.Program = "printf";
  // The first argument is the program's own name. A shell would split, expand or run parts of the
  // last two; here they must arrive character for character.
  o.Arguments = {"printf", "%s|%s", "a;b $(id) *", "\"q\" 'x'"};
  uint32_t code = 99;
  EXPECT_EQ(RunCaptured(o, &code), "a;b $(id) *|\"q\" 'x'");
  EXPECT_EQ(code, 0u);
}

TEST(ChildProcess, CapturesBothStreamsWithEmptyInputAndGivesTheExitCode) {
  TChildProcessOptions o;
  o.Program = "/bin/sh";
  // The cat ends at once only because standard input is empty; with an inherited input it could
  // wait for ever. Both streams go into the same capture, in the order they were written.
  o.Arguments = {"sh", "-c", "printf out; printf err >&2; cat; exit 3"};
  uint32_t code = 0;
  EXPECT_EQ(RunCaptured(o, &code), "outerr");
  EXPECT_EQ(code, 3u);
}

TEST(ChildProcess, EnvironmentWorkingFolderAndPathFromTheEnvironment) {
  TScratchDir dir;
  dir.Write("ztool", "#!/bin/sh\nprintf 'ztool in %s with A=%s' \"$PWD\" \"$A\"\n", 0755);
  const std::string callerPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  TChildProcessOptions o;
  o.Program = "ztool";
  o.UseEnvironment = true;
  // The search path is recognised although its name is not in capitals, and the program is looked
  // for along it instead of the caller's PATH.
  o.Environment = {"A=1", "Path=" + dir.Path() + ":/bin:/usr/bin"};
  o.WorkingFolder = "/";
  EXPECT_EQ(RunCaptured(o), "ztool in / with A=1");
  EXPECT_EQ(std::getenv("PATH") ? std::getenv("PATH") : "", callerPath) << "the caller's PATH is left alone";

  o.Environment = {"A=1", "PATH=/nonexistent"};
  TChildProcess p;
  std::string error;
  EXPECT_FALSE(p.Start(o, error)) << "looked for along the environment's PATH only";
  EXPECT_NE(error.find("ztool"), std::string::npos) << error;
  EXPECT_EQ(p.StartErrorCode(), ENOENT);

  TChildProcessOptions e;
  e.Program = "/usr/bin/env";
  e.UseEnvironment = true;
  // The given environment replaces the inherited one instead of adding to it, so env prints
  // exactly one line.
  e.Environment = {"ONLY=this"};
  EXPECT_EQ(RunCaptured(e), "ONLY=this\n");
}

TEST(ChildProcess, StartFailuresNameTheProgram) {
  TScratchDir dir;
  const std::string plain = dir.Write("plain", "data", 0644);
  const std::string noInterpreter = dir.Write("broken", "#!/nonexistent/interpreter\n", 0755);
  // Three different failures: no such file, a file without execute permission, and an executable
  // script whose interpreter does not exist. The last looks startable until the system tries to
  // run it, yet it must still be reported by Start.
  for (const std::string& program : {dir.Path() + "/missing", plain, noInterpreter}) {
    TChildProcessOptions o;
    o.Program = program;
    TChildProcess p;
    std::string error;
    EXPECT_FALSE(p.Start(o, error)) << program;
    EXPECT_NE(error.find(program), std::string::npos) << error;
    EXPECT_NE(p.StartErrorCode(), 0);
    EXPECT_FALSE(p.Started());
  }
}

TEST(ChildProcess, SeesNoOtherDescriptorOfTheCaller) {
  int leaky = ::open("/dev/null", O_RDONLY);  // deliberately without close-on-exec
  // Descriptors 0 to 2 are the standard streams, which the child has anyway; a lower number here
  // would make the check meaningless.
  ASSERT_GE(leaky, 3);
  TChildProcessOptions o;
  o.Program = "/bin/sh";
  o.Arguments = {"sh", "-c", "[ -e /proc/self/fd/" + std::to_string(leaky) + " ] && printf leaked || printf clean"};
  EXPECT_EQ(RunCaptured(o), "clean");
  ::close(leaky);
}

TEST(ChildProcess, KillEndsTheWholeGroup) {
  TChildProcessOptions o;
  o.Program = "/bin/sh";
  // The shell puts a second process in the background, prints its id and stays waiting, so the
  // group has two members when it is killed.
  o.Arguments = {"sh", "-c", "sleep 60 & printf '%s\\n' $!; wait"};
  o.CaptureOutput = true;
  TChildProcess p;
  std::string error;
  ASSERT_TRUE(p.Start(o, error)) << error;
  std::string out;
  char buf[64];
  auto until = std::chrono::steady_clock::now() + 10s;
  // Reads until the line is complete, so the process id is not taken from half a number. The
  // deadline keeps a silent child from hanging the test.
  while (out.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
    p.Wait(100, true);
    long n = p.ReadAvailable(buf, sizeof buf);
    if (n > 0) out.append(buf, static_cast<std::size_t>(n));
  }
  ASSERT_NE(out.find('\n'), std::string::npos);
  int grandchild = std::stoi(out);
  EXPECT_FALSE(p.HasEnded());
  EXPECT_TRUE(p.Kill());
  EXPECT_EQ(p.Wait(10000), TChildProcess::TWaitResult::Ended);
  // Death by a signal is reported as 128 plus its number, here 128 + 9 = 137.
  EXPECT_EQ(p.ExitCode(), 128u + SIGKILL);
  EXPECT_TRUE(ProcessGone(grandchild)) << "the program's own children go with it";
  EXPECT_FALSE(p.Kill()) << "a reaped child is never signalled";
}

TEST(ChildProcess, JobHoldsItsChildrenInOneGroup) {
  TProcessJob job;
  // Before the first child starts the job has no group: its id is 0 and there is nothing to
  // terminate.
  EXPECT_EQ(job.GroupId(), 0);
  EXPECT_FALSE(job.Terminate());
  TChildProcessOptions o;
  o.Program = "/bin/sleep";
  o.Arguments = {"sleep", "60"};
  o.Job = &job;
  TChildProcess a, b;
  std::string error;
  ASSERT_TRUE(a.Start(o, error)) << error;
  ASSERT_TRUE(b.Start(o, error)) << error;
  // The first child founds the group with its own process id, and the second joins it.
  EXPECT_EQ(job.GroupId(), a.Pid());
  EXPECT_EQ(::getpgid(b.Pid()), a.Pid());
  EXPECT_TRUE(job.Terminate());
  EXPECT_EQ(a.Wait(10000), TChildProcess::TWaitResult::Ended);
  // Both waits are needed before the next start: only when the group has no process left can
  // another child found a new one.
  EXPECT_EQ(b.Wait(10000), TChildProcess::TWaitResult::Ended);

  // Once every process of the job ended, the next child founds the group anew.
  TChildProcess c;
  ASSERT_TRUE(c.Start(o, error)) << error;
  EXPECT_EQ(job.GroupId(), c.Pid());
  EXPECT_TRUE(c.Kill());
}

TEST(ChildProcess, TimedWaitAndRequestEnd) {
  TChildProcessOptions o;
  o.Program = "/bin/sleep";
  o.Arguments = {"sleep", "60"};
  TChildProcess p;
  std::string error;
  ASSERT_TRUE(p.Start(o, error)) << error;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(p.Wait(150), TChildProcess::TWaitResult::TimedOut);
  // Asks for slightly less than the 150 ms limit, which leaves room for rounding in the timer.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 140ms);
  EXPECT_EQ(p.ExitCode(), STILL_ACTIVE);
  EXPECT_TRUE(p.RequestEnd());
  EXPECT_EQ(p.Wait(10000), TChildProcess::TWaitResult::Ended);
  // The request is a SIGTERM, giving 128 + 15 = 143, unlike the SIGKILL that Kill sends.
  EXPECT_EQ(p.ExitCode(), 128u + SIGTERM);
}

TEST(ChildProcess, StreamsIntoTwoFilesAndTheirLinksAreNotFollowed) {
  TScratchDir dir;
  TChildProcessOptions o;
  o.Program = "/bin/sh";
  o.Arguments = {"sh", "-c", "read line; echo \"out:$line\"; echo err >&2; exit 3"};
  // The old text is longer than the new, so leftovers would show if the file were not emptied
  // before writing.
  o.StdOutputFile = dir.Write("out.txt", "old text that is longer than the new one\n", 0600);
  o.StdErrorFile = dir.Path() + "/err.txt";  // created by the child
  TChildProcess p;
  std::string error;
  ASSERT_TRUE(p.Start(o, error)) << error;
  EXPECT_TRUE(p.WaitOrEndGroup(10000));
  EXPECT_EQ(p.ExitCode(), 3u);
  auto read = [](const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(read(o.StdOutputFile), "out:\n");  // standard input is empty
  EXPECT_EQ(read(o.StdErrorFile), "err\n");
  struct stat st {};
  ASSERT_EQ(::stat(o.StdErrorFile.c_str(), &st), 0);
  // A file the child start creates is readable and writable by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const std::string target = dir.Write("target.txt", "kept\n", 0600);
  const std::string link = dir.Path() + "/link.txt";
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  o.StdOutputFile = link;
  TChildProcess q;
  // The start fails on the link itself, before anything is written: the file it points to is not
  // even emptied.
  EXPECT_FALSE(q.Start(o, error));
  EXPECT_EQ(read(target), "kept\n");
}

TEST(ChildProcess, AWaitPastItsLimitEndsTheWholeGroup) {
  TScratchDir dir;
  TChildProcessOptions o;
  o.Program = "/bin/sh";
  o.Arguments = {"sh", "-c", "sleep 60 & echo $! > pid.txt; wait"};
  o.WorkingFolder = dir.Path();
  o.StdOutputFile = dir.Path() + "/out.txt";
  TChildProcess p;
  std::string error;
  ASSERT_TRUE(p.Start(o, error)) << error;
  const std::string pidFile = dir.Path() + "/pid.txt";
  auto until = std::chrono::steady_clock::now() + 10s;
  std::string pidText;
  // Waits for the process id before the short limit below starts to run; otherwise the group could
  // be killed before the shell had written it.
  while (pidText.empty() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(10ms);
    std::ifstream in(pidFile);
    std::getline(in, pidText);
  }
  ASSERT_FALSE(pidText.empty());
  // The programs sleep for 60 seconds, so 100 ms must run out. False means the limit passed, and
  // by then the group has been killed and the child reaped.
  EXPECT_FALSE(p.WaitOrEndGroup(100));
  EXPECT_TRUE(p.HasEnded());
  EXPECT_EQ(p.ExitCode(), 128u + SIGKILL);
  EXPECT_TRUE(ProcessGone(std::stoi(pidText)));
}

TEST(ChildProcess, ANewSessionIsItsOwnAndOutlivesTheDetachedObject) {
  TScratchDir dir;
  TChildProcessOptions o;
  o.Program = "/bin/sleep";
  o.Arguments = {"sleep", "60"};
  o.NewSession = true;
  // Kept outside the block, because the process must still be reachable after the object is
  // destroyed.
  int pid = 0;
  {
    TChildProcess p;
    std::string error;
    ASSERT_TRUE(p.Start(o, error)) << error;
    pid = p.Pid();
    // The leader of a new session has its own process id as session id and as group id.
    EXPECT_EQ(::getsid(pid), pid);
    EXPECT_EQ(::getpgid(pid), pid);
    p.Detach();
  }
  // Signal 0 delivers nothing and only asks whether the process exists. The real signal afterwards
  // keeps the sleeper from outliving the test.
  EXPECT_EQ(::kill(pid, 0), 0) << "a detached child runs on";
  ::kill(pid, SIGKILL);
}

TEST(ExportBinding, FindsTheProgramsOwnExportsByName) {
  using TTwice = int (*)(int);
  TTwice twice = BindProgramExport<TTwice>("ZebTestExport_Twice");
  ASSERT_NE(twice, nullptr);
  EXPECT_EQ(twice(21), 42);
  EXPECT_EQ(FindProgramExport("ZebTestExport_Missing"), nullptr);
  EXPECT_EQ(FindProgramExport(""), nullptr);
}

}  // namespace
