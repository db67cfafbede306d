// The external command runner: runs one command line without a window or a shell, waits for it
// within a time limit that depends on the program, captures its standard output and standard error
// in two temporary files and decides from the exit code or from the output's text whether it
// succeeded. Six tools are known by name; every other program follows the default rules:
//
//   name      display   limit (ms)  judged by                              program
//   "net"     "NET"     10000       exit code, text from standard error    Windows only
//   "icacls"  "ICACLS"  10000       exit code, text from standard error    Windows only
//   "7za"     "7ZA"     none        "Everything is Ok" and error texts     beside the host, System, PATH
//   "xdelta"  "XDELTA"  30000       exit code, text from standard error    "xdelta3": the same places
//   "appcmd"  "APPCMD"  20000       error texts                            Windows only
//   "gsec"    "GSEC"    10000       error texts (also "not found")         Windows only
//   others    the name  30000       error texts of standard output         as given, else along PATH
//
// A run past its limit ends the program's whole process group. `Run` never raises: it answers
// false and leaves `Command` + " failed. " + the reason in `Error`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TRunCmd64 {
 public:
  // The normal priority class, the only one the host passes; others are accepted and not applied.
  static constexpr uint32_t NormalPriorityClass = 32;

  // What BuildCmdFile prepares: the program, its argument list (the first being the program) and the
  // two files that take its output streams.
  struct TCmdFile {
    std::string Program;
    std::vector<std::string> Arguments;
    std::string StdOut;
    std::string StdErr;
  };

  TRunCmd64(std::string aCommand, std::string aHomeDir, std::vector<std::string>* aOutputLines,
            uint32_t aPriorityClass);

  // The command line: a program (name or path, double-quoted when it holds blanks) and its arguments,
  // split by the Windows rules.
  std::string Command;
  // Working folder of the program; empty for the caller's.
  std::string HomeDir;
  // Failure text of the last Run; empty until a run fails.
  std::string Error;
  // Receives the standard output's lines of each run (old lines replaced), also of a failed run.
  std::vector<std::string>* OutputLines = nullptr;
  uint32_t PriorityClass = NormalPriorityClass;

  bool Run();

  // The program's file name cut before its first "."; the tools compare with it without case.
  std::string GetExeName() const;
  // The time limit in milliseconds; negative for waiting without limit ("7za").
  int CmdMaxWait() const;
  bool CmdUsesStdErrOut() const;
  std::string CmdDisplayName() const;
  // The error texts as one comma-separated list of double-quoted items.
  std::string ErrorSignature() const;
  // Empty for the tools without a success text.
  std::string SuccessSignature() const;
  // The resolved program of "7za" and "xdelta"; empty for the others or when it is not found.
  std::string GetCmdExePath() const;
  // The program and its argument list. Raises "Specified command path "<path>" does not exist!"
  // when the program is a path that names no file.
  TCmdFile BuildCmdFile(const std::string& stdOut, const std::string& stdErr) const;
  // Starts the program (no shell, standard input empty) and waits within the limit; answers its exit
  // code. Raises the start's failure, or "Wait on the process timed out. " once the limit ran out
  // and the program's group was ended.
  uint32_t LaunchProcess(const TCmdFile& cmdFile, const std::string& homeDir) const;
  // Raises the failure text when the run failed (see the table above).
  void AnalyzeOutput(const std::string& stdOut, const std::string& stdErr, bool commandRanOk,
                     const std::string& commandError, uint32_t commandExitCode) const;
};

// Runs the command once with a new runner; false with the runner's Error in `error` on failure.
bool RunCommand(const std::string& command, const std::string& homeDir, std::string& error,
                uint32_t priorityClass = TRunCmd64::NormalPriorityClass,
                std::vector<std::string>* outputLines = nullptr);

// A program file named as on Windows: a name ending ".exe" (any case) is the file as given when it
// exists, else the same name without ".exe"; any other name is taken as given.
std::string NativeProgramFile(const std::string& fileName);

// Test seam: a positive value caps every time limit (also "7za"'s) at that many milliseconds; 0
// restores the table's.
void SetRunCommandTimeLimitCap(int milliseconds);
