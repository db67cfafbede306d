/*
 * Turns a program name, arguments and stream choices into a posix_spawn call and follows the child
 * until its status is collected. Start finds the program file, prepares the child's descriptors
 * and process group and spawns it; Wait then watches the process and the pipe, and Reap collects
 * the status. Once reaped_ is set, the stored numbers are no longer signalled. A captured child
 * needs its pipe emptied through ReadAvailable, since a full pipe blocks its writes.
 */
#include "platform/ChildProcess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/PosixFd.h"
#include "platform/DebugOutput.h"

extern char** environ;

// ---- Command lines and program files ------------------------------------------------------------

std::vector<std::string> SplitWindowsCommandLine(std::string_view s) {
  std::vector<std::string> args;
  std::size_t i = 0;
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (i < s.size() && blank(s[i])) ++i;
  // A line of blanks alone gives an empty list, without even a program.
  if (i >= s.size()) return args;

  // The program: up to the closing quote, or up to the first blank; backslashes are plain characters.
  std::string program;
  if (s[i] == '"') {
    ++i;
    while (i < s.size() && s[i] != '"') program += s[i++];
    if (i < s.size()) ++i;
  } else {
    while (i < s.size() && !blank(s[i])) program += s[i++];
  }
  args.push_back(program);

  for (;;) {
    while (i < s.size() && blank(s[i])) ++i;
    if (i >= s.size()) break;
    std::string arg;
    bool quoted = false;
    while (i < s.size() && (quoted || !blank(s[i]))) {
      // For x\\"y z" the two backslashes give one and leave the quote to the next pass, which
      // opens a group, so the argument is x\y z. With an odd number the quote is literal and is
      // consumed here.
      if (s[i] == '\\') {
        std::size_t n = 0;
        while (i < s.size() && s[i] == '\\') ++n, ++i;
        if (i < s.size() && s[i] == '"') {
          arg.append(n / 2, '\\');
          if (n % 2 == 1) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(n, '\\');
        }
      } else if (s[i] == '"') {
        // The group stays open after a doubled quote: "a""b" is the single argument a"b.
        if (quoted && i + 1 < s.size() && s[i + 1] == '"') {
          arg += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += s[i++];
      }
    }
    // Added even when empty, so a bare pair of quotes passes an empty argument. An unclosed quote
    // runs to the end of the line.
    args.push_back(arg);
  }
  return args;
}

namespace {
// The regular-file test is needed because folders usually have the execute bit too. A symbolic
// link is judged by its target.
bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}
}  // namespace

std::string FindProgramFile(const std::string& name, const std::string& searchPath) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
  std::size_t start = 0;
  // The comparison includes the end so that the last entry is handled like the others: for
  // "/bin:/usr" start takes 0 and 5, then 10 ends the loop. An empty search path makes one pass
  // and finds nothing.
  while (start <= searchPath.size()) {
    std::size_t end = searchPath.find(':', start);
    if (end == std::string::npos) end = searchPath.size();
    std::string folder = searchPath.substr(start, end - start);
    if (!folder.empty()) {
      if (folder.back() != '/') folder += '/';
      if (IsExecutableFile(folder + name)) return folder + name;
    }
    start = end + 1;
  }
  return {};
}

std::string FindProgramOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  return FindProgramFile(name, path ? path : "");
}

// ---- TProcessJob --------------------------------------------------------------------------------

int TProcessJob::GroupId() const {
  std::lock_guard lock(m_);
  return groupId_;
}

bool TProcessJob::Terminate() {
  std::lock_guard lock(m_);
  // The group number must be positive, as killpg with 0 would signal the caller's own group.
  return groupId_ > 0 && ::killpg(groupId_, SIGKILL) == 0;
}

// ---- TChildProcess ------------------------------------------------------------------------------

namespace {

// The value of the environment's PATH entry (name in any case); false when it has none.
bool FindPathEntry(const std::vector<std::string>& env, std::string& value) {
  for (const auto& e : env) {
    // Setting bit 0x20 folds the ASCII letters to lower case. The first matching entry wins, even
    // when its value is empty.
    if (e.size() >= 5 && e[4] == '=' && (e[0] | 0x20) == 'p' && (e[1] | 0x20) == 'a' && (e[2] | 0x20) == 't' &&
        (e[3] | 0x20) == 'h') {
      value = e.substr(5);
      return true;
    }
  }
  return false;
}

// Ties the two spawn structures to a scope, so that every early return from Start releases them.
class TSpawnSetup {
 public:
  TSpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
  }
  ~TSpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
};

// Exit status 3 gives 3, and an end by SIGKILL (9) gives 137. An exit status fits in 8 bits, so it
// cannot be mistaken for STILL_ACTIVE.
uint32_t DecodeStatus(int status) {
  if (WIFEXITED(status)) return static_cast<uint32_t>(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return 128u + static_cast<uint32_t>(WTERMSIG(status));
  return STILL_ACTIVE;
}

// The descriptor becomes readable when the process ends, which lets Wait sleep in poll. With -1,
// Wait falls back to short polling steps.
int OpenPidFd(int pid) {
#ifdef SYS_pidfd_open
  int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd >= 0) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
#else
  (void)pid;
  return -1;
#endif
}

}  // namespace

TChildProcess::~TChildProcess() {
  // The kill must precede the blocking reap, which could otherwise wait for as long as the child
  // runs. A detached child counts as reaped and is left alone.
  if (Started() && !reaped_) {
    SignalGroup(SIGKILL);
    Reap(true);
  }
  if (pidFd_ >= 0) ::close(pidFd_);
  CloseOutput();
}

bool TChildProcess::Start(const TChildProcessOptions& o, std::string& error) {
  // pid_ keeps its value after the child has ended, so an object starts at most one child; after a
  // failed start it may be tried again.
  if (Started()) {
    startError_ = EBUSY;
    error = "The process object is already in use";
    return false;
  }
  std::string searchPath;
  // An empty PATH value in the given environment still counts, so a bare name is then not looked
  // for along the caller's path.
  const bool ownPath = o.UseEnvironment && FindPathEntry(o.Environment, searchPath);
  const std::string file = ownPath ? FindProgramFile(o.Program, searchPath) : FindProgramOnPath(o.Program);
  if (file.empty()) {
    startError_ = ENOENT;
    error = "Cannot start \"" + o.Program + "\": no such program" +
            (o.Program.find('/') == std::string::npos ? " along the search path" : "");
    return false;
  }

  // posix_spawn takes null-terminated arrays of pointers to writable text. The pointers lead into
  // argStore and envStore, which must stay unchanged until the spawn is done.
  std::vector<std::string> argStore = o.Arguments.empty() ? std::vector<std::string>{o.Program} : o.Arguments;
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore = o.Environment;
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  TSpawnSetup setup;
  TUniqueFd readEnd, writeEnd;
  if (o.CaptureOutput) {
    int fds[2];
    // Both ends close on exec, while the copies that dup2 makes at 1 and 2 do not carry that flag
    // and stay open in the child. Only the read end is made non-blocking, so the child's own
    // writes still wait for room.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      startError_ = errno;
      error = SystemErrorText("Cannot create the output pipe for " + o.Program);
      return false;
    }
    readEnd.Reset(fds[0]);
    writeEnd.Reset(fds[1]);
    ::fcntl(readEnd.Get(), F_SETFL, ::fcntl(readEnd.Get(), F_GETFL) | O_NONBLOCK);
    posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    // With a descriptor given for standard output, only standard error goes through the pipe.
    posix_spawn_file_actions_adddup2(&setup.actions, o.StdOutputFd >= 0 ? o.StdOutputFd : writeEnd.Get(), 1);
    posix_spawn_file_actions_adddup2(&setup.actions, writeEnd.Get(), 2);
  }
  if (!o.CaptureOutput && (!o.StdOutputFile.empty() || !o.StdErrorFile.empty())) {
    constexpr int kFileFlags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW;
    posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    if (!o.StdOutputFile.empty())
      posix_spawn_file_actions_addopen(&setup.actions, 1, o.StdOutputFile.c_str(), kFileFlags, 0600);
    if (!o.StdErrorFile.empty())
      posix_spawn_file_actions_addopen(&setup.actions, 2, o.StdErrorFile.c_str(), kFileFlags, 0600);
  }
  // Actions run in the order they were added, so relative output file names are resolved in the
  // caller's folder, before this change.
  if (!o.WorkingFolder.empty()) posix_spawn_file_actions_addchdir_np(&setup.actions, o.WorkingFolder.c_str());
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  // Has to follow the dup2 actions, because it also closes the descriptors they copy from.
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);  // the child sees no other descriptor of ours
#endif

  // Blocked and ignored signals survive an exec. Without this reset the child would inherit, for
  // example, an ignored SIGPIPE and keep running after its reader has gone.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGCHLD, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM})
    sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&setup.attr, &none);
  posix_spawnattr_setsigdefault(&setup.attr, &defaults);

  // The job stays locked until Start returns, so two children started at once cannot each found a
  // group, and Terminate cannot slip in between the spawn and the recording of the group. Group 0
  // asks for a new group numbered like the child.
  std::unique_lock<std::mutex> jobLock;
  int group = 0;
  if (o.Job && !o.NewSession) {
    jobLock = std::unique_lock(o.Job->m_);
    // A job whose processes have all ended has no group left to join: the child founds a new one.
    if (o.Job->groupId_ > 0 && ::killpg(o.Job->groupId_, 0) == 0) group = o.Job->groupId_;
  }
  posix_spawnattr_setpgroup(&setup.attr, group);
  // A new session makes the child the leader of a new group as well.
  const short groupFlag = o.NewSession ? POSIX_SPAWN_SETSID : POSIX_SPAWN_SETPGROUP;
  posix_spawnattr_setflags(&setup.attr, groupFlag | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  // posix_spawn returns the error number itself, so rc is examined and reported rather than errno.
  int rc = ::posix_spawn(&pid, file.c_str(), &setup.actions, &setup.attr, argv.data(),
                         o.UseEnvironment ? envp.data() : environ);
  if (rc == EPERM && group != 0) {  // the job's group ended in the meantime
    group = 0;
    posix_spawnattr_setpgroup(&setup.attr, 0);
    rc = ::posix_spawn(&pid, file.c_str(), &setup.actions, &setup.attr, argv.data(),
                       o.UseEnvironment ? envp.data() : environ);
  }
  if (rc != 0) {
    startError_ = rc;
    error = SystemErrorText("Cannot start " + file, rc);
    return false;
  }
  // Only a founding child sets the job's number: if child 500 founds group 500, child 501 joins it
  // and the number stays 500.
  if (o.Job && !o.NewSession && group == 0) o.Job->groupId_ = pid;
  std::lock_guard lock(m_);
  pid_ = pid;
  groupId_ = group != 0 ? group : pid;
  pidFd_ = OpenPidFd(pid);
  outFd_ = readEnd.Release();
  // Without capture the output counts as ended from the start, so ReadAvailable answers -1.
  outputEnded_ = outFd_ < 0;
  reaped_ = false;
  exitCode_ = STILL_ACTIVE;
  return true;
}

// A blocking call keeps m_ locked while it waits, so a signal from another thread would wait too;
// callers here therefore send SIGKILL first. Without blocking, waitpid answers 0 for a running
// child and nothing changes.
bool TChildProcess::Reap(bool block) {
  std::lock_guard lock(m_);
  if (reaped_) return true;
  int status = 0;
  pid_t r = RetryOnEintr([&] { return ::waitpid(pid_, &status, block ? 0 : WNOHANG); });
  if (r == pid_) {
    exitCode_ = DecodeStatus(status);
    reaped_ = true;
  } else if (r < 0 && errno == ECHILD) {
    // exitCode_ keeps STILL_ACTIVE in this case.
    reaped_ = true;  // someone else reaped it; its code is unknown
  }
  return reaped_;
}

TChildProcess::TWaitResult TChildProcess::Wait(int timeoutMs, bool watchOutput) {
  // An object without a child answers Ended at once, as does one whose child was already reaped.
  if (!Started() || Reap(false)) return TWaitResult::Ended;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int waitMs = -1;
    if (timeoutMs >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      waitMs = static_cast<int>(std::max<long long>(0, left.count()));
    }
    pollfd fds[2];
    int n = 0;
    int outIndex = -1;
    if (pidFd_ >= 0) fds[n++] = {pidFd_, POLLIN, 0};
    // A pipe that has ended must be left out, since poll would report it at once on each pass.
    if (watchOutput && !outputEnded_ && outFd_ >= 0) {
      outIndex = n;
      fds[n++] = {outFd_, POLLIN, 0};
    }
    // Without a process descriptor the end is noticed by looking every 10 ms.
    int step = pidFd_ >= 0 ? waitMs : (waitMs < 0 ? 10 : std::min(waitMs, 10));
    int r = ::poll(fds, static_cast<nfds_t>(n), step);
    if (r < 0 && errno != EINTR) return TWaitResult::TimedOut;
    // The end of the child is tested before its output, so bytes may still be in the pipe after
    // Ended and have to be read then.
    if (Reap(false)) return TWaitResult::Ended;
    // Any event counts, not just POLLIN: when the writers have closed the pipe, the caller must
    // call ReadAvailable to learn of the end.
    if (r > 0 && outIndex >= 0 && fds[outIndex].revents != 0) return TWaitResult::Output;
    if (timeoutMs >= 0 && std::chrono::steady_clock::now() >= deadline) return TWaitResult::TimedOut;
  }
}

bool TChildProcess::WaitOrEndGroup(int timeoutMs) {
  for (;;) {
    const TWaitResult result = Wait(timeoutMs);
    if (result == TWaitResult::Ended) return true;
    if (result == TWaitResult::TimedOut) break;
  }
  // A child that ends by itself just after the time limit still gives false.
  SignalGroup(SIGKILL);
  Reap(true);
  return false;
}

// The size must be above 0, because a read of zero bytes looks like the end of the output. That
// end comes only when every holder of the write end has closed it, so a grandchild can keep it
// open after the child has ended.
long TChildProcess::ReadAvailable(char* buffer, std::size_t size) {
  if (outFd_ < 0 || outputEnded_) return -1;
  ssize_t n = RetryOnEintr([&] { return ::read(outFd_, buffer, size); });
  if (n > 0) return static_cast<long>(n);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
  outputEnded_ = true;
  return -1;
}

// May be called repeatedly. A child that writes to the pipe after its last reader has closed gets
// SIGPIPE.
void TChildProcess::CloseOutput() {
  if (outFd_ >= 0) ::close(outFd_);
  outFd_ = -1;
  outputEnded_ = true;
}

bool TChildProcess::HasEnded() {
  std::lock_guard lock(m_);
  if (!Started() || reaped_) return true;
  // Zeroed because waitid also succeeds when the child is still running; si_pid then stays 0.
  // WNOWAIT leaves the status for Reap to collect.
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
}

bool TChildProcess::SignalGroup(int sig) {
  std::lock_guard lock(m_);
  // Once reaped, the number may belong to someone else: never signal it then.
  if (!Started() || reaped_) return false;
  // In a job the group holds the other children as well, so they receive the signal too. The
  // direct kill is tried only when the group cannot be signalled.
  return ::killpg(groupId_, sig) == 0 || ::kill(pid_, sig) == 0;
}

bool TChildProcess::RequestEnd() { return SignalGroup(SIGTERM); }

bool TChildProcess::Kill() { return SignalGroup(SIGKILL); }

// Afterwards Wait and HasEnded report an end even while the program runs, RequestEnd and Kill do
// nothing, and the exit code stays STILL_ACTIVE. The thread gets a copy of the number, as the
// object may be gone before the child ends.
void TChildProcess::Detach() {
  std::lock_guard lock(m_);
  if (!Started() || reaped_) return;
  int pid = pid_;
  reaped_ = true;  // from now on the background reaper owns it
  std::thread([pid] {
    int status;
    RetryOnEintr([&] { return ::waitpid(pid, &status, 0); });
  }).detach();
}

bool StartDetached(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return false;
  TChildProcessOptions options;
  options.Program = arguments.front();
  options.Arguments = arguments;
  TChildProcess child;
  std::string error;
  if (!child.Start(options, error)) {
    OutputDebugString("\"" + options.Program + "\" cannot be started: " + error);
    return false;
  }
  // Needed before child goes out of scope, as its destructor would kill the program just started.
  child.Detach();
  return true;
}
