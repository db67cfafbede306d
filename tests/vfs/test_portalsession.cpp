// The portal session object over the fake portal library: sign-in and its completions, password
// reset, sign-out, the validation timer, the queries, and the object without the library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "portal/PortalLibrary.h"
#include "portal/PortalPreferences.h"
#include "preferences/CloudPreferences.h"
#include "tests/portal/FakePortalControl.h"
#include "tests/vfs/KindsTestSupport.h"
#include "vfs/navigation/ZebKorvanPortal.h"

namespace {

using kinds_test::TKindsTest;

// Counts the cloud saves that get as far as asking whether cloud preferences are on (they are off,
// so nothing is written).
class TCountingCloudService : public TCloudAddressService {
 public:
  // Keeps a reference to the caller's counter, which therefore must outlive the service.
  explicit TCountingCloudService(int& count) : FCount(count) {}
  // Counting happens here because it is the question a save asks first; the answer false then ends
  // the save.
  bool CloudPreferencesEnabled() override {
    ++FCount;
    return false;
  }
  std::string UploadAddress(const std::string&) override { return {}; }
  std::string DownloadAddress(const std::string&, bool&) override { return {}; }

 private:
  int& FCount;
};

// The session under test talks to a fake portal library that is really loaded from disk. Control
// sets what that library holds and completes its requests by hand, so a test decides when an
// answer arrives. The effects are read from the library's call log, the client's PortalCodes and
// the message boxes.
class PortalSession : public TKindsTest {
 protected:
  void SetUp() override {
    TKindsTest::SetUp();
    // Has to be in place before the portal interface is requested below, since that interface
    // comes from this library.
    std::filesystem::copy_file(ZEB_FAKE_PORTAL_LIBRARY, SystemFolder() + "KorvanPortalCache.so",
                               std::filesystem::copy_options::overwrite_existing);
    ComPtr<IPortal> portal;
    ASSERT_EQ(S_OK, GetPortalInterface(portal.Put()));
    ASSERT_TRUE(portal);
    // A second interface of the same portal object, so what a test sets here is what the session
    // finds.
    Control = portal.As<IFakePortalControl>();
    ASSERT_TRUE(Control);
    // The library stays loaded from test to test, so its state has to be cleared before a new
    // session uses it.
    Control->Reset();
    Session = CreateKorvanPortalSession();
    // The sign-out's cloud save asks the cloud-address service whether cloud preferences are on.
    SetCloudAddressService(std::make_shared<TCountingCloudService>(CloudSaves));
  }
  void TearDown() override {
    // The session goes before the base teardown because its release takes its timer out of the
    // client.
    Session = nullptr;
    Control = nullptr;
    TKindsTest::TearDown();
  }

  std::string Calls() {
    std::string log;
    Control->GetCallLog(log);
    return log;
  }
  // The boxes shown so far, as "caption: message", then forgotten.
  std::vector<std::string> TakeBoxes() {
    std::vector<std::string> shown;
    for (const TMessageBoxRequest& box : Boxes) shown.push_back(box.Caption + ": " + box.Message);
    Boxes.clear();
    return shown;
  }

  // Drives the fake library: sets its state, completes its requests and reads its log.
  ComPtr<IFakePortalControl> Control;
  ComPtr<IZebKorvanPortal> Session;
  int CloudSaves = 0;
};

TEST_F(PortalSession, ResetPasswordBroadcastsAroundTheRequestAndReportsTheOutcome) {
  Control->SetAccount(0, 0, "a@b.c", "ann", "");
  ASSERT_EQ(S_OK, Session->ResetPassword());
  EXPECT_EQ("ResetPassword 0\n", Calls());
  // Both codes are there before the request is completed: they surround the call to the library,
  // not its answer.
  EXPECT_EQ((std::vector<int32_t>{3, 1}), Client.PortalCodes);

  // The second argument tells whether a result comes with the answer. With one, a last argument of
  // -1 leads to the success text and 0 to the error text.
  ASSERT_EQ(S_OK, Control->CompleteRequest("", -1, "", -1));
  EXPECT_EQ(std::vector<std::string>{"Reset Password: Your password was successfully Reset.\n\rAn email containing "
                                     "your new temporary password will arrive shortly at a@b.c."},
            TakeBoxes());

  Session->ResetPassword();
  Control->CompleteRequest("The account is locked", -1, "", 0);
  EXPECT_EQ(std::vector<std::string>{
                "Reset Password: An error occurred while resetting your password.\n\rThe account is locked"},
            TakeBoxes());

  Session->ResetPassword();
  Control->CompleteRequest("No answer", 0, "", 0);  // no result: nothing shown
  EXPECT_TRUE(TakeBoxes().empty());
  // Three requests give three pairs, so the completions themselves broadcast nothing.
  EXPECT_EQ((std::vector<int32_t>{3, 1, 3, 1, 3, 1}), Client.PortalCodes);
}

TEST_F(PortalSession, SignInFollowsTheWebSignInSwitch) {
  // Without the web switch the library is called with the build text, and the empty text and the 8
  // are passed through.
  ASSERT_EQ(S_OK, Session->SignIn(false, "", 8));
  EXPECT_EQ("SignIn 0|Build 17||8\n", Calls());

  Control->Reset();
  // With the switch on, SignIn still answers S_OK but does not call the library, while SignInAs
  // does.
  Client.Product.Features["LoginViaWebUI"] = true;
  ASSERT_EQ(S_OK, Session->SignIn(true, "", 0));
  EXPECT_EQ("", Calls());
  ASSERT_EQ(S_OK, Session->SignInAs(true, "ann"));
  EXPECT_EQ("SignInAsUser -1|ann|Build 17\n", Calls());
  // Codes are sent when a sign-in completes, and none of these has.
  EXPECT_TRUE(Client.PortalCodes.empty());
}

TEST_F(PortalSession, SignInCompletionsBroadcastTheirCodes) {
  struct TCase {
    TConnectWithKorvan Mode;
    const char* ErrorText;
    bool WithResult;
    const char* Message;
    int32_t Code;
    bool Box;
  };
  // An empty message in a result means success, and the mode then decides between code 0 for
  // eCWK_Connect and 6 for the others. A message gives 2 and a missing result 1. A box needs both
  // a failure and an error text, so "ignored" in the third row shows none.
  for (const TCase& c : std::vector<TCase>{
           {eCWK_Connect, "", true, "", 0, false},
           {eCWK_DoNotConnect, "", true, "", 6, false},
           {eCWK_ConnectTemporarily, "ignored", true, "", 6, false},
           {eCWK_Connect, "Wrong password", true, "Login failed", 2, true},
           {eCWK_Connect, "", true, "Login failed", 2, false},
           {eCWK_Connect, "No network", false, "", 1, true},
           {eCWK_Connect, "", false, "", 1, false},
       }) {
    // The mode is set before each sign-in, and codes and boxes are cleared so that a case sees
    // only its own.
    SetConnectWithKorvan(c.Mode);
    Client.PortalCodes.clear();
    Boxes.clear();
    ASSERT_EQ(S_OK, Session->SignIn(true, "", 0));
    ASSERT_EQ(S_OK, Control->CompleteRequest(c.ErrorText, c.WithResult ? -1 : 0, c.Message, 0));
    EXPECT_EQ(std::vector<int32_t>{c.Code}, Client.PortalCodes) << c.ErrorText << "/" << c.Message;
    // Fatal, so that Boxes[0] below is read only when it exists.
    ASSERT_EQ(c.Box ? 1u : 0u, Boxes.size()) << c.ErrorText;
    if (c.Box) {
      EXPECT_EQ(c.ErrorText, Boxes[0].Message);
    }
  }
}

TEST_F(PortalSession, TheTimerValidatesOnlyWhileSignedIn) {
  ASSERT_EQ(1u, Client.Timers.Handlers.size());
  // These names refer into the client's map, so they must not be used after the session is
  // released at the end.
  const auto& [id, handler] = *Client.Timers.Handlers.begin();
  EXPECT_EQ(1800000, handler.Interval);
  EXPECT_TRUE(handler.Enabled);

  // The timer itself keeps running when nobody is signed in; it just makes no library call.
  Client.Timers.Tick();
  EXPECT_EQ("", Calls());

  Control->SetSignedIn(-1);
  Client.Timers.Tick();
  EXPECT_EQ("ValidateSession 0\n", Calls());
  // A failed validation broadcasts code 1. The successful one afterwards adds nothing, so the list
  // still holds a single entry.
  Control->CompleteValidation(0);
  EXPECT_EQ(std::vector<int32_t>{1}, Client.PortalCodes);
  Client.Timers.Tick();
  Control->CompleteValidation(-1);
  EXPECT_EQ(std::vector<int32_t>{1}, Client.PortalCodes);

  // Releasing the session must remove its timer, or a later tick would reach an object that is
  // gone.
  Session = nullptr;
  EXPECT_TRUE(Client.Timers.Handlers.empty());
}

TEST_F(PortalSession, SignOutSavesToTheCloudUnlessQuitting) {
  Control->SetSignedIn(-1);
  // The second argument is the enabled flag; the swapped values further down lead to no save.
  Control->SetCloudPreferences(0, -1);
  int32_t reserved = 77;
  ASSERT_EQ(S_OK, Session->SignOut(reserved));
  // The argument is left as the caller set it.
  EXPECT_EQ(77, reserved);
  EXPECT_EQ(1, CloudSaves);
  EXPECT_EQ("SignOut\n", Calls());
  EXPECT_EQ(std::vector<int32_t>{1}, Client.PortalCodes);

  // Quitting only skips the save: the sign-out still succeeds and broadcasts its code.
  Client.Quitting = true;
  ASSERT_EQ(S_OK, Session->SignOut(reserved));
  EXPECT_EQ(1, CloudSaves);

  Client.Quitting = false;
  Control->SetCloudPreferences(-1, 0);  // only the enabled flag counts
  ASSERT_EQ(S_OK, Session->SignOut(reserved));
  EXPECT_EQ(1, CloudSaves);
  EXPECT_EQ((std::vector<int32_t>{1, 1, 1}), Client.PortalCodes);
}

TEST_F(PortalSession, QueriesAnswerWhatTheLibraryHolds) {
  Control->SetSignedIn(-1);
  Control->SetSession("session-7", "Ann Smith");
  Control->SetAccount(-1, -1, "ann@example.com", "ann", "Gold");
  bool flag = false;
  std::string text;
  EXPECT_EQ(S_OK, Session->IsSignedIn(flag));
  EXPECT_TRUE(flag);
  EXPECT_EQ(S_OK, Session->IsSigningIn(flag));
  EXPECT_TRUE(flag);
  EXPECT_EQ(S_OK, Session->IsBusy(flag));
  EXPECT_TRUE(flag);
  // The text queries share one signature, so a table of member pointers covers them. The expected
  // texts all differ, so an answer left over from the previous query would be noticed.
  for (const auto& [query, expected] : std::vector<std::pair<HRESULT (IZebKorvanPortal::*)(std::string&), std::string>>{
           {&IZebKorvanPortal::GetSignedInName, "Ann Smith"},
           {&IZebKorvanPortal::GetEmail, "ann@example.com"},
           {&IZebKorvanPortal::GetAccountDetailText, "Gold"},
           {&IZebKorvanPortal::GetUserName, "ann"},
           {&IZebKorvanPortal::GetSessionText, "session-7"},
       }) {
    EXPECT_EQ(S_OK, (Session.Get()->*query)(text));
    EXPECT_EQ(expected, text);
  }
  EXPECT_EQ(S_OK, Session->GetIndexedText(3, text));
  EXPECT_EQ("Text 3", text);
  EXPECT_EQ(S_OK, Session->ReportActivity("support site"));
  EXPECT_EQ(S_OK, Session->StartBackgroundRequest());
  EXPECT_EQ("ReportActivity support site\nStartBackgroundRequest 0|0\n", Calls());
  // The completion of a background request stays silent, even with an error text.
  EXPECT_EQ(S_OK, Control->CompleteRequest("ignored", 0, "", 0));
  EXPECT_TRUE(Client.PortalCodes.empty());
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(PortalSession, ACompletionForAnObjectThatIsGoneIsDropped) {
  ASSERT_EQ(S_OK, Session->SignIn(true, "", 0));
  // Released while its request is still open, so the library completes it for a session that no
  // longer exists.
  Session = nullptr;
  EXPECT_EQ(S_OK, Control->CompleteRequest("late", 0, "", 0));
  EXPECT_TRUE(Client.PortalCodes.empty());
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(PortalSession, AFailingLibraryCallBecomesTheOperationsStatus) {
  Control->SetGetPortalStatus(E_ACCESSDENIED);
  bool signedIn = true;
  EXPECT_EQ(E_ACCESSDENIED, Session->IsSignedIn(signedIn));
  // The flag started as true: a failing call must still write a defined answer.
  EXPECT_FALSE(signedIn);
  // Put back because the library, and with it this status, outlives the test.
  Control->SetGetPortalStatus(S_OK);
}

// Without the library, in a process of its own (once found, the library stays loaded).
class PortalSessionWithoutLibrary : public TKindsTest {};

TEST_F(PortalSessionWithoutLibrary, NothingIsCalledOrBroadcast) {
  // The threadsafe style starts the test program anew for the child. A plain fork would inherit a
  // library that an earlier test had loaded.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child reports through its exit code, so its checks are gathered in one flag: 0 if all
  // hold, otherwise 1. The flag and text start as true and "x" to show that the queries clear
  // them, and the save counter must stay 0 although SignOut succeeds.
  EXPECT_EXIT(
      {
        ComPtr<IZebKorvanPortal> session = CreateKorvanPortalSession();
        int saves = 0;
        SetCloudAddressService(std::make_shared<TCountingCloudService>(saves));
        bool flag = true;
        std::string text = "x";
        int32_t reserved = 0;
        bool ok = Succeeded(session->SignIn(true, "", 8)) && Succeeded(session->SignInAs(true, "ann")) &&
                  Succeeded(session->ResetPassword()) && Succeeded(session->SignOut(reserved)) &&
                  Succeeded(session->StartBackgroundRequest()) && Succeeded(session->ReportActivity("x"));
        ok = ok && Succeeded(session->IsSignedIn(flag)) && !flag;
        ok = ok && Succeeded(session->GetEmail(text)) && text.empty();
        ok = ok && Succeeded(session->GetIndexedText(1, text)) && text.empty();
        Client.Timers.Tick();
        ok = ok && Client.PortalCodes.empty() && saves == 0 && Boxes.empty();
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
