/*
 * Carries small requests between processes of one user over Unix stream sockets and finds the
 * processes that can take them. A receiver owns two files named after its process id: a socket for
 * connections and a lock file whose held lock shows that it is alive. A sender connects, sends one
 * frame and blocks for one answer frame; ProcessPending accepts, decodes, calls the handler and
 * answers, all on the calling thread. The lock is taken before the socket is created, and
 * ListOtherInstances depends on that order when it clears away leftovers.
 */
#include "platform/InstanceMessages.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/NamedObjects.h"
#include "platform/PosixFd.h"

namespace {

// How long a connected peer may take to send its request or to take its answer.
constexpr int kPeerIoTimeoutMs = 5000;

constexpr uint32_t kFrameMagic = 0x4D42455Au;  // "ZEBM"
constexpr uint16_t kFrameVersion = 1;
enum : uint16_t { kFrameMessage = 1, kFrameCopyData = 2, kFrameAnswer = 3 };

// Copied to the socket as raw bytes in host byte order, which works because both ends run on one
// machine. Length counts the payload behind the header. A changed layout needs a new
// kFrameVersion, or an older peer would misread it.
struct TFrameHeader {
  uint32_t Magic;
  uint16_t Version;
  uint16_t Kind;
  uint32_t Length;
  uint32_t Reserved;
};
// 4 + 2 + 2 + 4 + 4 bytes: the size proves that there is no padding in the frame.
static_assert(sizeof(TFrameHeader) == 16);

// Reserved fills the gap that would otherwise be padding before the 8-byte fields, so no undefined
// bytes are sent.
struct TMessagePayload {
  uint32_t Msg;
  uint32_t Reserved;
  int64_t WParam;
  int64_t LParam;
};
static_assert(sizeof(TMessagePayload) == 24);

// A copy-data payload starts with the 8-byte identifier; the data follows.
constexpr std::size_t kCopyDataHead = sizeof(uint64_t);

const std::string kSocketPrefix = "instance-";
const std::string kSocketSuffix = ".sock";
const std::string kLockSuffix = ".lock";

// The folder is joined without a separator, so it has to end in one.
std::string InstanceFile(const std::string& folder, int pid, const std::string& suffix) {
  return folder + kSocketPrefix + std::to_string(pid) + suffix;
}

// A stream socket may take part of the data, so the loop goes on from where send stopped.
// MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that would end the
// process.
bool SendAll(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = RetryOnEintr([&] { return ::send(fd, p, size, MSG_NOSIGNAL); });
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Reads exactly `size` bytes; false on end, error or when the socket's time-out passes.
bool ReceiveAll(int fd, void* data, std::size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    ssize_t n = RetryOnEintr([&] { return ::recv(fd, p, size, 0); });
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// 1500 ms becomes 1 s and 500000 µs. A time of 0 would mean waiting without limit, so a caller
// that wants a limit has to pass at least 1.
void SetIoTimeouts(int fd, int timeoutMs) {
  timeval tv{};
  tv.tv_sec = timeoutMs / 1000;
  tv.tv_usec = (timeoutMs % 1000) * 1000;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// The kernel supplies the credentials, not the peer's own data. The process id is filled in even
// when the user differs and the result is false.
bool PeerIsThisUser(int fd, int* pid = nullptr) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return false;
  if (pid) *pid = cred.pid;
  return cred.uid == ::geteuid();
}

bool MakeSocketAddress(const std::string& path, sockaddr_un& addr, std::string& error) {
  addr = {};
  addr.sun_family = AF_UNIX;
  // The terminating zero has to fit too, so a path as long as the array is already refused.
  if (path.size() >= sizeof addr.sun_path) {
    error = "The socket path " + path + " is too long";
    return false;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool SendAnswer(int fd, int64_t result) {
  TFrameHeader h{kFrameMagic, kFrameVersion, kFrameAnswer, sizeof result, 0};
  char frame[sizeof h + sizeof result];
  std::memcpy(frame, &h, sizeof h);
  std::memcpy(frame + sizeof h, &result, sizeof result);
  return SendAll(fd, frame, sizeof frame);
}

// Makes one connection for one request. A negative timeoutMs sets no limit; result is written only
// on success, error on failure.
bool SendRequest(const TInstanceAddress& to, uint16_t kind, const std::string& payload, int64_t& result,
                 std::string& error, int timeoutMs) {
  const std::string who = "the instance " + std::to_string(to.Pid);
  sockaddr_un addr;
  if (!MakeSocketAddress(to.SocketPath, addr, error)) return false;
  TUniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.Valid()) {
    error = SystemErrorText("Cannot create a socket");
    return false;
  }
  if (timeoutMs >= 0) SetIoTimeouts(fd.Get(), std::max(timeoutMs, 1));
  if (RetryOnEintr([&] { return ::connect(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr); }) != 0) {
    error = SystemErrorText("Cannot reach " + who);
    return false;
  }
  // Checked before sending, so another user's process that holds the socket name gets no data.
  if (!PeerIsThisUser(fd.Get())) {
    error = "The receiver at " + to.SocketPath + " runs as another user; nothing was sent";
    return false;
  }
  TFrameHeader h{kFrameMagic, kFrameVersion, kind, static_cast<uint32_t>(payload.size()), 0};
  std::string frame(reinterpret_cast<const char*>(&h), sizeof h);
  frame += payload;
  if (!SendAll(fd.Get(), frame.data(), frame.size())) {
    error = SystemErrorText("Cannot send to " + who);
    return false;
  }
  // Wait for the answer; without a time-out as long as the receiver is alive.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The remaining time is worked out anew on each pass, so signals do not stretch the wait: with
  // 2000 ms allowed and an interruption after 500, the next poll gets 1500. A poll that runs out
  // comes back here and fails on the check of left.
  for (;;) {
    int waitMs = -1;
    if (timeoutMs >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        error = who + " did not answer in time";
        return false;
      }
      waitMs = static_cast<int>(left.count());
    }
    pollfd p{fd.Get(), POLLIN, 0};
    int r = ::poll(&p, 1, waitMs);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      error = SystemErrorText("Cannot wait for " + who);
      return false;
    }
    // A closed connection wakes poll as well, so a receiver that dies ends even an unlimited wait;
    // reading the answer then fails.
    if (r > 0) break;
  }
  TFrameHeader answer{};
  int64_t value = 0;
  if (!ReceiveAll(fd.Get(), &answer, sizeof answer) || answer.Magic != kFrameMagic ||
      answer.Version != kFrameVersion || answer.Kind != kFrameAnswer || answer.Length != sizeof value ||
      !ReceiveAll(fd.Get(), &value, sizeof value)) {
    error = who + " closed the connection without an answer";
    return false;
  }
  result = value;
  return true;
}

}  // namespace

// ---- TInstanceRequest --------------------------------------------------------------------------

void TInstanceRequest::Reply(int64_t result) {
  // The first answer counts. This lets ProcessPending call Reply after a handler that may already
  // have answered.
  if (replied_) return;
  replied_ = true;
  if (fd_ >= 0) SendAnswer(fd_, result);  // a sender that has gone away is no failure of ours
}

// ---- TInstanceReceiver -------------------------------------------------------------------------

bool TInstanceReceiver::Open(std::string& error) {
  if (IsOpen()) return true;
  std::string folder;
  if (!GetRuntimeFolder(folder, error)) return false;
  const int pid = static_cast<int>(::getpid());
  const std::string lockPath = InstanceFile(folder, pid, kLockSuffix);
  const std::string socketPath = InstanceFile(folder, pid, kSocketSuffix);

  // Hold the lock file as long as we live. A lister that found a dead instance of the same number may
  // remove the file meanwhile, so keep only a lock on the file that is still under that name.
  TUniqueFd lock;
  for (;;) {
    lock.Reset(OpenLockFile(lockPath, error));
    if (!lock.Valid()) return false;
    // May wait briefly while a lister holds the lock for its test of whether the owner is alive.
    if (RetryOnEintr([&] { return ::flock(lock.Get(), LOCK_EX); }) != 0) {
      error = SystemErrorText("Cannot lock " + lockPath);
      return false;
    }
    struct stat held, named;
    // Compares inode and device of the locked file with what the name refers to now. If the name
    // is gone or belongs to a newer file, listers would not see this lock, so the loop opens the
    // file again.
    if (::fstat(lock.Get(), &held) == 0 && ::stat(lockPath.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
        held.st_dev == named.st_dev)
      break;
  }

  sockaddr_un addr;
  if (!MakeSocketAddress(socketPath, addr, error)) return false;
  // Non-blocking, so that accept4 in ProcessPending fails when no connection is left instead of
  // hanging the thread.
  TUniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd.Valid()) {
    error = SystemErrorText("Cannot create a socket");
    return false;
  }
  ::unlink(socketPath.c_str());  // left by an earlier process of the same number
  if (::bind(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    error = SystemErrorText("Cannot create the socket " + socketPath);
    return false;
  }
  ::chmod(socketPath.c_str(), 0600);
  if (::listen(fd.Get(), 32) != 0) {
    error = SystemErrorText("Cannot listen on " + socketPath);
    ::unlink(socketPath.c_str());
    return false;
  }
  // The descriptors move into the members after the last step that can fail; until then an early
  // return closes them through TUniqueFd.
  listenFd_ = fd.Release();
  lockFd_ = lock.Release();
  socketPath_ = socketPath;
  lockPath_ = lockPath;
  return true;
}

// Removes both names while the lock is still held. A process waiting for the same lock file then
// finds that its name has gone and starts over in Open. Calling this on a closed receiver does
// nothing.
void TInstanceReceiver::Close() {
  if (listenFd_ < 0) return;
  ::unlink(socketPath_.c_str());
  ::close(listenFd_);
  listenFd_ = -1;
  ::unlink(lockPath_.c_str());
  ::close(lockFd_);
  lockFd_ = -1;
}

// Handles connections one by one until none is waiting, and returns how many requests reached the
// handler stage; refused or malformed ones are closed and not counted. A handler that runs a
// message loop can cause a nested call, which takes the later requests. The loop tests listenFd_
// each time because a handler may have closed the receiver.
int TInstanceReceiver::ProcessPending() {
  int handled = 0;
  while (listenFd_ >= 0) {
    int fd = RetryOnEintr([&] { return ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC); });
    if (fd < 0) break;  // nothing more waiting (or the listener failed; the next poll tells)
    TUniqueFd conn(fd);
    int peerPid = 0;
    if (!PeerIsThisUser(fd, &peerPid)) continue;  // refused: closed without reading or answering
    // The reads below block this thread, so a peer that connects and stays silent must not hold it
    // without limit.
    SetIoTimeouts(fd, kPeerIoTimeoutMs);

    TFrameHeader h{};
    if (!ReceiveAll(fd, &h, sizeof h) || h.Magic != kFrameMagic || h.Version != kFrameVersion) continue;
    TInstanceRequest req;
    req.PeerPid = peerPid;
    if (h.Kind == kFrameMessage) {
      TMessagePayload m{};
      if (h.Length != sizeof m || !ReceiveAll(fd, &m, sizeof m)) continue;
      req.Kind = TInstanceRequest::TKind::Message;
      req.Msg = m.Msg;
      req.WParam = m.WParam;
      req.LParam = m.LParam;
    } else if (h.Kind == kFrameCopyData) {
      // A length of 8 is valid and means empty data. The limit is checked before the resize, so
      // the announced length cannot ask for more memory than that.
      if (h.Length < kCopyDataHead || h.Length - kCopyDataHead > kMaxInstanceMessageData) continue;
      if (!ReceiveAll(fd, &req.Identifier, sizeof req.Identifier)) continue;
      req.Data.resize(h.Length - kCopyDataHead);
      if (!ReceiveAll(fd, req.Data.data(), req.Data.size())) continue;
      req.Kind = TInstanceRequest::TKind::CopyData;
    } else {
      continue;
    }
    // Borrowed from conn, which closes it at the end of this pass; the request can answer only
    // until then.
    req.fd_ = fd;
    ++handled;
    // Copy-data 1 lets the sender go before the work starts.
    if (req.Kind == TInstanceRequest::TKind::CopyData && req.Identifier == 1) req.Reply(0);
    int64_t result = 0;
    try {
      if (handler_) result = handler_(req);
    } catch (...) {
      // Releases the waiting sender before the exception goes on to the caller. Connections not
      // yet accepted stay queued for the next call.
      req.Reply(0);
      throw;
    }
    req.Reply(result);
  }
  return handled;
}

// ---- Senders -----------------------------------------------------------------------------------

std::vector<TInstanceAddress> ListOtherInstances(std::string* error) {
  std::vector<TInstanceAddress> found;
  std::string folder, reason;
  if (!GetRuntimeFolder(folder, reason)) {
    if (error) *error = reason;
    return found;
  }
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) {
    if (error) *error = SystemErrorText("Cannot read the folder " + folder);
    return found;
  }
  struct TEntry {
    TInstanceAddress Address;
    timespec Started;
  };
  std::vector<TEntry> entries;
  const int self = static_cast<int>(::getpid());
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    // "instance-4711.sock" has 18 characters, 9 of prefix and 5 of suffix, which leaves "4711".
    // The length test comes first so that the two parts cannot overlap.
    if (name.size() <= kSocketPrefix.size() + kSocketSuffix.size() || name.compare(0, kSocketPrefix.size(), kSocketPrefix) != 0 ||
        name.compare(name.size() - kSocketSuffix.size(), kSocketSuffix.size(), kSocketSuffix) != 0)
      continue;
    std::string digits = name.substr(kSocketPrefix.size(), name.size() - kSocketPrefix.size() - kSocketSuffix.size());
    // At most nine digits keep std::stoi within the range of int.
    if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    int pid = std::stoi(digits);
    if (pid == self) continue;
    const std::string socketPath = folder + name;
    struct stat st;
    // lstat does not follow a symbolic link, so a link to a socket is skipped, as are sockets of
    // other users.
    if (::lstat(socketPath.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) continue;

    const std::string lockPath = InstanceFile(folder, pid, kLockSuffix);
    TUniqueFd lock(RetryOnEintr([&] { return ::open(lockPath.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC); }));
    // A living owner holds the lock, so the attempt fails with EWOULDBLOCK. Getting the lock, or
    // finding no lock file to open, means the socket is a leftover.
    bool alive = lock.Valid() && ::flock(lock.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (!alive) {
      // Its owner died: remove what it left, unless a new instance has just taken the name.
      struct stat held, named;
      // While this lock is held, a new process that opened the same file waits in Open. If the
      // name already leads to another file, a new instance owns both names and nothing may be
      // removed.
      bool same = !lock.Valid() || (::fstat(lock.Get(), &held) == 0 && ::stat(lockPath.c_str(), &named) == 0 &&
                                    held.st_ino == named.st_ino && held.st_dev == named.st_dev);
      if (same) {
        ::unlink(socketPath.c_str());
        if (lock.Valid()) ::unlink(lockPath.c_str());
      }
      continue;
    }
    entries.push_back({{pid, socketPath}, st.st_mtim});
  }
  ::closedir(dir);
  // Oldest first by the socket's modification time, with the process id settling ties so that the
  // order is stable between calls.
  std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) {
    if (a.Started.tv_sec != b.Started.tv_sec) return a.Started.tv_sec < b.Started.tv_sec;
    if (a.Started.tv_nsec != b.Started.tv_nsec) return a.Started.tv_nsec < b.Started.tv_nsec;
    return a.Address.Pid < b.Address.Pid;
  });
  for (auto& e : entries) found.push_back(std::move(e.Address));
  return found;
}

bool SendInstanceMessage(const TInstanceAddress& to, uint32_t msg, int64_t wParam, int64_t lParam, int64_t& result,
                         std::string& error, int timeoutMs) {
  TMessagePayload m{msg, 0, wParam, lParam};
  return SendRequest(to, kFrameMessage, std::string(reinterpret_cast<const char*>(&m), sizeof m), result, error,
                     timeoutMs);
}

// The limit is checked here as well as in the receiver, which would just close the connection
// without a reason. Three bytes of data make a payload of 11, from which the receiver takes the 8
// of the identifier. For identifier 1 the result is 0, sent before the handler runs.
bool SendCopyData(const TInstanceAddress& to, uint64_t identifier, std::string_view data, int64_t& result,
                  std::string& error, int timeoutMs) {
  if (data.size() > kMaxInstanceMessageData) {
    error = "Copy-data of " + std::to_string(data.size()) + " bytes is above the limit of " +
            std::to_string(kMaxInstanceMessageData) + " bytes";
    return false;
  }
  std::string payload(reinterpret_cast<const char*>(&identifier), sizeof identifier);
  payload += data;
  return SendRequest(to, kFrameCopyData, payload, result, error, timeoutMs);
}
