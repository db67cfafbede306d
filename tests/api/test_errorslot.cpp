/*
 * Checks the slot that holds the client API's last error: who may write it, when it can be cleared
 * and how it is shown. The first error stays until it is cleared, and clearing works only while
 * the disable-clear count is exactly 0. Clearing hides the texts but does not erase them, and a
 * soft mark outlives it too. As the slot and the count are shared by all tests in the process, the
 * fixture resets the slot before and after each one, and a test that moves the count must bring it
 * back to 0.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "api/ApiErrorInfo.h"
#include "common/RT_ApiImports.h"
#include "platform/SafeCall.h"
#include "platform/ExportBinding.h"
#include "tests/common/LocationsTestSupport.h"
#include "tests/support/NullClient.h"

namespace {

// The defaults are deliberately not empty, so an output that the export leaves alone shows up in
// the comparison.
struct TSlot {
  std::string Message = "junk", Details = "junk";
  void* Data = &Message;
};

TSlot Read() {
  TSlot slot;
  ClientAPI_GetLastErrorInfo(slot.Message, slot.Details, slot.Data);
  return slot;
}

int16_t IsSet() {
  // A value that is neither -1 (set) nor 0 (empty) shows that the export writes its output.
  int16_t set = 7;
  EXPECT_EQ(ClientAPI_IsErrorInfoSet(set), S_OK);
  return set;
}

// Each test starts with an empty slot without a soft mark and a disable-clear count of 0, and
// leaves it so.
class ErrorSlot : public TInstallationTest {
 protected:
  ErrorSlot() { Reset(); }
  ~ErrorSlot() override { Reset(); }
  static void Reset() {
    // The first clear makes room, since a set slot ignores new errors. Setting empty texts then
    // overwrites the kept ones and removes the soft mark, and the last clear empties the slot
    // again.
    ClientAPI_ClearErrorInfo();
    ClientAPI_SetErrorInfo("", "", nullptr);
    ClientAPI_ClearErrorInfo();
    ASSERT_EQ(IsSet(), 0) << "the disable-clear count was left raised";
  }
};

TEST_F(ErrorSlot, TheFirstErrorWins) {
  int where = 0;
  ClientAPI_SetErrorInfo("A", "report A", &where);
  ClientAPI_SetErrorInfo("B", "report B", nullptr);
  // Losing against an earlier error is not a failure: the status is still S_OK.
  EXPECT_EQ(ClientAPI_SetSoftErrorInfo("C"), S_OK);
  TSlot slot = Read();
  EXPECT_EQ(slot.Message, "A");
  EXPECT_EQ(slot.Details, "report A");
  EXPECT_EQ(slot.Data, &where);
}

TEST_F(ErrorSlot, ASoftErrorHasNoDetailsAndStaysWhenAnotherIsSet) {
  int where = 0;
  // Leaves old details and data behind in the cleared slot, which the soft error must not let
  // through.
  ClientAPI_SetErrorInfo("old", "old report", &where);
  ClientAPI_ClearErrorInfo();
  EXPECT_EQ(ClientAPI_SetSoftErrorInfo("A"), S_OK);
  ClientAPI_SetErrorInfo("B", "report B", &where);
  TSlot slot = Read();
  EXPECT_EQ(slot.Message, "A");
  EXPECT_EQ(slot.Details, "");
  EXPECT_EQ(slot.Data, nullptr);
}

TEST_F(ErrorSlot, ClearingIsRefusedWhileTheDisableClearCountIsRaised) {
  ClientAPI_SetErrorInfo("A", "", nullptr);
  // Any value but 0 raises the count by one, and 0 lowers it.
  EXPECT_EQ(ClientAPI_SetDisableClearFlag(-1), S_OK);
  EXPECT_EQ(ClientAPI_SetDisableClearFlag(1), S_OK);  // the count nests
  ClientAPI_ClearErrorInfo();
  EXPECT_EQ(IsSet(), -1);
  // The count goes from 2 to 1, so clearing is still refused.
  EXPECT_EQ(ClientAPI_SetDisableClearFlag(0), S_OK);
  ClientAPI_ClearErrorInfo();
  EXPECT_EQ(IsSet(), -1);
  EXPECT_EQ(ClientAPI_SetDisableClearFlag(0), S_OK);
  ClientAPI_ClearErrorInfo();
  EXPECT_EQ(IsSet(), 0);

  // No floor: below 0 refuses clearing too.
  ClientAPI_SetErrorInfo("B", "", nullptr);
  // The count goes from 0 to -1; the closing call with 1 brings it back to 0, as the fixture's
  // destructor expects.
  EXPECT_EQ(ClientAPI_SetDisableClearFlag(0), S_OK);
  ClientAPI_ClearErrorInfo();
  EXPECT_EQ(IsSet(), -1);
  EXPECT_EQ(ClientAPI_SetDisableClearFlag(1), S_OK);
}

TEST_F(ErrorSlot, AWorkerThreadCannotRaiseTheCount) {
  ClientAPI_SetErrorInfo("A", "", nullptr);
  // Starting with a failure code proves that the S_OK came from the call in the thread.
  HRESULT status = E_FAIL;
  std::thread([&] { status = ClientAPI_SetDisableClearFlag(-1); }).join();
  EXPECT_EQ(status, S_OK);
  // If the worker had raised the count, this clear would be refused and the slot would stay set.
  ClientAPI_ClearErrorInfo();
  EXPECT_EQ(IsSet(), 0);
  // Clearing works from any thread.
  ClientAPI_SetErrorInfo("B", "", nullptr);
  std::thread([] { ClientAPI_ClearErrorInfo(); }).join();
  EXPECT_EQ(IsSet(), 0);
}

TEST_F(ErrorSlot, AClearedSlotReportsNothingThoughItKeepsItsTexts) {
  EXPECT_EQ(IsSet(), 0);
  int where = 0;
  ClientAPI_SetErrorInfo("A", "report", &where);
  EXPECT_EQ(IsSet(), -1);
  ClientAPI_ClearErrorInfo();
  TSlot slot = Read();  // outputs are emptied first
  EXPECT_EQ(slot.Message, "");
  EXPECT_EQ(slot.Details, "");
  EXPECT_EQ(slot.Data, nullptr);
}

TEST_F(ErrorSlot, AfterASoftErrorHandleExceptionShowsItsMessageEvenWhenCleared) {
  TNullClient client;
  TScopedClient scoped(&client);
  EXPECT_EQ(ClientAPI_SetSoftErrorInfo("A"), S_OK);
  ClientAPI_ClearErrorInfo();
  SetTestMode();
  // The dialog shows "A", the soft error's text, and not the "B" passed in, although the slot was
  // cleared before.
  EXPECT_EQ(ChildOutput([] { ClientAPI_HandleException("B"); }, 1), "ShowDialogWithCaption withError A\n");
}

class TErrorTextClient : public TNullClient {
 public:
  std::vector<std::string> Texts;
  bool Fail = false;
  HRESULT ShowErrorText(const std::string& text) override {
    // SafeCall turns the exception into a status with error information, since none may cross the
    // interface. HandleException raises it again as EOleError with the same text.
    return SafeCall([&] {
      Texts.push_back(text);
      if (Fail) throw Exception("The error dialog failed");
    });
  }
};

TEST_F(ErrorSlot, OtherwiseTheTextGoesToTheApplicationObject) {
  ClientAPI_HandleException("nobody");  // no application object: nothing

  TErrorTextClient client;
  TScopedClient scoped(&client);
  ClientAPI_SetErrorInfo("A", "", nullptr);
  ClientAPI_HandleException("B");
  // Without a soft mark the text passed in is shown, not the "A" in the slot.
  EXPECT_EQ(client.Texts, (std::vector<std::string>{"B"}));

  client.Fail = true;
  try {
    ClientAPI_HandleException("C");
    ADD_FAILURE();
  } catch (const EOleError& e) {
    EXPECT_EQ(e.Message(), "The error dialog failed");
  }
}

TEST_F(ErrorSlot, TheWrappersReachTheExportsOnceBound) {
  UnbindClientAPI();
  ClientAPI_SetErrorInfo("A", "", nullptr);
  // The slot is set, but an unbound wrapper cannot reach the export and answers false.
  EXPECT_FALSE(CallClientAPI_IsErrorInfoSet());
  BindClientAPI();
  EXPECT_TRUE(CallClientAPI_IsErrorInfoSet());
  CallClientAPI_ClearErrorInfo();
  EXPECT_FALSE(CallClientAPI_IsErrorInfoSet());
  CallClientAPI_SetSoftErrorInfo("S");
  EXPECT_EQ(Read().Message, "S");
  UnbindClientAPI();
}

}  // namespace
