// Serves this instance's receiving end (platform/InstanceMessages.h) on the main thread, which
// starts it.
//
// A watcher thread waits until a sender connects and then posts a message to a message-only window
// of the main thread (platform/MessageWindows.h, served by the windowing layer); the main thread's
// message pump (the application's loop, a modal loop, or any PeekMessage) handles every waiting
// request there. So handlers run on the main thread, between its other messages, also while a modal
// loop runs. The watcher waits until the pump has taken its message before it looks again, but not
// until those requests are answered: while a handler runs a modal loop of its own, later requests
// are handled from that loop.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/Handles.h"
#include "platform/InstanceMessages.h"

class TInstanceListener {
 public:
  TInstanceListener() = default;
  TInstanceListener(const TInstanceListener&) = delete;
  TInstanceListener& operator=(const TInstanceListener&) = delete;
  ~TInstanceListener() { Stop(); }

  // Opens the receiving end and starts watching; false with a message when the end cannot be
  // opened (already listening counts as success and keeps the first handler).
  bool Start(TInstanceHandler handler, std::string& error);
  // On the starting thread: stops watching and closes the receiving end. A request being handled
  // at that moment finishes first.
  void Stop();
  bool Listening() const { return FReceiver.IsOpen(); }
  const std::string& SocketPath() const { return FReceiver.SocketPath(); }

 private:
  void Watch();

  TInstanceReceiver FReceiver;
  HWND FWindow = nullptr;
  int FStopFd = -1;
  // Written by the pump when it takes the watcher's message.
  int FTakenFd = -1;
  std::thread FWatcher;
};
