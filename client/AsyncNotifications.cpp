/*
 * One mutex guards the list and the closed flag together, so a notification is either appended
 * before Close empties the list or ignored after it.
 */
#include "client/AsyncNotifications.h"

#include <utility>

#include "platform/SafeCall.h"
#include "platform/gui/ExtCtrls.h"

TAsyncNotificationQueue::TAsyncNotificationQueue(TBroadcast broadcast) : FBroadcast(std::move(broadcast)) {
  FTimer = std::make_unique<gui::TTimer>(nullptr);
  FTimer->SetInterval(kIntervalMs);
  FTimer->SetOnTimer([this](::TObject*) { DeliverQueued(); });
  FTimer->SetEnabled(true);
}

TAsyncNotificationQueue::~TAsyncNotificationQueue() {
  Close();
  FTimer.reset();
}

HRESULT TAsyncNotificationQueue::Queue(INotification* notification) {
  if (!notification) return E_POINTER;
  return SafeCall([&] {
    std::lock_guard lock(FLock);
    if (!FClosed) FList.emplace_back(notification);
  });
}

void TAsyncNotificationQueue::Close() {
  // Takes over the list's references so that they are released after the lock is gone; a release
  // that led back into Queue or Count would otherwise lock the same non-recursive mutex twice.
  std::vector<ComPtr<INotification>> dropped;
  {
    std::lock_guard lock(FLock);
    FClosed = true;
    dropped.swap(FList);
  }
  // Switched off, not freed: Close may run inside the timer's own tick.
  if (FTimer) FTimer->SetEnabled(false);
}

bool TAsyncNotificationQueue::Closed() const {
  std::lock_guard lock(FLock);
  return FClosed;
}

void TAsyncNotificationQueue::DeliverQueued() {
  for (;;) {
    ComPtr<INotification> next;
    {
      std::lock_guard lock(FLock);
      if (FList.empty()) return;
      next = std::move(FList.front());
      FList.erase(FList.begin());
    }
    // Runs without the lock, so a handler may call Queue; what it adds goes out in this same loop.
    FBroadcast(next.Get());
  }
}

int TAsyncNotificationQueue::Count() const {
  std::lock_guard lock(FLock);
  return static_cast<int>(FList.size());
}
