// The client registry: turns an installation into the registry of installed servers. At start-up it
// applies the extension updates and removals that wait from the previous run, installs the platform
// server from "ZEB.INS", the scripting server, every installation file of the System folder and of
// the installed extensions, then loads the servers' command resources in a fixed order (through the
// resource cache), the user's own resource file and the resource allocation file. At shut-down it
// saves the user's resources; it also exports and imports the user resource file.
//
// Folder listings are taken in name order without regard to case; "ZEB.INS", "*.ins" and the ".RCS"
// beside an installation file match folder entries without regard to case; tree walks do not follow
// symbolic links.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "client/InsFiles.h"
#include "catalog/ServerRecords.h"
#include "common/RT_ClientServerInterface.h"
#include "platform/ComBase.h"

class TClientRegistry {
 public:
  TClientRegistry();
  ~TClientRegistry();
  TClientRegistry(const TClientRegistry&) = delete;
  TClientRegistry& operator=(const TClientRegistry&) = delete;

  // ---- Start-up ----
  // Builds the registry: ApplyPendingExtensionChanges; "ZEB.INS" (required, must define the window
  // kind "DefaultEditor"); "ScriptingSystem.INS" (optional); InstallAllServers; with the product's
  // implementing server installed, LoadStartupResources and the resource allocation file. False
  // after a fatal error box or "Cannot find ProductInfo module"; the application is then told to
  // terminate. Errors that escape an installation file's reader go to the caller.
  bool InitializeFromIni();
  // True once InitializeFromIni has succeeded: only then were the user's files read, and only then
  // may SaveToIni write them back.
  bool InstallationRead() const { return FInstallationRead; }

  // The installation files of the System folder, or in the PrefFolder.ini layout of the tree under
  // the parent of the program's folder, in listing order (ListInstallationFiles). A start lists them
  // once, after the pending extension changes, and hands the listing to each step below.
  std::vector<std::string> ListSystemInstallationFiles() const;
  // The file of that name in the listing (names compared without regard to case); otherwise a file
  // of that name in the System folder itself (not needed for an installation file name outside the
  // PrefFolder.ini layout, which the listing holds whenever it exists); the bare name when none is
  // found. Without a listing the folder is listed now.
  std::string LocateInstallationFile(const std::string& name) const;
  std::string LocateInstallationFile(const std::string& name, const std::vector<std::string>& listing) const;
  // Installs the located file. Error boxes: "Fatal error loading " + name + "! Application will now
  // terminate." when it gives no server; "Fatal error: Cannot locate " + name + "! Application will
  // now terminate." when it is missing and required; "Fatal error loading " + name + "! Could not
  // find DefaultEditor window kind definition. Application will now terminate." when the default
  // editor is needed and no installed window kind has that name. True when installed (and the
  // default editor found when needed).
  bool InstallRequiredServer(const std::string& name, bool needsDefaultEditor, bool required);
  bool InstallRequiredServer(const std::string& name, bool needsDefaultEditor, bool required,
                             const std::vector<std::string>& listing);
  // Reads every installation file of the System folder (or the PrefFolder.ini tree), then of every
  // active extension whose folder exists (the extensions registry locked meanwhile); drops the last
  // "Default_WorkspaceManager" unless the product is implemented by it; installs the rest in order,
  // each only when its name is not installed yet. A file whose reading fails is reported by name
  // and skipped. The System folder's files are those of the listing (listed now without one).
  void InstallAllServers();
  void InstallAllServers(const std::vector<std::string>& listing);
  // Only when the extensions folder exists; entries from the last to the first: a missing folder
  // removes the entry; states 0 and 4 re-check platform compatibility; state 2 moves the waiting
  // "<name>.Update" folder over "<name>" and runs the update action; state 3 runs the uninstall
  // action, removes the entry and deletes its folder. Update and removal touch only direct
  // subfolders of the extensions folder (links not followed); anything else leaves the entry as it
  // is and shows an error box naming it. The registry is saved when anything changed.
  void ApplyPendingExtensionChanges();
  // The servers whose resources load at start-up, in load order: "Client" (when installed),
  // "InstallationManager" when installed, the product's implementing server, every other system
  // extension and "SCH" / "PCB" in name order, then the dependencies depth-first.
  std::vector<TServerRecord*> StartupLoadList() const;
  // LoadResourcesWithCache(StartupLoadList()), the user resource file, then the pending system and
  // user updates.
  void LoadStartupResources();
  // When the resource cache loads for exactly these servers they are marked loaded; otherwise each
  // loads its resources in list order and the cache is written for the list.
  void LoadResourcesWithCache(const std::vector<TServerRecord*>& servers);
  // Runs the "after update" action of every extension updated during this start, then forgets them.
  void StartupComplete();

  // ---- Installing single servers ----
  // The path of an installation file: a bare name (no folder) lies in the System folder, with
  // ".INS" appended when it has no extension, and is matched there without regard to case; a path
  // with a folder is made absolute. The case of an existing file is kept.
  static std::string CompleteInstallationPath(const std::string& nameOrPath);
  // Reads the installation file (ReadServerInsFile on the completed path; with the localised-
  // resources preference on, a file of the same name in the localised resources folder is read in
  // its place, keeping the installation path); nothing when it gives no record.
  std::unique_ptr<TServerRecord> ReadInstallationFile(const std::string& nameOrPath,
                                                      const TInsReadOptions& options = {});
  // ReadInstallationFile, then the record is added to the installed servers; answers the installed
  // record or nil.
  TServerRecord* InstallServer(const std::string& nameOrPath, const TInsReadOptions& options = {});
  // Adds the record unless a server of its name is installed (then it is freed and nil answered).
  TServerRecord* InstallServer(std::unique_ptr<TServerRecord> record);

  // ---- User files ----
  // SpecialFolder_KorvanApplicationData() + "/ZEB.RCS" and + "/ZEB.RAF".
  std::string UserResourcePath() const;
  std::string ResourceAllocationPath() const;
  // The resource cache file (ResourcesCachePath of catalog/ResourceCache.h).
  std::string ResourcesCachePath() const;
  // Writes the user resources to the path, then (when asked) the resource allocation file, then
  // (when asked) frees every resource. Refuses (false, nothing written) unless the installation was
  // read. False with a text in error when a file could not be written (the old file keeps its bytes).
  bool SaveToIni(const std::string& userResourcePath, const std::string& allocationPath, bool writeAllocationFile,
                 bool destroyAllResources, std::string* error = nullptr);
  // Writes every top-level user tree, every user launcher and every user update to the path.
  bool SaveUserResources(const std::string& path, std::string* error = nullptr);
  // Reads the user resource file as user resources, mode Normal, messages shown.
  void InstallUserResources();
  // Frees every user resource, the installed ones back in installation state.
  void RemoveNonSystemResources();
  // The path when it names a file, else the path + "/ZEB.RCS"; when that file exists every user
  // resource is removed and the file read as user resources; nothing otherwise.
  void ImportUserRCS(const std::string& path);
  // Writes the user resources to SpecialFolder_ExportPreferences() + "ZEB.RCS" and answers its path
  // (empty when it could not be written).
  std::string SaveUserRCSForExport();

  // ---- The extensions registry ----
  // The registry the start-up works on: the one set (the application object sets its own), else one
  // loaded from the extensions folder on first use.
  IPluginsRegistry* PluginsRegistry();
  // Replaces it (tests give a registry with entries); nil goes back to a new empty one.
  void SetPluginsRegistry(IPluginsRegistry* registry);

 private:
  std::vector<std::unique_ptr<TServerRecord>> ReadFolderInstallationFiles(const std::vector<std::string>& files);

  std::vector<ComPtr<IPluginsRegistryItem>> FPluginsToUpdate;
  ComPtr<IPluginsRegistry> FPluginsRegistry;
  bool FInstallationRead = false;
};

// The process-wide client registry, made on first use.
TClientRegistry& ClientRegistry();
// Frees it; the next ClientRegistry() makes a new one. For tests and the process end.
void ResetClientRegistry();

// The installation files ("*.ins", any case) directly in the folder, in name order without regard
// to case; with recursive set, also those of every sub-folder at its place in that order (symbolic
// links to folders are not followed).
std::vector<std::string> ListInstallationFiles(const std::string& folder, bool recursive);
