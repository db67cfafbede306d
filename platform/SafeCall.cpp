#include "platform/SafeCall.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <new>

#include "platform/DynamicLibrary.h"

// ---- Status to exception ------------------------------------------------------------------------

namespace {
std::string StatusText(HRESULT status) {
  char text[64];
  std::snprintf(text, sizeof text, "Interface call failed with status 0x%08X", static_cast<unsigned>(status));
  return text;
}
}  // namespace

EOleError::EOleError(HRESULT status) : Exception(StatusText(status)), FErrorCode(status) {}

EOleError::EOleError(HRESULT status, std::string message) : Exception(std::move(message)), FErrorCode(status) {}

HRESULT OleCheck(HRESULT status) {
  if (Succeeded(status)) return status;
  std::string source, description;
  if (TakeThreadErrorInfo(source, description) && !description.empty()) throw EOleError(status, std::move(description));
  throw EOleError(status);
}

// ---- The thread's record ------------------------------------------------------------------------

namespace {

// The process's record: the program and every server share the one runtime and so its records.
TThreadErrorInfo& Record() { return LocalThreadErrorInfo(); }

}  // namespace

TThreadErrorInfo& LocalThreadErrorInfo() {
  thread_local TThreadErrorInfo record;
  return record;
}

std::string ModuleFileNameOf(const void* address) {
  return std::filesystem::path(GetModuleFilePathOf(address)).filename().string();
}

namespace {

void SetThreadErrorInfoFrom(const void* caller, const std::string& description) {
  TThreadErrorInfo& record = Record();
  record.Source = ModuleFileNameOf(caller);
  record.Description = description;
  record.Set = true;
}

}  // namespace

// The return address names the calling module, so the source is the code that raised, not the
// runtime.
__attribute__((noinline)) void SetThreadErrorInfo(const std::string& description) {
  SetThreadErrorInfoFrom(__builtin_return_address(0), description);
}

void ClearThreadErrorInfo() { Record().Set = false; }

bool TakeThreadErrorInfo(std::string& source, std::string& description) {
  TThreadErrorInfo& record = Record();
  source.clear();
  description.clear();
  if (!record.Set) return false;
  record.Set = false;
  source.swap(record.Source);
  description.swap(record.Description);
  return true;
}

__attribute__((noinline)) HRESULT HandleSafeCallException() noexcept {
  const void* caller = __builtin_return_address(0);
  // Every message below is kept with the caller of this function as its source.
  const auto SetThreadErrorInfo = [caller](const std::string& description) { SetThreadErrorInfoFrom(caller, description); };
  try {
    try {
      throw;
    } catch (const EOleError& e) {
      SetThreadErrorInfo(e.Message());
      return Failed(e.ErrorCode()) ? e.ErrorCode() : E_UNEXPECTED;
    } catch (const EAbort& e) {
      SetThreadErrorInfo(e.Message());
      return E_ABORT;
    } catch (const EListError& e) {
      SetThreadErrorInfo(e.Message());
      return E_INVALIDARG;
    } catch (const std::bad_alloc&) {
      SetThreadErrorInfo("Out of memory");
      return E_OUTOFMEMORY;
    } catch (const std::exception& e) {
      SetThreadErrorInfo(e.what());
      return E_UNEXPECTED;
    } catch (...) {
      SetThreadErrorInfo("Unknown exception");
      return E_UNEXPECTED;
    }
  } catch (...) {
    // Keeping the message failed (no memory): the status still tells the caller.
    return E_UNEXPECTED;
  }
}

// ---- The frame's hooks --------------------------------------------------------------------------

namespace {
std::atomic<void (*)() noexcept> gCaughtHook{nullptr};
std::atomic<void (*)() noexcept> gFinishedHook{nullptr};
}  // namespace

void SetSafeCallHooks(const TSafeCallHooks& hooks) noexcept {
  gCaughtHook.store(hooks.Caught, std::memory_order_release);
  gFinishedHook.store(hooks.Finished, std::memory_order_release);
}

void RunSafeCallCaughtHook() noexcept {
  if (auto hook = gCaughtHook.load(std::memory_order_acquire)) hook();
}

void RunSafeCallFinishedHook() noexcept {
  if (auto hook = gFinishedHook.load(std::memory_order_acquire)) hook();
}
