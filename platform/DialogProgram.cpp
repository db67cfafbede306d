/*
 * Runs a helper program for dialogs and implements both ends of its line protocol. The parent
 * calls Start, sends lines through a pipe to the child's standard input, and gets the answer as
 * the exit code from Finish. The reading end polls standard input without blocking and cuts what
 * arrives into lines.
 */
#include "platform/DialogProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/DynamicLibrary.h"
#include "platform/DebugOutput.h"

extern char** environ;

// "/opt/app/main" gives "/opt/app/zeb-dialog"; a path without a slash gives the bare name.
std::string DialogProgramPath() {
  const std::string program = GetProgramFilePath();
  const size_t slash = program.rfind('/');
  return (slash == std::string::npos ? std::string() : program.substr(0, slash + 1)) + "zeb-dialog";
}

TDialogProgram::~TDialogProgram() { Finish(); }

bool TDialogProgram::Start(const std::vector<std::string>& arguments, std::string& error) {
  const std::string path = DialogProgramPath();
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    error = std::string("No pipe for the dialog program: ") + std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy on descriptor 0 lacks close-on-exec, unlike the pipe's own two ends, so the child
  // does not hold the writing end open and can see the end of its input.
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Ignored signals and the signal mask survive exec, so both are reset for the child.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGCHLD);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  std::vector<std::string> args{path};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(fds[0]);
  if (failed != 0) {
    ::close(fds[1]);
    error = "The dialog program " + path + " cannot be started: " + std::strerror(failed);
    return false;
  }
  FPid = pid;
  FInput = fds[1];
  return true;
}

bool TDialogProgram::WriteLine(const std::string& line) {
  if (FInput < 0) return false;
  const std::string text = line + "\n";
  size_t done = 0;
  while (done < text.size()) {
    // MSG_NOSIGNAL does not exist for pipes: a program that stopped reading gives EPIPE, and the
    // signal is blocked for this thread meanwhile.
    sigset_t pipeSignal, old;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
    const ssize_t n = ::write(FInput, text.data() + done, text.size() - done);
    const int saved = errno;
    timespec zero{0, 0};
    // A SIGPIPE raised by the write is still pending; it is consumed before the old mask returns,
    // or it would be delivered then. errno is saved first because this call overwrites it.
    while (sigtimedwait(&pipeSignal, nullptr, &zero) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (n < 0 && saved == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The pipe is closed before the wait, since a child reading to the end of its input would
// otherwise never exit. A repeated call returns the stored code.
int TDialogProgram::Finish() {
  if (FInput >= 0) ::close(FInput);
  FInput = -1;
  if (FPid > 0) {
    int status = 0;
    while (::waitpid(FPid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by signal 15 is reported as 143.
    FExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    FPid = -1;
  }
  return FExitCode;
}

bool AskInDialogProgram(const std::string& caption, const std::string& text) {
  TDialogProgram program;
  std::string error;
  if (!program.Start({"question", caption, text}, error)) {
    // Unasked counts as no.
    OutputDebugString("The question \"" + caption + "\" cannot be asked: " + error);
    return false;
  }
  return program.Finish() == kDialogProgramYes;
}

TDialogInput::TDialogInput() { ::fcntl(0, F_SETFL, ::fcntl(0, F_GETFL) | O_NONBLOCK); }

// Lines can arrive in the same call that returns false, so the caller must handle them before it
// stops. After "ab\ncd", "ab" is delivered and "cd" waits in FPending for its line end.
bool TDialogInput::Poll(std::vector<std::string>& lines) {
  char buffer[4096];
  while (!FEnded) {
    const ssize_t n = ::read(0, buffer, sizeof buffer);
    if (n > 0) {
      FPending.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) FEnded = true;
    // Reached at the end of input and also when nothing is ready yet; only the former sets FEnded.
    break;
  }
  size_t at;
  while ((at = FPending.find('\n')) != std::string::npos) {
    lines.push_back(FPending.substr(0, at));
    FPending.erase(0, at + 1);
  }
  // A last line without a line end is still delivered.
  if (FEnded && !FPending.empty()) {
    lines.push_back(FPending);
    FPending.clear();
  }
  return !FEnded;
}
