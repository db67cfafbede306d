// Child processes: started with posix_spawn (never through a shell), each in a process group of its
// own, in a job's group or in a session of its own, with optional capture of standard output and
// error through a pipe or into two files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// Exit code read from a program that has not ended yet.
inline constexpr uint32_t STILL_ACTIVE = 259;
// Exit code reported for a program that was ended from outside (aborted).
inline constexpr uint32_t STATUS_CONTROL_C_EXIT = 0xC000013A;

// Splits a command line into arguments by the Windows rules: blanks and tabs separate arguments;
// double quotes group (a doubled quote inside quotes is one quote); 2n backslashes before a quote
// give n backslashes, 2n+1 give n and a literal quote; other backslashes are kept. The first
// argument (the program) ends at the next quote when it starts with one, else at the first blank,
// and its backslashes are kept.
std::vector<std::string> SplitWindowsCommandLine(std::string_view commandLine);

// The program file for a name: a name holding "/" is taken as it is; a bare name is looked for along
// the ":"-separated search path (empty entries skipped: the current folder is never searched).
// Empty when no executable file is found.
std::string FindProgramFile(const std::string& name, const std::string& searchPath);
// The same along the process's own search path (its "PATH" variable).
std::string FindProgramOnPath(const std::string& name);

// A job: the process group that the children started in it share, ended all at once.
class TProcessJob {
 public:
  // The group's number; 0 before the first child starts.
  int GroupId() const;
  // Kills every process of the job. False when none was left.
  bool Terminate();

 private:
  friend class TChildProcess;
  mutable std::mutex m_;
  int groupId_ = 0;
};

struct TChildProcessOptions {
  // The program file: a path, or a bare name looked for along the PATH of `Environment` (when given
  // and holding one), else along the caller's PATH.
  std::string Program;
  // The argument list as the program sees it (argv), the first being the program's name; empty means
  // just `Program`.
  std::vector<std::string> Arguments;
  // The child's environment ("NAME=value" entries) when UseEnvironment; else the caller's.
  bool UseEnvironment = false;
  std::vector<std::string> Environment;
  // Empty: the caller's working folder.
  std::string WorkingFolder;
  // Standard output and error into one pipe read through the process object; standard input empty.
  bool CaptureOutput = false;
  // With CaptureOutput: a descriptor that takes standard output instead of the pipe (-1: the pipe).
  int StdOutputFd = -1;
  // Without CaptureOutput: files that take standard output and standard error, each opened by the
  // child for writing (created with mode 0600 when missing, emptied, never through a symbolic link);
  // empty keeps the caller's stream. With either given, standard input is empty.
  std::string StdOutputFile;
  std::string StdErrorFile;
  // The child starts a session of its own (and with it its own process group, outside any job), so
  // that it outlives the caller's terminal and group; pair with Detach for a program not waited for.
  bool NewSession = false;
  // The job to start the child in; null: a process group of its own.
  TProcessJob* Job = nullptr;
};

class TChildProcess {
 public:
  enum class TWaitResult { Ended, Output, TimedOut };

  TChildProcess() = default;
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;
  // A child still running is killed with its group and reaped.
  ~TChildProcess();

  // False with a message naming the program when it cannot be started; StartErrorCode() then gives
  // the system's error number.
  bool Start(const TChildProcessOptions& options, std::string& error);
  int StartErrorCode() const { return startError_; }

  int Pid() const { return pid_; }
  bool Started() const { return pid_ > 0; }

  // Waits up to timeoutMs (negative: without limit) until the child ends or, when watchOutput,
  // captured output can be read.
  TWaitResult Wait(int timeoutMs, bool watchOutput = false);
  // Waits up to timeoutMs (negative: without limit) for the child's end. True when it ended in time;
  // otherwise its whole process group is killed, the child reaped, and the answer is false.
  bool WaitOrEndGroup(int timeoutMs);
  // Reads captured output available now without waiting: the number of bytes, 0 when none is
  // waiting, -1 when the output has ended (or nothing is captured).
  long ReadAvailable(char* buffer, std::size_t size);
  void CloseOutput();

  // Whether the child has ended (also from another thread; it is not reaped here).
  bool HasEnded();
  // After Wait answered Ended: the exit status, or 128 + the signal that ended the child.
  uint32_t ExitCode() const { return exitCode_; }

  // Asks the child's group to end (SIGTERM), or kills it (SIGKILL). Safe from any thread while the
  // object lives; nothing once the child has been reaped. False when no signal was sent.
  bool RequestEnd();
  bool Kill();

  // Stops watching the child: it runs on and is reaped in the background when it ends.
  void Detach();

 private:
  bool SignalGroup(int sig);
  bool Reap(bool block);

  std::mutex m_;
  int pid_ = -1;
  int groupId_ = 0;
  int pidFd_ = -1;
  int outFd_ = -1;
  int startError_ = 0;
  bool reaped_ = false;
  bool outputEnded_ = false;
  uint32_t exitCode_ = STILL_ACTIVE;
};

// Starts the program that the first argument names (a path, or a bare name looked for along the
// caller's PATH) with the arguments as its argv, in a process group of its own, and does not wait
// for it. False when there is no argument or the program cannot start.
bool StartDetached(const std::vector<std::string>& arguments);
