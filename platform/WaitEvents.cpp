/*
 * Maps handles to shared event objects that threads set, reset and wait on. Those operations find
 * the event under the table lock, let that lock go, then work under the event's own mutex, so a
 * long wait blocks no other event. The shared pointer keeps an event alive for a thread still
 * using it after CloseHandle.
 */
#include "platform/WaitEvents.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

namespace {

struct TEvent {
  std::mutex Mutex;
  std::condition_variable Changed;
  bool ManualReset = false;
  bool Set = false;
};

struct TEventTable {
  std::mutex Mutex;
  std::map<HANDLE, std::shared_ptr<TEvent>> Events;
  HANDLE Next = 0x10000;  // never 0, never reused
};

TEventTable& Table() {
  static TEventTable table;
  return table;
}

std::shared_ptr<TEvent> Find(HANDLE handle) {
  TEventTable& t = Table();
  std::lock_guard lock(t.Mutex);
  auto it = t.Events.find(handle);
  return it == t.Events.end() ? nullptr : it->second;
}

}  // namespace

HANDLE CreateEvent(bool manualReset, bool initiallySet) {
  auto event = std::make_shared<TEvent>();
  event->ManualReset = manualReset;
  event->Set = initiallySet;
  TEventTable& t = Table();
  std::lock_guard lock(t.Mutex);
  const HANDLE handle = t.Next++;
  t.Events.emplace(handle, std::move(event));
  return handle;
}

bool SetEvent(HANDLE handle) {
  std::shared_ptr<TEvent> event = Find(handle);
  if (!event) return false;
  {
    // The flag changes under the mutex so that a waiter between its test and its sleep cannot miss
    // the wake-up.
    std::lock_guard lock(event->Mutex);
    event->Set = true;
  }
  if (event->ManualReset) event->Changed.notify_all();
  else event->Changed.notify_one();
  return true;
}

bool ResetEvent(HANDLE handle) {
  std::shared_ptr<TEvent> event = Find(handle);
  if (!event) return false;
  std::lock_guard lock(event->Mutex);
  event->Set = false;
  return true;
}

bool IsEventHandle(HANDLE handle) { return Find(handle) != nullptr; }

uint32_t WaitForSingleObject(HANDLE handle, uint32_t timeoutMs) {
  std::shared_ptr<TEvent> event = Find(handle);
  if (!event) return WAIT_FAILED;
  std::unique_lock lock(event->Mutex);
  const auto isSet = [&] { return event->Set; };
  if (timeoutMs == INFINITE) event->Changed.wait(lock, isSet);
  else if (!event->Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), isSet)) return WAIT_TIMEOUT;
  // Still under the lock, so a single waiter takes the signal. Two sets before any wait leave one
  // signal, not two.
  if (!event->ManualReset) event->Set = false;
  return WAIT_OBJECT_0;
}

bool CloseHandle(HANDLE handle) {
  TEventTable& t = Table();
  std::lock_guard lock(t.Mutex);
  return t.Events.erase(handle) > 0;
}
