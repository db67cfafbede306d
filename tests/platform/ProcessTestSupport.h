// Helpers for the platform tests that need a second process or a private runtime folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include <csignal>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Points XDG_RUNTIME_DIR at a fresh folder for the test's lifetime.
class TPrivateRuntimeDir {
 public:
  TPrivateRuntimeDir() {
    char pattern[] = "/tmp/zeb-test-runtime-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) ADD_FAILURE() << "mkdtemp failed";
    path_ = made ? made : "";
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    hadOld_ = old != nullptr;
    if (old) old_ = old;
    ::setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
  }
  ~TPrivateRuntimeDir() {
    if (hadOld_)
      ::setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
    else
      ::unsetenv("XDG_RUNTIME_DIR");
    std::string cmd = "rm -rf '" + path_ + "'";
    if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "cannot remove " << path_;
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::string old_;
  bool hadOld_ = false;
};

// A forked child running a function, with one pipe in each direction for single-byte signals.
// The child ends with the function's result as exit code and never returns into the test.
class TForkedChild {
 public:
  explicit TForkedChild(const std::function<int(TForkedChild&)>& body) {
    int up[2], down[2];
    if (::pipe(up) != 0 || ::pipe(down) != 0) ADD_FAILURE() << "pipe failed";
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(up[0]);
      ::close(down[1]);
      toParent_ = up[1];
      fromParent_ = down[0];
      int code = 99;
      try {
        code = body(*this);
      } catch (...) {
      }
      ::_exit(code);
    }
    ::close(up[1]);
    ::close(down[0]);
    fromChild_ = up[0];
    toChild_ = down[1];
  }
  ~TForkedChild() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      Join();
    }
    if (fromChild_ >= 0) ::close(fromChild_);
    if (toChild_ >= 0) ::close(toChild_);
  }

  int Pid() const { return pid_; }

  // In the child: tell the parent / wait for the parent.
  void Tell(char c = 'x') { (void)!::write(toParent_, &c, 1); }
  bool Hear(int timeoutMs = 10000) { return ReadByte(fromParent_, timeoutMs) >= 0; }

  // In the parent: wait for the child's signal (-1 on time-out or when the child ended), or tell it.
  int Listen(int timeoutMs = 10000) { return ReadByte(fromChild_, timeoutMs); }
  void Say(char c = 'x') { (void)!::write(toChild_, &c, 1); }
  void Kill() { ::kill(pid_, SIGKILL); }
  // The child's exit code (or 128 + signal).
  int Join() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  static int ReadByte(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return -1;
    char c;
    return ::read(fd, &c, 1) == 1 ? static_cast<unsigned char>(c) : -1;
  }

  pid_t pid_ = -1;
  bool reaped_ = false;
  int toParent_ = -1, fromParent_ = -1, fromChild_ = -1, toChild_ = -1;
};

inline constexpr uid_t kNobodyUid = 65534;
inline constexpr gid_t kNobodyGid = 65534;

// In a forked child: become the user "nobody". False when that is not possible.
inline bool BecomeNobody() { return ::setgid(kNobodyGid) == 0 && ::setuid(kNobodyUid) == 0; }
