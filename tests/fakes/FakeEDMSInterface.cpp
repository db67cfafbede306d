// A stand-in for the closed vault library: exports its three entries and answers the slots the
// host calls, as the test sets it up through IFakeEDMSControl. Every object lives as long as the
// library; reference counting changes nothing.
#include <cctype>
#include <set>
#include <string>

#include "tests/fakes/FakeEDMSControl.h"

#define FAKE_EDMS_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

template <class T>
HRESULT Hand(T* object, T** out) {
  if (!out) return E_POINTER;
  *out = object;
  return S_OK;
}

// IInterface is answered through the first interface.
template <class Self, class First, class... Others>
HRESULT Answer(Self* self, const GUID& iid, void** obj) {
  if (!obj) return E_POINTER;
  *obj = nullptr;
  if (iid == IInterface::IID || iid == First::IID) *obj = static_cast<First*>(self);
  ((iid == Others::IID ? (void)(*obj = static_cast<Others*>(self)) : (void)0), ...);
  return *obj ? S_OK : E_NOINTERFACE;
}

#define FAKE_COUNTING                        \
  int32_t AddRef() override { return 1; }   \
  int32_t Release() override { return 1; }

struct TState {
  std::set<std::string> Vaults;
  bool HasConfiguration = false;
  bool HasPart = false;
  bool Applied = false;
  bool HasServer = false;
  bool LayoutChangeAllowed = false;
};
TState gState;

class TVault : public IEDMS_Vault {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override { return Answer<TVault, IEDMS_Vault>(this, iid, obj); }
  FAKE_COUNTING
};
TVault gVault;

class TVaultManager : public IEDMS_VaultManager {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return Answer<TVaultManager, IEDMS_VaultManager>(this, iid, obj);
  }
  FAKE_COUNTING
  HRESULT Slot3() override { return S_OK; }
  HRESULT Slot4(IInterface*) override { return S_OK; }
  HRESULT Slot5() override { return S_OK; }
  HRESULT Slot6() override { return S_OK; }
  HRESULT Slot7(const std::string& vaultId, IEDMS_Vault** vault) override {
    return Hand<IEDMS_Vault>(gState.Vaults.count(Upper(vaultId)) ? &gVault : nullptr, vault);
  }
  HRESULT Slot8() override { return S_OK; }
  HRESULT Slot9(IEDMS_Vault*) override { return S_OK; }
};
TVaultManager gVaultManager;

class TConfigurationPart : public IEDMS_ConfigurationPart {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return Answer<TConfigurationPart, IEDMS_ConfigurationPart>(this, iid, obj);
  }
  FAKE_COUNTING
  HRESULT Slot3() override { return S_OK; }
  HRESULT Slot4() override { return S_OK; }
  HRESULT Slot5() override { return S_OK; }
  HRESULT Slot6(IInterface** revision) override { return Hand<IInterface>(nullptr, revision); }
  HRESULT Slot7(bool& applied) override {
    applied = gState.Applied;
    return S_OK;
  }
};
TConfigurationPart gPart;

class TConfiguration : public IEDMS_EnvironmentConfiguration {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return Answer<TConfiguration, IEDMS_EnvironmentConfiguration>(this, iid, obj);
  }
  FAKE_COUNTING
  HRESULT Slot3() override { return S_OK; }
  HRESULT Slot4(IEDMS_ConfigurationPart** part) override {
    return Hand<IEDMS_ConfigurationPart>(gState.HasPart ? &gPart : nullptr, part);
  }
};
TConfiguration gConfiguration;

class TServer : public IEDMS_ZebServer {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override { return Answer<TServer, IEDMS_ZebServer>(this, iid, obj); }
  FAKE_COUNTING
  HRESULT Slot3() override { return S_OK; }
  HRESULT Slot4() override { return S_OK; }
  HRESULT Slot5() override { return S_OK; }
  HRESULT Slot6(bool& allowed) override {
    allowed = gState.LayoutChangeAllowed;
    return S_OK;
  }
};
TServer gServer;

class TServerManager : public IEDMS_ZebServerManager, public IFakeEDMSControl {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return Answer<TServerManager, IEDMS_ZebServerManager, IFakeEDMSControl>(this, iid, obj);
  }
  FAKE_COUNTING
  HRESULT Slot3() override { return S_OK; }
  HRESULT Slot4() override { return S_OK; }
  HRESULT Slot5() override { return S_OK; }
  HRESULT Slot6(int32_t, IInterface** result) override { return Hand<IInterface>(nullptr, result); }
  HRESULT Slot7() override { return S_OK; }
  HRESULT Slot8(IInterface** login) override { return *login = nullptr, S_OK; }  // nobody signed in
  HRESULT Slot9(std::string& sessionText) override { return sessionText.clear(), S_OK; }
  HRESULT Slot10() override { return S_OK; }
  HRESULT Slot11(IEDMS_EnvironmentConfiguration** configuration) override {
    return Hand<IEDMS_EnvironmentConfiguration>(gState.HasConfiguration ? &gConfiguration : nullptr, configuration);
  }
  HRESULT Slot12(IEDMS_ZebServer** server) override {
    return Hand<IEDMS_ZebServer>(gState.HasServer ? &gServer : nullptr, server);
  }
  HRESULT Slot13(IInterface** connection) override { return Hand<IInterface>(nullptr, connection); }

  HRESULT Reset() override {
    gState = TState();
    return S_OK;
  }
  HRESULT AddVault(const std::string& vaultId) override {
    gState.Vaults.insert(Upper(vaultId));
    return S_OK;
  }
  HRESULT SetConfiguration(bool hasConfiguration, bool hasPart, bool applied) override {
    gState.HasConfiguration = hasConfiguration;
    gState.HasPart = hasPart;
    gState.Applied = applied;
    return S_OK;
  }
  HRESULT SetServer(bool hasServer, bool layoutChangeAllowed) override {
    gState.HasServer = hasServer;
    gState.LayoutChangeAllowed = layoutChangeAllowed;
    return S_OK;
  }
};
TServerManager gServerManager;

}  // namespace

FAKE_EDMS_EXPORT void API_GetEDMS_VaultManager(IEDMS_VaultManager** manager) { *manager = &gVaultManager; }

FAKE_EDMS_EXPORT void API_GetEDMS_ZebServerManager(IEDMS_ZebServerManager** manager) {
  *manager = &gServerManager;
}

// The vault file cache is not used by these tests: the entry is there and answers nil.
FAKE_EDMS_EXPORT void API_GetEDMS_VaultFileCache(IInterface** cache) { *cache = nullptr; }
