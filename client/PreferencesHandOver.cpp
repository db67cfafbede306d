/*
 * Lets a preference thread run a function on the main thread and wait for it. Each call is a stack
 * object that is entered in a shared set, queued, and taken out again before its function returns.
 * Ending the hand-overs sets a flag that refuses later calls and withdraws those in the set.
 */
#include "client/PreferencesHandOver.h"

#include <functional>
#include <mutex>
#include <set>

#include "gui/MainThreadQueue.h"
#include "platform/SystemInfo.h"
#include "platform/WaitEvents.h"
#include "preferences/CloudPreferences.h"

namespace {

class THandOverCall : public IThreadSynchronize {
 public:
  explicit THandOverCall(const std::function<void()>& call) : FCall(call) {}
  ~THandOverCall() { CloseHandle(FSignal); }

  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    if (!obj) return E_POINTER;
    if (iid == IInterface::IID || iid == IThreadSynchronize::IID) {
      *obj = static_cast<IThreadSynchronize*>(this);
      return S_OK;
    }
    *obj = nullptr;
    return E_NOINTERFACE;
  }
  // The count is fixed because the object lives on HandOver's stack; a release must not delete it.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT RunSynchronized() override {
    // Set before the call, so it records that the call was started, even if it throws.
    Ran = true;
    FCall();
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

  bool Ran = false;

 private:
  // Only a reference: the caller's function outlives the item, since HandOver does not return
  // before the item is done with.
  const std::function<void()>& FCall;
  uint32_t FSource = GetCurrentThreadId();
  HANDLE FSignal = CreateEvent(false, false);
};

std::mutex gLock;
std::set<THandOverCall*> gWaiting;
bool gEnded = false;

bool HandOver(const std::function<void()>& call) {
  THandOverCall item(call);
  {
    std::lock_guard<std::mutex> guard(gLock);
    if (gEnded) return false;
    gWaiting.insert(&item);
  }
  try {
    // Called without gLock, so that other threads can hand over or end the hand-overs during the
    // wait.
    SynchronizeWithMainThread(&item);
  } catch (...) {
    std::lock_guard<std::mutex> guard(gLock);
    // The item dies with this frame, so its pointer must leave the set on the exception path too.
    gWaiting.erase(&item);
    throw;
  }
  std::lock_guard<std::mutex> guard(gLock);
  gWaiting.erase(&item);
  // False when the call was withdrawn before it ran.
  return item.Ran;
}

}  // namespace

void InstallPreferencesMainThreadHandOver() { SetPreferencesMainThreadHandOver(HandOver); }

void EndPreferencesMainThreadHandOvers() {
  std::lock_guard<std::mutex> guard(gLock);
  gEnded = true;
  for (THandOverCall* item : gWaiting) RemovePendingSynchronization(item);
}
