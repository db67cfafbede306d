/*
 * Puts small shell scripts in the place of real tools and checks how RunCommand starts them,
 * judges their result and words the error. Most tests write a script into a bin folder at the
 * front of PATH and go through the fixture's Run, which compares the outcome and hands back the
 * error text. Tools that cannot run here are covered by giving prepared output files to
 * TRunCmd64::AnalyzeOutput. The judgement depends on the program's name: some tools are judged by
 * their exit code, others by texts in their output. The time limit cap is shared state and has to
 * be reset after each test.
 */
#include "preferences/RunCmd64.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include <signal.h>
#include <sys/stat.h>

#include "common/rt_FileUtil.h"
#include "tests/preferences/PreferencesTestSupport.h"

namespace fs = std::filesystem;

namespace {

class RunCommandTest : public TPreferencesTest {
 protected:
  // The test's bin folder comes first, so a script named 7za hides an installed one, while the
  // system folders keep sh, sleep and pwd within reach of the scripts.
  RunCommandTest() : FPath("PATH", Path("bin") + ":/usr/bin:/bin") { fs::create_directories(Path("bin")); }
  // Zero lifts the cap again; left at 300 it would cut short the runs of later tests.
  ~RunCommandTest() override { SetRunCommandTimeLimitCap(0); }

  // A shell script on the test's PATH.
  void WriteTool(const std::string& name, const std::string& script) const {
    const std::string file = Path("bin/" + name);
    WriteTestFile(file, "#!/bin/sh\n" + script);
    fs::permissions(file, fs::perms::owner_all);
  }
  // Counts the entries directly in the temporary folder. With the error_code overloads a folder
  // that cannot be opened counts as 0 instead of throwing.
  static size_t TemporaryFiles() {
    size_t count = 0;
    std::error_code error;
    for (fs::directory_iterator it(GetTempFolder(), error), end; !error && it != end; it.increment(error)) ++count;
    return count;
  }
  // Checks the outcome itself and returns the error text, so a caller needs to look only at the
  // wording. Without a lines argument the program's output is not asked for.
  static std::string Run(const std::string& command, bool expected, const std::string& home = {},
                         std::vector<std::string>* lines = nullptr) {
    std::string error;
    EXPECT_EQ(RunCommand(command, home, error, TRunCmd64::NormalPriorityClass, lines), expected) << command << ": " << error;
    return error;
  }
  std::string TextFile(const std::string& name, const std::string& text) const {
    const std::string file = Path(name);
    WriteTestFile(file, text);
    return file;
  }

 private:
  TScopedEnv FPath;
};

TEST_F(RunCommandTest, AMissingHomeFolderFailsBeforeAnyFileExists) {
  const size_t before = TemporaryFiles();
  const std::string home = Path("no such folder");
  EXPECT_EQ(Run("tool a b", false, home), "tool a b failed. Specified home path \"" + home + "\" does not exist!");
  EXPECT_EQ(TemporaryFiles(), before);
}

// Success needs the text "Everything is Ok" and no error text. The first case shows the exception:
// " Error" inside an "Extracting" line does not count, while the same words in an ordinary line
// fail the run despite the success text.
TEST_F(RunCommandTest, SevenZipIsJudgedByItsSuccessAndErrorTexts) {
  struct TCase {
    const char* Output;
    bool Succeeds;
  } cases[] = {
      {"7-Zip Copyright (c) someone\nExtracting  x Error y\nEverything is Ok\n", true},
      {"Everything is Ok\nA line with Error y\n", false},
      {"Nothing to say\n", false},
      {"everything is ok\nFAILED to open\n", false},
  };
  for (const TCase& c : cases) {
    // The output becomes a printf format inside single quotes, so a case may not contain an
    // apostrophe or a stray percent sign.
    WriteTool("7za", std::string("printf '") + c.Output + "'\n");
    const std::string error = Run("7za x archive.7z", c.Succeeds);
    if (!c.Succeeds) {
      EXPECT_EQ(error.rfind("7za x archive.7z failed. ", 0), 0u) << error;
      EXPECT_EQ(error.find("Copyright"), std::string::npos) << error;
    }
  }
  // Here the shell's printf expands the line breaks. The message joins the lines with CR LF, keeps
  // the double space and ends without a line break.
  WriteTool("7za", "printf 'Header\\nLine with  Error z\\n'\n");
  EXPECT_EQ(Run("7za t", false), "7za t failed. Header\r\nLine with  Error z");
}

TEST_F(RunCommandTest, ExitCodeToolsFailOnTheirCodeWithTheirStandardError) {
  // The net tool is refused on this platform, so its analysis is driven directly with prepared
  // output files.
  TRunCmd64 net("net use", "", nullptr, TRunCmd64::NormalPriorityClass);
  const std::string out = TextFile("out.txt", "The command completed successfully.\n");
  const std::string err = TextFile("err.txt", "E\n");
  try {
    // Exit code 2 outweighs the success text in the standard output. In the reverse case below,
    // code 0 passes although the standard error holds text.
    net.AnalyzeOutput(out, err, true, "", 2);
    ADD_FAILURE() << "exit code 2 must fail";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "Exit Code : 2\r\nE\r\n");
  }
  EXPECT_NO_THROW(net.AnalyzeOutput(out, err, true, "", 0));
  try {
    // The missing error file reads as empty, which leaves "StdErr=" blank in the message instead
    // of raising an error of its own.
    net.AnalyzeOutput(out, Path("missing.txt"), false, "Cannot start", 0);
    ADD_FAILURE() << "a run that did not start fails";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot start StdErr=, StdOut=The command completed successfully.\r\n");
  }

  // "xdelta" runs as "xdelta3".
  WriteTool("xdelta3", "echo bad >&2\nexit 1\n");
  EXPECT_EQ(Run("xdelta -d a b", false), "xdelta -d a b failed. Exit Code : 1\r\nbad\r\n");
}

TEST_F(RunCommandTest, OtherProgramsAreJudgedByTheirOutputAlone) {
  // Both the exit code 3 and the text on standard error are ignored for a program without rules of
  // its own.
  WriteTool("quiet", "echo working; echo 'not an error' >&2; exit 3\n");
  // The old entry must disappear: the list is replaced, not appended to.
  std::vector<std::string> lines{"old"};
  Run("quiet", true, "", &lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"working"}));

  WriteTool("loud", "echo 'Step one'; echo 'Step two Failed badly'\n");
  const std::string error = Run("loud --go", false, "", &lines);
  EXPECT_EQ(error, "loud --go failed. Step one\r\nStep two Failed badly");
  EXPECT_EQ(lines, (std::vector<std::string>{"Step one", "Step two Failed badly"})) << "a failed run's output too";

  // The program starts in the home folder with its arguments untouched, never through a shell.
  WriteTool("where", "pwd; for a in \"$@\"; do echo \"[$a]\"; done\n");
  fs::create_directories(Path("home dir"));
  Run("where \"a b\" ;rm c*", true, Path("home dir"), &lines);
  // The quotes group "a b" into one argument, and the semicolon and the star arrive as plain text.
  // The folder is made canonical because pwd may print a path with its links resolved.
  EXPECT_EQ(lines, (std::vector<std::string>{fs::canonical(Path("home dir")).string(), "[a b]", "[;rm]", "[c*]"}));
}

TEST_F(RunCommandTest, AProgramPastItsLimitIsEndedWithItsChildren) {
  SetRunCommandTimeLimitCap(300);
  // The script records the process ID of its background child and then waits, so both are still
  // running when the limit strikes, long before the 60 seconds are over.
  WriteTool("hang", "sleep 60 &\necho $! > \"$1\"\nwait\n");
  const std::string pidFile = Path("pid.txt");
  const size_t before = TemporaryFiles();
  const std::string error = Run("hang " + pidFile, false);
  EXPECT_EQ(error.rfind("hang " + pidFile + " failed. Wait on the process timed out.  StdErr=", 0), 0u) << error;
  std::ifstream in(pidFile);
  int pid = 0;
  in >> pid;
  ASSERT_GT(pid, 0);
  bool gone = false;
  for (int i = 0; i < 200 && !gone; ++i) {
    // Signal 0 sends nothing and only asks whether the process exists. A killed child can stay
    // visible until it is reaped, hence up to 200 tries of 10 ms, about 2 seconds.
    gone = ::kill(pid, 0) != 0;
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(gone) << "the program's child ended with it";
  EXPECT_EQ(TemporaryFiles(), before) << "no temporary file is left";
}

TEST_F(RunCommandTest, UnavailableToolsAndMissingProgramsFailAtOnce) {
  for (const char* tool : {"net", "icacls", "appcmd", "gsec"}) {
    const std::string command = std::string(tool) + ".exe /x";
    const std::string error = Run(command, false);
    EXPECT_EQ(error.rfind(command + " failed. The tool \"", 0), 0u) << error;
    EXPECT_NE(error.find("not available here"), std::string::npos) << error;
  }
  // A command with a folder in it is checked as a path and named in the message; the bare name
  // further down gets a different error.
  const std::string missing = Path("nothing/prog");
  EXPECT_EQ(Run("\"" + missing + "\" -a", false),
            "\"" + missing + "\" -a failed. Specified command path \"" + missing + "\" does not exist!");
  EXPECT_NE(Run("no-such-program-here", false).find("no such program"), std::string::npos);
}

TEST_F(RunCommandTest, TheToolTableAndNames) {
  // The name loses its folder and extension before the lookup: "C:\Tools\7za.exe x" gives 7za,
  // shown as 7ZA. The name xdelta3 does not share the xdelta entry, and setup shows the values of
  // an unlisted program.
  struct TCase {
    const char* Command;
    const char* ExeName;
    const char* Display;
    int MaxWait;
    bool StdErr;
    const char* Success;
  } cases[] = {
      {"NET use", "NET", "NET", 10000, true, "The command completed successfully."},
      {"icacls.exe f", "icacls", "ICACLS", 10000, true, "Successfully processed"},
      {"C:\\Tools\\7za.exe x", "7za", "7ZA", -1, false, "Everything is Ok"},
      {"xdelta3 -d", "xdelta3", "xdelta3", 30000, false, ""},
      {"\"/opt/my tools/xdelta.bin\" -d", "xdelta", "XDELTA", 30000, true, ""},
      {"appcmd list", "appcmd", "APPCMD", 20000, false, ""},
      {"gsec -user", "gsec", "GSEC", 10000, false, ""},
      {"setup.sh", "setup", "setup", 30000, false, ""},
  };
  for (const TCase& c : cases) {
    TRunCmd64 runner(c.Command, "", nullptr, TRunCmd64::NormalPriorityClass);
    EXPECT_EQ(runner.GetExeName(), c.ExeName) << c.Command;
    EXPECT_EQ(runner.CmdDisplayName(), c.Display) << c.Command;
    EXPECT_EQ(runner.CmdMaxWait(), c.MaxWait) << c.Command;
    EXPECT_EQ(runner.CmdUsesStdErrOut(), c.StdErr) << c.Command;
    EXPECT_EQ(runner.SuccessSignature(), c.Success) << c.Command;
  }
  // The blanks inside the quotes belong to the texts: "Error " needs a blank after the word and "
  // Error" one before it.
  EXPECT_EQ(TRunCmd64("x", "", nullptr, 32).ErrorSignature(),
            "\"Error \",\" Error\",\"Failed \",\" Failed\",\"Not Supported\"");
  EXPECT_EQ(TRunCmd64("gsec", "", nullptr, 32).ErrorSignature(),
            "\"Error \",\" Error\",\"Failed \",\" Failed\",\"Not Supported\",\"not found\"");

  // An existing file keeps its name. A missing one loses its .exe ending in either case, and a
  // name without that ending comes back unchanged.
  const std::string exe = TextFile("real.exe", "");
  EXPECT_EQ(NativeProgramFile(exe), exe);
  EXPECT_EQ(NativeProgramFile(Path("other.EXE")), Path("other"));
  EXPECT_EQ(NativeProgramFile(Path("plain")), Path("plain"));
}

}  // namespace
