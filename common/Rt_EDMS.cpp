/*
 * Binds at run time to the vault library, reads the lock files that say who holds a file, and puts
 * a finished temporary file in place of its target. The binding loads the library on demand, looks
 * an entry up by name and calls it with exceptions turned into status codes; the vault, layout and
 * sign-in questions build on its getters. The lock check decodes a small text file and compares
 * its three values with this computer, user and process. The replacement first rules out that both
 * paths are one file, then asks the lock check, and only then moves the file, while an open
 * document lets go of its data-file handle.
 */
#include "common/Rt_EDMS.h"

#include <cstdio>
#include <mutex>
#include <random>
#include <string_view>
#include <vector>

#include "platform/SafeCall.h"
#include "common/RT_StrUtils.h"
#include "common/Rt_Locations.h"
#include "common/Rt_RuntimeUtils.h"
#include "base/RT_Text.h"
#include "common/rt_FileUtil.h"
#include "platform/CodePages.h"
#include "platform/DynamicLibrary.h"
#include "platform/FileSystem.h"
#include "platform/FileText.h"
#include "platform/DebugOutput.h"

using platform_fs::TEntryInfo;
using platform_fs::TEntryKind;

// ---------------------------------------------------------------------------------------------
// The vault library

struct TEDMSLibrary::TState {
  std::function<std::string()> SystemFolder;
  // Guards Library and the Bound and Address of the entries. It is not recursive and is held while
  // SystemFolder runs and the library loads, so neither may call back into this binding on the
  // same thread.
  mutable std::mutex Lock;
  TDynamicLibrary Library;

  struct TEntry {
    const char* Name;
    // Tells "not looked up yet" from "looked up and missing", which a null Address alone could
    // not.
    bool Bound = false;
    void* Address = nullptr;
  };
  TEntry VaultManager{"API_GetEDMS_VaultManager"};
  TEntry VaultFileCache{"API_GetEDMS_VaultFileCache"};
  TEntry ZebServerManager{"API_GetEDMS_ZebServerManager"};

  // The entry's address, loading the library first when needed; null when either is missing.
  void* Bind(TEntry& entry) {
    std::lock_guard<std::mutex> lock(Lock);
    // A failed load is not remembered: each later call asks for the folder and tries again until
    // one succeeds.
    if (!Library.Loaded()) {
      // Only from a known folder: a relative one would take the library from the working folder.
      const std::string folder = SystemFolder();
      if (folder.empty() || folder[0] != '/') return nullptr;
      const std::string file = FindSharedLibraryFile(IncludeTrailingPathDelimiter(folder) + "EDMSInterface.dll");
      if (file.empty() || !Library.Load(file)) return nullptr;
    }
    // The result is kept even when the symbol is missing, so an absent entry stays null for the
    // life of the binding.
    if (!entry.Bound) {
      entry.Address = Library.Symbol(entry.Name);
      entry.Bound = true;
    }
    return entry.Address;
  }

  // TEntryFn must be the exact signature of the export behind the entry, since the cast below
  // cannot check it. Bind gives up the lock before the export is called, so the export itself may
  // use the binding again.
  template <class TEntryFn, class T>
  HRESULT Get(TEntry& entry, T** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // A missing library or entry skips the call and still counts as success with a null result, so
    // callers have to test the pointer as well as the status.
    const HRESULT status = SafeCall([&] {
      if (const auto fn = reinterpret_cast<TEntryFn>(Bind(entry))) fn(out);
    });
    // An export may have written its result before it raised; the caller must not see that pointer
    // together with a failure.
    if (Failed(status)) *out = nullptr;
    return status;
  }
};

TEDMSLibrary::TEDMSLibrary(std::function<std::string()> systemFolder) : F(std::make_unique<TState>()) {
  F->SystemFolder = std::move(systemFolder);
}

// Defined here, where TState is complete, because the unique_ptr cannot delete the type that the
// header only declares.
TEDMSLibrary::~TEDMSLibrary() = default;

// Only reports the present state; unlike the getters it makes no attempt to load.
bool TEDMSLibrary::Loaded() const {
  std::lock_guard<std::mutex> lock(F->Lock);
  return F->Library.Loaded();
}

HRESULT TEDMSLibrary::GetVaultManager(IEDMS_VaultManager** manager) {
  return F->Get<TGetEDMSVaultManagerEntry>(F->VaultManager, manager);
}

HRESULT TEDMSLibrary::GetVaultFileCache(IEDMS_VaultFileCache** cache) {
  return F->Get<TGetEDMSVaultFileCacheEntry>(F->VaultFileCache, cache);
}

HRESULT TEDMSLibrary::GetZebServerManager(IEDMS_ZebServerManager** manager) {
  return F->Get<TGetEDMSZebServerManagerEntry>(F->ZebServerManager, manager);
}

// A missing library gives a null vault, while a failure status from the getter or the manager is
// raised by OleCheck. FindVault passes that exception on, so its false means "no such vault or no
// manager" and not "the question failed".
ComPtr<IEDMS_Vault> TEDMSLibrary::GetVault(const std::string& vaultId) {
  ComPtr<IEDMS_VaultManager> manager;
  OleCheck(GetVaultManager(manager.Put()));
  ComPtr<IEDMS_Vault> vault;
  if (manager) OleCheck(manager->Slot7(vaultId, vault.Put()));
  return vault;
}

bool TEDMSLibrary::FindVault(const std::string& vaultId) { return static_cast<bool>(GetVault(vaultId)); }

// Walks from manager to configuration to part, and a null at one of these steps means nothing
// restricts the layout, hence true. A failure status raises instead of being taken for an answer.
bool TEDMSLibrary::IsPanelLayoutChangeAllowed(bool checkApplied) {
  ComPtr<IEDMS_ZebServerManager> manager;
  OleCheck(GetZebServerManager(manager.Put()));
  if (!manager) return true;
  ComPtr<IEDMS_EnvironmentConfiguration> configuration;
  OleCheck(manager->Slot11(configuration.Put()));
  if (!configuration) return true;
  ComPtr<IEDMS_ConfigurationPart> part;
  OleCheck(configuration->Slot4(part.Put()));
  if (!part) return true;
  // Without checkApplied the applied state is not asked for, and the server decides even if the
  // configuration is not applied.
  if (checkApplied) {
    bool applied = false;
    OleCheck(part->Slot7(applied));
    if (!applied) return true;
  }
  ComPtr<IEDMS_ZebServer> server;
  OleCheck(manager->Slot12(server.Put()));
  // From here on a configuration part exists, so a missing server means that nobody can give
  // permission, and the answer turns from true to false.
  if (!server) return false;
  bool allowed = false;
  OleCheck(server->Slot6(allowed));
  return allowed;
}

// Uses Failed where the neighbouring methods use OleCheck, so a failing status reads as "not
// signed in" and raises nothing.
bool TEDMSLibrary::SignedInUser(std::string& userName) {
  userName.clear();
  ComPtr<IEDMS_ZebServerManager> manager;
  if (Failed(GetZebServerManager(manager.Put())) || !manager) return false;
  ComPtr<IInterface> login;
  if (Failed(manager->Slot8(login.Put())) || !login) return false;
  ComPtr<IEDMS_ZebLogin> named = login.As<IEDMS_ZebLogin>();
  // A failed GetUserName may have left part of a name, which would otherwise make the result true.
  if (!named || Failed(named->GetUserName(userName))) userName.clear();
  return !userName.empty();
}

// The object is deliberately left allocated: destroying it at exit could unload the library while
// interfaces obtained from it are still held. The initialisation of a local static is thread-safe,
// so concurrent first calls share one binding.
TEDMSLibrary& GetEDMSLibrary() {
  static TEDMSLibrary* const library = new TEDMSLibrary([] { return SpecialFolder_KorvanSystem(); });
  return *library;
}

HRESULT GetEDMSVaultManager(IEDMS_VaultManager** manager) { return GetEDMSLibrary().GetVaultManager(manager); }

HRESULT GetEDMSVaultFileCache(IEDMS_VaultFileCache** cache) { return GetEDMSLibrary().GetVaultFileCache(cache); }

HRESULT GetEDMSZebServerManager(IEDMS_ZebServerManager** manager) {
  return GetEDMSLibrary().GetZebServerManager(manager);
}

ComPtr<IEDMS_Vault> GetEDMSVault(const std::string& vaultId) { return GetEDMSLibrary().GetVault(vaultId); }

bool FindEDMSVault(const std::string& vaultId) { return GetEDMSLibrary().FindVault(vaultId); }

bool IsPanelLayoutChangeAllowed(bool checkApplied) { return GetEDMSLibrary().IsPanelLayoutChangeAllowed(checkApplied); }

bool EDMSSignedInUser(std::string& userName) { return GetEDMSLibrary().SignedInUser(userName); }

// Compares plain text without parsing, so the same identifier with and without braces counts as
// different.
bool SameGUIDText(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return a.empty() && b.empty();
  return SameText(a, b);
}

// ---------------------------------------------------------------------------------------------
// Lock files

namespace {

// Lock files are a few lines; anything this large is not one.
constexpr std::size_t kMaxLockFileSize = 1 << 20;

// Text of a lock file: a byte-order mark selects UTF-8 or UTF-16; without one, valid UTF-8 is kept
// and anything else read as Windows-1252.
std::string DecodeLockText(std::string_view bytes) {
  // The mark itself is cut off, as it would otherwise stand before the first key and keep that
  // line from matching.
  if (bytes.starts_with("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
  if (bytes.starts_with("\xFF\xFE")) return Utf16BytesToUtf8(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return Utf16BytesToUtf8(bytes.substr(2), true);
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return AnsiToUtf8(bytes);
}

// The value of a line beginning with the key: the rest after one separator character.
bool ReadLockValue(std::string_view line, std::string_view key, std::string& value) {
  if (!line.starts_with(key)) return false;
  std::size_t pos = key.size();
  // Steps over one whole code point, so a separator of several bytes is not split. For
  // "UserName=Ann" pos goes from 8 to 9 and the value is "Ann"; a line of just "UserName" matches
  // with an empty value.
  if (pos < line.size()) NextUtf8CodePoint(line, pos);
  value = std::string(line.substr(std::min(pos, line.size())));
  return true;
}

// Tells whether a path survives unchanged as a parameter value. The ends are compared as unsigned
// char because a name that begins or ends with a non-ASCII letter has bytes above 127, which a
// signed char would make negative and so reject.
bool CanCarryAsParameterValue(const std::string& text) {
  if (text.empty()) return false;
  if (text.find('|') != std::string::npos || text.find('\0') != std::string::npos) return false;
  // Parameter values are trimmed of blanks and control characters at both ends.
  return static_cast<unsigned char>(text.front()) > 32 && static_cast<unsigned char>(text.back()) > 32;
}

}  // namespace

// For "/w/a.txt" this gives "/w/~$a.txt_loc"; a bare "a.txt" gives "~$a.txt_loc", relative to the
// working folder.
std::string GetLockFileName(const std::string& fileName) {
  return ExtractFilePath(fileName) + "~$" + ExtractFileName(fileName) + "_loc";
}

// When the answer is false, details may still hold the values that were found, so callers should
// use them only after true.
bool ReadFileOwnershipDetails(const std::string& fileName, TFileOwnershipDetails& details) {
  details = TFileOwnershipDetails();
  const std::string lockFile = GetLockFileName(fileName);
  TEntryInfo info;
  if (!platform_fs::GetEntryInfo(lockFile, info, false)) return false;
  std::string bytes;
  std::string error;
  if (!platform_fs::ReadFileHead(lockFile, kMaxLockFileSize, bytes, error)) throw EFOpenError(error);
  // Reading stops at the limit, so a full buffer cannot be told from a cut-off file; one of
  // exactly 1048576 bytes is refused too.
  if (bytes.size() == kMaxLockFileSize) throw EFOpenError("The lock file \"" + lockFile + "\" is too large");
  const std::string text = DecodeLockText(bytes);
  std::string_view rest(text);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    // Lines may end in CR LF; a CR left on the value would make the comparison with the local
    // names fail.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!ReadLockValue(line, "ComputerName", details.ComputerName) && !ReadLockValue(line, "UserName", details.UserName))
      ReadLockValue(line, "ProcessID", details.ProcessID);
  }
  return !details.ComputerName.empty() && !details.UserName.empty() && !details.ProcessID.empty();
}

bool IsFileOwnedByOtherEx(const std::string& fileName, std::string& computer, std::string& user) {
  computer.clear();
  user.clear();
  try {
    TFileOwnershipDetails details;
    if (!ReadFileOwnershipDetails(fileName, details)) return false;
    computer = details.ComputerName;
    user = details.UserName;
    // The three must match together: the same user on the same computer in a second process still
    // counts as another holder.
    const bool own = SameText(details.ComputerName, GetLocalComputerName()) && SameText(details.UserName, GetLocalUserName()) &&
                     SameText(details.ProcessID, std::to_string(platform_fs::GetCurrentProcessId()));
    return !own;
  } catch (...) {
    return true;
  }
}

bool IsFileOwnedByOther(const std::string& fileName) {
  std::string computer;
  std::string user;
  return IsFileOwnedByOtherEx(fileName, computer, user);
}

// Also false when the lock file cannot be read, because the check then reports the file as held.
bool IsFileNotOwnedByOther(const std::string& fileName) { return !IsFileOwnedByOther(fileName); }

void ReportFileOwnedByOther(const std::string& fileName, const std::string& computer, const std::string& user,
                            int kind) {
  const std::string name = ExtractFileName(fileName);
  if (kind == kReportAsMessage) {
    // Without a workspace or a message list the report is dropped silently; only a failing
    // AddMessage raises.
    ComPtr<IZebWorkSpace> workspace;
    if (Failed(GetWorkspace(workspace.Put())) || !workspace) return;
    ComPtr<IWorkspaceMessageList> messages = workspace.As<IWorkspaceMessageList>();
    if (!messages) return;
    const std::string text =
        name + " is used by " + user + " on " + computer + ". You will not be able to save your changes.";
    // The message itself is still added for a path that cannot be a parameter value; it just
    // carries no command.
    const bool withCommand = CanCarryAsParameterValue(fileName);
    OleCheck(messages->AddMessage("[Locked File]", text, GetProductName(), fileName,
                                  withCommand ? "WorkspaceManager:OpenObject" : "",
                                  withCommand ? "FileName=" + fileName : "", kLockedFileMessageImage));
  } else if (kind == kReportAsWarningBox) {
    ShowWarningBox(name + " is used and locked by " + user + " on " + computer + ".\n" +
                "You will not be able to save your changes.");
  }
}

// ---------------------------------------------------------------------------------------------
// Replacing a file by a temporary file

namespace {

// A bare file name has an empty folder part, and "./" gives the folder flush and the copy's path
// something to work on.
std::string FolderOf(const std::string& path) {
  const std::string folder = ExtractFilePath(path);
  return folder.empty() ? "./" : folder;
}

// Gives the temporary file the target's name in one step. On failure both files are as before.
bool MoveOver(const std::string& temporaryFile, const std::string& target, std::string& error) {
  TEntryInfo temp;
  if (!platform_fs::GetEntryInfo(temporaryFile, temp, false)) {
    error = "The temporary file \"" + temporaryFile + "\" does not exist; \"" + target + "\" was not replaced";
    return false;
  }
  if (temp.Kind != TEntryKind::File) {
    error = "The temporary file \"" + temporaryFile + "\" is not a regular file; \"" + target + "\" was not replaced";
    return false;
  }
  // The target's own permissions; a link at the target is replaced, so what it leads to counts for nothing.
  TEntryInfo old;
  const uint32_t permissions =
      platform_fs::GetEntryInfo(target, old, false) && old.Kind == TEntryKind::File ? old.Permissions : temp.Permissions;
  // The content must reach the disk before the rename; otherwise a crash could leave the target's
  // name on an incomplete file.
  if (!platform_fs::SyncFile(temporaryFile, error)) return false;
  std::string ignored;
  // Failing to set the permissions is only logged, since the new content matters more than its
  // mode.
  if (permissions != temp.Permissions && !platform_fs::SetPermissions(temporaryFile, permissions, ignored))
    OutputDebugString("\"" + target + "\" keeps the permissions of its new content: " + ignored);

  const std::string folder = FolderOf(target);
  switch (platform_fs::RenameEntry(temporaryFile, target, error)) {
    case platform_fs::TRenameResult::Done:
      // The target has already been replaced at this point, so a failed folder flush is logged and
      // does not turn the answer into false.
      if (!platform_fs::SyncFolder(folder, ignored))
        OutputDebugString("The folder of \"" + target + "\" cannot be synchronised: " + ignored);
      return true;
    case platform_fs::TRenameResult::Failed:
      return false;
    case platform_fs::TRenameResult::CrossDevice:
      break;
  }

  // Another file system: a copy beside the target takes its name, then the temporary file goes.
  std::random_device random;
  std::string copy;
  std::string copyError;
  bool copied = false;
  // Each attempt draws a new name, so a leftover file with the same name costs only a retry. With
  // the number 0x1A2B, "/w/a.txt" is copied to "/w/.a.txt.00001A2B.tmp". Other copy failures are
  // retried as well, and copyError keeps the last one.
  for (int attempt = 0; attempt < 20 && !copied; ++attempt) {
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(random()));
    copy = folder + "." + ExtractFileName(target) + "." + hex + ".tmp";
    copied = platform_fs::CopyFileToNew(temporaryFile, copy, permissions, copyError);
  }
  if (!copied) {
    error = "Cannot copy \"" + temporaryFile + "\" beside \"" + target + "\": " + copyError;
    return false;
  }
  // The copy lies in the target's own folder, so this rename can again swap the content in one
  // step. If it fails, only the copy is removed and the temporary file keeps the new content.
  if (platform_fs::RenameEntry(copy, target, error) != platform_fs::TRenameResult::Done) {
    error = "Cannot replace \"" + target + "\" with \"" + temporaryFile + "\": " + error;
    platform_fs::RemoveFile(copy, ignored);
    return false;
  }
  platform_fs::SyncFolder(folder, ignored);
  // Removed only once the target has its new content; a failure here leaves a stray file but does
  // not change the answer.
  platform_fs::RemoveFile(temporaryFile, ignored);
  return true;
}

}  // namespace

bool ReplaceFileWithTemp(const std::string& temporaryFile, const std::string& target, std::string* error) {
  std::string text;
  // Sets the caller's error text on each return path and empties it on success, so a text from an
  // earlier call cannot linger.
  const auto answer = [&](bool ok) {
    if (error) *error = ok ? std::string() : text;
    return ok;
  };
  try {
    if (temporaryFile == target) return answer(true);
    TEntryInfo temp;
    TEntryInfo old;
    // Catches one file reached through two paths. This has to come before the lock check, whose
    // branch deletes the temporary file and would here delete the target itself.
    if (platform_fs::GetEntryInfo(temporaryFile, temp, true) && platform_fs::GetEntryInfo(target, old, true) &&
        temp.Device == old.Device && temp.Inode == old.Inode)
      return answer(true);

    std::string computer;
    std::string user;
    if (IsFileOwnedByOtherEx(target, computer, user)) {
      text = "\"" + target + "\" is used by " + user + " on " + computer + "; it was not replaced";
      // A message list that raises must not hide the real outcome, so its error is only appended
      // to the text.
      try {
        ReportFileOwnedByOther(target, computer, user, kReportAsMessage);
      } catch (const std::exception& e) {
        text += " (the message could not be shown: " + std::string(e.what()) + ")";
      }
      if (platform_fs::GetEntryInfo(temporaryFile, temp, false) && temp.Kind != TEntryKind::Folder) {
        // Not replaced, which the text above tells; a temporary left behind is harmless.
        std::string ignored;
        platform_fs::RemoveFile(temporaryFile, ignored);
      }
      return answer(false);
    }

    // With no client, or when the search fails, the target is treated as not open and the move
    // goes ahead without a document.
    ComPtr<IServerDocument> document;
    if (ComPtr<IClient> client = GetClient()) {
      if (Failed(client->FindOpenDocument(target, document.Put()))) document = nullptr;
    }
    if (document) document->ReleaseDataFileHandle();
    bool ok = false;
    try {
      ok = MoveOver(temporaryFile, target, text);
    } catch (...) {
      // The document gets its handle back on this path too, before the exception goes on to the
      // outer handler, which turns a std::exception into false and a text.
      if (document) document->AcquireDataFileHandle();
      throw;
    }
    if (document) document->AcquireDataFileHandle();
    return answer(ok);
  } catch (const std::exception& e) {
    text = "Cannot replace \"" + target + "\" with \"" + temporaryFile + "\": " + e.what();
    return answer(false);
  }
}
