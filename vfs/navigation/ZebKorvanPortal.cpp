/*
 * Puts the portal library behind a session object: calls go to the portal, and answers come back
 * through static completion functions that get the object's address as context. A completion looks
 * that address up in the set of live objects before touching it, so an answer for a destroyed
 * session is dropped. Public methods run inside SafeCall, which turns a failure raised by OleCheck
 * into the returned HRESULT. Sign-in, reset and validation outcomes arrive later and reach the
 * rest of the program as message boxes or broadcast notification codes. A timer has the session
 * validated while the user is signed in.
 */
#include "vfs/navigation/ZebKorvanPortal.h"

#include <mutex>
#include <set>

#include "platform/DebugOutput.h"
#include "platform/SafeCall.h"
#include "common/Rt_RuntimeUtils.h"
#include "portal/PortalLibrary.h"
#include "portal/PortalPreferences.h"
#include "preferences/CloudPreferences.h"

namespace {

// The live portal session objects: a completion for an object that is gone is dropped.
std::mutex gLiveLock;
// Holds plain pointers without references: the constructor adds the object and the destructor
// removes it. Access needs gLiveLock.
std::set<TZebKorvanPortal*> gLive;

ComPtr<IPortal> Portal() {
  ComPtr<IPortal> portal;
  // A failed call raises, but a successful one may still leave the pointer nil, which is why
  // callers test it.
  OleCheck(GetPortalInterface(portal.Put()));
  return portal;
}

// The object behind a completion's context, held for the call; nil when it is gone.
ComPtr<TZebKorvanPortal> LiveObject(void* context) {
  std::lock_guard<std::mutex> guard(gLiveLock);
  auto it = gLive.find(static_cast<TZebKorvanPortal*>(context));
  return it == gLive.end() ? nullptr : ComPtr<TZebKorvanPortal>(*it);
}

// Completions run inside the portal library's call, which takes no answer: nothing may leave them,
// and a failure goes to the debugger output with its text.
template <class Body>
void Complete(void* context, Body&& body) noexcept {
  // The pointer made in the condition holds the object until the body has finished. An object that
  // is gone counts as success, so nothing is logged for it.
  if (Succeeded(SafeCall([&] {
        if (ComPtr<TZebKorvanPortal> self = LiveObject(context)) body(*self);
      })))
    return;
  std::string source, text;
  TakeThreadErrorInfo(source, text);
  OutputDebugString("A portal completion failed: " + text);
}

bool ToBool(int32_t value) { return value != 0; }

bool UIFeatureOn(const char* feature) {
  ComPtr<IClient> client = GetClient();
  // Without a client the feature counts as off, while a failing query raises and so fails the
  // calling method.
  if (!client) return false;
  ComPtr<IProductInfo> info;
  OleCheck(client->GetProductInfo(info.Put()));
  if (!info) return false;
  int32_t on = 0;
  OleCheck(info->SupportsUIFeature(feature, 0, on));
  return on != 0;
}

std::string BuildText() {
  std::string text;
  if (ComPtr<IClient> client = GetClient()) OleCheck(client->GetBuildText(text));
  return text;
}

bool IsQuitting() {
  bool quitting = false;
  if (ComPtr<IClient> client = GetClient()) OleCheck(client->IsQuitting(quitting));
  return quitting;
}

// Pending window messages run before and after a sign-in request.
void ProcessPendingMessages() { DispatchPendingMessages(); }

}  // namespace

// Plain static functions, as the portal takes a function and a context pointer. They forward to
// the session's own completion methods through Complete, so lookup and error handling stay in one
// place.
struct TPortalCompletions {
  static void SignIn(void* context, const std::string& errorText, portal::IPRT_Result* result) {
    Complete(context, [&](TZebKorvanPortal& self) { self.SignInCompleted(errorText, result); });
  }
  static void Reset(void* context, const std::string& errorText, portal::IPRT_Result* result) {
    Complete(context, [&](TZebKorvanPortal& self) { self.ResetCompleted(errorText, result); });
  }
  static void Validation(void* context, int32_t valid) {
    Complete(context, [&](TZebKorvanPortal& self) { self.ValidationCompleted(valid != 0); });
  }
  // Does not touch its context, so it needs no lookup and may run after the session is gone.
  static void Ignored(void*, const std::string&, portal::IPRT_Result*) {}
};

void BroadcastPortalNotification(int32_t code) {
  ComPtr<IClient> client = GetClient();
  if (!client) return;
  ComPtr<TKorvanPortalNotification> notification(NewInstance<TKorvanPortalNotification>(code, ""));
  OleCheck(client->BroadcastNotification(notification->AsNotification()));
}

ComPtr<IZebKorvanPortal> CreateKorvanPortalSession() {
  ComPtr<TZebKorvanPortal> session(NewInstance<TZebKorvanPortal>());
  return ComPtr<IZebKorvanPortal>(session.Get());
}

TZebKorvanPortal::TZebKorvanPortal() {
  {
    std::lock_guard<std::mutex> guard(gLiveLock);
    // Registered before the timer is set up, because a validation started by the timer needs to
    // find the object here.
    gLive.insert(this);
  }
  if (ComPtr<IClient> client = GetClient()) {
    ComPtr<ITimerManager> timers;
    // Failures are tolerated here: the session then works without the periodic validation.
    if (Succeeded(client->GetTimerManager(timers.Put())) && timers) {
      int32_t id = 0;
      if (Succeeded(timers->AddHandler(this, kValidateSessionIntervalMs, true, id))) {
        FTimerID_ValidateSession = static_cast<uint32_t>(id);
        // This flag, not the value of the id, tells the destructor whether there is a handler to
        // remove.
        FTimerRegistered = true;
      }
    }
  }
}

TZebKorvanPortal::~TZebKorvanPortal() {
  {
    std::lock_guard<std::mutex> guard(gLiveLock);
    // Taken out first, so a completion that arrives during the rest of the destructor no longer
    // finds the object.
    gLive.erase(this);
  }
  if (!FTimerRegistered) return;
  if (ComPtr<IClient> client = GetClient()) {
    ComPtr<ITimerManager> timers;
    if (Succeeded(client->GetTimerManager(timers.Put())) && timers)
      timers->RemoveHandler(static_cast<int32_t>(FTimerID_ValidateSession));
  }
}

HRESULT TZebKorvanPortal::HandleTimerEvent(int32_t /*handlerId*/) {
  return SafeCall([&] {
    ComPtr<IPortal> portal = Portal();
    if (!portal) return;
    int32_t signedIn = 0;
    OleCheck(portal->IsSignedIn(signedIn));
    // Only asks for the check; the answer comes to ValidationCompleted. With nobody signed in
    // there is no session to validate.
    if (signedIn != 0) OleCheck(portal->ValidateSession(0, &TPortalCompletions::Validation, this));
  });
}

// Success means only that the request was passed on or skipped; the outcome comes to
// SignInCompleted. Without a portal, or with the "LoginViaWebUI" feature on, nothing is requested
// and no completion follows.
HRESULT TZebKorvanPortal::SignIn(bool interactive, const std::string& userName, int16_t reason) {
  return SafeCall([&] {
    ComPtr<IPortal> portal = Portal();
    if (!portal || UIFeatureOn("LoginViaWebUI")) return;
    const std::string build = BuildText();
    // Message handlers run inside this call and may call back into the program, so do not rely on
    // outside state read before it.
    ProcessPendingMessages();
    OleCheck(portal->SignIn(Bool32(interactive), build, userName, reason, &TPortalCompletions::SignIn, this));
    ProcessPendingMessages();
  });
}

// Unlike SignIn, this ignores the "LoginViaWebUI" feature. The portal also takes the user name and
// build text in the opposite order here; both are strings, so the compiler would not notice a
// swap.
HRESULT TZebKorvanPortal::SignInAs(bool interactive, const std::string& userName) {
  return SafeCall([&] {
    ComPtr<IPortal> portal = Portal();
    if (!portal) return;
    const std::string build = BuildText();
    ProcessPendingMessages();
    OleCheck(portal->SignInAsUser(Bool32(interactive), userName, build, &TPortalCompletions::SignIn, this));
    ProcessPendingMessages();
  });
}

HRESULT TZebKorvanPortal::ResetPassword() {
  return SafeCall([&] {
    ComPtr<IPortal> portal = Portal();
    if (!portal) return;
    // Code 3 goes out before the request and code 1 once the portal has accepted it. Whether the
    // reset worked is known only in ResetCompleted.
    BroadcastPortalNotification(3);
    OleCheck(portal->ResetPassword(0, &TPortalCompletions::Reset, this));
    BroadcastPortalNotification(1);
  });
}

HRESULT TZebKorvanPortal::SignOut(int32_t& /*reserved*/) {
  return SafeCall([&] {
    ComPtr<IPortal> portal = Portal();
    if (!portal) return;
    int32_t inCloud = 0;
    OleCheck(portal->GetCloudPreferencesEnabled(inCloud));
    // Has to come before the portal's SignOut, while the user's session still exists. It is
    // skipped when the program is quitting or cloud preferences are off.
    if (inCloud != 0 && !IsQuitting()) SavePreferencesToCloud();
    OleCheck(portal->SignOut());
    BroadcastPortalNotification(1);
  });
}

HRESULT TZebKorvanPortal::IsSignedIn(bool& signedIn) {
  // Cleared outside SafeCall, so the caller gets a defined false when there is no portal or the
  // query fails. The other getters start the same way, with false or an empty text.
  signedIn = false;
  return SafeCall([&] {
    if (ComPtr<IPortal> portal = Portal()) {
      int32_t value = 0;
      OleCheck(portal->IsSignedIn(value));
      signedIn = ToBool(value);
    }
  });
}

HRESULT TZebKorvanPortal::IsSigningIn(bool& signingIn) {
  signingIn = false;
  return SafeCall([&] {
    if (ComPtr<IPortal> portal = Portal()) {
      int32_t value = 0;
      OleCheck(portal->IsSigningIn(value));
      signingIn = ToBool(value);
    }
  });
}

HRESULT TZebKorvanPortal::IsBusy(bool& busy) {
  busy = false;
  return SafeCall([&] {
    if (ComPtr<IPortal> portal = Portal()) {
      int32_t value = 0;
      OleCheck(portal->IsBusy(value));
      busy = ToBool(value);
    }
  });
}

HRESULT TZebKorvanPortal::GetSignedInName(std::string& name) {
  name.clear();
  return SafeCall([&] {
    if (ComPtr<IPortal> portal = Portal()) OleCheck(portal->GetUserDisplayName(name));
  });
}

HRESULT TZebKorvanPortal::GetEmail(std::string& email) {
  email.clear();
  return SafeCall([&] {
    if (ComPtr<IPortal> portal = Portal()) OleCheck(portal->GetEmail(email));
  });
}

HRESULT TZebKorvanPortal::GetAccountDetailText(std::string& text) {
  text.clear();
  return SafeCall([&] {
    if (ComPtr<IPortal> portal = Portal()) OleCheck(portal->GetAccountDetailText(text));
  });
}

HRESULT TZebKorvanPortal::GetUserName(std::string& userName) {
  userName.clear();
  return SafeCall([&] {
    if (ComPtr<IPortal> portal = Portal()) OleCheck(portal->GetUserName(userName));
  });
}

HRESULT TZebKorvanPortal::GetSessionText(std::string& text) {
  text.clear();
  return SafeCall([&] {
    if (ComPtr<IPortal> portal = Portal()) OleCheck(portal->GetSessionHandle(text));
  });
}

HRESULT TZebKorvanPortal::GetIndexedText(int32_t index, std::string& text) {
  text.clear();
  return SafeCall([&] {
    if (ComPtr<IPortal> portal = Portal()) OleCheck(portal->GetIndexedText(index, text));
  });
}

HRESULT TZebKorvanPortal::ReportActivity(const std::string& text) {
  return SafeCall([&] {
    if (ComPtr<IPortal> portal = Portal()) OleCheck(portal->ReportActivity(text));
  });
}

HRESULT TZebKorvanPortal::StartBackgroundRequest() {
  return SafeCall([&] {
    // The answer is thrown away, so the caller learns only whether the request could be started.
    if (ComPtr<IPortal> portal = Portal())
      OleCheck(portal->StartBackgroundRequest(0, &TPortalCompletions::Ignored, this, 0));
  });
}

// An empty message in the result means success, and the code sent then depends on the connect
// preference: 0 for eCWK_Connect, otherwise 6. A result with a message sends 2, and no result at
// all sends 1. In those two cases the error text is shown first if there is one.
void TZebKorvanPortal::SignInCompleted(const std::string& errorText, portal::IPRT_Result* result) {
  if (!result) {
    if (!errorText.empty()) ShowErrorBox(errorText);
    BroadcastPortalNotification(1);
    return;
  }
  std::string message;
  OleCheck(result->GetMessage(message));
  if (message.empty()) {
    BroadcastPortalNotification(GetConnectWithKorvan() == eCWK_Connect ? 0 : 6);
    return;
  }
  if (!errorText.empty()) ShowErrorBox(errorText);
  BroadcastPortalNotification(2);
}

void TZebKorvanPortal::ResetCompleted(const std::string& errorText, portal::IPRT_Result* result) {
  // Without a result nothing is shown, not even the error text.
  if (!result) return;
  uint8_t success = 0;
  OleCheck(result->GetSuccess(success));
  if (success != 0) {
    std::string email;
    // GetEmail returns its failure as an HRESULT. OleCheck raises it again, so Complete logs it
    // and the success box is not shown.
    OleCheck(GetEmail(email));
    ShowInformationBox("Your password was successfully Reset.\n\rAn email containing your new temporary password "
                       "will arrive shortly at " +
                           email + ".",
                       "Reset Password");
  } else {
    ShowInformationBox("An error occurred while resetting your password.\n\r" + errorText, "Reset Password");
  }
}

void TZebKorvanPortal::ValidationCompleted(bool valid) {
  // Sends the same code as SignOut does, so listeners handle a lapsed session like a sign-out. A
  // valid session is not announced.
  if (!valid) BroadcastPortalNotification(1);
}
