// The asynchronous-notification list of the application object: any thread queues notifications,
// a 50 ms timer (enabled from construction) broadcasts them on the main thread, oldest first.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "common/RT_ClientServerInterface.h"

namespace gui {
class TTimer;
}

class TAsyncNotificationQueue {
 public:
  // The owner's broadcast (the application object passes its BroadcastNotification); it raises for
  // a failing broadcast.
  using TBroadcast = std::function<void(INotification* notification)>;
  static constexpr unsigned kIntervalMs = 50;

  // Main thread (the timer is created here).
  explicit TAsyncNotificationQueue(TBroadcast broadcast);
  ~TAsyncNotificationQueue();
  TAsyncNotificationQueue(const TAsyncNotificationQueue&) = delete;
  TAsyncNotificationQueue& operator=(const TAsyncNotificationQueue&) = delete;

  // Any thread: appends the notification under the list's lock (S_OK). After Close it succeeds and
  // queues nothing; nil gives E_POINTER; an exception becomes E_FAIL.
  HRESULT Queue(INotification* notification);
  // Stops the timer and drops what is still queued; later Queue calls queue nothing. Main thread.
  void Close();
  bool Closed() const;
  // One tick: repeatedly takes the first notification off the list under the lock, releases the
  // lock and broadcasts it, until the list is empty. A broadcast that raises ends the tick (the
  // exception goes on to the caller) and the rest stay queued. Main thread.
  void DeliverQueued();
  // What is waiting now.
  int Count() const;
  // The 50 ms timer; switched off by Close.
  gui::TTimer* Timer() const { return FTimer.get(); }

 private:
  TBroadcast FBroadcast;
  mutable std::mutex FLock;
  std::vector<ComPtr<INotification>> FList;
  bool FClosed = false;
  std::unique_ptr<gui::TTimer> FTimer;
};
