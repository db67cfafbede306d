/*
 * Exports the preference pages of the installed servers into a zip archive and loads them back
 * from such an archive, from an older registry-based one, or from an earlier version's settings.
 * Writing and reading an archive share one working folder, so both hold PreferencesWorkLock
 * throughout and empty the folder first. On export each page's data manager saves its files, and
 * an INI file lists them under the page's ID. On import that list shows what is available, a
 * dialog fills the chosen records, and their data managers load the files. Export failures raise,
 * while a refused archive goes through Refuse and answers false.
 */
#include "preferences/SettingsArchive.h"

#include <filesystem>
#include <map>

#include "base/RT_Text.h"
#include "common/CommonFileUtils.h"
#include "common/RT_ClientServerInterface.h"
#include "common/Rt_Locations.h"
#include "common/Rt_RuntimeUtils.h"
#include "platform/AtomicFile.h"
#include "platform/IniFiles.h"
#include "platform/RegistryText.h"
#include "preferences/OptionsManager.h"
#include "preferences/PreferenceMigration.h"
#include "preferences/PreferencePageTrees.h"
#include "preferences/XCeedZip.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kIncludedFiles = "IncludedFiles.ini";
constexpr const char* kInstallDetails = "InstallDetails.ini";
constexpr const char* kInstallSection = "InstallDetails";
constexpr const char* kDocumentsPath = "DocumentsInstallPath";
constexpr int32_t kPreferencesLoaded = 15;

// File names are appended to this text directly, so it has to end with a path delimiter.
std::string WorkFolder() { return SpecialFolder_ExportPreferences(); }

std::string BareName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Guards names read from an archive's list before they are joined to the extraction folder: "..",
// or a name with a slash of either kind, could lead out of it. An empty name, the default for a
// missing entry, fails too.
bool IsBareName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  // symlink_status does not follow links, so a symbolic link is not taken for a file even when it
  // points to one. With the error_code a failed query gives false instead of raising.
  return fs::is_regular_file(fs::symlink_status(path, ec));
}

// Empties E and makes it again. Raises Exception naming it when that fails.
void RecreateWorkFolder() {
  const std::string folder = WorkFolder();
  std::error_code ec;
  // The link itself is examined, so a link whose target is gone still counts as existing and has
  // to be removed before the folder can be made.
  if (fs::exists(fs::symlink_status(folder, ec)) && !DeleteDirectoryTree(folder, false))
    throw Exception("The working folder \"" + folder + "\" cannot be emptied");
  std::string error;
  // Mode 0700 gives access to the owner alone, as the folder holds the user's settings while an
  // export or import runs.
  if (!ForceFolders(folder, 0700, error)) throw Exception(error);
}

bool ContainsRecord(const TPageRecordList& pages, const TOptionsPageRecord& record) {
  // Records are matched by server and form name, not by address, so a list may hold other record
  // objects for the same page. Nil entries are skipped.
  for (const TOptionsPageRecord* p : pages)
    if (p && SameText(p->ResolvedServerName(), record.ResolvedServerName()) && SameText(p->FFormName, record.FFormName))
      return true;
  return false;
}

bool ContainsServer(const TPageRecordList& pages, const std::string& serverName) {
  for (const TOptionsPageRecord* p : pages)
    if (p && SameText(p->ResolvedServerName(), serverName)) return true;
  return false;
}

// The record's page, or nil: a folder record, a server that does not run, a module without the
// options interface, no page for the form. A server that fails to create the page shows an error
// box naming the server.
ComPtr<IOptionsPage> CreateOptionsPageForRecord(const TOptionsPageRecord& record) {
  if (record.FFormName.empty()) return {};
  ComPtr<IClient> client = GetClient();
  if (!client) return {};
  const std::string server = record.ResolvedServerName();
  bool running = false;
  // The server is started before its module is asked for. Failures of these calls go through
  // OleCheck; only a failed page creation becomes an error box and an empty result.
  OleCheck(client->StartServer(server, running));
  ComPtr<IServerModule> module;
  OleCheck(client->GetServerModuleByName(server, module.Put()));
  ComPtr<IServerOptions> options;
  if (!Supports(module.Get(), options)) return {};
  ComPtr<IOptionsPage> page;
  if (Failed(options->CreateOptionsPageByName(record.FFormName, page.Put()))) {
    ShowErrorBox(server);
    return {};
  }
  return page;
}

// The result may be nil, and callers differ: the export raises on it, while the import loops skip
// the page.
ComPtr<IOptionsFormDataManager> DataManagerOf(IOptionsPage& page) {
  ComPtr<IOptionsFormDataManager> manager;
  OleCheck(page.OptionsFormDataManager(manager.Put()));
  return manager;
}

void BroadcastPreferencesLoaded() {
  ComPtr<IClient> client = GetClient();
  if (!client) return;
  ComPtr<TViewNotification> notification(NewInstance<TViewNotification>(kPreferencesLoaded));
  OleCheck(client->BroadcastNotification(notification->AsNotification()));
}

// Writes one page tree (depth first) into the INI file and the list of files to pack.
struct TArchiveWriter {
  bool CloudSelection;
  // Null selects every page, but an empty list selects none.
  const TPageRecordList* Pages;
  TIniFile& Included;
  std::vector<std::string>& Files;
  std::map<std::string, std::string> Owners;  // folded bare name -> page ID (or the archive's own)

  void Write(const TOptionsPageRecord& record) {
    // Both filters must pass. A cloud export gives no page list, and an export to a preference
    // file does not look at the cloud mark.
    const bool takesPart = (!CloudSelection || record.SaveToCloud()) && (!Pages || ContainsRecord(*Pages, record));
    if (takesPart)
      if (ComPtr<IOptionsPage> page = CreateOptionsPageForRecord(record)) {
        ComPtr<IOptionsFormDataManager> manager = DataManagerOf(*page);
        // Ends the whole export, so that a page is not silently left out of the archive.
        if (!manager) throw Exception("The page \"" + record.GetID() + "\" has no data manager");
        ComPtr<THostStrings> saved(NewInstance<THostStrings>());
        OleCheck(manager->SaveSettingsToFiles(static_cast<IStrings*>(saved.Get())));
        if (!saved->Items.empty()) {
          const std::string id = record.GetID();
          // Two saved files give FileCount=2 with FileName0 and FileName1; LoadArchivePages
          // rebuilds these names by counting up from 0. A page that saved nothing gets no section.
          Included.WriteInteger(id, "FileCount", static_cast<int32_t>(saved->Items.size()));
          for (size_t i = 0; i < saved->Items.size(); ++i) {
            const std::string& path = saved->Items[i];
            const std::string name = BareName(path);
            // The import finds files by bare name in a single folder, so "Colors.ini" and
            // "colors.ini" from different folders would clash. emplace leaves an existing entry
            // alone, so at->second still names the first owner. A page saving the same name twice
            // is refused too.
            auto [at, isNew] = Owners.emplace(FoldCase(name), id);
            if (!isNew)
              throw Exception("The pages \"" + at->second + "\" and \"" + id + "\" both save a file named \"" + name +
                              "\"; the settings archive was not written");
            Files.push_back(path);
            Included.WriteString(id, "FileName" + std::to_string(i), name);
          }
        }
      }
    // Children are visited even when this record takes no part, so a selected page below an
    // unselected folder is still saved.
    for (int i = 0; i < record.PageCount(); ++i) Write(*record.GetPage(i));
  }
};

// Whether the parsed operation lies within the key (same root, path below or equal).
bool WithinKey(const registry_text::TRegOp& op, HKEY root, const std::vector<std::string>& parts) {
  // The length test also keeps op.Path[i] in range below. Whole parts are compared: for the key
  // Software\A, the path Software\A\B lies within and Software\AB does not.
  if (op.Root != root || op.Path.size() < parts.size()) return false;
  for (size_t i = 0; i < parts.size(); ++i)
    if (!SameText(op.Path[i], parts[i])) return false;
  return true;
}

// The operations of a registry export file; raises Exception naming the file and line.
std::vector<registry_text::TRegOp> ParseExport(const std::string& fileName) {
  std::string bytes, error;
  if (!ReadWholeFile(fileName, bytes, error)) throw Exception(error);
  std::vector<registry_text::TRegOp> ops;
  registry_text::TTextError textError;
  if (!registry_text::ParseRegFile(bytes, ops, textError))
    throw Exception("The registry export \"" + fileName + "\" cannot be read (line " + std::to_string(textError.Line) +
                    "): " + textError.Reason);
  return ops;
}

std::string OpKeyText(const registry_text::TRegOp& op) {
  return std::string(registry_text::RootKeyName(op.Root)) + "\\" + registry_text::JoinKeyPath(op.Path);
}

// Refuses (raising Exception) an export that deletes a key or names a key outside the given one.
void CheckExportWithin(const std::vector<registry_text::TRegOp>& ops, const std::string& fullKeyPath,
                       const std::string& what) {
  HKEY root = 0;
  std::vector<std::string> parts;
  std::string reason;
  if (!registry_text::SplitFullKeyPath(fullKeyPath, root, parts, reason))
    throw Exception("The older preference archive names no usable key (\"" + fullKeyPath + "\"): " + reason);
  // The deletion test comes first, so deleting a key is refused even inside the permitted one;
  // other operations only have to lie within it.
  for (const registry_text::TRegOp& op : ops) {
    if (op.Kind == registry_text::TRegOp::DeleteKey)
      throw Exception("The older preference archive is refused: it deletes the key \"" + OpKeyText(op) + "\"");
    if (!WithinKey(op, root, parts))
      throw Exception("The older preference archive is refused: the key \"" + OpKeyText(op) + "\" lies outside " + what +
                      " \"" + fullKeyPath + "\"");
  }
}

}  // namespace

// Recursive, so a thread that holds it while pages save or load can enter an export or import
// again without blocking itself.
std::recursive_mutex& PreferencesWorkLock() {
  static std::recursive_mutex lock;
  return lock;
}

std::string IncludedFilesIniPath() { return WorkFolder() + kIncludedFiles; }

TManageSettings_SaveLoad::TManageSettings_SaveLoad(bool silent) : FSilent(silent) {}

void TManageSettings_SaveLoad::SaveSettingsToCloud(const std::string& archivePath) {
  WriteSettingsArchive(archivePath, true, nullptr);
}

// A null list exports every page.
void TManageSettings_SaveLoad::SavePreferencesToPrefFile(const std::string& archivePath, const TPageRecordList* pages) {
  WriteSettingsArchive(archivePath, false, pages);
}

bool TManageSettings_SaveLoad::ImportPreferences_FromFile(const std::string& archivePath) {
  return ReadSettingsArchive(archivePath);
}

bool TManageSettings_SaveLoad::ImportPreferences_Cloud(const std::string& archivePath) {
  // The flag is not reset afterwards, so an object used here should not serve a file import later;
  // the entry routines create a new object for each call.
  FImportFromCloud = true;
  return ReadSettingsArchive(archivePath);
}

// Returns false so that callers can refuse and leave in one statement. In silent mode the text is
// only kept in FLastError.
bool TManageSettings_SaveLoad::Refuse(const std::string& text) {
  FLastError = text;
  if (!FSilent) ShowErrorBox(text);
  return false;
}

void TManageSettings_SaveLoad::WriteSettingsArchive(const std::string& archivePath, bool cloudSelection,
                                                    const TPageRecordList* pages) {
  std::lock_guard<std::recursive_mutex> guard(PreferencesWorkLock());
  // Has to come before the pages save and the INI objects are set up, or it would delete their
  // files.
  RecreateWorkFolder();
  const std::string folder = WorkFolder();
  TIniFile included(folder + kIncludedFiles);
  TIniFile install(folder + kInstallDetails);
  install.WriteString(kInstallSection, kDocumentsPath, SpecialFolder_KorvanAllUserDocuments());
  std::vector<std::string> files = {folder + kIncludedFiles, folder + kInstallDetails};
  TArchiveWriter writer{cloudSelection, pages, included, files, {}};
  // Reserves the archive's own two names, so a page that saves a file called "includedfiles.ini"
  // is refused instead of replacing the list.
  writer.Owners.emplace(FoldCase(kIncludedFiles), "the archive's own list");
  writer.Owners.emplace(FoldCase(kInstallDetails), "the archive's own list");
  // A server without a chosen page is skipped before its tree is walked, so none of its pages are
  // created.
  for (const TServerPageTree& tree : InstalledPageTrees())
    if ((!pages || ContainsServer(*pages, tree.ServerName)) && tree.Root) writer.Write(*tree.Root);
  // Both INI files have to be on disk before ZipFiles reads them; the list is complete only after
  // the last tree is written.
  included.UpdateFile();
  install.UpdateFile();
  const int32_t code = ZipFiles(archivePath, files, false);
  if (code != xcsSuccess) {
    // Serves only to turn the result code into a message.
    TXCeedZip names(archivePath);
    throw Exception("The settings archive was not written: " + names.GetErrorMessage(code));
  }
}

bool TManageSettings_SaveLoad::ReadSettingsArchive(const std::string& archivePath) {
  std::lock_guard<std::recursive_mutex> guard(PreferencesWorkLock());
  // Cleared first, so a missing archive answers false with an empty error text, unlike a refused
  // one. The working folder is untouched in that case.
  FLastError.clear();
  if (!FileExists(archivePath)) return false;
  FExtractionFolder = WorkFolder();
  // Leftovers have to go before unpacking: a registry export from an earlier import would
  // otherwise send this archive down the older path.
  RecreateWorkFolder();
  std::string error;
  if (UnzipArchiveToFolder(archivePath, FExtractionFolder, error) != xcsSuccess) {
    // Nothing of a refused archive stays in E.
    DeleteDirectoryTree(FExtractionFolder, true);
    return Refuse(error);
  }
  // The presence of the registry export decides the format; archives written by
  // WriteSettingsArchive carry IncludedFiles.ini as their list instead.
  const bool imported = FileExists(FExtractionFolder + OptionsBackupRegFileName()) ? ImportLegacyArchive()
                                                                                   : ImportArchivePages();
  // Sent after the pages have loaded their settings, and not for a cancelled or refused import.
  if (imported) BroadcastPreferencesLoaded();
  return imported;
}

bool TManageSettings_SaveLoad::ImportArchivePages() {
  std::vector<std::string> available;
  {
    const TIniFile included(FExtractionFolder + kIncludedFiles);
    for (const std::string& section : included.ReadSections())
      if (included.ReadInteger(section, "FileCount", 0) > 0) available.push_back(section);
  }
  // unique removes only neighbours, so the list is sorted by the same caseless comparison first:
  // of "b", "A" and "a", one "a" and the "b" remain.
  std::sort(available.begin(), available.end(), [](const auto& a, const auto& b) { return CompareText(a, b) < 0; });
  available.erase(std::unique(available.begin(), available.end(), [](const auto& a, const auto& b) { return SameText(a, b); }),
                  available.end());
  // Without any page to load, no dialog is shown.
  if (available.empty()) return false;

  TPageRecordList chosen;
  TPreferenceImportDialogs& dialogs = PreferenceImportDialogs();
  bool result = false;
  if (FImportFromCloud) {
    result = dialogs.ImportPreferences_Cloud(chosen, available);
    if (result)
      ForEachInstalledPageRecord([&](TOptionsPageRecord& record) {
        if (!record.CanSaveToCloud()) return;
        const std::string id = record.GetID();
        record.MarkSaveToCloud(std::any_of(available.begin(), available.end(), [&](const auto& a) { return SameText(a, id); }));
      });
  } else {
    result = FSilent ? dialogs.ImportPreferences_PreferencesFileSilent(chosen) : dialogs.ImportPreferences_PreferencesFile(chosen);
  }
  if (result) LoadArchivePages(chosen);
  return result;
}

void TManageSettings_SaveLoad::LoadArchivePages(const TPageRecordList& chosen) {
  const TIniFile install(FExtractionFolder + kInstallDetails);
  // The documents folder noted at export, handed to each data manager along with the files; empty
  // when the archive does not state it.
  const std::string documents = install.ReadString(kInstallSection, kDocumentsPath, "");
  const TIniFile included(FExtractionFolder + kIncludedFiles);
  for (const TOptionsPageRecord* record : chosen) {
    if (!record) continue;
    const std::string id = record->GetID();
    std::vector<std::string> files;
    // A chosen page missing from the archive reads as 0 files and is skipped below.
    const int32_t count = included.ReadInteger(id, "FileCount", 0);
    for (int32_t i = 0; i < count; ++i) {
      const std::string name = included.ReadString(id, "FileName" + std::to_string(i), "");
      // Names that lead elsewhere or have no unpacked file are dropped, and the page loads with
      // the rest.
      if (IsBareName(name) && FileExists(FExtractionFolder + name)) files.push_back(FExtractionFolder + name);
    }
    // Tested before the page is created, so no server is started for a page with nothing to load.
    if (files.empty()) continue;
    ComPtr<IOptionsPage> page = CreateOptionsPageForRecord(*record);
    if (!page) continue;
    ComPtr<IOptionsFormDataManager> manager = DataManagerOf(*page);
    if (!manager) continue;
    ComPtr<THostStrings> list(NewInstance<THostStrings>(std::move(files)));
    OleCheck(manager->LoadSettingsFromFiles(static_cast<IStrings*>(list.Get()), documents));
  }
}

bool TManageSettings_SaveLoad::ImportLegacyArchive() {
  const std::string iniFile = FExtractionFolder + OptionsBackupIniFileName();
  // The older format needs both files; the caller has already found the registry export.
  if (!FileExists(iniFile)) return false;
  // An INI file without the entry is taken to come from the current preference key.
  const std::string keyFullPath =
      TIniFile(iniFile).ReadString("Preference Key", "KeyFullPath", GetPreferencesKeyFullPath());
  // Kept without the root key, because the data managers receive it in this form; the rewritten
  // export and the cleanup add HKEY_CURRENT_USER themselves.
  const std::string temporaryKey = SpecialKey_SoftwareKorvanApp() + "\\TemporarySettings";
  const std::string redirected = "HKEY_CURRENT_USER\\" + temporaryKey + "\\Preferences";
  const std::string regFile = FExtractionFolder + OptionsBackupRegFileName();
  try {
    // Checked whole before the registry is touched: against the key it claims to come from, and
    // once rewritten, against the temporary key it must now lie in.
    CheckExportWithin(ParseExport(regFile), keyFullPath, "its key");
    // Rewrites the file in place, so the next check has to parse it again instead of reusing the
    // first result.
    ReplaceRegistryKeyInRegFile(keyFullPath, redirected, regFile);
    CheckExportWithin(ParseExport(regFile), redirected, "the temporary key");
  } catch (const Exception& e) {
    // Leaves before the cleanup object exists, as nothing has been imported yet.
    return Refuse(e.Message());
  }
  // Declared before the import runs, so its destructor removes the temporary key on every way out:
  // success, a cancelled dialog or a raised error. The /f switch keeps the registry tool from
  // asking for confirmation.
  struct TTemporaryKey {
    std::string Path;
    ~TTemporaryKey() { RunRegExe("Delete \"HKEY_CURRENT_USER\\" + Path + "\" /f"); }
  } cleanUp{temporaryKey};
  RunRegExe("Import \"" + regFile + "\"");
  TPageRecordList chosen;
  TPreferenceImportDialogs& dialogs = PreferenceImportDialogs();
  const bool result =
      FSilent ? dialogs.ImportPreferences_PreferencesFileSilent(chosen) : dialogs.ImportPreferences_PreferencesFile(chosen);
  if (result)
    for (const TOptionsPageRecord* record : chosen) {
      if (!record) continue;
      ComPtr<IOptionsPage> page = CreateOptionsPageForRecord(*record);
      if (!page) continue;
      ComPtr<IOptionsFormDataManager> manager = DataManagerOf(*page);
      // The page reads the older settings from the temporary key and the unpacked folder, so the
      // import itself does not write over the live preference key.
      if (manager) OleCheck(manager->LoadSettingsFromPreR10ZebPrefs(temporaryKey + "\\Preferences", FExtractionFolder));
    }
  return result;
}

bool TManageSettings_SaveLoad::ImportPreferences_PreviousVersion(int prevSettingsIndex) {
  TPageRecordList chosen;
  const bool result = PreferenceImportDialogs().ImportPreferences_PreviousVersion(chosen, prevSettingsIndex);
  if (result) LoadPreviousVersionPages(chosen, prevSettingsIndex);
  return result;
}

bool TManageSettings_SaveLoad::ImportPreferences_RecentVersionAtStartup() {
  const int index = GetPrevSettings_LatestIndex();
  // A negative index means there are no earlier settings, and no dialog appears.
  if (index < 0) return false;
  if (ComPtr<IClient> client = GetClient()) {
    ComPtr<IOptionsManager> manager;
    OleCheck(client->GetOptionsManager(manager.Put()));
    if (manager) {
      ComPtr<IOptionsReader> reader;
      OleCheck(manager->GetOptionsReader("#", "#" + GetPrevSettingsPreferencesKey(index) + "Client", reader.Put()));
      // Runs for every installed record before the dialog opens, so it takes effect even if the
      // user then declines the import.
      if (reader) ForEachInstalledPageRecord([&](TOptionsPageRecord& record) { record.Import_FromIni(*reader); });
    }
  }
  TPageRecordList chosen;
  const bool result = PreferenceImportDialogs().ImportPreferences_RecentVersionAtStartup(chosen, index);
  if (result) LoadPreviousVersionPages(chosen, index);
  return result;
}

void TManageSettings_SaveLoad::LoadPreviousVersionPages(const TPageRecordList& chosen, int prevSettingsIndex) {
  for (const TOptionsPageRecord* record : chosen) {
    if (!record) continue;
    ComPtr<IOptionsPage> page = CreateOptionsPageForRecord(*record);
    if (!page) continue;
    ComPtr<IOptionsFormDataManager> manager = DataManagerOf(*page);
    if (manager) OleCheck(manager->LoadSettingsFromPreviousVersion(prevSettingsIndex));
  }
  // Sent once after the last page, even when no page could be loaded; an error raised in the loop
  // skips it.
  BroadcastPreferencesLoaded();
}

// ---- Entry routines ------------------------------------------------------------------------------

void SavePreferencesToArchiveFile(const std::string& archivePath) {
  TManageSettings_SaveLoad(false).SavePreferencesToPrefFile(archivePath, nullptr);
}

bool ExportPreferencesForVault(const std::string& archivePath) {
  TPageRecordList chosen;
  const bool result = PreferenceImportDialogs().ExportPreferences_PreferencesFileVault(chosen);
  // Cancelling writes no archive. An accepted but empty choice passes a list that is not null, so
  // the archive then holds just its two INI files.
  if (result) TManageSettings_SaveLoad(false).SavePreferencesToPrefFile(archivePath, &chosen);
  return result;
}

bool ImportPreferencesArchiveFile(const std::string& archivePath) {
  return TManageSettings_SaveLoad(false).ImportPreferences_FromFile(archivePath);
}

std::string ImportPreferencesFromFile(const std::string& archivePath) {
  // The result is dropped and the path is the same in every case, so a returned path does not tell
  // whether the import succeeded.
  TManageSettings_SaveLoad(true).ImportPreferences_FromFile(archivePath);
  return IncludedFilesIniPath();
}

bool ImportCloudPreferencesFile(const std::string& archivePath) {
  return TManageSettings_SaveLoad(false).ImportPreferences_Cloud(archivePath);
}

bool ImportPreviousVersionPreferences(int prevSettingsIndex) {
  return TManageSettings_SaveLoad(false).ImportPreferences_PreviousVersion(prevSettingsIndex);
}

void ImportPreviousVersionPreferencesAtStartup() {
  ComPtr<IClient> client = GetClient();
  if (!client) return;
  ComPtr<IProductInfo> product;
  OleCheck(client->GetProductInfo(product.Put()));
  int32_t on = 0;
  // The import is offered only when the product says the feature is on; a missing product object
  // or a failed query counts as off.
  if (!product || Failed(product->SupportsUIFeature("UsePreviousPreferences", 0, on)) || on == 0) return;
  TManageSettings_SaveLoad(false).ImportPreferences_RecentVersionAtStartup();
}

void ShowErrorWithDetails(const std::string& text, const std::string& details, const std::string& caption) {
  ShowErrorBox(text + "\r\n\r\n" + details, caption);
}
