// The message pump: order of retrieval, waking from other threads, stale handles, modal loops,
// hooks, and the timer table on the fake clock.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/testing/GuiTesting.h"

using namespace gui;

namespace {

// A hidden-or-shown popup that records the messages it gets.
struct TRecorder {
  // Only paints, timer ticks and messages from WM_USER up are kept, so the traffic of creating and
  // showing the window does not disturb the lists the tests compare.
  std::vector<UINT> messages;
  std::vector<std::pair<UINT_PTR, uint64_t>> timers;
  HWND hwnd = nullptr;
  explicit TRecorder(bool visible) {
    // The handler captures this, so a recorder has to stay at one address for as long as its
    // window exists.
    hwnd = CreateWindowEx(0, "TRecorder", "", WS_POPUP | (visible ? WS_VISIBLE : 0), 10, 10, 40, 30, nullptr,
                          [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                            if (m == WM_PAINT || m == WM_TIMER || m >= WM_USER) messages.push_back(m);
                            // The tick is stamped when it is handled, not when it fell due. Under
                            // the fake clock the tests compare these stamps exactly.
                            if (m == WM_TIMER) timers.emplace_back(w, GetTickCount64());
                            return DefWindowProc(h, m, w, l);
                          });
  }
  // The window goes in the destructor's body, while the vectors its handler may still write to are
  // alive.
  ~TRecorder() { DestroyWindow(hwnd); }
};

// Takes and dispatches whatever is pending for any window, then returns without waiting.
void Drain() {
  TMsg msg;
  while (PeekMessage(msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(msg);
}

}  // namespace

TEST(Pump, PostedMessagesComeInOrderBeforePaintThenTimer) {
  test::TFakeClock clock;
  TRecorder r(true);
  // Showing the window may already have caused a paint. It is drained and forgotten here, so the
  // WM_PAINT seen later comes from the InvalidateRect below.
  Drain();
  r.messages.clear();
  SetTimer(r.hwnd, 7, 10);
  clock.SleepMs(15);  // the timer is due, nothing dispatched yet
  InvalidateRect(r.hwnd, nullptr, 1);
  // The posts are made last and still expected first: the order follows the kind of message, not
  // the time it arose.
  for (UINT i = 1; i <= 3; ++i) PostMessage(r.hwnd, WM_USER + i, 0, 0);
  Drain();
  EXPECT_EQ(r.messages, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3, WM_PAINT, WM_TIMER}));
  KillTimer(r.hwnd, 7);
}

TEST(Pump, WorkerThreadPostWakesWaitingPump) {
  TRecorder r(false);
  std::atomic<bool> posted{false};
  std::thread worker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // Set before the post, so receiving the message implies that the flag is already true.
    posted = true;
    PostMessage(r.hwnd, WM_USER + 9, 42, 0);
  });
  TMsg msg;
  // GetMessage blocks until the worker posts. The message is examined here and not dispatched, so
  // the recorder's handler plays no part.
  ASSERT_TRUE(GetMessage(msg, nullptr, 0, 0));
  worker.join();
  EXPECT_TRUE(posted.load());
  EXPECT_EQ(msg.message, WM_USER + 9);
  EXPECT_EQ(msg.wParam, 42u);
}

TEST(Pump, SendFromWorkerRunsOnMainThread) {
  std::thread::id ranOn;
  HWND h = CreateWindowEx(0, "TTarget", "", WS_POPUP, 0, 0, 1, 1, nullptr, [&](HWND hw, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_USER + 1) {
      ranOn = std::this_thread::get_id();
      // The answer must not be zero, because the loop below takes zero to mean that no reply has
      // come yet.
      return 77;
    }
    return DefWindowProc(hw, m, w, l);
  });
  LRESULT answer = 0;
  std::thread worker([&] { answer = SendMessage(h, WM_USER + 1, 0, 0); });
  while (answer == 0) {
    TMsg msg;
    // The send is answered only if this thread keeps pumping. PeekMessage returns at once when
    // there is nothing to retrieve, which lets the loop look at the answer again.
    if (PeekMessage(msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(msg);
    std::this_thread::yield();
  }
  worker.join();
  EXPECT_EQ(answer, 77);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  DestroyWindow(h);
}

TEST(Pump, StaleHandlesAnswerNothing) {
  int calls = 0;
  HWND h = CreateWindowEx(0, "TStale", "", WS_POPUP, 0, 0, 1, 1, nullptr, [&](HWND hw, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_USER) ++calls;
    // Five differs from the zero a dead handle gives, so the two outcomes cannot be confused.
    return m == WM_USER ? 5 : DefWindowProc(hw, m, w, l);
  });
  EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 5);
  DestroyWindow(h);
  // Created straight after the destroy, so that a reused slot would expose an old handle that
  // still matched.
  HWND next = CreateWindowEx(0, "TStale", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr);
  EXPECT_NE(next, h);  // the slot's generation moved on
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
  EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0));
  // The one call is the send made while the window lived; neither the stale send nor the stale
  // post reached the handler.
  EXPECT_EQ(calls, 1);
  DestroyWindow(next);
}

TEST(Pump, QuitInModalLoopEndsItThenRun) {
  TForm main(nullptr);
  TForm dialog(nullptr);
  std::vector<std::string> order;
  // OnShow runs inside ShowModal, so the quit arrives while the dialog's loop is nested in the one
  // of Run.
  dialog.OnShow = [&](::TObject*) { PostQuitMessage(3); };
  Application->ResetTerminated();
  Application->SetMainForm(&main);
  Application->OnMessage = [&](TMsg& msg, bool& handled) {
    if (msg.message != WM_USER + 20) return;
    handled = true;
    const int result = dialog.ShowModal();
    order.push_back("modal ended with " + std::to_string(result));
  };
  // With no target window, the message is there only for OnMessage to pick up once Run is pumping.
  // That opens the dialog from within the main loop.
  PostMessage(nullptr, WM_USER + 20, 0, 0);
  Application->Run();
  order.push_back("run ended");
  // The handler refers to locals of this test, and Application outlives them, so it is taken off
  // before they go.
  Application->OnMessage = nullptr;
  Application->SetMainForm(nullptr);
  EXPECT_EQ(order, (std::vector<std::string>{"modal ended with " + std::to_string(mrCancel), "run ended"}));
  // The code given to PostQuitMessage gets through the modal loop to Run, while ShowModal itself
  // answers mrCancel.
  EXPECT_EQ(Application->ExitCode, 3);
  // The loop passed the quit on; take it away for the next tests.
  Drain();
  Application->ResetTerminated();
}

TEST(Pump, HooksSeeRetrievedAndSentMessages) {
  TRecorder r(false);
  std::vector<UINT> got, sent;
  HHOOK g = SetWindowsHookEx(WH_GETMESSAGE, [&](int code, WPARAM w, LPARAM l) {
    got.push_back(reinterpret_cast<TMsg*>(l)->message);
    return CallNextHookEx(nullptr, code, w, l);
  });
  HHOOK c = SetWindowsHookEx(WH_CALLWNDPROC, [&](int, WPARAM, LPARAM l) -> LRESULT {
    sent.push_back(reinterpret_cast<TCwpStruct*>(l)->message);
    return 0;
  });
  PostMessage(r.hwnd, WM_USER + 3, 0, 0);
  Drain();
  SendMessage(r.hwnd, WM_USER + 4, 0, 0);
  // Both hooks write to vectors that are destroyed before r. Left installed, they could be called
  // with dead vectors when r destroys its window.
  UnhookWindowsHookEx(g);
  UnhookWindowsHookEx(c);
  // Other retrieved messages are tolerated here, but the list of sent ones must match exactly:
  // dispatching the posted message must not show up as a send.
  EXPECT_NE(std::find(got.begin(), got.end(), WM_USER + 3), got.end());
  EXPECT_EQ(sent, std::vector<UINT>{WM_USER + 4});
}

TEST(Timers, FireInDueOrderOnTheFakeClock) {
  test::TFakeClock clock;
  TRecorder r(false);
  const uint64_t start = clock.NowMs();
  SetTimer(r.hwnd, 1, 20);
  SetTimer(r.hwnd, 2, 50);
  // Advance delivers the ticks as it passes their due times, so no Drain is needed; SleepMs in the
  // other tests only lets time pass.
  clock.Advance(100);
  // Timer 1 is due at every multiple of 20 and timer 2 at 50 and 100. At 100 both are due, and
  // timer 1 comes first.
  std::vector<std::pair<UINT_PTR, uint64_t>> expected{{1, 20}, {1, 40}, {2, 50}, {1, 60}, {1, 80}, {1, 100}, {2, 100}};
  for (auto& e : expected) e.second += start;
  EXPECT_EQ(r.timers, expected);

  r.timers.clear();
  KillTimer(r.hwnd, 1);
  clock.Advance(100);
  // Timer 2 keeps its rhythm from the original start: killing timer 1 does not shift it.
  EXPECT_EQ(r.timers, (std::vector<std::pair<UINT_PTR, uint64_t>>{{2, start + 150}, {2, start + 200}}));
  KillTimer(r.hwnd, 2);
}

TEST(Timers, BusyQueueHoldsOneTimerMessagePerTimer) {
  test::TFakeClock clock;
  TRecorder r(false);
  SetTimer(r.hwnd, 1, 10);
  clock.SleepMs(95);  // nine periods pass while nothing is dispatched
  for (int i = 0; i < 5; ++i) PostMessage(r.hwnd, WM_USER + 1, 0, 0);
  int timerMessages = 0;
  TMsg msg;
  while (PeekMessage(msg, nullptr, 0, 0, PM_REMOVE))
    if (msg.message == WM_TIMER) ++timerMessages;
  // The periods ending at 10, 20 and so on to 90 merge into one message, and the next is not due
  // until 100.
  EXPECT_EQ(timerMessages, 1);
  KillTimer(r.hwnd, 1);
}

TEST(Timers, TimerComponentTicksAndStops) {
  test::TFakeClock clock;
  TTimer timer(nullptr);
  int ticks = 0;
  timer.SetInterval(25);
  timer.SetOnTimer([&](::TObject*) { ++ticks; });
  clock.Advance(100);
  // Ticks fall at 25, 50, 75 and 100, so a tick due exactly at the end of the advance counts.
  EXPECT_EQ(ticks, 4);
  timer.SetEnabled(false);
  clock.Advance(100);
  EXPECT_EQ(ticks, 4);
}

TEST(Windows, TextIntoACallersBufferNeverOverrunsOrSplitsACharacter) {
  HWND h = CreateWindowEx(0, "TText", "a\xC3\xA9z", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr);
  char buffer[8];
  // The filler makes a write past the given size visible: with size 3, buffer[3] must still be X.
  std::memset(buffer, 'X', sizeof buffer);
  EXPECT_EQ(GetWindowText(h, buffer, 3), 1);  // "a" and the terminator: "é" does not fit whole
  EXPECT_STREQ(buffer, "a");
  EXPECT_EQ(buffer[3], 'X');
  // The length is in bytes without the terminator: one for a, two for the accented letter, one for
  // z.
  EXPECT_EQ(GetWindowText(h, buffer, 8), 4);
  EXPECT_STREQ(buffer, "a\xC3\xA9z");
  EXPECT_EQ(GetWindowText(h, buffer, 0), 0);
  EXPECT_EQ(GetClassNameString(h), "TText");
  DestroyWindow(h);
  EXPECT_EQ(GetWindowText(h, buffer, 8), 0);
}

TEST(Windows, PositionMessagesAndZOrder) {
  std::vector<UINT> seen;
  HWND parent = CreateWindowEx(0, "TParent", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr);
  auto record = [&](HWND hw, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_WINDOWPOSCHANGING || m == WM_WINDOWPOSCHANGED || m == WM_MOVE || m == WM_SIZE) seen.push_back(m);
    return DefWindowProc(hw, m, w, l);
  };
  HWND a = CreateWindowEx(0, "TChild", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent, record);
  HWND b = CreateWindowEx(0, "TChild", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, 10, 10, parent, nullptr);
  seen.clear();
  HDWP d = BeginDeferWindowPos(1);
  d = DeferWindowPos(d, a, nullptr, 5, 6, 20, 30, SWP_NOZORDER);
  EndDeferWindowPos(d);
  // The move and size messages come last because they follow from WM_WINDOWPOSCHANGED, and a
  // deferred change sends the same sequence for its window.
  EXPECT_EQ(seen, (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
  EXPECT_EQ(GetTopWindow(parent), b);
  // The zeros are ignored because of the two flags; only the stacking order changes.
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetTopWindow(parent), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  TRect client;
  GetClientRect(b, client);
  EXPECT_EQ(client, Rect(0, 0, 8, 8));  // the border's insets
  // Both children cover this point, a from (5, 6) and b from (0, 0) to 10 by 10, so the answer
  // shows that the topmost one wins.
  EXPECT_EQ(ChildWindowFromPoint(parent, {7, 8}), a);
  SetParent(b, nullptr);  // becomes a top-level window
  EXPECT_EQ(GetAncestorRoot(b), b);
  DestroyWindow(parent);
  EXPECT_FALSE(IsWindow(a));
  // Since b left the parent before the parent was destroyed, it survived and needs its own
  // destroy.
  DestroyWindow(b);
}

TEST(Pump, ForeignQtLoopsKeepDispatchingTheQueue) {
  TRecorder r(false);
  std::thread worker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PostMessage(r.hwnd, WM_USER + 30, 0, 0);
  });
  // Nothing here calls the layer's own pump, so the worker's message can reach the recorder only
  // through the foreign loop.
  test::RunForeignLoop(200);
  worker.join();
  EXPECT_NE(std::find(r.messages.begin(), r.messages.end(), WM_USER + 30), r.messages.end());
}


TEST(Windows, SetSysColorsBroadcastsAndFillsTheTable) {
  int changes = 0;
  HWND h = CreateWindowEx(0, "TListener", "", WS_POPUP, 0, 0, 1, 1, nullptr, [&](HWND hw, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_SYSCOLORCHANGE) ++changes;
    return DefWindowProc(hw, m, w, l);
  });
  HWND hidden = AllocateHWnd([&](HWND hw, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_SYSCOLORCHANGE) ++changes;
    return DefWindowProc(hw, m, w, l);
  });
  const COLORREF old = GetSysColor(COLOR_BTNFACE);
  const int index = COLOR_BTNFACE;
  const COLORREF face = RGB(1, 2, 3);
  SetSysColors(1, &index, &face);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), face);
  EXPECT_EQ(GetSystemColor(COLOR_BTNFACE), static_cast<TColor>(face));  // what ColorToRGB reads
  EXPECT_EQ(changes, 2);  // hidden windows hear it too
  // The colour table is shared with later tests, so the old value goes back. This follows the
  // count check because it broadcasts again.
  SetSysColors(1, &index, &old);
  DestroyWindow(h);
  DeallocateHWnd(hidden);
}
