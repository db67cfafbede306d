// The one error frame of an interface operation, and the message it carries across the call: no
// exception crosses an interface, so the operation's frame (SafeCall) catches it, keeps its message
// as the calling thread's error information and answers a failure status; the caller's OleCheck
// takes the information and raises it again as the message of its EOleError.
//
// One record per thread for the whole process: the program and every server library share the one
// runtime and so its records.
//
// Every operation's frame clears the record when it starts, so a status that fails without an
// exception never carries an older message.
//
// The frame lies at the bottom of the runtime so that every library uses it; the protected-block
// hooks it calls while it handles an exception (common/RT_ExceptionHooks.h) are installed from
// above through SetSafeCallHooks.
#pragma once

#include <exception>
#include <string>
#include <type_traits>
#include <utility>

#include "base/RT_Exceptions.h"
#include "platform/ComBase.h"

// A failing status of an interface call, turned back into an exception by the caller.
class EOleError : public Exception {
 public:
  explicit EOleError(HRESULT status);
  EOleError(HRESULT status, std::string message);
  HRESULT ErrorCode() const noexcept { return FErrorCode; }

 private:
  HRESULT FErrorCode;
};

// Raises EOleError for a failing status, with the message the calling thread's error information
// holds (which it takes); answers a succeeding status unchanged.
HRESULT OleCheck(HRESULT status);

// What the last failing operation of a thread left for its caller.
struct TThreadErrorInfo {
  bool Set = false;
  // The file name (without folder) of the module whose code raised.
  std::string Source;
  std::string Description;
};

// The record of the calling thread.
TThreadErrorInfo& LocalThreadErrorInfo();

// The file name (without folder) of the module (program or library) whose code holds the address.
std::string ModuleFileNameOf(const void* address);

// Stores the description with the calling module's file name as source, replacing what was there.
void SetThreadErrorInfo(const std::string& description);
void ClearThreadErrorInfo();
// Copies the record out and clears it; false (outputs emptied) when nothing was set.
bool TakeThreadErrorInfo(std::string& source, std::string& description);

// For a catch block: the status of the exception being handled, its message kept as the thread's
// error information, with the calling module as source. The statuses by kind:
//   EOleError       its own status (E_UNEXPECTED when that is not a failure)
//   EAbort          E_ABORT
//   EListError      E_INVALIDARG (an index or item outside a list: the caller's argument)
//   std::bad_alloc  E_OUTOFMEMORY, with the text "Out of memory"
//   anything else   E_UNEXPECTED ("Unknown exception" for what is no std::exception)
HRESULT HandleSafeCallException() noexcept;

// The two routines the frame calls around its handling of an exception: Caught before it,
// Finished after it (the protected-block hooks of common/RT_ExceptionHooks.h, which record the
// error in the process's error slot and clear it). Neither may raise. Until installed (or after
// an install of nils) the frame calls nothing.
struct TSafeCallHooks {
  void (*Caught)() noexcept = nullptr;
  void (*Finished)() noexcept = nullptr;
};
void SetSafeCallHooks(const TSafeCallHooks& hooks) noexcept;
void RunSafeCallCaughtHook() noexcept;
void RunSafeCallFinishedHook() noexcept;

// The frame of an interface operation: clears the thread's error information, runs the body and
// answers S_OK (or the status the body answers); an exception becomes HandleSafeCallException(),
// between the installed hooks (the process's error slot records it while the frame handles it and
// is cleared when the frame is done).
//
// With onFailure, an operation that answers its own status for a failure: onFailure(status) runs
// inside the frame once the exception's status and text are kept (it may replace the text), and
// its answer is the frame's. It must not raise.
template <class Body, class OnFailure>
HRESULT SafeCall(Body&& body, OnFailure&& onFailure) noexcept {
  try {
    ClearThreadErrorInfo();
    if constexpr (std::is_same_v<std::invoke_result_t<Body&>, HRESULT>) {
      return body();
    } else {
      body();
      return S_OK;
    }
  } catch (...) {
    RunSafeCallCaughtHook();
    const HRESULT status = onFailure(HandleSafeCallException());
    RunSafeCallFinishedHook();
    return status;
  }
}

template <class Body>
HRESULT SafeCall(Body&& body) noexcept {
  return SafeCall(std::forward<Body>(body), [](HRESULT status) noexcept { return status; });
}

// For SafeCall's onFailure: an operation whose every failure answers the one status (the text
// stays), as in SafeCall(body, Answer<E_FAIL>).
template <HRESULT Status>
HRESULT Answer(HRESULT) noexcept {
  return Status;
}

// The frame of an operation with an interface out-parameter: the pointer is set to nil first (a nil
// pointer answers E_POINTER), then to the body's answer (a ComPtr), handed over as one reference.
template <class T, class Body>
HRESULT SafeCallInterface(T** out, Body&& body) noexcept {
  if (!out) {
    ClearThreadErrorInfo();
    SetThreadErrorInfo("A nil out-parameter was passed");
    return E_POINTER;
  }
  *out = nullptr;
  return SafeCall([&] { *out = body().Detach(); });
}

// The frame of an operation with a text out-parameter: emptied first, then the body's answer.
template <class Body>
HRESULT SafeCallText(std::string& out, Body&& body) noexcept {
  out.clear();
  return SafeCall([&] { out = body(); });
}
