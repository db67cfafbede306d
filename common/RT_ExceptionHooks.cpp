/*
 * Records caught exceptions in the client's error info and decides how an unhandled one is shown.
 * NotifyExceptionCaught stores the error unless one is already set, and NotifyExceptionFinished
 * clears it once handling is over. Serious exceptions get a full report from the installed routine
 * or the default one; others leave only their message. A thread-local flag keeps the hooks from
 * re-entering themselves.
 */
#include "common/RT_ExceptionHooks.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <typeinfo>

#include "base/RT_Exceptions.h"
#include "common/RT_ApiImports.h"
#include "common/RT_ClientServerInterface.h"
#include "common/RT_OSError.h"
#include "common/Rt_RuntimeUtils.h"
#include "platform/Threads.h"
#include "platform/gui/Classes.h"

namespace {

// Folds only A to Z, whatever the locale. Both texts must end together: "EOleErr" does not match
// "EOleError".
bool SameTextAscii(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return i == a.size() && b[i] == 0;
}

std::string DefaultCrashReportText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const Exception& e) {
    // The most derived class first: its own type name, then the chain back to Exception.
    std::string text = DemangledTypeName(typeid(e));
    const auto& names = e.ClassNames();
    // A name equal to the type name already written is skipped, so a class that lists itself
    // appears once.
    for (auto it = names.rbegin(); it != names.rend(); ++it)
      if (*it != text) text += ", " + *it;
    return text + ": " + e.Message();
  } catch (const std::exception& e) {
    return DemangledTypeName(typeid(e)) + ": " + e.what();
  } catch (...) {
    return "Unknown exception";
  }
}

std::mutex& RoutineLock() {
  static std::mutex lock;
  return lock;
}
TCrashReportTextRoutine& InstalledRoutine() {
  static TCrashReportTextRoutine routine;
  return routine;
}

// Set while a hook runs on this thread: what it raises itself is not reported again.
thread_local bool tHookRunning = false;

// Only the outermost guard on a thread enters and later lowers the flag. A nested one finds it
// raised, reports Entered() as false and leaves it raised when it ends.
class THookGuard {
 public:
  THookGuard() : FEntered(!tHookRunning) { tHookRunning = true; }
  ~THookGuard() {
    if (FEntered) tHookRunning = false;
  }
  bool Entered() const { return FEntered; }

 private:
  bool FEntered;
};

// The first error wins: while one is set, later catches of the same or a following exception do
// not overwrite its report.
void RecordIfEmpty(const std::exception_ptr& error) {
  if (CallClientAPI_IsErrorInfoSet()) return;
  if (IsSeriousException(error)) {
    std::string report;
    try {
      report = GetCrashReportText(error);
    } catch (...) {
      // A failing report routine still leaves the error with the plain report.
      report = DefaultCrashReportText(error);
    }
    CallClientAPI_SetErrorInfo(ExceptionMessage(error), report, nullptr);
  }
  else
    CallClientAPI_SetSoftErrorInfo(ExceptionMessage(error));
}

}  // namespace

bool IsSeriousException(const std::exception& error) {
  if (dynamic_cast<const std::bad_alloc*>(&error) || dynamic_cast<const EOSError*>(&error) ||
      dynamic_cast<const EListError*>(&error) || dynamic_cast<const EThread*>(&error) ||
      dynamic_cast<const EOleError*>(&error) || dynamic_cast<const gui::EInvalidOperation*>(&error) ||
      dynamic_cast<const gui::EResNotFound*>(&error))
    return true;
  // The casts above also accept derived classes. The class names are searched as well, so an
  // exception can count as serious by a name in its chain when no cast matches.
  if (const auto* e = dynamic_cast<const Exception*>(&error))
    for (const std::string& name : e->ClassNames())
      if (SameTextAscii(name, "EOleError") || SameTextAscii(name, "EQSStgException")) return true;
  return false;
}

// A null pointer, or a thrown object not derived from std::exception, is not serious.
bool IsSeriousException(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return IsSeriousException(e);
  } catch (...) {
    return false;
  }
}

std::string ExceptionMessage(const std::exception_ptr& error) {
  if (!error) return {};
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown exception";
  }
}

// Hands back the routine it replaces, so a caller can put it back later. An empty routine restores
// the default report.
TCrashReportTextRoutine SetCrashReportTextRoutine(TCrashReportTextRoutine routine) {
  std::lock_guard<std::mutex> lock(RoutineLock());
  TCrashReportTextRoutine previous = std::move(InstalledRoutine());
  InstalledRoutine() = std::move(routine);
  return previous;
}

std::string GetCrashReportText(const std::exception_ptr& error) {
  TCrashReportTextRoutine routine;
  {
    // The routine is copied under the lock and called outside it. The mutex is not recursive, so a
    // routine that itself installed another would otherwise block on it.
    std::lock_guard<std::mutex> lock(RoutineLock());
    routine = InstalledRoutine();
  }
  return routine ? routine(error) : DefaultCrashReportText(error);
}

void NotifyExceptionCaught() noexcept { NotifyExceptionCaught(std::current_exception()); }

void NotifyExceptionCaught(const std::exception_ptr& error) noexcept {
  THookGuard guard;
  // The error is null when no exception is being handled; there is nothing to record then.
  if (!guard.Entered() || !error) return;
  try {
    RecordIfEmpty(error);
  } catch (...) {
    // Recording is best effort: the block goes on handling its own exception.
  }
}

void NotifyExceptionFinished() noexcept {
  THookGuard guard;
  // A call made while another hook runs on this thread must not wipe the record that hook is
  // writing.
  if (!guard.Entered()) return;
  try {
    CallClientAPI_ClearErrorInfo();
  } catch (...) {
  }
}

void HandleApplicationException(const std::exception_ptr& error) {
  if (!error) return;
  if (IsSeriousException(error)) {
    {
      // The report has to be recorded first, because the call below passes only the message. The
      // guard ends with this block, so hooks work normally again while the client handles the
      // exception.
      THookGuard guard;
      if (guard.Entered()) RecordIfEmpty(error);
    }
    CallClientAPI_HandleException(ExceptionMessage(error));
  } else {
    ShowErrorBox(ExceptionMessage(error));
  }
}
