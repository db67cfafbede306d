// Window handles and messages, as far as the runtime needs them before the windowing layer exists:
// message-only windows (a handle with a window procedure and no display), sending and posting
// messages to them, and the thread's queue of posted messages with its pump.
//
// Rules, as the system keeps them:
// - a window belongs to the thread that allocated it; messages posted to it wait in that thread's
//   queue until the thread pumps (PeekMessage + DispatchMessage);
// - SendMessage from the owning thread calls the window procedure at once; from another thread it
//   waits until the owning thread pumps, then answers the procedure's result;
// - a handle that names no window answers 0 to SendMessage and false to PostMessage; messages still
//   queued for a window are dropped when it is deallocated;
// - WM_QUIT is retrieved by PeekMessage whatever the filter.
// The windowing layer takes these functions over for its own windows and its message loop.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/Handles.h"

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

inline constexpr uint32_t WM_NULL = 0x0000;
inline constexpr uint32_t WM_PAINT = 0x000F;
inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_QUIT = 0x0012;
inline constexpr uint32_t WM_TIMER = 0x0113;
inline constexpr uint32_t WM_USER = 0x0400;

// A message as a window procedure of the class library receives it; Result is its answer.
struct TMessage {
  uint32_t Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
};

// A queued message as the pump reads it.
struct TMsg {
  HWND Wnd = 0;
  uint32_t Message = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
};

using TWindowProcedure = std::function<LRESULT(HWND wnd, uint32_t msg, WPARAM wParam, LPARAM lParam)>;

// A new message-only window of the calling thread; never 0.
HWND AllocateMessageWindow(TWindowProcedure procedure);
// Releases the window; its queued messages are dropped and waiting senders answered 0. A handle that
// names no window is ignored.
void DeallocateMessageWindow(HWND wnd);
bool IsWindow(HWND wnd);

// The answer of a window procedure to a message it does not handle: 0.
LRESULT DefWindowProc(HWND wnd, uint32_t msg, WPARAM wParam, LPARAM lParam);

LRESULT SendMessage(HWND wnd, uint32_t msg, WPARAM wParam, LPARAM lParam);
bool PostMessage(HWND wnd, uint32_t msg, WPARAM wParam, LPARAM lParam);
// Queues WM_QUIT (WParam = exit code) for the calling thread.
void PostQuitMessage(int exitCode);

// Delivers messages sent from other threads to the calling thread's windows, then looks for the first
// posted message of the calling thread for `wnd` (0: any window, also none) whose number lies in
// filterMin..filterMax (both 0: any); WM_QUIT always qualifies. With `remove` the message is taken
// out of the queue. False when there is none.
bool PeekMessage(TMsg& msg, HWND wnd, uint32_t filterMin, uint32_t filterMax, bool remove);
// Hands the message to its window's procedure; 0 when the window is gone (or for a message without
// a window).
LRESULT DispatchMessage(const TMsg& msg);
// Dispatches every message waiting for the calling thread; false when it met WM_QUIT, which is then
// left at the head of the queue.
bool DispatchPostedMessages();

inline constexpr uint32_t kWaitForever = 0xFFFFFFFFu;
// Waits until a message is posted to the calling thread or sent to one of its windows from another
// thread, or until timeoutMs have passed (kWaitForever: no limit). True when a message is waiting.
// A message already waiting answers at once.
bool WaitMessage(uint32_t timeoutMs);

// Called after a message was posted or sent to a window, or WM_QUIT posted, so that a thread
// waiting in another pump (the windowing layer's) wakes up and pumps these queues too. Any thread.
void SetMessageQueueWaker(std::function<void()> waker);
