// A stand-in for the closed portal library, for tests only (never installed). Slots 17, 19, 24, 27,
// 28, 37, 39 and 40 answer what the tests set through IFakePortalControl; every other slot answers
// E_NOTIMPL.
#include <atomic>
#include <mutex>
#include <string>

#include "portal/PortalLibrary.h"
#include "tests/portal/FakePortalControl.h"

namespace {

class TFakeResult final : public portal::IPRT_Result {
 public:
  TFakeResult(std::string message, bool success) : FMessage(std::move(message)), FSuccess(success ? 1 : 0) {}

  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    if (!obj) return E_POINTER;
    *obj = nullptr;
    if (iid == IInterface::IID || iid == portal::IPortalObject::IID || iid == portal::IPRT_Result::IID) {
      *obj = static_cast<portal::IPRT_Result*>(this);
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  int32_t AddRef() override { return ++FCount; }
  int32_t Release() override {
    int32_t count = --FCount;
    if (count == 0) delete this;
    return count;
  }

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
  ~TFakeResult() = default;
  std::atomic<int32_t> FCount{0};
  std::string FMessage;
  uint8_t FSuccess;
};

#define ZEB_FAKE_RESERVED(n) \
  HRESULT Reserved##n() override { return E_NOTIMPL; }

// One process-wide object, never destroyed: the counting only checks the callers' balance.
class TFakePortal final : public IPortal, public IFakePortalControl {
 public:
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
  int32_t Release() override { return --FCount; }

  // ---- IPortal
  HRESULT SignIn(int32_t, const std::string&, const std::string&, int16_t, TPortalCompletionHandler, void*) override {
    return E_NOTIMPL;
  }
  HRESULT SignInAsUser(int32_t, const std::string&, const std::string&, TPortalCompletionHandler, void*) override {
    return E_NOTIMPL;
  }
  HRESULT SignOut() override { return E_NOTIMPL; }
  HRESULT ValidateSession(int32_t, TPortalValidationHandler, void*) override { return E_NOTIMPL; }
  HRESULT ResetPassword(int32_t, TPortalCompletionHandler, void*) override { return E_NOTIMPL; }
  HRESULT StartBackgroundRequest(int32_t, TPortalCompletionHandler, void*, int32_t) override { return E_NOTIMPL; }
  HRESULT IsSigningIn(int32_t&) override { return E_NOTIMPL; }
  HRESULT IsBusy(int32_t&) override { return E_NOTIMPL; }
  HRESULT GetEmail(std::string&) override { return E_NOTIMPL; }
  HRESULT GetUserName(std::string&) override { return E_NOTIMPL; }
  HRESULT GetAccountDetailText(std::string&) override { return E_NOTIMPL; }
  HRESULT GetIndexedText(int32_t, std::string&) override { return E_NOTIMPL; }
  HRESULT ReportActivity(const std::string&) override { return E_NOTIMPL; }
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
    if (!result) return E_POINTER;
    std::lock_guard<std::mutex> lock(FLock);
    FCloudEnabled = enable != 0 ? -1 : 0;
    message = enable != 0 ? "Cloud preferences are on" : "Cloud preferences are off";
    *result = new TFakeResult(message, true);
    (*result)->AddRef();
    return S_OK;
  }
  ZEB_FAKE_RESERVED(38)
  HRESULT GetCloudPreferencesUploadAddress(const std::string& adapters, std::string& reserved, std::string& address,
                                           int32_t& flag) override {
    std::lock_guard<std::mutex> lock(FLock);
    FLastAdapters = adapters;
    reserved.clear();
    address = FUploadAddress;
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
    FGetPortalStatus.store(status);
    return S_OK;
  }
  HRESULT GetLastAdapters(std::string& adapters) override {
    std::lock_guard<std::mutex> lock(FLock);
    adapters = FLastAdapters;
    return S_OK;
  }

  HRESULT GetPortalStatus() const { return FGetPortalStatus.load(); }

 private:
  std::atomic<int32_t> FCount{0};
  std::atomic<HRESULT> FGetPortalStatus{S_OK};
  std::mutex FLock;
  int32_t FSignedIn = 0;
  std::string FSessionHandle, FDisplayName;
  int32_t FStoredInCloud = 0;
  int32_t FCloudEnabled = 0;
  std::string FUploadAddress, FDownloadAddress;
  int32_t FNoDownloadNeeded = 0;
  std::string FLastAdapters;
};

TFakePortal& ThePortal() {
  static TFakePortal* portal = new TFakePortal();
  return *portal;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT GetPortal(IPortal** portal) {
  if (!portal) return E_POINTER;
  *portal = nullptr;
  HRESULT status = ThePortal().GetPortalStatus();
  if (Failed(status)) return status;
  *portal = &ThePortal();
  (*portal)->AddRef();
  return S_OK;
}
