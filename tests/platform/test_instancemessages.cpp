/*
 * Tests requests between program instances over Unix sockets: a receiver owns a socket named after
 * its process id, and senders connect to it and wait for an answer. The receiver does nothing by
 * itself; someone must poll its descriptor and call ProcessPending, which runs the handler.
 * TPumpThread does that in most tests, and others pump by hand or not at all. Raw frames go around
 * the sender's own checks to reach those of the receiver, and forked children play other processes
 * and other users.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>

#include "platform/InstanceMessages.h"
#include "tests/platform/ProcessTestSupport.h"

namespace {

using namespace std::chrono_literals;

constexpr uint32_t kInstanceQuery = 0x83E9;
// The handler's answer when all fields arrived intact; its negative answers tell which check
// failed.
constexpr int64_t kReady = 1642874;

// Pumps a receiver from a thread, as the main loop will.
class TPumpThread {
 public:
  // The handler must be set before this starts, since requests may be processed at once, on this
  // new thread.
  explicit TPumpThread(TInstanceReceiver& r)
      : thread_([this, &r] {
          while (!stop_) {
            pollfd p{r.Fd(), POLLIN, 0};
            // The wait is short so that the stop flag is looked at again at least every 20 ms
            // while nothing arrives.
            if (::poll(&p, 1, 20) > 0) handled_ += r.ProcessPending();
          }
        }) {}
  // A handler in progress is allowed to finish before the join returns. Tests declare the pump
  // after the receiver, so it is gone before the receiver is destroyed.
  ~TPumpThread() {
    stop_ = true;
    thread_.join();
  }
  int Handled() const { return handled_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int> handled_{0};
  // Must stay the last member: the thread starts on construction and uses the two flags above,
  // which have to be initialised by then.
  std::thread thread_;
};

TInstanceAddress Self(const TInstanceReceiver& r) { return {static_cast<int>(::getpid()), r.SocketPath()}; }

// Two bytes for each unit, in the byte order of this machine.
std::string Utf16Bytes(const std::u16string& s) {
  return std::string(reinterpret_cast<const char*>(s.data()), s.size() * sizeof(char16_t));
}

// The wire form of a request, built by hand for the tests that must get past the sender's own checks.
std::string RawFrame(uint16_t kind, uint32_t length, const std::string& payload, uint32_t magic = 0x4D42455Au) {
  // A header of 16 bytes: magic at 0, version at 4, kind at 6, payload length at 8, and the last
  // four bytes left zero. The length is a parameter of its own so that a test can announce
  // something other than what it sends.
  std::string f(16, '\0');
  uint16_t version = 1;
  std::memcpy(&f[0], &magic, 4);
  std::memcpy(&f[4], &version, 2);
  std::memcpy(&f[6], &kind, 2);
  std::memcpy(&f[8], &length, 4);
  return f + payload;
}

// The identifier takes the first 8 bytes, so "abc" gives a payload of 11, the length used in the
// well-formed frame.
std::string CopyDataPayload(uint64_t id, const std::string& bytes) {
  return std::string(reinterpret_cast<const char*>(&id), sizeof id) + bytes;
}

// Sends raw bytes and answers how many answer bytes came back before the receiver closed (-1: no connection).
int SendRaw(const std::string& socketPath, const std::string& bytes) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The address starts zeroed and one byte is held back, so the path stays terminated even when it
  // has to be cut.
  std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  (void)!::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  ::shutdown(fd, SHUT_WR);  // a truncated frame ends here
  int got = 0;
  char buf[64];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10000) <= 0) break;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    // Zero means the receiver closed; an error such as a reset ends the count in the same way.
    if (n <= 0) break;
    got += static_cast<int>(n);
  }
  ::close(fd);
  return got;
}

TEST(InstanceMessages, MessageAndCopyDataReachTheHandlerWithTheirAnswers) {
  TPrivateRuntimeDir dir;
  TInstanceReceiver receiver;
  std::string error;
  ASSERT_TRUE(receiver.Open(error)) << error;
  EXPECT_EQ(receiver.SocketPath(), dir.Path() + "/zeb/instance-" + std::to_string(::getpid()) + ".sock");
  const std::string command = Utf16Bytes(u"Client:RunProcess|Name=\u00c4\0");
  // Each check has its own negative answer: -1 for the process id, -2 for a message, -3 for copied
  // data. The LParam of -(1 << 40) does not fit in 32 bits, so it would expose a narrowed field.
  receiver.SetHandler([&](TInstanceRequest& r) -> int64_t {
    if (r.PeerPid != ::getpid()) return -1;
    if (r.Kind == TInstanceRequest::TKind::Message)
      return r.Msg == kInstanceQuery && r.WParam == 5 && r.LParam == -(int64_t(1) << 40) ? kReady : -2;
    return r.Identifier == 7 && r.Data == command ? 4242 : -3;
  });
  TPumpThread pump(receiver);

  int64_t result = 0;
  ASSERT_TRUE(SendInstanceMessage(Self(receiver), kInstanceQuery, 5, -(int64_t(1) << 40), result, error)) << error;
  EXPECT_EQ(result, kReady);
  ASSERT_TRUE(SendCopyData(Self(receiver), 7, command, result, error)) << error;
  EXPECT_EQ(result, 4242);
  // This data is not the expected command, so -3 is the answer wanted: it proves that the handler
  // was reached.
  ASSERT_TRUE(SendCopyData(Self(receiver), 7, std::string(kMaxInstanceMessageData, 'x'), result, error)) << error;
  EXPECT_EQ(result, -3) << "data of exactly the limit arrives";
}

TEST(InstanceMessages, CopyDataOneReleasesTheSenderBeforeItsHandlerEndsTwoAfter) {
  TPrivateRuntimeDir dir;
  TInstanceReceiver receiver;
  std::string error;
  ASSERT_TRUE(receiver.Open(error)) << error;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> handlerEnded{false};
  receiver.SetHandler([&](TInstanceRequest& r) -> int64_t {
    // The limit is longer than the sender's 5000 ms. Were the early answer missing, the send would
    // fail first, and the handler would still end.
    if (r.Identifier == 1) released.wait_for(10s);  // held until the sender has its answer
    handlerEnded = true;
    return 77;
  });
  TPumpThread pump(receiver);

  // Starts at -1 so that the 0 expected below has to come from the answer.
  int64_t result = -1;
  ASSERT_TRUE(SendCopyData(Self(receiver), 1, Utf16Bytes(u"Client:Exit"), result, error, 5000)) << error;
  EXPECT_EQ(result, 0) << "identifier 1 is answered 0 at once";
  EXPECT_FALSE(handlerEnded) << "the answer came before the handler ended";
  release.set_value();

  while (!handlerEnded) std::this_thread::sleep_for(5ms);
  // Cleared only after the first handler has finished, as its late store would otherwise be taken
  // for the end of the second one.
  handlerEnded = false;
  ASSERT_TRUE(SendCopyData(Self(receiver), 2, Utf16Bytes(u"Client:Exit"), result, error, 5000)) << error;
  EXPECT_TRUE(handlerEnded) << "identifier 2 waits for the handler";
  EXPECT_EQ(result, 77);
}

TEST(InstanceMessages, HandlerMayAnswerEarlyAndGoOn) {
  TPrivateRuntimeDir dir;
  TInstanceReceiver receiver;
  std::string error;
  ASSERT_TRUE(receiver.Open(error)) << error;
  std::promise<void> release;
  auto released = release.get_future();
  receiver.SetHandler([&](TInstanceRequest& r) -> int64_t {
    // The sender is released here while the handler is still running. The pump thread stays
    // occupied until the handler returns.
    r.Reply(1);
    released.wait_for(10s);
    return 99;  // too late: the sender already has its answer
  });
  TPumpThread pump(receiver);
  int64_t result = 0;
  ASSERT_TRUE(SendInstanceMessage(Self(receiver), 0x83EB, 0, 0, result, error, 5000)) << error;
  EXPECT_EQ(result, 1);
  // Frees the handler, so that the pump's destructor does not have to sit out the 10 seconds.
  release.set_value();
}

// Pumps by hand on this thread: an exception leaving a TPumpThread would end the whole program,
// while here it can be caught and checked.
TEST(InstanceMessages, HandlerFailureAnswersZeroAndReachesThePump) {
  TPrivateRuntimeDir dir;
  TInstanceReceiver receiver;
  std::string error;
  ASSERT_TRUE(receiver.Open(error)) << error;
  receiver.SetHandler([](TInstanceRequest&) -> int64_t { throw std::runtime_error("command failed"); });
  std::atomic<bool> sent{false};
  int64_t result = -1;
  std::thread sender([&] { sent = SendCopyData(Self(receiver), 2, "x", result, error, 10000); });
  pollfd p{receiver.Fd(), POLLIN, 0};
  ASSERT_GT(::poll(&p, 1, 10000), 0);
  // The handler's exception passes through to whoever pumps, and the sender is answered with 0
  // instead of being left to time out.
  EXPECT_THROW(receiver.ProcessPending(), std::runtime_error);
  sender.join();
  EXPECT_TRUE(sent) << error;
  EXPECT_EQ(result, 0);
}

TEST(InstanceMessages, OtherLiveInstancesAreListedAndDeadOnesRemoved) {
  TPrivateRuntimeDir dir;
  // Has to be a real second process, because the process id is part of an instance's address.
  TForkedChild other([](TForkedChild& self) {
    TInstanceReceiver r;
    std::string error;
    if (!r.Open(error)) return 1;
    r.SetHandler([](TInstanceRequest& q) -> int64_t { return q.WParam * 2; });
    // Tells the parent that socket and handler are ready; without this signal the listing could
    // run too early. The loop that follows has no end of its own and lasts until the child is
    // killed.
    self.Tell();
    for (;;) {
      pollfd p{r.Fd(), POLLIN, 0};
      if (::poll(&p, 1, 1000) > 0) r.ProcessPending();
    }
  });
  ASSERT_EQ(other.Listen(), 'x');
  TInstanceReceiver mine;
  std::string error;
  ASSERT_TRUE(mine.Open(error)) << error;

  std::string listError;
  auto found = ListOtherInstances(&listError);
  EXPECT_EQ(listError, "");
  ASSERT_EQ(found.size(), 1u) << "this instance itself is not listed";
  EXPECT_EQ(found[0].Pid, other.Pid());
  int64_t result = 0;
  ASSERT_TRUE(SendInstanceMessage(found[0], 1, 21, 0, result, error, 5000)) << error;
  // The child doubles WParam: 21 * 2.
  EXPECT_EQ(result, 42);

  other.Kill();
  // Waits until the child is really gone before the list is taken again.
  other.Join();
  EXPECT_TRUE(ListOtherInstances().empty());
  struct stat st;
  // Listing has a side effect: it deletes the socket file of a dead instance, so lstat must now
  // fail.
  EXPECT_NE(::lstat(found[0].SocketPath.c_str(), &st), 0) << "the dead instance's socket is removed";
  EXPECT_FALSE(SendInstanceMessage(found[0], 1, 21, 0, result, error, 1000));
  EXPECT_NE(error.find("Cannot reach"), std::string::npos) << error;

  ::chmod((dir.Path() + "/zeb").c_str(), 0755);
  // The folder was just opened to other users. The list is then empty with a reason, unlike the
  // plain empty result for no other instances.
  EXPECT_TRUE(ListOtherInstances(&listError).empty());
  EXPECT_NE(listError.find("other users may open it"), std::string::npos) << listError;
}

TEST(InstanceMessages, OversizeAndMalformedRequestsAreClosedUnanswered) {
  TPrivateRuntimeDir dir;
  TInstanceReceiver receiver;
  std::string error;
  ASSERT_TRUE(receiver.Open(error)) << error;
  std::atomic<int> calls{0};
  receiver.SetHandler([&](TInstanceRequest&) -> int64_t { return ++calls; });
  TPumpThread pump(receiver);

  int64_t result = 0;
  // One byte too many is refused by the sender itself, so the handler's count stays untouched.
  EXPECT_FALSE(SendCopyData(Self(receiver), 2, std::string(kMaxInstanceMessageData + 1, 'x'), result, error));
  EXPECT_NE(error.find("above the limit"), std::string::npos) << error;

  // The length field covers the 8 bytes of the identifier as well as the data, so this is one byte
  // above the largest allowed payload.
  const uint32_t over = static_cast<uint32_t>(8 + kMaxInstanceMessageData + 1);
  struct TCase {
    const char* what;
    std::string frame;
  };
  const TCase cases[] = {
      {"oversize copy-data", RawFrame(2, over, CopyDataPayload(2, "abc"))},
      {"wrong magic", RawFrame(2, 11, CopyDataPayload(2, "abc"), 0x12345678u)},
      {"unknown kind", RawFrame(9, 11, CopyDataPayload(2, "abc"))},
      {"message of the wrong length", RawFrame(1, 8, std::string(8, '\0'))},
      {"truncated", RawFrame(2, 100, CopyDataPayload(2, "abc"))},
  };
  // Zero means connected and closed without an answer; a failed connection would give -1 and not
  // pass.
  for (const auto& c : cases) EXPECT_EQ(SendRaw(receiver.SocketPath(), c.frame), 0) << c.what;
  // The same frame builder with correct fields gets an answer, so the zeros above come from the
  // single defect in each frame. This is also the one call counted below.
  EXPECT_GT(SendRaw(receiver.SocketPath(), RawFrame(2, 11, CopyDataPayload(2, "abc"))), 0) << "the well-formed control";
  EXPECT_EQ(calls, 1);
}

// The socket is open but nobody pumps it, so the request gets no answer and only the 200 ms limit
// ends the wait. The 5 seconds are a generous bound for a slow machine.
TEST(InstanceMessages, SenderGivesUpWhenNoAnswerComesInTime) {
  TPrivateRuntimeDir dir;
  TInstanceReceiver receiver;  // never pumped
  std::string error;
  ASSERT_TRUE(receiver.Open(error)) << error;
  int64_t result = 0;
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(SendInstanceMessage(Self(receiver), 1, 0, 0, result, error, 200));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_NE(error.find("did not answer in time"), std::string::npos) << error;
}

TEST(InstanceMessages, PeerOfAnotherUserIsRefusedUnanswered) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a peer as another user";
  TPrivateRuntimeDir dir;
  TInstanceReceiver receiver;
  std::string error;
  ASSERT_TRUE(receiver.Open(error)) << error;
  std::atomic<int> calls{0};
  receiver.SetHandler([&](TInstanceRequest&) -> int64_t { return ++calls; });
  TPumpThread pump(receiver);
  // Let the other user reach the socket at all: the uid check must stop it on its own.
  ::chmod(dir.Path().c_str(), 0711);
  ::chmod((dir.Path() + "/zeb").c_str(), 0711);
  ::chmod(receiver.SocketPath().c_str(), 0666);

  const std::string path = receiver.SocketPath();
  // The exit status carries the number of answer bytes. A failed change of user gives 100 and a
  // failed connection a status other than 0, so neither can pass for a refusal.
  TForkedChild stranger([&](TForkedChild&) {
    if (!BecomeNobody()) return 100;
    return SendRaw(path, RawFrame(2, 11, CopyDataPayload(2, "abc")));
  });
  EXPECT_EQ(stranger.Join(), 0) << "connected, but no answer byte came back";
  EXPECT_EQ(calls, 0) << "the handler never ran";
  // The control: with the same path and the same frame, the user alone makes the difference.
  EXPECT_GT(SendRaw(path, RawFrame(2, 11, CopyDataPayload(2, "abc"))), 0) << "the same frame from this user works";
}

TEST(InstanceMessages, ReceiverOfAnotherUserGetsNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a peer as another user";
  // A writable array, because mkdtemp replaces the X characters in place.
  char pattern[] = "/tmp/zeb-test-nobody-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string nobodyDir = pattern;
  // The child gives up root before it opens its receiver, so it must own the folder to create its
  // socket there.
  ASSERT_EQ(::chown(nobodyDir.c_str(), kNobodyUid, kNobodyGid), 0);
  TForkedChild stranger([&](TForkedChild& self) {
    if (!BecomeNobody()) return 100;
    ::setenv("XDG_RUNTIME_DIR", nobodyDir.c_str(), 1);
    TInstanceReceiver r;
    std::string error;
    if (!r.Open(error)) return 101;
    int handled = 0;
    self.Tell();
    // Pumps until the parent speaks. Whatever was handled becomes the exit status, so 0 means that
    // no request got through.
    while (!self.Hear(20)) {
      pollfd p{r.Fd(), POLLIN, 0};
      if (::poll(&p, 1, 20) > 0) handled += r.ProcessPending();
    }
    return handled;
  });
  ASSERT_EQ(stranger.Listen(), 'x');
  // Built by hand in the form the first test checks, a folder, the program's subfolder and the
  // process id.
  TInstanceAddress to{stranger.Pid(), nobodyDir + "/zeb/instance-" + std::to_string(stranger.Pid()) + ".sock"};
  int64_t result = 0;
  std::string error;
  // Root can open the other user's folder, so file permissions do not stop the send; the sender
  // has to notice who owns the other end.
  EXPECT_FALSE(SendCopyData(to, 2, "secret", result, error, 5000));
  EXPECT_NE(error.find("another user"), std::string::npos) << error;
  // Sent after the attempt is over, so the child's count covers the whole exchange.
  stranger.Say();
  EXPECT_EQ(stranger.Join(), 0);
  std::string cmd = "rm -rf '" + nobodyDir + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
}

}  // namespace
