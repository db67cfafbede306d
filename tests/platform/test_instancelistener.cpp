// The instance listener: requests are handled on the thread that started it, from its pump.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/InstanceListener.h"
#include "platform/gui/Forms.h"
#include "tests/platform/ProcessTestSupport.h"

namespace {

// An address is a process id and a socket path. These tests send to their own process, so both
// come from here.
TInstanceAddress Self(const TInstanceListener& listener) {
  return {static_cast<int>(::getpid()), listener.SocketPath()};
}

// Sending blocks until the answer arrives, and the answer needs this thread's pump, so the sender
// must run on a second thread. The handler adds one to the message number: 41 comes back as 42.
TEST(InstanceListener, RequestsAreHandledOnTheStartingThreadFromItsPump) {
  // Declared ahead of the listener so that the directory exists before the socket is opened and is
  // still there when the listener goes.
  TPrivateRuntimeDir runtime;
  TInstanceListener listener;
  std::thread::id handledOn;
  std::string error;
  ASSERT_TRUE(listener.Start(
      [&](TInstanceRequest& request) -> int64_t {
        handledOn = std::this_thread::get_id();
        return request.Msg + 1;
      },
      error))
      << error;
  // Only the flag polled across threads is atomic. The answer and the result are read after the
  // join, which orders them.
  std::atomic<bool> done{false};
  int64_t answer = 0;
  bool sent = false;
  std::thread sender([&] {
    std::string sendError;
    sent = SendInstanceMessage(Self(listener), 41, 0, 0, answer, sendError, 5000);
    done = true;
  });
  // Needs no deadline of its own: the sender gives up after 5000 ms and sets the flag either way.
  while (!done) {
    gui::Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  sender.join();
  EXPECT_TRUE(sent);
  EXPECT_EQ(answer, 42);
  EXPECT_EQ(handledOn, std::this_thread::get_id());
  listener.Stop();
  EXPECT_FALSE(listener.Listening());
}

// A handler that runs a loop of its own (a modal dialog) does not hold up later requests: they are
// handled from that loop while the first one is still open.
TEST(InstanceListener, LaterRequestsAreAnsweredWhileAHandlerPumpsItsOwnLoop) {
  TPrivateRuntimeDir runtime;
  TInstanceListener listener;
  std::atomic<bool> queryAnswered{false};
  bool innerHandled = false;
  std::string error;
  ASSERT_TRUE(listener.Start(
      [&](TInstanceRequest& request) -> int64_t {
        // The second request takes this branch while the first call is still further down in its
        // loop, on the same thread.
        if (request.Msg == 2) return 7;
        request.Reply(1);  // the sender goes on, as a handed-over command's sender does
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!queryAnswered && std::chrono::steady_clock::now() < until) {
          gui::Application->ProcessMessages();
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Stays false when the loop ran out of time instead of seeing the second answer.
        innerHandled = queryAnswered;
        return 1;
      },
      error))
      << error;
  std::atomic<bool> done{false};
  int64_t first = 0, second = 0;
  bool sentFirst = false, sentSecond = false;
  // The address is taken on this thread before the sender starts, so the sender does not touch the
  // listener.
  std::thread sender([&, to = Self(listener)] {
    std::string sendError;
    sentFirst = SendInstanceMessage(to, 1, 0, 0, first, sendError, 5000);
    sentSecond = SendInstanceMessage(to, 2, 0, 0, second, sendError, 3000);
    // Lets the first handler leave its loop. If the second request failed, that loop ends by its
    // own 5 second limit, well inside the 10 seconds below.
    queryAnswered = sentSecond;
    done = true;
  });
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done && std::chrono::steady_clock::now() < until) {
    gui::Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  sender.join();
  EXPECT_TRUE(sentFirst);
  EXPECT_EQ(first, 1);
  EXPECT_TRUE(sentSecond) << "the second request was not answered while the first one's loop ran";
  EXPECT_EQ(second, 7);
  EXPECT_TRUE(innerHandled);
  listener.Stop();
}

// The handler could run only on this thread, which is busy stopping. Stop must therefore drop the
// waiting request instead of waiting for it, or both would hang.
TEST(InstanceListener, StopsWhileARequestWaitsForThePump) {
  TPrivateRuntimeDir runtime;
  TInstanceListener listener;
  std::atomic<int> calls{0};
  std::string error;
  ASSERT_TRUE(listener.Start([&](TInstanceRequest&) -> int64_t { return ++calls; }, error)) << error;
  // Starts true, so the check below passes only if the send itself reports failure.
  bool sent = true;
  std::thread sender([&, to = Self(listener)] {
    int64_t answer = 0;
    std::string sendError;
    sent = SendInstanceMessage(to, 1, 0, 0, answer, sendError, 3000);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the watcher now waits for the pump
  listener.Stop();
  sender.join();
  EXPECT_FALSE(sent) << "the request was never handled";
  EXPECT_EQ(calls, 0);
}

}  // namespace
