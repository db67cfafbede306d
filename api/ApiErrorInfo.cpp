/*
 * Keeps one error for the whole process and lets the exports store, read, drop and show it. They
 * reach the same object through Slot(), which also holds the lock a thread takes before it touches
 * the texts or marks. Showing an error forks on the soft mark: a soft one goes from the slot to a
 * message box, otherwise the caller's text goes to the application object.
 */
#include "api/ApiErrorInfo.h"

#include <atomic>
#include <mutex>
#include <type_traits>

#include "common/RT_ApiImports.h"
#include "common/RT_ClientServerInterface.h"
#include "platform/SafeCall.h"
#include "common/Rt_RuntimeUtils.h"
#include "platform/SystemInfo.h"

static_assert(std::is_same_v<decltype(&ClientAPI_IsErrorInfoSet), TClientAPI_IsErrorInfoSet>);
static_assert(std::is_same_v<decltype(&ClientAPI_GetLastErrorInfo), TClientAPI_GetLastErrorInfo>);
static_assert(std::is_same_v<decltype(&ClientAPI_SetErrorInfo), TClientAPI_SetErrorInfo>);
static_assert(std::is_same_v<decltype(&ClientAPI_SetSoftErrorInfo), TClientAPI_SetSoftErrorInfo>);
static_assert(std::is_same_v<decltype(&ClientAPI_ClearErrorInfo), TClientAPI_ClearErrorInfo>);
static_assert(std::is_same_v<decltype(&ClientAPI_SetDisableClearFlag), TClientAPI_SetDisableClearFlag>);
static_assert(std::is_same_v<decltype(&ClientAPI_HandleException), TClientAPI_HandleException>);

namespace {

struct TErrorSlot {
  std::mutex Lock;
  std::string Message;
  std::string Details;
  void* Data = nullptr;
  bool Soft = false;
  bool Set = false;
  // Atomic because ClientAPI_ClearErrorInfo reads it without holding Lock.
  std::atomic<int32_t> DisableClearCount{0};
};

TErrorSlot& Slot() {
  static TErrorSlot slot;
  return slot;
}

}  // namespace

HRESULT ClientAPI_IsErrorInfoSet(int16_t& set) {
  // Set before SafeCall, so the caller has a definite 0 even when the locking fails.
  set = 0;
  return SafeCall([&] {
    TErrorSlot& slot = Slot();
    std::lock_guard lock(slot.Lock);
    set = Bool32(slot.Set);
  });
}

void ClientAPI_GetLastErrorInfo(std::string& message, std::string& details, void*& data) {
  message.clear();
  details.clear();
  data = nullptr;
  TErrorSlot& slot = Slot();
  std::lock_guard lock(slot.Lock);
  if (!slot.Set) return;
  message = slot.Message;
  details = slot.Details;
  data = slot.Data;
}

void ClientAPI_SetErrorInfo(const std::string& message, const std::string& details, void* data) {
  TErrorSlot& slot = Slot();
  std::lock_guard lock(slot.Lock);
  if (slot.Set) return;
  slot.Message = message;
  slot.Details = details;
  slot.Data = data;
  slot.Soft = false;
  slot.Set = true;
}

HRESULT ClientAPI_SetSoftErrorInfo(const std::string& message) {
  return SafeCall([&] {
    TErrorSlot& slot = Slot();
    std::lock_guard lock(slot.Lock);
    if (slot.Set) return;
    slot.Message = message;
    slot.Details.clear();
    slot.Data = nullptr;
    slot.Soft = true;
    slot.Set = true;
  });
}

void ClientAPI_ClearErrorInfo() {
  TErrorSlot& slot = Slot();
  if (slot.DisableClearCount.load(std::memory_order_acquire) != 0) return;
  std::lock_guard lock(slot.Lock);
  slot.Set = false;
}

HRESULT ClientAPI_SetDisableClearFlag(int16_t disable) {
  return SafeCall([&] {
    if (!IsMainThread()) return;
    // After calls with 1, 1 and 0 the count is 1 and clearing is still refused; a further 0 brings
    // it to 0 and allows clearing again.
    Slot().DisableClearCount.fetch_add(disable != 0 ? 1 : -1, std::memory_order_acq_rel);
  });
}

void ClientAPI_HandleException(const std::string& text) {
  TErrorSlot& slot = Slot();
  bool soft = false;
  std::string message;
  {
    // The lock is held just long enough to copy the soft mark and message. Holding it while the
    // box is open would block other threads, and this thread too if it came back into an export,
    // since the mutex is not recursive.
    std::lock_guard lock(slot.Lock);
    soft = slot.Soft;
    if (soft) message = slot.Message;
  }
  if (soft) {
    ShowErrorBox(message);
    return;
  }
  ComPtr<IClient> client = GetClient();
  if (!client) return;
  OleCheck(client->ShowErrorText(text));
}
