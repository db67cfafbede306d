// Message-only windows: the layer's own, and platform/'s (platform/MessageWindows.h) that the layer
// serves with them, pumped by the layer's loop.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "platform/MessageWindows.h"
#include "platform/Screen.h"
#include "platform/gui/Forms.h"
#include "platform/gui/testing/GuiTesting.h"

namespace {

using namespace gui;

// Dispatches what waits; false when it met WM_QUIT, which then stays queued.
bool DispatchUntilQuit() {
  TMsg msg;
  // Looking with PM_NOREMOVE first lets WM_QUIT be recognised without being consumed, so the
  // caller can still find it in the queue. Only the second call takes the message out, and nothing
  // runs between the two that could change which message comes first.
  while (PeekMessage(msg, nullptr, 0, 0, PM_NOREMOVE)) {
    if (msg.message == WM_QUIT) return false;
    PeekMessage(msg, nullptr, 0, 0, PM_REMOVE);
    DispatchMessage(msg);
  }
  return true;
}

TEST(MessageWindows, FilterAndQuit) {
  std::vector<UINT> seen;
  HWND a = AllocateHWnd([&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (msg < WM_USER) return DefWindowProc(hwnd, msg, wParam, lParam);  // its creation and end
    seen.push_back(msg);
    return 0;
  });
  HWND b = AllocateHWnd(nullptr);
  // b's message is posted first and so stands ahead of a's; the peek filtered on a has to pass
  // over it.
  PostMessage(b, WM_USER, 0, 0);
  PostMessage(a, WM_USER + 1, 0, 0);
  PostMessage(a, WM_USER + 2, 0, 0);
  TMsg msg;
  ASSERT_TRUE(PeekMessage(msg, a, 0, 0, PM_NOREMOVE));  // only a's messages
  EXPECT_EQ(msg.message, WM_USER + 1);
  // A range whose two ends are equal picks one message out from behind older ones. It is removed
  // here and never dispatched, which is why seen holds only WM_USER + 1 further down.
  ASSERT_TRUE(PeekMessage(msg, nullptr, WM_USER + 2, WM_USER + 2, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 2);
  PostQuitMessage(7);
  ASSERT_TRUE(PeekMessage(msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));  // WM_QUIT passes every filter
  EXPECT_EQ(msg.message, WM_QUIT);

  EXPECT_FALSE(DispatchUntilQuit());  // stops at WM_QUIT and leaves it queued
  EXPECT_EQ(seen, std::vector<UINT>{WM_USER + 1});
  // The quit has to be taken out here, or the peek after a is deallocated would find it and report
  // a message.
  ASSERT_TRUE(PeekMessage(msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 7u);

  PostMessage(a, WM_USER, 0, 0);
  DeallocateHWnd(a);  // its queued message goes with it
  EXPECT_FALSE(PeekMessage(msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(SendMessage(a, WM_USER, 0, 0), 0);
  DeallocateHWnd(b);
}

TEST(MessageWindows, SendFromAnotherThreadWaitsForTheMainThreadsPump) {
  std::thread::id ranOn;
  HWND wnd = AllocateHWnd([&](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg < WM_USER) return DefWindowProc(hwnd, msg, w, l);
    ranOn = std::this_thread::get_id();
    return static_cast<LRESULT>(w * 2);
  });
  // The explicit async policy matters: a deferred task would never become ready, and the loop
  // below would spin for ever.
  auto answer = std::async(std::launch::async, [wnd] { return SendMessage(wnd, WM_USER, 21, 0); });
  // Nothing pumps on this thread meanwhile, so the sender must still be blocked after 100 ms.
  EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  TMsg msg;
  // A peek that removes nothing and dispatches nothing is enough: the handler for the waiting send
  // runs inside PeekMessage on this thread and returns 21 * 2 = 42.
  while (answer.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
    PeekMessage(msg, nullptr, 0, 0, PM_NOREMOVE);
  EXPECT_EQ(answer.get(), 42);
  EXPECT_EQ(ranOn, std::this_thread::get_id());

  // A sender still waiting when the window goes is answered 0.
  auto late = std::async(std::launch::async, [wnd] { return SendMessage(wnd, WM_USER, 1, 0); });
  // Gives the sender time to be waiting inside SendMessage before the window goes. The handler
  // would have answered 1 * 2 = 2, so the 0 shows that it did not run.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  DeallocateHWnd(wnd);
  EXPECT_EQ(late.get(), 0);
}

TEST(MessageWindows, AWindowThatIsGoneAnswersOtherThreadsAtOnce) {
  HWND wnd = AllocateHWnd(nullptr);
  DeallocateHWnd(wnd);
  // The main thread goes straight into join and does not pump, so a send or post that waited for
  // it would hang the test here.
  std::thread([wnd] {
    EXPECT_EQ(SendMessage(wnd, WM_USER, 0, 0), 0);  // without waiting for a pump
    EXPECT_FALSE(PostMessage(wnd, WM_USER, 0, 0));
  }).join();
}

TEST(MessageWindows, PlatformsWindowsArePumpedByTheLayersLoop) {
  IMessageWindows* windows = GetMessageWindows();
  ASSERT_NE(windows, nullptr) << "the layer serves platform/'s message windows";
  std::vector<uint32_t> got;
  // This handler does not filter out messages below WM_USER as the ones above do, so the later
  // check of got also shows that no creation message reaches it.
  const HWND wnd = windows->Allocate([&](uint32_t msg, uintptr_t wParam, intptr_t) -> intptr_t {
    got.push_back(msg);
    return static_cast<intptr_t>(wParam + 1);
  });
  EXPECT_EQ(windows->Send(wnd, WM_USER + 4, 1, 0), 2);  // the main thread: at once
  std::future<intptr_t> answer = std::async(std::launch::async, [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return windows->Send(wnd, WM_USER + 5, 5, 0);
  });
  TMsg msg;
  while (answer.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
    PeekMessage(msg, nullptr, 0, 0, PM_NOREMOVE);  // the layer's pump runs it
  EXPECT_EQ(answer.get(), 6);
  EXPECT_EQ(got, (std::vector<uint32_t>{WM_USER + 4, WM_USER + 5}));
  // The quit is already queued when Run starts, so the loop ends by itself and hands over 4 as the
  // exit code.
  PostQuitMessage(4);
  Application->ResetTerminated();
  Application->Run();
  EXPECT_EQ(Application->ExitCode, 4);
  Application->ResetTerminated();
  windows->Deallocate(wnd);
  // The handler would have answered 0 + 1 = 1; the 0 means that it was not called.
  EXPECT_EQ(windows->Send(wnd, WM_USER, 0, 0), 0);
}

TEST(RuntimeScreen, TheRuntimesDisplayStateComesFromTheLayer) {
  gui::test::TMonitorOverride o({{Rect(0, 0, 800, 600), Rect(0, 0, 800, 570), true, 120}});
  const TScreenState state = GetScreenState();
  ASSERT_EQ(state.Monitors.size(), 1u);
  EXPECT_EQ(state.Monitors[0].WorkareaRect, Rect(0, 0, 800, 570));
  EXPECT_TRUE(state.Monitors[0].Primary);
  EXPECT_EQ(state.PixelsPerInch, 120);
  // GetKeyState marks a pressed key in the top bit of its 16-bit result, which makes it negative,
  // so zero or more means the key is up.
  EXPECT_GE(::GetKeyState(::VK_SHIFT), 0);  // no key down
}

}  // namespace
