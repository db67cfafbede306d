/*
 * Posts, sends and reads messages on one thread's queue, then checks monitor lookup and locale and
 * account names. PostMessage only queues: PeekMessage reads the queue, and DispatchPostedMessages
 * hands its messages to each window's handler. SendMessage from another thread blocks until the
 * owning thread peeks. The tests may share one thread and so one queue, which is why FilterAndQuit
 * leaves it empty.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "platform/Messages.h"
#include "platform/Screen.h"
#include "platform/SystemInfo.h"

namespace {

// Empties the calling thread's queue so that tests do not see each other's messages.
void DrainQueue() {
  TMsg msg;
  // Window 0 with the range 0 to 0 filters nothing out, and true removes what is found, WM_QUIT
  // included.
  while (PeekMessage(msg, 0, 0, 0, true)) {
  }
}

TEST(Messages, FilterAndQuit) {
  std::vector<uint32_t> seen;
  HWND a = AllocateMessageWindow([&](HWND, uint32_t msg, WPARAM, LPARAM) -> LRESULT {
    seen.push_back(msg);
    return 0;
  });
  HWND b = AllocateMessageWindow(nullptr);
  // Posted first, so a peek filtered to a has to pass over an older message.
  PostMessage(b, WM_USER, 0, 0);
  PostMessage(a, WM_USER + 1, 0, 0);
  PostMessage(a, WM_USER + 2, 0, 0);
  TMsg msg;
  ASSERT_TRUE(PeekMessage(msg, a, 0, 0, false));  // only a's messages
  EXPECT_EQ(msg.Message, WM_USER + 1);
  // Takes the newest message out from behind two older ones, so the dispatch below has only
  // WM_USER + 1 left for a.
  ASSERT_TRUE(PeekMessage(msg, 0, WM_USER + 2, WM_USER + 2, true));
  EXPECT_EQ(msg.Message, WM_USER + 2);
  PostQuitMessage(7);
  ASSERT_TRUE(PeekMessage(msg, 0, WM_PAINT, WM_PAINT, false));  // WM_QUIT passes every filter
  EXPECT_EQ(msg.Message, WM_QUIT);

  EXPECT_FALSE(DispatchPostedMessages());  // stops at WM_QUIT and leaves it queued
  EXPECT_EQ(seen, std::vector<uint32_t>{WM_USER + 1});
  ASSERT_TRUE(PeekMessage(msg, 0, 0, 0, true));
  EXPECT_EQ(msg.Message, WM_QUIT);
  EXPECT_EQ(msg.WParam, 7u);

  PostMessage(a, WM_USER, 0, 0);
  DeallocateMessageWindow(a);  // its queued message goes with it
  EXPECT_FALSE(PeekMessage(msg, 0, 0, 0, false));
  EXPECT_EQ(SendMessage(a, WM_USER, 0, 0), 0);
  DeallocateMessageWindow(b);
  DrainQueue();
}

TEST(Messages, SendFromAnotherThreadWaitsForTheOwnersPump) {
  std::thread::id ranOn;
  HWND wnd = AllocateMessageWindow([&](HWND, uint32_t, WPARAM w, LPARAM) -> LRESULT {
    ranOn = std::this_thread::get_id();
    return static_cast<LRESULT>(w * 2);
  });
  auto answer = std::async(std::launch::async, [wnd] { return SendMessage(wnd, WM_USER, 21, 0); });
  EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  // Peeking runs the blocked sender's handler on this thread, even without removing messages: 21
  // arrives as WPARAM and 42 goes back.
  TMsg msg;
  while (answer.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) PeekMessage(msg, 0, 0, 0, false);
  EXPECT_EQ(answer.get(), 42);
  EXPECT_EQ(ranOn, std::this_thread::get_id());

  // A sender still waiting when the window goes is answered 0.
  auto late = std::async(std::launch::async, [wnd] { return SendMessage(wnd, WM_USER, 1, 0); });
  // Gives the sender time to block. Nothing peeks meanwhile, so the handler cannot answer it
  // first.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  DeallocateMessageWindow(wnd);
  EXPECT_EQ(late.get(), 0);
}

TEST(Messages, WindowsEndWithTheirThread) {
  HWND wnd = 0;
  std::thread([&wnd] { wnd = AllocateMessageWindow(nullptr); }).join();
  EXPECT_FALSE(IsWindow(wnd));
  EXPECT_EQ(SendMessage(wnd, WM_USER, 0, 0), 0);
}

TEST(Screen, NearestMonitors) {
  TScreenState s;
  EXPECT_EQ(MonitorNearestPoint(s, {0, 0}), -1);
  EXPECT_EQ(DesktopRect(s), TRect{});
  s.Monitors.push_back({Rect(0, 0, 100, 100), Rect(0, 0, 100, 90), false});
  s.Monitors.push_back({Rect(100, 0, 300, 50), Rect(100, 0, 300, 50), true});
  EXPECT_EQ(DesktopRect(s), Rect(0, 0, 300, 100));
  EXPECT_EQ(MonitorNearestPoint(s, {150, 10}), 1);
  // The point is about 40 below the right monitor but about 150 to the right of the left one.
  EXPECT_EQ(MonitorNearestPoint(s, {250, 90}), 1);  // below the right monitor, nearer to it
  // The left monitor covers 20 x 10 of it, the right one 100 x 10.
  EXPECT_EQ(MonitorNearestRect(s, Rect(80, 0, 200, 10)), 1);  // the larger share
  // It touches neither monitor, so distance decides: about 10 to the first, 110 to the second.
  EXPECT_EQ(MonitorNearestRect(s, Rect(-50, 20, -10, 30)), 0);
  EXPECT_EQ(PrimaryMonitor(s), 1);
  EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
}

TEST(SystemInfo, LocaleIdentifiers) {
  struct Case {
    const char* Name;
    uint32_t Lcid;
  } cases[] = {{"de_AT.UTF-8", 3079}, {"de_DE", 1031}, {"de_BE.UTF-8@euro", 1031}, {"en_GB.utf8", 2057},
               {"pt_BR", 1046},       {"zh_TW.UTF-8", 1028}, {"C", 1033},          {"POSIX", 1033},
               {"", 1033},            {"xx_YY", 1033},       {"fr", 1036}};
  // Encoding and modifier are ignored, a bare language is enough (fr gives 1036), and unknown or
  // empty names fall back to 1033.
  for (const Case& c : cases) EXPECT_EQ(LocaleNameToLCID(c.Name), c.Lcid) << c.Name;
}

TEST(SystemInfo, ComputerAndUserNames) {
  EXPECT_FALSE(GetHostComputerName().empty());
  EXPECT_FALSE(GetLoginUserName().empty());
}

}  // namespace
