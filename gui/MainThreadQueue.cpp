/*
 * Runs work from other threads on the main thread while the calling thread waits.
 * SynchronizeWithMainThread queues an item, wakes the message loop and blocks on the item's event;
 * RunPendingSynchronizations, called on the main thread, runs the items in order and sets each
 * event. InstallThreadSynchronization routes TThread's synchronize calls through the same path.
 * One queue with its lock is shared by them all.
 */
#include "gui/MainThreadQueue.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

#include "base/RT_Exceptions.h"
#include "common/RT_AbstractObject.h"
#include "platform/Threads.h"
#include "platform/gui/Forms.h"
#include "platform/SystemInfo.h"
#include "common/RT_ExceptionHooks.h"
#include "platform/WaitEvents.h"

namespace {

struct TCallQueue {
  // Recursive because items run with the lock held: one that queues, removes or runs items on the
  // main thread takes it again.
  std::recursive_mutex Lock;
  std::vector<ComPtr<IThreadSynchronize>> Items;
  // Atomic so that it can be read without the lock, which may be held for as long as a pass runs.
  std::atomic<bool> Pending{false};
};

TCallQueue& Queue() {
  static TCallQueue queue;
  return queue;
}

HANDLE SignalHandleOf(IThreadSynchronize* item) {
  HANDLE handle = 0;
  if (Failed(item->GetSignalHandle(handle))) return 0;
  return handle;
}

// The message loop wakes up and reaches an idle pass.
void WakeMainThread() {
  gui::HWND window = gui::Application && gui::Application->Initialized() ? gui::Application->Handle() : nullptr;
  gui::PostMessage(window, gui::WM_NULL, 0, 0);
}

// One call of a thread, carried through the queue; the exception of the call is kept for the thread.
class TThreadCallItem : public TReferencedObject, public IThreadSynchronize {
  ZEB_CLASS(TThreadCallItem, TReferencedObject, IThreadSynchronize)

 public:
  explicit TThreadCallItem(const std::function<void()>& call)
      : FCall(call), FSource(GetCurrentThreadId()), FSignal(CreateEvent(true, false)) {}
  ~TThreadCallItem() override { CloseHandle(FSignal); }

  HRESULT RunSynchronized() override {
    try {
      FCall();
    } catch (...) {
      // Kept here because the queue's own handler would swallow it; S_OK is still returned, and
      // the installed routine rethrows the exception on the calling thread.
      Error = std::current_exception();
    }
    return S_OK;
  }
  HRESULT AfterRunSynchronized() override { return S_OK; }
  HRESULT GetSourceThreadID(uint32_t& threadId) override {
    threadId = FSource;
    return S_OK;
  }
  HRESULT GetSignalHandle(HANDLE& handle) override {
    handle = FSignal;
    return S_OK;
  }

  std::exception_ptr Error;

 private:
  // A reference, not a copy: the call must outlive the item, which holds because the calling
  // thread waits for it to finish.
  const std::function<void()>& FCall;
  uint32_t FSource;
  // A manual-reset event: once set it stays set, so a wait that begins after the run returns at
  // once.
  HANDLE FSignal;
};

}  // namespace

void InstallThreadSynchronization() {
  TThread::SetSynchronizeRoutine([](const std::function<void()>& call) {
    ComPtr<TThreadCallItem> item = NewInstance<TThreadCallItem>(call);
    SynchronizeWithMainThread(item.Get());
    if (item->Error) std::rethrow_exception(item->Error);
  });
}

void SynchronizeWithMainThread(IThreadSynchronize* item) {
  if (!item) return;
  uint32_t source = 0;
  OleCheck(item->GetSourceThreadID(source));
  // Waiting on the main thread for the main thread would never end: an item handed to the main
  // thread runs at once whatever source it names.
  if (source == GetMainThreadId() || IsMainThread()) {
    // This caller does not wait, so the event is not set and AfterRunSynchronized is not called.
    OleCheck(item->RunSynchronized());
    return;
  }
  const HANDLE signal = SignalHandleOf(item);
  // Checked before queuing, since the event is the only thing that ends the wait below.
  if (!IsEventHandle(signal)) throw EThread("Synchronize item without a signal event");
  TCallQueue& q = Queue();
  {
    std::lock_guard lock(q.Lock);
    q.Items.emplace_back(item);
    q.Pending = true;
    WakeMainThread();
  }
  // The lock is released by now; waiting while holding it would keep the main thread from ever
  // reaching the item.
  WaitForSingleObject(signal, INFINITE);
}

bool RunPendingSynchronizations() {
  if (!IsMainThread()) {
    char text[96];
    std::snprintf(text, sizeof text, "CheckSynchronize called from thread $%X, which is NOT the main thread",
                  GetCurrentThreadId());
    throw EThread(text);
  }
  TCallQueue& q = Queue();
  if (!q.Pending) return false;
  bool ran = false;
  std::lock_guard lock(q.Lock);
  while (!q.Items.empty()) {
    // Taken out of the queue before it runs, so a nested call from inside the item continues with
    // the next one instead of running this one again.
    ComPtr<IThreadSynchronize> item = std::move(q.Items.front());
    q.Items.erase(q.Items.begin());
    ran = true;
    // An exception goes to the hooks and the loop carries on, so a failing item still gets its
    // event set and its thread is released.
    try {
      item->RunSynchronized();
    } catch (...) {
      NotifyExceptionCaught();
      NotifyExceptionFinished();
    }
    try {
      item->AfterRunSynchronized();
    } catch (...) {
      NotifyExceptionCaught();
      NotifyExceptionFinished();
    }
    // Set last, after both steps, because the waiting thread goes on from here; the local
    // reference keeps the item alive until then.
    SetEvent(SignalHandleOf(item.Get()));
  }
  q.Pending = false;
  return ran;
}

void RemovePendingSynchronization(IThreadSynchronize* item) {
  if (!item) return;
  TCallQueue& q = Queue();
  {
    std::lock_guard lock(q.Lock);
    for (auto it = q.Items.begin(); it != q.Items.end(); ++it)
      if (it->Get() == item) {
        q.Items.erase(it);
        break;
      }
    q.Pending = !q.Items.empty();
  }
  // Set even if the item was not queued, so a thread waiting on it is released although its work
  // may not have run.
  SetEvent(SignalHandleOf(item));
}

bool HasPendingSynchronizations() { return Queue().Pending; }
