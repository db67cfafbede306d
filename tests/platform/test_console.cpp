/*
 * Runs real programs through TConsoleAppWrapper and RunConsoleApplication and checks the texts
 * they deliver, the code a run returns and how it ends. Output tests feed formats to printf
 * through RunPrintf; most process tests write a small shell script into a TScratchDir and start
 * that. Both callbacks of a TDelivered append to one list, so an expected value fixes the order
 * across both kinds of text. The callbacks point into objects of the test, so those must outlive
 * the run.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/RT_OSError.h"
#include "common/Rt_ConsoleApplication.h"

namespace {

using namespace std::chrono_literals;
using V = std::vector<std::string>;

// Collects what a run delivers, in order, marked "new:" or "upd:".
struct TDelivered {
  V all;
  // The returned function keeps a pointer to this object, so the object must neither move nor die
  // before the run has ended.
  TConsoleTextEvent NewLine() {
    return [this](const std::string& t) { all.push_back("new:" + t); };
  }
  TConsoleTextEvent Update() {
    return [this](const std::string& t) { all.push_back("upd:" + t); };
  }
};

// printf writes exactly the bytes of its format, so it stands in for any console program's output.
V RunPrintf(const std::string& format, TEncodingType encoding = TEncodingType::OSDefault) {
  TDelivered d;
  // The quotes keep a format with blanks in one parameter. Its backslash sequences pass through
  // untouched, and printf itself turns them into bytes.
  TConsoleAppWrapper w("/usr/bin/printf", false, nullptr, true, d.NewLine(), d.Update(), "", "",
                       "\"" + format + "\"");
  EXPECT_EQ(w.Execute(30, false, encoding, 0, 0), 0u) << format;
  return d.all;
}

class TScratchDir {
 public:
  TScratchDir() {
    char pattern[] = "/tmp/zeb-test-console-XXXXXX";
    // mkdtemp writes the final name into the array, which is why the pattern is a writable local
    // and not a literal. If it fails, the path stays empty.
    path_ = ::mkdtemp(pattern) ? pattern : "";
  }
  ~TScratchDir() {
    std::string cmd = "rm -rf '" + path_ + "'";
    (void)!std::system(cmd.c_str());
  }
  const std::string& Path() const { return path_; }
  std::string Script(const std::string& name, const std::string& body) const {
    std::string p = path_ + "/" + name;
    // The stream is a temporary that closes at the end of this statement, so the script is
    // completely written before anything can start it.
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    ::chmod(p.c_str(), 0755);
    return p;
  }

 private:
  std::string path_;
};

TEST(ConsoleOutput, CarriageReturnsLineFeedsAndTheLengthLimitCutTheTexts) {
  struct TCase {
    const char* what;
    std::string format;
    V delivered;
  };
  // A carriage return ends a text; a line feed only makes the next text a new line. In the first
  // case 50% and 60% end at their CR as updates, the LF turns "done" into a new line, and the end
  // of the output delivers the empty rest as an update.
  const TCase cases[] = {
      {"progress rewrites, then a new line", R"(50%%\r60%%\r\ndone\r)",
       V{"upd:50%", "upd:60%", "new:done", "upd:"}},
      {"CR LF line ends: the first line is an update", R"(one\r\ntwo\r\n)", V{"upd:one", "new:two", "new:"}},
      {"LF alone joins until the end", R"(a\nb\n)", V{"new:ab"}},
      {"a held file name joins the next text", R"(File: a.txt\r\n    cannot be opened \r\n)",
       V{"new:File: a.txt: cannot be opened", "new:"}},
      {"so does a text ending in file Not found", R"(x.dat file Not found\r\nnext\r)",
       V{"new:x.dat file Not found: next", "upd:"}},
      {"a later held text replaces the earlier", R"(File: a\rFile: b\rmsg\r)", V{"upd:File: b: msg", "upd:"}},
  };
  for (const auto& c : cases) EXPECT_EQ(RunPrintf(c.format), c.delivered) << c.what;
}

// 600 bytes are cut into 513 and 87. The second part has no line end and comes when the output
// ends; without a line feed both are updates.
TEST(ConsoleOutput, ALongLineArrivesAs513BytesAndTheRest) {
  V got = RunPrintf(std::string(600, 'a'));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], "upd:" + std::string(513, 'a'));
  EXPECT_EQ(got[1], "upd:" + std::string(87, 'a'));
}

TEST(ConsoleOutput, DecodesUtf8OrWindows1252) {
  // Octal 303 204 is the UTF-8 form of U+00C4.
  EXPECT_EQ(RunPrintf(R"(\303\204\r)"), (V{"upd:\u00c4", "upd:"})) << "valid UTF-8 stays";
  // Byte 304 followed by a blank is not valid UTF-8, so the text is read as Windows-1252, where
  // 304 is U+00C4 and 200 is the euro sign.
  EXPECT_EQ(RunPrintf(R"(\304 \200\r)"), (V{"upd:\u00c4 \u20ac", "upd:"})) << "else Windows-1252";
  // With UTF-8 demanded there is no fallback: the bad byte becomes U+FFFD and the x after it
  // survives.
  EXPECT_EQ(RunPrintf(R"(\304x\r)", TEncodingType::UTF8), (V{"upd:\ufffdx", "upd:"}));
}

TEST(ConsoleApp, ProgramPathAndParametersFollowTheWindowsRules) {
  TScratchDir dir;
  ASSERT_EQ(::mkdir((dir.Path() + "/my tools").c_str(), 0700), 0);
  const std::string tool = dir.Script("my tools/show", R"(for a in "$@"; do printf '[%s]' "$a"; done; printf '\r')");
  // The folder name holds a blank, so the path is tried bare, quoted, and with an opening quote
  // that is never closed.
  for (const std::string& path : {tool, "\"" + tool + "\"", "\"" + tool}) {
    TDelivered d;
    uint32_t code = RunConsoleApplication(path, R"(one "two three" fo\"ur)", "", "", true, d.NewLine(), d.Update());
    EXPECT_EQ(code, 0u) << path;
    EXPECT_EQ(d.all, (V{"upd:[one][two three][fo\"ur]", "upd:"})) << path;
  }
}

TEST(ConsoleApp, EnvironmentBlockIsTheWholeEnvironmentAndItsPathIsSearched) {
  TScratchDir dir;
  dir.Script("ztool", R"(printf '%s|%s|%s\r' "$A" "$Path" "$HOME")");
  const std::string callerPath = std::getenv("PATH");
  std::string pathDuringRun;
  TDelivered d;
  auto update = d.Update();
  // The lengths are given because the block holds NUL bytes, at which a plain literal would end:
  // "A=1", NUL and "Path=" make 9 bytes. Two NULs close the block.
  TConsoleAppWrapper w("ztool", false, nullptr, true, d.NewLine(),
                       [&](const std::string& t) {
                         // Read inside the callback, while the program's run is still under way.
                         pathDuringRun = std::getenv("PATH");
                         update(t);
                       },
                       "", std::string("A=1\0Path=", 9) + dir.Path() + std::string("\0\0", 2), "");
  EXPECT_EQ(w.Execute(30, false, TEncodingType::OSDefault, 0, 0), 0u);
  EXPECT_EQ(d.all, (V{"upd:1|" + dir.Path() + "|", "upd:"})) << "found along the block's Path; no HOME";
  EXPECT_EQ(pathDuringRun, callerPath) << "the caller's PATH never changes, not even during the run";

  // A block without PATH: the program is looked for along the caller's PATH, and the block stays whole.
  TDelivered e;
  EXPECT_EQ(RunConsoleApplication("printf", "\"%s\\r\" \"$B\"", std::string("B=2\0", 4), "", true, e.NewLine(),
                                  e.Update()),
            0u);
  EXPECT_EQ(e.all, (V{"upd:$B", "upd:"})) << "no shell expands the parameters";
  EXPECT_EQ(std::getenv("PATH"), callerPath);
}

TEST(ConsoleApp, StartFailuresRaiseTheSystemError) {
  TDelivered d;
  try {
    RunConsoleApplication("/nonexistent/tool", "", "", "", true, d.NewLine(), d.Update());
    FAIL() << "no error raised";
  } catch (const EOSError& e) {
    EXPECT_EQ(e.ErrorCode(), ENOENT);
    EXPECT_NE(e.Message().find("/nonexistent/tool"), std::string::npos) << e.Message();
  }
  // An entry without an equals sign is refused with an exception, though printf itself could be
  // found.
  EXPECT_THROW(RunConsoleApplication("printf", "x", std::string("NOEQUALS\0\0", 10), "", true, {}, {}), Exception);
  TConsoleAppWrapper w("/nonexistent/tool", false, nullptr, true, {}, {}, "", "", "");
  EXPECT_THROW(w.Execute(30, false, TEncodingType::OSDefault, 0, 0), EOSError);
  EXPECT_FALSE(w.Executing());
  // A run still marked as under way would make this call return 0 instead of raising.
  EXPECT_THROW(w.Execute(30, false, TEncodingType::OSDefault, 0, 0), EOSError) << "no run was left under way";
}

TEST(ConsoleApp, TimeOutReturnsTheStillRunningCodeAndEndsTheProgram) {
  TScratchDir dir;
  // exec keeps the shell's process id, so the printed number is that of the sleeping program
  // itself.
  const std::string tool = dir.Script("hang", "printf '%s\\r' $$; exec sleep 60");
  int pid = 0;
  TConsoleAppWrapper w(tool, false, nullptr, true, {}, [&](const std::string& t) {
    // The empty rest at the end of the output would make stoi throw.
    if (!t.empty()) pid = std::stoi(t);
  }, "", "", "");
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(w.Execute(1, false, TEncodingType::OSDefault, 0, 0), STILL_ACTIVE);
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, 900ms);
  EXPECT_LT(took, 15s);
  ASSERT_GT(pid, 0);
  // Signal 0 only asks whether the process exists. It still succeeds for a dead child nobody has
  // waited for, so a failure shows the reaping too.
  EXPECT_NE(::kill(pid, 0), 0) << "the program was ended and reaped";
  EXPECT_FALSE(w.Executing());
}

TEST(ConsoleApp, OutputResetsTheTimeOutWhenAsked) {
  TScratchDir dir;
  // Ticks well inside the time-out (a loaded machine may pause the tool for a while), running for
  // longer than it.
  const std::string tool = dir.Script("ticks", "for i in 1 2 3 4 5 6 7 8 9 10; do printf '%s\\r' $i; sleep 0.3; done");
  // Ten ticks of 0.3 s take about 3 s against a time-out of 2 s: with the reset no pause comes
  // near the limit, without it the run is cut off.
  for (bool reset : {true, false}) {
    TConsoleAppWrapper w(tool, false, nullptr, true, {}, {}, "", "", "");
    EXPECT_EQ(w.Execute(2, reset, TEncodingType::OSDefault, 0, 0), reset ? 0u : STILL_ACTIVE) << reset;
  }
}

TEST(ConsoleApp, AbortAndTerminateFromAnotherThreadOrACallback) {
  TScratchDir dir;
  // The ignored TERM is inherited by the sleep the script starts, so a polite request ends neither
  // of them.
  const std::string stubborn = dir.Script("stubborn", "trap '' TERM; printf 'up\\r'; sleep 60");
  struct TCase {
    const char* what;
    std::string program;
    std::function<void(TConsoleAppWrapper&)> end;
    bool fromCallback;
    uint32_t code;
  };
  // A program that dies of SIGTERM gives 128 + 15 = 143; an aborted one gives
  // STATUS_CONTROL_C_EXIT, also when Terminate falls back to aborting after its 200 ms.
  const TCase cases[] = {
      {"abort from a thread", "/bin/sleep", [](TConsoleAppWrapper& w) { w.Abort(); }, false, STATUS_CONTROL_C_EXIT},
      {"abort from a callback", stubborn, [](TConsoleAppWrapper& w) { w.Abort(); }, true, STATUS_CONTROL_C_EXIT},
      {"terminate ends it politely", "/bin/sleep", [](TConsoleAppWrapper& w) { w.Terminate(5000); }, false,
       128u + SIGTERM},
      {"terminate aborts what ignores it", stubborn, [](TConsoleAppWrapper& w) { w.Terminate(200); }, false,
       STATUS_CONTROL_C_EXIT},
  };
  for (const auto& c : cases) {
    // The callback is built before the wrapper exists, so it reaches the wrapper through this
    // pointer, which is set before Execute.
    TConsoleAppWrapper* self = nullptr;
    TConsoleAppWrapper w(c.program, false, nullptr, true, {}, [&](const std::string& t) {
      if (c.fromCallback && t == "up") c.end(*self);
    }, "", "", "60");
    self = &w;
    std::thread stopper;
    if (!c.fromCallback) stopper = std::thread([&] {
        while (!w.Executing()) std::this_thread::sleep_for(1ms);
        // Gives the script time to set its trap before the request arrives.
        std::this_thread::sleep_for(200ms);
        c.end(w);
      });
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(w.Execute(30, false, TEncodingType::OSDefault, 0, 0), c.code) << c.what;
    // Less than both the 30 s time-out and the 60 s sleep, so only the request can have ended the
    // run.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s) << c.what;
    if (stopper.joinable()) stopper.join();
    w.Abort();  // nothing runs any more: no effect
  }
}

TEST(ConsoleApp, ASecondRunWhileOneIsUnderWayAnswersZero) {
  TDelivered d;
  TConsoleAppWrapper* self = nullptr;
  // A start value no run here returns, so the 0 checked below must come from the nested call.
  uint32_t nested = 99;
  TConsoleAppWrapper w("/bin/sh", false, nullptr, true, {}, [&](const std::string& t) {
    if (t == "x") nested = self->Execute(30, false, TEncodingType::OSDefault, 0, 0);
  }, "", "", "-c \"printf 'x\\r'; exit 4\"");
  self = &w;
  EXPECT_EQ(w.Execute(30, false, TEncodingType::OSDefault, 0, 0), 4u);
  EXPECT_EQ(nested, 0u);
}

TEST(ConsoleApp, WithoutWaitingTheRunEndsAtOnceAndTheProgramGoesOn) {
  TScratchDir dir;
  const std::string marker = dir.Path() + "/done";
  const std::string tool = dir.Script("later", "sleep 0.3; : > '" + marker + "'");
  TConsoleAppWrapper w(tool, false, nullptr, false, {}, {}, "", "", "");
  EXPECT_EQ(w.Execute(30, false, TEncodingType::OSDefault, 0, 0), 0u);
  EXPECT_FALSE(w.Executing());
  struct stat st;
  // The program is no longer tied to the wrapper, so its marker file is polled for, up to 1000
  // times 10 ms.
  for (int i = 0; i < 1000 && ::stat(marker.c_str(), &st) != 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(::stat(marker.c_str(), &st), 0) << "the program ran on to its end";
}

TEST(ConsoleApp, StandardOutputToAGivenDescriptorErrorsStillCaptured) {
  TScratchDir dir;
  const std::string file = dir.Path() + "/out.txt";
  int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  TDelivered d;
  TConsoleAppWrapper w("/bin/sh", false, nullptr, true, d.NewLine(), d.Update(), "", "",
                       "-c \"printf to-file; printf 'to-pipe\\r' >&2\"");
  // The descriptor takes standard output only; the 0 after it leaves the errors on the captured
  // pipe.
  EXPECT_EQ(w.Execute(30, false, TEncodingType::OSDefault, fd, 0), 0u);
  ::close(fd);
  std::ifstream in(file);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "to-file");
  EXPECT_EQ(d.all, (V{"upd:to-pipe", "upd:"}));
}

}  // namespace
