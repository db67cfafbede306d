// The two routines every protected block of the program calls around the handling of an exception,
// so that the first error of the process reaches the error slot of the client API and the slot is
// emptied again once the error has been dealt with:
//   catch (...) {
//     NotifyExceptionCaught();     // before the block's own handling
//     ... handle ...
//     NotifyExceptionFinished();   // after it
//   }
// The protected blocks: the frame of every interface operation (SafeCall, platform/SafeCall.h,
// which reaches them through the hooks the client-API binding installs), the application's
// exception handler, the main-thread call queue and the run frames of the runtime's threads.
//
// Caught, with the slot empty: a soft exception records its message as a soft error; a serious one
// records its message, the crash-report text and a null data pointer (a language exception carries
// no address). Finished: the slot is cleared (the disable-clear count of the slot still holds).
// Both reach the slot through the client-API exports, so they do nothing where those are not
// bound. Any thread; neither lets an error escape, and an exception raised while one of them runs
// (from the crash-report routine, say) is not reported again.
#pragma once

#include <exception>
#include <functional>
#include <string>

// Serious: std::bad_alloc (the heap), EOSError, EListError, EThread, EOleError, the layer's
// EInvalidOperation and EResNotFound (and their derived classes), or an Exception whose class-name
// chain holds "EOleError" or "EQSStgException" in any case. Everything else is soft.
bool IsSeriousException(const std::exception& error);
bool IsSeriousException(const std::exception_ptr& error);

// The message an exception records: what() of a standard exception, "Unknown exception" for
// anything else.
std::string ExceptionMessage(const std::exception_ptr& error);

// The text of a crash report for an exception. Until a crash-report facility installs its own,
// the routine answers the exception's class-name chain (most derived first) and its message.
using TCrashReportTextRoutine = std::function<std::string(const std::exception_ptr& error)>;
// Installs the routine (empty: the default again); answers the one it replaces.
TCrashReportTextRoutine SetCrashReportTextRoutine(TCrashReportTextRoutine routine);
std::string GetCrashReportText(const std::exception_ptr& error);

// In a catch block: records the exception being handled as described above.
void NotifyExceptionCaught() noexcept;
// The same for an exception already taken out of its catch block.
void NotifyExceptionCaught(const std::exception_ptr& error) noexcept;
// When a protected block has handled its exception.
void NotifyExceptionFinished() noexcept;

// The application's handler for an exception that reached the message loop: a serious one is
// recorded (when the slot is empty) and handed to the application object's error handling
// (ClientAPI_HandleException with the crash-report text); a soft one is shown in an error box with
// its message. Main thread.
void HandleApplicationException(const std::exception_ptr& error);
