/*
 * Follows an exception from the handler that catches it into the client API's error slot and on to
 * the user. The caught hook records the error unless the slot is already set, and the finished
 * hook clears it, so the slot is readable only between the two. Serious exceptions are stored with
 * a report, others as soft errors with a message alone. SafeCall and the application handler are
 * then checked as users of these hooks. The client API has to be bound for all this, which the
 * fixture sees to.
 */
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "api/ApiErrorInfo.h"
#include "base/RT_Exceptions.h"
#include "common/RT_ApiImports.h"
#include "platform/SafeCall.h"
#include "common/RT_ExceptionHooks.h"
#include "common/RT_OSError.h"
#include "platform/gui/Classes.h"
#include "tests/common/LocationsTestSupport.h"
#include "tests/support/NullClient.h"

namespace exception_hook_tests {

struct THookSlot {
  bool Set = false;
  std::string Message, Details;
};

THookSlot ReadHookSlot() {
  THookSlot slot;
  // The flag is read apart from the texts, because an empty slot gives empty texts and no other
  // sign.
  int16_t set = 0;
  ClientAPI_IsErrorInfoSet(set);
  slot.Set = set != 0;
  void* data = nullptr;
  ClientAPI_GetLastErrorInfo(slot.Message, slot.Details, data);
  return slot;
}

// A class of a library above the runtime, known to the hooks by its name only.
class EStorageLikeError : public Exception {
 public:
  // Adds the name to the exception's class names. The C++ type is known to this test alone, so the
  // hooks can match only the name.
  explicit EStorageLikeError(std::string message) : Exception(std::move(message)) { AddClassName("eqsstgexception"); }
};

// Collects the texts that reach the application object, so a test can tell this route from the
// dialog.
class THookErrorTextClient : public TNullClient {
 public:
  std::vector<std::string> Texts;
  HRESULT ShowErrorText(const std::string& text) override {
    return SafeCall([&] { Texts.push_back(text); });
  }
};

// Each test runs with the client API bound and an empty slot, and leaves it so.
class ExceptionHooks : public TInstallationTest {
 protected:
  ExceptionHooks() {
    // Binding comes first, since the hooks reach the slot through the client API; the destructor
    // empties the slot before it unbinds.
    BindClientAPI();
    Empty();
  }
  ~ExceptionHooks() override {
    Empty();
    UnbindClientAPI();
  }
  static void Empty() {
    ClientAPI_ClearErrorInfo();
    // An empty error overwrites texts that clearing alone would keep, and takes away a soft mark.
    ClientAPI_SetErrorInfo("", "", nullptr);
    ClientAPI_ClearErrorInfo();
  }
  // The slot as a protected block's handler sees it: recorded by the caught hook, not yet cleared.
  template <class Raise>
  static THookSlot SlotWhileHandling(Raise raise) {
    try {
      raise();
    } catch (...) {
      // The order matters: the caught hook fills the slot, it is read, and the finished hook
      // clears it. Reading after the last step would find nothing.
      NotifyExceptionCaught();
      THookSlot slot = ReadHookSlot();
      NotifyExceptionFinished();
      return slot;
    }
    // Reached only if raise did not throw; Set is then false and the caller's checks fail.
    return {};
  }
};

TEST_F(ExceptionHooks, SeriousAndSoftExceptions) {
  // Serious are system, list, thread, memory, OLE, GUI and storage errors. Conversion errors,
  // plain exceptions, aborts and thrown values that are no exception objects are not.
  const struct {
    const char* Name;
    std::function<void()> Raise;
    bool Serious;
  } cases[] = {
      {"EOSError", [] { throw EOSError(2, "The file was not found"); }, true},
      {"EListError", [] { throw EListError("List index out of bounds (3)"); }, true},
      {"EThread", [] { throw EThread("Not on the main thread"); }, true},
      {"heap", [] { throw std::bad_alloc(); }, true},
      {"EOleError", [] { throw EOleError(E_FAIL, "failed"); }, true},
      {"EInvalidOperation", [] { throw gui::EInvalidOperation("no parent"); }, true},
      {"EResNotFound", [] { throw gui::EResNotFound("Resource X not found"); }, true},
      {"name chain", [] { throw EStorageLikeError("storage"); }, true},
      {"EConvertError", [] { throw EConvertError("'x' is not a valid integer value"); }, false},
      {"Exception", [] { throw Exception("plain"); }, false},
      {"EAbort", [] { throw EAbort(); }, false},
      {"not an exception object", [] { throw 5; }, false},
  };
  for (const auto& c : cases) {
    try {
      c.Raise();
    } catch (...) {
      // current_exception is valid here only because the call is made inside the handler.
      EXPECT_EQ(IsSeriousException(std::current_exception()), c.Serious) << c.Name;
    }
  }
}

TEST_F(ExceptionHooks, AProtectedBlockRecordsTheFirstErrorAndClearsItWhenDone) {
  const THookSlot serious = SlotWhileHandling([] { throw EOSError(2, "The file was not found"); });
  EXPECT_TRUE(serious.Set);
  EXPECT_EQ(serious.Message, "The file was not found");
  // A serious error's details hold at least its class name and its message.
  EXPECT_NE(serious.Details.find("EOSError"), std::string::npos) << serious.Details;
  EXPECT_NE(serious.Details.find("The file was not found"), std::string::npos) << serious.Details;
  // The finished hook has already cleared the slot.
  EXPECT_FALSE(ReadHookSlot().Set);

  const THookSlot soft = SlotWhileHandling([] { throw EConvertError("'x' is not a valid integer value"); });
  EXPECT_TRUE(soft.Set);
  EXPECT_EQ(soft.Message, "'x' is not a valid integer value");
  // A soft error is recorded by its message alone, without a report.
  EXPECT_EQ(soft.Details, "");

  // A slot already set keeps its error.
  ClientAPI_SetErrorInfo("earlier", "its report", nullptr);
  // The later error is serious, yet it does not displace the earlier one.
  const THookSlot kept = SlotWhileHandling([] { throw EOSError(5, "later"); });
  EXPECT_EQ(kept.Message, "earlier");
  EXPECT_EQ(kept.Details, "its report");
}

TEST_F(ExceptionHooks, TheInterfaceFrameIsAProtectedBlock) {
  EXPECT_EQ(SafeCall([] { throw EOSError(13, "Access denied to Board.BrdDoc"); }), E_UNEXPECTED);
  // SafeCall runs both hooks itself, so after it returns the slot is empty again.
  EXPECT_FALSE(ReadHookSlot().Set);

  // With the disable-clear count raised the slot keeps the frame's error.
  ASSERT_EQ(ClientAPI_SetDisableClearFlag(-1), S_OK);
  EXPECT_EQ(SafeCall([] { throw EOSError(13, "Access denied to Board.BrdDoc"); }), E_UNEXPECTED);
  // Lowering the count does not clear the slot by itself, so the error can still be read below.
  ASSERT_EQ(ClientAPI_SetDisableClearFlag(0), S_OK);
  const THookSlot slot = ReadHookSlot();
  EXPECT_TRUE(slot.Set);
  EXPECT_EQ(slot.Message, "Access denied to Board.BrdDoc");
  // The frame's own error information is untouched by the hooks.
  EXPECT_THROW(OleCheck(E_UNEXPECTED), EOleError);
}

TEST_F(ExceptionHooks, AnInstalledCrashReportTextIsRecorded) {
  // The previous routine is kept and put back at the end, because the setting is shared by the
  // whole process.
  auto previous = SetCrashReportTextRoutine([](const std::exception_ptr&) -> std::string {
    throw Exception("the report failed");
  });
  // A failing routine is not reported again; the error keeps the plain report.
  const THookSlot failing = SlotWhileHandling([] { throw EOSError(1, "first"); });
  EXPECT_TRUE(failing.Set);
  EXPECT_EQ(failing.Message, "first");
  EXPECT_NE(failing.Details.find("EOSError"), std::string::npos) << failing.Details;
  // The installed routine's text replaces the plain report completely: the details are "stack of
  // second".
  SetCrashReportTextRoutine([](const std::exception_ptr& e) { return "stack of " + ExceptionMessage(e); });
  const THookSlot slot = SlotWhileHandling([] { throw EOSError(1, "second"); });
  EXPECT_EQ(slot.Details, "stack of second");
  SetCrashReportTextRoutine(previous);
}

TEST_F(ExceptionHooks, TheApplicationHandlerShowsSoftErrorsAndHandsOnSeriousOnes) {
  THookErrorTextClient client;
  TScopedClient scoped(&client);
  try {
    throw EOSError(2, "The file was not found");
  } catch (...) {
    // A serious error is handed to the application object with its own message.
    HandleApplicationException(std::current_exception());
  }
  EXPECT_EQ(client.Texts, (std::vector<std::string>{"The file was not found"}));
  // The handler leaves the error in the slot, so the test empties it before the soft case, which
  // would otherwise lose against it.
  EXPECT_EQ(ReadHookSlot().Message, "The file was not found");
  Empty();

  SetTestMode();
  // The soft error is shown in the dialog instead; the output is captured from a separate run of
  // the handler.
  EXPECT_EQ(ChildOutput(
                [] {
                  try {
                    throw EConvertError("'x' is not a valid integer value");
                  } catch (...) {
                    HandleApplicationException(std::current_exception());
                  }
                },
                1),
            "ShowDialogWithCaption withError 'x' is not a valid integer value\n");
}

}  // namespace exception_hook_tests
