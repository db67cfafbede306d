// The interfaces of the closed vault library "EDMSInterface": its records (items and their
// revisions), vaults and the vault manager, the server manager with the environment configuration
// it applies, vault connections, the vault file cache, and the request and result of a release.
//
// The host calls these objects by slot. Where no operation name is known the slot number names the
// operation (SlotN is slot N; slots 0 to 2 are IInterface's), and a slot the host never calls is
// declared without arguments so that the later ones keep their places. Operations whose place the
// library leaves to us carry names, their slot in a comment. Every operation answers a status; a
// failing one from the library becomes EOleError where the host relies on the answer. An object
// answered as nil means "none" (no such vault, no configuration, ...).
#pragma once

#include <cstdint>
#include <string>

#include "platform/ComBase.h"

// ---- Records --------------------------------------------------------------------------------------

// Every object of a vault: its display name (its human-readable identifier) and its GUID.
struct IEDM_Object : IInterface {
  static constexpr GUID IID = MakeGUID("{30523C74-AFBD-4E52-8068-06C99F1BCF69}");
  virtual HRESULT GetHRID(std::string& hrid) = 0;  // 3
  virtual HRESULT GetGUID(std::string& guid) = 0;  // 4

 protected:
  ~IEDM_Object() = default;
};

struct IEDM_Record : IEDM_Object {
  static constexpr GUID IID = MakeGUID("{2A0E9AAB-4943-46C1-9ACC-37A31D97D547}");

 protected:
  ~IEDM_Record() = default;
};

struct IEDM_ShareableRecord : IEDM_Record {
  static constexpr GUID IID = MakeGUID("{BDD48664-8B2B-4DB1-B1EE-3968FE7D3A17}");

 protected:
  ~IEDM_ShareableRecord() = default;
};

struct IEDM_ParameterizedRecord : IEDM_Record {
  static constexpr GUID IID = MakeGUID("{EFB43798-078F-4908-A568-E847C4FF8863}");

 protected:
  ~IEDM_ParameterizedRecord() = default;
};

// An item of a vault.
struct IULB_Item : IEDM_ShareableRecord {
  static constexpr GUID IID = MakeGUID("{C9F30BE2-6CDE-40CB-80CA-E964F64C048C}");

 protected:
  ~IULB_Item() = default;
};

// One revision of an item; its GUID is slot 4 (IEDM_Object's).
struct IULB_ItemRevision : IEDM_ParameterizedRecord {
  static constexpr GUID IID = MakeGUID("{46310D01-75C6-4B9F-BD68-1EDA06267E1E}");
  virtual HRESULT GetComment(std::string& comment) = 0;              // 5
  virtual HRESULT GetDescription(std::string& description) = 0;      // 6
  virtual HRESULT GetFolderGUID(std::string& guid) = 0;              // 7
  virtual HRESULT GetLifeCycleStateGUID(std::string& guid) = 0;      // 8
  virtual HRESULT GetItemGUID(std::string& guid) = 0;                // 9
  virtual HRESULT GetItemHRID(std::string& hrid) = 0;                // 10
  // The item the revision belongs to; nil when none.
  virtual HRESULT GetItem(IULB_Item** item) = 0;                     // 11

 protected:
  ~IULB_ItemRevision() = default;
};

// ---- Releasing ------------------------------------------------------------------------------------

// The status of a vault operation: whether it succeeded and, when not, the vault's message.
struct IEDMS_OperationStatus : IInterface {
  static constexpr GUID IID = MakeGUID("{14388925-0345-436C-8F57-7F97F197548F}");
  virtual HRESULT GetSucceeded(bool& succeeded) = 0;     // 3
  virtual HRESULT GetMessage(std::string& message) = 0;  // 4

 protected:
  ~IEDMS_OperationStatus() = default;
};

// What a release answers.
struct IEDMS_ReleaseResult : IInterface {
  static constexpr GUID IID = MakeGUID("{CA244DF3-0CC1-4274-944A-8F99E6B53E2E}");
  virtual HRESULT GetStatus(IEDMS_OperationStatus** status) = 0;  // 3

 protected:
  ~IEDMS_ReleaseResult() = default;
};

// What is released: numbered text entries (1: the folder whose files form the new revision;
// 3: a second text of the caller's).
struct IEDMS_ReleaseRequest : IInterface {
  static constexpr GUID IID = MakeGUID("{B0F0F923-68F4-4446-AAF2-4DE76C690E4B}");
  virtual HRESULT SetEntry(int32_t index, const std::string& value) = 0;  // 3

 protected:
  ~IEDMS_ReleaseRequest() = default;
};

// ---- Vaults -------------------------------------------------------------------------------------

struct IEDMS_Vault : IInterface {
  static constexpr GUID IID = MakeGUID("{E4101A85-6211-4AC0-BC98-48FF2DA88B2E}");
  virtual HRESULT GetGUID(std::string& guid) = 0;  // 3
  virtual HRESULT GetHRID(std::string& hrid) = 0;  // 4
  // The revision of that GUID; nil when the vault has none.
  virtual HRESULT GetItemRevision(const std::string& revisionGUID, IULB_ItemRevision** revision) = 0;  // 5
  // The lifecycle state definition of that GUID; nil when the vault has none.
  virtual HRESULT GetLifeCycleStateDefinition(const std::string& stateGUID, IInterface** definition) = 0;  // 6
  virtual HRESULT CreateReleaseRequest(IEDMS_ReleaseRequest** request) = 0;  // 7
  // Releases the request as a new revision of the item; context may be nil.
  virtual HRESULT ReleaseItem(IULB_Item* item, IInterface* context, IEDMS_ReleaseRequest* request,
                              IEDMS_ReleaseResult** result) = 0;  // 8

 protected:
  ~IEDMS_Vault() = default;
};

// A connection to a vault server.
struct IEDMS_VaultConnection : IInterface {
  static constexpr GUID IID = MakeGUID("{BE0EF0E9-69AF-46BF-9195-BA9D534C090B}");
  virtual HRESULT Slot3() = 0;
  virtual HRESULT Slot4() = 0;
  // The identifier of the connection's vault.
  virtual HRESULT Slot5(std::string& vaultId) = 0;

 protected:
  ~IEDMS_VaultConnection() = default;
};

struct IEDMS_VaultManager : IInterface {
  static constexpr GUID IID = MakeGUID("{E9CECB30-5517-4311-8904-9BD76F005481}");
  virtual HRESULT Slot3() = 0;
  // Takes a vault connection.
  virtual HRESULT Slot4(IEDMS_VaultConnection* connection) = 0;
  virtual HRESULT Slot5() = 0;
  virtual HRESULT Slot6() = 0;
  // The vault of that identifier; nil when there is none.
  virtual HRESULT Slot7(const std::string& vaultId, IEDMS_Vault** vault) = 0;
  virtual HRESULT Slot8() = 0;
  // Takes the vault.
  virtual HRESULT Slot9(IEDMS_Vault* vault) = 0;

 protected:
  ~IEDMS_VaultManager() = default;
};

// ---- The vault file cache -------------------------------------------------------------------------

// A folder of the cache.
struct IEDMS_CacheFolder : IInterface {
  static constexpr GUID IID = MakeGUID("{4B10D170-FC54-4F61-BC4D-8C13D54199CD}");
  virtual HRESULT Slot3() = 0;
  virtual HRESULT Slot4() = 0;
  virtual HRESULT Slot5() = 0;
  virtual HRESULT Slot6() = 0;
  virtual HRESULT Slot7() = 0;
  virtual HRESULT Slot8() = 0;
  virtual HRESULT Slot9() = 0;
  virtual HRESULT Slot10() = 0;
  virtual HRESULT Slot11() = 0;
  // The folder's path on disk.
  virtual HRESULT Slot12(std::string& path) = 0;

 protected:
  ~IEDMS_CacheFolder() = default;
};

// A revision fetched into the cache.
struct IEDMS_CacheItem : IInterface {
  static constexpr GUID IID = MakeGUID("{D7C891AC-D21C-4AD7-ABFD-D940ECDF0EC0}");
  virtual HRESULT Slot3() = 0;
  virtual HRESULT Slot4() = 0;
  virtual HRESULT Slot5() = 0;
  virtual HRESULT Slot6() = 0;
  virtual HRESULT Slot7() = 0;
  virtual HRESULT Slot8() = 0;
  // The folder that holds the revision's files; nil when none.
  virtual HRESULT Slot9(IEDMS_CacheFolder** folder) = 0;

 protected:
  ~IEDMS_CacheItem() = default;
};

struct IEDMS_VaultFileCache : IInterface {
  static constexpr GUID IID = MakeGUID("{2B8F3BAD-DE9B-416B-B55B-0FA48D800986}");
  virtual HRESULT Slot3() = 0;
  virtual HRESULT Slot4() = 0;
  virtual HRESULT Slot5() = 0;
  // Fetches the revision of the vault into the cache; the host passes 1, 0 and 0 for the three
  // numbers. Nil when the revision cannot be fetched.
  virtual HRESULT Slot6(IEDMS_Vault* vault, const std::string& revisionId, int32_t a, int32_t b, int32_t c,
                        IEDMS_CacheItem** item) = 0;

 protected:
  ~IEDMS_VaultFileCache() = default;
};

// ---- The server manager and the environment configuration ------------------------------------------

struct IEDMS_ConfigurationPart;

// What the server manager's slot 11 answers: the environment configuration (service).
struct IEDMS_EnvironmentConfiguration : IInterface {
  static constexpr GUID IID = MakeGUID("{D18DCA52-3A8A-4FD1-A27F-325981A68418}");
  virtual HRESULT Slot3() = 0;
  // Its part that a configuration applies (the preferences part); nil when none.
  virtual HRESULT Slot4(IEDMS_ConfigurationPart** part) = 0;

 protected:
  ~IEDMS_EnvironmentConfiguration() = default;
};

// What the environment configuration's slot 4 answers.
struct IEDMS_ConfigurationPart : IInterface {
  static constexpr GUID IID = MakeGUID("{A0CCFE6E-A99D-4C7D-BF85-23A60F316CAF}");
  virtual HRESULT Slot3() = 0;
  virtual HRESULT Slot4() = 0;
  virtual HRESULT Slot5() = 0;
  // The part's item revision (the preferences in force); nil when none.
  virtual HRESULT Slot6(IULB_ItemRevision** revision) = 0;
  // Whether a configuration is applied.
  virtual HRESULT Slot7(bool& applied) = 0;

 protected:
  ~IEDMS_ConfigurationPart() = default;
};

// What the server manager's slot 12 answers: the current server, which decides permissions.
struct IEDMS_ZebServer : IInterface {
  static constexpr GUID IID = MakeGUID("{07D55275-72A2-48A3-BE84-AD9A70C1FF10}");
  virtual HRESULT Slot3() = 0;
  virtual HRESULT Slot4() = 0;
  virtual HRESULT Slot5() = 0;
  // Whether the user may change the panel layout.
  virtual HRESULT Slot6(bool& allowed) = 0;

 protected:
  ~IEDMS_ZebServer() = default;
};

// The login object of a signed-in session (what the server manager's slot 8 gives).
struct IEDMS_ZebLogin : IInterface {
  static constexpr GUID IID = MakeGUID("{6C1F2A9E-0B7D-4E35-A4C8-93E51D7B2F60}");
  // The signed-in user's name.
  virtual HRESULT GetUserName(std::string& name) = 0;  // 3

 protected:
  ~IEDMS_ZebLogin() = default;
};

struct IEDMS_ZebServerManager : IInterface {
  static constexpr GUID IID = MakeGUID("{DD83E9E5-B42B-4349-87F5-39540B0D1F2E}");
  virtual HRESULT Slot3() = 0;
  virtual HRESULT Slot4() = 0;
  virtual HRESULT Slot5() = 0;
  // Called with 1 when there is no current server (start-up).
  virtual HRESULT Slot6(int32_t value, IInterface** result) = 0;
  // The closing call at the end of a quit.
  virtual HRESULT Slot7() = 0;
  // The signed-in user: the current login object; nil when nobody is signed in.
  virtual HRESULT Slot8(IInterface** login) = 0;
  // The session text: a text identifying the signed-in session.
  virtual HRESULT Slot9(std::string& sessionText) = 0;
  virtual HRESULT Slot10() = 0;
  // The current environment configuration; nil when none.
  virtual HRESULT Slot11(IEDMS_EnvironmentConfiguration** configuration) = 0;
  // The current server; nil when none.
  virtual HRESULT Slot12(IEDMS_ZebServer** server) = 0;
  // The current vault connection; nil when none.
  virtual HRESULT Slot13(IEDMS_VaultConnection** connection) = 0;

 protected:
  ~IEDMS_ZebServerManager() = default;
};
