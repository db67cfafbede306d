/*
 * Runs the client's start: it settles pending extension changes, turns installation files into
 * server records, loads their resources and reads the user's files. InitializeFromIni fixes the
 * order, because extension folders must be moved or deleted before their files are read, and
 * servers must be installed before resources are loaded. One listing of the system installation
 * files is handed through all the steps. FInstallationRead is set only at the end and is what lets
 * SaveToIni write. Updated extensions wait in FPluginsToUpdate until StartupComplete runs their
 * last action.
 */
#include "client/ClientRegistry.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <unordered_set>

#include "catalog/CommandTrees.h"
#include "catalog/ProductInfo.h"
#include "client/ResourceAllocation.h"
#include "catalog/ResourceCache.h"
#include "catalog/ResourceFiles.h"
#include "catalog/ResourceUpdates.h"
#include "common/CommonFileUtils.h"
#include "platform/SafeCall.h"
#include "base/RT_Text.h"
#include "common/Rt_Locations.h"
#include "common/Rt_RuntimeUtils.h"
#include "platform/AtomicFile.h"
#include "platform/FolderListing.h"
#include "platform/PathParts.h"
#include "platform/gui/Forms.h"
#include "preferences/ExtensionFolders.h"
#include "preferences/PluginsRegistry.h"
#include "preferences/SystemPreferences.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPlatformServer = "Client";
constexpr const char* kDefaultWorkspaceManager = "Default_WorkspaceManager";
constexpr const char* kDefaultEditorKind = "DefaultEditor";
constexpr const char* kUserResourceFile = "ZEB.RCS";
constexpr const char* kAllocationFile = "ZEB.RAF";

bool IsInstallationFileName(std::string_view path) { return SameText(platform_fs::PathExtension(path), ".ins"); }

// The folder's entries that `keep` accepts, in name order without regard to case (ties in byte
// order); nothing when it cannot be listed. The listing is the process's shared one.
template <class Keep>
std::vector<const platform_fs::TListedEntry*> SortedEntries(const platform_fs::TFolderListing* listing, Keep keep) {
  // The pointers lead into the listing, so the caller must keep it alive while using the result.
  std::vector<const platform_fs::TListedEntry*> entries;
  if (!listing) return entries;
  for (const platform_fs::TListedEntry& entry : listing->Entries())
    if (keep(entry)) entries.push_back(&entry);
  // A single name outside ASCII sends the whole set to the CompareText sort, so that one ordering
  // rule holds for all entries.
  const bool ascii = std::all_of(entries.begin(), entries.end(), [](const auto* entry) { return IsAscii(entry->Name); });
  if (!ascii) {
    std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) {
      const int c = CompareText(a->Name, b->Name);
      return c != 0 ? c < 0 : a->Name < b->Name;
    });
    return entries;
  }
  // ASCII names compare as CompareText compares them by their lower-case forms, made once each.
  std::vector<std::pair<std::string, const platform_fs::TListedEntry*>> keyed;
  keyed.reserve(entries.size());
  for (const auto* entry : entries) keyed.emplace_back(AsciiLowerCase(entry->Name), entry);
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    const int c = a.first.compare(b.first);
    return c != 0 ? c < 0 : a.second->Name < b.second->Name;
  });
  for (size_t i = 0; i < keyed.size(); ++i) entries[i] = keyed[i].second;
  return entries;
}

// The kinds of entries come from the listing itself where the file system tells them (no call per
// entry); a link is followed only to see whether it leads to a regular file.
void CollectInstallationFiles(const std::string& folder, bool recursive, std::vector<std::string>& files) {
  // Walks depth first, with files and subfolders mixed in name order. The resulting order matters,
  // since InstallAllServers keeps the first record of a name.
  const auto listing = platform_fs::ListFolderShared(folder);
  // A link to a folder does not count as a folder here, so the recursion cannot run in circles
  // through links.
  const auto isFolder = [&](const platform_fs::TListedEntry& entry) {
    return !listing->IsLink(entry) && listing->IsFolder(entry);
  };
  const auto wanted = [&](const platform_fs::TListedEntry& entry) {
    return IsInstallationFileName(entry.Name) || (recursive && isFolder(entry));
  };
  // A folder that cannot be listed gives a null listing; SortedEntries then returns nothing and
  // neither lambda touches the pointer.
  for (const platform_fs::TListedEntry* entry : SortedEntries(listing.get(), wanted)) {
    // This test comes first, so a folder whose own name ends in ".ins" is searched when recursive.
    // Without recursion the regular file test below drops it.
    if (recursive && isFolder(*entry)) {
      CollectInstallationFiles(platform_fs::PathJoin(folder, entry->Name), true, files);
      continue;
    }
    if (IsInstallationFileName(entry->Name) && listing->IsRegularFile(*entry))
      files.push_back(platform_fs::PathJoin(folder, entry->Name));
  }
}

fs::path NormalFolderPath(const std::string& path) {
  // Trailing separators go first, because filename, parent_path and stem would otherwise see an
  // empty last part. "/a/b/../c/" becomes "/a/c", while a lone "/" is kept.
  std::string text = path;
  while (text.size() > 1 && (text.back() == '/' || text.back() == '\\')) text.pop_back();
  std::error_code error;
  const fs::path absolute = fs::absolute(fs::path(text), error);
  return (error ? fs::path(text) : absolute).lexically_normal();
}

// True when the path names an entry directly inside the extensions folder that is not itself a
// symbolic link (the folder need not exist).
bool IsDirectExtensionFolder(const fs::path& path, const fs::path& extensions) {
  const std::string name = path.filename().string();
  if (name.empty() || name == "." || name == "..") return false;
  std::error_code error;
  // Only the parent is resolved through links, and the entry itself is not, so that the last test
  // can still see whether it is a link.
  const fs::path parent = fs::weakly_canonical(path.parent_path(), error);
  // The second look at error is for the call on the extensions folder, which runs in the middle of
  // this condition.
  if (error || parent != fs::weakly_canonical(extensions, error) || error) return false;
  // A path that does not exist passes as well, which an update needs for a target folder that is
  // not there yet.
  return !fs::is_symlink(fs::symlink_status(path, error));
}

bool EndsWithUpdateExtension(const fs::path& path) { return SameText(path.extension().string(), ".Update"); }

bool FolderExists(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

std::string ItemText(IPluginsRegistryItem& item, HRESULT (IPluginsRegistryItem::*get)(std::string&)) {
  std::string text;
  OleCheck((item.*get)(text));
  return text;
}

// The exit code of a start that a fatal error ended.
constexpr int kFailedStartExitCode = 1;

// Ends the start that cannot go on: the main loop ends at once and the program with exit code 1.
void TerminateApplication() {
  // Posting the quit message returns at once, so the caller must still leave the start by itself.
  if (gui::Application) gui::PostQuitMessage(kFailedStartExitCode);
}

std::string ProductImplementingServerName() {
  TProductInfo* product = GetProductInfo();
  // An empty name makes InstallAllServers keep the default workspace manager.
  return product ? product->ImplementingServerName() : std::string();
}

// The servers whose resources load at start, in order, each once.
struct TLoadList {
  std::vector<TServerRecord*> list;
  std::unordered_set<const TServerRecord*> listed;

  // Adds without looking for an earlier entry, so a record can stand twice. It is still entered in
  // listed, which keeps AppendDependencies from adding it again.
  void Append(TServerRecord* record) {
    list.push_back(record);
    listed.insert(record);
  }
  // A null record is refused like a repeated one, so lookups can be passed in unchecked.
  bool AppendUnique(TServerRecord* record) {
    if (!record || !listed.insert(record).second) return false;
    list.push_back(record);
    return true;
  }
  // Appends the record's dependencies (ResourceDependencies, then UpdatingResourcesServers) that are
  // installed, not the record itself and not listed yet, each followed at once by its own.
  void AppendDependencies(const TServerRecord& record) {
    TInstalledServers& servers = InstalledServers();
    for (const std::vector<std::string>* names : {&record.ResourceDependencies, &record.UpdatingResourcesServers})
      for (const std::string& name : *names) {
        TServerRecord* other = servers.GetState_Editor_ByName(name);
        // The record is entered before its own dependencies are followed, which ends cycles: if A
        // needs B and B needs A, B is added once and A is then refused.
        if (other && other != &record && AppendUnique(other)) AppendDependencies(*other);
      }
  }
};

void ReadUserResourceFile(const std::string& path) {
  std::error_code error;
  // A missing file is no error: a user without saved resources simply has none to read.
  if (path.empty() || !fs::is_regular_file(path, error)) return;
  // Called here as well as in LoadResourcesWithCache, because ImportUserRCS can come here on its
  // own. It therefore has to bear repeated calls.
  RegisterServerResourceClasses();
  TRCSFile file(path);
  file.Parse(false, false, TFileTokenizer::TMode::Normal, false);
}

}  // namespace

std::vector<std::string> ListInstallationFiles(const std::string& folder, bool recursive) {
  std::vector<std::string> files;
  if (!folder.empty()) CollectInstallationFiles(folder, recursive, files);
  return files;
}

// ---- Construction ---------------------------------------------------------------------------------

TClientRegistry::TClientRegistry() {
  // No product, no such value and an exception all answer false, so a failing lookup does not
  // throw into the code that asks.
  SetPlatformVersionQuery([](const std::string& platform, std::string& version) {
    try {
      TProductInfo* product = GetProductInfo();
      return product && product->TryGetValue("Platforms", platform, version);
    } catch (const std::exception&) {
      return false;
    }
  });
}

TClientRegistry::~TClientRegistry() { SetPlatformVersionQuery({}); }

IPluginsRegistry* TClientRegistry::PluginsRegistry() {
  // Created at the first request and then kept, unless SetPluginsRegistry put one in before. The
  // returned pointer is borrowed from the field.
  if (!FPluginsRegistry) FPluginsRegistry = CreatePluginsRegistry();
  return FPluginsRegistry.Get();
}

void TClientRegistry::SetPluginsRegistry(IPluginsRegistry* registry) { FPluginsRegistry = registry; }

// ---- Installation files ---------------------------------------------------------------------------

std::string TClientRegistry::CompleteInstallationPath(const std::string& nameOrPath) {
  // Any separator makes the text a path, taken without adding an extension. A bare "ZEB" becomes
  // "ZEB.INS" in the System folder, whose text must end in a separator because the name is
  // appended directly.
  if (nameOrPath.find_first_of("/\\") != std::string::npos) return platform_fs::PathAbsolute(nameOrPath);
  std::string name = nameOrPath;
  if (platform_fs::PathExtension(name).empty()) name += ".INS";
  return ResolveFileNameCase(SpecialFolder_KorvanSystem() + name);
}

namespace {

// The folder whose installation files are read in place of the System folder's, or nothing: the
// localised-resources preference is off, there is no such folder, or it is the System folder itself
// (which holds no localised copy).
std::string LocalizedInstallationFolder() {
  if (!GetSystemPreferences().UseLocalizedResources) return {};
  std::string folder = GetLocalizedResourcesFolder();
  if (folder.empty() || IsSameFolder(folder, SpecialFolder_KorvanSystem())) return {};
  return folder;
}

std::unique_ptr<TServerRecord> ReadCompletedInstallationFile(const std::string& path, const TInsReadOptions& options,
                                                             const std::string& localizedFolder) {
  if (!localizedFolder.empty()) {
    // The localised copy is matched by file name alone, whatever folder the original lies in.
    const std::string localized = ResolveFileNameCase(localizedFolder + std::string(platform_fs::PathFileName(path)));
    std::error_code error;
    // The original path goes along as the second argument, so the reader knows which file the
    // localised one stands for.
    if (fs::is_regular_file(localized, error)) return ReadServerInsFile(localized, path, options);
  }
  return ReadServerInsFile(path, path, options);
}

}  // namespace

std::unique_ptr<TServerRecord> TClientRegistry::ReadInstallationFile(const std::string& nameOrPath,
                                                                     const TInsReadOptions& options) {
  // The preference and the folder are looked up anew on each call; ReadFolderInstallationFiles
  // does this once for a whole batch.
  return ReadCompletedInstallationFile(CompleteInstallationPath(nameOrPath), options, LocalizedInstallationFolder());
}

TServerRecord* TClientRegistry::InstallServer(const std::string& nameOrPath, const TInsReadOptions& options) {
  std::unique_ptr<TServerRecord> record = ReadInstallationFile(nameOrPath, options);
  return record ? InstallServer(std::move(record)) : nullptr;
}

TServerRecord* TClientRegistry::InstallServer(std::unique_ptr<TServerRecord> record) {
  // Ownership of the record moves to the list of installed servers, and the caller gets a plain
  // pointer back.
  return InstalledServers().AddServer(std::move(record));
}

std::vector<std::string> TClientRegistry::ListSystemInstallationFiles() const {
  const bool tree = IsPrefFolderLayout();
  // The tree is searched from two parent_path steps up. For "/opt/app/bin/" the first step only
  // drops the final separator, giving "/opt/app/"; without that separator the result is "/opt/".
  const std::string folder = tree ? fs::path(GetProgramFolder()).parent_path().parent_path().string() + "/"
                                  : SpecialFolder_KorvanSystem();
  return ListInstallationFiles(folder, tree);
}

std::string TClientRegistry::LocateInstallationFile(const std::string& name) const {
  return LocateInstallationFile(name, ListSystemInstallationFiles());
}

std::string TClientRegistry::LocateInstallationFile(const std::string& name,
                                                    const std::vector<std::string>& listing) const {
  // The first file with the name wins, compared without regard to case. When nothing is found the
  // name comes back unchanged, so callers must test the result, as InstallRequiredServer does with
  // is_regular_file.
  for (const std::string& file : listing)
    if (SameText(platform_fs::PathFileName(file), name)) return file;
  // Outside the tree layout the listing holds every installation file of the System folder: one of
  // that name is not there.
  const bool bareName = name.find_first_of("/\\") == std::string::npos;
  if (!IsPrefFolderLayout() && bareName && IsInstallationFileName(name)) return name;
  // Not an installation file by extension: looked for by name in the System folder itself.
  const std::string direct = ResolveFileNameCase(SpecialFolder_KorvanSystem() + name);
  std::error_code error;
  return fs::is_regular_file(direct, error) ? direct : name;
}

bool TClientRegistry::InstallRequiredServer(const std::string& name, bool needsDefaultEditor, bool required) {
  return InstallRequiredServer(name, needsDefaultEditor, required, ListSystemInstallationFiles());
}

bool TClientRegistry::InstallRequiredServer(const std::string& name, bool needsDefaultEditor, bool required,
                                            const std::vector<std::string>& listing) {
  const std::string file = LocateInstallationFile(name, listing);
  std::error_code error;
  bool result = false;
  if (fs::is_regular_file(file, error)) {
    TServerRecord* record = nullptr;
    try {
      record = InstallServer(file);
    } catch (const std::exception&) {
      record = nullptr;  // a broken installation file is a failed installation
    }
    if (!record) {
      // A file that exists but does not load is reported even if the server is not required; a
      // missing file is reported only if it is.
      ShowErrorBox("Fatal error loading " + name + "! Application will now terminate.");
      return false;
    }
    result = true;
  } else {
    if (required) ShowErrorBox("Fatal error: Cannot locate " + name + "! Application will now terminate.");
    return false;
  }
  // The window kind is looked for among all installed servers, so this must come after the record
  // was added.
  if (needsDefaultEditor && result && !InstalledServers().GetState_WindowKind_ByName(kDefaultEditorKind)) {
    ShowErrorBox("Fatal error loading " + name + "! Could not find " + kDefaultEditorKind +
                 " window kind definition. Application will now terminate.");
    return false;
  }
  return result;
}

std::vector<std::unique_ptr<TServerRecord>> TClientRegistry::ReadFolderInstallationFiles(
    const std::vector<std::string>& files) {
  std::vector<std::unique_ptr<TServerRecord>> records;
  // The preference and the localised folder stay as they are while the files are read: they are
  // looked at once, at the first file.
  std::optional<std::string> localizedFolder;
  for (const std::string& file : files) {
    // Each file has its own try block: a broken one is reported and left out, and the rest are
    // still read.
    try {
      const std::string path = CompleteInstallationPath(file);
      // An optional that holds an empty string means the lookup was made and no localised folder
      // applies, so it is not repeated for the next file.
      if (!localizedFolder) localizedFolder = LocalizedInstallationFolder();
      if (std::unique_ptr<TServerRecord> record = ReadCompletedInstallationFile(path, {}, *localizedFolder))
        records.push_back(std::move(record));
    } catch (const std::exception& e) {
      ShowErrorBox("Error reading the installation file " + file + ": " + e.what());
    }
  }
  return records;
}

void TClientRegistry::InstallAllServers() { InstallAllServers(ListSystemInstallationFiles()); }

void TClientRegistry::InstallAllServers(const std::vector<std::string>& listing) {
  // Every installation file is read at one moment: their server libraries are looked for once.
  const TFileLookupScope lookups;
  // The system files come first in the vector, which gives them precedence over extension files
  // with the same server name.
  std::vector<std::unique_ptr<TServerRecord>> records = ReadFolderInstallationFiles(listing);

  IPluginsRegistry* registry = PluginsRegistry();
  const std::string extensions = SpecialFolder_KorvanExtensions();
  // The registry stays locked while its items are walked by index, so the count has to hold until
  // the loop ends.
  OleCheck(registry->Lock());
  try {
    int32_t count = 0;
    OleCheck(registry->GetCount(count));
    for (int32_t i = 0; i < count; ++i) {
      ComPtr<IPluginsRegistryItem> item;
      OleCheck(registry->GetItem(i, item.Put()));
      if (!item) continue;
      TPluginsStatus status = psActive;
      OleCheck(item->GetStatus(status));
      // Items waiting for an update or a removal, and invalid ones, add no servers to this start.
      if (status != psActive) continue;
      const std::string path = ItemText(*item, &IPluginsRegistryItem::GetPath);
      // An item outside the extensions folder is never read (the start-up reported it).
      if (!FolderExists(path) || !IsExtensionSubfolder(path, extensions)) continue;
      // Only the top level of an extension folder is searched, unlike the recursive search of the
      // tree layout.
      for (auto& record : ReadFolderInstallationFiles(ListInstallationFiles(path, false)))
        records.push_back(std::move(record));
    }
  } catch (...) {
    // The result of this Unlock is ignored on purpose of the rethrow: the exception under way is
    // the one the caller has to see.
    registry->Unlock();
    throw;
  }
  OleCheck(registry->Unlock());

  const std::string implementing = ProductImplementingServerName();
  // When the product names another implementing server, the default workspace manager must not be
  // installed beside it.
  if (!implementing.empty() && !SameText(implementing, kDefaultWorkspaceManager)) {
    const auto last = std::find_if(records.rbegin(), records.rend(),
                                   [](const auto& record) { return SameText(record->Name, kDefaultWorkspaceManager); });
    // Turns the reverse iterator into a forward one on the same element. With records A, D, B and
    // last on D, last.base() points to B and std::next(last).base() to D. One record is dropped,
    // the last of that name.
    if (last != records.rend()) records.erase(std::next(last).base());
  }
  TInstalledServers& servers = InstalledServers();
  // The first record of a name is installed and later ones are skipped, as are servers that are
  // already there, such as those from InstallRequiredServer. Skipped records are freed with the
  // vector.
  for (auto& record : records)
    if (!servers.GetState_Editor_ByName(record->Name)) InstallServer(std::move(record));
}

// ---- Extensions -----------------------------------------------------------------------------------

void TClientRegistry::ApplyPendingExtensionChanges() {
  const std::string extensionsText = SpecialFolder_KorvanExtensions();
  // Without an extensions folder nothing is touched, and even entries whose folders are gone stay
  // in the registry.
  if (extensionsText.empty() || !FolderExists(extensionsText)) return;
  const fs::path extensions = NormalFolderPath(extensionsText);
  IPluginsRegistry* registry = PluginsRegistry();
  bool changed = false;
  int32_t count = 0;
  OleCheck(registry->GetCount(count));
  // Goes backwards because items are removed on the way: taking out item 3 leaves the indexes 0 to
  // 2 still to come unchanged.
  for (int32_t i = count - 1; i >= 0; --i) {
    ComPtr<IPluginsRegistryItem> item;
    OleCheck(registry->GetItem(i, item.Put()));
    if (!item) continue;
    const std::string pathText = ItemText(*item, &IPluginsRegistryItem::GetPath);
    const fs::path folder = NormalFolderPath(pathText);
    // An entry without its folder is dropped whatever its status, and no finalize action is run
    // for it.
    if (!FolderExists(folder)) {
      OleCheck(registry->Remove(item.Get()));
      changed = true;
      continue;
    }
    TPluginsStatus status = psActive;
    OleCheck(item->GetStatus(status));
    const std::string title = ItemText(*item, &IPluginsRegistryItem::GetTitle);
    if (!IsExtensionSubfolder(pathText, extensionsText)) {
      // Listed, but never moved, deleted, run from or read.
      ShowErrorBox("The extension \"" + title + "\" is not used: its folder \"" + pathText +
                   "\" is not inside the extensions folder \"" + extensionsText + "\".");
      continue;
    }
    switch (status) {
      case psActive:
      case psInvalid: {
        // The check may change the status, so it is read again and compared; a difference is what
        // makes the registry be saved.
        OleCheck(item->CheckPlatformVersions());
        TPluginsStatus now = status;
        OleCheck(item->GetStatus(now));
        changed = changed || now != status;
        break;
      }
      case psNeedsUpgrade: {
        // stem drops the last extension, so the folder "Tools.Update" is to replace "Tools" beside
        // it.
        const fs::path target = folder.parent_path() / folder.stem();
        // Both paths are checked before anything is changed, because the target is about to be
        // deleted with all its contents.
        if (!EndsWithUpdateExtension(folder) || target == folder || !IsDirectExtensionFolder(folder, extensions) ||
            !IsDirectExtensionFolder(target, extensions)) {
          ShowErrorBox("Cannot update extension \"" + title + "\": its update folder \"" + folder.string() +
                       "\" is not a \".Update\" folder inside the extensions folder.");
          break;
        }
        if (FolderExists(target)) DeleteDirectoryTree(target.string(), true);
        std::error_code error;
        // symlink_status does not follow links, so even a link that leads nowhere counts as still
        // present and stops the update. The item keeps its status, as it does after a failed
        // rename.
        if (fs::exists(fs::symlink_status(target, error))) {
          ShowErrorBox("Cannot delete folder \"" + target.string() + "\"\r\nFailed to update extension \"" + title +
                       "\"");
          break;
        }
        CountDurableRename();
        fs::rename(folder, target, error);
        if (error) {
          ShowErrorBox("Cannot move folder \"" + folder.string() + "\" to \"" + target.string() +
                       "\"\r\nFailed to update extension \"" + title + "\"");
          break;
        }
        // The old path is gone after the rename, so the item gets its new status and path before
        // its action runs and before it is stored again.
        OleCheck(item->SetStatus(psActive));
        OleCheck(item->SetPath(target.string()));
        OleCheck(item->RunFinalizeAction(paUpdate));
        OleCheck(registry->AddOrReplace(item.Get()));
        // The second action, paAfterUpdate, has to wait for StartupComplete, so the item is kept
        // until then.
        FPluginsToUpdate.push_back(item);
        changed = true;
        break;
      }
      case psNeedsRemoval: {
        // The whole tree is deleted below, so a link or a folder that is not directly inside the
        // extensions folder is refused first.
        if (!IsDirectExtensionFolder(folder, extensions)) {
          ShowErrorBox("Cannot remove extension \"" + title + "\": its folder \"" + folder.string() +
                       "\" is not inside the extensions folder.");
          break;
        }
        // The uninstall action runs while the extension's files still exist; the folder is deleted
        // last.
        OleCheck(item->RunFinalizeAction(paUninstall));
        OleCheck(registry->Remove(item.Get()));
        DeleteDirectoryTree(folder.string(), true);
        changed = true;
        break;
      }
      default:
        break;
    }
  }
  // One save covers all the changes of the loop, and an unchanged registry is not written.
  if (changed) OleCheck(registry->Save());
}

void TClientRegistry::StartupComplete() {
  std::vector<ComPtr<IPluginsRegistryItem>> items;
  // The field is emptied before the first action runs, so a second call does not repeat any of
  // them.
  items.swap(FPluginsToUpdate);
  for (const auto& item : items) OleCheck(item->RunFinalizeAction(paAfterUpdate));
}

// ---- Resources ------------------------------------------------------------------------------------

std::vector<TServerRecord*> TClientRegistry::StartupLoadList() const {
  TInstalledServers& servers = InstalledServers();
  TLoadList load;
  load.AppendUnique(servers.GetState_PlatformServer());  // a "ZEB.INS" without "Client" leaves it off
  load.AppendUnique(servers.GetState_Editor_ByName("InstallationManager"));
  TServerRecord* implementing = ImplementingServer();
  if (implementing) load.Append(implementing);
  for (int i = 0; i < servers.NumServers(); ++i) {
    TServerRecord* record = servers.GetServer(i);
    if (record == implementing) continue;
    // Append does not check for repeats, so a system extension already added above stands in the
    // list a second time.
    if (record->SystemExtension || SameText(record->Name, "SCH") || SameText(record->Name, "PCB"))
      load.Append(record);
  }
  // The length is fixed before dependencies are added, since AppendDependencies already follows
  // those of each new record. Access by index keeps working when the vector grows and moves its
  // storage.
  const size_t listed = load.list.size();
  for (size_t i = 0; i < listed; ++i) load.AppendDependencies(*load.list[i]);
  // A member of a local object is not moved implicitly on return; without std::move the vector
  // would be copied.
  return std::move(load.list);
}

void TClientRegistry::LoadStartupResources() {
  // The servers' own resources come first, then the user's file, and the updates run last, over
  // both.
  LoadResourcesWithCache(StartupLoadList());
  InstallUserResources();
  TResourceUpdate::ExecuteAllUpdates(true);
  TResourceUpdate::ExecuteAllUpdates(false);
}

void TClientRegistry::LoadResourcesWithCache(const std::vector<TServerRecord*>& servers) {
  RegisterServerResourceClasses();
  // The resource files of all listed servers are looked for at one moment: a folder is listed at
  // most once for the names that are not there as written.
  const TFileLookupScope lookups;
  std::vector<std::string> files;
  files.reserve(servers.size());
  std::unordered_set<std::string> seen;  // the paths as SameText compares them
  seen.reserve(servers.size());
  for (const TServerRecord* record : servers) {
    // The folded path is only the key for comparing, so "A.rcs" and "a.RCS" count as one; the list
    // keeps the path as first met.
    std::string file = record->RCSFilePath();
    // A server standing twice in the list has one cache entry.
    if (seen.insert(FoldCase(file)).second) files.push_back(std::move(file));
  }
  const std::string cache = ResourcesCachePath();
  // A cache hit stands in for LoadResources, so the records have to be marked as loaded by hand.
  // On a miss each server loads its own file and the cache is written anew for the same list.
  if (ResourcesList().LoadResourcesCache(cache, files)) {
    for (TServerRecord* record : servers) record->ResourcesLoaded = true;
    return;
  }
  for (TServerRecord* record : servers) record->LoadResources();
  ResourcesList().SaveResourcesCache(cache, files);
}

// ---- User files -----------------------------------------------------------------------------------

std::string TClientRegistry::UserResourcePath() const {
  return SpecialFolder_KorvanApplicationData() + "/" + kUserResourceFile;
}

std::string TClientRegistry::ResourceAllocationPath() const {
  return SpecialFolder_KorvanApplicationData() + "/" + kAllocationFile;
}

// The leading colons call the free function; without them this method would call itself without
// end.
std::string TClientRegistry::ResourcesCachePath() const { return ::ResourcesCachePath(); }

bool TClientRegistry::SaveUserResources(const std::string& path, std::string* error) {
  TRCSFile file(path);
  CollectUserResourcesToSave(file.Resources());
  return file.WriteFile({}, error);
}

bool TClientRegistry::SaveToIni(const std::string& userResourcePath, const std::string& allocationPath,
                                bool writeAllocationFile, bool destroyAllResources, std::string* error) {
  // After a start that did not finish, memory holds only part of the user's data, and writing it
  // would replace complete files with incomplete ones.
  if (!FInstallationRead) {
    if (error) *error = "The installation was not read, so the user resource files are left as they are";
    return false;
  }
  bool ok = SaveUserResources(userResourcePath, error);
  if (writeAllocationFile) {
    std::string allocationError;
    if (!WriteResourceAllocationFile(allocationPath, InstalledServers(), &allocationError)) {
      // Both files are tried even if the first fails, and the caller gets the error of the first
      // failure.
      if (error && ok) *error = allocationError;
      ok = false;
    }
  }
  // Comes after both writes, because the resources destroyed here are what was just being saved.
  if (destroyAllResources) TServerResource::DestroyAllInstances();
  return ok;
}

void TClientRegistry::InstallUserResources() { ReadUserResourceFile(UserResourcePath()); }

void TClientRegistry::RemoveNonSystemResources() { TServerResource::RemoveAllUserResources(); }

void TClientRegistry::ImportUserRCS(const std::string& path) {
  std::error_code error;
  std::string file = path;
  // The path may name the file itself or its folder: "/home/prefs" is then tried as
  // "/home/prefs/ZEB.RCS".
  if (!fs::is_regular_file(file, error)) {
    if (!file.empty() && file.back() != '/' && file.back() != '\\') file += "/";
    file = ResolveFileNameCase(file + kUserResourceFile);
  }
  // Tested before anything is removed, so a wrong path leaves the current user resources in place.
  if (!fs::is_regular_file(file, error)) return;
  RemoveNonSystemResources();
  ReadUserResourceFile(file);
}

std::string TClientRegistry::SaveUserRCSForExport() {
  const std::string folder = SpecialFolder_ExportPreferences();
  if (folder.empty()) return {};
  std::error_code error;
  // A failure here is not looked at, since the write below then fails too and the method returns
  // an empty string.
  fs::create_directories(folder, error);
  const std::string path = folder + kUserResourceFile;
  return SaveUserResources(path) ? path : std::string();
}

// ---- Start-up -------------------------------------------------------------------------------------

bool TClientRegistry::InitializeFromIni() {
  // Cleared first, so that a repeated start that fails also keeps SaveToIni from writing.
  FInstallationRead = false;
  ApplyPendingExtensionChanges();
  // The System folder is listed once for the whole start.
  const std::vector<std::string> listing = ListSystemInstallationFiles();
  const bool platformInstalled = InstallRequiredServer("ZEB.INS", true, true, listing);
  // The result is ignored, because the start goes on without this server.
  InstallRequiredServer("ScriptingSystem.INS", false, false, listing);
  if (!platformInstalled) {
    TerminateApplication();
    return false;
  }
  InstallAllServers(listing);
  if (!ImplementingServer()) {
    ShowErrorBox("Cannot find ProductInfo module");
    // Without its product server the program has no window and no command to quit by: it ends.
    TerminateApplication();
    return false;
  }
  LoadStartupResources();
  ReadResourceAllocationFile(ResourceAllocationPath(), InstalledServers());
  // Set only after the user's resource and allocation files were handled, so SaveToIni cannot
  // overwrite them before they were read.
  FInstallationRead = true;
  return true;
}

// ---- The process-wide instance --------------------------------------------------------------------

namespace {
// A unique_ptr rather than a plain static object, so that ResetClientRegistry can destroy the
// registry before the program ends.
std::unique_ptr<TClientRegistry>& ClientRegistryInstance() {
  static std::unique_ptr<TClientRegistry> instance;
  return instance;
}
}  // namespace

TClientRegistry& ClientRegistry() {
  auto& instance = ClientRegistryInstance();
  // Creates the registry at first use and again after a reset. References taken before a reset are
  // no longer valid.
  if (!instance) instance = std::make_unique<TClientRegistry>();
  return *instance;
}

void ResetClientRegistry() { ClientRegistryInstance().reset(); }
