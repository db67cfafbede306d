// A stand-in for the closed portal library, for tests only (never installed). Slots 3 to 15 record
// their calls and keep the requests' handlers until the tests end them; slots 9 to 14, 17, 19, 24,
// 27, 28, 37, 39 and 40 answer what the tests set through IFakePortalControl; every reserved slot
// answers E_NOTIMPL.
#include <atomic>
#include <mutex>
#include <string>
#include <utility>

#include "portal/PortalLibrary.h"
#include "tests/portal/FakePortalControl.h"

namespace {

// The result record given to completion handlers and returned by SetCloudPreferencesEnabled. It
// holds only a message and a success flag; Clone, AssignTo and GetObject answer E_NOTIMPL. The
// count starts at 0, so whoever creates one must AddRef before passing it on, and the Release that
// brings the count back to 0 deletes it.
class TFakeResult final : public portal::IPRT_Result {
 public:
  // The flag becomes 0 or 1 here, whereas SetSuccess keeps the byte it is given.
  TFakeResult(std::string message, bool success) : FMessage(std::move(message)), FSuccess(success ? 1 : 0) {}

  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    if (!obj) return E_POINTER;
    *obj = nullptr;
    // All three ids lead to the same pointer. For any other id *obj has already been nulled, so
    // the caller of a failed query holds nothing to release.
    if (iid == IInterface::IID || iid == portal::IPortalObject::IID || iid == portal::IPRT_Result::IID) {
      *obj = static_cast<portal::IPRT_Result*>(this);
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  int32_t AddRef() override { return ++FCount; }
  int32_t Release() override {
    // The new count is kept in a local because the members no longer exist after the delete.
    int32_t count = --FCount;
    if (count == 0) delete this;
    return count;
  }

  // The out pointer is nulled before failing, so a caller that wraps it in a ComPtr has nothing to
  // release.
  HRESULT Clone(portal::IPortalObject** copy) override {
    if (copy) *copy = nullptr;
    return E_NOTIMPL;
  }
  HRESULT AssignTo(portal::IPortalObject*) override { return E_NOTIMPL; }
  HRESULT GetObject(portal::TPortalSerializable** object) override {
    if (object) *object = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetClassName(std::string& name) override {
    name = "TPRT_Result";
    return S_OK;
  }
  HRESULT SetMessage(const std::string& value) override {
    FMessage = value;
    return S_OK;
  }
  HRESULT SetSuccess(uint8_t value) override {
    FSuccess = value;
    return S_OK;
  }
  HRESULT GetMessage(std::string& value) override {
    value = FMessage;
    return S_OK;
  }
  HRESULT GetSuccess(uint8_t& value) override {
    value = FSuccess;
    return S_OK;
  }

 private:
  // Private, so an instance can live only on the heap and end only through Release.
  ~TFakeResult() = default;
  std::atomic<int32_t> FCount{0};
  std::string FMessage;
  uint8_t FSuccess;
};

// Pastes the slot number into the name: ZEB_FAKE_RESERVED(16) defines Reserved16. Because of
// override, a number that IPortal does not declare as a reserved operation fails to compile. The
// slot itself comes from the order in IPortal, not from where the macro is used below.
#define ZEB_FAKE_RESERVED(n) \
  HRESULT Reserved##n() override { return E_NOTIMPL; }

// One process-wide object, never destroyed: the counting only checks the callers' balance.
class TFakePortal final : public IPortal, public IFakePortalControl {
 public:
  // IInterface is answered with the IPortal face even when the query comes through the control
  // face, so both faces give the same IInterface pointer, as COM identity requires.
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    if (!obj) return E_POINTER;
    *obj = nullptr;
    if (iid == IInterface::IID || iid == IPortal::IID)
      *obj = static_cast<IPortal*>(this);
    else if (iid == IFakePortalControl::IID)
      *obj = static_cast<IFakePortalControl*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  int32_t AddRef() override { return ++FCount; }
  // One pair of overrides serves both faces, so FCount is the sum of the references held through
  // either. Reaching 0 deletes nothing.
  int32_t Release() override { return --FCount; }

  // ---- IPortal
  HRESULT SignIn(int32_t interactive, const std::string& buildText, const std::string& userName, int16_t reason,
                 TPortalCompletionHandler handler, void* context) override {
    std::lock_guard<std::mutex> lock(FLock);
    // The fields are joined as they come, without escaping. The int16_t reason is promoted to int
    // by to_string and so appears as a number.
    Log("SignIn " + std::to_string(interactive) + "|" + buildText + "|" + userName + "|" + std::to_string(reason));
    // FPending is a single place shared by sign-ins, password resets and background requests: a
    // newer request replaces an older one, whose handler is then never called. The true marks a
    // sign-in for CompleteRequest. FSigningIn is not touched, so IsSigningIn keeps answering what
    // SetAccount stored.
    FPending = {handler, context, true};
    return S_OK;
  }
  HRESULT SignInAsUser(int32_t interactive, const std::string& userName, const std::string& buildText,
                       TPortalCompletionHandler handler, void* context) override {
    std::lock_guard<std::mutex> lock(FLock);
    // The user name comes before the build text here, the reverse of SignIn, both in the
    // parameters and in the logged line.
    Log("SignInAsUser " + std::to_string(interactive) + "|" + userName + "|" + buildText);
    FPending = {handler, context, true};
    return S_OK;
  }
  // Changes only the signed-in state. The session handle and the names stay, and so does a pending
  // sign-in: completing it afterwards can set FSignedIn to -1 again.
  HRESULT SignOut() override {
    std::lock_guard<std::mutex> lock(FLock);
    Log("SignOut");
    FSignedIn = 0;
    return S_OK;
  }
  HRESULT ValidateSession(int32_t reserved, TPortalValidationHandler handler, void* context) override {
    std::lock_guard<std::mutex> lock(FLock);
    Log("ValidateSession " + std::to_string(reserved));
    // Kept apart from FPending, so a validation and a sign-in can be pending together and be ended
    // in either order.
    FPendingValidation = {handler, context};
    return S_OK;
  }
  HRESULT ResetPassword(int32_t reserved, TPortalCompletionHandler handler, void* context) override {
    std::lock_guard<std::mutex> lock(FLock);
    Log("ResetPassword " + std::to_string(reserved));
    // With IsSignIn false, completing this request leaves FSignedIn alone, even with an empty
    // message.
    FPending = {handler, context, false};
    return S_OK;
  }
  HRESULT StartBackgroundRequest(int32_t reserved, TPortalCompletionHandler handler, void* context,
                                 int32_t reservedFlags) override {
    std::lock_guard<std::mutex> lock(FLock);
    Log("StartBackgroundRequest " + std::to_string(reserved) + "|" + std::to_string(reservedFlags));
    FPending = {handler, context, false};
    return S_OK;
  }
  HRESULT IsSigningIn(int32_t& signingIn) override {
    std::lock_guard<std::mutex> lock(FLock);
    signingIn = FSigningIn;
    return S_OK;
  }
  HRESULT IsBusy(int32_t& busy) override {
    std::lock_guard<std::mutex> lock(FLock);
    busy = FBusy;
    return S_OK;
  }
  HRESULT GetEmail(std::string& email) override {
    std::lock_guard<std::mutex> lock(FLock);
    email = FEmail;
    return S_OK;
  }
  HRESULT GetUserName(std::string& userName) override {
    std::lock_guard<std::mutex> lock(FLock);
    userName = FUserName;
    return S_OK;
  }
  HRESULT GetAccountDetailText(std::string& text) override {
    std::lock_guard<std::mutex> lock(FLock);
    text = FDetailText;
    return S_OK;
  }
  // Takes no lock because the answer depends on the argument alone: index 3 gives "Text 3".
  HRESULT GetIndexedText(int32_t index, std::string& text) override {
    text = "Text " + std::to_string(index);
    return S_OK;
  }
  HRESULT ReportActivity(const std::string& text) override {
    std::lock_guard<std::mutex> lock(FLock);
    Log("ReportActivity " + text);
    return S_OK;
  }
  ZEB_FAKE_RESERVED(16)
  HRESULT IsSignedIn(int32_t& signedIn) override {
    std::lock_guard<std::mutex> lock(FLock);
    signedIn = FSignedIn;
    return S_OK;
  }
  ZEB_FAKE_RESERVED(18)
  HRESULT GetSessionHandle(std::string& handle) override {
    std::lock_guard<std::mutex> lock(FLock);
    handle = FSessionHandle;
    return S_OK;
  }
  ZEB_FAKE_RESERVED(20)
  ZEB_FAKE_RESERVED(21)
  ZEB_FAKE_RESERVED(22)
  ZEB_FAKE_RESERVED(23)
  HRESULT GetUserDisplayName(std::string& name) override {
    std::lock_guard<std::mutex> lock(FLock);
    name = FDisplayName;
    return S_OK;
  }
  ZEB_FAKE_RESERVED(25)
  ZEB_FAKE_RESERVED(26)
  HRESULT GetPreferencesStoredInCloud(int32_t& inCloud) override {
    std::lock_guard<std::mutex> lock(FLock);
    inCloud = FStoredInCloud;
    return S_OK;
  }
  HRESULT GetCloudPreferencesEnabled(int32_t& enabled) override {
    std::lock_guard<std::mutex> lock(FLock);
    enabled = FCloudEnabled;
    return S_OK;
  }
  ZEB_FAKE_RESERVED(29)
  ZEB_FAKE_RESERVED(30)
  ZEB_FAKE_RESERVED(31)
  ZEB_FAKE_RESERVED(32)
  ZEB_FAKE_RESERVED(33)
  ZEB_FAKE_RESERVED(34)
  ZEB_FAKE_RESERVED(35)
  ZEB_FAKE_RESERVED(36)
  HRESULT SetCloudPreferencesEnabled(int32_t enable, std::string& message, portal::IPRT_Result** result) override {
    // Checked before anything is changed, so a null result pointer leaves the stored preference as
    // it was.
    if (!result) return E_POINTER;
    std::lock_guard<std::mutex> lock(FLock);
    // Any nonzero value is stored as -1: after enabling with 1, GetCloudPreferencesEnabled answers
    // -1. SetCloudPreferences, by contrast, stores its argument unchanged.
    FCloudEnabled = enable != 0 ? -1 : 0;
    // The same text goes to the out string and into the result record. The record leaves with a
    // count of 1, and that reference belongs to the caller.
    message = enable != 0 ? "Cloud preferences are on" : "Cloud preferences are off";
    *result = new TFakeResult(message, true);
    (*result)->AddRef();
    return S_OK;
  }
  ZEB_FAKE_RESERVED(38)
  HRESULT GetCloudPreferencesUploadAddress(const std::string& adapters, std::string& reserved, std::string& address,
                                           int32_t& flag) override {
    std::lock_guard<std::mutex> lock(FLock);
    // Both address calls write this one field, so GetLastAdapters shows the more recent call
    // without telling which of the two it was.
    FLastAdapters = adapters;
    reserved.clear();
    address = FUploadAddress;
    // The upload flag is fixed at 0; only the download call reports a flag the tests can set.
    flag = 0;
    return S_OK;
  }
  HRESULT GetCloudPreferencesDownloadAddress(const std::string& adapters, std::string& reserved,
                                             std::string& address, int32_t& flag) override {
    std::lock_guard<std::mutex> lock(FLock);
    FLastAdapters = adapters;
    reserved.clear();
    address = FDownloadAddress;
    flag = FNoDownloadNeeded;
    return S_OK;
  }
  ZEB_FAKE_RESERVED(41)
  ZEB_FAKE_RESERVED(42)
  ZEB_FAKE_RESERVED(43)
  ZEB_FAKE_RESERVED(44)
  ZEB_FAKE_RESERVED(45)
  ZEB_FAKE_RESERVED(46)
  ZEB_FAKE_RESERVED(47)
  ZEB_FAKE_RESERVED(48)
  ZEB_FAKE_RESERVED(49)
  ZEB_FAKE_RESERVED(50)
  ZEB_FAKE_RESERVED(51)
  ZEB_FAKE_RESERVED(52)
  ZEB_FAKE_RESERVED(53)
  ZEB_FAKE_RESERVED(54)
  ZEB_FAKE_RESERVED(55)
  ZEB_FAKE_RESERVED(56)
  ZEB_FAKE_RESERVED(57)
  ZEB_FAKE_RESERVED(58)
  ZEB_FAKE_RESERVED(59)
  ZEB_FAKE_RESERVED(60)

  // ---- IFakePortalControl
  HRESULT SetSignedIn(int32_t signedIn) override {
    std::lock_guard<std::mutex> lock(FLock);
    FSignedIn = signedIn;
    return S_OK;
  }
  HRESULT SetSession(const std::string& sessionHandle, const std::string& displayName) override {
    std::lock_guard<std::mutex> lock(FLock);
    FSessionHandle = sessionHandle;
    FDisplayName = displayName;
    return S_OK;
  }
  HRESULT SetCloudPreferences(int32_t storedInCloud, int32_t enabled) override {
    std::lock_guard<std::mutex> lock(FLock);
    FStoredInCloud = storedInCloud;
    FCloudEnabled = enabled;
    return S_OK;
  }
  HRESULT SetCloudAddresses(const std::string& upload, const std::string& download, int32_t noDownloadNeeded) override {
    std::lock_guard<std::mutex> lock(FLock);
    FUploadAddress = upload;
    FDownloadAddress = download;
    FNoDownloadNeeded = noDownloadNeeded;
    return S_OK;
  }
  HRESULT SetGetPortalStatus(HRESULT status) override {
    // An atomic outside FLock, since GetPortal reads it without taking the lock. Reset does not
    // touch it, so a test that sets a failing status has to put S_OK back itself.
    FGetPortalStatus.store(status);
    return S_OK;
  }
  HRESULT GetLastAdapters(std::string& adapters) override {
    std::lock_guard<std::mutex> lock(FLock);
    adapters = FLastAdapters;
    return S_OK;
  }

  HRESULT Reset() override {
    std::lock_guard<std::mutex> lock(FLock);
    FSignedIn = FSigningIn = FBusy = 0;
    FSessionHandle.clear();
    FDisplayName.clear();
    FEmail.clear();
    FUserName.clear();
    FDetailText.clear();
    FStoredInCloud = FCloudEnabled = 0;
    FUploadAddress.clear();
    FDownloadAddress.clear();
    FNoDownloadNeeded = 0;
    FLastAdapters.clear();
    FCallLog.clear();
    // Pending handlers are dropped without being called; a CompleteRequest right after this
    // answers S_FALSE.
    FPending = {};
    FPendingValidation = {};
    return S_OK;
  }
  HRESULT SetAccount(int32_t signingIn, int32_t busy, const std::string& email, const std::string& userName,
                     const std::string& detailText) override {
    std::lock_guard<std::mutex> lock(FLock);
    FSigningIn = signingIn;
    FBusy = busy;
    FEmail = email;
    FUserName = userName;
    FDetailText = detailText;
    return S_OK;
  }
  HRESULT GetCallLog(std::string& log) override {
    std::lock_guard<std::mutex> lock(FLock);
    log = FCallLog;
    return S_OK;
  }
  // The handlers run without the lock: they call back into the library.
  HRESULT CompleteRequest(const std::string& errorText, int32_t withResult, const std::string& message,
                          int32_t success) override {
    TPendingRequest request;
    {
      std::lock_guard<std::mutex> lock(FLock);
      // The request is taken out before its handler runs, so a handler may start a new request,
      // which then stays pending for the next CompleteRequest. Clearing FPending after the call
      // would lose it.
      request = std::exchange(FPending, {});
      // Only the message decides; errorText and success are not looked at. A sign-in ended with
      // withResult 1 and message "" sets -1, while message "Locked" or withResult 0 leaves the
      // state alone. It is set before the handler runs, so a handler that asks IsSignedIn already
      // sees the new state.
      if (request.Handler && request.IsSignIn && withResult != 0 && message.empty()) FSignedIn = -1;
    }
    // Also reached when a request was started with a null handler: it has been taken out by now,
    // but signs nobody in.
    if (!request.Handler) return S_FALSE;
    TFakeResult* result = withResult != 0 ? new TFakeResult(message, success != 0) : nullptr;
    // This reference keeps the record alive during the handler. A handler that wants it longer
    // must AddRef, as the Release below otherwise deletes it.
    if (result) result->AddRef();
    request.Handler(request.Context, errorText, result);
    if (result) result->Release();
    return S_OK;
  }
  HRESULT CompleteValidation(int32_t valid) override {
    TPendingValidation validation;
    {
      std::lock_guard<std::mutex> lock(FLock);
      validation = std::exchange(FPendingValidation, {});
    }
    if (!validation.Handler) return S_FALSE;
    // The flag is passed on unchanged, and even 0 leaves FSignedIn as it was.
    validation.Handler(validation.Context, valid);
    return S_OK;
  }

  HRESULT GetPortalStatus() const { return FGetPortalStatus.load(); }

 private:
  // A null Handler means that nothing is pending, which is also the state after Reset.
  struct TPendingRequest {
    TPortalCompletionHandler Handler = nullptr;
    void* Context = nullptr;
    bool IsSignIn = false;
  };
  struct TPendingValidation {
    TPortalValidationHandler Handler = nullptr;
    void* Context = nullptr;
  };

  // Under FLock.
  void Log(const std::string& line) { FCallLog += line + "\n"; }

  std::atomic<int32_t> FCount{0};
  std::atomic<HRESULT> FGetPortalStatus{S_OK};
  // Guards the fields below, and is not recursive: no method may call another locking method, or a
  // handler, while holding it.
  std::mutex FLock;
  int32_t FSignedIn = 0;
  int32_t FSigningIn = 0;
  int32_t FBusy = 0;
  std::string FEmail, FUserName, FDetailText;
  std::string FCallLog;
  TPendingRequest FPending;
  TPendingValidation FPendingValidation;
  std::string FSessionHandle, FDisplayName;
  int32_t FStoredInCloud = 0;
  int32_t FCloudEnabled = 0;
  std::string FUploadAddress, FDownloadAddress;
  int32_t FNoDownloadNeeded = 0;
  std::string FLastAdapters;
};

// Created on the first call, which C++ makes safe between threads. Being a leaked heap object, it
// has no destructor run at exit, so a Release made by another static's destructor still finds it
// alive.
TFakePortal& ThePortal() {
  static TFakePortal* portal = new TFakePortal();
  return *portal;
}

}  // namespace

// C linkage keeps the name unmangled and the visibility attribute exports it, so the library's
// user can look it up as "GetPortal".
extern "C" __attribute__((visibility("default"))) HRESULT GetPortal(IPortal** portal) {
  if (!portal) return E_POINTER;
  *portal = nullptr;
  HRESULT status = ThePortal().GetPortalStatus();
  // *portal is already null here. A status that is not a failure is not passed on: with S_FALSE
  // set, the caller still gets the object and S_OK.
  if (Failed(status)) return status;
  *portal = &ThePortal();
  (*portal)->AddRef();
  return S_OK;
}
