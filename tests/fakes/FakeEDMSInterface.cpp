// A stand-in for the closed vault library: exports its three entries and answers the slots the
// host calls, as the test sets it up through IFakeEDMSControl, recording the calls that change
// something. Every object lives as long as the library (a Reset keeps the old ones alive, as the
// host may still hold them); reference counting changes nothing.
#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/fakes/FakeEDMSControl.h"

// C linkage keeps the names unmangled, so they can be looked up by name, and default visibility
// exports them even when the build hides symbols.
#define FAKE_EDMS_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Makes the map keys, so identifiers are found in any case. The cast to unsigned char is needed
// because toupper is undefined for negative values.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

template <class T>
HRESULT Hand(T* object, T** out) {
  // Only a missing out pointer is an error. A null object is a regular answer, returned with S_OK,
  // so callers have to test the pointer as well as the result. T is named at the call where the
  // object's class differs from the interface, since deduction would find two different types.
  if (!out) return E_POINTER;
  *out = object;
  return S_OK;
}

// The comma operator assigns first and then yields S_OK.
HRESULT Text(const std::string& value, std::string& out) { return out = value, S_OK; }

// IInterface is answered through the first interface.
template <class Self, class First, class... Others>
HRESULT Answer(Self* self, const GUID& iid, void** obj) {
  if (!obj) return E_POINTER;
  *obj = nullptr;
  // A class with two interface bases contains IInterface twice, and a direct cast would be
  // ambiguous. Going through First settles that and gives the same IInterface pointer on each
  // query.
  if (iid == IInterface::IID || iid == First::IID) *obj = static_cast<First*>(self);
  ((iid == Others::IID ? (void)(*obj = static_cast<Others*>(self)) : (void)0), ...);
  // The fold above compares the remaining interfaces one by one. The pointer stays null if none of
  // them fits.
  return *obj ? S_OK : E_NOINTERFACE;
}

// The fixed count of 1 means a release destroys nothing. In a class with two interface bases this
// one pair overrides the counting of both.
#define FAKE_COUNTING                        \
  int32_t AddRef() override { return 1; }   \
  int32_t Release() override { return 1; }

// Keeps every object made until the library goes.
template <class T, class... Args>
T* Keep(Args&&... args) {
  // Each combination of T and argument types has its own vector. The objects are allocated singly,
  // so pointers handed out stay valid when the vector grows.
  static std::vector<std::unique_ptr<T>> kept;
  kept.push_back(std::make_unique<T>(std::forward<Args>(args)...));
  return kept.back().get();
}

// Holds just a GUID; the HRID is derived from it, so "I1" reads "Item I1". The query lists the
// whole chain of record interfaces, so the item can be asked for under each of them.
class TItem : public IULB_Item {
 public:
  explicit TItem(std::string guid) : FGUID(std::move(guid)) {}
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return Answer<TItem, IULB_Item, IEDM_ShareableRecord, IEDM_Record, IEDM_Object>(this, iid, obj);
  }
  FAKE_COUNTING
  HRESULT GetHRID(std::string& hrid) override { return Text("Item " + FGUID, hrid); }
  HRESULT GetGUID(std::string& guid) override { return Text(FGUID, guid); }

 private:
  std::string FGUID;
};

// The item pointer is not owned here: the item is held by Keep and outlives the revision's users.
// Comment, description, folder and life cycle state are answered as empty texts.
class TRevision : public IULB_ItemRevision {
 public:
  TRevision(std::string guid, TItem* item) : FGUID(std::move(guid)), FItem(item) {}
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return Answer<TRevision, IULB_ItemRevision, IEDM_ParameterizedRecord, IEDM_Record, IEDM_Object>(this, iid, obj);
  }
  FAKE_COUNTING
  HRESULT GetHRID(std::string& hrid) override { return Text("Revision " + FGUID, hrid); }
  HRESULT GetGUID(std::string& guid) override { return Text(FGUID, guid); }
  HRESULT GetComment(std::string& comment) override { return Text("", comment); }
  HRESULT GetDescription(std::string& description) override { return Text("", description); }
  HRESULT GetFolderGUID(std::string& guid) override { return Text("", guid); }
  HRESULT GetLifeCycleStateGUID(std::string& guid) override { return Text("", guid); }
  HRESULT GetItemGUID(std::string& guid) override {
    // Cleared first so that a revision without an item answers an empty text with S_OK and the
    // caller's old value does not remain.
    guid.clear();
    return FItem ? FItem->GetGUID(guid) : S_OK;
  }
  HRESULT GetItemHRID(std::string& hrid) override {
    hrid.clear();
    return FItem ? FItem->GetHRID(hrid) : S_OK;
  }
  HRESULT GetItem(IULB_Item** item) override { return Hand<IULB_Item>(FItem, item); }

 private:
  std::string FGUID;
  TItem* FItem;
};

// Declared ahead because the state holds pointers to vaults while the vault's release reads the
// state.
struct TState;
TState& State();

// One object plays both parts: as the release result it hands out itself as the status.
class TStatus : public IEDMS_OperationStatus, public IEDMS_ReleaseResult {
 public:
  // The outcome is copied in, so a result the host still holds does not change with a later
  // SetReleaseOutcome or Reset.
  TStatus(bool succeeded, std::string message) : FSucceeded(succeeded), FMessage(std::move(message)) {}
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return Answer<TStatus, IEDMS_ReleaseResult, IEDMS_OperationStatus>(this, iid, obj);
  }
  FAKE_COUNTING
  HRESULT GetStatus(IEDMS_OperationStatus** status) override { return Hand<IEDMS_OperationStatus>(this, status); }
  HRESULT GetSucceeded(bool& succeeded) override { return succeeded = FSucceeded, S_OK; }
  HRESULT GetMessage(std::string& message) override { return Text(FMessage, message); }

 private:
  bool FSucceeded;
  std::string FMessage;
};

class TRequest : public IEDMS_ReleaseRequest {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return Answer<TRequest, IEDMS_ReleaseRequest>(this, iid, obj);
  }
  FAKE_COUNTING
  HRESULT SetEntry(int32_t index, const std::string& value) override { return Entries[index] = value, S_OK; }
  std::map<int32_t, std::string> Entries;
};

// Finds revisions by upper-case GUID and answers null with S_OK for an unknown one. The maps are
// public because the server manager fills them and the file cache reads them.
class TVault : public IEDMS_Vault {
 public:
  explicit TVault(std::string guid) : FGUID(std::move(guid)) {}
  HRESULT QueryInterface(const GUID& iid, void** obj) override { return Answer<TVault, IEDMS_Vault>(this, iid, obj); }
  FAKE_COUNTING
  HRESULT GetGUID(std::string& guid) override { return Text(FGUID, guid); }
  HRESULT GetHRID(std::string& hrid) override { return Text("Vault " + FGUID, hrid); }
  HRESULT GetItemRevision(const std::string& revisionGUID, IULB_ItemRevision** revision) override {
    auto found = Revisions.find(Upper(revisionGUID));
    return Hand<IULB_ItemRevision>(found == Revisions.end() ? nullptr : found->second, revision);
  }
  HRESULT GetLifeCycleStateDefinition(const std::string&, IInterface** definition) override {
    return Hand<IInterface>(nullptr, definition);
  }
  // Each call makes a new, empty request, so entries of an earlier release do not carry over.
  HRESULT CreateReleaseRequest(IEDMS_ReleaseRequest** request) override {
    return Hand<IEDMS_ReleaseRequest>(Keep<TRequest>(), request);
  }
  HRESULT ReleaseItem(IULB_Item* item, IInterface* context, IEDMS_ReleaseRequest* request,
                      IEDMS_ReleaseResult** result) override;

  std::map<std::string, TRevision*> Revisions;  // by upper-case GUID
  // AddRevision fills this together with Revisions under the same key. An empty path stands for a
  // revision the cache cannot fetch.
  std::map<std::string, std::string> CacheFolders;  // by upper-case revision GUID

 private:
  std::string FGUID;
};

class TConnection : public IEDMS_VaultConnection {
 public:
  explicit TConnection(std::string vaultId) : FVaultId(std::move(vaultId)) {}
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return Answer<TConnection, IEDMS_VaultConnection>(this, iid, obj);
  }
  FAKE_COUNTING
  HRESULT Slot3() override { return S_OK; }
  HRESULT Slot4() override { return S_OK; }
  HRESULT Slot5(std::string& vaultId) override { return Text(FVaultId, vaultId); }
  const std::string& VaultId() const { return FVaultId; }

 private:
  std::string FVaultId;
};

// Everything the library answers is kept here, and the member defaults are the state after a
// Reset. The pointers are not owned: their objects belong to Keep.
struct TState {
  std::map<std::string, TVault*> Vaults;  // by upper-case identifier
  bool HasConfiguration = false;
  bool HasPart = false;
  bool Applied = false;
  bool HasServer = false;
  bool LayoutChangeAllowed = false;
  TRevision* ConfigurationRevision = nullptr;
  TConnection* Connection = nullptr;
  bool ReleaseSucceeds = true;
  std::string ReleaseMessage;
  std::string SignedInUser;  // empty: nobody signed in
  std::string Calls;

  // One line per call, in the order the calls came.
  void Record(const std::string& line) { Calls += line + "\n"; }
};

// Built on first use, so it does not matter in which order the global objects are initialized.
TState& State() {
  static TState state;
  return state;
}

HRESULT TVault::ReleaseItem(IULB_Item* item, IInterface* context, IEDMS_ReleaseRequest* request,
                            IEDMS_ReleaseResult** result) {
  // Item and request are required, and a call without them is not recorded. The context may be
  // null and is only noted as yes or no.
  if (!item || !request) return E_POINTER;
  std::string itemId;
  item->GetGUID(itemId);
  // The cast requires a request made by CreateReleaseRequest of this library.
  auto& entries = static_cast<TRequest*>(request)->Entries;
  // Reading an entry that was never set inserts an empty one, so with only entry 1 set to "x" the
  // line ends in "1=x 3=".
  State().Record("Release " + FGUID + " item=" + itemId + " context=" + (context ? "yes" : "no") + " 1=" +
                 entries[1] + " 3=" + entries[3]);
  // A failed release is still S_OK here; the failure is found in the status of the result.
  return Hand<IEDMS_ReleaseResult>(Keep<TStatus>(State().ReleaseSucceeds, State().ReleaseMessage), result);
}

class TVaultManager : public IEDMS_VaultManager {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return Answer<TVaultManager, IEDMS_VaultManager>(this, iid, obj);
  }
  FAKE_COUNTING
  HRESULT Slot3() override { return S_OK; }
  HRESULT Slot4(IEDMS_VaultConnection* connection) override {
    std::string vaultId;
    // A null connection is accepted and recorded with an empty identifier.
    if (connection) connection->Slot5(vaultId);
    State().Record("TakeConnection " + vaultId);
    return S_OK;
  }
  HRESULT Slot5() override { return S_OK; }
  HRESULT Slot6() override { return S_OK; }
  // Finds a vault added as "Main" under "MAIN" too. The lookup changes nothing and is not
  // recorded.
  HRESULT Slot7(const std::string& vaultId, IEDMS_Vault** vault) override {
    auto found = State().Vaults.find(Upper(vaultId));
    return Hand<IEDMS_Vault>(found == State().Vaults.end() ? nullptr : found->second, vault);
  }
  HRESULT Slot8() override { return S_OK; }
  HRESULT Slot9(IEDMS_Vault* vault) override {
    std::string guid;
    if (vault) vault->GetGUID(guid);
    State().Record("TakeVault " + guid);
    return S_OK;
  }
};
// Managers, cache, configuration and login hold no data of their own and read the state at each
// call, so one global object of each is enough.
TVaultManager gVaultManager;

class TCacheFolder : public IEDMS_CacheFolder {
 public:
  explicit TCacheFolder(std::string path) : FPath(std::move(path)) {}
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return Answer<TCacheFolder, IEDMS_CacheFolder>(this, iid, obj);
  }
  FAKE_COUNTING
  HRESULT Slot3() override { return S_OK; }
  HRESULT Slot4() override { return S_OK; }
  HRESULT Slot5() override { return S_OK; }
  HRESULT Slot6() override { return S_OK; }
  HRESULT Slot7() override { return S_OK; }
  HRESULT Slot8() override { return S_OK; }
  HRESULT Slot9() override { return S_OK; }
  HRESULT Slot10() override { return S_OK; }
  HRESULT Slot11() override { return S_OK; }
  // The end of the chain from the file cache: fetched item, its folder, and the path given to
  // AddRevision.
  HRESULT Slot12(std::string& path) override { return Text(FPath, path); }

 private:
  std::string FPath;
};

class TCacheItem : public IEDMS_CacheItem {
 public:
  // The folder is made once with the item, so repeated calls of slot 9 give the same object.
  explicit TCacheItem(const std::string& path) : FFolder(Keep<TCacheFolder>(path)) {}
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return Answer<TCacheItem, IEDMS_CacheItem>(this, iid, obj);
  }
  FAKE_COUNTING
  HRESULT Slot3() override { return S_OK; }
  HRESULT Slot4() override { return S_OK; }
  HRESULT Slot5() override { return S_OK; }
  HRESULT Slot6() override { return S_OK; }
  HRESULT Slot7() override { return S_OK; }
  HRESULT Slot8() override { return S_OK; }
  HRESULT Slot9(IEDMS_CacheFolder** folder) override { return Hand<IEDMS_CacheFolder>(FFolder, folder); }

 private:
  TCacheFolder* FFolder;
};

class TFileCache : public IEDMS_VaultFileCache {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return Answer<TFileCache, IEDMS_VaultFileCache>(this, iid, obj);
  }
  FAKE_COUNTING
  HRESULT Slot3() override { return S_OK; }
  HRESULT Slot4() override { return S_OK; }
  HRESULT Slot5() override { return S_OK; }
  HRESULT Slot6(IEDMS_Vault* vault, const std::string& revisionId, int32_t a, int32_t b, int32_t c,
                IEDMS_CacheItem** item) override {
    // Without a vault the call fails and leaves no line.
    if (!vault) return E_POINTER;
    std::string guid;
    vault->GetGUID(guid);
    // Recorded before the lookup, so a fetch that finds nothing appears too. The revision is
    // written as the caller spelled it, while the lookup ignores case.
    State().Record("Fetch " + guid + " " + revisionId + " " + std::to_string(a) + " " + std::to_string(b) + " " +
                   std::to_string(c));
    // The cast requires a vault that this library handed out.
    auto& folders = static_cast<TVault*>(vault)->CacheFolders;
    auto found = folders.find(Upper(revisionId));
    // A revision that was not added and one with an empty folder look the same to the host: S_OK
    // with a null item.
    if (found == folders.end() || found->second.empty()) return Hand<IEDMS_CacheItem>(nullptr, item);
    return Hand<IEDMS_CacheItem>(Keep<TCacheItem>(found->second), item);
  }
};
TFileCache gFileCache;

class TConfigurationPart : public IEDMS_ConfigurationPart {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return Answer<TConfigurationPart, IEDMS_ConfigurationPart>(this, iid, obj);
  }
  FAKE_COUNTING
  HRESULT Slot3() override { return S_OK; }
  HRESULT Slot4() override { return S_OK; }
  HRESULT Slot5() override { return S_OK; }
  // Null as long as no configuration revision is set.
  HRESULT Slot6(IULB_ItemRevision** revision) override {
    return Hand<IULB_ItemRevision>(State().ConfigurationRevision, revision);
  }
  HRESULT Slot7(bool& applied) override {
    applied = State().Applied;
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
  // A configuration can exist without a part, which is then answered as null.
  HRESULT Slot4(IEDMS_ConfigurationPart** part) override {
    return Hand<IEDMS_ConfigurationPart>(State().HasPart ? &gPart : nullptr, part);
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
    allowed = State().LayoutChangeAllowed;
    return S_OK;
  }
};
TServer gServer;

// The name is read at the moment of the call, so a login the host already holds follows later
// changes and is empty after a Reset.
class TLogin : public IEDMS_ZebLogin {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override { return Answer<TLogin, IEDMS_ZebLogin>(this, iid, obj); }
  FAKE_COUNTING
  HRESULT GetUserName(std::string& name) override { return Text(State().SignedInUser, name); }
};
TLogin gLogin;

// The host and the test talk to the same object: the host through the exported entry, the test by
// querying it for IFakeEDMSControl.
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
  HRESULT Slot8(IInterface** login) override {
    // Handed out as a plain IInterface; the receiver queries it for the login interface.
    return Hand<IInterface>(State().SignedInUser.empty() ? nullptr : static_cast<IInterface*>(&gLogin), login);
  }
  HRESULT Slot9(std::string& sessionText) override { return sessionText.clear(), S_OK; }
  HRESULT Slot10() override { return S_OK; }
  HRESULT Slot11(IEDMS_EnvironmentConfiguration** configuration) override {
    return Hand<IEDMS_EnvironmentConfiguration>(State().HasConfiguration ? &gConfiguration : nullptr, configuration);
  }
  HRESULT Slot12(IEDMS_ZebServer** server) override {
    return Hand<IEDMS_ZebServer>(State().HasServer ? &gServer : nullptr, server);
  }
  HRESULT Slot13(IEDMS_VaultConnection** connection) override {
    return Hand<IEDMS_VaultConnection>(State().Connection, connection);
  }

  HRESULT Reset() override {
    // Replaces the whole state with the defaults. A vault the host still holds keeps its
    // revisions, but it can no longer be looked up, and adding its identifier again makes a new
    // object.
    State() = TState();
    return S_OK;
  }
  HRESULT AddVault(const std::string& vaultId) override {
    // The lookup inserts a null pointer for a new identifier, and only then is a vault made.
    // Adding it a second time keeps the vault with its revisions and its first spelling.
    TVault*& vault = State().Vaults[Upper(vaultId)];
    if (!vault) vault = Keep<TVault>(vaultId);
    return S_OK;
  }
  HRESULT SetConfiguration(bool hasConfiguration, bool hasPart, bool applied) override {
    State().HasConfiguration = hasConfiguration;
    State().HasPart = hasPart;
    State().Applied = applied;
    return S_OK;
  }
  HRESULT SetServer(bool hasServer, bool layoutChangeAllowed) override {
    State().HasServer = hasServer;
    State().LayoutChangeAllowed = layoutChangeAllowed;
    return S_OK;
  }
  HRESULT AddRevision(const std::string& vaultId, const std::string& revisionId, const std::string& itemId,
                      const std::string& cacheFolder) override {
    auto found = State().Vaults.find(Upper(vaultId));
    // The vault has to be added before its revisions.
    if (found == State().Vaults.end()) return E_INVALIDARG;
    // An existing revision of the same identifier is replaced in the map. Each call makes its own
    // item, so two revisions of one item give separate item objects with equal GUIDs.
    found->second->Revisions[Upper(revisionId)] = Keep<TRevision>(revisionId, itemId.empty() ? nullptr : Keep<TItem>(itemId));
    found->second->CacheFolders[Upper(revisionId)] = cacheFolder;
    return S_OK;
  }
  HRESULT SetConfigurationRevision(const std::string& revisionId) override {
    // This revision has no item and is not entered in a vault. To make it findable there as well,
    // add the same identifier with AddRevision.
    State().ConfigurationRevision = revisionId.empty() ? nullptr : Keep<TRevision>(revisionId, nullptr);
    return S_OK;
  }
  HRESULT SetConnection(const std::string& vaultId) override {
    // The identifier need not belong to an added vault.
    State().Connection = vaultId.empty() ? nullptr : Keep<TConnection>(vaultId);
    return S_OK;
  }
  HRESULT SetReleaseOutcome(bool succeeded, const std::string& message) override {
    State().ReleaseSucceeds = succeeded;
    State().ReleaseMessage = message;
    return S_OK;
  }
  HRESULT SetSignedInUser(const std::string& userName) override {
    State().SignedInUser = userName;
    return S_OK;
  }
  // Reading does not clear the record; only Reset does.
  HRESULT GetCalls(std::string& calls) override { return Text(State().Calls, calls); }
};
TServerManager gServerManager;

}  // namespace

// The three entries return nothing and write straight through the pointer, so the caller must pass
// a valid one. They give the same global object on each call.
FAKE_EDMS_EXPORT void API_GetEDMS_VaultManager(IEDMS_VaultManager** manager) { *manager = &gVaultManager; }

FAKE_EDMS_EXPORT void API_GetEDMS_ZebServerManager(IEDMS_ZebServerManager** manager) {
  *manager = &gServerManager;
}

FAKE_EDMS_EXPORT void API_GetEDMS_VaultFileCache(IEDMS_VaultFileCache** cache) { *cache = &gFileCache; }
