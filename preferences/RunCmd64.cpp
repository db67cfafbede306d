/*
 * Runs one command line as a child process and turns its exit code or its output into success or a
 * failure text. Run drives the steps in a fixed order: it creates two capture files, BuildCmdFile
 * resolves the program, LaunchProcess waits for it, and AnalyzeOutput reads the captures and
 * raises on failure. The per-tool rules come from kTools, looked up through GetExeName each time
 * they are needed, so changing Command changes the rules as well. The steps report trouble by
 * raising, and Run turns that into false and Error.
 */
#include "preferences/RunCmd64.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "base/RT_Exceptions.h"
#include "base/RT_Text.h"
#include "common/Rt_Locations.h"
#include "common/rt_FileUtil.h"
#include "platform/AtomicFile.h"
#include "platform/ChildProcess.h"
#include "platform/CodePages.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kLineBreak = "\r\n";

// ExitCode looks at nothing but the code. SuccessAndErrors needs the success text and no error
// text. Errors fails only when an error text appears without the success text.
enum class TJudge { ExitCode, SuccessAndErrors, Errors };

struct TTool {
  const char* Name;
  const char* DisplayName;
  int MaxWait;  // negative: without limit
  TJudge Judge;
  bool UsesStdErr;
  const char* Success;
  // The program looked for beside the host, in the System folder and along PATH; empty: none.
  const char* Program;
  bool WindowsOnly;
};

constexpr TTool kTools[] = {
    {"net", "NET", 10000, TJudge::ExitCode, true, "The command completed successfully.", "", true},
    {"icacls", "ICACLS", 10000, TJudge::ExitCode, true, "Successfully processed", "", true},
    {"7za", "7ZA", -1, TJudge::SuccessAndErrors, false, "Everything is Ok", "7za", false},
    {"xdelta", "XDELTA", 30000, TJudge::ExitCode, true, "", "xdelta3", false},
    {"appcmd", "APPCMD", 20000, TJudge::Errors, false, "", "", true},
    {"gsec", "GSEC", 10000, TJudge::Errors, false, "", "", true},
};
constexpr int kDefaultMaxWait = 30000;
// The blanks belong to the match: " Error" needs a blank before the word and "Error " one after
// it, so "ErrorLevel" at the start of a line matches neither.
constexpr const char* kErrorTexts[] = {"Error ", " Error", "Failed ", " Failed", "Not Supported"};

// Shared by all runners and atomic, so it can be changed while another thread runs a command; 0
// means no cap.
std::atomic<int> gTimeLimitCap{0};

const TTool* FindTool(const std::string& exeName) {
  for (const TTool& tool : kTools)
    if (AsciiSameText(exeName, tool.Name)) return &tool;
  return nullptr;
}

bool ContainsText(const std::string& line, const std::string& part) {
  return UpperCase(line).find(UpperCase(part)) != std::string::npos;
}

bool StartsWithText(const std::string& line, const std::string& prefix) {
  return line.size() >= prefix.size() && SameText(line.substr(0, prefix.size()), prefix);
}

// The file's lines (UTF-8, else Windows-1252); none for a missing file. Raises when it cannot be read.
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::error_code exists;
  if (path.empty() || !fs::exists(path, exists)) return lines;
  std::string bytes, error;
  if (!ReadWholeFile(path, bytes, error)) throw EInOutError(error);
  const std::string text = IsValidUtf8(bytes) ? bytes : AnsiToUtf8(bytes);
  // A final line break adds no empty line: "a\r\nb" and "a\r\nb\r\n" both give two lines. Empty
  // lines in between are kept.
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// For places where an unreadable capture file must not replace the error being reported or
// overturn a finished run.
std::vector<std::string> ReadLinesQuietly(const std::string& path) {
  try {
    return ReadLines(path);
  } catch (const std::exception&) {
    return {};
  }
}

std::string LinesText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + kLineBreak;
  return text;
}

bool IsFile(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

// The runner's temporary files, deleted when the run is over whatever happened.
class TTemporaryFiles {
 public:
  ~TTemporaryFiles() {
    for (const std::string& file : FFiles) {
      std::error_code error;
      // The error_code form does not raise on a failed removal, which matters because this
      // destructor also runs while an exception is under way.
      fs::remove(file, error);
    }
  }
  std::string Create() {
    std::string file = CreateTempFileName();
    if (file.empty()) throw EInOutError("Cannot create a temporary file in \"" + GetTempPathText() + "\"");
    FFiles.push_back(file);
    return file;
  }

 private:
  std::vector<std::string> FFiles;
};

}  // namespace

void SetRunCommandTimeLimitCap(int milliseconds) { gTimeLimitCap = milliseconds > 0 ? milliseconds : 0; }

std::string NativeProgramFile(const std::string& fileName) {
  const size_t n = fileName.size();
  // The length test comes first so that n - 4 cannot wrap below zero. When "tools/x.EXE" is no
  // file, the result is "tools/x".
  if (n < 4 || !AsciiSameText(std::string_view(fileName).substr(n - 4), ".exe")) return fileName;
  return IsFile(fileName) ? fileName : fileName.substr(0, n - 4);
}

TRunCmd64::TRunCmd64(std::string aCommand, std::string aHomeDir, std::vector<std::string>* aOutputLines,
                     uint32_t aPriorityClass)
    : Command(std::move(aCommand)), HomeDir(std::move(aHomeDir)), OutputLines(aOutputLines),
      PriorityClass(aPriorityClass) {}

// A quoted "C:\Tools\7za.exe" followed by arguments gives "7za". Without a dot, find answers npos
// and the whole name stays; an empty command gives an empty name, which matches no tool.
std::string TRunCmd64::GetExeName() const {
  const std::vector<std::string> arguments = SplitWindowsCommandLine(Command);
  std::string name = arguments.empty() ? std::string() : arguments.front();
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  return name.substr(0, name.find('.'));
}

int TRunCmd64::CmdMaxWait() const {
  const TTool* tool = FindTool(GetExeName());
  int limit = tool ? tool->MaxWait : kDefaultMaxWait;
  const int cap = gTimeLimitCap.load();
  // A negative limit means endless and so counts as longer than the cap: a cap of 5000 turns both
  // -1 and 30000 into 5000, while a cap of 15000 leaves 10000 alone.
  if (cap > 0 && (limit < 0 || limit > cap)) limit = cap;
  return limit;
}

bool TRunCmd64::CmdUsesStdErrOut() const {
  const TTool* tool = FindTool(GetExeName());
  return tool && tool->UsesStdErr;
}

std::string TRunCmd64::CmdDisplayName() const {
  const TTool* tool = FindTool(GetExeName());
  return tool ? tool->DisplayName : GetExeName();
}

std::string TRunCmd64::ErrorSignature() const {
  std::string list;
  for (const char* text : kErrorTexts) list += std::string(list.empty() ? "" : ",") + "\"" + text + "\"";
  // AnalyzeOutput builds its own list with the same "gsec" addition; a change to one has to be
  // made in the other.
  if (AsciiSameText(GetExeName(), "gsec")) list += ",\"not found\"";
  return list;
}

std::string TRunCmd64::SuccessSignature() const {
  const TTool* tool = FindTool(GetExeName());
  return tool ? tool->Success : "";
}

std::string TRunCmd64::GetCmdExePath() const {
  const TTool* tool = FindTool(GetExeName());
  if (!tool || !*tool->Program) return {};
  for (const std::string& folder : {GetProgramFolder(), SpecialFolder_KorvanSystem()}) {
    // Joined without a delimiter, so both folder texts have to end with one.
    const std::string candidate = folder + tool->Program;
    if (IsFile(candidate)) return candidate;
  }
  return FindProgramOnPath(tool->Program);
}

TRunCmd64::TCmdFile TRunCmd64::BuildCmdFile(const std::string& stdOut, const std::string& stdErr) const {
  TCmdFile cmd;
  cmd.Arguments = SplitWindowsCommandLine(Command);
  if (cmd.Arguments.empty()) throw Exception("The command is empty");
  const TTool* tool = FindTool(GetExeName());
  // A command that names its program with a folder keeps that choice; the search by tool name
  // applies only to a bare name.
  const bool given = cmd.Arguments.front().find_first_of("/\\") != std::string::npos;
  if (tool && *tool->Program && !given) {
    cmd.Program = GetCmdExePath();
    if (cmd.Program.empty()) throw Exception(std::string("The program \"") + tool->Program + "\" was not found");
  } else {
    cmd.Program = given ? NativeProgramFile(cmd.Arguments.front()) : cmd.Arguments.front();
  }
  // Only a name holding "/" is checked here. A bare name passes, since it is still to be looked up
  // when the process starts.
  if (cmd.Program.find('/') != std::string::npos && !IsFile(cmd.Program))
    throw Exception("Specified command path \"" + cmd.Program + "\" does not exist!");
  // Keeps the first argument equal to the program really started, as TCmdFile requires.
  cmd.Arguments.front() = cmd.Program;
  cmd.StdOut = stdOut;
  cmd.StdErr = stdErr;
  return cmd;
}

uint32_t TRunCmd64::LaunchProcess(const TCmdFile& cmdFile, const std::string& homeDir) const {
  TChildProcessOptions options;
  options.Program = cmdFile.Program;
  options.Arguments = cmdFile.Arguments;
  options.WorkingFolder = homeDir;
  options.StdOutputFile = cmdFile.StdOut;
  options.StdErrorFile = cmdFile.StdErr;
  TChildProcess process;
  std::string error;
  if (!process.Start(options, error)) throw Exception(error);
  if (!process.WaitOrEndGroup(CmdMaxWait())) throw Exception("Wait on the process timed out. ");
  return process.ExitCode();
}

void TRunCmd64::AnalyzeOutput(const std::string& stdOut, const std::string& stdErr, bool commandRanOk,
                              const std::string& commandError, uint32_t commandExitCode) const {
  // A run that did not start or did not finish has no exit code or complete output to judge, so
  // its error is raised with whatever was captured. The quiet reads keep a read failure from
  // hiding that error.
  if (!commandRanOk)
    throw Exception(commandError + " StdErr=" + LinesText(ReadLinesQuietly(stdErr)) +
                    ", StdOut=" + LinesText(ReadLinesQuietly(stdOut)));
  // These reads may raise: a finished run whose output cannot be read counts as failed, because it
  // cannot be judged.
  const std::vector<std::string> outLines = ReadLines(stdOut);
  const std::vector<std::string> errLines = ReadLines(stdErr);
  const std::string exeName = GetExeName();
  const TTool* tool = FindTool(exeName);
  const TJudge judge = tool ? tool->Judge : TJudge::Errors;

  std::vector<std::string> errorTexts(std::begin(kErrorTexts), std::end(kErrorTexts));
  if (AsciiSameText(exeName, "gsec")) errorTexts.push_back("not found");
  const std::string success = SuccessSignature();
  // An empty success text has to be excluded first, since searching for an empty string would
  // match every line.
  const bool showsSuccess =
      !success.empty() && std::any_of(outLines.begin(), outLines.end(), [&](const auto& l) { return ContainsText(l, success); });
  const bool showsError = std::any_of(outLines.begin(), outLines.end(), [&](const std::string& line) {
    // Otherwise a file merely named "Error log.txt" in an extraction line would fail the run.
    if (StartsWithText(line, "Extracting ")) return false;  // progress lines never count
    return std::any_of(errorTexts.begin(), errorTexts.end(), [&](const auto& e) { return ContainsText(line, e); });
  });

  std::string outputText;
  if (CmdUsesStdErrOut()) {
    outputText = LinesText(errLines);
  } else {
    for (const std::string& line : outLines) {
      if (ContainsText(line, "copyright")) continue;
      if (!outputText.empty()) outputText += kLineBreak;
      outputText += line;
    }
  }
  switch (judge) {
    case TJudge::ExitCode:
      if (commandExitCode != 0)
        throw Exception("Exit Code : " + std::to_string(commandExitCode) + kLineBreak + outputText);
      break;
    case TJudge::SuccessAndErrors:
      // An error text fails the run here even when the success text is present as well, and so
      // does output showing neither.
      if (showsError || !showsSuccess) throw Exception(outputText);
      break;
    case TJudge::Errors:
      // Tools without a success text never have showsSuccess set, so for them one error text is
      // enough to fail.
      if (showsError && !showsSuccess) throw Exception(outputText);
      break;
  }
}

bool TRunCmd64::Run() {
  try {
    if (!HomeDir.empty()) {
      std::error_code error;
      if (!fs::is_directory(HomeDir, error)) throw Exception("Specified home path \"" + HomeDir + "\" does not exist!");
    }
    // Refused before any temporary file is made or a program is searched for.
    if (const TTool* tool = FindTool(GetExeName()); tool && tool->WindowsOnly)
      throw Exception(std::string("The tool \"") + tool->DisplayName + "\" exists only on Windows and is not available here");
    // Lives until this try block is left, so everything taken from the capture files has to be
    // read before then.
    TTemporaryFiles files;
    const std::string stdOut = files.Create();
    const std::string stdErr = files.Create();
    const TCmdFile cmd = BuildCmdFile(stdOut, stdErr);
    bool ranOk = true;
    std::string commandError;
    uint32_t exitCode = 0;
    // A failed start or a timeout is only noted here, so that AnalyzeOutput can add the captured
    // output to the message.
    try {
      exitCode = LaunchProcess(cmd, HomeDir);
    } catch (const std::exception& e) {
      ranOk = false;
      commandError = e.what();
    }
    try {
      AnalyzeOutput(stdOut, stdErr, ranOk, commandError, exitCode);
    } catch (...) {
      // The caller's lines are filled before the exception goes on, because unwinding deletes the
      // capture files.
      if (OutputLines) *OutputLines = ReadLinesQuietly(stdOut);
      throw;
    }
    if (OutputLines) *OutputLines = ReadLinesQuietly(stdOut);
    return true;
  } catch (const std::exception& e) {
    Error = Command + " failed. " + e.what();
    return false;
  }
}

bool RunCommand(const std::string& command, const std::string& homeDir, std::string& error, uint32_t priorityClass,
                std::vector<std::string>* outputLines) {
  // A new runner starts with an empty Error, so `error` is cleared when the command succeeds.
  TRunCmd64 runner(command, homeDir, outputLines, priorityClass);
  const bool ran = runner.Run();
  error = runner.Error;
  return ran;
}
