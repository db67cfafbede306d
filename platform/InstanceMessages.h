// Messages between running instances of the program (the stand-in for window messages sent to another
// process, copy-data messages included).
//
// Each instance that receives opens a Unix-domain socket "instance-<pid>.sock" in the user's runtime
// folder and keeps a lock on "instance-<pid>.lock" while it lives. A sender connects, sends one
// request and waits for the one answer. Both ends check that the peer runs as the same user; a
// request from another user is closed unanswered. Frames carry a fixed header and a length, and a
// request above kMaxInstanceMessageData bytes of data is refused.
//
// The receiving end is pumped by its owner: poll Fd() for reading (from the main loop, or from a thread
// in tests) and call ProcessPending(), which handles every request waiting at that moment. A peer that
// connects and then stalls holds the pump for at most 5 seconds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kMaxInstanceMessageData = 1024 * 1024;

// Another running instance that receives messages.
struct TInstanceAddress {
  int Pid = 0;
  std::string SocketPath;
};

// One request as the receiver sees it.
class TInstanceRequest {
 public:
  enum class TKind { Message, CopyData };

  TInstanceRequest() = default;
  // Bound to its connection while the handler runs: not to be kept beyond it.
  TInstanceRequest(const TInstanceRequest&) = delete;
  TInstanceRequest& operator=(const TInstanceRequest&) = delete;

  TKind Kind = TKind::Message;
  // A message: its number and two integers.
  uint32_t Msg = 0;
  int64_t WParam = 0;
  int64_t LParam = 0;
  // Copy-data: the identifier and the bytes.
  uint64_t Identifier = 0;
  std::string Data;
  int PeerPid = 0;

  // Answers the sender now and lets it go on; the handler may keep working. Only the first answer
  // counts; when the handler gives none, its result is the answer.
  void Reply(int64_t result);
  bool Replied() const { return replied_; }

 private:
  friend class TInstanceReceiver;
  int fd_ = -1;
  bool replied_ = false;
};

// The handler's result is the answer unless it answered earlier with Reply.
using TInstanceHandler = std::function<int64_t(TInstanceRequest&)>;

// The receiving end of this instance. Copy-data with identifier 1 is answered 0 before the handler
// runs; every other request is answered with the handler's result after it has run (0 without one).
class TInstanceReceiver {
 public:
  TInstanceReceiver() = default;
  TInstanceReceiver(const TInstanceReceiver&) = delete;
  TInstanceReceiver& operator=(const TInstanceReceiver&) = delete;
  ~TInstanceReceiver() { Close(); }

  bool Open(std::string& error);
  void Close();
  bool IsOpen() const { return listenFd_ >= 0; }

  void SetHandler(TInstanceHandler handler) { handler_ = std::move(handler); }
  // The descriptor to wait on for reading; -1 when closed.
  int Fd() const { return listenFd_; }
  // Handles the requests waiting now without blocking for new ones; answers how many were handled
  // (refused and malformed ones not counted).
  int ProcessPending();

  const std::string& SocketPath() const { return socketPath_; }

 private:
  void HandleConnection(int fd);

  TInstanceHandler handler_;
  int listenFd_ = -1;
  int lockFd_ = -1;
  std::string socketPath_;
  std::string lockPath_;
};

// The other live instances of this user, oldest first. Sockets of instances that died are removed.
// When the runtime folder cannot be used the list is empty and `error` (when given) says why.
std::vector<TInstanceAddress> ListOtherInstances(std::string* error = nullptr);

// Sends a message and waits for its answer (timeoutMs < 0: until the receiver answers or ends).
// False with a message when the receiver cannot be reached, is refused, or does not answer.
bool SendInstanceMessage(const TInstanceAddress& to, uint32_t msg, int64_t wParam, int64_t lParam,
                         int64_t& result, std::string& error, int timeoutMs = -1);
// Sends copy-data (an identifier and bytes) and waits for its answer, as SendInstanceMessage.
bool SendCopyData(const TInstanceAddress& to, uint64_t identifier, std::string_view data, int64_t& result,
                  std::string& error, int timeoutMs = -1);
