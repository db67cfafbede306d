// Message-only windows for code of platform/ that has work run by the main thread's message pump
// (the instance listener's watcher, for one) without knowing the pump.
//
// The windowing layer owns the windows, the queue and the loop (platform/gui/Winapi.h); it installs
// itself here when its application object is made, so platform/ never includes it. Rules, as the
// layer keeps them:
// - the windows belong to the main thread: their procedures run there, when it pumps (the
//   application's loop, a modal loop, or any PeekMessage);
// - Send from the main thread calls the procedure at once; from another thread it waits until the
//   main thread pumps and answers the procedure's result;
// - Post from any thread queues the message for the main thread's pump and returns at once;
// - a handle that names no window answers 0 (false for Post) at once; senders still waiting when
//   the window goes are answered 0.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/Handles.h"

// A message-only window's procedure: a message number and its two parameters, answering the result.
// It gets what is sent or posted to the window (the layer answers the messages of its creation).
using TMessageWindowProcedure = std::function<intptr_t(uint32_t msg, uintptr_t wParam, intptr_t lParam)>;

class IMessageWindows {
 public:
  // A new message-only window of the main thread; called on the main thread.
  virtual HWND Allocate(TMessageWindowProcedure procedure) = 0;
  // Releases the window (main thread); a handle that names no window is ignored.
  virtual void Deallocate(HWND wnd) = 0;
  // Any thread; see the rules above.
  virtual intptr_t Send(HWND wnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) = 0;
  // Any thread; see the rules above.
  virtual bool Post(HWND wnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) = 0;

 protected:
  ~IMessageWindows() = default;
};

// The installed windows; nullptr while none is (a program without the windowing layer).
IMessageWindows* GetMessageWindows();
void SetMessageWindows(IMessageWindows* windows);
