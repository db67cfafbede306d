// Design-data management: the binding to the vault library "EDMSInterface" in the System folder
// and its interfaces; lock files that mark a file as held by another computer, user or process;
// and the replacement of a file by a freshly written temporary file.
//
// The vault library is closed: the host calls its objects by slot. Where no operation name is
// known the slot number names the operation (SlotN is slot N; slots 0 to 2 are IInterface's), and
// a slot the host never calls is declared without arguments so that the later ones keep their
// places. Every operation answers a status; a failing one from the library becomes EOleError
// where the host relies on the answer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/RT_ClientServerInterface.h"
#include "platform/ComBase.h"

// ---------------------------------------------------------------------------------------------
// Interfaces of the vault library and of servers

struct IEDM_Object : IInterface {
  static constexpr GUID IID = MakeGUID("{30523C74-AFBD-4E52-8068-06C99F1BCF69}");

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

// One revision of an item.
struct IULB_ItemRevision : IEDM_ParameterizedRecord {
  static constexpr GUID IID = MakeGUID("{46310D01-75C6-4B9F-BD68-1EDA06267E1E}");

 protected:
  ~IULB_ItemRevision() = default;
};

struct IEDMS_Vault : IInterface {
  static constexpr GUID IID = MakeGUID("{E4101A85-6211-4AC0-BC98-48FF2DA88B2E}");

 protected:
  ~IEDMS_Vault() = default;
};

struct IEDMS_VaultManager : IInterface {
  static constexpr GUID IID = MakeGUID("{E9CECB30-5517-4311-8904-9BD76F005481}");
  virtual HRESULT Slot3() = 0;
  // Takes a vault connection.
  virtual HRESULT Slot4(IInterface* connection) = 0;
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
  // The part's item revision; nil when none.
  virtual HRESULT Slot6(IInterface** revision) = 0;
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
  virtual HRESULT Slot13(IInterface** connection) = 0;

 protected:
  ~IEDMS_ZebServerManager() = default;
};

// Sent to servers while a project is released to a vault.
struct IDataForProjectReleaseNotification : IInterface {
  static constexpr GUID IID = MakeGUID("{2F78CDF5-D9A9-4ED4-95C5-4439B42FBC4E}");
  virtual HRESULT GetProject(IZebProject** project) = 0;          // 3
  virtual HRESULT GetSnapshotProject(IZebProject** project) = 0;  // 4
  virtual HRESULT GetMode(int32_t& mode) = 0;                     // 5
  virtual HRESULT GetVault(IEDMS_Vault** vault) = 0;              // 6
  virtual HRESULT GetItem(IULB_Item** item) = 0;                  // 7
  virtual HRESULT GetItemRevision(IULB_ItemRevision** revision) = 0;  // 8
  virtual HRESULT GetOutputFolder(std::string& folder) = 0;       // 9
  virtual HRESULT GetAllowRelease(bool& allow) = 0;               // 10
  virtual HRESULT SetAllowRelease(bool allow) = 0;                // 11
  virtual HRESULT GetParameters(std::string& parameters) = 0;     // 12
  virtual HRESULT SetParameters(const std::string& parameters) = 0;  // 13
  virtual HRESULT GetStage(int32_t& stage) = 0;                   // 14

 protected:
  ~IDataForProjectReleaseNotification() = default;
};

// Offered by servers that show an item revision's details in a frame of their own. Both answers
// are objects of the vault's revision-aspect interfaces (the two identifiers below), nil when the
// server has none.
inline constexpr GUID kRevisionDetailsFrameIID = MakeGUID("{169572E7-60D1-4428-91DA-40901A2E6886}");
inline constexpr GUID kReleasedItemFormModalActionFactoriesIID = MakeGUID("{0DA6CD8D-C8ED-4E7D-B3BF-6EDB16E4735A}");

struct IExternalRevisionDetailsFrame : IInterface {
  static constexpr GUID IID = MakeGUID("{E9742B32-08F3-41FA-A0CE-A0816A684AA5}");
  virtual HRESULT GetRevisionDetailsFrame(IInterface** frame) = 0;                          // 3
  virtual HRESULT GetReleasedItemForm_ModalAction_FactoriesAccessible(IInterface** factories) = 0;  // 4

 protected:
  ~IExternalRevisionDetailsFrame() = default;
};

// The design workspace's message list, reached by QueryInterface on the workspace.
struct IWorkspaceMessageList : IInterface {
  static constexpr GUID IID = MakeGUID("{9E0D29FE-7A34-4ED3-B5AF-690AB5FFFBB1}");
  // Adds one message. process and parameters form the command run when the user activates it
  // (empty: none); imageIndex is the picture shown beside it.
  virtual HRESULT AddMessage(const std::string& source, const std::string& text, const std::string& origin,
                             const std::string& fileName, const std::string& process,
                             const std::string& parameters, int32_t imageIndex) = 0;

 protected:
  ~IWorkspaceMessageList() = default;
};

// The design workspace's options object. Its report kind for files locked by another user is
// kReportAsMessage (1) or kReportAsWarningBox (2), the kind ReportFileOwnedByOther takes.
struct IWorkspaceOptions : IInterface {
  static constexpr GUID IID = MakeGUID("{6B1F4C2E-8D3A-47B5-9E60-1A2C3D4E5F70}");
  virtual HRESULT GetLockedFileReportKind(int32_t& kind) = 0;

 protected:
  ~IWorkspaceOptions() = default;
};

// Reached by QueryInterface on the design workspace: its options object (nil when it has none).
struct IWorkspaceOptionsSource : IInterface {
  static constexpr GUID IID = MakeGUID("{A47D0E93-25C1-4B8F-B3D6-7E9F0A1B2C3D}");
  virtual HRESULT GetWorkspaceOptions(IWorkspaceOptions** options) = 0;

 protected:
  ~IWorkspaceOptionsSource() = default;
};

// ---------------------------------------------------------------------------------------------
// The vault library

// Its exports; each fills the one reference it is given (the caller owns it) or leaves it nil.
using TGetEDMSVaultManagerEntry = void (*)(IEDMS_VaultManager** manager);
using TGetEDMSVaultFileCacheEntry = void (*)(IInterface** cache);
using TGetEDMSZebServerManagerEntry = void (*)(IEDMS_ZebServerManager** manager);

// A binding to the library file "EDMSInterface" in a System folder (found as the shared object
// that stands for "EDMSInterface.dll"). While it is not loaded every accessor tries to load it;
// once loaded it stays loaded, and each entry is looked up once. The accessors answer nil with
// success when the library or the entry is missing, and a failure status (nil) when the library
// raised. The process is served by one binding (GetEDMSLibrary); tests build their own.
class TEDMSLibrary {
 public:
  // systemFolder answers the System folder (absolute; a relative or empty one loads nothing); it is
  // asked at each load attempt.
  explicit TEDMSLibrary(std::function<std::string()> systemFolder);
  ~TEDMSLibrary();
  TEDMSLibrary(const TEDMSLibrary&) = delete;
  TEDMSLibrary& operator=(const TEDMSLibrary&) = delete;

  bool Loaded() const;

  HRESULT GetVaultManager(IEDMS_VaultManager** manager);
  HRESULT GetVaultFileCache(IInterface** cache);
  HRESULT GetZebServerManager(IEDMS_ZebServerManager** manager);

  // True when the vault manager's slot 7 gives a vault of that identifier; false without a manager.
  bool FindVault(const std::string& vaultId);
  // Asked before the panel layout is changed. True without a server manager, without a current
  // configuration or configuration part, and (checkApplied) when no configuration is applied;
  // otherwise the current server's slot 6 decides, and without a current server the answer is false.
  bool IsPanelLayoutChangeAllowed(bool checkApplied);

 private:
  struct TState;
  std::unique_ptr<TState> F;
};

// The process-wide binding over the installation's System folder. Created on first use, never
// destroyed; the library is never unloaded.
TEDMSLibrary& GetEDMSLibrary();

HRESULT GetEDMSVaultManager(IEDMS_VaultManager** manager);
HRESULT GetEDMSVaultFileCache(IInterface** cache);
HRESULT GetEDMSZebServerManager(IEDMS_ZebServerManager** manager);
bool FindEDMSVault(const std::string& vaultId);
bool IsPanelLayoutChangeAllowed(bool checkApplied);

// True when both texts are empty, or both are not empty and equal without regard to case.
bool SameGUIDText(const std::string& a, const std::string& b);

// ---------------------------------------------------------------------------------------------
// Lock files

// Who holds a file, as its lock file names them.
struct TFileOwnershipDetails {
  std::string ComputerName;
  std::string UserName;
  std::string ProcessID;
};

// The lock file of a file: "~$" + its name + "_loc" in its folder.
std::string GetLockFileName(const std::string& fileName);

// Reads the file's lock file when there is one: lines beginning with "ComputerName", "UserName" or
// "ProcessID" (case counts) give the rest of the line after one separator character; a later line
// replaces an earlier one. True when all three values are non-empty. EFOpenError when the lock file
// exists but cannot be read.
bool ReadFileOwnershipDetails(const std::string& fileName, TFileOwnershipDetails& details);

// True when the lock file names another computer, user or process (without regard to case), giving
// that computer and user. False with empty outputs when there is no lock file or a value is missing.
// True when the check itself fails (an unreadable lock file), so that a save does not go ahead.
bool IsFileOwnedByOtherEx(const std::string& fileName, std::string& computer, std::string& user);
bool IsFileOwnedByOther(const std::string& fileName);
bool IsFileNotOwnedByOther(const std::string& fileName);

// The picture of a "[Locked File]" message in the workspace's message list.
inline constexpr int32_t kLockedFileMessageImage = 3;
inline constexpr int kReportAsMessage = 1;
inline constexpr int kReportAsWarningBox = 2;

// Tells the user that another holds the file. kReportAsMessage adds a "[Locked File]" message to
// the design workspace's message list (when there is one), whose command opens the file (left out
// when the path holds "|", which a parameter value cannot carry); kReportAsWarningBox shows a warning
// box; other kinds do nothing. A message list that fails raises EOleError.
void ReportFileOwnedByOther(const std::string& fileName, const std::string& computer, const std::string& user,
                            int kind);

// Moves a freshly written temporary file over its target:
// - the same file (equal paths, or the same device and inode): true, nothing done;
// - a target held by another (IsFileOwnedByOtherEx): reported as a message, the temporary file
//   deleted, false;
// - otherwise an open document of the target releases its data-file handle around the move; the
//   temporary file is flushed and renamed over the target in one step (copied beside the target
//   first when it lies on another file system), and the folder flushed. An existing target's
//   permissions carry over. When that fails the old target and the temporary file both stay and
//   the answer is false; a missing temporary file answers false.
// error (when given) receives a text naming what failed.
bool ReplaceFileWithTemp(const std::string& temporaryFile, const std::string& target, std::string* error = nullptr);
