/*
 * Checks the round trip of an error between exceptions and status codes. SafeCall runs a callable
 * and turns what it throws into an HRESULT, leaving the message in a per-thread record; OleCheck
 * turns a failing status back into an EOleError with that message. A table pairs each thrown
 * object with the status and text expected after the trip. Taking the record empties it, so the
 * results depend on the order of calls on a thread.
 */
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "base/RT_Classes.h"
#include "common/RT_ClientServerInterface.h"
#include "platform/SafeCall.h"
#include "platform/DynamicLibrary.h"
#include "platform/ExportBinding.h"

namespace {

struct TRaiseCase {
  const char* Name;
  std::function<void()> Raise;
  HRESULT Status;
  const char* Message;
};

// The last row throws an int, which has no message to carry, so a fixed text is expected in its
// place.
const TRaiseCase kRaiseCases[] = {
    {"own status", [] { throw EOleError(E_POINTER, "no target"); }, E_POINTER, "no target"},
    {"abort", [] { throw EAbort(); }, E_ABORT, "Operation aborted"},
    {"list index", [] { RaiseListIndexError(7); }, E_INVALIDARG, "List index out of bounds (7)"},
    {"list operation", [] { throw EListError("The list is sorted"); }, E_INVALIDARG, "The list is sorted"},
    {"no memory", [] { throw std::bad_alloc(); }, E_OUTOFMEMORY, "Out of memory"},
    {"conversion", [] { throw EConvertError("'x' is not a valid integer value"); }, E_UNEXPECTED,
     "'x' is not a valid integer value"},
    {"runtime error", [] { throw Exception("Cannot open Board.BrdDoc"); }, E_UNEXPECTED, "Cannot open Board.BrdDoc"},
    {"standard exception", [] { throw std::runtime_error("broken"); }, E_UNEXPECTED, "broken"},
    {"anything else", [] { throw 42; }, E_UNEXPECTED, "Unknown exception"},
};

TEST(ErrorInfo, TheFrameAnswersAStatusAndOleCheckRaisesTheMessage) {
  for (const TRaiseCase& c : kRaiseCases) {
    const HRESULT status = SafeCall(c.Raise);
    EXPECT_EQ(status, c.Status) << c.Name;
    try {
      OleCheck(status);
      ADD_FAILURE() << c.Name << ": no exception";
    } catch (const EOleError& e) {
      EXPECT_EQ(e.ErrorCode(), c.Status) << c.Name;
      EXPECT_EQ(e.Message(), c.Message) << c.Name;
    }
    // OleCheck took the information: a second failure without one gets the status text.
    try {
      OleCheck(status);
    } catch (const EOleError& e) {
      EXPECT_NE(e.Message(), c.Message) << c.Name;
    }
  }
}

TEST(ErrorInfo, EachOperationStartsWithoutAnOlderMessage) {
  EXPECT_EQ(SafeCall([] { throw Exception("first failure"); }), E_UNEXPECTED);
  // The caller ignored that status; the next operation fails without an exception.
  const HRESULT status = SafeCall([]() -> HRESULT { return E_INVALIDARG; });
  EXPECT_EQ(status, E_INVALIDARG);
  try {
    OleCheck(status);
  } catch (const EOleError& e) {
    // The expected text is that of an EOleError built from the status alone, so a leftover "first
    // failure" would show up here.
    EXPECT_EQ(e.Message(), EOleError(E_INVALIDARG).Message());
  }
  EXPECT_EQ(SafeCall([] {}), S_OK);
  EXPECT_EQ(OleCheck(S_FALSE), S_FALSE);
}

TEST(ErrorInfo, TheSourceIsThisModulesFileAndTheRecordBelongsToTheThread) {
  SetThreadErrorInfo("on the main thread");
  std::string otherSource = "x", otherDescription = "x";
  // Starts as true, and the texts as "x", so that the values checked below must come from the
  // call.
  bool otherSet = true;
  std::thread([&] { otherSet = TakeThreadErrorInfo(otherSource, otherDescription); }).join();
  EXPECT_FALSE(otherSet);
  EXPECT_EQ(otherDescription, "");

  std::string source, description;
  ASSERT_TRUE(TakeThreadErrorInfo(source, description));
  EXPECT_EQ(description, "on the main thread");
  const std::string program = GetProgramFilePath();
  // With no slash in the path, npos + 1 is 0 and the whole path is compared.
  EXPECT_EQ(source, program.substr(program.find_last_of('/') + 1));
  EXPECT_FALSE(TakeThreadErrorInfo(source, description));
}

}  // namespace
