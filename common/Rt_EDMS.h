// Design-data management: the binding to the vault library "EDMSInterface" in the System folder
// (its interfaces are in common/Rt_EDMSInterfaces.h) and the interfaces servers offer around it;
// lock files that mark a file as held by another computer, user or process; and the replacement
// of a file by a freshly written temporary file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/RT_ClientServerInterface.h"
#include "common/Rt_EDMSInterfaces.h"
#include "platform/ComBase.h"

// ---------------------------------------------------------------------------------------------
// Interfaces of servers around the vault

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
using TGetEDMSVaultFileCacheEntry = void (*)(IEDMS_VaultFileCache** cache);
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
  HRESULT GetVaultFileCache(IEDMS_VaultFileCache** cache);
  HRESULT GetZebServerManager(IEDMS_ZebServerManager** manager);

  // The vault manager's slot 7 for that identifier: the vault, or nil (also without a manager).
  ComPtr<IEDMS_Vault> GetVault(const std::string& vaultId);
  // True when GetVault gives a vault.
  bool FindVault(const std::string& vaultId);
  // Asked before the panel layout is changed. True without a server manager, without a current
  // configuration or configuration part, and (checkApplied) when no configuration is applied;
  // otherwise the current server's slot 6 decides, and without a current server the answer is false.
  bool IsPanelLayoutChangeAllowed(bool checkApplied);
  // Whether the server manager has a signed-in session whose login names its user (the name in
  // userName); false without a manager, without a session or without a name.
  bool SignedInUser(std::string& userName);

 private:
  struct TState;
  std::unique_ptr<TState> F;
};

// The process-wide binding over the installation's System folder. Created on first use, never
// destroyed; the library is never unloaded.
TEDMSLibrary& GetEDMSLibrary();

HRESULT GetEDMSVaultManager(IEDMS_VaultManager** manager);
HRESULT GetEDMSVaultFileCache(IEDMS_VaultFileCache** cache);
HRESULT GetEDMSZebServerManager(IEDMS_ZebServerManager** manager);
ComPtr<IEDMS_Vault> GetEDMSVault(const std::string& vaultId);
bool FindEDMSVault(const std::string& vaultId);
bool IsPanelLayoutChangeAllowed(bool checkApplied);
bool EDMSSignedInUser(std::string& userName);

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
